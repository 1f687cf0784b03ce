// Stored forms of the 2D physics classes: field names, types, flags and
// alignment of the type trees, byte-exact round trips through every reader
// in both byte orders, the renamed settings field and the layer matrix's
// length.
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

#include "Runtime/Physics2D/Physics2DMaterial.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"

#include <functional>

using namespace physics2d_test;

namespace
{
struct Field
{
    const char* name;
    const char* type;
    std::uint32_t flags; // the bits that must be set
};

struct StoredClass
{
    const char* className;
    // Makes an object with values other than the defaults.
    std::function<Object*(Physics2DTest&)> make;
    std::vector<Field> fields; // after the base classes' fields
    size_t byteSize;
    int references; // the object references remapping visits
};

// Counts the references it is shown and keeps each.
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

class StoredForms : public Physics2DTest
{
protected:
    std::vector<StoredClass> Classes()
    {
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
                 BoxCollider2D* b = test.Produce<BoxCollider2D>();
                 b->SetSize(Vector2f(2, 3));
                 b->SetCenter(Vector2f(0.5f, 0.25f));
                 return b;
             },
             {{"m_Material", "PPtr<PhysicsMaterial2D>", 0}, {"m_IsTrigger", "bool", 0x4000},
              {"m_Size", "Vector2f", 0x200000}, {"m_Center", "Vector2f", 0x200000}},
             8 + 4 + 8 + 4 + 8 + 8, 2},
            {"PhysicsMaterial2D",
             [](Physics2DTest& test) -> Object* {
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
    for (const StoredClass& stored : Classes())
    {
        SCOPED_TRACE(stored.className);
        Object* object = stored.make(*this);
        const TypeTree tree = TypeTreeOf(*object);
        EXPECT_EQ("Base", tree.m_Name);
        EXPECT_EQ(stored.className, tree.m_Type);
        EXPECT_EQ(1, tree.m_Version);
        std::vector<const TypeTree*> own;
        for (const TypeTree& child : tree.m_Children)
            own.push_back(&child);
        ASSERT_GE(own.size(), stored.fields.size());
        own.erase(own.begin(), own.end() - long(stored.fields.size()));
        for (size_t i = 0; i < stored.fields.size(); ++i)
        {
            EXPECT_EQ(stored.fields[i].name, own[i]->m_Name) << i;
            EXPECT_EQ(stored.fields[i].type, own[i]->m_Type) << stored.fields[i].name;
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
        Object* original = stored.make(*this);
        const Bytes native = WriteStreamedObject(*original);
        const TypeTree tree = TypeTreeOf(*original);
        const Bytes swapped = Swapped(tree, native);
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
            Object* copy = Object::Produce(original->GetClassID(), 0, kMemBaseObject, kCreateObjectDefault);
            read.read(*copy);
            EXPECT_EQ(native, WriteStreamedObject(*copy)) << read.name;
        }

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
    TypeTree older = TypeTreeOf(*settings);
    for (TypeTree& child : older.m_Children)
        if (child.m_Name == "m_ChangeStopsCallbacks")
            child.m_Name = "m_DeleteStopsCallbacks";

    Physics2DSettings* loaded = Produce<Physics2DSettings>();
    ASSERT_FALSE(loaded->GetChangeStopsCallbacks());
    SafeReadWith(*loaded, older, bytes, 0);
    EXPECT_TRUE(loaded->GetChangeStopsCallbacks());
}

TEST_F(StoredForms, TheLayerMatrixAlwaysHoldsThirtyTwoMasks)
{
    const Bytes full = WriteStreamedObject(*settings);
    const size_t matrixAt = full.size() - 4 - 32 * 4;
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
    for (const Row& row : {Row{0, "empty"}, Row{3, "short"}, Row{40, "long"}})
    {
        std::vector<std::uint32_t> masks(row.storedCount);
        for (size_t i = 0; i < masks.size(); ++i)
            masks[i] = 0x1000u + std::uint32_t(i);
        Physics2DSettings* loaded = Produce<Physics2DSettings>();
        ReadWith<StreamedBinaryRead<false>>(*loaded, withMatrix(masks), 0);
        const std::vector<UInt32>& matrix = loaded->GetLayerCollisionMatrix();
        ASSERT_EQ(32u, matrix.size()) << row.what;
        for (size_t i = 0; i < 32; ++i)
            EXPECT_EQ(i < row.storedCount ? 0x1000u + i : 0xFFFFFFFFu, matrix[i]) << row.what << " entry " << i;
    }
}
