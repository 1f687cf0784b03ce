// The animator: colour keys, damping and forces, growth and the padded size,
// freezing, removal of the dead, and autodestruct.

#include "Runtime/Filters/Particles/LegacyParticleValueLimits.h"
#include "Runtime/Filters/Particles/Tests/ParticleTestSupport.h"
#include "Runtime/Math/FiniteChecks.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace particle_test;

namespace
{
// Replaces the function the animator uses to destroy objects with one that only records the call.
// Tests can then see which object was to be destroyed and with what delay, while the emitter and
// animator stay alive for further checks.
class Animator : public ParticleTest
{
public:
    void SetUp() override
    {
        ParticleTest::SetUp();
        // The lambda captures nothing so that it can convert to a plain function pointer. That is
        // why the recorded values are static members and not members of the fixture object.
        ParticleAnimator::SetDestroyObjectFunction([](Object* object, float delay) {
            s_Destroyed.push_back(object->GetInstanceID());
            s_Delay = delay;
        });
        // The list is static and outlives each test, so it is emptied here; otherwise an earlier
        // test's destruction would be counted again.
        s_Destroyed.clear();
    }
    void TearDown() override
    {
        // The hook is set for the class, not for one animator, so the real function has to be put
        // back or later tests would never destroy anything through it.
        ParticleAnimator::SetDestroyObjectFunction(&DestroyObjectDelayed);
        ParticleTest::TearDown();
    }

    // An emitter that emits nothing by itself, with an animator.
    ParticleAnimator& Quiet(EllipsoidParticleEmitter*& emitter)
    {
        emitter = &MakeEmitter("Animated", 0.0f);
        emitter->SetEmit(false);
        return Add<ParticleAnimator>(emitter->GetGameObject());
    }

    static std::vector<int> s_Destroyed;
    static float s_Delay;
};
std::vector<int> Animator::s_Destroyed;
float Animator::s_Delay = 0.0f;

// Size 1 and a speed of 1 along x make the expected results easy to read: after t seconds without
// forces the particle has moved t along x.
Particle MakeParticle(float energy, float startEnergy)
{
    Particle p{};
    p.energy = energy;
    p.startEnergy = startEnergy;
    p.size = 1.0f;
    p.velocity = Vector3f(1, 0, 0);
    return p;
}
} // namespace

TEST_F(Animator, ColourFollowsTheKeysOverTheLife)
{
    EllipsoidParticleEmitter* emitter = nullptr;
    ParticleAnimator& animator = Quiet(emitter);
    const ColorRGBAf keys[5] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 0}, {0, 0, 0, 0}};
    animator.SetColorAnimation(keys);
    const float inf = std::numeric_limits<float>::infinity();
    struct Row { float energy, startEnergy; ColorRGBA32 expected; const char* what; };
    // The animator ages a particle before colouring it, so the first three rows add the step of
    // 0.125 to the energy they want to test. In the fourth, 2.0 ages to 1.875 of 3, so 0.375 of
    // the life has passed; times four key intervals that is 1.5, half-way between [1] and [2], and
    // 127.5 becomes 127.
    const Row rows[] = {
        {1.5f + 0.125f, 3.0f, ColorRGBA32(0, 0, 255, 255), "half-way: exactly key [2]"},
        {3.0f + 0.125f, 3.0f, ColorRGBA32(254, 0, 0, 255), "born: key [0], blended toward [1] by almost nothing"},
        {0.125f + 0.00001f, 3.0f, ColorRGBA32(0, 0, 0, 0), "about to die: key [4]"},
        {2.0f, 3.0f, ColorRGBA32(0, 127, 127, 255), "between [1] and [2]: rounded toward minus infinity"},
        {inf, 1.0f, ColorRGBA32(254, 0, 0, 255), "an infinite energy stays on key [0]"},
        {1.0f, 0.0f, ColorRGBA32(254, 0, 0, 255), "a zero start energy"},
    };
    for (const Row& row : rows)
    {
        emitter->GetParticles().clear();
        emitter->GetParticles().push_back(MakeParticle(row.energy, row.startEnergy));
        // Calls the animator directly, so nothing but this one step touches the particle. The step
        // is a power of two, which keeps the half-way row exact.
        animator.UpdateAnimator(emitter->GetParticles(), emitter->GetPrivateInfo(), 0.125f);
        // Must hold before element 0 is read below.
        ASSERT_EQ(1, emitter->GetParticleCount()) << row.what;
        const ColorRGBA32 c = emitter->GetParticles()[0].color;
        EXPECT_EQ(row.expected.GetUInt32(), c.GetUInt32())
            << row.what << ": " << int(c.r) << " " << int(c.g) << " " << int(c.b) << " " << int(c.a);
    }
}

TEST_F(Animator, DampingForcesAndTheRotationAxis)
{
    EllipsoidParticleEmitter* emitter = nullptr;
    ParticleAnimator& animator = Quiet(emitter);
    animator.SetDoesAnimateColor(false);
    animator.SetDamping(0.0f);
    animator.SetForce(Vector3f(0, -10, 0));
    emitter->GetParticles().push_back(MakeParticle(5.0f, 5.0f));
    animator.UpdateAnimator(emitter->GetParticles(), emitter->GetPrivateInfo(), 0.5f);
    // Damping is a base raised to the elapsed time, so 0 wipes out the starting velocity of (1, 0,
    // 0). The force then adds -10 * 0.5 = -5.
    EXPECT_EQ(Vector3f(0, -5, 0), emitter->GetParticles()[0].velocity) << "damping 0 keeps only the frame's force";
    // The position moves with the velocity already updated in this step: -5 * 0.5 = -2.5. Moving
    // first would have shifted it along x instead.
    EXPECT_EQ(Vector3f(0, -2.5f, 0), emitter->GetParticles()[0].position);

    // A turn about z: velocity += (axis * dt) x velocity.
    animator.SetDamping(1.0f);
    animator.SetForce(Vector3f::zero);
    // Over 0.25 s the axis becomes (0, 0, 0.5), and its cross product with (1, 0, 0) is (0, 0.5,
    // 0). The velocity ends at (1, 0.5, 0) and moves the particle to (0.25, 0.125, 0).
    animator.SetWorldRotationAxis(Vector3f(0, 0, 2));
    // The reference stays valid across the next update because nothing is added to the array and
    // the particle has energy left.
    Particle& p = emitter->GetParticles()[0];
    p.velocity = Vector3f(1, 0, 0);
    p.position = Vector3f::zero;
    p.angularVelocity = 2.0f;
    p.rotation = 0.0f;
    animator.UpdateAnimator(emitter->GetParticles(), emitter->GetPrivateInfo(), 0.25f);
    EXPECT_EQ(Vector3f(1, 0.5f, 0), p.velocity);
    EXPECT_EQ(0.5f, p.rotation);
    EXPECT_EQ(Vector3f(0.25f, 0.125f, 0), emitter->GetPrivateInfo().aabb.GetMin()) << "bounds rebuilt from the particles";
}

TEST_F(Animator, GrowthPadsTheLargestSize)
{
    EllipsoidParticleEmitter* emitter = nullptr;
    ParticleAnimator& animator = Quiet(emitter);
    emitter->SetMaxSize(0.5f);
    emitter->SetMaxEnergy(3.0f);
    emitter->Emit(Vector3f::zero, Vector3f::zero, 0.5f, 3.0f, ColorRGBA32(), 0.0f, 0.0f);
    struct Row { float grow; float expected; };
    // The padding assumes growth over the whole maximum energy: (1 + 1)^3 = 8 times the largest
    // emitted size of 0.5. Shrinking must not lower it below 0.5, since a new particle still
    // starts at that size.
    for (const Row& row : {Row{1.0f, 8.0f * 0.5f}, Row{0.0f, 0.5f}, Row{-0.5f, 0.5f}})
    {
        animator.SetSizeGrow(row.grow);
        // Goes through the emitter because it supplies the largest emitted size and energy that
        // the animator then pads.
        emitter->UpdateParticleSystem(0.01f);
        EXPECT_FLOAT_EQ(row.expected, emitter->GetPrivateInfo().maxParticleSize) << row.grow;
    }
    // All three rows act on the same particle, so its size carries the product of their growth
    // factors. Growing by 2^0.01 and then by 0.5^0.01 cancels out, back to about 0.5.
    EXPECT_NEAR(0.5f * std::pow(2.0f, 0.01f) * std::pow(1.0f, 0.01f) * std::pow(0.5f, 0.01f),
                emitter->GetParticles()[0].size, 1e-6f);
}

TEST_F(Animator, StopSimulationFreezesEverything)
{
    EllipsoidParticleEmitter* emitter = nullptr;
    ParticleAnimator& animator = Quiet(emitter);
    // With 0.05 s left, the first step of 0.1 would already remove this particle if time were
    // running.
    emitter->GetParticles().push_back(MakeParticle(0.05f, 1.0f));
    // A box that one particle could not produce, so any rebuild of the bounds would change it.
    emitter->GetPrivateInfo().aabb = MinMaxAABB(Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
    animator.SetStopSimulation(true);
    const Particle before = emitter->GetParticles()[0];
    for (int i = 0; i < 5; ++i)
        animator.UpdateAnimator(emitter->GetParticles(), emitter->GetPrivateInfo(), 0.1f);
    ASSERT_EQ(1, emitter->GetParticleCount());
    // A byte comparison is valid because the twelve 32-bit fields fill the record with no padding.
    // It catches a change in any field.
    EXPECT_EQ(0, std::memcmp(&before, &emitter->GetParticles()[0], sizeof(Particle)));
    EXPECT_EQ(Vector3f(1, 1, 1), emitter->GetPrivateInfo().aabb.GetMax());
}

TEST_F(Animator, SeveralDeathsInOnePassUpdateEverySurvivorOnce)
{
    EllipsoidParticleEmitter* emitter = nullptr;
    ParticleAnimator& animator = Quiet(emitter);
    animator.SetDoesAnimateColor(false);
    // Dead ones at the front, in the middle and at the end: the swapped-in
    // particles are updated in the same pass, exactly once.
    const float energies[] = {0.05f, 2.0f, 0.05f, 0.05f, 3.0f, 4.0f, 0.05f};
    for (float e : energies)
    {
        Particle p = MakeParticle(e, 5.0f);
        // The starting energy is stored as x to tie the two together. One step of 0.1 at speed 1
        // raises x by 0.1 and lowers the energy by 0.1, leaving a gap of 0.2. A survivor that was
        // skipped would show 0, one updated twice 0.4.
        p.position = Vector3f(e, 0, 0);
        emitter->GetParticles().push_back(p);
    }
    animator.UpdateAnimator(emitter->GetParticles(), emitter->GetPrivateInfo(), 0.1f);
    ASSERT_EQ(3, emitter->GetParticleCount());
    float sum = 0.0f;
    for (const Particle& p : emitter->GetParticles())
    {
        EXPECT_NEAR(p.energy + 0.2f, p.position.x, 1e-5f) << "moved once, aged once";
        sum += p.energy;
    }
    // Each of the three survivors loses 0.1, so the sum also shows that the right ones were kept
    // and none was duplicated.
    EXPECT_NEAR(2.0f + 3.0f + 4.0f - 0.3f, sum, 1e-5f);
}

TEST_F(Animator, OneShotWithAutodestructDestroysAfterTheBurst)
{
    EllipsoidParticleEmitter& emitter = MakeEmitter("Puff", 10.0f, 0.05f);
    emitter.SetOneShot(true);
    ParticleAnimator& animator = Add<ParticleAnimator>(emitter.GetGameObject());
    animator.SetAutodestruct(true);
    SetDeltaTime(0.02f);
    std::vector<int> counts;
    // Stops as soon as a destruction is recorded, so the length of `counts` also tells in which
    // frame it happened.
    for (int frame = 0; frame < 6 && s_Destroyed.empty(); ++frame)
    {
        ParticleEmitter::UpdateAllParticleSystems();
        counts.push_back(emitter.GetParticleCount());
    }
    // The particles start with 0.02 + 0.05 + 0.001 = 0.071 s and lose 0.02 per update: 0.051,
    // 0.031, 0.011, then dead in the fourth. The fifth update finds the burst over and destroys.
    EXPECT_EQ((std::vector<int>{10, 10, 10, 0, 0}), counts) << "no second burst: the next update destroys";
    // The whole game object is handed over, not the emitter or animator component.
    EXPECT_EQ(std::vector<int>{emitter.GetGameObject().GetInstanceID()}, s_Destroyed);
    EXPECT_EQ(-100.0f, s_Delay);
    EXPECT_EQ(ParticleAnimator::kAutodestructParticlesExisted, animator.GetAutodestructState());
}

TEST_F(Animator, ArmedAutodestructThatNeverEmittedDestroysNothing)
{
    EllipsoidParticleEmitter* emitter = nullptr;
    ParticleAnimator& animator = Quiet(emitter);
    animator.SetAutodestruct(true);
    for (int frame = 0; frame < 5; ++frame)
        ParticleEmitter::UpdateAllParticleSystems();
    // Having no particles is not enough to end the effect. Otherwise an emitter that is switched
    // on later by a script would be destroyed before it began.
    EXPECT_TRUE(s_Destroyed.empty());
    EXPECT_EQ(ParticleAnimator::kAutodestructArmed, animator.GetAutodestructState());

    // Emitting once and then stopping is the end of the effect.
    emitter->SetEmit(true);
    // One update with emission on marks the emitter as having emitted; the next, with emission off
    // and nothing alive, asks for the destruction.
    ParticleEmitter::UpdateAllParticleSystems();
    emitter->SetEmit(false);
    ParticleEmitter::UpdateAllParticleSystems();
    EXPECT_EQ(1u, s_Destroyed.size());
}

// A script stores damping and growth as given; a negative or NaN base would
// make std::pow NaN and every particle with it. They are clamped at use.
TEST_F(Animator, NegativeOrNaNDampingAndGrowthKeepTheParticlesFinite)
{
    struct Row
    {
        const char* what;
        float damping;
        float sizeGrow;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Damping is itself the base of the power, while growth uses 1 + sizeGrow, so -2 gives a base
    // of -1. The value 1e30 is a valid base, but the padding raises it to the maximum energy of 3,
    // and 1e90 does not fit a float.
    const Row rows[] = {
        {"damping -0.5", -0.5f, 0.0f},
        {"damping NaN", nan, 0.0f},
        {"sizeGrow -2", 1.0f, -2.0f},
        {"sizeGrow NaN", 1.0f, nan},
        {"sizeGrow 1e30", 1.0f, 1e30f},
    };
    for (const Row& row : rows)
    {
        EllipsoidParticleEmitter* emitter = nullptr;
        ParticleAnimator& animator = Quiet(emitter);
        animator.SetDoesAnimateColor(false);
        animator.SetDamping(row.damping);
        animator.SetSizeGrow(row.sizeGrow);
        // NaN never compares equal to itself, so the check asks whether both sides are NaN.
        EXPECT_EQ(std::isnan(row.damping), std::isnan(animator.GetDamping())) << row.what << ": stored as given";
        emitter->SetMaxEnergy(3.0f);
        emitter->Emit(Vector3f::zero, Vector3f(1, 0, 0), 0.5f, 3.0f, ColorRGBA32(), 0.0f, 0.0f);
        // Ten steps make 0.5 s, well below the 3 s of energy, so the particle cannot have died of
        // age before it is checked.
        for (int i = 0; i < 10; ++i)
            emitter->UpdateParticleSystem(0.05f);
        ASSERT_EQ(1, emitter->GetParticleCount()) << row.what;
        const Particle& p = emitter->GetParticles()[0];
        EXPECT_TRUE(IsFinite(p.position) && IsFinite(p.velocity) && std::isfinite(p.size)) << row.what;
        EXPECT_TRUE(std::isfinite(emitter->GetPrivateInfo().maxParticleSize)) << row.what << ": the padding";
    }
}

// A NaN energy never reaches 0: such a particle would live for good and, by
// the thousands, keep the emitter full. An infinite one never ages out.
TEST_F(Animator, ANaNEnergyExpiresAndLeavesRoomForOthers)
{
    EllipsoidParticleEmitter* emitter = nullptr;
    Quiet(emitter);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // As many as one emitter may hold. No update runs before the infinite one is emitted, so it
    // finds room only if the NaN ones do not take up the places.
    for (int i = 0; i < 16250; ++i)
        emitter->Emit(Vector3f::zero, Vector3f::zero, 1.0f, nan, ColorRGBA32(), 0.0f, 0.0f);
    emitter->Emit(Vector3f::zero, Vector3f::zero, 1.0f, std::numeric_limits<float>::infinity(), ColorRGBA32(), 0.0f, 0.0f);
    for (int i = 0; i < 5; ++i)
        emitter->UpdateParticleSystem(0.1f);
    EXPECT_EQ(1, emitter->GetParticleCount()) << "only the infinite one lives";
    emitter->Emit(Vector3f::zero, Vector3f::zero, 1.0f, 2.0f, ColorRGBA32(), 0.0f, 0.0f);
    // Counted straight after emitting, before an update could free a place.
    EXPECT_EQ(2, emitter->GetParticleCount()) << "a normal particle finds room";

    // One that slipped in another way is removed on the next pass.
    emitter->GetParticles().push_back(MakeParticle(nan, 1.0f));
    // The particle was pushed into the array directly, past the handling in Emit, so here the
    // animator's own pass has to remove it.
    emitter->UpdateParticleSystem(0.1f);
    EXPECT_EQ(2, emitter->GetParticleCount());

    // NaN energy bounds give a start energy of 0, not NaN.
    emitter->ClearParticles();
    emitter->SetMinEnergy(nan);
    emitter->SetMaxEnergy(nan);
    emitter->Emit(5, 0.0f);
    ASSERT_EQ(5, emitter->GetParticleCount());
    for (const Particle& p : emitter->GetParticles())
        EXPECT_EQ(0.0f, p.startEnergy);
    // The particles still got the frame time and a millisecond as energy, about 0.021 s, which is
    // why all five existed above. A step of 0.1 uses that up.
    emitter->UpdateParticleSystem(0.1f);
    EXPECT_EQ(0, emitter->GetParticleCount());
}

// Finite but huge growth, force or emitted velocity: the grown size is held
// at the particle-size bound, and a particle whose motion overflows is
// removed at the end of its step, so the bounds stay finite. Sane values
// are unchanged.
TEST_F(Animator, FiniteExtremesLeaveEveryParticleAndTheBoundsFinite)
{
    const float huge = std::numeric_limits<float>::max();
    struct Row
    {
        const char* what;
        float sizeGrow;
        Vector3f force;
        Vector3f velocity;
        float energy, dt;
        int steps;
        int survivors;     // particles left
        float size;        // its size afterwards, when one survives (-1: not checked)
        float velocityX;   // and its velocity along x (NaN: not checked)
    };
    // NaN marks a velocity that is not checked, because any ordinary number, 0 included, could be
    // a real expectation. Size can use -1, as no size is negative.
    const float unchecked = std::numeric_limits<float>::quiet_NaN();
    // Each extreme row runs long enough to overflow while the energy lasts. Doubling for 150 s
    // gives 2^150, beyond a float. A force of 3e38 adds 6e36 per step and passes the float maximum
    // after about 57 of 100 steps. The controls give 2^2 = 4 for size and 10 * 2 = 20 for
    // velocity.
    const Row rows[] = {
        {"sizeGrow 1e30", 1e30f, Vector3f::zero, Vector3f::zero, 3, 0.02f, 100, 1, kMaxLegacyParticleSize, unchecked},
        {"sizeGrow 1, energy 200", 1, Vector3f::zero, Vector3f::zero, 200, 1, 150, 1, kMaxLegacyParticleSize, unchecked},
        {"control: sizeGrow 1 for 2 s", 1, Vector3f::zero, Vector3f::zero, 3, 0.02f, 100, 1, 4.0f, unchecked},
        {"force 3e38", 0, Vector3f(3e38f, 0, 0), Vector3f::zero, 3, 0.02f, 100, 0, -1, unchecked},
        {"force (0, max, 0), energy 100", 0, Vector3f(0, huge, 0), Vector3f::zero, 100, 0.02f, 60, 0, -1, unchecked},
        {"control: force 10", 0, Vector3f(10, 0, 0), Vector3f::zero, 3, 0.02f, 100, 1, 1, 20.0f},
        {"emitted velocity max", 0, Vector3f::zero, Vector3f(huge, 0, 0), 100, 0.02f, 60, 0, -1, unchecked},
    };
    for (const Row& row : rows)
    {
        EllipsoidParticleEmitter* emitter = nullptr;
        ParticleAnimator& animator = Quiet(emitter);
        animator.SetDoesAnimateColor(false);
        animator.SetSizeGrow(row.sizeGrow);
        animator.SetForce(row.force); // as stored: the script setter refuses these
        emitter->SetMaxEnergy(row.energy);
        emitter->SetMaxSize(1.0f);
        emitter->Emit(Vector3f::zero, row.velocity, 1.0f, row.energy, ColorRGBA32(), 0.0f, 0.0f);
        {
            LogCapture quiet; // the removal's warning
            for (int i = 0; i < row.steps; ++i)
                emitter->UpdateParticleSystem(row.dt);
        }
        const PrivateParticleInfo& info = emitter->GetPrivateInfo();
        ASSERT_EQ(row.survivors, emitter->GetParticleCount()) << row.what;
        for (const Particle& p : emitter->GetParticles())
        {
            EXPECT_TRUE(IsFinite(p.position) && IsFinite(p.velocity) && std::isfinite(p.size)) << row.what;
            if (row.size >= 0)
            {
                // The tolerance scales with the expected size, because a fixed one would be too
                // strict at the bound or too loose at 1.
                EXPECT_NEAR(row.size, p.size, row.size * 1e-4f) << row.what;
            }
            if (!std::isnan(row.velocityX))
            {
                EXPECT_NEAR(row.velocityX, p.velocity.x, 1e-3f) << row.what;
            }
            // Checked only while a particle is left, since the bounds of an empty emitter are
            // infinite by design.
            EXPECT_TRUE(IsFinite(info.aabb.GetMin()) && IsFinite(info.aabb.GetMax())) << row.what << ": the bounds";
        }
        // Outside the loop, so the padding is also checked in the rows where no particle survives.
        EXPECT_LE(info.maxParticleSize, kMaxLegacyParticleSize) << row.what << ": the padding";
    }
}

// The end-of-step guard: a NaN written straight into a particle, past every
// setter, removes that particle after one step with one warning for the
// animator, however often it comes back.
TEST_F(Animator, ANonFiniteParticleIsRemovedWithOneWarning)
{
    EllipsoidParticleEmitter* emitter = nullptr;
    Quiet(emitter);
    emitter->SetMaxEnergy(100.0f);
    // With 100 s of energy none of these three ages out in the 0.22 s of the test, so any change
    // in the count comes from the guard.
    for (int i = 0; i < 3; ++i)
        emitter->Emit(Vector3f(float(i), 0, 0), Vector3f(0, 1, 0), 1.0f, 100.0f, ColorRGBA32(), 0.0f, 0.0f);
    LogCapture log;
    for (int step = 0; step < 11; ++step)
    {
        // Copied by value first: appending may move the array, and a reference to its own element
        // would then dangle.
        Particle poisoned = emitter->GetParticles()[0];
        poisoned.position.y = std::numeric_limits<float>::quiet_NaN();
        emitter->GetParticles().push_back(poisoned);
        emitter->UpdateParticleSystem(0.02f);
        // The poisoned particle was the fourth, so a count of 3 with finite positions shows that
        // it alone was removed and element 0 is still fit to copy in the next round.
        EXPECT_EQ(3, emitter->GetParticleCount()) << step;
        for (const Particle& p : emitter->GetParticles())
            EXPECT_TRUE(IsFinite(p.position)) << step;
        EXPECT_TRUE(IsFinite(emitter->GetPrivateInfo().aabb.GetMin()) && IsFinite(emitter->GetPrivateInfo().aabb.GetMax())) << step;
    }
    const std::string text = log.Stop();
    size_t warnings = 0;
    // Counts every occurrence in the captured text by searching on from one character past the
    // last hit. Eleven removals must add up to a single warning.
    for (size_t at = text.find("a particle became NaN"); at != std::string::npos; at = text.find("a particle became NaN", at + 1))
        ++warnings;
    EXPECT_EQ(1u, warnings) << text;
}
