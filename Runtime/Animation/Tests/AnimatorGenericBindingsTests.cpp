// An animation set bound to concrete hierarchies: the transform map in
// pre-order, root channels, constant transform bindings that need no writing,
// destroyed targets, batched awakes of written components, and the optimised
// hierarchy whose skeleton lives in the evaluation only.
#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Animation/Tests/BindingSceneFixture.h"
#include "Runtime/Animation/Tests/ControllerTestSupport.h"

#include "Runtime/Animation/AnimationBindingConstant.h"
#include "Runtime/Animation/AnimationSetBinding.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/AwakeFromLoadMode.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/kinemar/generic/ValueArray.h"
#include "Runtime/kinemar/memory/KinemarAllocator.h"

#include <cmath>

using namespace BindingTest;
using namespace ControllerTest;
namespace Anim = TovixEngine::Animation;

namespace
{
// Owns up to one binding set, one bound record, one avatar record and one value array, all from
// m_Alloc. The helpers depend on each other in the order Set, Bind, Values: each dereferences what
// the one before it stored, so calling them out of order reads a null pointer.
class GenericBindings : public BindingScene
{
protected:
    void TearDown() override
    {
        // Dependents go first and the set last, all before the base class takes the scene down.
        // Most tests never fill m_Avatar and some never call Values, so these calls regularly
        // receive null.
        kinemar::DestroyValueArray(m_Values, m_Alloc);
        Anim::DestroyAnimatorGenericBindings(m_Generic, m_Alloc);
        Anim::DestroyAvatarBindingConstant(m_Avatar, m_Alloc);
        Anim::DestroyAnimationSetBindings(m_Set, m_Alloc);
        BindingScene::TearDown();
    }

    // The sample controller playing one clip of the given layout.
    const Anim::AnimationSetBindings& Set(const ClipLayout& layout)
    {
        // The previous set is held until its successor exists, then freed. On a second call
        // m_Generic still describes the old set until the next Bind replaces it, so nothing may
        // read it in between.
        Anim::AnimationSetBindings* previous = m_Set;
        // Kept in a member because Bind must pass the same controller asset that the set was built
        // from.
        m_Controller = &NewController();
        BuildSampleController(*m_Controller);
        AnimationClip& clip = NewMuscleClip(layout);
        m_Set = Anim::CreateAnimationSetBindings(m_Controller->GetAsset(), {PPtr<AnimationClip>(&clip)}, m_Alloc);
        Anim::DestroyAnimationSetBindings(previous, m_Alloc);
        // EXPECT rather than ASSERT: the fatal macros return void and do not compile in a function
        // that returns a reference. The same holds in Bind.
        EXPECT_NE(nullptr, m_Set);
        return *m_Set;
    }

    // Binds the current set to the hierarchy under root. Each call frees the previous record, so a
    // reference from an earlier Bind dangles afterwards; read m_Generic again instead.
    Anim::AnimatorGenericBindingConstant& Bind(Transform& root, bool allowConstantOptimization = false,
                                               const kinemar::animation::AvatarConstant* avatar = nullptr)
    {
        Anim::DestroyAnimatorGenericBindings(m_Generic, m_Alloc);
        m_Generic = Anim::CreateAnimatorGenericBindings(*m_Set, root, avatar, m_Controller->GetAsset(),
                                                        allowConstantOptimization, m_Alloc);
        EXPECT_NE(nullptr, m_Generic);
        return *m_Generic;
    }

    // A value array over the bound layout, holding its defaults.
    kinemar::ValueArray& Values()
    {
        // A second call invalidates the reference returned by the first.
        kinemar::DestroyValueArray(m_Values, m_Alloc);
        const kinemar::animation::ControllerBindingConstant& binding = *m_Generic->controllerBindingConstant;
        // The layout comes from the bound record and not from the set, because binding can drop
        // constant values and leave the two with different counts.
        m_Values = kinemar::CreateValueArray(binding.m_DynamicValuesConstant, m_Alloc);
        kinemar::ValueArrayCopy(binding.m_DynamicValuesDefault, m_Values);
        return *m_Values;
    }

    kinemar::memory::KinemarAllocator m_Alloc{kMemAnimation};
    AnimatorController* m_Controller = nullptr;
    Anim::AnimationSetBindings* m_Set = nullptr;
    Anim::AnimatorGenericBindingConstant* m_Generic = nullptr;
    Anim::AvatarBindingConstant* m_Avatar = nullptr;
    kinemar::ValueArray* m_Values = nullptr;
};

// Compares by component with gtest's tolerance of four float steps; the label tells which
// Transform failed.
void ExpectVector(const Vector3f& expected, const Vector3f& actual, const char* what)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x) << what;
    EXPECT_FLOAT_EQ(expected.y, actual.y) << what;
    EXPECT_FLOAT_EQ(expected.z, actual.z) << what;
}
} // namespace

TEST_F(GenericBindings, TransformsBindInPreOrderAndTheRootIsWrittenApart)
{
    // Two siblings share the name Twin and each has a Leaf, so the paths "Twin" and "Twin/Leaf"
    // are ambiguous. Pre-order makes the first twin and its leaf win; the second twin must stay
    // untouched.
    Tovix::GameObject& root = NewObject("Root");
    Tovix::GameObject& first = NewObject("Twin", &root.GetTransform());
    Tovix::GameObject& second = NewObject("Twin", &root.GetTransform());
    Tovix::GameObject& firstLeaf = NewObject("Leaf", &first.GetTransform());
    NewObject("Leaf", &second.GetTransform());
    // Set before Bind so that the position becomes the default value checked further down.
    first.GetTransform().SetLocalPosition(Vector3f(1, 2, 3));
    // Flushes the change just made, so that the pending bits read later come from the animation
    // write alone.
    root.GetTransform().SendTransformChangedToModifiedTransforms();

    ClipLayout layout;
    // Deliberately not in the bound order: the root's position is listed second, yet must come out
    // first. "Missing" names no object and covers a binding without a target.
    layout.bindings = {PathBinding("Twin", Anim::kBindTransformPosition), PathBinding("", Anim::kBindTransformPosition),
                       PathBinding("Twin/Leaf", Anim::kBindTransformRotation),
                       PathBinding("Missing", Anim::kBindTransformScale)};
    // Three floats for each of the two positions, four for the rotation and three for the scale: 3
    // + 3 + 4 + 3 = 13.
    layout.streamed = 13;
    Set(layout);
    Anim::AnimatorGenericBindingConstant& generic = Bind(root.GetTransform());

    // Animated bindings by attribute, then path: the root (path 0) is position 0.
    ASSERT_EQ(4u, generic.transformBindingsCount);
    // Position has type 1, rotation 2 and scale 3. The unresolved scale binding keeps its slot and
    // its type with a null target, so the indices of bindings and values still line up.
    const Object* expected[] = {&root.GetTransform(), &first.GetTransform(), &firstLeaf.GetTransform(), nullptr};
    const int types[] = {1, 1, 2, 3};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(expected[i], generic.transformBindings[i].targetObject) << i;
        EXPECT_EQ(types[i], generic.transformBindings[i].targetType) << i;
    }
    // Only the root's position is animated, so it alone has an index; -1 marks a channel the clip
    // lacks.
    EXPECT_EQ(0, generic.rootPositionIndex);
    EXPECT_EQ(-1, generic.rootRotationIndex);
    EXPECT_EQ(-1, generic.rootScaleIndex);
    EXPECT_TRUE(Anim::HasGenericRootTransformPropertyValues(generic));
    // Position contributes 1 and rotation 2, giving 3. The same two bits show up as the
    // Transforms' pending changes below.
    EXPECT_EQ(3u, generic.transformChangedMask) << "the scale binding found no Transform";
    EXPECT_FALSE(generic.hasRectTransform);
    const kinemar::animation::ControllerBindingConstant& binding = *generic.controllerBindingConstant;
    EXPECT_EQ(nullptr, binding.m_SkeletonTQSMap) << "no avatar skeleton";
    for (std::uint32_t l = 0; l < m_Controller->GetAsset()->m_LayerCount; ++l)
        EXPECT_FALSE(binding.m_RootMotionLayerMask[l]) << "no root-motion bone in any mask";

    kinemar::ValueArray& values = Values();
    EXPECT_EQ(1.0f, values.m_PositionValues[1].x) << "defaults are the bound Transforms' values";
    EXPECT_EQ(3.0f, values.m_PositionValues[1].z);
    // Slot 0 is the root and slot 1 the first twin, following the binding order. The root gets a
    // distinct value so that a stray write to it would show.
    values.m_PositionValues[0] = math::float4(5, 5, 5, 0);
    values.m_PositionValues[1] = math::float4(7, 0, 0, 0);
    // A quaternion of length 2, which must reach the leaf as (0, 0, 1, 0).
    values.m_QuaternionValues[0] = math::float4(0, 0, 2, 0);
    Anim::SetGenericTransformPropertyValues(generic, values, &root.GetTransform());
    ExpectVector(Vector3f(0, 0, 0), root.GetTransform().GetLocalPosition(), "the job leaves the root alone");
    ExpectVector(Vector3f(7, 0, 0), first.GetTransform().GetLocalPosition(), "first twin");
    ExpectVector(Vector3f(0, 0, 0), second.GetTransform().GetLocalPosition(), "second twin");
    EXPECT_NEAR(1.0f, firstLeaf.GetTransform().GetLocalRotation().z, 1e-6) << "normalised";
    // The write records what changed, 1 for position and 2 for rotation, but does not send it; the
    // bits stay until the main-thread step below.
    EXPECT_EQ(1, first.GetTransform().GetPendingChanges());
    EXPECT_EQ(2, firstLeaf.GetTransform().GetPendingChanges());

    // The root's channel has its own call, which takes the same values and puts the (5, 5, 5)
    // skipped above into the root.
    Anim::SetGenericRootTransformPropertyValues(generic, values, root.GetTransform());
    ExpectVector(Vector3f(5, 5, 5), root.GetTransform().GetLocalPosition(), "root channel");
    // Sends the changes the write left pending, which is why the twin and its leaf read 0
    // afterwards.
    Anim::SetTransformPropertyApplyMainThread(root.GetTransform(), &generic, nullptr);
    EXPECT_EQ(0, first.GetTransform().GetPendingChanges()) << "notified";
    EXPECT_EQ(0, firstLeaf.GetTransform().GetPendingChanges());
}

TEST_F(GenericBindings, AConstantTransformBindingIsWrittenOnlyWhereTheObjectDiffers)
{
    // z is the object's own scale on that axis, bound the number of transform bindings expected to
    // remain. Against the constant 1, a difference of 0.00002 keeps the binding and one of
    // 0.000005 drops it, so the tolerance lies between the two.
    struct Row
    {
        float z;
        std::uint32_t bound;
    };
    // The transform refuses a NaN scale and keeps 1, which the constant matches.
    const Row rows[] = {{1.00002f, 1}, {1.000005f, 0}, {std::nanf(""), 0}};
    for (const Row& row : rows)
    {
        Tovix::GameObject& root = NewObject("Root");
        Tovix::GameObject& body = NewObject("Body", &root.GetTransform());
        body.GetTransform().SetLocalScale(Vector3f(1, 1, row.z));
        ClipLayout layout;
        // The float is the clip's dense curve; the scale follows among its constants.
        layout.bindings = {FloatBinding(ClassID(BindingProbe), "m_Speed", "Body"),
                           PathBinding("Body", Anim::kBindTransformScale)};
        // One dense curve for m_Speed; the three constants are the x, y and z of the scale.
        layout.dense = 1;
        layout.constants = {1, 1, 1};
        const Anim::AnimationSetBindings& set = Set(layout);
        // Precondition for the rest: the scale is the set's one transform binding and it counts as
        // constant. Were it animated, the optimisation would have nothing to drop.
        ASSERT_EQ(0u, set.transformBindingsNonConstantSize);
        ASSERT_EQ(1u, set.transformBindingsSize);

        Anim::AnimatorGenericBindingConstant& generic = Bind(root.GetTransform(), true);
        EXPECT_EQ(row.bound, generic.transformBindingsCount) << row.z;
        // Allowing the optimisation is not enough: the record reports it only when the constant
        // binding was really left out. With z = 1.00002 the binding must be written, so the flag
        // is false.
        EXPECT_EQ(row.bound == 0, generic.allowConstantClipSamplingOptimization) << row.z;
        const std::uint32_t values = set.animationSet->m_DynamicValuesConstant->m_Count;
        // A dropped binding also takes its value out of the layout: with bound 0 there is one
        // value fewer than in the set, with bound 1 the count is the same.
        EXPECT_EQ(values - 1 + row.bound, generic.controllerBindingConstant->m_DynamicValuesConstant->m_Count) << row.z;
        // This Bind frees the record that generic refers to, hence m_Generic in the check after
        // it.
        EXPECT_EQ(1u, Bind(root.GetTransform(), false).transformBindingsCount) << "without the optimisation";
        EXPECT_FALSE(m_Generic->allowConstantClipSamplingOptimization);
    }
}

TEST_F(GenericBindings, ADestroyedTargetZeroesItsCurveAndGetsNoWrite)
{
    Tovix::GameObject& root = NewObject("Root");
    Tovix::GameObject& lamp = NewObject("Lamp", &root.GetTransform());
    Tovix::GameObject& other = NewObject("Other", &root.GetTransform());
    Light& light = Add<Light>(lamp, ClassID(Light));
    BindingProbe& probe = Add<BindingProbe>(other, ClassID(BindingProbe));
    ClipLayout layout;
    layout.bindings = {FloatBinding(ClassID(Light), "m_Intensity", "Lamp"),
                       FloatBinding(ClassID(BindingProbe), "m_Speed", "Other")};
    // One dense curve for each of the two floats.
    layout.dense = 2;
    Set(layout);
    Anim::AnimatorGenericBindingConstant& generic = Bind(root.GetTransform());
    ASSERT_EQ(2u, generic.genericBindingsCount);
    // The order of the two curves is not assumed. The index is looked up, and the ASSERT confirms
    // the guess for the other case before anything relies on it.
    const int lightCurve = generic.genericBindings[0].targetObject == &light ? 0 : 1;
    ASSERT_EQ(&light, generic.genericBindings[lightCurve].targetObject);
    EXPECT_EQ(Anim::kBindTypeFloat, generic.genericBindings[lightCurve].targetType);
    kinemar::ValueArray& values = Values();
    EXPECT_EQ(1.0f, values.m_FloatValues[lightCurve]) << "the light's intensity is the default";

    // The record is cleared in place while it stays bound: no new Bind happens, and generic still
    // refers to the same array with both slots present.
    DestroyObjectHighLevel(&light);
    const Anim::BoundCurve& cleared = generic.genericBindings[lightCurve];
    EXPECT_EQ(nullptr, cleared.targetObject);
    EXPECT_EQ(nullptr, cleared.targetPtr);
    EXPECT_EQ(nullptr, cleared.customBinding);
    EXPECT_EQ(0, cleared.targetType);

    // Both slots get the same new value, so whichever belongs to the light is also offered for
    // writing; the cleared target is what makes the write skip it.
    values.m_FloatValues[0] = values.m_FloatValues[1] = 3.0f;
    // Forgets awakes recorded so far, so that the list afterwards holds only those caused by this
    // write.
    probe.awakeModes.clear();
    Anim::SetGenericFloatPropertyValues(generic, values);
    EXPECT_EQ(3.0f, probe.m_Speed);
    EXPECT_EQ(std::vector<int>{kAnimationAwakeFromLoad}, probe.awakeModes) << "only the live target";

    // Destroying the bindings leaves no callback on what they watched: one
    // left behind would write into the freed record (the sanitizer runs see it).
    Anim::DestroyAnimatorGenericBindings(m_Generic, m_Alloc);
    // TearDown destroys m_Generic again, so it must be null here or the record would be freed
    // twice.
    m_Generic = nullptr;
    DestroyObjectHighLevel(&probe);
}

TEST_F(GenericBindings, ChangedFloatsOfOneComponentCostOneAwake)
{
    Tovix::GameObject& root = NewObject("Root");
    Tovix::GameObject& a = NewObject("A", &root.GetTransform());
    Tovix::GameObject& b = NewObject("B", &root.GetTransform());
    BindingProbe& probeA = Add<BindingProbe>(a, ClassID(BindingProbe));
    BindingProbe& probeB = Add<BindingProbe>(b, ClassID(BindingProbe));
    ClipLayout layout;
    // Two floats on the probe of A test the batching. B has one float on its probe and one on its
    // game object, so two bindings there belong to different targets.
    layout.bindings = {FloatBinding(ClassID(BindingProbe), "m_Speed", "A"),
                       FloatBinding(ClassID(BindingProbe), "m_Offset.x", "A"),
                       FloatBinding(ClassID(BindingProbe), "m_Speed", "B"),
                       FloatBinding(ClassID(GameObject), "m_IsActive", "B")};
    layout.dense = 4;
    Set(layout);
    Anim::AnimatorGenericBindingConstant& generic = Bind(root.GetTransform());
    kinemar::ValueArray& values = Values();
    probeA.awakeModes.clear();
    probeB.awakeModes.clear();
    // The values still hold the defaults taken from the objects, so each one equals its target, no
    // member is written and no awake follows.
    Anim::SetGenericFloatPropertyValues(generic, values);
    EXPECT_TRUE(probeA.awakeModes.empty()) << "the defaults change nothing";

    // Every float changes but the active flag, which is no member write.
    for (std::uint32_t i = 0; i < values.m_FloatCount; ++i)
        values.m_FloatValues[i] = generic.genericBindings[i].targetType == Anim::kBindTypeGameObjectActive ? 1.0f : 2.0f;
    Anim::SetGenericFloatPropertyValues(generic, values);
    EXPECT_EQ(2.0f, probeA.m_Speed);
    EXPECT_EQ(2.0f, probeA.m_Offset.x);
    // Two floats of A changed, yet the list has one entry: the awake comes once per component, not
    // once per curve. B also has one, for m_Speed; its active flag adds none.
    EXPECT_EQ(std::vector<int>{kAnimationAwakeFromLoad}, probeA.awakeModes);
    EXPECT_EQ(std::vector<int>{kAnimationAwakeFromLoad}, probeB.awakeModes);
    // The list is not cleared before this call, so a size still at 1 means the repeated write
    // caused no further awake.
    Anim::SetGenericFloatPropertyValues(generic, values);
    EXPECT_EQ(1u, probeA.awakeModes.size()) << "unchanged values cost nothing";
}

TEST_F(GenericBindings, AnOptimisedHierarchyBindsOnlySkeletonPaths)
{
    // The avatar is made from the full hierarchy; the flattened one keeps
    // "Spine" directly under its root and adds "Extra", no skeleton node.
    Tovix::GameObject& source = NewObject("Source");
    Tovix::GameObject& hips = NewObject("Hips", &source.GetTransform());
    NewObject("Spine", &hips.GetTransform());
    Avatar* avatar = static_cast<Avatar*>(Object::Produce(ClassID(Avatar), 0, kMemBaseObject, kCreateObjectDefault));
    avatar->Reset();
    // BuildAvatar returns an error text; an empty string means success.
    ASSERT_EQ("", AvatarBuilder::BuildAvatar(*avatar, source, HumanDescription(), AvatarBuilder::Options()));
    const kinemar::animation::AvatarConstant* constant = avatar->GetAsset();
    ASSERT_NE(nullptr, constant);

    Tovix::GameObject& flat = NewObject("Flat");
    // The clip and the avatar know this bone as "Hips/Spine", but here it has no Hips above it.
    // Resolving it therefore has to go through the skeleton and not through the path in this
    // hierarchy.
    Tovix::GameObject& spine = NewObject("Spine", &flat.GetTransform());
    Tovix::GameObject& extra = NewObject("Extra", &flat.GetTransform());
    BindingProbe& spineProbe = Add<BindingProbe>(spine, ClassID(BindingProbe));
    Add<BindingProbe>(extra, ClassID(BindingProbe));
    ClipLayout layout;
    layout.bindings = {PathBinding("Hips/Spine", Anim::kBindTransformRotation),
                       FloatBinding(ClassID(BindingProbe), "m_Speed", "Hips/Spine"),
                       FloatBinding(ClassID(BindingProbe), "m_Speed", "Extra")};
    // Four floats for the rotation and one for each of the two speeds: 4 + 1 + 1 = 6.
    layout.streamed = 6;
    const Anim::AnimationSetBindings& set = Set(layout);
    // Stored straight into m_Generic, without the freeing that Bind does; that holds because
    // nothing was bound earlier in this test. TearDown frees it as usual.
    m_Generic = Anim::CreateAnimatorGenericBindingsOpt(set, flat.GetTransform(), constant, m_Controller->GetAsset(),
                                                       false, m_Alloc);
    ASSERT_NE(nullptr, m_Generic);
    EXPECT_EQ(0u, m_Generic->transformBindingsCount) << "the skeleton lives in the evaluation";
    EXPECT_EQ(-1, m_Generic->rootPositionIndex);
    ASSERT_EQ(2u, m_Generic->genericBindingsCount);
    int bound = 0;
    for (std::uint32_t i = 0; i < 2; ++i)
    {
        // The bound record keeps the set's order, so one index serves both arrays and the path
        // hash tells which curve this is.
        const bool isSpine = set.genericBindings[i].path == Hash("Hips/Spine");
        // Extra exists and carries a probe, but its path is no skeleton node, so its curve stays
        // unbound with type 0.
        EXPECT_EQ(isSpine ? &spineProbe : nullptr, m_Generic->genericBindings[i].targetObject) << i;
        bound += m_Generic->genericBindings[i].targetType != 0;
    }
    EXPECT_EQ(1, bound);

    const int spineNode = kinemar::skeleton::SkeletonFindNode(constant->m_AvatarSkeleton.Get(), Hash("Hips/Spine"));
    // Guards the array access below, where the node serves as an index.
    ASSERT_GE(spineNode, 0);
    const kinemar::animation::SkeletonTQSMap& map = m_Generic->controllerBindingConstant->m_SkeletonTQSMap[spineNode];
    // With no transform binding, the rotation reaches the bone through this map: 0 is its slot
    // among the quaternion values, and -1 says that the clip has no position for this node.
    EXPECT_EQ(0, map.m_QIndex);
    EXPECT_EQ(-1, map.m_TIndex);

    m_Avatar = Anim::CreateAvatarBindingConstantOpt(flat.GetTransform(), constant, m_Alloc);
    ASSERT_NE(nullptr, m_Avatar);
    EXPECT_EQ(0u, m_Avatar->skeletonBindingsCount);
    ASSERT_EQ(1u, m_Avatar->exposedTransformCount) << "Extra follows no node";
    EXPECT_EQ(&spine.GetTransform(), m_Avatar->exposedTransforms[0].transform);
    // Both indices equal the node's index in the avatar skeleton.
    EXPECT_EQ(spineNode, m_Avatar->exposedTransforms[0].boneIndex);
    EXPECT_EQ(spineNode, m_Avatar->exposedTransforms[0].poseIndex);
    // Destroying the object takes its Transform and its probe along, so both records must let go:
    // the avatar's exposed Transform and the generic curve's target.
    DestroyObjectHighLevel(&spine);
    EXPECT_EQ(nullptr, m_Avatar->exposedTransforms[0].transform);
    EXPECT_EQ(nullptr, m_Generic->genericBindings[set.genericBindings[0].path == Hash("Hips/Spine") ? 0 : 1].targetObject);
}

// The rotation written to a Transform is q / |q| rounded from double, to the
// bit: a hardware estimate of 1/sqrt gave other last bits on other processors.
TEST(AnimatorRotationWrite, IsTheCorrectlyRoundedUnitQuaternionOnEveryProcessor)
{
    const math::float4 rows[] = {
        {0, 0, 0, 1},
        {0.5f, 0.5f, 0.5f, 0.5f},
        {0.0001f, -0.7071f, 0.00003f, 0.70712f},
        {0.1f, 0.2f, 0.3f, 0.9f},          // long by a few float steps
        {0.12345f, -0.54321f, 0.33333f, -0.7f},
        {3, -4, 12, 84},                   // length 85
        {1e-20f, 2e-20f, -3e-20f, 4e-20f}, // tiny, squares below the float range
        {1e20f, 0, 0, 1e20f},              // huge, squares above it
    };
    for (const math::float4& q : rows)
    {
        // The cast on the first factor makes each product a double. In float, 1e20 squared would
        // overflow to infinity and 1e-20 squared would lose its precision.
        const double length = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
        const Quaternionf written = Anim::NormalizedRotation(q);
        // Exact equality on purpose, as EXPECT_FLOAT_EQ would accept results four steps away. The
        // expected value is divided in double and rounded to float once.
        EXPECT_EQ(float(q.x / length), written.x) << q.x << " " << q.y << " " << q.z << " " << q.w;
        EXPECT_EQ(float(q.y / length), written.y) << q.x << " " << q.y << " " << q.z << " " << q.w;
        EXPECT_EQ(float(q.z / length), written.z) << q.x << " " << q.y << " " << q.z << " " << q.w;
        EXPECT_EQ(float(q.w / length), written.w) << q.x << " " << q.y << " " << q.z << " " << q.w;
    }
}
