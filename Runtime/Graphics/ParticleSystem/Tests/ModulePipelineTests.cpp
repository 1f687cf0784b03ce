// All modules together, in the order of a system's step: a system is
// deterministic per seed (the same seed replays the same particles exactly,
// another seed gives others), whatever the modules draw.

#include "Runtime/Graphics/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ColorByVelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/RotationByVelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SizeByVelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/UVModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/Math/Rand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Every module on, each with something random to draw.
struct System
{
    // Settings, state and particle arrays shared by all the modules below. Each module reads what
    // earlier ones wrote here, so the order of calls in Step is part of the result.
    ModuleRun run;
    InitialModule initial;
    ShapeModule shape;
    RotationModule rotation;
    VelocityModule velocity;
    ForceModule force;
    ExternalForcesModule wind;
    ClampVelocityModule clamp;
    RotationBySpeedModule rotationBySpeed;
    ColorModule color;
    ColorBySpeedModule colorBySpeed;
    SizeModule size;
    SizeBySpeedModule sizeBySpeed;
    UVModule sheet;
    // Values for drawing, filled by Draw from the particles. The modules change these copies and
    // leave the stored colours and sizes alone.
    std::vector<ColorRGBA32> colors;
    std::vector<float> sizes, sheetIndex;

    explicit System(uint32_t seed)
    {
        // The seed is the only input that differs between two systems, so any difference in their
        // particles comes from it.
        run.settings.randomSeed = seed;
        run.settings.useLocalSpace = true;
        run.state.localToWorld = TurnedTransform();
        run.state.physicsGravity = Vector3f(0, -9.81f, 0);
        run.state.minMaxAABB = MinMaxAABB(Vector3f(-100, -100, -100), Vector3f(100, 100, 100));
        // Switched on before any particle is added, because Step reads rotationalSpeed for every
        // particle and SameParticles compares it.
        run.particles.SetUsesRotationalSpeed();
        initial.SetGravityModifier(0.5f);
        SetRandomCurves(initial.GetLifeTimeCurve(), 1.0f, 3.0f);
        SetRandomCurves(initial.GetSizeCurve(), 0.5f, 2.0f);
        SetRandomCurves(initial.GetSpeedCurve(), 2.0f, 5.0f);
        shape.SetType(ShapeModule::kSphere);
        shape.SetRandomDirection(true);
        SetRandomCurves(rotation.GetCurve(), -1.0f, 1.0f);
        SetRandomCurves(velocity.GetXCurve(), -1.0f, 1.0f);
        SetLinear(velocity.GetYCurve(), 0.0f, 1.0f);
        SetRandomCurves(velocity.GetZCurve(), 0.0f, 0.5f);
        SetRandomCurves(force.GetXCurve(), -2.0f, 2.0f);
        SetRandomCurves(force.GetYCurve(), -2.0f, 2.0f);
        SetRandomCurves(force.GetZCurve(), -2.0f, 2.0f);
        force.SetRandomizePerFrame(true);
        SetRandomCurves(clamp.GetMagnitudeCurve(), 3.0f, 4.0f);
        clamp.SetDampen(0.5f);
        color.GetGradient().minColor = ColorRGBA32(10, 200, 30, 255);
        color.GetGradient().minMaxState = kMinMaxGradientRandomBetweenTwoColors;
        SetRandomCurves(size.GetCurve(), 0.5f, 1.0f);
        sheet.SetNumTiles(4, 4);
        sheet.SetAnimationType(UVModule::kSingleRow);
        SetLinear(sheet.GetFrameOverTime(), 0.0f, 1.0f);
        // The copy is taken once the seed is in place. Anything the two calls change in it stays
        // out of run.settings.
        ParticleSystemReadOnlyState settings = run.settings;
        initial.AwakeFromLoad(nullptr, settings);
        shape.AwakeFromLoad(nullptr, settings, nullptr);
    }

    // Appends n particles and starts only those from the old size onward. Here t is the emission
    // time handed in by Play, not a particle's age.
    void Emit(size_t n, float t)
    {
        const size_t first = run.particles.array_size();
        run.particles.array_resize(first + n);
        initial.Start(run.settings, run.state, run.particles, Matrix4x4f::identity, first, t);
        shape.Start(run.settings, run.state, run.particles, Matrix4x4f::identity, first, t);
        // Runs after both Start calls, as it scales the velocity they leave behind. It begins at
        // first because the multiplication is in place, and older particles would be scaled again.
        // The speed is drawn from each particle's own seed, so it doesn't depend on the index.
        for (size_t i = first; i < first + n; ++i)
        {
            const float r = GenerateRandom(run.particles.randomSeed[i], InitialModule::kStartSpeedRandomOffset);
            run.particles.velocity[i] *= Evaluate(initial.GetSpeedCurve(), t, r);
        }
    }

    // Modules change velocities first and the particles move last, so a force acts on the position
    // within the same step. The clamp comes after the velocity and force modules so that it sees
    // what they added, and rotationBySpeed then works from the clamped speed.
    void Step(float dt)
    {
        const size_t n = run.particles.array_size();
        initial.Update(run.settings, run.state, run.particles, 0, n, dt);
        rotation.Update(run.settings, run.state, run.particles, 0, n);
        velocity.Update(run.settings, run.state, run.particles, 0, n);
        force.Update(run.settings, run.state, run.particles, 0, n, dt);
        wind.Update(run.settings, run.state, run.particles, 0, n, dt);
        clamp.Update(run.settings, run.state, run.particles, 0, n);
        rotationBySpeed.Update(run.settings, run.state, run.particles, 0, n);
        for (size_t i = 0; i < n; ++i)
        {
            run.particles.position[i] += (run.particles.velocity[i] + run.particles.animatedVelocity[i]) * dt;
            run.particles.rotation[i] += run.particles.rotationalSpeed[i] * dt;
            // Lifetime is the time left and counts down. Nothing here removes a particle that
            // reaches zero, so the count changes only in Emit.
            run.particles.lifetime[i] -= dt;
        }
    }

    // Starts again from the stored particle values on each call, so drawing twice doesn't apply
    // the tints and size factors twice. The by-speed modules work on top of what the by-age
    // modules wrote.
    void Draw()
    {
        const size_t n = run.particles.array_size();
        colors.assign(run.particles.color.begin(), run.particles.color.end());
        sizes.assign(run.particles.size.begin(), run.particles.size.end());
        sheetIndex.assign(n, 0.0f);
        color.Update(run.particles, colors.data(), 0, n);
        colorBySpeed.Update(run.particles, colors.data(), 0, n);
        size.Update(run.particles, sizes.data(), 0, n);
        sizeBySpeed.Update(run.particles, sizes.data(), 0, n);
        sheet.Update(run.particles, sheetIndex.data(), 0, n);
    }

    // Emits before it steps, so the first five particles move twelve times and the last five once.
    // The twelve steps cover 0.24 seconds, well below the start lifetimes of 1 to 3, so no
    // particle runs out before Draw.
    void Play()
    {
        for (int frame = 0; frame < 12; ++frame)
        {
            Emit(5, 0.05f * float(frame));
            Step(0.02f);
        }
        Draw();
    }
};

// The sizes are compared first, so memcmp never reads past the shorter array. Bytes are compared
// because a replay must match exactly, with no tolerance for rounding.
template<class T>
bool SameBytes(const T& a, const T& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0;
}

// Covers both the simulated arrays and the ones Draw fills, so Play must have finished on both
// systems. One differing byte in any of them makes the result false.
bool SameParticles(const System& a, const System& b)
{
    const ParticleSystemParticles& p = a.run.particles;
    const ParticleSystemParticles& q = b.run.particles;
    return SameBytes(p.position, q.position) && SameBytes(p.velocity, q.velocity) && SameBytes(p.animatedVelocity, q.animatedVelocity) &&
           SameBytes(p.rotation, q.rotation) && SameBytes(p.rotationalSpeed, q.rotationalSpeed) && SameBytes(p.size, q.size) &&
           SameBytes(p.color, q.color) && SameBytes(p.randomSeed, q.randomSeed) && SameBytes(p.lifetime, q.lifetime) &&
           SameBytes(p.startLifetime, q.startLifetime) && SameBytes(a.colors, b.colors) && SameBytes(a.sizes, b.sizes) &&
           SameBytes(a.sheetIndex, b.sheetIndex);
}
} // namespace

TEST(ParticleModules, ASeedReplaysTheSameParticlesExactly)
{
    // Two separate systems share a seed, so state left inside a module by one run cannot help the
    // other to match.
    System first(77), again(77), other(78);
    first.Play();
    again.Play();
    other.Play();
    // Twelve frames of five particles. The loop below indexes the drawn arrays by this count.
    ASSERT_EQ(first.run.particles.array_size(), 60u);
    EXPECT_TRUE(SameParticles(first, again));
    EXPECT_FALSE(SameParticles(first, other));
    // Matching bytes alone would also accept two runs that broke down in the same way, with equal
    // NaNs, so the values themselves are checked for being finite and in range.
    for (size_t i = 0; i < first.run.particles.array_size(); ++i)
    {
        EXPECT_TRUE(std::isfinite(first.run.particles.position[i].x)) << i;
        EXPECT_GE(first.sizes[i], 0.0f) << i;
        EXPECT_GE(first.sheetIndex[i], 0.0f) << i;
        EXPECT_LE(first.sheetIndex[i], 1.0f) << i;
    }
}
