// The legacy binder: curve-ID hashes against the system's ELF hash, the
// curve-ID table, property resolution (material attributes, members, blend
// shapes), the bound-curve layout, float writes and the affected roots.
#include "Runtime/Animation/Tests/LegacyAnimationFixture.h"

#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Assets/Material.h"

#include <libelf.h>

#include <cstddef>

using namespace LegacyAnimationTest;

namespace
{
// Gives the tests renderers with materials of their own and curve IDs that are already hashed.
class Binder : public LegacyTest
{
protected:
    // The material count is set before the loop so that the slots exist when SetMaterial fills
    // them. The slots get separate new materials, which lets a test tell them apart by instance
    // ID.
    Renderer& AddRenderer(Tovix::GameObject& go, int materials)
    {
        Renderer* renderer = static_cast<Renderer*>(AddComponent(go, ClassID(MeshRenderer)));
        renderer->SetMaterialCount(materials);
        for (int i = 0; i < materials; ++i)
        {
            Tovix::Material* material = static_cast<Tovix::Material*>(
                Object::Produce(ClassID(Material), 0, kMemBaseObject, kCreateObjectDefault));
            material->Reset();
            renderer->SetMaterial(material, i);
        }
        return *renderer;
    }
    CurveID ID(const char* path, int classID, const char* attribute, MonoScript* script = nullptr)
    {
        CurveID id(path, classID, attribute, script, 0);
        id.CalculateHash();
        return id;
    }
};
} // namespace

// For bytes below 0x80 signed and unsigned char agree, so the two hashes must match. From 0x80 on
// the binder's hash adds a negative number, -128 for 0x80, where the ELF hash adds 128, and the
// results part.
TEST(CurveIDHash, EqualsTheElfHashForAsciiAndDiffersForHighBytes)
{
    for (const char* text : {"", "m_LocalPosition", "Root/Arm/Hand", "blendShape.Smile", "a.b.c.d.e.f.g.h.i.j.k"})
        EXPECT_EQ(std::uint32_t(elf_hash(text)), CurveIDStringHash(text))
            << text;
    for (const char* text : {"\x80", "Arm\xc3\xa9", "\xff\xfe/x"})
        EXPECT_NE(std::uint32_t(elf_hash(text)), CurveIDStringHash(text))
            << "bytes from 0x80 are signed";

    CurveID id("Arm", 4, "m_LocalRotation", nullptr, 0);
    id.CalculateHash();
    // The three parts are joined by XOR, so swapping path and attribute gives the same hash. Equal
    // hashes therefore do not prove equal IDs.
    EXPECT_EQ(CurveIDStringHash("Arm") ^ 4u ^ CurveIDStringHash("m_LocalRotation"), id.hash);
    CurveID empty("", 4, "", nullptr, 0);
    empty.CalculateHash();
    EXPECT_EQ(4u, empty.hash);
}

// InsertCurveIDIntoLookup returns the number an ID got when it was first inserted. Inserting the
// same ID again returns that old number and leaves the table's size alone.
TEST_F(Binder, TheCurveIDTableNumbersIDsInInsertionOrderAndTellsScriptsApart)
{
    CurveIDLookup table;
    AnimationBinder::InitCurveIDLookup(table);
    EXPECT_GE(table.bucket_count(), size_t(AnimationBinder::kCurveIDTableSize));
    // The table reserves two keys to mark free and erased buckets; a real curve ID must not equal
    // either of them.
    EXPECT_EQ(0u, table.empty_key().hash);
    EXPECT_EQ(-1, table.empty_key().classID);
    EXPECT_EQ(1u, table.deleted_key().hash);
    // Only the addresses of these two ints are wanted, as two different script pointers for
    // otherwise equal IDs.
    int scriptA = 0, scriptB = 0;
    EXPECT_EQ(0u, AnimationBinder::InsertCurveIDIntoLookup(table, ID("A", 4, "m_LocalPosition")));
    EXPECT_EQ(1u, AnimationBinder::InsertCurveIDIntoLookup(table, ID("A", 4, "m_LocalRotation")));
    EXPECT_EQ(0u, AnimationBinder::InsertCurveIDIntoLookup(table, ID("A", 4, "m_LocalPosition"))) << "kept";
    const unsigned first =
        AnimationBinder::InsertCurveIDIntoLookup(table, ID("A", 114, "speed", reinterpret_cast<MonoScript*>(&scriptA)));
    const unsigned second =
        AnimationBinder::InsertCurveIDIntoLookup(table, ID("A", 114, "speed", reinterpret_cast<MonoScript*>(&scriptB)));
    EXPECT_NE(first, second) << "same path, attribute and class, other script";
    // Five insertions, one of them a repeat.
    EXPECT_EQ(4u, table.size());
}

TEST_F(Binder, MaterialAttributeRows)
{
    Tovix::GameObject& go = NewObject("Painted");
    Renderer& renderer = AddRenderer(go, 2);
    struct Row
    {
        const char* attribute;
        bool binds;
        int kind, component, materialIndex;
    };
    // The colour rows take components r = 0, g = 1 and a = 3. The texture rows number scale.x,
    // scale.y, offset.x and offset.y from 0 to 3. A leading [n]. selects the material, and without
    // it the index is 0. A missing bracket or dot, or extra letters after the component, refuses
    // the whole attribute.
    const Row rows[] = {
        {"[1]._Color.a", true, 12, 3, 1},      {"_MainTex_ST", true, 11, 0, 0},
        {"_MainTex.offset.y", true, 13, 3, 0}, {"_MainTex.offset.x", true, 13, 2, 0},
        {"_MainTex.scale.x", true, 13, 0, 0},  {"_MainTex.scale.y", true, 13, 1, 0},
        {"_Color.r", true, 12, 0, 0},          {"_Color.g", true, 12, 1, 0},
        {"_Color.rx", false, 0, 0, 0},         {"_Color.q", false, 0, 0, 0},
        {"[2._Color.a", false, 0, 0, 0},       {"[1]_Color", false, 0, 0, 0},
        // Signs and overflowing indices are refused rather than wrapped.
        {"[-1]._Color.a", false, 0, 0, 0},     {"[99999999999]._Color.a", false, 0, 0, 0},
    };
    for (const Row& row : rows)
    {
        void* pointer = nullptr;
        int bindType = -1;
        EXPECT_EQ(row.binds, GetAnimationBinder().CalculateTargetPtr(ClassID(Material), &renderer, row.attribute,
                                                                     &pointer, &bindType))
            << row.attribute;
        if (!row.binds)
        {
            // A refused attribute must write 0 over the -1 set above, not leave the caller's value
            // standing.
            EXPECT_EQ(0, bindType) << row.attribute;
            continue;
        }
        // bindType packs two fields: the kind in the low 4 bits and the component in bits 28 and
        // 29. For [1]._Color.a these are 12 and 3.
        EXPECT_EQ(row.kind, bindType & 0xF) << row.attribute;
        EXPECT_EQ(row.component, (std::uint32_t(bindType) >> 28) & 3u) << row.attribute;
        int index = -1;
        // For materials the pointer slot carries an int index and not an address, so its first
        // bytes are copied out and the pointer is not followed.
        std::memcpy(&index, &pointer, sizeof(int));
        EXPECT_EQ(row.materialIndex, index) << row.attribute;
    }
}

// The first write swaps the shared material for an instance owned by the renderer, and the second
// must find that instance and reuse it. Without the reuse, an animated material would be copied
// again on each write.
TEST_F(Binder, AMaterialWriteGivesTheRendererItsOwnCopyAndIndicesPastTheListWriteNothing)
{
    Tovix::GameObject& go = NewObject("Painted");
    Renderer& renderer = AddRenderer(go, 1);
    const int shared = renderer.GetMaterial(0).GetInstanceID();
    BoundCurveDeprecated bound;
    ASSERT_TRUE(GetAnimationBinder().BindCurve(ID("", ClassID(Material), "_Glow"), bound, go.GetTransform()));
    // The ID names the Material class, yet the bound target is the renderer; the material is
    // reached through its index at write time.
    EXPECT_EQ(static_cast<Object*>(&renderer), bound.targetObject);
    EXPECT_TRUE(AnimationBinder::SetFloatValue(bound, 0.5f));
    EXPECT_NE(shared, renderer.GetMaterial(0).GetInstanceID()) << "the renderer's own instance from then on";
    const int own = renderer.GetMaterial(0).GetInstanceID();
    EXPECT_TRUE(AnimationBinder::SetFloatValue(bound, 0.75f));
    EXPECT_EQ(own, renderer.GetMaterial(0).GetInstanceID());

    // Binding does not compare the index with the list, so [3] binds on a renderer with one
    // material. The write is where it fails, by returning false.
    ASSERT_TRUE(GetAnimationBinder().BindCurve(ID("", ClassID(Material), "[3]._Glow"), bound, go.GetTransform()));
    EXPECT_FALSE(AnimationBinder::SetFloatValue(bound, 1.0f));
}

TEST_F(Binder, MembersBindThroughTheTypeDescriptionAndBoolsThresholdAtAThousandth)
{
    Tovix::GameObject& go = NewObject("Actor");
    Animation& animation = AddAnimation(go, {});
    BoundCurveDeprecated flag;
    ASSERT_TRUE(GetAnimationBinder().BindCurve(ID("", ClassID(Animation), "m_Enabled"), flag, go.GetTransform()));
    EXPECT_EQ(AnimationBinder::kBindFloatToBool, flag.GetKind());
    struct Row
    {
        float value;
        bool enabled;
    };
    // The test is on the magnitude: -0.002 switches on, 0.0005 does not. The expected states
    // alternate, so a write that changed nothing would fail some rows.
    for (const Row& row : {Row{0.0005f, false}, Row{-0.002f, true}, Row{0.0f, false}, Row{0.5f, true}})
    {
        AnimationBinder::SetFloatValue(flag, row.value);
        EXPECT_EQ(row.enabled, animation.GetEnabled()) << row.value;
    }

    BoundCurveDeprecated x;
    ASSERT_TRUE(GetAnimationBinder().BindCurve(ID("", ClassID(Transform), "m_LocalPosition.x"), x, go.GetTransform()));
    EXPECT_EQ(AnimationBinder::kBindFloat, x.GetKind());
    AnimationBinder::SetFloatValue(x, 2.5f);
    EXPECT_FLOAT_EQ(2.5f, go.GetTransform().GetLocalPosition().x);

    BoundCurveDeprecated active;
    // The active flag has a kind of its own instead of the plain bool kind that m_Enabled gets.
    ASSERT_TRUE(GetAnimationBinder().BindCurve(ID("", ClassID(GameObject), "m_IsActive"), active, go.GetTransform()));
    EXPECT_EQ(AnimationBinder::kBindGameObjectActive, active.GetKind());
    BoundCurveDeprecated none;
    EXPECT_FALSE(GetAnimationBinder().BindCurve(ID("", ClassID(Animation), "m_WrapMode"), none, go.GetTransform()))
        << "an int member is not animatable";
    EXPECT_EQ(0, none.GetKind());
}

TEST_F(Binder, ABlendShapeNameTheMeshLacksFallsBackToTheTypeDescriptionAndStaysUnbound)
{
    Tovix::GameObject& go = NewObject("Face");
    // No mesh is assigned to the renderer here, so there is no blend shape of that name to find.
    ASSERT_NE(nullptr, AddComponent(go, ClassID(SkinnedMeshRenderer)));
    BoundCurveDeprecated bound;
    EXPECT_FALSE(GetAnimationBinder().BindCurve(ID("", ClassID(SkinnedMeshRenderer), "blendShape.Smile"), bound,
                                                go.GetTransform()));
    EXPECT_EQ(0, bound.GetKind());
}

// Arm/Hand is inserted before Arm, so the child is met first and must still give way to its parent
// in the root list. Leg has no animated ancestor and stays as a second root.
TEST_F(Binder, AffectedRootsKeepOnlyTheTopmostAnimatedTransformAndUnknownPathsStayUnbound)
{
    Tovix::GameObject& root = NewObject("Root");
    Tovix::GameObject& arm = NewObject("Arm", &root.GetTransform());
    NewObject("Hand", &arm.GetTransform());
    Tovix::GameObject& leg = NewObject("Leg", &root.GetTransform());
    CurveIDLookup table;
    AnimationBinder::InitCurveIDLookup(table);
    AnimationBinder::InsertCurveIDIntoLookup(table, ID("Arm/Hand", 4, "m_LocalRotation"));
    AnimationBinder::InsertCurveIDIntoLookup(table, ID("Arm", 4, "m_LocalPosition"));
    AnimationBinder::InsertCurveIDIntoLookup(table, ID("Nowhere", 4, "m_LocalPosition"));
    AnimationBinder::InsertCurveIDIntoLookup(table, ID("Leg", 4, "m_LocalScale"));
    BoundCurves bound;
    std::vector<Transform*> roots;
    int mask = -1;
    GetAnimationBinder().BindCurves(table, root.GetTransform(), bound, roots, mask);
    // An ID that finds no transform still takes its slot, which keeps entry i in line with number
    // i in the table.
    ASSERT_EQ(4u, bound.size());
    EXPECT_EQ(0, bound[2].GetKind()) << "no transform at that path";
    EXPECT_EQ(AnimationBinder::kBindTransformRotation, bound[0].GetKind());
    EXPECT_EQ((std::vector<Transform*>{&arm.GetTransform(), &leg.GetTransform()}), roots);
    EXPECT_EQ(1 | 2 | 8, mask);
    AnimationBinder::RemoveUnboundCurves(table, bound);
    EXPECT_EQ(4u, bound.size()) << "unbound entries stay as kind 0 when the sizes match";
}

// targetPtr and materialIndex share offset 8, so writing one overwrites the other and the kind in
// targetType decides which is meant. The instance ID is followed by 4 bytes of padding because the
// pointer needs 8-byte alignment.
TEST(BoundCurve, TheSixtyFourBitLayout)
{
    EXPECT_EQ(0u, offsetof(BoundCurveDeprecated, targetInstanceID));
    EXPECT_EQ(8u, offsetof(BoundCurveDeprecated, targetPtr));
    EXPECT_EQ(8u, offsetof(BoundCurveDeprecated, materialIndex));
    EXPECT_EQ(16u, offsetof(BoundCurveDeprecated, targetType));
    EXPECT_EQ(20u, offsetof(BoundCurveDeprecated, stateMask));
    EXPECT_EQ(24u, offsetof(BoundCurveDeprecated, targetObject));
}

TEST_F(Binder, ADestroyedTargetIsCaughtBeforeTheNextBlendAndTheRestKeepsPlaying)
{
    Tovix::GameObject& root = NewObject("Root");
    Tovix::GameObject& child = NewObject("Child", &root.GetTransform());
    AnimationClip& clip = NewClip("Move", 10.0f, "Child");
    // Taken by value: a reference into the clip's curve list could dangle once AddPositionCurve
    // adds to that list.
    AnimationCurveVec3 rootCurve = clip.GetPositionCurves()[0].curve;
    clip.AddPositionCurve(rootCurve, "");
    clip.AwakeFromLoad(kDefaultAwakeFromLoad);
    Animation& animation = AddAnimation(root, {&clip});
    animation.Play("Move", 0);
    Advance(animation, 0.5);
    EXPECT_EQ(2u, animation.GetBoundCurves().size());
    EXPECT_FLOAT_EQ(0.5f, PositionX(child));
    // The child reference is dead from here on; the checks below go through the root and the bound
    // curves.
    DestroyHierarchy(child);
    Advance(animation, 0.5);
    // Two steps of 0.5 s put the clip at 1.0 s, and x equals the time on this curve.
    EXPECT_FLOAT_EQ(1.0f, PositionX(root));
    int bound = 0;
    for (const BoundCurveDeprecated& curve : animation.GetBoundCurves())
        bound += curve.GetKind() != 0 ? 1 : 0;
    EXPECT_EQ(1, bound) << "rebound: the destroyed child's entry is unbound";
}

// Differs from the test above in the quiet frames before the destruction. They let the binder
// reach the state in which it skips the target check, and the removal has to end that state.
TEST_F(Binder, ATargetDestroyedAfterFramesWithoutRemovalsIsStillCaught)
{
    Tovix::GameObject& root = NewObject("Root");
    Tovix::GameObject& child = NewObject("Child", &root.GetTransform());
    AnimationClip& clip = NewClip("Move", 10.0f, "Child");
    Animation& animation = AddAnimation(root, {&clip});
    animation.Play("Move", 0);
    for (int frame = 0; frame < 3; ++frame) // the targets' check is skipped once nothing has gone
        Advance(animation, 0.25);
    ASSERT_EQ(1u, animation.GetBoundCurves().size());
    EXPECT_EQ(AnimationBinder::kBindTransformPosition, animation.GetBoundCurves()[0].GetKind());
    DestroyHierarchy(child);
    Advance(animation, 0.25);
    // An empty list passes as well: the dead entry may be dropped or kept as kind 0.
    for (const BoundCurveDeprecated& curve : animation.GetBoundCurves())
        EXPECT_EQ(0, curve.GetKind()) << "the destroyed child is no longer written";
}
