// Avatars, HumanTrait and AvatarBuilder driven by C# scripts: the humanoid
// tables, avatars built from a generated humanoid hierarchy with a
// description composed by a script, the Avatar's queries, null arguments,
// and the managed records' layout and conversions.
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/AvatarScriptRecords.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Animation/Tests/AnimatorTestSupport.h"
#include "Runtime/Animation/Tests/AvatarTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptingWrapperFields.h"

#include <gtest/gtest.h>

#include <iterator>
#include <deque>
#include <string>
#include <vector>

namespace
{
// A null wrapper gives null, so a test's ASSERT_NE catches a probe that returned nothing. The
// static casts check nothing at run time: the caller must name the type the wrapper really stands
// for.
template<class T>
T* AvatarNativeOf(MonoObject* wrapper)
{
    return wrapper != nullptr ? static_cast<T*>(static_cast<Object*>(Scripting::GetCachedPtrFromScriptingWrapper(wrapper)))
                              : nullptr;
}

// Owns the game objects a test makes. Rig registers each root it creates, and a test that makes an
// object by itself pushes it to m_Rigs so that TearDown destroys it too, even after a failed
// assert.
class AvatarScripts : public testing::Test
{
protected:
    void TearDown() override
    {
        for (Tovix::GameObject* root : m_Rigs)
            DestroyObjectHighLevel(root);
        m_Rigs.clear();
    }

    AvatarTest::HumanoidRig& Rig(bool fingers = true)
    {
        // The reference handed out must outlive later calls. Growing a deque at its end leaves
        // references to its elements valid, where a vector could move them.
        m_Storage.push_back(AvatarTest::MakeHumanoidRig(fingers));
        m_Rigs.push_back(m_Storage.back().root);
        return m_Storage.back();
    }

    // Gives null when the script returns no avatar, so callers assert on the result before using
    // it.
    Avatar* ScriptHumanoid(AvatarTest::HumanoidRig& rig)
    {
        return AvatarNativeOf<Avatar>(CallProbe("BuildHumanoid", {WrapperOf(rig.root)}));
    }

    std::vector<Tovix::GameObject*> m_Rigs;
    std::deque<AvatarTest::HumanoidRig> m_Storage;
};

// Goes from human bone to node in the human skeleton, then from the node's axes ID to the entry in
// the axes array. A negative index at either step ends in null: an unmapped bone has node -1,
// which gives axes -1 and so no axes.
const math::Axes* AxesOf(const Avatar& avatar, int humanBone)
{
    const int node = HumanTrait::GetBoneId(avatar, humanBone);
    const kinemar::skeleton::Skeleton* skeleton = avatar.GetHuman()->m_Skeleton.Get();
    const int axes = node >= 0 ? skeleton->m_Node[node].m_AxesId : -1;
    return axes >= 0 ? skeleton->m_AxesArray.Get() + axes : nullptr;
}
} // namespace

TEST_F(AvatarScripts, TheHumanoidTablesAnswerScripts)
{
    // With 92 muscles the last index is 91, so min92 asks one past the end and expects 0.
    EXPECT_EQ("muscles=92/92 bones=54/54 first=Spine Front-Back|Hips fingers=Left Thumb 1 Stretched|Right Little 3 "
              "Stretched|Left Thumb Proximal|Right Little Distal required=15:True/False/False/False min38=-90 max21=80 "
              "min53=-25 min92=0 maps=13/38/24/73/-1/-1",
              CallProbeText("TraitRows", {}));
}

TEST_F(AvatarScripts, AScriptBuildsAHumanoidFromAGeneratedHierarchy)
{
    AvatarTest::HumanoidRig& rig = Rig();
    LogCollector log;
    Avatar* avatar = ScriptHumanoid(rig);
    ASSERT_NE(nullptr, avatar);
    EXPECT_EQ(0, log.Count()) << log.Text();
    EXPECT_TRUE(avatar->IsValid());
    EXPECT_TRUE(avatar->IsHuman());
    // Bones 0 and 53 are the two ends of the 54-bone table.
    EXPECT_GE(HumanTrait::GetBoneId(*avatar, 0), 0);
    EXPECT_GE(HumanTrait::GetBoneId(*avatar, 53), 0) << "the fingers are mapped too";

    // The same rig built by the engine from its own description gives the same human.
    Avatar& reference = AvatarTest::NewAvatar("Reference");
    ASSERT_EQ("", AvatarTest::BuildHumanoid(reference, rig));
    // The lengths are compared exactly, not within a tolerance: both builds start from the same
    // rig and must do the same arithmetic.
    for (int bone : {0, 13, 17, 24, 50})
        EXPECT_EQ(reference.GetAxisLength(bone), avatar->GetAxisLength(bone)) << bone;
    const kinemar::human::Human* human = avatar->GetHuman();
    EXPECT_EQ(0.1f, human->m_FeetSpacing) << "the description's floats arrive";
    EXPECT_EQ(0.05f, human->m_LegStretch);

    // The Avatar's queries reach the engine's with their by-reference arguments.
    for (int bone : {13, 17, 30, 54})
    {
        // Two unit rotations, 45 degrees about y and 30 degrees about x (half-angle sines 0.3827
        // and 0.2588). As they differ in axis and angle, swapped arguments would normally change
        // the result.
        const Quaternionf parent(0, 0.38268343f, 0, 0.9238795f), q(0.25881904f, 0, 0, 0.9659258f);
        const Quaternionf postQ = avatar->GetZYPostQ(bone, parent, q);
        const Quaternionf roll = avatar->GetZYRoll(bone, Vector3f(0.25f, -0.5f, 0.75f));
        const Quaternionf pre = avatar->GetPreRotation(bone), post = avatar->GetPostRotation(bone);
        const Vector3f sign = avatar->GetLimitSign(bone);
        // The order must match the array the probe returns: length, pre-rotation, post-rotation,
        // limit sign, post-Q, roll, collider, which makes 1 + 4 + 4 + 3 + 4 + 4 + 1 = 21 floats.
        const float expected[] = {avatar->GetAxisLength(bone), pre.x, pre.y, pre.z, pre.w, post.x, post.y, post.z, post.w,
                                  sign.x, sign.y, sign.z, postQ.x, postQ.y, postQ.z, postQ.w, roll.x, roll.y, roll.z, roll.w,
                                  HumanTrait::HasCollider(*avatar, bone) ? 1.0f : 0.0f};
        // The avatar goes in as its managed wrapper, while the bone index is a plain value and is
        // passed by address.
        MonoArray* answers = reinterpret_cast<MonoArray*>(CallProbe("AvatarBoneQueries", {WrapperOf(avatar), &bone}));
        // Asserted before the loop, which would otherwise index past the end of a shorter array.
        ASSERT_EQ(std::size(expected), scripting_array_length_safe(answers));
        for (size_t i = 0; i < std::size(expected); ++i)
            EXPECT_EQ(expected[i], *static_cast<float*>(scripting_array_element_ptr(answers, int(i), sizeof(float))))
                << "bone " << bone << " value " << i;
    }

    // Changes the avatar already built: the feet spacing checked as 0.1 above must now read 0.2.
    CallProbe("TuneAvatar", {WrapperOf(avatar)});
    EXPECT_EQ(0.2f, avatar->GetHuman()->m_FeetSpacing);
    const math::Axes* arm = AxesOf(*avatar, HumanTrait::BoneFromMuscle(38));
    ASSERT_NE(nullptr, arm);
    // The engine's axes hold limits in radians, so -45 degrees is expected as about -0.7854 and 60
    // degrees as about 1.0472.
    EXPECT_NEAR(-45.0f * 0.017453292f, arm->m_Limit.m_Min.x, 1e-6f);
    EXPECT_NEAR(60.0f * 0.017453292f, arm->m_Limit.m_Max.x, 1e-6f);

    Tovix::GameObject& actor = CreateTestGameObject("Actor");
    m_Rigs.push_back(&actor);
    Animator& animator = AnimatorTest::AddAnimator(actor, nullptr);
    EXPECT_EQ("human=True same=True", CallProbeText("UseAvatar", {WrapperOf(&animator), WrapperOf(avatar)}));
    // The script's own comparison could pass on wrappers alone; this checks that the Animator
    // holds the same native avatar.
    EXPECT_EQ(avatar, animator.GetAvatar());
}

TEST_F(AvatarScripts, ADescribedLimitReachesTheBonesAxesOnlyWhenModified)
{
    AvatarTest::HumanoidRig& rig = Rig(false);
    // Both avatars come from the same rig, so a difference in bone 13's axes can only come from
    // the described limit.
    Avatar* defaults = ScriptHumanoid(rig);
    Avatar* limited = AvatarNativeOf<Avatar>(CallProbe("BuildHumanoidWithArmLimit", {WrapperOf(rig.root)}));
    ASSERT_NE(nullptr, defaults);
    ASSERT_NE(nullptr, limited);
    const math::Axes* arm = AxesOf(*limited, 13);
    const math::Axes* plain = AxesOf(*defaults, 13);
    ASSERT_NE(nullptr, arm);
    ASSERT_NE(nullptr, plain);
    EXPECT_NEAR(-30.0f * 0.017453292f, arm->m_Limit.m_Min.x, 1e-6f);
    EXPECT_NEAR(50.0f * 0.017453292f, arm->m_Limit.m_Max.z, 1e-6f);
    // Shows that the value above did not come from the defaults: if the default minimum were also
    // -30 degrees, that check would pass without the limit arriving.
    EXPECT_NE(arm->m_Limit.m_Min.x, plain->m_Limit.m_Min.x);
}

TEST_F(AvatarScripts, GenericAndFailedBuildsGiveAvatarsThatAreNotHuman)
{
    AvatarTest::HumanoidRig& rig = Rig(false);
    LogCollector log;
    // True/False is an avatar that is valid but not human; False/False is a failed build. Only the
    // two failures may log, which the count of 2 below confirms.
    EXPECT_EQ("generic=True/False unnamed=True/False unknown=False/False empty=False/False collider=False",
              CallProbeText("AvatarKinds", {WrapperOf(rig.root)}));
    EXPECT_NE(std::string::npos, log.Text().find("AvatarBuilder 'Rig': Cannot find root motion transform 'Nowhere'"))
        << log.Text();
    EXPECT_EQ(2, log.Count()) << "the unknown name and the empty description: " << log.Text();
}

TEST_F(AvatarScripts, NullAndDestroyedArgumentsRaiseBeforeAnythingIsBuilt)
{
    Avatar& doomed = AvatarTest::NewAvatar("Doomed");
    // The wrapper is taken while the avatar is alive. After the destruction the managed object
    // remains without its native one, which is the destroyed argument the script passes on.
    MonoObject* wrapper = WrapperOf(&doomed);
    DestroySingleObject(&doomed);
    // Counted after the destruction, so the doomed avatar is in neither count and any avatar made
    // by the refused calls would show as a difference.
    const int avatarsBefore = Object::FindAllDerivedObjects(ClassID(Avatar), nullptr, false);
    // Ends in a colon and a space because the exceptions carry no message; with the space that
    // starts the next label, two spaces are expected between entries.
    const std::string nre = "System.NullReferenceException: ";
    EXPECT_EQ("build=" + nre + " generic=" + nre + " collider=" + nre + " valid=" + nre + " limit=" + nre,
              CallProbeText("AvatarNullArguments", {wrapper}));
    EXPECT_EQ(avatarsBefore, Object::FindAllDerivedObjects(ClassID(Avatar), nullptr, false)) << "no avatar was made";
}

// ---- the managed records ---------------------------------------------------

TEST_F(AvatarScripts, TheEngineAssemblysRecordsMatchAndAMisplacedFieldRefusesBuilds)
{
    EXPECT_TRUE(AvatarScriptRecordsMatch());
    // A copy, so swapping in the misplaced class leaves the scripting manager's own table as it
    // was.
    CommonScriptingClasses misplaced = GetScriptingManager().GetCommonClasses();
    misplaced.humanBone = GetBindingTestClass("BindingTests.MisplacedHumanBone");
    ASSERT_NE(nullptr, misplaced.humanBone);
    {
        LogCollector log;
        // The outcome of the recheck is remembered beyond this call: the build further down is
        // refused because of it.
        EXPECT_FALSE(RecheckAvatarScriptRecords(misplaced));
        EXPECT_NE(std::string::npos, log.Text().find("TovixEngine.HumanBone.m_BoneName is at offset")) << log.Text();
    }
    AvatarTest::HumanoidRig& rig = Rig(false);
    {
        LogCollector log;
        EXPECT_EQ("null", CallProbeText("BuildRefused", {WrapperOf(rig.root)}));
        EXPECT_NE(std::string::npos, log.Text().find("does not match")) << log.Text();
    }
    // Rechecks against the real classes. The remembered mismatch is shared state, and without this
    // step later avatar builds from scripts would still be refused.
    RecheckAvatarScriptRecords();
    EXPECT_TRUE(AvatarScriptRecordsMatch());
    EXPECT_EQ("built", CallProbeText("BuildRefused", {WrapperOf(rig.root)}));
}

TEST_F(AvatarScripts, LimitFlagsConvertAsModifiedUnlessOne)
{
    // Only exactly 1 means defaults. The way back writes just 0 or 1, so 2 becomes modified and
    // returns as 0, not as 2.
    const struct
    {
        std::int32_t useDefaults;
        bool modified;
        std::int32_t back;
    } rows[] = {{0, true, 0}, {1, false, 1}, {2, true, 0}, {-1, true, 0}};
    for (const auto& row : rows)
    {
        // Filled by position: minimum, maximum, value, length, flag. Each holds different numbers,
        // so a field converted into the wrong place shows in the checks below.
        MonoHumanLimit mono{Vector3f(-1, -2, -3), Vector3f(1, 2, 3), Vector3f(0.5f, 0, 0), 0.25f, row.useDefaults};
        SkeletonBoneLimit limit;
        HumanLimitFromMono(mono, limit);
        EXPECT_EQ(row.modified, limit.m_Modified) << row.useDefaults;
        EXPECT_EQ(Vector3f(-1, -2, -3), limit.m_Min);
        EXPECT_EQ(Vector3f(0.5f, 0, 0), limit.m_Value);
        EXPECT_EQ(0.25f, limit.m_Length);
        MonoHumanLimit back{};
        HumanLimitToMono(limit, back);
        EXPECT_EQ(row.back, back.m_UseDefaultValues) << row.useDefaults;
        EXPECT_EQ(Vector3f(1, 2, 3), back.m_Max);
    }
}

TEST_F(AvatarScripts, ADescriptionRoundTripsThroughTheManagedRecords)
{
    // A copy of the rig's description, so the edits below leave the rig itself alone.
    HumanDescription original = Rig().description;
    original.m_Human[3].m_Limit.m_Modified = true;
    original.m_Human[3].m_Limit.m_Min = Vector3f(-10, -20, -30);
    original.m_Human[3].m_Limit.m_Length = 0.3f;
    // A unit quaternion, as 0.36 + 0.64 = 1, and different from the identity.
    original.m_Skeleton[2].m_Rotation = Quaternionf(0, 0.6f, 0, 0.8f);
    original.m_Skeleton[2].m_Scale = Vector3f(1, 2, 3);
    original.m_Skeleton[2].m_TransformModified = true;
    // The seven floats all differ, so two exchanged fields would fail the comparison at the end.
    original.m_ArmTwist = 0.1f;
    original.m_ForeArmTwist = 0.2f;
    original.m_UpperLegTwist = 0.3f;
    original.m_LegTwist = 0.4f;
    original.m_ArmStretch = 0.01f;
    original.m_LegStretch = 0.02f;
    original.m_FeetSpacing = 0.03f;
    // The managed record has no place for this name, so it must come back empty.
    original.m_RootMotionBoneName = "not carried";

    MonoHumanDescription mono;
    ASSERT_TRUE(HumanDescriptionToMono(original, mono));
    CallProbe("Churn", {}); // the collector may move what native code does not hold
    HumanDescription back;
    HumanDescriptionFromMono(mono, back);
    // The sizes are asserted first because the loops index both lists by the original's length.
    ASSERT_EQ(original.m_Human.size(), back.m_Human.size());
    ASSERT_EQ(original.m_Skeleton.size(), back.m_Skeleton.size());
    for (size_t i = 0; i < original.m_Human.size(); ++i)
    {
        const HumanBone &a = original.m_Human[i], &b = back.m_Human[i];
        EXPECT_EQ(a.m_BoneName, b.m_BoneName);
        EXPECT_EQ(a.m_HumanName, b.m_HumanName);
        EXPECT_EQ(a.m_Limit.m_Modified, b.m_Limit.m_Modified);
        EXPECT_EQ(a.m_Limit.m_Min, b.m_Limit.m_Min);
        EXPECT_EQ(a.m_Limit.m_Length, b.m_Limit.m_Length);
    }
    for (size_t i = 0; i < original.m_Skeleton.size(); ++i)
    {
        const SkeletonBone &a = original.m_Skeleton[i], &b = back.m_Skeleton[i];
        EXPECT_EQ(a.m_Name, b.m_Name);
        EXPECT_EQ(a.m_Position, b.m_Position);
        EXPECT_EQ(a.m_Rotation, b.m_Rotation);
        EXPECT_EQ(a.m_Scale, b.m_Scale);
        EXPECT_EQ(a.m_TransformModified, b.m_TransformModified);
    }
    EXPECT_EQ(std::vector<float>({0.1f, 0.2f, 0.3f, 0.4f, 0.01f, 0.02f, 0.03f}),
              std::vector<float>({back.m_ArmTwist, back.m_ForeArmTwist, back.m_UpperLegTwist, back.m_LegTwist,
                                  back.m_ArmStretch, back.m_LegStretch, back.m_FeetSpacing}));
    EXPECT_EQ("", back.m_RootMotionBoneName);

    HumanDescription empty;
    // The record is used again while it still refers to the filled arrays, so a length of 0 also
    // shows that the conversion replaces what was there.
    ASSERT_TRUE(HumanDescriptionToMono(empty, mono));
    EXPECT_EQ(0u, scripting_array_length_safe(mono.human));
    EXPECT_NE(nullptr, mono.human) << "an empty list gives an empty array";
}
