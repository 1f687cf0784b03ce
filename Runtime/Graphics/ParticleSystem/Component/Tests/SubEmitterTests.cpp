// Sub-emitters: death, collision and birth emissions through the frame's
// command buffer and at once during Simulate, their targets' space, catch-up
// and the references that do not resolve.

#include "Runtime/Graphics/ParticleSystem/Component/Tests/ParticleSystemTestSupport.h"

#include "Runtime/Graphics/ParticleSystem/Component/SubModule.h"
#include "Runtime/Math/Quaternion.h"

using namespace particle_system_test;

namespace
{
// As the two helpers build them, neither source nor target emits by rate. Particle counts are
// therefore exact: source particles come from Emit and target particles from sub-emitter commands,
// unless a test sets a rate itself.
class SubEmitters : public ParticleSystemTest
{
protected:
    // A target that only emits a burst of count at time 0 of each command.
    ParticleSystem& BurstTarget(const char* name, int count, float lifetime = 5.0f, float speed = 2.0f)
    {
        ParticleSystem& target = MakeSystem(name, 0.0f, lifetime, speed);
        ParticleSystemEmissionData& emission = target.GetEmissionModule().GetEmissionData();
        emission.burstCount = 1;
        emission.burstTime[0] = 0.0f;
        emission.burstParticleCount[0] = uint16_t(count);
        target.SetMaxNumParticles(-1);
        return target;
    }

    // A source whose particles live lifetime seconds; sub-emitters of type.
    ParticleSystem& Source(ParticleSystem& target, ParticleSystemSubType type, float lifetime)
    {
        ParticleSystem& source = MakeSystem("Source", 0.0f, lifetime, 1.0f);
        source.GetSubModule().SetEnabled(true);
        source.GetSubModule().SetSubEmitter(type, 0, &target);
        source.SetMaxNumParticles(-1);
        return source;
    }
};
} // namespace

TEST_F(SubEmitters, ADeathBurstAtTheLastPositionAlongTheVelocity)
{
    ParticleSystem& target = BurstTarget("Target", 10);
    ParticleSystem& source = Source(target, kParticleSystemSubTypeDeath, 0.1f);
    source.Emit(3);
    // Four steps use 0.08 s of the 0.1 s lifetime, so all three are still alive. The step of 0.03
    // s then ends them, and the expected z of 0.08 shows that a particle is not moved in the step
    // it dies in.
    Frames(4, 0.02f);
    EXPECT_EQ(3, source.GetParticleCount());
    EXPECT_EQ(0, target.GetParticleCount());
    Frame(0.03f);
    ASSERT_EQ(0, source.GetParticleCount());
    ASSERT_EQ(30, target.GetParticleCount()) << "one command and ten particles per death";
    for (size_t i = 0; i < 30; ++i)
    {
        // Died at z = 0.08 (four steps of 0.02 at speed 1); the burst leaves
        // along +z at the target's speed.
        EXPECT_NEAR(0.08f, target.GetParticles().position[i].z, 1e-5f);
        EXPECT_EQ(Vector3f(0, 0, 2), target.GetParticles().velocity[i]);
    }
    EXPECT_TRUE(target.IsPlaying());
    EXPECT_TRUE(target.GetState().isSubEmitter);
    EXPECT_TRUE(target.GetState().stopEmitting) << "a sub-emitter never emits on its own";
}

TEST_F(SubEmitters, AtMostOneThousandAndTwentyFourCommandsAFrame)
{
    ParticleSystem& target = BurstTarget("Target", 1);
    ParticleSystem& source = Source(target, kParticleSystemSubTypeDeath, 0.01f);
    // All 2000 die in the same frame, as their 0.01 s is shorter than the step. With a burst of
    // one, target particles count commands: 1024 are accepted and the other 976 deaths emit
    // nothing.
    source.Emit(2000);
    Frame(0.02f);
    EXPECT_EQ(0, source.GetParticleCount());
    EXPECT_EQ(1024, target.GetParticleCount());
}

TEST_F(SubEmitters, ALocalTargetReceivesTheWorldPositionInItsSpace)
{
    ParticleSystem& target = BurstTarget("Target", 1, 5.0f, 0.0f);
    target.GetGameObject().GetTransform().SetPosition(Vector3f(5, 0, 0));
    target.GetGameObject().GetTransform().SetRotation(QuarterTurnAboutY());
    target.SetSimulationSpace(0);
    target.Play(); // its matrices follow its transform
    Frame(0.02f);
    target.Stop();
    // Clearing removes what the target emitted while it played, so that the one particle expected
    // below comes from the death.
    target.Clear();
    ParticleSystem& source = Source(target, kParticleSystemSubTypeDeath, 0.05f);
    source.SetSimulationSpace(1);
    source.GetGameObject().GetTransform().SetPosition(Vector3f(0, 0, 1));
    source.Emit(1);
    Frames(4, 0.02f);
    ASSERT_EQ(1, target.GetParticleCount());
    // World (0, 0, 1.04) seen from (5, 0, 0) turned a quarter about y.
    const Vector3f local = target.GetParticles().position[0];
    const Vector3f world = target.GetGameObject().GetTransform().TransformPoint(local);
    EXPECT_NEAR(0.0f, world.x, 1e-4f);
    // The source particle starts at z = 1 with speed 1 and a lifetime of 0.05 s: it moves in two
    // steps of 0.02 and dies in the third, at 1.04.
    EXPECT_NEAR(1.04f, world.z, 1e-4f);
}

TEST_F(SubEmitters, ACommandOfAnEarlySubStepCatchesUp)
{
    time->SetFixedDeltaTime(0.02f);
    ParticleSystem& target = BurstTarget("Target", 1, 5.0f, 1.0f);
    ParticleSystem& source = Source(target, kParticleSystemSubTypeDeath, 0.01f);
    source.Emit(1);
    // Three sub-steps of 0.07 / 3: the death in the first waits two of them,
    // 0.0467 s, which is two fixed steps of 0.02.
    Frame(0.07f);
    ASSERT_EQ(1, target.GetParticleCount());
    // The source particle dies in the first sub-step before moving, so the whole distance is
    // catch-up: two fixed steps of 0.02 s at speed 1. The remaining 0.0067 s is less than a fixed
    // step and is not simulated, and the lifetime shrinks by the same 0.04 s.
    EXPECT_NEAR(0.04f, target.GetParticles().position[0].z, 1e-5f);
    EXPECT_NEAR(5.0f - 0.04f, target.GetParticles().lifetime[0], 1e-5f);
}

TEST_F(SubEmitters, ZeroVelocityGivesTheIdentityOrientation)
{
    for (float sourceSpeed : {0.0f, 1.0f})
    {
        ParticleSystem& target = BurstTarget("Target", 1, 5.0f, 3.0f);
        ParticleSystem& source = Source(target, kParticleSystemSubTypeDeath, 0.01f);
        source.SetStartSpeed(sourceSpeed);
        source.SetSimulationSpace(1);
        // The source heads along world +x.
        source.GetGameObject().GetTransform().SetRotation(QuarterTurnAboutY());
        source.Emit(1);
        Frame(0.02f);
        ASSERT_EQ(1, target.GetParticleCount());
        const Vector3f v = target.GetParticles().velocity[0];
        if (sourceSpeed == 0.0f)
        {
            // A zero velocity has no direction to turn the burst to, so it leaves along +z even
            // though the source is rotated. With speed 1 the same burst follows the source
            // particle to +x, compared with a tolerance because a rotation is involved.
            EXPECT_EQ(Vector3f(0, 0, 3), v);
        }
        else
            ExpectNear(Vector3f(3, 0, 0), v);
        DestroyObjectHighLevel(&source.GetGameObject());
        DestroyObjectHighLevel(&target.GetGameObject());
    }
}

TEST_F(SubEmitters, DuringSimulateTheTargetReceivesInItsStaging)
{
    ParticleSystem& target = BurstTarget("Target", 2);
    ParticleSystem& source = Source(target, kParticleSystemSubTypeDeath, 0.2f);
    source.SetEmissionRate(10.0f);
    source.Play();
    source.Simulate(1.0f, false);
    EXPECT_EQ(0, target.GetParticleCount());
    // Simulate runs the source outside a frame, so its deaths reach the target's staging array and
    // leave its live particles alone. Each command is a burst of two, hence the even count.
    const size_t staged = target.GetStagingParticles().array_size();
    EXPECT_GT(staged, 0u);
    EXPECT_EQ(0u, staged % 2);
    Frame(0.02f);
    EXPECT_EQ(0u, target.GetStagingParticles().array_size());
    EXPECT_EQ(int(staged), target.GetParticleCount()) << "merged at the target's next update";
}

TEST_F(SubEmitters, BirthSubEmittersFollowTheirDelayAndDuration)
{
    ParticleSystem& target = MakeSystem("Trail", 10.0f, 20.0f, 0.0f);
    target.SetStartDelay(1.0f);
    target.SetLoop(false);
    target.GetReadOnlyState().lengthInSec = 2.0f;
    target.SetMaxNumParticles(-1);
    ParticleSystem& source = Source(target, kParticleSystemSubTypeBirth, 5.0f);
    source.Emit(1);
    Frames(45, 0.02f); // 0.9 s
    EXPECT_EQ(0, target.GetParticleCount()) << "younger than the delay";
    Frames(100, 0.02f); // 2.9 s
    const int during = target.GetParticleCount();
    // After the delay of 1 s, 1.9 s at 10 a second give 19. Later the 2 s duration stops it at 20,
    // although the source particle lives for 5 s.
    EXPECT_NEAR(19, during, 1);
    Frames(50, 0.02f); // 3.9 s: the two seconds are over
    EXPECT_NEAR(20, target.GetParticleCount(), 1);

    // Named twice: twice the particles.
    ParticleSystem& twice = MakeSystem("Twice", 10.0f, 20.0f, 0.0f);
    twice.SetMaxNumParticles(-1);
    ParticleSystem& source2 = Source(twice, kParticleSystemSubTypeBirth, 5.0f);
    // Each slot emits on its own: 1 s at 10 a second through two slots gives 20.
    source2.GetSubModule().SetSubEmitter(kParticleSystemSubTypeBirth, 1, &twice);
    source2.Emit(1);
    Frames(50, 0.02f);
    EXPECT_NEAR(20, twice.GetParticleCount(), 2);
}

TEST_F(SubEmitters, ADeletedTargetCountsAsAbsent)
{
    ParticleSystem& target = BurstTarget("Target", 1);
    ParticleSystem& source = Source(target, kParticleSystemSubTypeDeath, 0.05f);
    ParticleSystem* found[SubModule::kMaxSubEmittersPerType];
    EXPECT_EQ(1, source.GetSubModule().GetSubEmitterPtrsDeath(found));
    source.Emit(5);
    // The target goes while the five particles are alive, so their deaths at 0.05 s meet a
    // reference that no longer resolves and must still complete.
    DestroyObjectHighLevel(&target.GetGameObject());
    EXPECT_EQ(0, source.GetSubModule().GetSubEmitterPtrsDeath(found));
    EXPECT_EQ(0, source.GetSubModule().GetSubEmitterTypeCount(kParticleSystemSubTypeDeath));
    Frames(5, 0.02f);
    EXPECT_EQ(0, source.GetParticleCount());

    // Packed at the front, duplicates kept by the last occurrence.
    ParticleSystem& a = MakeSystem("A");
    ParticleSystem& b = MakeSystem("B");
    SubModule& sub = source.GetSubModule();
    sub.SetSubEmitter(kParticleSystemSubTypeBirth, 1, &a);
    sub.SetSubEmitter(kParticleSystemSubTypeCollision, 0, &b);
    sub.SetSubEmitter(kParticleSystemSubTypeDeath, 1, &a);
    ParticleSystem* all[SubModule::kMaxSubEmitters];
    // Birth, collision and death follow in that order. Death slot 0 was given the destroyed target
    // and is left out, so three pointers come back, not four.
    ASSERT_EQ(3, sub.GetSubEmitterPtrs(all));
    EXPECT_EQ(&a, all[0]);
    EXPECT_EQ(&b, all[1]);
    EXPECT_EQ(&a, all[2]);
    EXPECT_EQ(1, sub.GetSubEmitterPtrsBirth(found));
    EXPECT_EQ(&a, found[0]) << "the second slot alone comes first";
    SubModule::RemoveDuplicatePtrs(all);
    // The earlier entry is set to null and nothing moves up, so whoever reads the array afterwards
    // has to skip nulls.
    EXPECT_EQ(nullptr, all[0]);
    EXPECT_EQ(&a, all[2]);
}
