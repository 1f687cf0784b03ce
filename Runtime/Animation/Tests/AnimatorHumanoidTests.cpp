// Humanoid controls: IK goals with their orientation offsets, look-at and
// body placement on the evaluated pose, the avatar input's switches and the
// match target, the avatar's measurements and the bones' Transforms, in full
// and optimised hierarchies.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Animation/Tests/AnimatorSceneSupport.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/kinemar/animation/AvatarRecords.h"
#include "Runtime/kinemar/human/Human.h"
#include "Runtime/kinemar/human/HumanPose.h"

using namespace AnimatorTest;

namespace
{

// Builds a unit quaternion from the half angle, with the axis normalised first. For 0.5 radians
// about y it gives (0, sin 0.25, 0, cos 0.25), about (0, 0.247, 0, 0.969).
Quaternionf AxisAngle(const Vector3f& axis, float radians)
{
    const float s = std::sin(radians * 0.5f);
    const Vector3f a = Normalize(axis);
    return Quaternionf(a.x * s, a.y * s, a.z * s, std::cos(radians * 0.5f));
}

// q and -q are the same rotation, so the sign of the dot product is dropped. Both inputs have to
// be of unit length, otherwise the product is not 1 even for equal rotations. A tolerance of 1e-6
// allows roughly 0.003 radians between them.
void ExpectSameRotation(const Quaternionf& a, const Quaternionf& b, float tolerance, const char* what)
{
    const float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    EXPECT_NEAR(1.0f, d, tolerance) << what;
}

int BoneIndex(const std::string& name)
{
    const std::vector<std::string> names = HumanTrait::GetBoneName();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return int(i);
    // An unknown name fails the test here. The returned -1 alone would not: GetBoneTransform
    // answers it with null, which is just what some callers expect.
    ADD_FAILURE() << name;
    return -1;
}

class Humanoid : public HumanoidFixture
{
protected:
    void SetUp() override
    {
        // The base fixture has to be ready before a clip can be made in it.
        HumanoidFixture::SetUp();
        walk = &NewHumanoidClip("Walk", MuscleClipFixture::kWalk);
    }

    // A humanoid playing the walk for one frame.
    Animator& Walking(bool fingers = true)
    {
        // The frame is part of the helper because the tests read and change the evaluated pose,
        // which is taken from the data set's output.
        Animator& animator = HumanoidAnimator(&OneClipController(*walk), fingers);
        Frame(kFrame);
        return animator;
    }

    // A mutable reference into the animator's own evaluation output, not a copy. It needs an
    // animator whose data set is built, and is fetched anew for each check.
    static kinemar::human::HumanPose& Pose(const Animator& animator)
    {
        return *animator.GetEvaluationDataSet().m_AvatarOutput->m_HumanPoseOutput;
    }

    AnimationClip* walk = nullptr;
};

TEST_F(Humanoid, GoalRotationsReadBackAsSetThoughStoredWithTheirOffset)
{
    Animator& animator = Walking();
    bool someOffset = false;
    for (int goal = 0; goal < 4; ++goal)
    {
        // Axis and angle differ for each goal, from 0.3 to 1.5 radians, so a value stored under
        // the wrong goal would not match.
        const Quaternionf q = AxisAngle(Vector3f(1.0f, float(goal), 0.5f), 0.3f + 0.4f * float(goal));
        // Passed at length 2 to show that the setter or getter normalises; the squared length
        // checked below must be 1.
        animator.SetGoalRotation(goal, q * 2.0f);
        ExpectSameRotation(q, animator.GetGoalRotation(goal), 1e-6f, "read back normalised");
        const Quaternionf read = animator.GetGoalRotation(goal);
        EXPECT_NEAR(1.0f, read.x * read.x + read.y * read.y + read.z * read.z + read.w * read.w, 1e-5f);

        const math::float4 offset = kinemar::human::HumanGetGoalOrientationOffset(kinemar::human::Goal(goal));
        // The pose holds q times the conjugate of the goal's offset, and reading multiplies the
        // offset back on. A change to one side must be mirrored on the other, or scripts would not
        // read what they set.
        const math::float4 expected =
            math::normalize(math::quatMul(math::float4(q.x, q.y, q.z, q.w), math::quatConj(offset)));
        const math::float4 stored = Pose(animator).m_GoalArray[goal].m_X.q;
        EXPECT_NEAR(1.0f, std::fabs(math::dot(expected, stored)), 1e-6f) << goal;
        // If all offsets were the identity, the comparison above would pass without proving
        // anything. A dot product below 0.999 means that the stored rotation is more than about 5
        // degrees away from q for at least one goal.
        someOffset = someOffset || std::fabs(math::dot(stored, math::float4(q.x, q.y, q.z, q.w))) < 0.999f;

        animator.SetGoalPosition(goal, Vector3f(0.1f, 1.0f + float(goal), -0.5f));
        EXPECT_EQ(Vector3f(0.1f, 1.0f + float(goal), -0.5f), animator.GetGoalPosition(goal));
        EXPECT_EQ(0.0f, Pose(animator).m_GoalArray[goal].m_X.t.w);
        animator.SetGoalWeightPosition(goal, 0.25f * float(goal));
        // Above 1 on purpose: the weight is kept as given and not clamped.
        animator.SetGoalWeightRotation(goal, 1.5f);
        EXPECT_EQ(0.25f * float(goal), animator.GetGoalWeightPosition(goal));
        EXPECT_EQ(1.5f, animator.GetGoalWeightRotation(goal)) << "the solver interprets the weight";
    }
    EXPECT_TRUE(someOffset) << "the stored rotations carry the goals' offsets";

    animator.SetLookAtPosition(Vector3f(1, 2, 3));
    animator.SetLookAtClampWeight(0.1f);
    animator.SetLookAtBodyWeight(0.2f);
    animator.SetLookAtHeadWeight(0.3f);
    animator.SetLookAtEyesWeight(0.4f);
    EXPECT_EQ(math::float4(1, 2, 3, 0), Pose(animator).m_LookAtPosition);
    // The four weights share one vector: clamp in x, body in y, head in z and eyes in w.
    EXPECT_EQ(math::float4(0.1f, 0.2f, 0.3f, 0.4f), Pose(animator).m_LookAtWeight);
    animator.SetLookAtHeadWeight(0.9f);
    EXPECT_EQ(math::float4(0.1f, 0.2f, 0.9f, 0.4f), Pose(animator).m_LookAtWeight) << "one component at a time";

    animator.SetBodyPosition(Vector3f(0, 1.1f, 0.2f));
    EXPECT_EQ(Vector3f(0, 1.1f, 0.2f), animator.GetBodyPosition());
    const Quaternionf body = AxisAngle(Vector3f(0, 1, 0), 0.5f);
    // Given at length 3. Unlike the goals, the body rotation has no offset, so the stored
    // quaternion is compared with the input directly and its sign has to match too.
    animator.SetBodyRotation(body * 3.0f);
    const math::float4 stored = Pose(animator).m_RootX.q;
    EXPECT_NEAR(1.0f, math::dot(stored, math::float4(body.x, body.y, body.z, body.w)), 1e-6f)
        << "stored as the unit rotation: the pose passes rotate the body's children by it as it stands";
    ExpectSameRotation(body, animator.GetBodyRotation(), 1e-6f, "read normalised");
}

// A script's default Quaternion is (0, 0, 0, 0): from OnAnimatorIK it must
// read as the identity, not a NaN pose that every bone then refuses. NaN and
// infinite positions and weights keep the old value.
TEST_F(Humanoid, ZeroRotationsAreTheIdentityAndNonFiniteValuesAreKeptOut)
{
    Animator& animator = Walking();
    const Quaternionf zero(0, 0, 0, 0);
    // A zero quaternion has no direction, so dividing by its length would give NaN; the identity
    // is expected instead.
    animator.SetBodyRotation(zero);
    ExpectSameRotation(Quaternionf(0, 0, 0, 1), animator.GetBodyRotation(), 1e-6f, "body");
    for (int goal = 0; goal < 4; ++goal)
    {
        animator.SetGoalRotation(goal, zero);
        // Also serves as the old weight that the non-finite values further down must not replace.
        animator.SetGoalWeightRotation(goal, 1);
        ExpectSameRotation(Quaternionf(0, 0, 0, 1), animator.GetGoalRotation(goal), 1e-6f, "goal");
    }

    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    // Known good values for each property, all different from the zeros in the bad calls below, so
    // that keeping the old value can be told from partly accepting the new one.
    animator.SetBodyPosition(Vector3f(0, 1, 0));
    animator.SetGoalPosition(1, Vector3f(0.5f, 1, 0));
    animator.SetGoalWeightPosition(1, 0.5f);
    animator.SetLookAtPosition(Vector3f(1, 2, 3));
    animator.SetLookAtBodyWeight(0.2f);
    animator.SetLayerWeight(0, 1);
    const Quaternionf body = animator.GetBodyRotation();
    // The bad number moves between components, and a single one rejects the whole value: (bad, 0,
    // 0) must leave the position at (0, 1, 0) and not turn it into zeros.
    for (float bad : {nan, inf, -inf})
    {
        animator.SetBodyPosition(Vector3f(bad, 0, 0));
        animator.SetBodyRotation(Quaternionf(0, bad, 0, 1));
        animator.SetGoalPosition(1, Vector3f(0, bad, 0));
        animator.SetGoalRotation(1, Quaternionf(bad, 0, 0, 1));
        animator.SetGoalWeightPosition(1, bad);
        animator.SetGoalWeightRotation(1, bad);
        animator.SetLookAtPosition(Vector3f(0, 0, bad));
        animator.SetLookAtBodyWeight(bad);
        animator.SetLayerWeight(0, bad);
        // NaN compares unequal to everything, itself included, so a NaN that slipped into the pose
        // would fail these equality checks.
        EXPECT_EQ(Vector3f(0, 1, 0), animator.GetBodyPosition()) << bad;
        EXPECT_EQ(body, animator.GetBodyRotation()) << bad;
        EXPECT_EQ(Vector3f(0.5f, 1, 0), animator.GetGoalPosition(1)) << bad;
        ExpectSameRotation(Quaternionf(0, 0, 0, 1), animator.GetGoalRotation(1), 1e-6f, "goal kept");
        EXPECT_EQ(0.5f, animator.GetGoalWeightPosition(1)) << bad;
        EXPECT_EQ(1.0f, animator.GetGoalWeightRotation(1)) << bad;
        EXPECT_EQ(math::float4(1, 2, 3, 0), Pose(animator).m_LookAtPosition) << bad;
        EXPECT_EQ(0.2f, Pose(animator).m_LookAtWeight.y) << bad;
        EXPECT_EQ(1.0f, animator.GetLayerWeight(0)) << bad;
    }
}

TEST_F(Humanoid, BadGoalIndicesLogAndChangeNothing)
{
    Animator& animator = Walking();
    // A copy and not a reference, since it is compared with the live pose after all the calls.
    const kinemar::human::HumanPose before = Pose(animator);
    struct Row
    {
        const char* call;
        std::function<void()> run;
    };
    // Valid goals are 0 to 3, so 4 is the first past the end and -1 the first below. Getters must
    // answer zero or the identity; setters are judged by the log and by the final comparison.
    const Row rows[] = {
        {"GetGoalPosition(4)", [&] { EXPECT_EQ(Vector3f(0, 0, 0), animator.GetGoalPosition(4)); }},
        {"GetGoalRotation(-1)", [&] { EXPECT_EQ(Quaternionf(0, 0, 0, 1), animator.GetGoalRotation(-1)); }},
        {"GetGoalWeightPosition(4)", [&] { EXPECT_EQ(0.0f, animator.GetGoalWeightPosition(4)); }},
        {"GetGoalWeightRotation(-1)", [&] { EXPECT_EQ(0.0f, animator.GetGoalWeightRotation(-1)); }},
        {"SetGoalPosition(4)", [&] { animator.SetGoalPosition(4, Vector3f(1, 1, 1)); }},
        {"SetGoalRotation(-1)", [&] { animator.SetGoalRotation(-1, Quaternionf(0, 1, 0, 0)); }},
        {"SetGoalWeightPosition(5)", [&] { animator.SetGoalWeightPosition(5, 1); }},
        {"SetGoalWeightRotation(-2)", [&] { animator.SetGoalWeightRotation(-2, 1); }},
        {"ValidateGoalIndex(4)", [&] { EXPECT_FALSE(animator.ValidateGoalIndex(4)); }},
    };
    for (const Row& row : rows)
    {
        // A new capture for each row, so the message has to come from that very call.
        LogCapture capture;
        row.run();
        EXPECT_NE(std::string::npos, capture.Stop().find("Invalid Goal Index")) << row.call;
    }
    // Compares the whole pose byte by byte, so a write through a bad index to any field of it
    // would show, not just one to a goal.
    EXPECT_EQ(0, std::memcmp(&before, &Pose(animator), sizeof(before)));
}

TEST_F(Humanoid, GenericAvatarsAndMissingAvatarsAnswerDefaults)
{
    AvatarTest::HumanoidRig& rig = Rig(false);
    Avatar& generic = AvatarTest::NewAvatar("Generic");
    // With default Options the avatar comes out generic, even though a human description is passed
    // along.
    ASSERT_EQ("", AvatarBuilder::BuildAvatar(generic, *rig.root, rig.description, AvatarBuilder::Options()));
    Track track;
    track.path = "Hips";
    track.keys = {{0.0f, Vector3f(0, 1, 0)}, {1.0f, Vector3f(0, 1.2f, 0)}};
    AnimationClip& clip = NewGenericClip("Bob", {track});
    Animator& animator = AddAnimator(*rig.root, nullptr);
    animator.SetAvatar(&generic);
    animator.SetRuntimeAnimatorController(&OneClipController(clip));
    Frame(kFrame);
    // Ensures that the defaults below come from the avatar being generic and not from an animator
    // that never started.
    ASSERT_TRUE(animator.IsInitialize());

    LogCapture capture;
    // The indices are valid, so nothing may be logged: on a generic avatar these setters do
    // nothing and the getters answer zero or the identity. The empty capture at the end checks
    // that silence.
    animator.SetGoalPosition(0, Vector3f(1, 2, 3));
    animator.SetGoalRotation(1, Quaternionf(0, 1, 0, 0));
    animator.SetGoalWeightPosition(2, 1);
    animator.SetLookAtPosition(Vector3f(1, 2, 3));
    animator.SetLookAtEyesWeight(1);
    animator.SetBodyPosition(Vector3f(4, 5, 6));
    EXPECT_EQ(Vector3f(0, 0, 0), animator.GetGoalPosition(0));
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), animator.GetGoalRotation(1));
    EXPECT_EQ(0.0f, animator.GetGoalWeightPosition(2));
    EXPECT_EQ(Vector3f(0, 0, 0), animator.GetBodyPosition());
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), animator.GetBodyRotation());
    EXPECT_EQ(1.0f, animator.GetHumanScale()) << "a generic avatar's";
    EXPECT_EQ(0.0f, animator.GetLeftFeetBottomHeight());
    EXPECT_EQ(nullptr, animator.GetBoneTransform(0));
    EXPECT_EQ("", capture.Stop());

    // Neither avatar nor controller: the measurements must still answer without a data set behind
    // them.
    Animator& bare = AddAnimator(NewGameObject("Bare"), nullptr);
    EXPECT_EQ(1.0f, bare.GetHumanScale());
    EXPECT_EQ(0.0f, bare.GetLeftFeetBottomHeight());
    EXPECT_EQ(0.0f, bare.GetRightFeetBottomHeight());
    EXPECT_EQ(nullptr, bare.GetBoneTransform(0));

    // The counterpart: a human avatar gives a scale other than 1 and a foot height above 0, which
    // shows that the values above are real defaults and not what every animator returns.
    Animator& human = Walking();
    Avatar& avatar = *human.GetAvatar();
    EXPECT_EQ(avatar.GetHumanScale(), human.GetHumanScale());
    EXPECT_NE(1.0f, human.GetHumanScale());
    EXPECT_GT(human.GetLeftFeetBottomHeight(), 0.0f);
    EXPECT_EQ(avatar.GetRightFeetBottomHeight(), human.GetRightFeetBottomHeight());
}

TEST_F(Humanoid, SwitchesLiveInTheAvatarInputUntilARebuild)
{
    // No frame is run here, so the first checks read the values that binding itself puts into the
    // avatar input.
    Animator& animator = HumanoidAnimator(&OneClipController(*walk));
    EXPECT_EQ(0.5f, animator.GetPivotWeight()) << "right after binding";
    EXPECT_EQ(1.0f, animator.GetFeetPivotActive());
    EXPECT_FALSE(animator.GetStabilizeFeet());
    EXPECT_FALSE(animator.GetLayersAffectMassCenter());
    EXPECT_EQ(Vector3f(1, 1, 1), animator.GetAvatarScale());
    animator.SetFeetPivotActive(0.25f);
    animator.SetStabilizeFeet(true);
    animator.SetLayersAffectMassCenter(true);
    EXPECT_EQ(0.25f, animator.GetFeetPivotActive());
    EXPECT_TRUE(animator.GetStabilizeFeet());
    EXPECT_TRUE(animator.GetLayersAffectMassCenter());
    // Rebind replaces the data set, and nothing carries the switches over: feet pivot goes from
    // 0.25 back to 1 and stabilising from true to false.
    animator.Rebind();
    EXPECT_EQ(1.0f, animator.GetFeetPivotActive()) << "the defaults return with the data set";
    EXPECT_FALSE(animator.GetStabilizeFeet());

    // An inactive game object never builds a data set.
    Tovix::GameObject& sleeping = NewGameObject("Sleeping");
    // Has to happen before the animator is added, so that it never gets the chance to bind.
    sleeping.Deactivate(kNormalDeactivate);
    Animator& idle = AddAnimator(sleeping, &OneClipController(*walk));
    // With no avatar input to hold them, the values are lost. Feet pivot then reads 0, not the 1
    // of a bound animator, and pivot weight 0 instead of 0.5; the scale is (1, 1, 1) either way.
    idle.SetFeetPivotActive(1);
    idle.SetStabilizeFeet(true);
    EXPECT_EQ(0.0f, idle.GetFeetPivotActive());
    EXPECT_FALSE(idle.GetStabilizeFeet());
    EXPECT_EQ(0.0f, idle.GetPivotWeight());
    EXPECT_EQ(Vector3f(1, 1, 1), idle.GetAvatarScale());
}

TEST_F(Humanoid, SetTargetChecksItsIndexAndARunningMatch)
{
    Animator& animator = Walking();
    // Refers to the live input, so the checks below see each change without fetching it again. It
    // holds only while the data set is not rebuilt.
    const kinemar::animation::AvatarInput& input = *animator.GetEvaluationDataSet().m_AvatarInput;
    {
        LogCapture capture;
        animator.SetTarget(6, 0.5f);
        EXPECT_NE(std::string::npos, capture.Stop().find("Invalid Target Index"));
    }
    // The refused call leaves the index at -1, its value while no target has been set.
    EXPECT_EQ(-1, input.m_TargetIndex);
    animator.SetTarget(3, 0.7f);
    EXPECT_EQ(3, input.m_TargetIndex);
    EXPECT_EQ(0.7f, input.m_TargetTime);

    // Starting a match takes over the same two fields: the target becomes 2 and the time becomes
    // the match's end, 0.9.
    animator.MatchTarget(Vector3f(0, 0, 1), Quaternionf(0, 0, 0, 1), 2, MatchTargetWeightMask(), 0.5f, 0.9f);
    ASSERT_TRUE(animator.IsMatchingTarget());
    {
        LogCapture capture;
        // Index 4 is valid, so the refusal here is due to the running match alone.
        animator.SetTarget(4, 0.2f);
        EXPECT_NE(std::string::npos,
                  capture.Stop().find("Calling Animator::SetTarget while already Matching Target does not have any effect"));
    }
    EXPECT_EQ(2, input.m_TargetIndex) << "the match keeps its target";
    EXPECT_EQ(0.9f, input.m_TargetTime);
}

TEST_F(Humanoid, TheTargetRotationOfAGoalShowsWithoutItsOffset)
{
    Animator& animator = Walking();
    // Target 0 is evaluated for one frame, which leaves a rotation in the output that is read
    // before the index changes.
    animator.SetTarget(0, 0.5f);
    Frame(kFrame);
    kinemar::animation::AvatarInput& input = *animator.GetEvaluationDataSet().m_AvatarInput;
    const Quaternionf root = animator.GetTargetRotation();
    // Changes the index directly and runs no further frame. The evaluated rotation therefore stays
    // the same, and any difference comes from how GetTargetRotation presents it.
    input.m_TargetIndex = 1;
    EXPECT_EQ(root, animator.GetTargetRotation()) << "the body: unchanged";
    // Targets 2 to 5 stand for goals 0 to 3, hence the subtraction; target 3 uses the offset of
    // goal 1.
    for (int target = 2; target <= 5; ++target)
    {
        input.m_TargetIndex = target;
        const math::float4 offset =
            math::normalize(kinemar::human::HumanGetGoalOrientationOffset(kinemar::human::Goal(target - 2)));
        // Multiplies the offset on at the right, as reading a goal rotation does, so both are
        // reported in the same orientation.
        const math::float4 expected = math::quatMul(math::float4(root.x, root.y, root.z, root.w), offset);
        const Quaternionf shown = animator.GetTargetRotation();
        EXPECT_NEAR(expected.x, shown.x, 1e-6f) << target;
        EXPECT_NEAR(expected.w, shown.w, 1e-6f) << target;
    }
}

TEST_F(Humanoid, BoneTransformsAreTheRigsOwn)
{
    Animator& animator = Walking(true);
    // Walking has just built this rig, so it is the last one in the list.
    AvatarTest::HumanoidRig& rig = m_Rigs.back();
    const std::vector<std::string> names = HumanTrait::GetBoneName();
    // Fatal, because the loop below indexes names up to 53.
    ASSERT_EQ(54u, names.size());
    for (int bone = 0; bone < 54; ++bone)
    {
        Transform* found = animator.GetBoneTransform(bone);
        ASSERT_NE(nullptr, found) << names[bone];
        EXPECT_EQ(names[bone], found->GetGameObject().GetName());
        // Checked by address as well as by name, since another rig in the scene has bones of the
        // same names.
        EXPECT_EQ(&rig.Get(names[bone]), found);
        EXPECT_TRUE(animator.IsBoneTransform(found)) << names[bone];
    }
    EXPECT_EQ(&rig.Get("LeftHand"), animator.GetBoneTransform(BoneIndex("LeftHand")));
    EXPECT_EQ(nullptr, animator.GetBoneTransform(54));
    EXPECT_EQ(nullptr, animator.GetBoneTransform(-1));
    EXPECT_FALSE(animator.IsBoneTransform(nullptr));
    // A prop hanging from a bone is still not a bone: the parent does not count.
    EXPECT_FALSE(animator.IsBoneTransform(&NewGameObject("Prop", &rig.Get("LeftHand")).GetTransform()));

    // Without finger bones the hand itself remains, while finger indices answer null although they
    // lie within the valid range.
    Animator& handless = Walking(false);
    EXPECT_NE(nullptr, handless.GetBoneTransform(BoneIndex("LeftHand")));
    EXPECT_EQ(nullptr, handless.GetBoneTransform(24)) << "a finger bone without hands";
    EXPECT_EQ(nullptr, handless.GetBoneTransform(53));
}

TEST_F(Humanoid, AnOptimisedHierarchyShowsOnlyItsExposedBones)
{
    // The avatar of a full rig on a flattened character: only a few bone
    // Transforms stay, directly under the root, beside a prop.
    Avatar& avatar = BuildAvatar(Rig(false));
    Tovix::GameObject& flat = NewGameObject("Flat");
    Transform& hand = NewGameObject("LeftHand", &flat.GetTransform()).GetTransform();
    Transform& head = NewGameObject("Head", &flat.GetTransform()).GetTransform();
    Transform& prop = NewGameObject("Weapon", &flat.GetTransform()).GetTransform();
    Animator& animator = AddAnimator(flat, nullptr);
    // Set before the avatar and the controller, so that the animator is already in optimised mode
    // when these are assigned.
    animator.SetHasTransformHierarchy(false);
    animator.SetAvatar(&avatar);
    animator.SetRuntimeAnimatorController(&OneClipController(*walk));
    ASSERT_TRUE(animator.IsAvatarInitialize());

    // Found although the hand hangs directly from the root here and not from an arm as in the rig
    // the avatar was built from.
    EXPECT_EQ(&hand, animator.GetBoneTransform(BoneIndex("LeftHand")));
    EXPECT_EQ(&head, animator.GetBoneTransform(BoneIndex("Head")));
    // Hips is a bone of the avatar, but no Transform in this hierarchy shows it, so the answer is
    // null and not some nearby Transform.
    EXPECT_EQ(nullptr, animator.GetBoneTransform(BoneIndex("Hips"))) << "not exposed";
    EXPECT_TRUE(animator.IsBoneTransform(&hand));
    EXPECT_FALSE(animator.IsBoneTransform(&prop)) << "exposed, but shows no skeleton node";
    EXPECT_FALSE(animator.IsBoneTransform(&flat.GetTransform()));
}
} // namespace
