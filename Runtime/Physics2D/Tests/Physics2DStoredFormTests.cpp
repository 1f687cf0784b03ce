// Stored forms of the 2D physics classes: field names, types, flags and
// alignment of the type trees, byte-exact round trips through every reader
// in both byte orders, the renamed settings field and the layer matrix's
// length.
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/Physics2DMaterial.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics2D/SpringJoint2D.h"
#include "Runtime/Physics2D/WheelJoint2D.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace physics2d_test;

namespace
{
// One expected node of a type tree. The flags are compared as a subset, so extra bits in the real
// tree pass and a 0 here checks nothing.
struct Field
{
    const char* name;
    const char* type;
    std::uint32_t flags; // the bits that must be set
};

// One row of the table that drives the type tree and round trip tests. A class whose stored layout
// changes needs its fields, byteSize, references and version updated together.
struct StoredClass
{
    const char* className;
    // Makes an object with values other than the defaults.
    std::function<Object*(Physics2DTest&)> make;
    std::vector<Field> fields; // after the base classes' fields
    size_t byteSize;
    int references; // the object references remapping visits
    int version = 1;
};

// Counts the references it is shown and keeps each.
class CountingRemap : public ReferenceRemapFunction
{
public:
    // Returning the ID unchanged lets the caller check that a remapping pass leaves the object's
    // bytes as they were.
    int GenerateInstanceID(int instanceID, int) override
    {
        ++count;
        return instanceID;
    }
    int count = 0;
};

class StoredForms : public Physics2DTest
{
protected:
    // Builds the expectations for each class. The byteSize sums are written term by term in stored
    // order, so a mismatch can be traced to a field. No maker assigns an object reference, so the
    // reference counts include references that are unset.
    std::vector<StoredClass> Classes()
    {
        // For the settings, 8 + 8 + 8 covers gravity, the material reference and two ints; then
        // come eleven floats, three bools padded to 4 bytes, the matrix's 4-byte count and 32
        // masks of 4 bytes: 204 bytes in all.
        return {
            {"Physics2DSettings",
             [](Physics2DTest& test) -> Object* {
                 Physics2DSettings* s = test.Produce<Physics2DSettings>();
                 s->SetGravity(Vector2f(1.5f, -20.0f));
                 s->SetVelocityIterations(12);
                 s->SetTimeToSleep(0.25f);
                 s->SetChangeStopsCallbacks(true);
                 s->IgnoreLayerCollision(3, 5, true);
                 return s;
             },
             {{"m_Gravity", "Vector2f", 0x200000}, {"m_DefaultMaterial", "PPtr<PhysicsMaterial2D>", 0},
              {"m_VelocityIterations", "int", 0}, {"m_PositionIterations", "int", 0},
              {"m_VelocityThreshold", "float", 0}, {"m_MaxLinearCorrection", "float", 0},
              {"m_MaxAngularCorrection", "float", 0}, {"m_MaxTranslationSpeed", "float", 0},
              {"m_MaxRotationSpeed", "float", 0}, {"m_MinPenetrationForPenalty", "float", 0},
              {"m_BaumgarteScale", "float", 0}, {"m_BaumgarteTimeOfImpactScale", "float", 0},
              {"m_TimeToSleep", "float", 0}, {"m_LinearSleepTolerance", "float", 0},
              {"m_AngularSleepTolerance", "float", 0}, {"m_RaycastsHitTriggers", "bool", 0},
              {"m_RaycastsStartInColliders", "bool", 0}, {"m_ChangeStopsCallbacks", "bool", 0x4000},
              {"m_LayerCollisionMatrix", "vector", 0}},
             8 + 8 + 8 + 11 * 4 + 4 + 4 + 32 * 4, 1},
            {"Rigidbody2D",
             [](Physics2DTest& test) -> Object* {
                 // 8 bytes of base fields, four floats, then two bools and three UInt8 values:
                 // those 5 bytes are padded to 8, which makes 32. The single reference lies in the
                 // base fields, as none of the listed fields is one.
                 Rigidbody2D* r = test.Produce<Rigidbody2D>();
                 r->SetMass(3.0f);
                 r->SetDrag(0.5f);
                 r->SetGravityScale(-2.0f);
                 r->SetIsKinematic(true);
                 r->SetInterpolation(kExtrapolate);
                 r->SetSleepMode(kStartAsleep);
                 r->SetCollisionDetectionMode(kContinuousCollision);
                 return r;
             },
             {{"m_Mass", "float", 0}, {"m_LinearDrag", "float", 0}, {"m_AngularDrag", "float", 0},
              {"m_GravityScale", "float", 0}, {"m_FixedAngle", "bool", 0}, {"m_IsKinematic", "bool", 0},
              {"m_Interpolate", "UInt8", 0}, {"m_SleepingMode", "UInt8", 0}, {"m_CollisionDetection", "UInt8", 0x4000}},
             8 + 16 + 8, 1},
            {"CircleCollider2D",
             [](Physics2DTest& test) -> Object* {
                 // Colliders start with 8 + 4 bytes of base fields, then the 8-byte material
                 // reference and the trigger bool padded to 4. The radius and center bring the
                 // total to 36. The two references are the one in the base fields and the
                 // material.
                 CircleCollider2D* c = test.Produce<CircleCollider2D>();
                 c->SetIsTrigger(true);
                 c->SetRadius(2.5f);
                 c->SetCenter(Vector2f(1, -1));
                 return c;
             },
             {{"m_Material", "PPtr<PhysicsMaterial2D>", 0}, {"m_IsTrigger", "bool", 0x4000},
              {"m_Radius", "float", 0}, {"m_Center", "Vector2f", 0x200000}},
             8 + 4 + 8 + 4 + 4 + 8, 2},
            {"BoxCollider2D",
             [](Physics2DTest& test) -> Object* {
                 // Same 24-byte start as the circle, followed by two vectors of 8 bytes: 40.
                 BoxCollider2D* b = test.Produce<BoxCollider2D>();
                 b->SetSize(Vector2f(2, 3));
                 b->SetCenter(Vector2f(0.5f, 0.25f));
                 return b;
             },
             {{"m_Material", "PPtr<PhysicsMaterial2D>", 0}, {"m_IsTrigger", "bool", 0x4000},
              {"m_Size", "Vector2f", 0x200000}, {"m_Center", "Vector2f", 0x200000}},
             8 + 4 + 8 + 4 + 8 + 8, 2},
            {"PolygonCollider2D",
             [](Physics2DTest& test) -> Object* {
                 PolygonCollider2D* p = test.Produce<PolygonCollider2D>();
                 // Growing to two paths keeps the first path, which the size below counts with
                 // five points. The second is filled with three, so the paths differ in length and
                 // a reader that mixes up their counts is noticed.
                 p->GetPolyForEditing().SetPathCount(2);
                 const std::vector<Vector2f> second = {{0, 0}, {1, 0}, {0.5f, 2}};
                 // After the 24 bytes shared by the colliders come a path count of 4 bytes, then 4
                 // + 5 * 8 = 44 for path 0 and 4 + 3 * 8 = 28 for path 1: 100 in all.
                 p->GetPolyForEditing().SetPath(1, second);
                 return p;
             },
             {{"m_Material", "PPtr<PhysicsMaterial2D>", 0}, {"m_IsTrigger", "bool", 0x4000}, {"m_Poly", "Polygon2D", 0}},
             8 + 4 + 8 + 4 + 4 + (4 + 5 * 8) + (4 + 3 * 8), 2},
            {"EdgeCollider2D",
             [](Physics2DTest& test) -> Object* {
                 EdgeCollider2D* e = test.Produce<EdgeCollider2D>();
                 const Vector2f points[] = {{0, 0}, {1, 2}, {3, -1}};
                 // The points are stored as a 4-byte count and 8 bytes each, so three points add
                 // 28 to the shared 24 and give 52.
                 e->SetPoints(points, 3);
                 return e;
             },
             {{"m_Material", "PPtr<PhysicsMaterial2D>", 0}, {"m_IsTrigger", "bool", 0x4000}, {"m_Points", "vector", 0}},
             8 + 4 + 8 + 4 + 4 + 3 * 8, 2},
            {"SpringJoint2D",
             [](Physics2DTest& test) -> Object* {
                 // Joints share their first 40 bytes: 8 + 4 of base fields, the collide bool
                 // padded to 4, the 8-byte body reference and two anchors of 8. This row lists
                 // those joint fields too; the other joints list just what follows them. Three
                 // floats make it 52 here.
                 SpringJoint2D* j = test.Produce<SpringJoint2D>();
                 j->SetCollideConnected(true);
                 j->SetAnchor(Vector2f(1, 2));
                 j->SetConnectedAnchor(Vector2f(-3, 4));
                 j->SetDistance(2.5f);
                 j->SetDampingRatio(0.5f);
                 j->SetFrequency(3);
                 return j;
             },
             {{"m_CollideConnected", "bool", 0x4000}, {"m_ConnectedRigidBody", "PPtr<Rigidbody2D>", 0},
              {"m_Anchor", "Vector2f", 0x200000}, {"m_ConnectedAnchor", "Vector2f", 0x200000},
              {"m_Distance", "float", 0}, {"m_DampingRatio", "float", 0}, {"m_Frequency", "float", 0}},
             8 + 4 + 4 + 8 + 16 + 12, 2},
            {"DistanceJoint2D",
             [](Physics2DTest& test) -> Object* {
                 // The distance sits at offset 40, right behind the shared joint fields, and the
                 // padded bool brings the size to 48.
                 DistanceJoint2D* j = test.Produce<DistanceJoint2D>();
                 j->SetDistance(4);
                 j->SetMaxDistanceOnly(true);
                 return j;
             },
             {{"m_Distance", "float", 0}, {"m_MaxDistanceOnly", "bool", 0x4000}}, 8 + 4 + 4 + 8 + 16 + 8, 2},
            {"HingeJoint2D",
             [](Physics2DTest& test) -> Object* {
                 HingeJoint2D* j = test.Produce<HingeJoint2D>();
                 JointMotor2D motor;
                 motor.m_MotorSpeed = 45;
                 motor.m_MaximumMotorForce = 20;
                 j->SetMotor(motor);
                 // The stored type name is JointAngleLimit2D, without the s of this C++ struct,
                 // while the slider's JointTranslationLimits2D keeps it. Stored names must match
                 // as written in the table.
                 JointAngleLimits2D limits;
                 limits.m_LowerAngle = -30;
                 limits.m_UpperAngle = 60;
                 j->SetLimits(limits);
                 return j;
             },
             {{"m_UseMotor", "bool", 0x4000}, {"m_Motor", "JointMotor2D", 0}, {"m_UseLimits", "bool", 0x4000},
              {"m_AngleLimits", "JointAngleLimit2D", 0}},
             8 + 4 + 4 + 8 + 16 + 4 + 8 + 4 + 8, 2},
            {"SliderJoint2D",
             [](Physics2DTest& test) -> Object* {
                 // The one class here stored at version 2, given as the row's last value. Trees
                 // marked version 1 take the angle conversion tested further down.
                 SliderJoint2D* j = test.Produce<SliderJoint2D>();
                 j->SetAngle(30);
                 j->SetMotor(JointMotor2D());
                 JointTranslationLimits2D limits;
                 limits.m_LowerTranslation = -1;
                 limits.m_UpperTranslation = 2;
                 j->SetLimits(limits);
                 return j;
             },
             {{"m_Angle", "float", 0}, {"m_UseMotor", "bool", 0x4000}, {"m_Motor", "JointMotor2D", 0},
              {"m_UseLimits", "bool", 0x4000}, {"m_TranslationLimits", "JointTranslationLimits2D", 0}},
             8 + 4 + 4 + 8 + 16 + 4 + 4 + 8 + 4 + 8, 2, 2},
            {"WheelJoint2D",
             [](Physics2DTest& test) -> Object* {
                 WheelJoint2D* j = test.Produce<WheelJoint2D>();
                 // A suspension is stored as three floats, 12 bytes, with the angle last. With the
                 // padded bool and the 8-byte motor after the shared 40 bytes, the wheel comes to
                 // 64.
                 JointSuspension2D suspension;
                 suspension.m_Angle = 45;
                 j->SetSuspension(suspension);
                 j->SetUseMotor(true);
                 return j;
             },
             {{"m_Suspension", "JointSuspension2D", 0}, {"m_UseMotor", "bool", 0x4000}, {"m_Motor", "JointMotor2D", 0}},
             8 + 4 + 4 + 8 + 16 + 12 + 4 + 8, 2},
            {"PhysicsMaterial2D",
             [](Physics2DTest& test) -> Object* {
                 // No base reference precedes the name, so the size is the 4-byte string length,
                 // the 3 letters of "Ice" padded to 4, and two floats: 16. A longer name would
                 // change the expected size.
                 PhysicsMaterial2D* m = test.Produce<PhysicsMaterial2D>();
                 m->SetName("Ice");
                 m->SetFriction(0.05f);
                 m->SetBounciness(0.75f);
                 return m;
             },
             {{"friction", "float", 0x800}, {"bounciness", "float", 0x800}},
             4 + 4 + 4 + 4, 0},
        };
    }
};
} // namespace

TEST_F(StoredForms, TypeTreesNameTheFieldsInOrderWithTheirFlags)
{
    // A failed ASSERT leaves the whole test, so the classes after it in the table go unchecked in
    // that run.
    for (const StoredClass& stored : Classes())
    {
        SCOPED_TRACE(stored.className);
        Object* object = stored.make(*this);
        const TypeTree tree = TypeTreeOf(*object);
        EXPECT_EQ("Base", tree.m_Name);
        EXPECT_EQ(stored.className, tree.m_Type);
        EXPECT_EQ(stored.version, tree.m_Version);
        // Pointers into the tree's children, valid as long as tree itself stays unmodified in this
        // iteration.
        std::vector<const TypeTree*> own;
        for (const TypeTree& child : tree.m_Children)
            own.push_back(&child);
        // Guards the erase below: with fewer children than expected fields, end() minus the count
        // would point before begin().
        ASSERT_GE(own.size(), stored.fields.size());
        // Keeps just the trailing children, which drops those of the base classes without having
        // to name them. DistanceJoint2D lists two fields, so its last two children are compared.
        own.erase(own.begin(), own.end() - long(stored.fields.size()));
        for (size_t i = 0; i < stored.fields.size(); ++i)
        {
            EXPECT_EQ(stored.fields[i].name, own[i]->m_Name) << i;
            EXPECT_EQ(stored.fields[i].type, own[i]->m_Type) << stored.fields[i].name;
            // Masking with the expected bits ignores other flags the node may carry; an expected
            // 0x4000 passes if that bit is set, whatever else is.
            EXPECT_EQ(stored.fields[i].flags, own[i]->m_MetaFlag & stored.fields[i].flags) << stored.fields[i].name;
        }
        EXPECT_EQ(stored.byteSize, WriteStreamedObject(*object).size());
    }
}

TEST_F(StoredForms, EveryReaderGivesBackTheSameBytes)
{
    for (const StoredClass& stored : Classes())
    {
        SCOPED_TRACE(stored.className);
        // The original holds values other than the defaults, so a reader that skips one of them
        // leaves a default in the copy and the bytes differ.
        Object* original = stored.make(*this);
        const Bytes native = WriteStreamedObject(*original);
        const TypeTree tree = TypeTreeOf(*original);
        const Bytes swapped = Swapped(tree, native);
        // If swapping changed nothing, the two swapped reads would prove no more than the native
        // ones.
        ASSERT_NE(native, swapped);

        struct Read
        {
            const char* name;
            std::function<void(Object&)> read;
        };
        // Two readers, each in both byte orders. The streamed ones take the byte order as a
        // template argument as well as a flag, and the two must agree; the type tree reader gets
        // just the flag.
        const Read reads[] = {
            {"streamed", [&](Object& o) { ReadWith<StreamedBinaryRead<false>>(o, native, 0); }},
            {"streamed, swapped", [&](Object& o) { ReadWith<StreamedBinaryRead<true>>(o, swapped, kSwapEndianess); }},
            {"by type tree", [&](Object& o) { SafeReadWith(o, tree, native, 0); }},
            {"by type tree, swapped", [&](Object& o) { SafeReadWith(o, tree, swapped, kSwapEndianess); }},
        };
        for (const Read& read : reads)
        {
            // Created from the class ID, so the loop needs no knowledge of the concrete type. Each
            // reader gets a fresh object, or values left by the previous one could hide a field it
            // fails to read.
            Object* copy = Object::Produce(original->GetClassID(), 0, kMemBaseObject, kCreateObjectDefault);
            read.read(*copy);
            // Compared by writing the copy in native order, also after a swapped read, so one
            // expected byte string serves all four.
            EXPECT_EQ(native, WriteStreamedObject(*copy)) << read.name;
        }

        // The functor hands back the IDs it is given, so this pass can count the references while
        // leaving the object intact for the byte comparison after it.
        CountingRemap counting;
        RemapPPtrTransfer remap(0, true);
        remap.SetGenerateIDFunctor(&counting);
        original->VirtualRedirectTransfer(remap);
        EXPECT_EQ(stored.references, counting.count);
        EXPECT_EQ(native, WriteStreamedObject(*original)) << "remapping changes no value";
    }
}

TEST_F(StoredForms, AnOlderSettingsFileReadsTheDeletedFlagAsTheChangedOne)
{
    settings->SetChangeStopsCallbacks(true);
    const Bytes bytes = WriteStreamedObject(*settings);
    // Only the name in the tree copy changes. The bytes stay the same, so the value can arrive
    // only if the reader maps the old name to the new field.
    TypeTree older = TypeTreeOf(*settings);
    for (TypeTree& child : older.m_Children)
        if (child.m_Name == "m_ChangeStopsCallbacks")
            child.m_Name = "m_DeleteStopsCallbacks";

    Physics2DSettings* loaded = Produce<Physics2DSettings>();
    // The new object has to start with false; otherwise the true expected at the end could be its
    // default and not the stored value.
    ASSERT_FALSE(loaded->GetChangeStopsCallbacks());
    SafeReadWith(*loaded, older, bytes, 0);
    EXPECT_TRUE(loaded->GetChangeStopsCallbacks());
}

TEST_F(StoredForms, TheLayerMatrixAlwaysHoldsThirtyTwoMasks)
{
    const Bytes full = WriteStreamedObject(*settings);
    // The matrix is the last field, so its start is found from the end: 204 - 4 - 128 = 72. A
    // field stored after it would break this.
    const size_t matrixAt = full.size() - 4 - 32 * 4;
    // Rebuilds the stream with the first 72 bytes untouched and a matrix of the given length.
    // Three masks, for example, give 72 + 4 + 12 = 88 bytes. Count and masks are copied in the
    // machine's own order, as the unswapped reader expects.
    auto withMatrix = [&](const std::vector<std::uint32_t>& masks) {
        Bytes bytes(full.begin(), full.begin() + long(matrixAt));
        const std::uint32_t count = std::uint32_t(masks.size());
        bytes.insert(bytes.end(), reinterpret_cast<const std::uint8_t*>(&count),
                     reinterpret_cast<const std::uint8_t*>(&count) + 4);
        for (std::uint32_t mask : masks)
            bytes.insert(bytes.end(), reinterpret_cast<const std::uint8_t*>(&mask),
                         reinterpret_cast<const std::uint8_t*>(&mask) + 4);
        return bytes;
    };

    struct Row
    {
        size_t storedCount;
        const char* what;
    };
    // Lengths below, at none of and above the 32 entries. Missing entries are filled with all bits
    // set, so 3 stored masks leave 29 full ones; of 40 stored masks the first 32 are kept.
    for (const Row& row : {Row{0, "empty"}, Row{3, "short"}, Row{40, "long"}})
    {
        std::vector<std::uint32_t> masks(row.storedCount);
        // Each mask differs from the others and from the 0xFFFFFFFF filler, so a shifted or
        // wrongly filled entry shows up.
        for (size_t i = 0; i < masks.size(); ++i)
            masks[i] = 0x1000u + std::uint32_t(i);
        // A new object for each row keeps masks from the previous row out of the result.
        Physics2DSettings* loaded = Produce<Physics2DSettings>();
        ReadWith<StreamedBinaryRead<false>>(*loaded, withMatrix(masks), 0);
        const std::vector<UInt32>& matrix = loaded->GetLayerCollisionMatrix();
        // Must stop the test on failure, because the loop below indexes 32 entries.
        ASSERT_EQ(32u, matrix.size()) << row.what;
        for (size_t i = 0; i < 32; ++i)
            EXPECT_EQ(i < row.storedCount ? 0x1000u + i : 0xFFFFFFFFu, matrix[i]) << row.what << " entry " << i;
    }
}

namespace
{
// Finds a direct child by name, without descending further, and returns null if there is none. The
// pointer goes into the node's own child list, so adding or erasing siblings can invalidate it.
TypeTree* MutableChild(TypeTree& node, const char* name)
{
    for (TypeTree& child : node.m_Children)
        if (child.m_Name == name)
            return &child;
    return nullptr;
}

// Adds the float's 4 bytes in the machine's own order, so the result suits the unswapped readers
// only.
void AppendFloat(Bytes& bytes, float value)
{
    const std::uint8_t* at = reinterpret_cast<const std::uint8_t*>(&value);
    bytes.insert(bytes.end(), at, at + 4);
}
} // namespace

TEST_F(StoredForms, OlderSliderAnglesWereMeasuredFromTheYAxis)
{
    SliderJoint2D* slider = Produce<SliderJoint2D>();
    const Bytes bytes = WriteStreamedObject(*slider);
    TypeTree older = TypeTreeOf(*slider);
    // The version is all that differs from the current tree. The stored angle is 0, and the 90
    // expected below is the conversion from the Y axis: 0 + 90.
    older.m_Version = 1;
    SliderJoint2D* loaded = Produce<SliderJoint2D>();
    SafeReadWith(*loaded, older, bytes, 0);
    EXPECT_EQ(90.0f, loaded->GetAngle());
    // The counterpart: the same bytes with the unmodified tree must stay at 0, so the conversion
    // depends on the version and is not applied to each load.
    SliderJoint2D* current = Produce<SliderJoint2D>();
    SafeReadWith(*current, TypeTreeOf(*slider), bytes, 0);
    EXPECT_EQ(0.0f, current->GetAngle()) << "a current file is read unchanged";
}

TEST_F(StoredForms, OlderSuspensionsStoredTheirAxisAsAVector)
{
    WheelJoint2D* wheel = Produce<WheelJoint2D>();
    const Bytes current = WriteStreamedObject(*wheel);
    const TypeTree tree = TypeTreeOf(*wheel);
    // The suspension's angle is its last float, right after the anchors.
    const size_t angleAt = 8 + 4 + 4 + 8 + 16 + 8;
    struct Row
    {
        const char* what;
        bool withAxis;
        Vector2f axis;
        float angle;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // The axis turns into its direction in degrees: (0, 1) points along Y and gives 90, (-1, 0)
    // gives 180. A non-finite axis gives 90, while a tree with no axis at all gives 0.
    for (const Row& row : {Row{"axis (0, 1)", true, Vector2f(0, 1), 90.0f}, Row{"axis (-1, 0)", true, Vector2f(-1, 0), 180.0f},
                           Row{"non-finite axis", true, Vector2f(inf, 0), 90.0f}, Row{"no axis", false, Vector2f(0, 0), 0.0f}})
    {
        SCOPED_TRACE(row.what);
        // Copied for each row, because the edits below replace or remove one of its nodes.
        TypeTree older = tree;
        TypeTree* suspension = MutableChild(older, "m_Suspension");
        ASSERT_NE(nullptr, suspension);
        suspension->m_Version = 1;
        // Takes the 48 bytes up to the angle; the row's axis, if it has one, is appended next.
        Bytes bytes(current.begin(), current.begin() + long(angleAt));
        auto angle = std::find_if(suspension->m_Children.begin(), suspension->m_Children.end(),
                                  [](const TypeTree& child) { return child.m_Name == "m_Angle"; });
        ASSERT_NE(suspension->m_Children.end(), angle);
        if (row.withAxis)
        {
            // Borrows the node of an existing Vector2f, since its children and sizes already
            // describe two floats, and renames it. It then takes the angle's place in the child
            // list.
            TypeTree axis = *Child(older, "m_Anchor");
            axis.m_Name = "m_LocalAxis";
            *angle = axis;
            // Damping and frequency at 4 bytes each plus the 8-byte axis. The size must agree with
            // the bytes appended here.
            suspension->m_ByteSize = 16;
            AppendFloat(bytes, row.axis.x);
            AppendFloat(bytes, row.axis.y);
        }
        else
        {
            // Leaves two floats, hence the size of 8 below. The iterator is invalid after this and
            // is not used again.
            suspension->m_Children.erase(angle);
            suspension->m_ByteSize = 8;
        }
        // Skips the 4 bytes of the current angle and copies the rest, the 12 bytes of bool and
        // motor. The stream is then 48 + 8 + 12 = 68 bytes with an axis and 60 without.
        bytes.insert(bytes.end(), current.begin() + long(angleAt) + 4, current.end());

        WheelJoint2D* loaded = Produce<WheelJoint2D>();
        SafeReadWith(*loaded, older, bytes, 0);
        // The angle is derived from a vector, so small rounding is allowed.
        EXPECT_NEAR(row.angle, loaded->GetSuspension().m_Angle, 1e-4f);
        EXPECT_EQ(2.0f, loaded->GetSuspension().m_Frequency) << "the fields around it still read";
        // The motor is stored behind the replaced field, so a correct force shows that the reader
        // moved past the axis by the right number of bytes.
        EXPECT_EQ(10000.0f, loaded->GetMotor().m_MaximumMotorForce);
    }
}

TEST_F(StoredForms, LoadedJointValuesAreMadeConsistent)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    HingeJoint2D* hinge = Produce<HingeJoint2D>();
    // One bad component discards the whole vector: (NaN, 1) is expected to end as (0, 0), not (0,
    // 1).
    hinge->SetAnchor(Vector2f(nan, 1));
    hinge->SetConnectedAnchor(Vector2f(2, std::numeric_limits<float>::infinity()));
    hinge->CheckConsistency();
    EXPECT_EQ(Vector2f(0, 0), hinge->GetAnchor());
    EXPECT_EQ(Vector2f(0, 0), hinge->GetConnectedAnchor());

    DistanceJoint2D* distance = Produce<DistanceJoint2D>();
    Bytes bytes = WriteStreamedObject(*distance);
    const float zero = 0.0f;
    // Offset 40 is the end of the fields shared by the joints: 8 + 4 + 4 + 8 + 16.
    std::memcpy(bytes.data() + 40, &zero, 4); // m_Distance
    // ReadWith runs the transfer alone, so the stored 0 is still there afterwards. The explicit
    // CheckConsistency is what raises it to 0.005.
    ReadWith<StreamedBinaryRead<false>>(*distance, bytes, 0);
    EXPECT_EQ(0.0f, distance->GetDistance());
    distance->CheckConsistency();
    EXPECT_EQ(0.005f, distance->GetDistance());
}

// An unchecked downcast: the maker and the getter in a table row must name the same joint class.
template<class T>
T& As(Joint2D& joint)
{
    return static_cast<T&>(joint);
}

// A stored NaN would reach the solver as a length, a frequency or a motor
// speed (b2Clamp sends NaN to its upper bound, a motor at full force): the
// check gives each field its default. The fields are found by a marker value
// written through the setters.
TEST_F(StoredForms, LoadedNaNJointValuesTakeTheirDefaults)
{
    // One field of one joint: how to make the joint, the value that locates the field in its
    // bytes, how to read it back, and what the check must put in place of NaN.
    struct Row
    {
        const char* what;
        std::function<Joint2D*(Physics2DTest&)> make;
        float marker;
        std::function<float(Joint2D&)> get;
        float expected;
    };
    // The marker values can be held exactly by a float, so the bytes can later be compared with
    // ==.
    auto motor = [](float speed, float force) {
        JointMotor2D m;
        m.m_MotorSpeed = speed;
        m.m_MaximumMotorForce = force;
        return m;
    };
    // Within one joint each marker differs from the others, because the search below must match a
    // single field.
    auto hinge = [&](Physics2DTest& t) -> Joint2D* {
        HingeJoint2D* j = t.Produce<HingeJoint2D>();
        j->SetMotor(motor(123.25f, 456.5f));
        JointAngleLimits2D limits;
        limits.m_LowerAngle = 11.5f;
        limits.m_UpperAngle = 22.5f;
        j->SetLimits(limits);
        return j;
    };
    // The lower limit of 1.5 matters beyond its own row: it is also the result expected when the
    // upper limit is NaN.
    auto slider = [&](Physics2DTest& t) -> Joint2D* {
        SliderJoint2D* j = t.Produce<SliderJoint2D>();
        j->SetAngle(33.5f);
        j->SetMotor(motor(123.25f, 456.5f));
        JointTranslationLimits2D limits;
        limits.m_LowerTranslation = 1.5f;
        limits.m_UpperTranslation = 2.5f;
        j->SetLimits(limits);
        return j;
    };
    // Fills the suspension and motor with distinct markers, so all five wheel rows can share this
    // maker.
    auto wheel = [&](Physics2DTest& t) -> Joint2D* {
        WheelJoint2D* j = t.Produce<WheelJoint2D>();
        j->SetMotor(motor(123.25f, 456.5f));
        JointSuspension2D suspension;
        suspension.m_DampingRatio = 0.375f;
        suspension.m_Frequency = 7.5f;
        suspension.m_Angle = 45.5f;
        j->SetSuspension(suspension);
        return j;
    };
    auto spring = [](Physics2DTest& t) -> Joint2D* {
        SpringJoint2D* j = t.Produce<SpringJoint2D>();
        j->SetDistance(123.25f);
        j->SetDampingRatio(0.375f);
        j->SetFrequency(7.5f);
        return j;
    };
    auto distance = [](Physics2DTest& t) -> Joint2D* {
        DistanceJoint2D* j = t.Produce<DistanceJoint2D>();
        j->SetDistance(123.25f);
        return j;
    };
    // Defaults belong to the class, not to the kind of field: damping returns to 0.7 on a wheel
    // but to 0 on a spring, and frequency to 2 and 1. The slider's upper limit ends at 1.5, equal
    // to the intact lower limit, while a NaN lower limit becomes 0.
    const Row rows[] = {
        {"hinge motor speed", hinge, 123.25f, [](Joint2D& j) { return As<HingeJoint2D>(j).GetMotor().m_MotorSpeed; }, 0.0f},
        {"hinge motor force", hinge, 456.5f, [](Joint2D& j) { return As<HingeJoint2D>(j).GetMotor().m_MaximumMotorForce; }, 10000.0f},
        {"hinge lower limit", hinge, 11.5f, [](Joint2D& j) { return As<HingeJoint2D>(j).GetLimits().m_LowerAngle; }, 0.0f},
        {"hinge upper limit", hinge, 22.5f, [](Joint2D& j) { return As<HingeJoint2D>(j).GetLimits().m_UpperAngle; }, 359.0f},
        {"slider angle", slider, 33.5f, [](Joint2D& j) { return As<SliderJoint2D>(j).GetAngle(); }, 0.0f},
        {"slider motor speed", slider, 123.25f, [](Joint2D& j) { return As<SliderJoint2D>(j).GetMotor().m_MotorSpeed; }, 0.0f},
        {"slider lower limit", slider, 1.5f, [](Joint2D& j) { return As<SliderJoint2D>(j).GetLimits().m_LowerTranslation; }, 0.0f},
        {"slider upper limit", slider, 2.5f, [](Joint2D& j) { return As<SliderJoint2D>(j).GetLimits().m_UpperTranslation; }, 1.5f},
        {"wheel damping", wheel, 0.375f, [](Joint2D& j) { return As<WheelJoint2D>(j).GetSuspension().m_DampingRatio; }, 0.7f},
        {"wheel frequency", wheel, 7.5f, [](Joint2D& j) { return As<WheelJoint2D>(j).GetSuspension().m_Frequency; }, 2.0f},
        {"wheel angle", wheel, 45.5f, [](Joint2D& j) { return As<WheelJoint2D>(j).GetSuspension().m_Angle; }, 90.0f},
        {"wheel motor speed", wheel, 123.25f, [](Joint2D& j) { return As<WheelJoint2D>(j).GetMotor().m_MotorSpeed; }, 0.0f},
        {"wheel motor force", wheel, 456.5f, [](Joint2D& j) { return As<WheelJoint2D>(j).GetMotor().m_MaximumMotorForce; }, 10000.0f},
        {"spring distance", spring, 123.25f,
         [](Joint2D& j) { return As<SpringJoint2D>(j).GetDistance(); }, 1.0f},
        {"spring damping", spring, 0.375f,
         [](Joint2D& j) { return As<SpringJoint2D>(j).GetDampingRatio(); }, 0.0f},
        {"spring frequency", spring, 7.5f,
         [](Joint2D& j) { return As<SpringJoint2D>(j).GetFrequency(); }, 1.0f},
        {"distance", distance, 123.25f,
         [](Joint2D& j) { return As<DistanceJoint2D>(j).GetDistance(); }, 1.0f},
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Row& row : rows)
    {
        // A new joint for each row, so just the one field under test is NaN when the check runs.
        Joint2D* joint = row.make(*this);
        Bytes bytes = WriteStreamedObject(*joint);
        int found = 0;
        // Steps by 4 because the joints' fields start on 4-byte boundaries. Adding to at, instead
        // of subtracting from size(), avoids unsigned wraparound on a short buffer.
        for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
        {
            float value;
            std::memcpy(&value, bytes.data() + at, 4);
            if (value == row.marker)
            {
                std::memcpy(bytes.data() + at, &nan, 4);
                ++found;
            }
        }
        // None found would mean that the setter altered the marker; two would mean that another
        // field holds the same value and was spoiled as well.
        ASSERT_EQ(1, found) << row.what;
        ReadWith<StreamedBinaryRead<false>>(*joint, bytes, 0);
        // Shows that the patched bytes belong to the field the getter reads, and that the NaN
        // survives the plain read, so the repair is the work of the check that follows.
        ASSERT_TRUE(std::isnan(row.get(*joint))) << row.what << ": the marker was the field";
        joint->CheckConsistency();
        EXPECT_EQ(row.expected, row.get(*joint)) << row.what;
    }
}

// The material reaches every fixture that uses it.
TEST_F(StoredForms, ALoadedNaNMaterialTakesTheDefaults)
{
    PhysicsMaterial2D* material = Produce<PhysicsMaterial2D>();
    // Both values are exact as floats and differ from the defaults 0.4 and 0, so a field the
    // patching missed would fail the checks below.
    material->SetFriction(0.625f);
    material->SetBounciness(0.125f);
    Bytes bytes = WriteStreamedObject(*material);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
    {
        float value;
        std::memcpy(&value, bytes.data() + at, 4);
        // Both fields are spoiled in the same pass, so a single read and a single check cover
        // them.
        if (value == 0.625f || value == 0.125f)
            std::memcpy(bytes.data() + at, &nan, 4);
    }
    ReadWith<StreamedBinaryRead<false>>(*material, bytes, 0);
    // As with the joints, the check is called by hand after ReadWith, and it has to run before the
    // setters are tried.
    material->CheckConsistency();
    EXPECT_EQ(0.4f, material->GetFriction());
    EXPECT_EQ(0.0f, material->GetBounciness());
    // Unlike an out-of-range finite value, which is clamped, a NaN is refused and leaves the
    // friction as the check set it.
    material->SetFriction(nan);
    material->SetBounciness(-std::numeric_limits<float>::infinity());
    EXPECT_EQ(0.4f, material->GetFriction()) << "the setters keep the old value";
    EXPECT_EQ(0.0f, material->GetBounciness());
}
