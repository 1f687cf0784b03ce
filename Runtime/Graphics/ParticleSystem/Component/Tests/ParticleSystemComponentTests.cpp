// The component: its stored form, its renderer, the play states, emission
// and particles from scripts, and the settings.

#include "Runtime/Graphics/ParticleSystem/Component/Tests/ParticleSystemTestSupport.h"

#include "Runtime/Graphics/ParticleSystem/Component/CollisionModule.h"
#include "Runtime/Graphics/ParticleSystem/Component/SubModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/UVModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"
#include "Tests/Support/PlayBound.h"

#include <cstring>
#include <initializer_list>
#include <limits>
#include <random>

using namespace particle_system_test;

namespace
{
// Checks a particle system component from outside: what it stores and reads back, how it moves
// between stopped, playing, paused and culled, and what scripts can emit into it or set on it. The
// tests get their systems from the fixture's MakeSystem, which hands them over stopped, empty and
// without a shape, then drive them with Play, Simulate or whole frames and read the state
// directly. The storage tests write a system to bytes and compare bytes again after a read, so a
// field needs no getter to be covered. Components produced straight from bytes belong to no game
// object, so the fixture does not clean them up: the test destroys them or attaches them to an
// object.
TypeTree TypeTreeOf(Object& object)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &object, 0);
    object.VirtualRedirectTransfer(proxy);
    return tree;
}

// A system of no game object, read from stored bytes.
ParticleSystem& ReadCopy(const std::vector<uint8_t>& bytes)
{
    // The fixture's list holds the game objects that Make created, and this component is on none
    // of them, so the caller has to destroy it with DestroySingleObject.
    ParticleSystem& copy = *static_cast<ParticleSystem*>(Object::Produce(ClassID(ParticleSystem), 0, kMemBaseObject, kCreateObjectDefault));
    MemoryCacheReader source(bytes);
    StreamedBinaryRead<false> reader;
    reader.Init(0).InitRead(source, 0, bytes.size());
    copy.VirtualRedirectTransfer(reader);
    // Reading must end exactly at the last byte. A field that is written but not read, or read but
    // not written, shows up here as a different end position.
    EXPECT_EQ(bytes.size(), reader.GetCachedReader().End());
    return copy;
}

// Builds a script particle at the origin with everything not named here zero. The animated
// velocity of 9 is there to be noticed: a test that later finds zero knows the system cleared it.
ParticleSystemParticle Record(float lifetime, float startLifetime, float size = 1.0f)
{
    ParticleSystemParticle p{};
    p.lifetime = lifetime;
    p.startLifetime = startLifetime;
    p.size = size;
    p.color = ColorRGBA32(255, 255, 255, 255);
    p.emitAccumulator[0] = p.emitAccumulator[1] = 7.0f;
    p.animatedVelocity = Vector3f(9, 9, 9);
    return p;
}

class ParticleSystemComponent : public ParticleSystemTest
{
};
} // namespace

TEST_F(ParticleSystemComponent, StoredFormRoundTripsWithTheModulesByName)
{
    ParticleSystem& system = MakeSystem("Stored", 12.0f, 2.5f, 3.0f);
    system.SetLoop(false);
    system.SetRandomSeed(77);
    // World space and the enabled collisions below both rule out procedural support, which the
    // check after the read relies on.
    system.SetSimulationSpace(1);
    system.GetCollisionModule().SetEnabled(true);
    system.GetCollisionModule().SetBounce(1.5f);

    const TypeTree tree = TypeTreeOf(system);
    EXPECT_EQ("Base", tree.m_Name);
    EXPECT_EQ("ParticleSystem", tree.m_Type);
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(child.m_Name);
    // The vectors are compared element by element, so the order of the fields counts as well as
    // their names. A field that is added, renamed or moved has to be changed here too.
    const std::vector<std::string> expected = {
        "m_GameObject", "lengthInSec", "startDelay", "speed", "randomSeed", "looping", "prewarm", "playOnAwake", "moveWithTransform",
        "InitialModule", "ShapeModule", "EmissionModule", "SizeModule", "RotationModule", "ColorModule", "UVModule", "VelocityModule",
        "ForceModule", "ExternalForcesModule", "ClampVelocityModule", "SizeBySpeedModule", "RotationBySpeedModule", "ColorBySpeedModule",
        "CollisionModule", "SubModule"};
    EXPECT_EQ(expected, names);
    size_t index = 0;
    // The first nine children, indices 0 to 8, are the game object and the plain settings. From
    // InitialModule at index 9 on, each child is a module whose field name equals its type name.
    // The index goes up inside the condition, so it also counts the children that are skipped.
    for (const TypeTree& child : tree.m_Children)
        if (index++ >= 9)
        {
            EXPECT_EQ(child.m_Name, child.m_Type);
        }

    const std::vector<uint8_t> bytes = WriteStreamedObject(system);
    ParticleSystem& copy = ReadCopy(bytes);
    // Writing the copy again must give the same bytes, which covers every stored field at once;
    // the getters below only spot-check a few.
    EXPECT_EQ(bytes, WriteStreamedObject(copy));
    EXPECT_FALSE(copy.GetLoop());
    EXPECT_EQ(77u, copy.GetRandomSeed());
    EXPECT_EQ(1.5f, copy.GetCollisionModule().GetBounce());
    // After a read: procedural support recomputed, the replay invalidated.
    EXPECT_FALSE(copy.GetState().supportsProcedural) << "world space and collisions forbid it";
    EXPECT_TRUE(copy.GetState().invalidateProcedural);

    DestroySingleObject(&copy);

    // The tolerant reader through the tree gives the same object.
    ParticleSystem& safe = *static_cast<ParticleSystem*>(Object::Produce(ClassID(ParticleSystem), 0, kMemBaseObject, kCreateObjectDefault));
    MemoryCacheReader source(bytes);
    SafeBinaryRead reader;
    // This reader is given the tree taken from the system, which describes the layout of these
    // bytes. Since nothing differs between the two layouts, the result must match the plain
    // reader's.
    reader.Init(tree, 0, bytes.size(), 0).InitRead(source, 0, bytes.size());
    safe.VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
    EXPECT_EQ(bytes, WriteStreamedObject(safe));
    EXPECT_TRUE(safe.GetState().invalidateProcedural);
    DestroySingleObject(&safe);
}

TEST_F(ParticleSystemComponent, OutOfRangeStoredSettingsAreCorrectedOnRead)
{
    ParticleSystem& system = MakeSystem("Ranges");
    // The bad values are written straight into the state rather than through the component's
    // setters, so that they reach the stored bytes as they are.
    ParticleSystemReadOnlyState& settings = system.GetReadOnlyState();
    settings.lengthInSec = 0.0f;
    settings.speed = -2.0f;
    settings.startDelay = -1.0f;
    system.GetCollisionModule().SetDampen(3.0f);
    const std::vector<uint8_t> bytes = WriteStreamedObject(system);
    ParticleSystem& copy = ReadCopy(bytes);
    // A length of 0 comes back as 0.1, a speed of -2 and a delay of -1 come back as 0, and a
    // dampen of 3 comes back as 1.
    EXPECT_FLOAT_EQ(0.1f, copy.GetLengthInSec());
    EXPECT_EQ(0.0f, copy.GetPlaybackSpeed());
    EXPECT_EQ(0.0f, copy.GetStartDelay());
    EXPECT_EQ(1.0f, copy.GetCollisionModule().GetDampen());
    DestroySingleObject(&copy);
}

// Mutated stored systems, every module on: whatever reads is put on a game
// object and simulated for a second (stepped, then at once), within its bound.
TEST_F(ParticleSystemComponent, MutatedStoredSystemsSimulateASecond)
{
    // At 50 particles a second living 0.8 s, the unmutated system levels off near 40 particles,
    // and gets there within the simulated second.
    ParticleSystem& system = MakeSystem("Seed", 50.0f, 0.8f, 2.0f);
    system.GetShapeModule().SetEnabled(true);
    // The list type is spelled out because the modules are of different classes, and a braced list
    // of unlike pointers has no type of its own to deduce.
    for (ParticleSystemModule* module :
         std::initializer_list<ParticleSystemModule*>{&system.GetSizeModule(), &system.GetRotationModule(), &system.GetColorModule(),
                                                      &system.GetUVModule(), &system.GetVelocityModule(), &system.GetForceModule(),
                                                      &system.GetCollisionModule(), &system.GetSubModule()})
        module->SetEnabled(true);
    const std::vector<uint8_t> seed = WriteStreamedObject(system);
    std::mt19937 random(MutationSeed(2801));
    for (int round = 0, rounds = MutationCases(300); round < rounds; ++round)
    {
        // Round 0 plays the unchanged bytes, so a failure there comes from the modules themselves
        // and not from a mutation.
        const std::vector<uint8_t> bytes = round == 0 ? seed : MutateStoredBytes(seed, random);
        PlayBound bound(3.0, 64 << 20);
        LogCapture log;
        Tovix::GameObject& go = Make("Mutant");
        // ReadCopy is not used here, because its demand that reading ends at the last byte need
        // not hold for mutated bytes.
        ParticleSystem& copy =
            *static_cast<ParticleSystem*>(Object::Produce(ClassID(ParticleSystem), 0, kMemBaseObject, kCreateObjectDefault));
        MemoryCacheReader source(bytes);
        StreamedBinaryRead<false> reader;
        reader.Init(0).InitRead(source, 0, bytes.size());
        copy.VirtualRedirectTransfer(reader);
        reader.GetCachedReader().End();
        // m_GameObject is among the stored fields, so the component is attached after the read.
        // Waking and playing come later still, when it has an object to work with.
        Tovix::GameObject::AddComponentInternal(go, copy);
        copy.AwakeFromLoad(kActivateAwakeFromLoad);
        copy.Play();
        // Fifty frames of 0.02 s make the stepped second. Asking the bound before each frame ends
        // a slow mutant early instead of letting it run through all of them.
        for (int frame = 0; frame < 50 && !bound.Expired(); ++frame)
            Frame(0.02f);
        copy.Simulate(1.0f, true);
        // Takes the component with it. The object's id stays in the fixture's list, and TearDown
        // passes over ids that no longer lead to an object.
        DestroyObjectHighLevel(&go);
        log.Stop();
        EXPECT_TRUE(bound.Check()) << "round " << round;
    }
}

TEST_F(ParticleSystemComponent, AddsItsRendererOnce)
{
    ParticleSystem& system = MakeSystem("Renderer");
    Tovix::GameObject& go = system.GetGameObject();
    // The test never asks for a renderer: it has to be there from adding the particle system in
    // MakeSystem.
    ASSERT_NE(nullptr, go.QueryComponentImplementation(ParticleSystem::kParticleSystemRendererClassID));
    int renderers = 0;
    for (int i = 0; i < go.GetComponentCount(); ++i)
        renderers += go.GetComponentClassIDAtIndex(i) == ParticleSystem::kParticleSystemRendererClassID ? 1 : 0;
    // The renderer already exists at this point, so a reset that added one without looking would
    // bring the second count to 2.
    system.SmartReset();
    int after = 0;
    for (int i = 0; i < go.GetComponentCount(); ++i)
        after += go.GetComponentClassIDAtIndex(i) == ParticleSystem::kParticleSystemRendererClassID ? 1 : 0;
    EXPECT_EQ(1, renderers);
    EXPECT_EQ(1, after);
}

TEST_F(ParticleSystemComponent, PlayStates)
{
    ParticleSystem& system = MakeSystem("States");
    EXPECT_TRUE(system.IsStopped());
    EXPECT_FALSE(system.IsAlive());

    // Inactive: Play changes nothing.
    system.GetGameObject().SetSelfActive(false);
    system.Play();
    EXPECT_TRUE(system.IsStopped());
    system.GetGameObject().SetSelfActive(true);

    system.Play();
    EXPECT_TRUE(system.IsPlaying());
    // The inner expression is 1 for a system that is not listed, so expecting 0 means that Play
    // gave it a slot in the update list.
    EXPECT_EQ(0, system.GetManagerIndex() < 0 ? 1 : 0);
    Frames(10, 0.02f);
    const float t = system.GetSecPosition();
    EXPECT_NEAR(0.2f, t, 1e-5f);

    // Pause, Play resumes at the same t.
    system.Pause();
    EXPECT_TRUE(system.IsPaused());
    EXPECT_TRUE(system.IsAlive()) << "paused counts as alive";
    // A paused system is alive but leaves the update list. That is why the three frames below do
    // not move its time and t can be compared exactly after it resumes.
    EXPECT_EQ(-1, system.GetManagerIndex());
    Frames(3, 0.02f);
    system.Play();
    EXPECT_EQ(t, system.GetSecPosition());

    // A second Play on a system that was not paused restarts t and the delay,
    // keeping the particles (a paused one resumes instead).
    system.Stop();
    system.SetStartDelay(0.5f);
    system.Play();
    // These frames make 0.6 s: 0.5 s use up the delay and about 0.1 s is played, so t is above
    // zero and the restart below has something to reset.
    Frames(30, 0.02f);
    const int particles = system.GetParticleCount();
    ASSERT_GT(particles, 0);
    ASSERT_GT(system.GetSecPosition(), 0.0f);
    system.Play();
    EXPECT_EQ(0.0f, system.GetSecPosition());
    EXPECT_EQ(0.5f, system.GetState().delayT);
    EXPECT_EQ(particles, system.GetParticleCount());

    // Stop plays out: no more emission, playing until the last particle dies.
    system.SetStartDelay(0.0f);
    system.Play();
    Frames(10, 0.02f);
    system.Stop();
    const int left = system.GetParticleCount();
    Frame(0.02f);
    EXPECT_LE(system.GetParticleCount(), left);
    EXPECT_TRUE(system.IsPlaying());
    // Another 1.2 s is longer than the 1 s lifetime, so even the youngest particle dies. With the
    // last one gone, the system stops and gives up its slot.
    Frames(60, 0.02f);
    EXPECT_EQ(0, system.GetParticleCount());
    EXPECT_TRUE(system.IsStopped());
    EXPECT_FALSE(system.IsAlive());
    EXPECT_EQ(-1, system.GetManagerIndex());
}

TEST_F(ParticleSystemComponent, EmitFromScripts)
{
    ParticleSystem& system = MakeSystem("Emit");
    // A count of zero or less must leave the system untouched. In particular it must not start
    // playing, as it does for a positive count.
    for (int count : {0, -3})
    {
        system.Emit(count);
        EXPECT_EQ(0, system.GetParticleCount());
        EXPECT_TRUE(system.IsStopped()) << count;
    }
    system.Emit(5);
    EXPECT_EQ(5, system.GetParticleCount());
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_TRUE(system.GetState().stopEmitting) << "finishing: it does not emit on its own";

    // At the maximum: none added, but it is finishing and listed.
    ParticleSystem& full = MakeSystem("Full");
    full.SetMaxNumParticles(3);
    // Five are asked for and three fit, so the count is cut to the room left rather than the whole
    // call being refused.
    full.Emit(5);
    EXPECT_EQ(3, full.GetParticleCount());
    full.Clear();
    full.SetMaxNumParticles(0);
    full.Emit(5);
    EXPECT_EQ(0, full.GetParticleCount());
    EXPECT_TRUE(full.IsPlaying());
    EXPECT_NE(-1, full.GetManagerIndex());

    // A negative maximum, stored as given, means no limit.
    ParticleSystem& unbounded = MakeSystem("Unbounded", 100.0f, 5.0f);
    unbounded.SetMaxNumParticles(-1);
    EXPECT_EQ(-1, unbounded.GetMaxNumParticles());
    unbounded.Emit(2000);
    EXPECT_EQ(2000, unbounded.GetParticleCount());
    unbounded.Play();
    // One frame of 0.02 s at 100 a second adds about two particles, and none of the 2000 die
    // because they live 5 s. Any growth therefore shows that the frame's own emission is not
    // limited either.
    Frame(0.02f);
    EXPECT_GT(unbounded.GetParticleCount(), 2000);
}

TEST_F(ParticleSystemComponent, ParticlesFromScriptsAreClampedAndDropped)
{
    ParticleSystem& system = MakeSystem("External");
    // The remaining lifetime of 3 is above the start lifetime of 2 and must be lowered to 2. The
    // size of 4 becomes the system's largest, and the animated velocity of 9 must be cleared.
    ParticleSystemParticle p = Record(3.0f, 2.0f, 4.0f);
    system.EmitParticleExternal(p);
    ASSERT_EQ(1, system.GetParticleCount());
    EXPECT_EQ(2.0f, system.GetParticles().lifetime[0]);
    EXPECT_EQ(4.0f, system.GetState().maxSize);
    EXPECT_EQ(Vector3f::zero, system.GetParticles().animatedVelocity[0]);

    ParticleSystemParticle dead = Record(0.0f, 5.0f, 9.0f);
    system.EmitParticleExternal(dead);
    EXPECT_EQ(1, system.GetParticleCount());
    EXPECT_EQ(9.0f, system.GetState().maxSize) << "the size counts even for a dropped particle";

    // Of these four, the first and last are kept as they are, -1 is killed and 5 is lowered to 2,
    // which leaves three.
    std::vector<ParticleSystemParticle> records = {Record(1.0f, 2.0f), Record(-1.0f, 2.0f), Record(5.0f, 2.0f), Record(0.5f, 2.0f)};
    records[0].axisOfRotation = Vector3f(1, 0, 0);
    // The records replace what the system held: the particle emitted above is gone, or the count
    // below would be 4.
    system.SetParticlesExternal(records.data(), int(records.size()));
    ASSERT_EQ(3, system.GetParticleCount()) << "the negative lifetime is killed";
    // Ranges are checked rather than exact values, so the loop does not depend on the order in
    // which the kill leaves the survivors.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_GE(system.GetParticles().lifetime[size_t(i)], 0.0f);
        EXPECT_LE(system.GetParticles().lifetime[size_t(i)], 2.0f) << "lowered to the start lifetime";
    }
    // Room for two of the three particles, matching the count passed below. The first record comes
    // before the killed one and so is still at index 0.
    std::vector<ParticleSystemParticle> out(2, Record(0, 0));
    system.GetParticlesExternal(out.data(), 2);
    EXPECT_EQ(1.0f, out[0].lifetime);
    EXPECT_EQ(Vector3f(1, 0, 0), out[0].axisOfRotation);
    EXPECT_EQ(7.0f, out[0].emitAccumulator[0]) << "the accumulators travel through the records";
}

// Script particles set on a stopped system: its bounds and largest size are
// those of taking the particles one after another, also where that order
// decides (a position not a number drops what came before it; of tied
// zeros the first size stays).
TEST_F(ParticleSystemComponent, ScriptParticlesGiveTheBoundsAndSizeOfTakingThemInTurn)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        size_t nanPosition; // index of a position not a number, or none
        bool tiedZeroSizes;
        float startMaxSize;
    };
    // The index size_t(-1) is larger than any record index, so those cases get no bad position.
    // The last case starts at -1 because a start of 0 would itself win the tie between zeros.
    const Case cases[] = {{"plain", size_t(-1), false, 0.0f}, {"nan position", 20, false, 0.0f}, {"zero sizes", size_t(-1), true, -1.0f}};
    for (const Case& c : cases)
    {
        ParticleSystem& system = MakeSystem(c.name);
        std::mt19937 random(3);
        // Whole numbers this small are exact in a float, and so are their sums with the margin of
        // 8. That is what allows the bounds to be compared bit for bit.
        std::uniform_int_distribution<int> coordinate(-40, 40);
        // The 37 records are nine groups of four and one left over, so work done in lanes of four
        // has a remainder to handle as well.
        std::vector<ParticleSystemParticle> records(37, Record(1.0f, 2.0f, 8.0f));
        for (size_t i = 0; i < records.size(); ++i)
            records[i].position = Vector3f(float(coordinate(random)), float(coordinate(random)), float(coordinate(random)));
        // The smallest and largest come first, where a later NaN drops them.
        records[3].position = Vector3f(-100, -100, -100);
        records[4].position = Vector3f(100, 100, 100);
        // Only x and z are not a number; y is an ordinary 1. Index 20 comes after the two extreme
        // positions, so the order in which records are taken matters.
        if (c.nanPosition < records.size())
            records[c.nanPosition].position = Vector3f(nan, 1, nan);
        if (c.tiedZeroSizes)
        {
            for (ParticleSystemParticle& r : records)
                r.size = -3.0f;
            records[2].size = 0.0f;  // first in turn
            records[5].size = -0.0f; // first in its lane of four
            // std::max keeps its first argument when the comparison with a NaN is false, so this
            // size must not change the result.
            records[9].size = nan;
        }
        system.GetState().maxSize = c.startMaxSize;
        system.SetParticlesExternal(records.data(), int(records.size()));
        ASSERT_EQ(records.size(), size_t(system.GetParticleCount())) << c.name;

        float maxSize = c.startMaxSize;
        MinMaxAABB inTurn;
        for (const ParticleSystemParticle& r : records)
        {
            // In the zero case this goes from -1, past the sizes of -3, to +0 at index 2. The -0
            // at index 5 compares equal and does not replace it.
            maxSize = std::max(maxSize, r.size);
            inTurn.Encapsulate(r.position);
        }
        const float maxSizeSeen = system.GetState().maxSize;
        // Comparing bytes tells +0 from -0, which an ordinary float comparison treats as equal.
        EXPECT_EQ(0, std::memcmp(&maxSize, &maxSizeSeen, sizeof(float))) << c.name << ": " << maxSizeSeen;
        if (c.tiedZeroSizes)
            continue; // the size margin then decides the bounds' growth
        // The margin on each axis is 8 here, the size given to every record.
        const Vector3f grow(8, 8, 8);
        const Vector3f expected[2] = {inTurn.GetMin() - grow, inTurn.GetMax() + grow};
        const Vector3f seen[2] = {system.GetState().minMaxAABB.GetMin(), system.GetState().minMaxAABB.GetMax()};
        EXPECT_EQ(0, std::memcmp(expected, seen, sizeof(expected))) << c.name << ": " << seen[0].x << " " << seen[0].y << " " << seen[1].x;
    }
}

TEST_F(ParticleSystemComponent, Settings)
{
    ParticleSystem& system = MakeSystem("Settings");
    // Channels are clamped and then rounded to bytes: 1.2 becomes 255, 0.5 is 127.5 and becomes
    // 128, and -0.1 becomes 0. The getter reads the byte back, so green returns as 128/255 and not
    // as 0.5.
    system.SetStartColor(ColorRGBAf(1.2f, 0.5f, -0.1f, 1.0f));
    EXPECT_EQ(ColorRGBA32(255, 128, 0, 255), system.GetInitialModule().GetColor().maxColor);
    EXPECT_FLOAT_EQ(128.0f / 255.0f, system.GetStartColor().g);

    system.SetSimulationSpace(1);
    EXPECT_FALSE(system.GetReadOnlyState().useLocalSpace);
    EXPECT_EQ(1, system.GetSimulationSpace());
    // An unknown space is ignored, so the earlier value of 1 stays.
    system.SetSimulationSpace(7);
    EXPECT_EQ(1, system.GetSimulationSpace());
    system.SetSimulationSpace(0);
    EXPECT_EQ(0, system.GetSimulationSpace());

    // The setters that the replay cannot follow invalidate procedural mode.
    struct Row
    {
        const char* name;
        std::function<void(ParticleSystem&)> set;
        bool invalidates;
    };
    const Row rows[] = {
        {"emission", [](ParticleSystem& s) { s.SetEnableEmission(true); }, true},
        {"rate", [](ParticleSystem& s) { s.SetEmissionRate(3.0f); }, true},
        {"speed", [](ParticleSystem& s) { s.SetStartSpeed(3.0f); }, true},
        {"lifetime", [](ParticleSystem& s) { s.SetStartLifeTime(3.0f); }, true},
        {"gravity", [](ParticleSystem& s) { s.SetGravityModifier(3.0f); }, true},
        {"size", [](ParticleSystem& s) { s.SetStartSize(3.0f); }, false},
        {"rotation", [](ParticleSystem& s) { s.SetStartRotation(3.0f); }, false},
    };
    for (const Row& row : rows)
    {
        // Cleared before each row, since a flag left over from the row before would hide a setter
        // that does not raise it.
        system.GetState().invalidateProcedural = false;
        row.set(system);
        EXPECT_EQ(row.invalidates, system.GetState().invalidateProcedural) << row.name;
    }
    EXPECT_EQ(3.0f, system.GetEmissionRate());
    EXPECT_EQ(3.0f, system.GetStartSize());
    // A negative position is stored as given, without clamping.
    system.SetSecPosition(-1.0f);
    EXPECT_EQ(-1.0f, system.GetSecPosition());
}

TEST_F(ParticleSystemComponent, ProceduralSystemsAreCulledAndReplayed)
{
    ParticleSystem& system = MakeSystem("Culled", 10.0f, 2.0f);
    // Worked out afresh from the settings MakeSystem left. MakeSystem also clears the invalidation
    // that its own setters raise, which would otherwise stand in the way of a replay.
    system.GetState().supportsProcedural = ParticleSystem::DetermineSupportsProcedural(system);
    ASSERT_TRUE(system.GetState().supportsProcedural);
    system.Play();
    Frames(10, 0.02f);
    time->SetTime(100.0);
    system.Cull();
    EXPECT_TRUE(system.GetState().culled);
    EXPECT_EQ(0, system.GetParticleCount());
    EXPECT_EQ(-1, system.GetManagerIndex());
    // Play while culled restarts the cycle and stays culled.
    system.Play();
    EXPECT_EQ(0.0f, system.GetSecPosition());
    EXPECT_EQ(-1, system.GetManagerIndex());

    // Visible 1 s later: replayed as if it had played on.
    time->SetTime(101.0);
    system.RendererBecameVisible();
    EXPECT_FALSE(system.GetState().culled);
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_NE(-1, system.GetManagerIndex());
    // One second at 10 a second gives 10 particles, none of them old enough to die at a lifetime
    // of 2 s. Had Play not restarted the cycle, the 0.2 s played before culling would count too
    // and give about 12.
    EXPECT_NEAR(10, system.GetParticleCount(), 1);
}

TEST_F(ParticleSystemComponent, DeactivationStopsAndEmpties)
{
    ParticleSystem& system = MakeSystem("Deactivated");
    system.Play();
    Frames(10, 0.02f);
    ASSERT_GT(system.GetParticleCount(), 0);
    // No frame runs after this, so the emptying happens in the deactivation itself. Stop differs:
    // it lets the living particles play out.
    system.GetGameObject().SetSelfActive(false);
    EXPECT_EQ(0, system.GetParticleCount());
    EXPECT_TRUE(system.IsStopped());
    EXPECT_EQ(-1, system.GetManagerIndex());
}
