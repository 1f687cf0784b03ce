// The binding cache over native components: the active flag, member tables
// from type trees (check boxes, members declared not animatable, nested
// fields), bool and float writes, tables shared by derived classes, the
// object-reference rule and custom bindings reached through the registry
// (renderer materials, sprite swaps).
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/AnimationBindingConstant.h"
#include "Runtime/Animation/Tests/BindingSceneFixture.h"

#include "Runtime/BaseClasses/AwakeFromLoadMode.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"
#include "Runtime/Interfaces/GenericAnimationBindingCache.h"

#include <cmath>
#include <cstddef>
#include <limits>

using namespace BindingTest;
namespace Anim = TovixEngine::Animation;
using Anim::BoundCurve;
using Anim::GenericBinding;

namespace
{
// Binds curve descriptions to live objects through the binding cache, then reads and writes values
// through the resulting BoundCurve. The tests build a small scene, make a binding by hash with
// Member or CreateGenericBinding, and check the returned value type and the target fields before
// using the bound curve. The cache is reached through a global accessor, so its member tables are
// shared by the components that bind through them. Several tests preset targetType with a marker
// to tell a field left alone from one that was reset.
class BindingCache : public BindingScene
{
protected:
    Anim::GenericAnimationBindingCache& Cache() { return Anim::GetGenericAnimationBindingCache(); }
    // Chooses the entry point from the binding's own flag, so one helper serves both kinds. The
    // two differ in what they return: a value type for number curves, but the class ID of the
    // referenced object for a sprite curve. A failure is kBindFailedValueType in both.
    int Bind(const GenericBinding& binding, Transform& transform, BoundCurve& bound)
    {
        return binding.isPPtrCurve ? Cache().BindPPtrGeneric(binding, transform, bound)
                                   : Cache().BindGeneric(binding, transform, bound);
    }
};
} // namespace

TEST(BoundCurveLayout, FourWordsAndSixteenByteMembers)
{
    // The size is only required where pointers have 8 bytes; with other pointer sizes the first
    // operand makes the assertion pass.
    static_assert(sizeof(void*) != 8 || sizeof(BoundCurve) == 32, "four words");
    EXPECT_EQ(sizeof(void*), sizeof(BoundCurve::targetPtr));
    EXPECT_EQ(16u, sizeof(Anim::CachedBinding));
}

TEST_F(BindingCache, OnlyAChildsActiveFlagBindsAndItWritesThroughSetSelfActive)
{
    BuildLimbs();
    // The empty path addresses the object the binding starts from, here the root itself.
    const GenericBinding rootFlag = Member("", ClassID(GameObject), "m_IsActive");
    BoundCurve untouched;
    untouched.targetType = 99;
    EXPECT_EQ(kBindFailedValueType, Cache().BindGeneric(rootFlag, m_Root->GetTransform(), untouched));
    EXPECT_EQ(99, untouched.targetType) << "the root's own flag is never bound";

    Transform& arm = At("Limb2/Seg0/Seg1");
    const GenericBinding childFlag = Member("Limb2/Seg0/Seg1", ClassID(GameObject), "m_IsActive");
    BoundCurve bound;
    // The flag binds with the object as target and no data pointer, because a write has to go
    // through the object's setter for the subtree to follow. A direct write to the byte would skip
    // that.
    ASSERT_EQ(kBindBoolValueType, Cache().BindGeneric(childFlag, arm, bound));
    EXPECT_EQ(Anim::kBindTypeGameObjectActive, bound.targetType);
    EXPECT_EQ(arm.GetGameObjectPtr(), bound.targetObject);
    EXPECT_EQ(nullptr, bound.targetPtr);

    // 0.0005 is close enough to zero to count as false, while -0.5 below counts as true: the size
    // of the value matters, not its sign. The result is false although the flag did change, so a
    // caller cannot use it to detect activation.
    EXPECT_FALSE(Anim::SetBoundCurveFloatValue(bound, 0.0005f)) << "an active-flag write reports no change";
    EXPECT_FALSE(arm.GetGameObject().IsSelfActive());
    // Seg2 is checked with IsActive, which takes its parents into account, not with its own flag.
    EXPECT_FALSE(At("Limb2/Seg0/Seg1/Seg2").GetGameObject().IsActive()) << "its subtree goes with it";
    EXPECT_EQ(0.0f, Anim::GetBoundCurveFloatValue(bound));
    Anim::SetBoundCurveFloatValue(bound, -0.5f);
    EXPECT_TRUE(arm.GetGameObject().IsSelfActive());
    EXPECT_EQ(1.0f, Anim::GetBoundCurveFloatValue(bound));

    BoundCurve other;
    // A child is used so that the refusal comes from the member, not from the rule about the root.
    // Other GameObject members do not bind.
    EXPECT_EQ(kBindFailedValueType, Cache().BindGeneric(Member("Limb2", ClassID(GameObject), "m_Layer"), At("Limb2"), other));
    EXPECT_EQ(0, other.targetType);
}

TEST_F(BindingCache, MemberRowsFollowTheTypeTree)
{
    BuildLimbs();
    Transform& at = At("Limb4/Seg0");
    BindingProbe& probe = Add<BindingProbe>(at.GetGameObject(), ClassID(BindingProbe));
    struct Row
    {
        // A failing row expects type 0 and null targets, which the checks below also use to decide
        // whether the probe should be the target object.
        const char* attribute;
        bool isPPtrCurve;
        int result;
        int targetType;
        const void* target;
    };
    // The targets are the addresses of the probe's own fields. For the nested m_Offset.y this
    // checks that the offset of the struct and that of the field inside it are added together.
    const Row rows[] = {
        {"m_Speed", false, kBindFloatValueType, 5, &probe.m_Speed},
        {"m_Flag", false, kBindBoolValueType, 6, &probe.m_Flag},
        {"m_Toggle", false, kBindBoolValueType, 6, &probe.m_Toggle},
        {"m_Offset.y", false, kBindFloatValueType, 5, &probe.m_Offset.y},
        {"m_Count", false, kBindFailedValueType, 0, nullptr},    // a byte without check box
        {"m_Locked", false, kBindFailedValueType, 0, nullptr},   // declared not animatable
        {"m_Offset", false, kBindFailedValueType, 0, nullptr},   // a struct, not a value
        {"y", false, kBindFailedValueType, 0, nullptr},          // nested names hash with their parents
        {"m_Missing", false, kBindFailedValueType, 0, nullptr},
        {"m_Speed", true, kBindFailedValueType, 0, nullptr},     // a reference curve on a float
        {"m_Flag", true, kBindFailedValueType, 0, nullptr},
    };
    for (const Row& row : rows)
    {
        BoundCurve bound;
        // The marker shows that this call resets targetType on failure: failing rows must end with
        // 0, not 42. The root's active flag is different, as its refusal leaves the field
        // untouched.
        bound.targetType = 42;
        const GenericBinding binding = Member("Limb4/Seg0", ClassID(BindingProbe), row.attribute, row.isPPtrCurve);
        EXPECT_EQ(row.result, Cache().BindGenericComponent(binding, at, bound)) << row.attribute;
        EXPECT_EQ(row.targetType, bound.targetType) << row.attribute;
        EXPECT_EQ(row.target, bound.targetPtr) << row.attribute;
        EXPECT_EQ(row.target != nullptr ? &probe : nullptr, bound.targetObject) << row.attribute;
    }

    // The binds above have already built the table for this class, so it can be fetched here and
    // its layout inspected.
    const Anim::CachedComponentBindings* table = Cache().GetNativeMemberTable(ClassID(BindingProbe));
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(nullptr, table->scriptClass);
    // The entries start directly behind the header, so header and entries share one allocation and
    // have to be released together.
    EXPECT_EQ(reinterpret_cast<const char*>(table) + sizeof(*table), reinterpret_cast<const char*>(table->bindings))
        << "one block";
    // Hashes must rise strictly when compared as unsigned numbers. A signed order would put hashes
    // with the top bit set first, and a search that compares unsigned would then miss entries. The
    // strict comparison also rules out two members with the same hash.
    for (std::uint32_t i = 1; i < table->count; ++i)
        EXPECT_LT(table->bindings[i - 1].hash, table->bindings[i].hash) << "sorted unsigned";

    BoundCurve none;
    // The probe sits on the child Limb4/Seg0. Binding at Limb4 must fail, so the lookup does not
    // go down into children.
    EXPECT_EQ(kBindFailedValueType,
              Cache().BindGenericComponent(Member("Limb4", ClassID(BindingProbe), "m_Speed"), At("Limb4"), none))
        << "no component of the class there";
}

TEST_F(BindingCache, BoolAndFloatWritesReportChanges)
{
    Tovix::GameObject& go = NewObject("Probe");
    BindingProbe& probe = Add<BindingProbe>(go, ClassID(BindingProbe));
    BoundCurve flag, toggle, speed;
    ASSERT_EQ(kBindBoolValueType, Cache().BindGeneric(Member("", ClassID(BindingProbe), "m_Flag"), go.GetTransform(), flag));
    ASSERT_EQ(kBindBoolValueType,
              Cache().BindGeneric(Member("", ClassID(BindingProbe), "m_Toggle"), go.GetTransform(), toggle));
    ASSERT_EQ(kBindFloatValueType,
              Cache().BindGeneric(Member("", ClassID(BindingProbe), "m_Speed"), go.GetTransform(), speed));

    // NaN is the special case for both kinds: it stores false in a bool, and in a float it counts
    // as a change even when NaN is already there.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct BoolStep
    {
        float value;
        std::uint8_t stored;
        bool changed;
    };
    // A value is true when its magnitude is above 0.001, so 0.001 and -0.001 store 0 while 0.0011
    // and -0.002 store 1. A change is reported only when the stored byte flips: the second -0.002
    // finds 1 already there and reports nothing. The steps depend on each other, so their order
    // matters.
    const BoolStep bools[] = {{1.0f, 1, true}, {0.0005f, 0, true}, {-0.002f, 1, true}, {-0.002f, 1, false},
                              {0.001f, 0, true}, {-0.001f, 0, false}, {nan, 0, false}, {0.0011f, 1, true}};
    for (const BoolStep& step : bools)
    {
        // m_Flag and m_Toggle take the same steps because a bool and a check box byte must behave
        // alike.
        EXPECT_EQ(step.changed, Anim::SetBoundCurveFloatValue(flag, step.value)) << step.value;
        EXPECT_EQ(step.stored, std::uint8_t(probe.m_Flag)) << step.value;
        EXPECT_EQ(step.changed, Anim::SetBoundCurveFloatValue(toggle, step.value)) << step.value;
        EXPECT_EQ(step.stored, probe.m_Toggle) << step.value;
        EXPECT_EQ(float(step.stored), Anim::GetBoundCurveFloatValue(toggle)) << step.value;
    }

    struct FloatStep
    {
        float value;
        bool changed;
    };
    // Change is decided by comparing floats. NaN differs from itself, so writing it twice reports
    // two changes; 0.0 equals -0.0, so the last step reports none.
    const FloatStep floats[] = {{2.5f, true}, {2.5f, false}, {nan, true}, {nan, true}, {-0.0f, true}, {0.0f, false}};
    for (const FloatStep& step : floats)
        EXPECT_EQ(step.changed, Anim::SetBoundCurveFloatValue(speed, step.value)) << step.value;
    Anim::SetBoundCurveFloatValue(speed, 7.0f);
    EXPECT_EQ(7.0f, probe.m_Speed);
    EXPECT_EQ(7.0f, Anim::GetBoundCurveFloatValue(speed));

    // Emptied first so that only the call below is counted: it must awake the component exactly
    // once, with the animation mode.
    probe.awakeModes.clear();
    Anim::BoundCurveValueAwakeGeneric(probe);
    EXPECT_EQ(std::vector<int>{kAnimationAwakeFromLoad}, probe.awakeModes);
}

TEST_F(BindingCache, DerivedClassesShareTheTableOfTheBindingClassAndOnlyItsMembers)
{
    Tovix::GameObject& a = NewObject("A");
    Tovix::GameObject& b = NewObject("B");
    BindingProbeA& probeA = Add<BindingProbeA>(a, ClassID(BindingProbeA));
    BindingProbeB& probeB = Add<BindingProbeB>(b, ClassID(BindingProbeB));
    int derivedClasses[] = {ClassID(BindingProbeA), ClassID(BindingProbeB)};
    // The rest of the test relies on this. If the classes did not derive from BindingProbe,
    // binding by the base class would find no component on either object.
    for (int cls : derivedClasses)
        ASSERT_TRUE(Object::ClassDerivesFrom(cls, ClassID(BindingProbe)));

    // Both reach the class-7 table; the first component met builds it.
    BoundCurve onA, onB;
    ASSERT_EQ(kBindFloatValueType, Cache().BindGeneric(Member("", ClassID(BindingProbe), "m_Speed"), a.GetTransform(), onA));
    // Kept to compare with the pointer after the second bind. A table rebuilt for the other
    // derived class would most likely be at a different address.
    const Anim::CachedComponentBindings* table = Cache().GetNativeMemberTable(ClassID(BindingProbe));
    ASSERT_EQ(kBindFloatValueType, Cache().BindGeneric(Member("", ClassID(BindingProbe), "m_Speed"), b.GetTransform(), onB));
    EXPECT_EQ(table, Cache().GetNativeMemberTable(ClassID(BindingProbe))) << "one table, reused";
    // The shared table holds offsets, not addresses, so the same entry leads to a different field
    // for each component.
    EXPECT_EQ(&probeA.m_Speed, onA.targetPtr);
    EXPECT_EQ(&probeB.m_Speed, onB.targetPtr);

    // A member only one derived class has lies past the shared class: through
    // the shared table it would land in the other class's pointer.
    BoundCurve onlyA;
    // The base class fails for m_OnlyA on both objects, even on the one that has the member. What
    // binds depends on the class named in the binding, not on the component found, so the outcome
    // does not change with which component built the table.
    EXPECT_EQ(kBindFailedValueType,
              Cache().BindGeneric(Member("", ClassID(BindingProbe), "m_OnlyA"), b.GetTransform(), onlyA));
    EXPECT_EQ(kBindFailedValueType,
              Cache().BindGeneric(Member("", ClassID(BindingProbe), "m_OnlyA"), a.GetTransform(), onlyA));
    ASSERT_EQ(kBindFloatValueType,
              Cache().BindGeneric(Member("", ClassID(BindingProbeA), "m_OnlyA"), a.GetTransform(), onlyA))
        << "through its own class it binds";
    EXPECT_EQ(&probeA.m_OnlyA, onlyA.targetPtr);
    EXPECT_EQ(nullptr, probeB.m_OnlyB);
}

TEST_F(BindingCache, TheAnimatorsOwnFloatsAndReferenceCurvesOnNativeComponents)
{
    Tovix::GameObject& go = NewObject("Probe");
    Add<BindingProbe>(go, ClassID(BindingProbe));
    BoundCurve animator;
    animator.targetType = 3;
    // The call reports a float curve but fills in nothing, so success alone does not mean the
    // BoundCurve can be used. The caller has to complete it.
    EXPECT_EQ(kBindFloatValueType, Cache().BindGeneric(Member("", 95, "Speed"), go.GetTransform(), animator));
    EXPECT_EQ(3, animator.targetType) << "left to the Animator";

    BoundCurve reference;
    reference.targetType = 3;
    // m_Speed does exist, but as a float. The refusal leaves the BoundCurve as it was, with the
    // marker still in place.
    EXPECT_EQ(kBindFailedValueType,
              Cache().BindPPtrGeneric(Member("", ClassID(BindingProbe), "m_Speed", true), go.GetTransform(), reference));
    EXPECT_EQ(3, reference.targetType) << "native components have no reference members to animate";
}

TEST_F(BindingCache, CustomTypesComeFromTheRegistry)
{
    Tovix::GameObject& go = NewObject("Painted");
    // Created as a MeshRenderer but held as its base class, which is the class the material
    // binding is registered for.
    Renderer& renderer = Add<Renderer>(go, ClassID(MeshRenderer));

    GenericBinding binding;
    Anim::GenericAnimationBindingCache::CreateGenericBinding("", ClassID(MeshRenderer), 0, "material._Glow", false,
                                                            binding);
    EXPECT_EQ(22, binding.customType) << "registered for the Renderer base class";
    EXPECT_EQ(0u, binding.path);

    BoundCurve bound;
    // The value type describes the curve, here a float, while targetType carries the custom type.
    // Later reads and writes are passed on to the handler stored in customBinding.
    ASSERT_EQ(kBindFloatValueType, Cache().BindGeneric(binding, go.GetTransform(), bound));
    EXPECT_EQ(22, bound.targetType);
    EXPECT_EQ(&renderer, bound.targetObject);
    ASSERT_NE(nullptr, bound.customBinding);
    // A false result says nothing about whether the write worked, so the value is read back to
    // prove it.
    EXPECT_FALSE(Anim::SetBoundCurveFloatValue(bound, 0.75f)) << "custom writes report no change";
    EXPECT_EQ(0.75f, Anim::GetBoundCurveFloatValue(bound));

    // The other registered kinds, by class and curve kind.
    struct Claim
    {
        int classID;
        const char* attribute;
        bool isPPtrCurve;
        // 0 means that no custom binding claims the attribute. The same name can give either
        // result: m_Sprite is claimed only as a reference curve, the material slot likewise, and
        // material._Glow only on a renderer class.
        int customType;
    } claims[] = {{ClassID(SkinnedMeshRenderer), "blendShape.Smile", false, 20},
                  {ClassID(MeshRenderer), "m_Materials.Array.data[1]", true, 21},
                  {ClassID(MeshRenderer), "m_Materials.Array.data[1]", false, 0},
                  {ClassID(SpriteRenderer), "m_Sprite", true, 23},
                  {ClassID(SpriteRenderer), "m_Sprite", false, 0},
                  {ClassID(SpriteRenderer), "m_Color", true, 0},
                  {ClassID(BindingProbe), "material._Glow", false, 0}};
    for (const Claim& claim : claims)
    {
        GenericBinding claimed;
        Anim::GenericAnimationBindingCache::CreateGenericBinding("Arm", claim.classID, 0, claim.attribute,
                                                                claim.isPPtrCurve, claimed);
        EXPECT_EQ(claim.customType, claimed.customType) << claim.attribute;
        // The path is hashed the same way whether or not a custom binding claims the attribute.
        EXPECT_EQ(Hash("Arm"), claimed.path);
    }

    GenericBinding muscle;
    // On the same class, a muscle name gets its own custom type, while a name that is not a muscle
    // stays an ordinary parameter identified by the hash of its name.
    Anim::GenericAnimationBindingCache::CreateGenericBinding("", 95, 0, "Spine Front-Back", false, muscle);
    EXPECT_EQ(8, muscle.customType);
    EXPECT_TRUE(Anim::IsMuscleBinding(muscle));
    GenericBinding parameter;
    Anim::GenericAnimationBindingCache::CreateGenericBinding("", 95, 0, "Speed", false, parameter);
    EXPECT_EQ(0, parameter.customType);
    EXPECT_EQ(Hash("Speed"), parameter.attribute);

    BoundCurve noComponent;
    // The binding itself is valid; it fails because the new object has no renderer.
    EXPECT_EQ(kBindFailedValueType, Cache().BindGeneric(binding, NewObject("Bare").GetTransform(), noComponent));
    EXPECT_EQ(0, noComponent.targetType);
    GenericBinding unknownType = binding;
    // The type is stored in the binding and can hold a number with no handler behind it. Binding
    // must then fail instead of looking up a handler that does not exist.
    unknownType.customType = 200; // file data
    EXPECT_EQ(kBindFailedValueType, Cache().BindGeneric(unknownType, go.GetTransform(), noComponent));
}

TEST_F(BindingCache, SpriteReferenceCurvesSwapTheRenderersSprite)
{
    BuildLimbs();
    Tovix::GameObject& limb = At("Limb3").GetGameObject();
    SpriteRenderer& renderer = Add<SpriteRenderer>(limb, ClassID(SpriteRenderer));
    Sprite* first = static_cast<Sprite*>(Object::Produce(ClassID(Sprite), 0, kMemBaseObject, kCreateObjectDefault));
    Sprite* second = static_cast<Sprite*>(Object::Produce(ClassID(Sprite), 0, kMemBaseObject, kCreateObjectDefault));
    // The renderer gets a sprite before binding, so the first read through the curve has a known
    // value to return.
    renderer.SetSprite(PPtr<Sprite>(first));

    GenericBinding binding;
    Anim::GenericAnimationBindingCache::CreateGenericBinding("Limb3", ClassID(SpriteRenderer), 0, "m_Sprite", true,
                                                            binding);
    ASSERT_EQ(23, binding.customType);
    // The custom type alone identifies the sprite slot, so no attribute hash is kept.
    EXPECT_EQ(0u, binding.attribute);

    BoundCurve bound;
    // The class ID of Sprite is returned in place of a value type, which tells the caller what
    // kind of object the curve's IDs refer to.
    ASSERT_EQ(int(ClassID(Sprite)), Bind(binding, At("Limb3"), bound));
    EXPECT_EQ(23, bound.targetType);
    EXPECT_EQ(&renderer, bound.targetObject);
    // The integer value of a reference curve is an instance ID, so reads and writes exchange IDs
    // and not pointers.
    EXPECT_EQ(first->GetInstanceID(), Anim::GetBoundCurveIntValue(bound));
    Anim::SetBoundCurveIntValue(bound, second->GetInstanceID());
    EXPECT_EQ(second, renderer.GetSprite().Get());
    EXPECT_EQ(second->GetInstanceID(), Anim::GetBoundCurveIntValue(bound));
    Anim::SetBoundCurveIntValue(bound, 0);
    EXPECT_EQ(0, renderer.GetSprite().GetInstanceID()) << "a curve key without a sprite clears it";

    BoundCurve elsewhere;
    EXPECT_EQ(kBindFailedValueType, Bind(binding, At("Limb4"), elsewhere)) << "no sprite renderer there";
    EXPECT_EQ(0, elsewhere.targetType);
}
