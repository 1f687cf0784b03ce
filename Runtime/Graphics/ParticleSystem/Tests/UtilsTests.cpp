// Space matrices, particle removal and sub-emission recording.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemSubEmitterData.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemUtils.h"
#include "Runtime/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <new>

namespace
{
// Translation (1, 2, 3) with a rotation about all three axes and no scale, so a result mistaken
// for the identity or for the inverse is off by far more than the 1e-5 that ExpectNear allows.
Matrix4x4f SomeTransform()
{
    Matrix4x4f m;
    m.SetTR(Vector3f(1, 2, 3), EulerToQuaternion(Vector3f(0.3f, 0.5f, 0.2f)));
    return m;
}

void ExpectNear(const Matrix4x4f& a, const Matrix4x4f& b)
{
    // Compares all sixteen elements one by one; the index is streamed so that a failure tells
    // which element differs.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.GetPtr()[i], b.GetPtr()[i], 1e-5f) << i;
}

// Death sub-emitters in the state's per-frame list, from the temporary allocator.
class DeathSubEmitters
{
public:
    DeathSubEmitters(ParticleSystemState& state, int count) : m_State(state)
    {
        // The block is raw memory, so each element is constructed in place below before Data() can
        // hand out a reference to it.
        void* block = TOVIX_MALLOC(kMemTempAlloc, sizeof(ParticleSystemSubEmitterData) * count);
        state.deathSubEmitterData = static_cast<ParticleSystemSubEmitterData*>(block);
        for (int i = 0; i < count; ++i)
            new (&state.deathSubEmitterData[i]) ParticleSystemSubEmitterData();
        state.numDeathSubEmitters = count;
    }
    // Leaves the clean-up to the state, which is held by reference: declare this helper after its
    // state, as the tests do, so that it is destroyed first.
    ~DeathSubEmitters() { m_State.ClearSubEmitterCommandBuffer(); }
    // No bounds check: i must be below the count given to the constructor.
    ParticleSystemEmissionData& Data(int i) { return m_State.deathSubEmitterData[i].emissionData; }

private:
    ParticleSystemState& m_State;
};

// Particle i sits at (i, 0, 0), moves at (0, i, 0) and has seed i, so a test can tell from any of
// these fields which particle ended up in a slot or in a command.
void AddParticles(ParticleSystemParticles& p, int n)
{
    for (int i = 0; i < n; ++i)
    {
        ParticleSystemParticle record = {};
        record.position = Vector3f(float(i), 0, 0);
        record.velocity = Vector3f(0, float(i), 0);
        record.randomSeed = uint32_t(i);
        p.AddParticle(record);
    }
}

// Globals, because the hook is a plain function and has no argument through which a test could
// pass its own storage. The count is not reset between tests.
int gImmediateCalls = 0;
SubEmitterEmitCommand gImmediateCommand;
// Copies the command, so the test can still inspect it after RecordEmit has returned.
void CountImmediate(ParticleSystem&, const SubEmitterEmitCommand& command, ParticleSystemEmitMode mode)
{
    ++gImmediateCalls;
    gImmediateCommand = command;
    EXPECT_EQ(mode, kParticleSystemEmitStaging);
}
} // namespace

TEST(ParticleSystemUtils, SpaceMatrices)
{
    const Matrix4x4f l2w = SomeTransform();
    Matrix4x4f w2l;
    InvertMatrix4x4_General3D(l2w.GetPtr(), w2l.GetPtr());
    struct Case
    {
        bool systemWorld, moduleWorld, needed;
        const Matrix4x4f* expected;
    };
    // No matrix is needed when both sides use the same space. Otherwise the result leads from the
    // module's space to the system's: local to world for a world-space system, the inverse for a
    // local one.
    const Case cases[] = {
        {true, true, false, &Matrix4x4f::identity},
        {false, false, false, &Matrix4x4f::identity},
        {true, false, true, &l2w},
        {false, true, true, &w2l},
    };
    for (const Case& c : cases)
    {
        // All three start as l2w instead of the identity, so the cases that expect the identity
        // pass only if the functions write their outputs even when they return false.
        Matrix4x4f m = l2w, a = l2w, b = l2w;
        EXPECT_EQ(GetTransformationMatrix(m, c.systemWorld, c.moduleWorld, l2w), c.needed);
        ExpectNear(m, *c.expected);
        EXPECT_EQ(GetTransformationMatrices(a, b, c.systemWorld, c.moduleWorld, l2w), c.needed);
        // The first matrix of the pair must be the one GetTransformationMatrix gives; the product
        // below then proves that the second is its inverse.
        ExpectNear(a, m);
        Matrix4x4f product;
        MultiplyMatrices3x4(a, b, product);
        ExpectNear(product, Matrix4x4f::identity);
    }

    // For the range 2 to 6 the scale is 1/4 and the offset -1/2: 2 * 0.25 - 0.5 = 0 and 6 * 0.25 -
    // 0.5 = 1. These values are exact in binary floats, so the checks can use equality.
    const Vector2f inverseLerp = CalculateInverseLerpOffsetScale(Vector2f(2.0f, 6.0f));
    EXPECT_EQ(2.0f * inverseLerp.x + inverseLerp.y, 0.0f);
    EXPECT_EQ(6.0f * inverseLerp.x + inverseLerp.y, 1.0f);
}

TEST(ParticleSystemUtils, GlobalSeed)
{
    // The seed counter is shared by the whole process, so it is reset first; tests that ran
    // earlier may have drawn from it.
    ResetGlobalRandomSeed();
    EXPECT_EQ(GetGlobalRandomSeed(), 4920u);
    EXPECT_EQ(GetGlobalRandomSeed(), 4921u);
    ResetGlobalRandomSeed();
    EXPECT_EQ(GetGlobalRandomSeed(), 4920u);
}

TEST(ParticleSystemUtils, PositionAndVelocityInWorldSpace)
{
    ParticleSystemReadOnlyState settings;
    ParticleSystemState state;
    state.localToWorld = SomeTransform();
    ParticleSystemParticles p;
    AddParticles(p, 3);
    // The animated velocity is added to the particle's own: (0, 2, 0) + (1, 0, 0) = (1, 2, 0), the
    // vector expected below before any transform.
    p.animatedVelocity[2] = Vector3f(1, 0, 0);
    Vector3f position, velocity;
    CalculatePositionAndVelocity(position, velocity, settings, state, p, 2);
    // The first call runs with the default settings, which the expected values take to be local
    // space. The position gets rotation and translation, the velocity rotation alone.
    const Vector3f worldPosition = state.localToWorld.MultiplyPoint3(Vector3f(2, 0, 0));
    const Vector3f worldVelocity = state.localToWorld.MultiplyVector3(Vector3f(1, 2, 0));
    EXPECT_NEAR(Magnitude(position - worldPosition), 0.0f, 1e-6f);
    EXPECT_NEAR(Magnitude(velocity - worldVelocity), 0.0f, 1e-6f);
    settings.useLocalSpace = false;
    CalculatePositionAndVelocity(position, velocity, settings, state, p, 2);
    // World-space particles pass through without a matrix, so exact equality holds here.
    EXPECT_EQ(position, Vector3f(2, 0, 0));
    EXPECT_EQ(velocity, Vector3f(1, 2, 0));
}

TEST(ParticleSystemUtils, KillParticle)
{
    ParticleSystemReadOnlyState settings;
    ParticleSystemState state;
    ParticleSystemParticles p;
    AddParticles(p, 4);

    // The last particle is copied over the dead one.
    size_t count = 4;
    KillParticle(settings, state, p, 1, count);
    EXPECT_EQ(count, 3u);
    // Seeds 0, 1, 2, 3 have become 0, 3, 2 within the live count. Order is not kept, and a loop
    // that kills has to look at the same index again, since another particle now sits there.
    EXPECT_EQ(p.randomSeed[1], 3u);
    EXPECT_EQ(p.array_size(), 4u); // the caller shrinks at the end

    // Killing the last particle only decrements.
    KillParticle(settings, state, p, 2, count);
    // With three alive, index 2 is the last one, so slots 0 and 1 must stay as they were.
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(p.randomSeed[0], 0u);
    EXPECT_EQ(p.randomSeed[1], 3u);
}

// A death sub-emitter with only a burst at time 0 records it once per kill; a
// continuous rate below 10000 per second records nothing per death; a full
// buffer drops the command and still kills.
TEST(ParticleSystemUtils, DeathSubEmissions)
{
    ParticleSystemReadOnlyState settings;
    // World space keeps the matrix out of it: the recorded position and velocity are the
    // particle's own.
    settings.useLocalSpace = false;
    ParticleSystemState state;
    state.recordSubEmitterCommands = true;
    // Room for three commands: the first two kills use one each, and the third fills the buffer.
    state.AllocateSubEmitterCommandBuffer(3);
    DeathSubEmitters subEmitters(state, 2);
    ParticleSystemEmissionData& burst = subEmitters.Data(0);
    burst.rate.scalar = 0.0f;
    burst.burstCount = 1;
    burst.burstTime[0] = 0.0f;
    burst.burstParticleCount[0] = 10;
    subEmitters.Data(1).rate.scalar = 9999.0f; // 0.9999 particles per death

    ParticleSystemParticles p;
    AddParticles(p, 5);
    size_t count = 5;
    // Each kill hits the last live particle, so nothing is moved and the commands carry particles
    // 4 and 3 in that order.
    KillParticle(settings, state, p, 4, count);
    KillParticle(settings, state, p, 3, count);
    // Asserts instead of expecting, because the entries read below exist only if the count is
    // right.
    ASSERT_EQ(state.subEmitterCommandCount, 2);
    const SubEmitterEmitCommand& first = state.subEmitterCommands[0];
    EXPECT_EQ(first.subEmitterType, kParticleSystemSubTypeDeath);
    EXPECT_EQ(first.subEmitterIndex, 0);
    EXPECT_EQ(first.particlesToEmit, 10);
    EXPECT_EQ(first.numContinuous, 0);
    EXPECT_EQ(first.position, Vector3f(4, 0, 0));
    EXPECT_EQ(first.velocity, Vector3f(0, 4, 0));
    EXPECT_EQ(first.t, 0.0f);
    // A death emits over a step of 0.0001 s, which is where the limit of 10000 per second comes
    // from: 9999 * 0.0001 is just under one particle, 10001 * 0.0001 just over.
    EXPECT_FLOAT_EQ(first.deltaTime, 0.0001f);
    EXPECT_EQ(first.timeAlive, 0.0f);
    EXPECT_EQ(state.subEmitterCommands[1].position, Vector3f(3, 0, 0));

    // A rate of 10000 per second brings one particle per death.
    subEmitters.Data(1).rate.scalar = 10001.0f;
    KillParticle(settings, state, p, 2, count);
    ASSERT_EQ(state.subEmitterCommandCount, 3); // burst recorded, the rate's command dropped: full
    EXPECT_EQ(state.subEmitterCommands[2].subEmitterIndex, 0);
    // The buffer is already full, so not even the burst is recorded, yet the count still drops
    // from 2 to 1.
    KillParticle(settings, state, p, 0, count);
    EXPECT_EQ(state.subEmitterCommandCount, 3);
    EXPECT_EQ(count, 1u);
}

TEST(ParticleSystemUtils, RecordEmitRecordsOrEmitsAtOnce)
{
    ParticleSystemReadOnlyState settings;
    settings.useLocalSpace = false;
    ParticleSystemState state;
    state.AllocateSubEmitterCommandBuffer(8);
    DeathSubEmitters subEmitters(state, 1);
    ParticleSystemSubEmitterData& data = state.deathSubEmitterData[0];
    data.emissionData.rate.scalar = 100.0f;
    ParticleSystemParticles p;
    AddParticles(p, 2);

    // Recording: the emission state after the emission goes with the command;
    // the step ends at the cycle's length.
    state.recordSubEmitterCommands = true;
    ParticleSystemEmissionState emission;
    // The step would run from 0.95 to 1.05 but the cycle is 1.0 long, so 0.05 s count and 100 *
    // 0.05 gives 5 particles. The command still carries the caller's unclipped time and step.
    RecordEmit(emission, data, settings, state, p, kParticleSystemSubTypeBirth, 1, 1, 0.95f, 0.1f, 1.0f);
    ASSERT_EQ(state.subEmitterCommandCount, 1);
    const SubEmitterEmitCommand& c = state.subEmitterCommands[0];
    EXPECT_EQ(c.particlesToEmit, 5); // 100 per second over 0.05 s
    EXPECT_EQ(c.numContinuous, 5);
    EXPECT_EQ(c.subEmitterType, kParticleSystemSubTypeBirth);
    EXPECT_EQ(c.subEmitterIndex, 1);
    EXPECT_EQ(c.emissionState.toEmitAccumulator, emission.toEmitAccumulator);
    // 0.2 is 1/5, for the five particles of this step.
    EXPECT_NEAR(c.emissionState.particleSpacing, 0.2f, 1e-6f);
    EXPECT_FLOAT_EQ(c.t, 0.95f);
    EXPECT_FLOAT_EQ(c.deltaTime, 0.1f);

    // Not recording: the immediate hook emits into the target's staging
    // particles; without a hook or a target nothing happens.
    state.recordSubEmitterCommands = false;
    // Each call gets a fresh emission state, so no fraction carried over from an earlier call can
    // change the number emitted.
    ParticleSystemEmissionState again;
    RecordEmit(again, data, settings, state, p, kParticleSystemSubTypeCollision, 0, 1, 0.0f, 0.1f, 1.0f);
    EXPECT_EQ(state.subEmitterCommandCount, 1);
    SetImmediateSubEmitFunction(&CountImmediate);
    data.emitter = reinterpret_cast<ParticleSystem*>(&state); // any address: the hook does not look at it here
    ParticleSystemEmissionState third;
    RecordEmit(third, data, settings, state, p, kParticleSystemSubTypeCollision, 0, 1, 0.0f, 0.1f, 1.0f);
    // The hook is global and the emitter is not a real particle system, so both are cleared before
    // later tests run and before the sub-emitter data is torn down.
    SetImmediateSubEmitFunction(nullptr);
    data.emitter = nullptr;
    EXPECT_EQ(gImmediateCalls, 1);
    // This step, 0 to 0.1, lies wholly inside the cycle: 100 * 0.1 = 10.
    EXPECT_EQ(gImmediateCommand.particlesToEmit, 10);
    EXPECT_EQ(gImmediateCommand.subEmitterType, kParticleSystemSubTypeCollision);
}
