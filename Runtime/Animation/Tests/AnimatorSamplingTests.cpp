// Single-clip sampling through the Animator and GameObject sampling: what a
// sample writes and leaves, the frame passes' data set beside it, the
// default pose of a clip without payload, and the legacy half with its
// wrapped time.
#include <cmath>
#include "Runtime/Animation/AnimationSampling.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/Tests/AnimatorSceneSupport.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/kinemar/animation/AvatarRecords.h"
#include "Runtime/kinemar/statemachine/StateMachine.h"

using namespace AnimatorTest;

namespace
{

// The value runs in a straight line from the origin at 0 to the target at 1, so at time t the
// tests expect t times the target.
Track Moving(const char* path, const Vector3f& to)
{
    Track track;
    track.path = path;
    track.keys = {{0.0f, Vector3f(0, 0, 0)}, {1.0f, to}};
    return track;
}

template<class T>
AnimationCurveTpl<T> Linear(const T& from, const T& to)
{
    AnimationCurveTpl<T> curve;
    KeyframeTpl<T> a(0.0f, from), b(1.0f, to);
    // The keys are one second apart, so to - from is the slope of the straight line between them.
    a.inSlope = a.outSlope = b.inSlope = b.outSlope = to - from;
    curve.AddKey(a);
    curve.AddKey(b);
    return curve;
}

// Follows the order of rig.bones, so the results of two calls for one rig can be compared index by
// index.
std::vector<Quaternionf> LocalRotations(const AvatarTest::HumanoidRig& rig)
{
    std::vector<Quaternionf> rotations;
    for (const auto& [name, go] : rig.bones)
        rotations.push_back(go->GetTransform().GetLocalRotation());
    return rotations;
}

void Disturb(const AvatarTest::HumanoidRig& rig, float angle)
{
    // The quaternion is a unit rotation about x by twice the angle: 0.4 turns the bone by 0.8
    // radians.
    for (const char* name : {"LeftUpperArm", "RightLowerLeg", "Spine", "Head"})
        rig.Get(name).SetLocalRotation(Quaternionf(std::sin(angle), 0, 0, std::cos(angle)));
}

class Sampling : public HumanoidFixture
{
};

TEST_F(Sampling, ASampleWritesWhatItsClipBindsAndLeavesTheFramePassesAlone)
{
    Tovix::GameObject& go = NewGameObject("Actor");
    Transform& a = NewGameObject("A", &go.GetTransform()).GetTransform();
    Transform& b = NewGameObject("B", &go.GetTransform()).GetTransform();
    AnimationClip& clipA = NewGenericClip("ClipA", {Moving("A", Vector3f(1, 0, 0))});
    AnimationClip& clipB = NewGenericClip("ClipB", {Moving("B", Vector3f(0, 0, 2))});
    LayeredRecipe recipe;
    recipe.parameters = {{"Speed", 1}};
    recipe.states = {{"Play", &clipA}};
    Animator& animator = AddAnimator(go, &NewLayeredController(recipe));
    Frame(0.25f);
    animator.SetFloat(int(Hash("Speed")), 0.75f);
    animator.SetAvatarPosition(Vector3f(3, 0, 0)); // as a script's rootPosition
    // A copy, not a reference: it keeps the pointers from before the samples for the comparison
    // further down. The records they point to are still the live ones, so the state time is saved
    // as a number.
    const Animator::KinemarDataSet before = animator.GetEvaluationDataSet();
    const kinemar::statemachine::StateMachineMemory& machine =
        *before.m_AvatarMemory->m_ControllerMemory->m_StateMachineMemory[0];
    const float stateTime = machine.m_CurrentStatePreviousTime;

    // ClipA has no curve for "B". A sample that wrote defaults to unbound transforms would
    // overwrite this value.
    b.SetLocalPosition(Vector3f(5, 5, 5));
    EXPECT_TRUE(animator.Sample(clipA, 0.5f));
    EXPECT_NEAR(0.5f, a.GetLocalPosition().x, 1e-5f);
    EXPECT_EQ(Vector3f(5, 5, 5), b.GetLocalPosition()) << "not bound by the clip";

    // The next sample builds its data set afresh: only the new clip's bindings.
    a.SetLocalPosition(Vector3f(7, 7, 7));
    EXPECT_TRUE(animator.Sample(clipB, 0.25f));
    // ClipB reaches z 2 after one second, so 0.25 gives 0.5.
    EXPECT_NEAR(0.5f, b.GetLocalPosition().z, 1e-5f);
    EXPECT_EQ(Vector3f(7, 7, 7), a.GetLocalPosition());

    const Animator::KinemarDataSet& after = animator.GetEvaluationDataSet();
    EXPECT_EQ(before.m_AvatarMemory, after.m_AvatarMemory) << "the same records";
    EXPECT_EQ(before.m_AvatarOutput, after.m_AvatarOutput);
    EXPECT_EQ(before.m_GenericBindingConstant, after.m_GenericBindingConstant);
    EXPECT_EQ(before.m_AvatarBindingConstant, after.m_AvatarBindingConstant);
    EXPECT_EQ(before.m_AnimationSetMemory, after.m_AnimationSetMemory);
    const kinemar::statemachine::StateMachineMemory& now =
        *after.m_AvatarMemory->m_ControllerMemory->m_StateMachineMemory[0];
    EXPECT_EQ(stateTime, now.m_CurrentStatePreviousTime);
    EXPECT_EQ(Vector3f(3, 0, 0), animator.GetAvatarPosition());
    float speed = 0;
    animator.GetFloat(int(Hash("Speed")), speed);
    EXPECT_EQ(0.75f, speed);

    // And the frame passes go on from where they were.
    Frame(0.25f);
    AnimatorStateInfo info;
    ASSERT_TRUE(animator.GetAnimatorStateInfo(0, true, info));
    EXPECT_NEAR(0.5f, info.m_NormalizedTime, 1e-5f);
    EXPECT_NEAR(0.5f, a.GetLocalPosition().x, 1e-5f);
}

TEST_F(Sampling, OnlyAnimatorMotionsAreSampled)
{
    Tovix::GameObject& go = NewGameObject("Actor");
    Transform& a = NewGameObject("A", &go.GetTransform()).GetTransform();
    Animator& animator = AddAnimator(go, nullptr);
    AnimationClip& legacy = NewGenericClip("Legacy", {Moving("A", Vector3f(1, 0, 0))});
    // The clip has the same payload as the generic one below; its legacy type alone makes Sample
    // refuse it and write nothing.
    legacy.SetAnimationType(AnimationClip::kLegacy);
    a.SetLocalPosition(Vector3f(4, 4, 4));
    EXPECT_FALSE(animator.Sample(legacy, 0.5f));
    EXPECT_EQ(Vector3f(4, 4, 4), a.GetLocalPosition());

    // Without an avatar or a controller the Animator still samples.
    AnimationClip& generic = NewGenericClip("Generic", {Moving("A", Vector3f(1, 0, 0))});
    EXPECT_TRUE(animator.Sample(generic, 0.5f));
    EXPECT_NEAR(0.5f, a.GetLocalPosition().x, 1e-5f);
}

TEST_F(Sampling, AClipWithoutPayloadStillPutsAHumanoidInItsDefaultPose)
{
    Animator& animator = HumanoidAnimator(nullptr, false);
    const AvatarTest::HumanoidRig& rig = m_Rigs.back();
    AnimationClip* empty =
        static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip), 0, kMemBaseObject, kCreateObjectDefault));
    empty->Reset();
    empty->SetName("Empty");
    empty->SetAnimationType(AnimationClip::kHumanoid);

    Disturb(rig, 0.4f);
    const std::vector<Quaternionf> disturbed = LocalRotations(rig);
    // False reports that the clip had nothing to sample, although the default pose is written all
    // the same.
    EXPECT_FALSE(animator.Sample(*empty, 0.0f));
    const std::vector<Quaternionf> first = LocalRotations(rig);
    // A different disturbance and a different time: equal results then show that the pose depends
    // on neither the bones' earlier rotations nor the time.
    Disturb(rig, -0.9f);
    EXPECT_FALSE(animator.Sample(*empty, 0.5f));
    const std::vector<Quaternionf> second = LocalRotations(rig);
    ASSERT_EQ(first.size(), second.size());
    int moved = 0;
    for (size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_NEAR(first[i].x, second[i].x, 1e-5f) << i;
        EXPECT_NEAR(first[i].w, second[i].w, 1e-5f) << i;
        EXPECT_TRUE(std::isfinite(first[i].x) && std::isfinite(first[i].w)) << i;
        // Counts the bones whose x moved away from the disturbed value. Disturb turns four bones
        // about x, so at least four have to be put back.
        moved += std::fabs(first[i].x - disturbed[i].x) > 1e-3f ? 1 : 0;
    }
    EXPECT_GE(moved, 4) << "the disturbed bones are put back";
}

TEST_F(Sampling, GameObjectSamplingGoesThroughTheAnimatorWithTheTimeAsGiven)
{
    // One clip with both halves: a payload moving "A" to x 3 and legacy
    // curves moving it to x 2.
    AnimationClip& clip = NewGenericClip("Both", {Moving("A", Vector3f(3, 0, 0))});
    clip.AddPositionCurve(Linear(Vector3f(0, 0, 0), Vector3f(2, 0, 0)), "A");
    clip.ClipWasModified(false);
    // The range of 0 to 1 is what a looping time is wrapped into: 2.5 becomes 0.5.
    ASSERT_EQ(0.0f, clip.GetRange().first);
    ASSERT_EQ(1.0f, clip.GetRange().second);

    // The payload's value at 2.5 (past its end) and at the wrapped 0.5.
    Tovix::GameObject& twin = NewGameObject("Twin");
    Transform& twinA = NewGameObject("A", &twin.GetTransform()).GetTransform();
    Animator& twinAnimator = AddAnimator(twin, nullptr);
    ASSERT_TRUE(twinAnimator.Sample(clip, 0.5f));
    const float wrapped = twinA.GetLocalPosition().x;
    ASSERT_TRUE(twinAnimator.Sample(clip, 2.5f));
    const float unwrapped = twinA.GetLocalPosition().x;
    // If the payload gave the same value at both times, the check on the Animator below could not
    // tell a wrapped time from an unwrapped one.
    ASSERT_GT(std::fabs(wrapped - unwrapped), 0.1f);

    Tovix::GameObject& animated = NewGameObject("Animated");
    Transform& a = NewGameObject("A", &animated.GetTransform()).GetTransform();
    AddAnimator(animated, nullptr);
    // kLoop has no effect on this path. The position must equal the twin's sample at 2.5 exactly,
    // as the same clip is sampled at the same time.
    SampleAnimation(animated, clip, 2.5f, AnimationState::kLoop);
    EXPECT_EQ(unwrapped, a.GetLocalPosition().x) << "the payload at 2.5; no legacy value";

    Tovix::GameObject& plain = NewGameObject("Plain");
    Transform& b = NewGameObject("A", &plain.GetTransform()).GetTransform();
    // This object has no Animator, so the legacy curves are used: x is 2 * 0.5 = 1, whereas the
    // payload would have given 1.5 there.
    SampleAnimation(plain, clip, 2.5f, AnimationState::kLoop);
    EXPECT_NEAR(1.0f, b.GetLocalPosition().x, 1e-5f) << "the legacy curves at the wrapped time 0.5";
}

TEST_F(Sampling, LegacyCurvesOfOneKeyAreSkippedAndAZeroRotationIsTheIdentity)
{
    AnimationClip* clip =
        static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip), 0, kMemBaseObject, kCreateObjectDefault));
    clip->Reset();
    clip->SetName("Legacy");
    // One key, a half turn about y. If it were applied, "One" would lose the rotation it is given
    // below.
    AnimationCurveQuat single;
    single.AddKey(KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0, 1, 0, 0)));
    clip->AddRotationCurve(single, "One");
    // A quaternion of length zero cannot be normalized by dividing by its length; the sample has
    // to put the identity in its place.
    clip->AddRotationCurve(Linear(Quaternionf(0, 0, 0, 0), Quaternionf(0, 0, 0, 0)), "Zero");
    AnimationCurveVec3 singlePosition;
    singlePosition.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(9, 9, 9)));
    clip->AddPositionCurve(singlePosition, "One");
    clip->ClipWasModified(false);

    Tovix::GameObject& go = NewGameObject("Actor");
    Transform& one = NewGameObject("One", &go.GetTransform()).GetTransform();
    Transform& zero = NewGameObject("Zero", &go.GetTransform()).GetTransform();
    // A turn of 0.6 radians about y, which differs from both the single key and the identity, so a
    // skipped curve and a written one can be told apart.
    const Quaternionf turned(0, std::sin(0.3f), 0, std::cos(0.3f));
    one.SetLocalRotation(turned);
    zero.SetLocalRotation(turned);
    one.SetLocalPosition(Vector3f(1, 2, 3));
    SampleAnimation(go, *clip, 0.5f, AnimationState::kDefault);
    EXPECT_EQ(turned, one.GetLocalRotation());
    EXPECT_EQ(Vector3f(1, 2, 3), one.GetLocalPosition());
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), zero.GetLocalRotation());
}
} // namespace
