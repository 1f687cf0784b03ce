// The emitter core: time-driven and one-shot emission, the cap, the active
// list and the frame entry, the script copies in and out, and level replays.

#include "Runtime/Filters/Particles/Tests/ParticleTestSupport.h"

#include "Runtime/Filters/Particles/ParticleRand.h"
#include "Tests/Support/LogMessageCapture.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace particle_test;

namespace
{
// Drives emitters frame by frame and checks what is left in their particle arrays, remainders and
// flags. A test builds its scene with MakeEmitter and Add, sets the step with SetDeltaTime, then
// calls the static UpdateAllParticleSystems, which serves the whole active list, so emitters made
// earlier in a test keep running beside later ones. The script route uses WriteParticles,
// ReadParticles and Emit, whose results are checked without running a frame. BytesOf takes exact
// snapshots for tests that expect no change or an identical replay, and MakeSimple supplies
// particles whose values expose the unit conversions.
class Emitter : public ParticleTest
{
};

// Comparing raw bytes demands bit-identical particles, with no tolerance; a value that drifts by
// one rounding step counts as a difference.
std::vector<uint8_t> BytesOf(const ParticleArray& particles)
{
    std::vector<uint8_t> bytes(particles.size() * sizeof(Particle));
    // An empty array may hand out a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty())
        std::memcpy(bytes.data(), particles.data(), bytes.size());
    return bytes;
}

// The values are picked to show conversions: angles are in degrees, the colour has channels below
// 0 and above 1, and startEnergy stays 1 even when the energy passed in is larger. The position is
// (x, 2x, -x), so x = -7 gives (-7, -14, 7) and the three axes can be told apart in the bounds.
SimpleParticle MakeSimple(float x, float energy)
{
    SimpleParticle p{};
    p.position = Vector3f(x, 2.0f * x, -x);
    p.velocity = Vector3f(1, 0, 0);
    p.size = 0.5f;
    p.rotation = 90.0f;
    p.angularVelocity = 45.0f;
    p.energy = energy;
    p.startEnergy = 1.0f;
    p.color = ColorRGBAf(0.5f, 1.5f, -1.0f, 1.0f);
    return p;
}
} // namespace

TEST_F(Emitter, AFrameShorterThanATenthOfAMillisecondChangesNothing)
{
    EllipsoidParticleEmitter& emitter = MakeEmitter("Short", 50.0f);
    Add<ParticleAnimator>(emitter.GetGameObject()).SetForce(Vector3f(0, -9.81f, 0));
    ParticleEmitter::UpdateAllParticleSystems();
    ASSERT_GT(emitter.GetParticleCount(), 0);
    const std::vector<uint8_t> before = BytesOf(emitter.GetParticles());
    // The remainder is kept too, because a skipped frame must not even save up a fraction of a
    // particle for later.
    const float remainder = emitter.GetEmissionRemainder();

    SetDeltaTime(0.00009f);
    ParticleEmitter::UpdateAllParticleSystems();
    EXPECT_EQ(before, BytesOf(emitter.GetParticles())) << "neither emission nor animation";
    EXPECT_EQ(remainder, emitter.GetEmissionRemainder());

    // The limit itself already counts as a frame. At 50 particles a second this step is worth only
    // 0.005 of a particle, so a birth is not needed for the bytes to differ: ageing and the
    // animator's force are enough.
    SetDeltaTime(0.0001f);
    ParticleEmitter::UpdateAllParticleSystems();
    EXPECT_NE(before, BytesOf(emitter.GetParticles()));
}

TEST_F(Emitter, OneShotBurstsOnlyWhenNoParticleLives)
{
    // Under one-shot the emission of 10 is the size of a burst, not a rate per second.
    EllipsoidParticleEmitter& emitter = MakeEmitter("Burst", 10.0f, 0.05f);
    emitter.SetOneShot(true);
    Add<ParticleAnimator>(emitter.GetGameObject());
    SetDeltaTime(0.02f);

    // Energy runs 0.071 at birth, then 0.051, 0.031 and 0.011 after the first three frames, and
    // drops below zero in the fourth. That frame reports 0 rather than a new burst, so the choice
    // to burst is made while the old particles still count.
    std::vector<int> counts;
    for (int frame = 0; frame < 8; ++frame)
    {
        ParticleEmitter::UpdateAllParticleSystems();
        counts.push_back(emitter.GetParticleCount());
    }
    // Born with 0.05 + 0.02 + 0.001 s: alive after two frames, gone in the
    // third; the next frame bursts again.
    EXPECT_EQ((std::vector<int>{10, 10, 10, 0, 10, 10, 10, 0}), counts);
}

TEST_F(Emitter, ContinuousEmissionCarriesTheFractionToTheNextFrame)
{
    // Each step is worth 50 × 0.016 = 0.8 particles. From an empty remainder the first frame emits
    // none and keeps 0.8, the second reaches 1.6, emits one and keeps 0.6, and so on to 80 after
    // 100 frames. The life of 100 s keeps deaths out of the count.
    EllipsoidParticleEmitter& emitter = MakeEmitter("Steady", 50.0f, 100.0f);
    SetDeltaTime(0.016f);
    int previous = 0;
    for (int frame = 0; frame < 100; ++frame)
    {
        ParticleEmitter::UpdateAllParticleSystems();
        const int emitted = emitter.GetParticleCount() - previous;
        EXPECT_TRUE(emitted == 0 || emitted == 1) << "frame " << frame << " emitted " << emitted;
        previous = emitter.GetParticleCount();
        EXPECT_GE(emitter.GetEmissionRemainder(), 0.0f);
        EXPECT_LT(emitter.GetEmissionRemainder(), 1.0f);
    }
    // One particle of slack, since the repeated float additions can leave the sum just under or
    // over a whole number.
    EXPECT_NEAR(80, emitter.GetParticleCount(), 1);
}

TEST_F(Emitter, NeverHoldsMoreThanTheCap)
{
    // A frame asks for 20000 × 0.3 = 6000 particles: 6000, 12000, then 18000, which is cut to the
    // cap of 16250. The five frames last 1.5 s against a life of 10 s, so the array stays full to
    // the end.
    EllipsoidParticleEmitter& emitter = MakeEmitter("Flood", 20000.0f, 10.0f);
    SetDeltaTime(0.3f);
    for (int frame = 0; frame < 5; ++frame)
    {
        ParticleEmitter::UpdateAllParticleSystems();
        EXPECT_LE(emitter.GetParticleCount(), kMaxParticleCount);
        EXPECT_EQ(size_t(kMaxParticleCount), emitter.GetParticles().capacity()) << "reserved once, to the cap";
    }
    EXPECT_EQ(kMaxParticleCount, emitter.GetParticleCount());

    // A script's count: negative emits nothing, a huge one stops at the cap.
    emitter.ClearParticles();
    emitter.Emit(-1, 0.0f);
    EXPECT_EQ(0, emitter.GetParticleCount());
    // The count is 64 bits wide. Narrowed to 32 bits before the clamp, 2^40 would become 0 and
    // nothing would be emitted.
    emitter.Emit(int64_t(1) << 40, 0.0f);
    EXPECT_EQ(kMaxParticleCount, emitter.GetParticleCount());
    emitter.Emit(Vector3f(1, 2, 3), Vector3f::zero, 1.0f, 1.0f, ColorRGBA32(1, 2, 3, 4), 0.0f, 0.0f);
    EXPECT_EQ(kMaxParticleCount, emitter.GetParticleCount()) << "the single Emit is ignored at the cap";
}

TEST_F(Emitter, WrittenParticlesDropTheDeadButKeepTheirBounds)
{
    EllipsoidParticleEmitter& emitter = MakeEmitter("Script", 0.0f);
    // Energies 2, 0, 1 and -1: zero already counts as dead, so the second and fourth are dropped
    // and the survivors keep their order.
    const SimpleParticle source[] = {MakeSimple(1, 2.0f), MakeSimple(-7, 0.0f), MakeSimple(3, 1.0f), MakeSimple(9, -1.0f)};
    emitter.WriteParticles(source, 4);
    ASSERT_EQ(2, emitter.GetParticleCount());
    EXPECT_EQ(Vector3f(1, 2, -1), emitter.GetParticles()[0].position);
    EXPECT_EQ(Vector3f(3, 6, -3), emitter.GetParticles()[1].position);
    // Both extremes come from dropped particles: x = -7 gives the minimum x and y and the maximum
    // z, x = 9 the rest. Bounds taken from the survivors alone would run only from (1, 2, -3) to
    // (3, 6, -1).
    EXPECT_EQ(Vector3f(-7, -14, -9), emitter.GetPrivateInfo().aabb.GetMin());
    EXPECT_EQ(Vector3f(9, 18, 7), emitter.GetPrivateInfo().aabb.GetMax());

    const Particle& p = emitter.GetParticles()[0];
    // Scripts use degrees, the stored particle radians.
    EXPECT_FLOAT_EQ(3.1415927f / 2.0f, p.rotation);
    EXPECT_EQ(2.0f, p.startEnergy) << "never below the energy";
    // 0.5 × 255 = 127.5 rounds up to 128, while 1.5 and -1 are clamped to the ends of the byte.
    EXPECT_EQ(128, p.color.r);
    EXPECT_EQ(255, p.color.g);
    EXPECT_EQ(0, p.color.b);

    SimpleParticle back[2];
    emitter.ReadParticles(back, 0, 2);
    EXPECT_NEAR(90.0f, back[0].rotation, 1e-4f);
    EXPECT_NEAR(45.0f, back[0].angularVelocity, 1e-4f);
    // Colour does not survive the round trip exactly: 0.5 comes back as 128/255, about 0.502.
    EXPECT_EQ(128.0f / 255.0f, back[0].color.r);
}

TEST_F(Emitter, AssigningMoreThanTheCapLogsAndKeepsTheFirst)
{
    EllipsoidParticleEmitter& emitter = MakeEmitter("Many", 0.0f);
    std::vector<SimpleParticle> source(kMaxParticleCount + 10, MakeSimple(1, 1.0f));
    // Marks the first particle past the cap. If the copy kept the tail or ran one too far, this
    // energy would show up in the loop below.
    source[kMaxParticleCount].energy = 5.0f;
    LogMessageCapture log;
    emitter.WriteParticles(source.data(), int(source.size()));
    EXPECT_TRUE(log.Contains("You are assigning more than 16250 particles", kLogTypeError));
    EXPECT_EQ(kMaxParticleCount, emitter.GetParticleCount());
    for (const Particle& p : emitter.GetParticles())
        ASSERT_EQ(1.0f, p.energy);
}

TEST_F(Emitter, ReadsARangeAndRefusesOutOfBounds)
{
    EllipsoidParticleEmitter& emitter = MakeEmitter("Read", 0.0f);
    std::vector<SimpleParticle> source;
    for (int i = 0; i < 5; ++i)
        source.push_back(MakeSimple(float(i), 1.0f));
    emitter.WriteParticles(source.data(), 5);

    SimpleParticle three[3];
    emitter.ReadParticles(three, 2, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(float(2 + i), three[i].position.x);

    struct Range { int first, count; };
    // In order: a negative start, an end at 6 with only 5 held, a count that is too large, a
    // negative count, and a start plus count that overflows an int, which a plain sum compared
    // with the size would let through.
    for (const Range& range : {Range{-1, 2}, Range{3, 3}, Range{0, 6}, Range{2, -1}, Range{1, 0x7FFFFFFF}})
    {
        // The buffer holds a single particle, so a refused read has to write nothing at all; the
        // 42 shows whether it did.
        SimpleParticle untouched = MakeSimple(42.0f, 7.0f);
        LogMessageCapture log;
        emitter.ReadParticles(&untouched, range.first, range.count);
        EXPECT_TRUE(log.Contains("Reading out of bounds particles", kLogTypeError)) << range.first << ", " << range.count;
        EXPECT_EQ(42.0f, untouched.position.x);
    }
}

TEST_F(Emitter, SwitchingEmissionBackOnLeavesNoStreak)
{
    EllipsoidParticleEmitter& emitter = MakeEmitter("Mover", 100.0f, 100.0f);
    // Keeps the emitter's own movement out of the particles' velocity, so that their positions
    // depend on the place of birth.
    emitter.SetEmitterVelocityScale(0.0f);
    Transform& transform = emitter.GetGameObject().GetTransform();
    SetDeltaTime(0.1f);
    ParticleEmitter::UpdateAllParticleSystems();
    emitter.SetEmit(false);
    transform.SetPosition(Vector3f(100, 0, 0));
    ParticleEmitter::UpdateAllParticleSystems();
    // Counted after the frame that ran with emission off, so the indices from here on belong to
    // particles born once it is on again. Births spread from the old place would lie anywhere
    // between 0 and 100.
    const int before = emitter.GetParticleCount();
    emitter.SetEmit(true);
    ParticleEmitter::UpdateAllParticleSystems();
    ASSERT_GT(emitter.GetParticleCount(), before);
    for (int i = before; i < emitter.GetParticleCount(); ++i)
        EXPECT_NEAR(100.0f, emitter.GetParticles()[size_t(i)].position.x, 1.0001f) << "within the unit ellipsoid of the new place";
}

TEST_F(Emitter, MovingEmitterSpreadsItsFrameAlongThePath)
{
    EllipsoidParticleEmitter& emitter = MakeEmitter("Path", 1000.0f, 100.0f);
    // With no extent the birth points lie on the path itself, so x alone tells how far along it a
    // particle was born.
    emitter.SetEllipsoid(Vector3f::zero);
    emitter.SetEmitterVelocityScale(0.0f);
    SetDeltaTime(0.1f);
    ParticleEmitter::UpdateAllParticleSystems();
    const int before = emitter.GetParticleCount();
    emitter.GetGameObject().GetTransform().SetPosition(Vector3f(10, 0, 0));
    ParticleEmitter::UpdateAllParticleSystems();
    // Starting from reversed extremes makes an empty frame fail: lo would stay at 1e9 and miss the
    // upper limit. The frame should add 1000 × 0.1 = 100 particles over 10 units, enough to reach
    // the first and last unit.
    float lo = 1e9f, hi = -1e9f;
    for (int i = before; i < emitter.GetParticleCount(); ++i)
    {
        lo = std::min(lo, emitter.GetParticles()[size_t(i)].position.x);
        hi = std::max(hi, emitter.GetParticles()[size_t(i)].position.x);
    }
    EXPECT_GE(lo, 0.0f);
    EXPECT_LT(hi, 10.0f);
    EXPECT_LT(lo, 1.0f) << "spread over the whole path";
    EXPECT_GT(hi, 9.0f);
}

TEST_F(Emitter, ActivityDecidesListMembershipAndKeepsParticles)
{
    EllipsoidParticleEmitter& first = MakeEmitter("First", 50.0f);
    EllipsoidParticleEmitter& second = MakeEmitter("Second", 50.0f);
    EXPECT_TRUE(first.IsInActiveList());
    first.SetEnabled(false);
    first.SetEmit(false);
    EXPECT_TRUE(first.IsInActiveList()) << "enabled and emit flags do not count";
    first.SetEnabled(true);
    first.SetEmit(true);

    ParticleEmitter::UpdateAllParticleSystems();
    ASSERT_GT(second.GetParticleCount(), 0);
    EXPECT_TRUE(second.GetPrivateInfo().hadEverEmitted);
    const int count = second.GetParticleCount();

    // Leaving the list clears hadEverEmitted but not the array, and the update that follows must
    // pass this emitter by. Reactivation alone does not set the flag again.
    second.GetGameObject().Deactivate(kNormalDeactivate);
    EXPECT_FALSE(second.IsInActiveList());
    EXPECT_FALSE(second.GetPrivateInfo().hadEverEmitted);
    ParticleEmitter::UpdateAllParticleSystems();
    EXPECT_EQ(count, second.GetParticleCount());
    second.GetGameObject().Activate();
    EXPECT_TRUE(second.IsInActiveList());
    EXPECT_EQ(count, second.GetParticleCount()) << "reactivation keeps the particles";
    EXPECT_FALSE(second.GetPrivateInfo().hadEverEmitted);

    // A disabled emitter stays listed but does not update.
    first.SetEnabled(false);
    const int firstCount = first.GetParticleCount();
    ParticleEmitter::UpdateAllParticleSystems();
    EXPECT_EQ(firstCount, first.GetParticleCount());
}

namespace
{
// A small scene of every emitter kind with random velocities, forces and
// rotations, run for some frames; its particles as bytes.
std::vector<uint8_t> PlayLevel(ParticleTest& test, bool loaded = true)
{
    EllipsoidParticleEmitter& ellipsoid = test.MakeEmitter("Ellipsoid", 40.0f, 0.5f);
    ellipsoid.SetMinEmission(20.0f);
    ellipsoid.SetRndVelocity(Vector3f(1, 2, 3));
    ellipsoid.SetRndRotation(true);
    ellipsoid.SetRndAngularVelocity(30.0f);
    ellipsoid.SetMinEnergy(0.2f);
    ParticleAnimator& animator = test.Add<ParticleAnimator>(ellipsoid.GetGameObject());
    animator.SetRndForce(Vector3f(3, 3, 3));
    Tovix::GameObject& meshGo = test.Make("Mesh", Vector3f(5, 0, 0));
    MeshParticleEmitter& mesh = test.Add<MeshParticleEmitter>(meshGo);
    mesh.SetRndVelocity(Vector3f(1, 1, 1));
    test.Add<ParticleAnimator>(meshGo).SetRndForce(Vector3f(1, 0, 1));
    // The event comes after the scene is built and before its first frame, so both emitters and
    // animators start from reset generators.
    if (loaded)
        GlobalCallbacks::Get().levelLoadFinished.Invoke();
    std::vector<uint8_t> bytes;
    for (int frame = 0; frame < 60; ++frame)
    {
        // Steps cycle from 0.010 to 0.016 s, the same sequence in each play, so uneven frames are
        // covered and the replay stays comparable.
        test.SetDeltaTime(0.01f + 0.001f * float(frame % 7));
        ParticleEmitter::UpdateAllParticleSystems();
    }
    for (const ParticleEmitter* e : {static_cast<ParticleEmitter*>(&ellipsoid), static_cast<ParticleEmitter*>(&mesh)})
    {
        const std::vector<uint8_t> own = BytesOf(e->GetParticles());
        bytes.insert(bytes.end(), own.begin(), own.end());
    }
    // The objects go only after their bytes are copied, and they must go, or the next play would
    // update this one's emitters as well.
    DestroyObjectHighLevel(&ellipsoid.GetGameObject());
    DestroyObjectHighLevel(&meshGo);
    return bytes;
}
} // namespace

TEST_F(Emitter, ALevelPlaysTheSameParticlesEveryTimeItIsLoaded)
{
    const std::vector<uint8_t> first = PlayLevel(*this);
    const std::vector<uint8_t> second = PlayLevel(*this);
    // Guards against two empty plays comparing equal.
    ASSERT_GT(first.size(), 40 * sizeof(Particle));
    EXPECT_EQ(first, second);

    // Without the load's reset the generators run on from the last play.
    EXPECT_NE(first, PlayLevel(*this, false));
}

// A step that is NaN, infinite or huge: only the fraction of what it would
// emit is carried, so the emitter emits at most its cap once and then as
// before, instead of nothing for good (NaN) or its cap for good.
TEST_F(Emitter, AnyStepLeavesTheEmissionAsBefore)
{
    struct Row
    {
        const char* what;
        float step;
    };
    const Row rows[] = {{"control 0.02", 0.02f},
                        {"NaN", std::numeric_limits<float>::quiet_NaN()},
                        {"1e30", 1e30f},
                        {"+inf", std::numeric_limits<float>::infinity()}};
    // Negative means not yet measured; the control row comes first and sets the count that the odd
    // steps are held to.
    int expected = -1;
    for (const Row& row : rows)
    {
        EllipsoidParticleEmitter& emitter = MakeEmitter(row.what, 50.0f, 3.0f);
        emitter.SetMaxEmission(50.0f);
        Add<ParticleAnimator>(emitter.GetGameObject());
        SetDeltaTime(0.02f);
        // 300 frames of 0.02 s are 6 s, twice the life, so births and deaths balance at 50 × 3 =
        // 150 before the odd step.
        for (int frame = 0; frame < 300; ++frame)
            ParticleEmitter::UpdateAllParticleSystems();
        emitter.UpdateParticleSystem(row.step);
        EXPECT_TRUE(std::isfinite(emitter.GetEmissionRemainder())) << row.what;
        // Another 8 s outlasts the 3 s life, so a burst caused by the odd step has died out before
        // the count is compared.
        for (int frame = 0; frame < 400; ++frame)
            ParticleEmitter::UpdateAllParticleSystems();
        EXPECT_GE(emitter.GetEmissionRemainder(), 0.0f) << row.what;
        EXPECT_LT(emitter.GetEmissionRemainder(), 1.0f) << row.what;
        if (expected < 0)
            expected = emitter.GetParticleCount();
        EXPECT_NEAR(expected, emitter.GetParticleCount(), 2) << row.what << ": 50 per second for 3 s";
        // The emitter stays in the scene while later rows run, so it is silenced and emptied.
        emitter.SetEmit(false);
        emitter.ClearParticles();
    }
    EXPECT_NEAR(150, expected, 2);
}
