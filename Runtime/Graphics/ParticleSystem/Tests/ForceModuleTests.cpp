// The modules that change velocities during the step: force over lifetime,
// the wind zones and the velocity limit.

#include "Runtime/Graphics/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemValueLimits.h"
#include "Runtime/Graphics/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/Math/Rand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>


TEST(ForceModule, ConstantForceAddsForceTimesStepInTheSimulationSpace)
{
    struct Row
    {
        bool systemLocal, moduleWorld;
    } rows[] = {{true, false}, {false, true}, {true, true}, {false, false}};
    const Matrix4x4f m = TurnedTransform();
    for (const Row& row : rows)
    {
        ForceModule module;
        SetConstant(module.GetXCurve(), 0.0f);
        SetConstant(module.GetYCurve(), 0.0f);
        SetConstant(module.GetZCurve(), 10.0f);
        module.SetInWorldSpace(row.moduleWorld);
        ModuleRun run;
        run.settings.useLocalSpace = row.systemLocal;
        run.state.localToWorld = m;
        MakeParticles(run.particles, 4, 0.3f, Vector3f(1, 0, 0));
        const float dt = 0.02f;
        for (int step = 0; step < 3; ++step)
            module.Update(run.settings, run.state, run.particles, 1, 4, dt);
        EXPECT_EQ(run.particles.velocity[0], Vector3f(1, 0, 0)); // outside the range
        const Vector3f perStep = IntoSimulationSpace(Vector3f(0, 0, 10.0f * dt), row.systemLocal, row.moduleWorld, m);
        for (size_t i = 1; i < 4; ++i)
            ExpectNearVector(run.particles.velocity[i], Vector3f(1, 0, 0) + perStep * 3.0f, 1e-5f);
    }
}

TEST(ForceModule, EvaluationPaths)
{
    // x random (optimized) beside y over the age: the shared optimized path
    // takes x's max constant alone.
    ForceModule mixed;
    SetRandomCurves(mixed.GetXCurve(), -4.0f, 5.0f);
    SetLinear(mixed.GetYCurve(), 0.0f, 2.0f);
    SetConstant(mixed.GetZCurve(), 0.0f);
    ModuleRun run;
    MakeParticles(run.particles, 10, 0.25f);
    mixed.Update(run.settings, run.state, run.particles, 0, 10, 0.5f);
    for (size_t i = 0; i < 10; ++i)
        ExpectNearVector(run.particles.velocity[i], Vector3f(2.5f, 0.25f, 0.0f));

    // All three random: each particle blends every axis by its own factors.
    ForceModule random;
    SetRandomCurves(random.GetXCurve(), -4.0f, 5.0f);
    SetRandomCurves(random.GetYCurve(), 0.0f, 1.0f);
    SetRandomCurves(random.GetZCurve(), 2.0f, 4.0f);
    ModuleRun blended;
    MakeParticles(blended.particles, 10);
    random.Update(blended.settings, blended.state, blended.particles, 0, 10, 1.0f);
    for (size_t i = 0; i < 10; ++i)
    {
        float r[3];
        GenerateRandom3(r, blended.particles.randomSeed[i], ForceModule::kRandomOffset);
        ExpectNearVector(blended.particles.velocity[i], Vector3f(-4 + 9 * r[0], r[1], 2 + 2 * r[2]));
    }
    // The factors come from the seed: a second step adds the same again.
    random.Update(blended.settings, blended.state, blended.particles, 0, 10, 1.0f);
    float r[3];
    GenerateRandom3(r, blended.particles.randomSeed[3], ForceModule::kRandomOffset);
    ExpectNearVector(blended.particles.velocity[3], Vector3f(-4 + 9 * r[0], r[1], 2 + 2 * r[2]) * 2.0f, 1e-4f);
}

TEST(ForceModule, RandomizePerFrameDrawsFromTheModulesOwnGenerator)
{
    auto makeModule = [](ForceModule& module) {
        SetRandomCurves(module.GetXCurve(), 0.0f, 1.0f);
        SetRandomCurves(module.GetYCurve(), 0.0f, 1.0f);
        SetRandomCurves(module.GetZCurve(), 0.0f, 1.0f);
        module.SetRandomizePerFrame(true);
    };
    ForceModule a, b;
    makeModule(a);
    makeModule(b);
    ModuleRun first, second, other;
    MakeParticles(first.particles, 4);
    MakeParticles(second.particles, 4);
    MakeParticles(other.particles, 4);
    a.Update(first.settings, first.state, first.particles, 0, 4, 1.0f);
    a.Update(second.settings, second.state, second.particles, 0, 4, 1.0f);
    // A fresh generator seeded 0, three draws per particle in order, running
    // on from frame to frame.
    Rand expected(0);
    for (size_t i = 0; i < 4; ++i)
    {
        const float rx = expected.GetFloat(), ry = expected.GetFloat(), rz = expected.GetFloat();
        ExpectNearVector(first.particles.velocity[i], Vector3f(rx, ry, rz));
    }
    for (size_t i = 0; i < 4; ++i)
    {
        const float rx = expected.GetFloat(), ry = expected.GetFloat(), rz = expected.GetFloat();
        ExpectNearVector(second.particles.velocity[i], Vector3f(rx, ry, rz));
        EXPECT_NE(second.particles.velocity[i], first.particles.velocity[i]) << i;
    }
    // Another system's generator is its own: a's two frames did not move it.
    b.Update(other.settings, other.state, other.particles, 0, 4, 1.0f);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(other.particles.velocity[i], first.particles.velocity[i]) << i;
}

TEST(ForceModule, ProceduralFormAndBounds)
{
    // A constant force f since birth: displacement f * age^2 / 2 and a
    // velocity change of f * age.
    ForceModule module;
    SetConstant(module.GetXCurve(), 2.0f);
    SetConstant(module.GetYCurve(), 0.0f);
    SetConstant(module.GetZCurve(), -1.0f);
    ModuleRun run;
    MakeParticles(run.particles, 3, 0.5f, Vector3f(0, 1, 0)); // 1 s lived
    module.UpdateProcedural(run.settings, run.state, run.particles);
    for (size_t i = 0; i < 3; ++i)
    {
        ExpectNearVector(run.particles.position[i], Vector3f(1.0f, 0.0f, -0.5f));
        ExpectNearVector(run.particles.velocity[i], Vector3f(2.0f, 1.0f, -1.0f));
    }

    // Bounds over 2 s: the double integral's range times T^2, 0 included.
    MinMaxAABB bounds;
    module.CalculateProceduralBounds(bounds, TurnedTransform(), 2.0f);
    ExpectNearVector(bounds.GetMin(), Vector3f(0, 0, -2), 1e-3f);
    ExpectNearVector(bounds.GetMax(), Vector3f(4, 0, 0), 1e-3f);
    module.SetInWorldSpace(true);
    module.CalculateProceduralBounds(bounds, TurnedTransform(), 2.0f);
    ExpectNearVector((bounds.GetMin() + bounds.GetMax()) * 0.5f, InverseOf(TurnedTransform()).MultiplyVector3(Vector3f(2, 0, -1)), 1e-3f);
}

TEST(ClampVelocityModule, SingleLimitDampens)
{
    struct Row
    {
        float dampen;
        Vector3f velocity, animated;
        float expectedSpeed;
    } rows[] = {
        {1.0f, Vector3f(0, 0, 6), Vector3f::zero, 2.0f},   // exactly to the limit
        {0.0f, Vector3f(0, 0, 6), Vector3f::zero, 6.0f},   // left alone
        {0.5f, Vector3f(0, 0, 6), Vector3f::zero, 4.0f},   // half the excess
        {1.0f, Vector3f(0, 3, 0), Vector3f(0, 3, 0), 2.0f}, // the total speed counts
        {1.0f, Vector3f(1, 0, 0), Vector3f::zero, 1.0f},   // below the limit
    };
    for (const Row& row : rows)
    {
        ClampVelocityModule module;
        SetConstant(module.GetMagnitudeCurve(), 2.0f);
        module.SetDampen(row.dampen);
        ModuleRun run;
        MakeParticles(run.particles, 2, 0.5f, row.velocity);
        for (size_t i = 0; i < 2; ++i)
            run.particles.animatedVelocity[i] = row.animated;
        module.Update(run.settings, run.state, run.particles, 0, 2);
        for (size_t i = 0; i < 2; ++i)
        {
            const Vector3f total = run.particles.velocity[i] + run.particles.animatedVelocity[i];
            EXPECT_NEAR(Magnitude(total), row.expectedSpeed, 1e-5f) << row.dampen;
            ExpectNearVector(Normalize(total), Normalize(row.velocity + row.animated));
            EXPECT_EQ(run.particles.animatedVelocity[i], row.animated); // only the velocity changes
        }
    }

    // A particle (almost) at rest ends with a total velocity of zero.
    ClampVelocityModule module;
    ModuleRun still;
    MakeParticles(still.particles, 1, 0.5f, Vector3f(4e-6f, 0, 0));
    still.particles.animatedVelocity[0] = Vector3f(0, 5e-6f, 0);
    module.Update(still.settings, still.state, still.particles, 0, 1);
    EXPECT_EQ(still.particles.velocity[0], -still.particles.animatedVelocity[0]);
    EXPECT_EQ(still.particles.velocity[0] + still.particles.animatedVelocity[0], Vector3f::zero);

    // A random limit between two constants, by the particle's own factor.
    ClampVelocityModule random;
    SetRandomCurves(random.GetMagnitudeCurve(), 1.0f, 3.0f);
    ModuleRun fast;
    MakeParticles(fast.particles, 8, 0.5f, Vector3f(0, 0, 10));
    random.Update(fast.settings, fast.state, fast.particles, 0, 8);
    for (size_t i = 0; i < 8; ++i)
    {
        const float limit = 1.0f + 2.0f * GenerateRandom(fast.particles.randomSeed[i], ClampVelocityModule::kRandomOffset);
        EXPECT_NEAR(fast.particles.velocity[i].z, limit, 1e-5f);
    }
}

TEST(ClampVelocityModule, SeparateAxesKeepTheSign)
{
    ClampVelocityModule module;
    module.SetSeparateAxis(true);
    SetConstant(module.GetXCurve(), 1.0f);
    SetConstant(module.GetYCurve(), 2.0f);
    SetConstant(module.GetZCurve(), 0.0f);
    module.SetDampen(1.0f);
    ModuleRun run;
    MakeParticles(run.particles, 3);
    run.particles.velocity[0] = Vector3f(-5, 3, 0);   // z exactly 0 counts as positive: stays 0
    run.particles.velocity[1] = Vector3f(0.5f, -1, -4);
    run.particles.velocity[2] = Vector3f(5, 0, 0);
    run.particles.animatedVelocity[2] = Vector3f(-1, 0, 0); // limits the total, subtracts the animated share
    module.Update(run.settings, run.state, run.particles, 0, 3);
    EXPECT_EQ(run.particles.velocity[0], Vector3f(-1, 2, 0));
    EXPECT_EQ(run.particles.velocity[1], Vector3f(0.5f, -1, 0));
    EXPECT_EQ(run.particles.velocity[2], Vector3f(2, 0, 0));

    // Limits in world space on a system in local space: the velocity goes
    // through the module's matrix M (world to local here, as for the other
    // modules), is limited, and comes back through M's inverse.
    module.SetInWorldSpace(true);
    ModuleRun local;
    local.settings.useLocalSpace = true;
    local.state.localToWorld = TurnedTransform();
    MakeParticles(local.particles, 1);
    const Vector3f limited(-3, 5, 0.0f);
    local.particles.velocity[0] = TurnedTransform().MultiplyVector3(limited);
    module.Update(local.settings, local.state, local.particles, 0, 1);
    ExpectNearVector(local.particles.velocity[0], TurnedTransform().MultiplyVector3(Vector3f(-1, 2, 0)), 1e-4f);
}

TEST(ClampVelocityModule, ConsistencyRows)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        float dampen, scalar, wantDampen, wantScalar;
    } rows[] = {
        {1.5f, -2.0f, 1.0f, 0.0f},
        {-0.5f, 3.0f, 0.0f, 3.0f},
        {nan, nan, 0.0f, 0.0f},
        {0.25f, 0.5f, 0.25f, 0.5f},
    };
    for (const Row& row : rows)
    {
        ClampVelocityModule module;
        module.SetDampen(row.dampen);
        for (MinMaxCurve* c : {&module.GetXCurve(), &module.GetYCurve(), &module.GetZCurve(), &module.GetMagnitudeCurve()})
            c->scalar = row.scalar;
        module.CheckConsistency();
        EXPECT_EQ(module.GetDampen(), row.wantDampen);
        for (MinMaxCurve* c : {&module.GetXCurve(), &module.GetYCurve(), &module.GetZCurve(), &module.GetMagnitudeCurve()})
        {
            EXPECT_EQ(c->scalar, row.wantScalar);
            EXPECT_EQ(c->optimizedCurves.max.Evaluate(0.5f), row.wantScalar); // rebuilt
        }
    }
}

namespace
{
// The scene's wind zones for the tests, handed to the module through its source.
std::vector<ParticleSystemWindZone> gZones;

size_t TestZones(ParticleSystemWindZone* zones, size_t capacity)
{
    for (size_t i = 0; i < gZones.size() && i < capacity; ++i)
        zones[i] = gZones[i];
    return gZones.size();
}

ParticleSystemWindZone Zone(int mode, Vector3f position, Vector3f direction, float radius, float main)
{
    return ParticleSystemWindZone{position, direction, mode, radius, main, 0.0f, 0.0f};
}

struct WindScene
{
    explicit WindScene(std::vector<ParticleSystemWindZone> zones)
    {
        gZones = std::move(zones);
        SetWindZoneSource(&TestZones);
    }
    ~WindScene()
    {
        SetWindZoneSource(nullptr);
        gZones.clear();
    }
};
} // namespace

TEST(ExternalForcesModule, CacheIsBuiltFromTheSceneAndReleased)
{
    WindScene scene({Zone(kWindZoneDirectional, Vector3f(1, 2, 3), Vector3f(0, 0, 1), 5.0f, 2.0f),
                     ParticleSystemWindZone{Vector3f(0, 0, 0), Vector3f(1, 0, 0), kWindZoneSpherical, 4.0f, 3.0f, 0.5f, 2.0f}});
    ExternalForcesModule module;
    ModuleRun run;
    run.state.currentTime = 0.0;
    module.AllocateAndCache(run.settings, run.state);
    ASSERT_EQ(run.state.numCachedForces, 2);
    const ParticleSystemExternalCachedForce& directional = run.state.cachedForces[0];
    EXPECT_EQ(directional.position, Vector3f(1, 2, 3));
    EXPECT_EQ(directional.forceType, kWindZoneDirectional);
    EXPECT_EQ(directional.radius, 5.0f);
    EXPECT_FLOAT_EQ(directional.forceMain, 2.0f); // no pulse
    // At time 0 every cosine is 1: (3 * 0.333 * 0.5 + 1) * 3.
    EXPECT_FLOAT_EQ(run.state.cachedForces[1].forceMain, (3.0f * 0.333f * 0.5f + 1.0f) * 3.0f);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(run.state.cachedForces) % 16, 0u);

    // Later the pulse follows the frame's time (seconds times pi).
    run.state.currentTime = 1.5;
    module.AllocateAndCache(run.settings, run.state);
    const double p = 2.0 * 1.5 * 3.14159265358979;
    EXPECT_NEAR(run.state.cachedForces[1].forceMain, ((std::cos(p) + std::cos(0.375 * p) + std::cos(0.05 * p)) * 0.333 * 0.5 + 1.0) * 3.0,
                1e-4);

    ExternalForcesModule::FreeCache(run.state);
    EXPECT_EQ(run.state.cachedForces, nullptr);
    EXPECT_EQ(run.state.numCachedForces, 0);
    ExternalForcesModule::FreeCache(run.state); // twice is harmless
}

TEST(ExternalForcesModule, SphericalZoneFadesToItsRadius)
{
    WindScene scene({Zone(kWindZoneSpherical, Vector3f(0, 0, 0), Vector3f(0, 0, 1), 4.0f, 2.0f)});
    ExternalForcesModule module;
    module.SetMultiplier(1.5f);
    ModuleRun run;
    run.state.minMaxAABB = MinMaxAABB(Vector3f(-10, -10, -10), Vector3f(10, 10, 10));
    module.AllocateAndCache(run.settings, run.state);
    struct Row
    {
        Vector3f position;
        Vector3f push; // per second
    } rows[] = {
        {Vector3f(0, 0, 0), Vector3f::zero},                                   // at the centre: no direction
        {Vector3f(1e-3f, 0, 0), Vector3f(-3.0f * (1 - 0.25e-3f * 0.25e-3f), 0, 0)}, // full strength near it
        {Vector3f(0, 2, 0), Vector3f(0, -3.0f * 0.75f, 0)},                    // q = 0.5
        {Vector3f(0, 0, 4), Vector3f::zero},                                   // at the radius
        {Vector3f(0, 0, -7), Vector3f::zero},                                  // beyond it
    };
    MakeParticles(run.particles, 5);
    for (size_t i = 0; i < 5; ++i)
        run.particles.position[i] = rows[i].position;
    module.Update(run.settings, run.state, run.particles, 0, 5, 0.1f);
    for (size_t i = 0; i < 5; ++i)
        ExpectNearVector(run.particles.velocity[i], rows[i].push * 0.1f, 1e-6f);

    // A sphere that misses the system's bounds is skipped for the whole system.
    ModuleRun far;
    far.state.minMaxAABB = MinMaxAABB(Vector3f(20, 20, 20), Vector3f(30, 30, 30));
    module.AllocateAndCache(far.settings, far.state);
    MakeParticles(far.particles, 1);
    far.particles.position[0] = Vector3f(0, 2, 0);
    module.Update(far.settings, far.state, far.particles, 0, 1, 0.1f);
    EXPECT_EQ(far.particles.velocity[0], Vector3f::zero);
    ExternalForcesModule::FreeCache(run.state);
    ExternalForcesModule::FreeCache(far.state);

    // A zone of radius 0 (or less) pushes nothing, also a particle at its
    // very centre (0 / 0 there).
    for (float radius : {0.0f, -2.0f})
    {
        ModuleRun centre;
        MakeParticles(centre.particles, 2);
        centre.particles.position[1] = Vector3f(0.5f, 0, 0);
        ApplyRadialForce(centre.particles, 0, 2, Vector3f::zero, radius, 10.0f, 0.1f);
        EXPECT_EQ(centre.particles.velocity[0], Vector3f::zero) << radius;
        EXPECT_EQ(centre.particles.velocity[1], Vector3f::zero) << radius;
    }
}

// Finite winds that overflowed the push: the pulse is taken in double and
// the zone's strength times the multiplier held to +-kMaxParticleSetting, so
// a directional zone along +z pushes along +z only, and sane winds as
// before.
TEST(ExternalForcesModule, HugeWindsPushFiniteAlongTheirDirection)
{
    struct Row
    {
        const char* what;
        float main, pulseMagnitude, pulseFrequency, multiplier;
        int steps;
        float wantZ; // after the steps of 0.02 s
    };
    const Row rows[] = {
        {"main 3e38, pulse 0.5", 3e38f, 0.5f, 1.0f, 1.0f, 1, kMaxParticleSetting * 0.02f},
        {"main 1e37, multiplier 100", 1e37f, 0.0f, 0.0f, 100.0f, 1, kMaxParticleSetting * 0.02f},
        {"main 3e38, 100 steps", 3e38f, 0.0f, 0.0f, 1.0f, 100, kMaxParticleSetting * 0.02f * 100},
        {"frequency max", 2.0f, 0.5f, std::numeric_limits<float>::max(), 1.0f, 1, -1},
        {"control: main 2, pulse 0.5", 2.0f, 0.5f, 0.0f, 1.0f, 1, 2.0f * (3 * 0.333f * 0.5f + 1) * 0.02f},
    };
    for (const Row& row : rows)
    {
        WindScene scene({ParticleSystemWindZone{Vector3f::zero, Vector3f(0, 0, 1), kWindZoneDirectional, 0.0f, row.main, row.pulseMagnitude,
                                                row.pulseFrequency}});
        ExternalForcesModule module;
        module.SetMultiplier(row.multiplier);
        ModuleRun run;
        run.state.currentTime = 1.0;
        module.AllocateAndCache(run.settings, run.state);
        MakeParticles(run.particles, 1);
        for (int i = 0; i < row.steps; ++i)
            module.Update(run.settings, run.state, run.particles, 0, 1, 0.02f);
        const Vector3f v = run.particles.velocity[0];
        EXPECT_EQ(v.x, 0.0f) << row.what;
        EXPECT_EQ(v.y, 0.0f) << row.what;
        EXPECT_TRUE(std::isfinite(v.z)) << row.what;
        if (row.wantZ >= 0)
        {
            EXPECT_NEAR(v.z, row.wantZ, 1e-5f * std::max(1.0f, row.wantZ)) << row.what;
        }
        ExternalForcesModule::FreeCache(run.state);
    }
}

TEST(ExternalForcesModule, ZonesAreSeenFromTheSimulationSpace)
{
    WindScene scene({Zone(kWindZoneDirectional, Vector3f(9, 9, 9), Vector3f(0, 0, 1), 0.0f, 2.0f),
                     Zone(kWindZoneSpherical, Vector3f(1, 2, 3), Vector3f(0, 0, 1), 2.0f, 1.0f),
                     Zone(7, Vector3f(0, 0, 0), Vector3f(1, 0, 0), 100.0f, 50.0f)}); // unknown modes do nothing
    ExternalForcesModule module;
    ModuleRun run;
    run.settings.useLocalSpace = true;
    run.state.localToWorld = TurnedTransform();
    run.state.minMaxAABB = MinMaxAABB(Vector3f(-10, -10, -10), Vector3f(10, 10, 10));
    module.AllocateAndCache(run.settings, run.state);
    MakeParticles(run.particles, 2);
    // Particle 1 sits 1 unit from the spherical zone's centre, seen locally.
    const Matrix4x4f toLocal = InverseOf(TurnedTransform());
    const Vector3f centre = toLocal.MultiplyPoint3(Vector3f(1, 2, 3));
    run.particles.position[0] = centre;
    run.particles.position[1] = centre + Vector3f(1, 0, 0);
    module.Update(run.settings, run.state, run.particles, 0, 2, 1.0f);
    const Vector3f wind = toLocal.MultiplyVector3(Vector3f(0, 0, 2));
    ExpectNearVector(run.particles.velocity[0], wind);
    ExpectNearVector(run.particles.velocity[1], wind + Vector3f(-0.75f, 0, 0));
    for (size_t i = 0; i < 2; ++i)
        EXPECT_TRUE(std::isfinite(run.particles.velocity[i].x));
    ExternalForcesModule::FreeCache(run.state);

    // Without a source the scene has no wind.
    SetWindZoneSource(nullptr);
    module.AllocateAndCache(run.settings, run.state);
    EXPECT_EQ(run.state.numCachedForces, 0);
    EXPECT_EQ(run.state.cachedForces, nullptr);
}
