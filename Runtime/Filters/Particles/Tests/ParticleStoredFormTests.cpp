// Stored forms of the emitters and the animator: field names, types, flags
// and sizes, byte-exact round trips through every reader in both byte
// orders, and the conversions of older or out-of-range data.

#include "Runtime/Filters/Particles/LegacyParticleValueLimits.h"
#include "Runtime/Filters/Particles/Tests/ParticleTestSupport.h"

#include "Runtime/Misc/Tests/StreamedObjectBytes.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"

#include <cstring>
#include <functional>
#include <limits>

using namespace particle_test;

namespace
{
// Builds a particle component, writes it out as bytes, and compares those bytes, or what another
// object holds after reading them, with expected values. TypeTreeOf gives the layout that goes
// with the bytes. ReadWith replays the bytes in field order without a tree, while SafeReadWith
// also hands the reader the tree they were written under. Older data is imitated by leaving the
// bytes alone and lowering a version number in the tree. The table from Classes() drives the
// layout and round-trip tests, so a change to a stored field must be matched there in its name,
// flags, byte count and reference count.
typedef std::vector<uint8_t> Bytes;

// Runs the object's own transfer function against a proxy that records fields into the tree, so
// the layout comes from the same code that reads and writes the data.
TypeTree TypeTreeOf(Object& object)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &object, 0);
    object.VirtualRedirectTransfer(proxy);
    return tree;
}

// The other byte order of a stored form, leaf by leaf as the tree lays it
// out; a colour's four bytes keep their order in either.
void SwapLeaves(const TypeTree& node, Bytes& bytes, size_t& at)
{
    // The colour node has an unsigned int child, which the leaf case would reverse. Stopping at
    // the parent keeps the four channel bytes in order and still steps past them.
    if (node.m_Type == "ColorRGBA")
    {
        at += 4;
        return;
    }
    if (node.m_Children.empty())
    {
        // Reverses one value in place. A one-byte bool comes out unchanged, and a PPtr is reversed
        // part by part through its children, not as a single block.
        std::reverse(bytes.begin() + long(at), bytes.begin() + long(at) + node.m_ByteSize);
        at += size_t(node.m_ByteSize);
    }
    for (const TypeTree& child : node.m_Children)
        SwapLeaves(child, bytes, at);
    // Bit 0x4000 marks padding after a node, which must be skipped or each later leaf would be
    // reversed at the wrong offset. In an emitter the 8-byte object reference and two bools end at
    // 10, and (10 + 3) & ~3 moves on to 12.
    if (node.m_MetaFlag & 0x4000)
        at = (at + 3) & ~size_t(3);
}

// Reads the bytes back in the order the transfer function visits its fields. The flags must agree
// with the Reader type: kSwapEndianess goes with StreamedBinaryRead<true>, 0 with <false>.
template<class Reader>
void ReadWith(Object& object, const Bytes& bytes, int flags)
{
    MemoryCacheReader source(bytes);
    Reader reader;
    reader.Init(flags).InitRead(source, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    // A field read with the wrong size or padding shifts the end position, so this catches layout
    // slips even when the values happen to look right.
    EXPECT_EQ(bytes.size(), reader.GetCachedReader().End());
}

// The tree describes the bytes, not the object as it is now, and this is what lets a test pass an
// edited version number and trigger a conversion. The end position is not compared here.
void SafeReadWith(Object& object, const TypeTree& tree, const Bytes& bytes, int flags)
{
    MemoryCacheReader source(bytes);
    SafeBinaryRead reader;
    reader.Init(tree, 0, bytes.size(), flags).InitRead(source, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
}

// Looks at direct children and returns the first match, or null if there is none. The pointer
// refers into the given tree and is valid no longer than that tree.
const TypeTree* Child(const TypeTree& node, const char* name)
{
    for (const TypeTree& child : node.m_Children)
        if (child.m_Name == name)
            return &child;
    return nullptr;
}

// Counts the references a remapping pass visits. Handing back the same ID leaves the object's
// references as they were.
class CountingRemap : public ReferenceRemapFunction
{
public:
    int GenerateInstanceID(int instanceID, int) override
    {
        ++count;
        return instanceID;
    }
    int count = 0;
};

// One expected child of a type tree, compared by position as well as by content.
struct Field
{
    const char* name;
    const char* type;
    // Extra bits in the tree are accepted, so 0 asks for nothing. 0x4800, for example, needs both
    // 0x4000 and 0x800.
    uint32_t flags; // bits that must be set
};

// Fields shared by both emitters, in stored order, following m_GameObject and preceding each
// class's own. The strings are the stored names, spaces and question marks included, so they must
// match the tree exactly.
const std::vector<Field> kEmitterFields = {
    {"m_Enabled", "bool", 0x1}, {"m_Emit", "bool", 0x4800}, {"minSize", "float", 0x800}, {"maxSize", "float", 0x800},
    {"minEnergy", "float", 0x800}, {"maxEnergy", "float", 0x800}, {"minEmission", "float", 0x800},
    {"maxEmission", "float", 0x800}, {"worldVelocity", "Vector3f", 0x200800}, {"localVelocity", "Vector3f", 0x200800},
    {"rndVelocity", "Vector3f", 0x200800}, {"emitterVelocityScale", "float", 0}, {"tangentVelocity", "Vector3f", 0x200000},
    {"angularVelocity", "float", 0x800}, {"rndAngularVelocity", "float", 0x800}, {"rndRotation", "bool", 0x800},
    {"Simulate in Worldspace?", "bool", 0}, {"m_OneShot", "bool", 0},
};

// Expectations for one component class, with the recipe for a filled-in instance.
struct StoredClass
{
    const char* className;
    // Adds the component to a new game object of the running test, which destroys it in TearDown,
    // so callers must not delete the result.
    std::function<Object*(ParticleTest&)> make;
    std::vector<Field> fields; // after the component's and the emitter base's
    // Selects the shared emitter fields and a class version of 2 in place of 1.
    bool emitter;
    // Length of the written data including padding. The sums in the table follow the stored order.
    size_t byteSize;
    // References the remapping pass should visit: m_GameObject for each class, plus m_Mesh for the
    // mesh emitter.
    int references;
};

class StoredForms : public ParticleTest
{
protected:
    // Values must lie inside the bounds applied on reading, or a copy would not write the same
    // bytes: a damping of 3 would come back as 1. Unequal vector components, such as 1, 2, 3, also
    // expose a mixed-up order.
    std::vector<StoredClass> Classes()
    {
        return {
            {"EllipsoidParticleEmitter",
             [](ParticleTest& test) -> Object* {
                 EllipsoidParticleEmitter& e = test.MakeEmitter("Stored", 12.0f, 2.5f);
                 e.SetEllipsoid(Vector3f(1, 2, 3));
                 e.SetMinEmitterRange(0.25f);
                 e.SetOneShot(true);
                 e.SetUseWorldSpace(false);
                 e.SetRndRotation(true);
                 e.SetTangentVelocity(Vector3f(4, 5, 6));
                 e.SetEmitterVelocityScale(0.75f);
                 return &e;
             },
             {{"m_Ellipsoid", "Vector3f", 0x200800}, {"m_MinEmitterRange", "float", 0}},
             true, 8 + 4 + 24 + 36 + 4 + 12 + 8 + 3 + 1 + 12 + 4, 1},
            {"MeshParticleEmitter",
             [](ParticleTest& test) -> Object* {
                 MeshParticleEmitter& e = test.Add<MeshParticleEmitter>(test.Make("Stored"));
                 e.SetSystematic(true);
                 e.SetMinNormalVelocity(-1.0f);
                 e.SetMaxNormalVelocity(3.0f);
                 // No mesh is created under this ID. The reference itself is what gets stored and
                 // counted.
                 e.SetMesh(PPtr<Mesh>(1234));
                 e.SetRndVelocity(Vector3f(0.5f, 0, 2));
                 return &e;
             },
             {{"m_InterpolateTriangles", "bool", 0}, {"m_Systematic", "bool", 0x4000}, {"m_MinNormalVelocity", "float", 0},
              {"m_MaxNormalVelocity", "float", 0}, {"m_Mesh", "PPtr<Mesh>", 0}},
             true, 8 + 4 + 24 + 36 + 4 + 12 + 8 + 3 + 2 + 3 + 8 + 8, 2},
            {"ParticleAnimator",
             [](ParticleTest& test) -> Object* {
                 ParticleAnimator& a = test.Add<ParticleAnimator>(test.Make("Stored"));
                 // Each colour is stored in four bytes, so a channel of 0.5 is rounded. The round
                 // trip compares written bytes, not these floats.
                 const ColorRGBAf colors[5] = {{1, 0, 0, 1}, {0, 1, 0, 0.5f}, {0, 0, 1, 0}, {1, 1, 0, 1}, {0.5f, 0.5f, 0.5f, 0.5f}};
                 a.SetColorAnimation(colors);
                 // The five colours are stored even when colour animation is off, and still
                 // account for 20 bytes.
                 a.SetDoesAnimateColor(false);
                 a.SetSizeGrow(-0.25f);
                 a.SetForce(Vector3f(0, -9, 0));
                 a.SetRndForce(Vector3f(1, 2, 3));
                 a.SetWorldRotationAxis(Vector3f(0, 1, 0));
                 a.SetDamping(0.5f);
                 a.SetStopSimulation(true);
                 a.SetAutodestruct(true);
                 return &a;
             },
             {{"Does Animate Color?", "bool", 0x4000}, {"colorAnimation[0]", "ColorRGBA", 0x800},
              {"colorAnimation[1]", "ColorRGBA", 0x800}, {"colorAnimation[2]", "ColorRGBA", 0x800},
              {"colorAnimation[3]", "ColorRGBA", 0x800}, {"colorAnimation[4]", "ColorRGBA", 0x800},
              {"worldRotationAxis", "Vector3f", 0x200000}, {"localRotationAxis", "Vector3f", 0x200000},
              {"sizeGrow", "float", 0x800}, {"rndForce", "Vector3f", 0x200800}, {"force", "Vector3f", 0x200800},
              {"damping", "float", 0x800}, {"stopSimulation", "bool", 0x1}, {"autodestruct", "bool", 0}},
             false, 8 + 4 + 20 + 24 + 4 + 24 + 4 + 2, 1},
            {"WorldParticleCollider",
             [](ParticleTest& test) -> Object* {
                 WorldParticleCollider& c = test.Add<WorldParticleCollider>(test.Make("Stored"));
                 c.SetBounceFactor(0.75f);
                 c.SetCollisionEnergyLoss(0.5f);
                 // The bytes 00 FF 00 F0 differ when reversed, so a missed swap of the mask would
                 // show.
                 c.SetCollidesWith(0x00FF00F0u);
                 c.SetSendCollisionMessage(true);
                 c.SetMinKillVelocity(2.0f);
                 return &c;
             },
             {{"m_BounceFactor", "float", 0}, {"m_CollisionEnergyLoss", "float", 0}, {"m_CollidesWith", "BitField", 0},
              {"m_SendCollisionMessage", "bool", 0x4000}, {"m_MinKillVelocity", "float", 0}},
             false, 8 + 4 + 4 + 4 + 4 + 4, 1},
        };
    }
};
} // namespace

TEST_F(StoredForms, TypeTreesNameTheFieldsInOrderWithTheirFlags)
{
    for (const StoredClass& stored : Classes())
    {
        SCOPED_TRACE(stored.className);
        Object* object = stored.make(*this);
        const TypeTree tree = TypeTreeOf(*object);
        EXPECT_EQ(stored.className, tree.m_Type);
        std::vector<Field> fields = {{"m_GameObject", "PPtr<GameObject>", 0}};
        if (stored.emitter)
        {
            EXPECT_EQ(2, tree.m_Version);
            fields.insert(fields.end(), kEmitterFields.begin(), kEmitterFields.end());
        }
        else
        {
            EXPECT_EQ(1, tree.m_Version);
        }
        fields.insert(fields.end(), stored.fields.begin(), stored.fields.end());
        // Must stop the test on a mismatch, because the loop below indexes the expected fields by
        // the tree's children.
        ASSERT_EQ(fields.size(), tree.m_Children.size());
        size_t i = 0;
        for (const TypeTree& child : tree.m_Children)
        {
            EXPECT_EQ(fields[i].name, child.m_Name) << i;
            EXPECT_EQ(fields[i].type, child.m_Type) << fields[i].name;
            EXPECT_EQ(fields[i].flags, child.m_MetaFlag & fields[i].flags) << fields[i].name;
            ++i;
        }
        EXPECT_EQ(stored.byteSize, WriteStreamedObject(*object).size());
        // Pins the colour node's shape, a single unsigned int named rgba, which SwapLeaves handles
        // by type name.
        if (std::string(stored.className) == "ParticleAnimator")
        {
            const TypeTree& color = *Child(tree, "colorAnimation[2]");
            EXPECT_EQ(2, color.m_Version);
            ASSERT_EQ(1u, color.m_Children.size());
            EXPECT_EQ("rgba", color.m_Children.front().m_Name);
            EXPECT_EQ("unsigned int", color.m_Children.front().m_Type);
        }
    }
}

// Each copy is written out again and compared with the original's native bytes, whichever byte
// order it was read from, so a field that is lost or misread in any reader shows up as a
// difference.
TEST_F(StoredForms, EveryReaderGivesBackTheSameBytes)
{
    for (const StoredClass& stored : Classes())
    {
        SCOPED_TRACE(stored.className);
        Object* original = stored.make(*this);
        const Bytes native = WriteStreamedObject(*original);
        const TypeTree tree = TypeTreeOf(*original);
        Bytes swapped = native;
        size_t at = 0;
        SwapLeaves(tree, swapped, at);
        // Ending exactly at the data's size shows that the tree and the written bytes agree on
        // sizes and padding.
        EXPECT_EQ(native.size(), at);
        // If swapping changed nothing, the swapped reads would prove nothing.
        ASSERT_NE(native, swapped);

        struct Read
        {
            const char* name;
            std::function<void(Object&)> read;
        };
        const Read reads[] = {
            {"streamed", [&](Object& o) { ReadWith<StreamedBinaryRead<false>>(o, native, 0); }},
            {"streamed, swapped", [&](Object& o) { ReadWith<StreamedBinaryRead<true>>(o, swapped, kSwapEndianess); }},
            {"by type tree", [&](Object& o) { SafeReadWith(o, tree, native, 0); }},
            {"by type tree, swapped", [&](Object& o) { SafeReadWith(o, tree, swapped, kSwapEndianess); }},
        };
        for (const Read& read : reads)
        {
            // Produced directly, not through Make and Add, so the loop has to destroy it itself.
            // Reset runs before the read.
            Object* copy = Object::Produce(original->GetClassID(), 0, kMemBaseObject, kCreateObjectDefault);
            copy->Reset();
            read.read(*copy);
            EXPECT_EQ(native, WriteStreamedObject(*copy)) << read.name;
            DestroySingleObject(copy);
        }

        // Visits the original's references without changing them, since the functor returns each
        // ID as it came.
        CountingRemap counting;
        RemapPPtrTransfer remap(0, true);
        remap.SetGenerateIDFunctor(&counting);
        original->VirtualRedirectTransfer(remap);
        EXPECT_EQ(stored.references, counting.count);
    }
}

// The version 1 tree makes the reader divide by 40, so a stored 2.0 becomes 0.05. The same bytes
// under the current tree stay 2.0.
TEST_F(StoredForms, AVersionOneEmitterStoredItsVelocityShareFortyTimesLarger)
{
    EllipsoidParticleEmitter& emitter = MakeEmitter("Old", 1.0f);
    emitter.SetEmitterVelocityScale(2.0f);
    const Bytes bytes = WriteStreamedObject(emitter);
    TypeTree older = TypeTreeOf(emitter);
    // Only the class version is lowered; the bytes and the rest of the tree stay as written today.
    older.m_Version = 1;
    EllipsoidParticleEmitter* loaded = static_cast<EllipsoidParticleEmitter*>(
        Object::Produce(ClassID(EllipsoidParticleEmitter), 0, kMemBaseObject, kCreateObjectDefault));
    SafeReadWith(*loaded, older, bytes, 0);
    EXPECT_FLOAT_EQ(0.05f, loaded->GetEmitterVelocityScale());
    SafeReadWith(*loaded, TypeTreeOf(emitter), bytes, 0);
    EXPECT_FLOAT_EQ(2.0f, loaded->GetEmitterVelocityScale()) << "the current version reads as stored";
    // The streamed reader is given no tree and so no version, and takes the value as stored.
    ReadWith<StreamedBinaryRead<false>>(*loaded, bytes, 0);
    EXPECT_FLOAT_EQ(2.0f, loaded->GetEmitterVelocityScale());
    DestroySingleObject(loaded);
}

// Reading bounds damping to 0..1, whereas the setter does not: 3 is stored as 3 and read as 1, and
// -1 is read as 0.
TEST_F(StoredForms, AnimatorReadsClampDampingAndKeepAPlayedAutodestruct)
{
    ParticleAnimator& stored = Add<ParticleAnimator>(Make("Stored"));
    ParticleAnimator& target = Add<ParticleAnimator>(Make("Target"));
    struct Row { float damping; float expected; };
    for (const Row& row : {Row{3.0f, 1.0f}, Row{-1.0f, 0.0f}, Row{0.25f, 0.25f}})
    {
        stored.SetDamping(row.damping);
        EXPECT_EQ(row.damping, stored.GetDamping()) << "scripts store it as given";
        ReadWith<StreamedBinaryRead<false>>(target, WriteStreamedObject(stored), 0);
        EXPECT_EQ(row.expected, target.GetDamping()) << row.damping;
    }

    // An effect that has seen its particles stays in that state when "on" is read.
    ParticleArray particles;
    particles.push_back(Particle{});
    // Five units of energy easily outlast the 0.01 step below, so the animator sees a living
    // particle.
    particles[0].energy = particles[0].startEnergy = 5.0f;
    PrivateParticleInfo info;
    target.SetAutodestruct(true);
    // Moves the target from armed to having seen particles, the state that the next read must not
    // undo.
    target.UpdateAnimator(particles, info, 0.01f);
    ASSERT_EQ(ParticleAnimator::kAutodestructParticlesExisted, target.GetAutodestructState());
    stored.SetAutodestruct(true);
    ReadWith<StreamedBinaryRead<false>>(target, WriteStreamedObject(stored), 0);
    EXPECT_EQ(ParticleAnimator::kAutodestructParticlesExisted, target.GetAutodestructState());
    // Reading "off" does clear the state, so the following "on" starts again at armed and does not
    // return to particles-existed.
    stored.SetAutodestruct(false);
    ReadWith<StreamedBinaryRead<false>>(target, WriteStreamedObject(stored), 0);
    EXPECT_EQ(ParticleAnimator::kAutodestructOff, target.GetAutodestructState());
    stored.SetAutodestruct(true);
    ReadWith<StreamedBinaryRead<false>>(target, WriteStreamedObject(stored), 0);
    EXPECT_EQ(ParticleAnimator::kAutodestructArmed, target.GetAutodestructState());
}

// Stored forces, axes, velocities and sizes get the setters' bounds as they
// are read (a NaN takes the default); sane values are kept.
TEST_F(StoredForms, StoredSettingsBeyondTheirBoundsAreClampedAsRead)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ParticleAnimator& stored = Add<ParticleAnimator>(Make("Stored"));
    ParticleAnimator& target = Add<ParticleAnimator>(Make("Target"));
    // 3e38 is still a finite float, so this exercises the upper bound and not infinity. Each
    // component is handled alone: the NaN becomes 0 and -5 is kept.
    stored.SetForce(Vector3f(3e38f, nan, -5));
    stored.SetRndForce(Vector3f(0, -3e38f, 2));
    stored.SetWorldRotationAxis(Vector3f(nan, 0, 1e30f));
    ReadWith<StreamedBinaryRead<false>>(target, WriteStreamedObject(stored), 0);
    EXPECT_EQ(Vector3f(kMaxLegacyParticleSetting, 0, -5), target.GetForce());
    EXPECT_EQ(Vector3f(0, -kMaxLegacyParticleSetting, 2), target.GetRndForce());
    EXPECT_EQ(Vector3f(0, 0, kMaxLegacyParticleSetting), target.GetWorldRotationAxis());

    EllipsoidParticleEmitter& emitter = MakeEmitter("StoredEmitter", 1.0f);
    EllipsoidParticleEmitter& read = MakeEmitter("ReadEmitter", 1.0f);
    emitter.SetWorldVelocity(Vector3f(3e38f, 1, nan));
    emitter.SetEmitterVelocityScale(nan);
    // Sizes have a bound of their own, kMaxLegacyParticleSize, apart from the one for general
    // settings.
    emitter.SetMaxSize(1e30f);
    emitter.SetAngularVelocity(-3e38f);
    ReadWith<StreamedBinaryRead<false>>(read, WriteStreamedObject(emitter), 0);
    EXPECT_EQ(Vector3f(kMaxLegacyParticleSetting, 1, 0), read.GetWorldVelocity());
    // The default for a NaN depends on the field: 0.05 here, 2 for the length scale, 1 for an
    // ellipsoid axis and 0 for velocities. A NaN that got through would fail, as it equals
    // nothing.
    EXPECT_EQ(0.05f, read.GetEmitterVelocityScale());
    EXPECT_EQ(kMaxLegacyParticleSize, read.GetMaxSize());
    EXPECT_EQ(-kMaxLegacyParticleSetting, read.GetAngularVelocity());

    ParticleRenderer& renderer = Add<ParticleRenderer>(Make("StoredRenderer"));
    ParticleRenderer& readRenderer = Add<ParticleRenderer>(Make("ReadRenderer"));
    renderer.SetVelocityScale(3e38f);
    renderer.SetLengthScale(nan);
    ReadWith<StreamedBinaryRead<false>>(readRenderer, WriteStreamedObject(renderer), 0);
    EXPECT_EQ(kMaxLegacyParticleSetting, readRenderer.GetVelocityScale());
    EXPECT_EQ(2.0f, readRenderer.GetLengthScale());

    emitter.SetEllipsoid(Vector3f(1e30f, nan, 3));
    ReadWith<StreamedBinaryRead<false>>(read, WriteStreamedObject(emitter), 0);
    EXPECT_EQ(Vector3f(kMaxLegacyParticleSetting, 1, 3), read.GetEllipsoid());

    MeshParticleEmitter& mesh = Add<MeshParticleEmitter>(Make("StoredMesh"));
    MeshParticleEmitter& readMesh = Add<MeshParticleEmitter>(Make("ReadMesh"));
    mesh.SetMinNormalVelocity(-3e38f);
    mesh.SetMaxNormalVelocity(nan);
    ReadWith<StreamedBinaryRead<false>>(readMesh, WriteStreamedObject(mesh), 0);
    EXPECT_EQ(-kMaxLegacyParticleSetting, readMesh.GetMinNormalVelocity());
    EXPECT_EQ(0.0f, readMesh.GetMaxNormalVelocity());

    WorldParticleCollider& collider = Add<WorldParticleCollider>(Make("StoredCollider"));
    WorldParticleCollider& readCollider = Add<WorldParticleCollider>(Make("ReadCollider"));
    collider.SetBounceFactor(3e38f);
    collider.SetMinKillVelocity(nan);
    collider.SetCollisionEnergyLoss(0.25f);
    ReadWith<StreamedBinaryRead<false>>(readCollider, WriteStreamedObject(collider), 0);
    EXPECT_EQ(kMaxLegacyParticleSetting, readCollider.GetBounceFactor());
    EXPECT_EQ(0.0f, readCollider.GetMinKillVelocity());
    EXPECT_EQ(0.25f, readCollider.GetCollisionEnergyLoss());
}

// The rows differ in bit 0x20 alone. With it, 0x21 gains 0xFFFF0000 and becomes 0xFFFF0021;
// without it, 0x01 stays as it is.
TEST_F(StoredForms, AVersionOneLayerMaskGainsTheUpperLayers)
{
    WorldParticleCollider& collider = Add<WorldParticleCollider>(Make("Old"));
    struct Row { uint32_t stored, expected; };
    for (const Row& row : {Row{0x21u, 0xFFFF0021u}, Row{0x01u, 0x01u}})
    {
        collider.SetCollidesWith(row.stored);
        const Bytes bytes = WriteStreamedObject(collider);
        TypeTree older = TypeTreeOf(collider);
        // This conversion hangs on the version of the field's node, not of the class as with the
        // emitter's velocity share.
        for (TypeTree& child : older.m_Children)
            if (child.m_Name == "m_CollidesWith")
                child.m_Version = 1;
        // A new target for each row keeps the previous row's mask from hiding a failed read.
        WorldParticleCollider& loaded = Add<WorldParticleCollider>(Make("Loaded"));
        SafeReadWith(loaded, older, bytes, 0);
        EXPECT_EQ(row.expected, loaded.GetCollidesWith()) << row.stored;
    }
}
