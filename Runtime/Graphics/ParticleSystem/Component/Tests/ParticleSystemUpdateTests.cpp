// The frame: sub-steps, emission and death, start delays and the end of a
// cycle, the list of updated systems, and the same particles whatever the
// number of workers.

#include "Runtime/Graphics/ParticleSystem/Component/Tests/ParticleSystemTestSupport.h"

#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystemUpdate.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/Math/Quaternion.h"

#include <cstring>

using namespace particle_system_test;

namespace
{
// Checks how time passes for playing systems, from one frame down to the sub-steps it is cut into.
// The tests play systems made by the fixture, run frames or Simulate, and compare the time
// reached, the time left over, the particle count and the place in the update list. Where
// particles must match exactly, Snapshot turns their storage into bytes to compare. A frame is
// begun and then ended, and state is read after the end or after SyncJobs, because jobs may still
// be working on it in between.
class ParticleSystemFrame : public ParticleSystemTest
{
};

// Byte-exact copy of every array of a storage.
std::vector<uint8_t> Snapshot(const ParticleSystemParticles& p)
{
    std::vector<uint8_t> bytes;
    // Appends the raw elements without a length, so a storage with no particles gives an empty
    // result. The worker test uses that to make sure it compares something.
    auto add = [&bytes](const auto& array) {
        const uint8_t* first = reinterpret_cast<const uint8_t*>(array.data());
        bytes.insert(bytes.end(), first, first + array.size() * sizeof(array[0]));
    };
    add(p.position);
    add(p.velocity);
    add(p.animatedVelocity);
    add(p.rotation);
    add(p.size);
    add(p.color);
    add(p.randomSeed);
    add(p.lifetime);
    add(p.startLifetime);
    if (p.usesRotationalSpeed)
        add(p.rotationalSpeed);
    return bytes;
}
} // namespace

TEST_F(ParticleSystemFrame, RateAndLifetimeKeepASteadyCount)
{
    ParticleSystem& system = MakeSystem("Steady", 10.0f, 1.0f);
    system.Play();
    // Two seconds are twice the lifetime, so the first particles have died and births and deaths
    // balance at 10 a second times 1 s.
    Frames(100, 0.02f);
    EXPECT_NEAR(10, system.GetParticleCount(), 1);
    for (size_t i = 0; i < size_t(system.GetParticleCount()); ++i)
    {
        EXPECT_GE(system.GetParticles().lifetime[i], 0.0f);
        // Straight along +z at speed 1 for its age.
        const float age = 1.0f - system.GetParticles().lifetime[i];
        EXPECT_NEAR(age, system.GetParticles().position[i].z, 1e-4f);
    }
    // The bounds hold every particle with the size margin.
    const MinMaxAABB& bounds = system.GetState().minMaxAABB;
    // The youngest particle is near z = 0 and, with births 0.1 s apart, the oldest is at about 0.9
    // or beyond. A margin of 0.7 on each side gives these limits.
    EXPECT_LE(bounds.GetMin().z, -0.7f);
    EXPECT_GE(bounds.GetMax().z, 1.6f);
}

TEST_F(ParticleSystemFrame, SubStepsOfAtMostThreeHundredths)
{
    struct Row
    {
        float dt, step;
    };
    // A frame is cut into the fewest equal steps no longer than 0.03 s: 0.1 / 0.03 is 3.3, so four
    // steps of 0.025, while 0.03 itself stays whole.
    for (Row row : {Row{0.05f, 0.025f}, Row{0.02f, 0.02f}, Row{0.1f, 0.025f}, Row{0.03f, 0.03f}})
        EXPECT_FLOAT_EQ(row.step, ParticleSubStep(row.dt, false)) << row.dt;

    ParticleSystem& system = MakeSystem("Steps");
    system.Play();
    Frame(0.05f);
    EXPECT_FLOAT_EQ(0.05f, system.GetSecPosition());
    EXPECT_EQ(0.0f, system.GetState().accumulatedDt) << "two whole sub-steps, nothing left";
}

// A frame too short to simulate hands its time to the next one: above
// 10,000 frames a second the systems still age.
TEST_F(ParticleSystemFrame, FramesTooShortToSimulateCarryTheirTimeOn)
{
    ParticleSystem& system = MakeSystem("Fast");
    system.Play();
    // Ten frames of 0.00005 s add up to 0.0005 s, which must turn up in the next frame: 0.0005 +
    // 0.01 = 0.0105.
    Frames(10, 0.00005f);
    Frame(0.01f);
    EXPECT_NEAR(0.0105f, system.GetSecPosition(), 1e-6f);
}

TEST_F(ParticleSystemFrame, SpeedZeroMovesNothingAndKeepsTheBounds)
{
    ParticleSystem& system = MakeSystem("Frozen");
    system.Play();
    Frames(10, 0.02f);
    const std::vector<uint8_t> before = Snapshot(system.GetParticles());
    system.SetPlaybackSpeed(0.0f);
    // Far wider than the particles need, so bounds computed afresh during the frames would shrink
    // and be noticed.
    system.GetState().minMaxAABB = MinMaxAABB(Vector3f(-9, -9, -9), Vector3f(9, 9, 9));
    Frames(5, 0.02f);
    EXPECT_EQ(before, Snapshot(system.GetParticles()));
    EXPECT_EQ(Vector3f(9, 9, 9), system.GetState().minMaxAABB.GetMax());
}

TEST_F(ParticleSystemFrame, FixedStepsKeepTheRemainder)
{
    // 0.0625 is a sixteenth and exact in binary, so whole steps add up without rounding.
    time->SetFixedDeltaTime(0.0625f);
    ParticleSystem& system = MakeSystem("Fixed");
    system.Play();
    system.Simulate(0.1f, false);
    EXPECT_FLOAT_EQ(0.0375f, system.GetState().accumulatedDt);
    EXPECT_FLOAT_EQ(0.0625f, system.GetSecPosition());
    // The 0.0375 s left over joins the new 0.1 s. That makes 0.1375 s, enough for two steps of
    // 0.0625, with 0.0125 s left again.
    system.Simulate(0.1f, false);
    EXPECT_NEAR(0.0125f, system.GetState().accumulatedDt, 1e-6f);
    EXPECT_FLOAT_EQ(0.1875f, system.GetSecPosition());
}

TEST_F(ParticleSystemFrame, StartDelayHoldsTimeAndEmission)
{
    ParticleSystem& system = MakeSystem("Delayed", 50.0f, 5.0f);
    system.SetStartDelay(1.0f);
    system.Play();
    // These frames make 0.98 s, which leaves 0.02 s of the delay for the longer frame below to use
    // up.
    Frames(49, 0.02f);
    EXPECT_EQ(0, system.GetParticleCount());
    EXPECT_EQ(0.0f, system.GetSecPosition());
    // The frame that ends the delay simulates its excess: 0.03 s, one
    // sub-step of 0.025 and 0.005 left for the next frame.
    Frame(0.05f);
    // The sub-step comes from the whole frame of 0.05 s and not from the 0.03 s that remain after
    // the delay, so it is 0.025 and not 0.03.
    EXPECT_NEAR(0.025f, system.GetSecPosition(), 1e-5f);
    EXPECT_NEAR(0.005f, system.GetState().accumulatedDt, 1e-5f);
    EXPECT_GT(system.GetParticleCount(), 0);
}

TEST_F(ParticleSystemFrame, ANonLoopingCycleEndsAndTheSystemLeavesWithItsLastParticle)
{
    ParticleSystem& system = MakeSystem("Once", 10.0f, 0.5f);
    system.SetLoop(false);
    system.GetReadOnlyState().lengthInSec = 2.0f;
    system.Play();
    // 1.9 s, safely short of the 2 s cycle.
    Frames(95, 0.02f);
    EXPECT_FALSE(system.GetState().stopEmitting);
    int cycleFrames = 95;
    // Rounding in the summed frame times can move the end by a frame, so the test looks for it.
    // The limit of 110 keeps a cycle that never ends from hanging the test.
    while (!system.GetState().stopEmitting && cycleFrames < 110)
    {
        EXPECT_LT(system.GetSecPosition(), 2.0f);
        Frame(0.02f);
        ++cycleFrames;
    }
    // Exact equality holds because the time is set to the cycle's length at the end rather than
    // left at the rounded sum of the steps.
    EXPECT_EQ(2.0f, system.GetSecPosition()) << "stopped in the sub-step that reached the end";
    EXPECT_TRUE(system.GetState().needRestart);
    const int left = system.GetParticleCount();
    ASSERT_GT(left, 0);
    int frames = 0;
    while (system.GetParticleCount() > 0 && frames < 100)
    {
        EXPECT_NE(-1, system.GetManagerIndex());
        EXPECT_TRUE(system.IsPlaying());
        Frame(0.02f);
        ++frames;
    }
    EXPECT_EQ(0, system.GetParticleCount());
    EXPECT_EQ(-1, system.GetManagerIndex()) << "gone at the end of the frame its last particle died";
    EXPECT_TRUE(system.IsStopped());
    EXPECT_FLOAT_EQ(2.0f, system.GetSecPosition());
}

TEST_F(ParticleSystemFrame, ADeactivatedSystemLeavesAndTheOneInItsSlotStillUpdates)
{
    ParticleSystem& a = MakeSystem("A");
    ParticleSystem& b = MakeSystem("B");
    ParticleSystem& c = MakeSystem("C");
    for (ParticleSystem* s : {&a, &b, &c})
        s->Play();
    EXPECT_EQ(0, a.GetManagerIndex());
    EXPECT_EQ(2, c.GetManagerIndex());
    Frame(0.02f);
    // Slots are 0, 1 and 2 for A, B and C. Removing A moves C from the end into slot 0, so the
    // list stays without gaps and B keeps its place.
    a.GetGameObject().SetSelfActive(false);
    EXPECT_EQ(-1, a.GetManagerIndex());
    EXPECT_EQ(0, c.GetManagerIndex()) << "the last system took the slot";
    Frame(0.02f);
    // Two frames give 0.04 s for both, so the move made neither system miss a frame nor run twice.
    EXPECT_FLOAT_EQ(0.04f, b.GetSecPosition());
    EXPECT_FLOAT_EQ(0.04f, c.GetSecPosition());
    EXPECT_EQ(2, ParticleSystem::GetUpdatedSystemCount());
}

TEST_F(ParticleSystemFrame, TheSameParticlesOnOneAndOnFourWorkers)
{
    // Eight systems with every random draw the modules make, run twice.
    auto run = [this](int workers) {
        UseWorkers(workers);
        // Both runs must start from the same global seed, or they would differ before the number
        // of workers could matter.
        ResetGlobalRandomSeed();
        std::vector<ParticleSystem*> systems;
        for (int i = 0; i < 8; ++i)
        {
            ParticleSystem& s = MakeSystem("Worker", 40.0f + float(i), 1.5f, 2.0f, Vector3f(float(i), 0, 0));
            s.SetRandomSeed(uint32_t(100 + i));
            s.GetShapeModule().SetEnabled(true);
            s.GetRotationModule().SetEnabled(true);
            s.GetVelocityModule().SetEnabled(true);
            s.GetVelocityModule().GetYCurve().SetScalar(0.5f);
            s.GetForceModule().SetEnabled(i % 2 == 0);
            s.GetForceModule().SetRandomizePerFrame(true);
            s.SetSimulationSpace(i % 2);
            // The initial and shape modules are set up again from the state that now holds the new
            // seed, before Play, so that their draws repeat in the second run.
            s.GetInitialModule().AwakeFromLoad(&s, s.GetReadOnlyState());
            s.GetShapeModule().ResetSeed(s.GetReadOnlyState());
            s.Play();
            systems.push_back(&s);
        }
        for (int frame = 0; frame < 100; ++frame)
        {
            // The emitters move, so world-space systems inherit a velocity.
            for (size_t i = 0; i < systems.size(); ++i)
                systems[i]->GetGameObject().GetTransform().SetPosition(Vector3f(float(i), 0.01f * float(frame), 0));
            // Every third frame is long enough for two sub-steps, so both kinds of frame are
            // compared.
            Frame(frame % 3 == 0 ? 0.05f : 0.02f);
        }
        std::vector<std::vector<uint8_t>> snapshots;
        for (ParticleSystem* s : systems)
        {
            snapshots.push_back(Snapshot(s->GetParticles()));
            // The first run's systems must be gone before the second starts, or they would be
            // updated along with the new ones.
            DestroyObjectHighLevel(&s->GetGameObject());
        }
        return snapshots;
    };
    const auto one = run(1);
    const auto four = run(4);
    ASSERT_EQ(one.size(), four.size());
    for (size_t i = 0; i < one.size(); ++i)
    {
        // Two empty snapshots would be equal and prove nothing.
        EXPECT_FALSE(one[i].empty());
        EXPECT_TRUE(one[i] == four[i]) << "system " << i;
    }
}

TEST_F(ParticleSystemFrame, SyncJobsAfterTheEndOfTheFrameReturnsAtOnce)
{
    // Real workers are needed: without a scheduler the jobs run inline.
    UseWorkers(2);
    ParticleSystem& system = MakeSystem("Sync");
    system.Play();
    ParticleSystem::BeginUpdateAll();
    EXPECT_TRUE(ParticleSystem::AreJobsRunning());
    ParticleSystem::SyncJobs();
    EXPECT_FALSE(ParticleSystem::AreJobsRunning());
    const float t = system.GetSecPosition();
    ParticleSystem::SyncJobs();
    // Ending a frame whose jobs were already synced must not advance the system a second time.
    ParticleSystem::EndUpdateAll();
    EXPECT_EQ(t, system.GetSecPosition());
}
