// Culling by renderers with real renderer components: the contained-renderer
// list, the visibility events, the catch-up write when a culled Animator comes
// back into view (queued out of the renderers' events and run once the
// camera's culling has sent them), the setters that rebind, and the
// statistics texts.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/Tests/AnimatorTestSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/VisibilityNotifiedCallbacks.h"
#include "Runtime/Filters/Tests/RendererTestSupport.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/kinemar/animation/AvatarRecords.h"

using namespace AnimatorTest;

namespace
{
// Fixture of two kinds of character, one with a renderer and one without, that share one walking
// controller. The tests compare a culled character with a twin that is never culled, and all
// expected numbers come from the walk clip: x is the time played in metres and the arm's y is
// twice that time.
class Culling : public AnimatorFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, and the playing flag is read before it is set, so TearDown
        // can put back whatever value the test found. The catch-up is only queued in a playing
        // world, so most tests here would see no write without the flag.
        AnimatorFixture::SetUp();
        HideEarlierSceneRenderers();
        m_WasPlaying = IsWorldPlaying();
        SetIsWorldPlaying(true);
    }
    void TearDown() override
    {
        // The flag goes back before the base fixture tears down, the reverse of the order in
        // SetUp.
        SetIsWorldPlaying(m_WasPlaying);
        AnimatorFixture::TearDown();
    }

    // A generic avatar whose root-motion bone is "Hips".
    static Avatar& RootMotionAvatar(Tovix::GameObject& root)
    {
        // Every call produces a new Avatar, even for the same root.
        // SettersRebindOnlyForAnotherObject relies on this to get another object with the same
        // content. The root must already have its "Hips" child, since the description names that
        // bone.
        Avatar* avatar = static_cast<Avatar*>(Object::Produce(ClassID(Avatar), 0, kMemBaseObject, kCreateObjectDefault));
        avatar->Reset();
        HumanDescription description;
        description.m_RootMotionBoneName = "Hips";
        AvatarBuilder::Options options;
        EXPECT_EQ("", AvatarBuilder::BuildAvatar(*avatar, root, description, options));
        return *avatar;
    }

    // A clip walking the root along x at 1 m/s (root motion of "Hips") while
    // "Hips/Arm" swings from 0 to 2 along y over one second.
    AnimatorController& WalkController()
    {
        // The controller is built once per test and then shared, so a second call returns the same
        // pointer. That lets a test pass "the same controller" to a setter simply by calling this
        // again.
        if (m_Walk != nullptr)
            return *m_Walk;
        std::vector<Track> tracks;
        // The second number is the value at one second. The order matters, because the loop
        // numbers the muscle indices 0 to 6 from it: three for the position, then four for the
        // rotation.
        const std::pair<const char*, float> motion[] = {{"MotionT.x", 1}, {"MotionT.y", 0}, {"MotionT.z", 0},
                                                        {"MotionQ.x", 0}, {"MotionQ.y", 0}, {"MotionQ.z", 0},
                                                        {"MotionQ.w", 1}};
        int muscle = 0;
        for (const auto& [attribute, end] : motion)
        {
            Track track;
            track.kind = Track::kFloat;
            track.muscleIndex = muscle++;
            track.attribute = attribute;
            // MotionQ.w starts at 1 as well as ending there, so the rotation is the identity (0,
            // 0, 0, 1) for the whole clip. Starting it at 0 like the others would give a
            // quaternion of length zero at the first key.
            const float start = std::string(attribute) == "MotionQ.w" ? 1.0f : 0.0f;
            // A float track carries its value in the x of the key's vector; y and z stay 0.
            track.keys = {{0.0f, Vector3f(start, 0, 0)}, {1.0f, Vector3f(end, 0, 0)}};
            tracks.push_back(track);
        }
        Track arm;
        arm.path = "Hips/Arm";
        // The arm's local y is 2 * t, so 0.1 s gives 0.2 and 0.3 s gives 0.6. The tests stay below
        // one second in total, so the loop does not wrap and these products hold.
        arm.keys = {{0.0f, Vector3f(0, 0, 0)}, {1.0f, Vector3f(0, 2, 0)}};
        tracks.push_back(arm);
        ControllerRecipe recipe;
        // No transition reads "Speed". It is there so that a test can store a value and see
        // whether a rebind puts it back to the default 0.
        recipe.parameters = {{"Speed", kinemar::kValueFloat, 0}};
        recipe.states = {{"Walk", &NewGenericClip("Walk", tracks)}};
        recipe.maskPaths = {"Hips", "Hips/Arm"};
        m_Walk = &NewController(recipe);
        return *m_Walk;
    }

    struct Character
    {
        Animator* animator;
        Transform* arm;
        TestRenderer* renderer; // null without one
    };

    // "Actor" with "Hips/Arm" and, optionally, a renderer on "Hips/Body".
    Character NewCharacter(const char* name, int cullingMode, bool withRenderer)
    {
        // The hierarchy is complete before the Animator is added, so "Hips" exists when the avatar
        // is built and the renderer is in place when the culling mode is set.
        Tovix::GameObject& go = NewGameObject(name);
        Tovix::GameObject& hips = NewGameObject("Hips", &go.GetTransform());
        Tovix::GameObject& arm = NewGameObject("Arm", &hips.GetTransform());
        TestRenderer* renderer = nullptr;
        if (withRenderer)
        {
            renderer = &NewTestRenderer("Body");
            renderer->GetGameObject().GetTransform().SetParent(&hips.GetTransform(), kLocalPositionStays);
        }
        Animator& animator = AddAnimator(go, nullptr);
        animator.SetAvatar(&RootMotionAvatar(go));
        animator.SetCullingMode(cullingMode);
        animator.SetRuntimeAnimatorController(&WalkController());
        return {&animator, &arm.GetTransform(), renderer};
    }

    static void ExpectSamePose(const Character& a, const Character& b, const char* what)
    {
        // Only the arm's local position is compared, not the root's, so root motion has to be
        // checked on its own. Character b gives the expected values.
        const Vector3f pa = a.arm->GetLocalPosition();
        const Vector3f pb = b.arm->GetLocalPosition();
        EXPECT_NEAR(pb.x, pa.x, 1e-5f) << what;
        EXPECT_NEAR(pb.y, pa.y, 1e-5f) << what;
        EXPECT_NEAR(pb.z, pa.z, 1e-5f) << what;
    }

    // Null at the start of each test; WalkController fills it on first use.
    AnimatorController* m_Walk = nullptr;
    bool m_WasPlaying = false;
};
} // namespace

// Drives the visibility events by hand, without a camera, and checks after each one whether the
// Animator counts as visible and which renderers its list holds.
TEST_F(Culling, ModesAndTheRendererListFollowTheRenderersEvents)
{
    Character lone = NewCharacter("Lone", Animator::kCullingByRenderers, false);
    EXPECT_FALSE(lone.animator->GetVisible()) << "no renderer below";
    lone.animator->SetCullingMode(Animator::kCullingOff);
    EXPECT_TRUE(lone.animator->GetVisible()) << "culling off is visible at once";

    Character actor = NewCharacter("Actor", Animator::kCullingByRenderers, true);
    Animator& animator = *actor.animator;
    TestRenderer& second = NewTestRenderer("Head");
    second.GetGameObject().GetTransform().SetParent(&animator.GetGameObject().GetTransform(), kLocalPositionStays);
    // "Head" was parented after the mode was first set, so the mode is switched off and on again
    // before the list is expected to hold both renderers. "Body" comes first because it lies below
    // "Hips", the earlier child of the actor.
    animator.SetCullingMode(Animator::kCullingOff);
    animator.SetCullingMode(Animator::kCullingByRenderers);
    ASSERT_EQ(2u, animator.GetContainedRenderers().size()) << "one renderer per game object, depth first";
    EXPECT_EQ(static_cast<Renderer*>(actor.renderer), animator.GetContainedRenderers()[0]);
    // Culling off had made the Animator visible; going back to culling by renderers drops that, as
    // neither renderer has been seen yet.
    EXPECT_FALSE(animator.GetVisible());

    actor.renderer->RendererBecameVisible();
    EXPECT_TRUE(animator.GetVisible());
    // The events overlap on purpose: Body on, Head on, Body off, Head off. The Animator must stay
    // visible as long as one of the two is in view, so a single flag set by the last event would
    // fail at the third step.
    second.RendererBecameVisible();
    actor.renderer->RendererBecameInvisible();
    EXPECT_TRUE(animator.GetVisible()) << "another renderer is still seen";
    second.RendererBecameInvisible();
    EXPECT_FALSE(animator.GetVisible()) << "the last visible one went out of view";

    // A destroyed renderer leaves the list; it was the only one in view.
    actor.renderer->RendererBecameVisible();
    EXPECT_TRUE(animator.GetVisible());
    // The renderer goes with its game object, so actor.renderer must not be used after this line.
    // No invisible event is sent by the test; the removal itself has to update the visibility.
    DestroyObjectHighLevel(&actor.renderer->GetGameObject());
    ASSERT_EQ(1u, animator.GetContainedRenderers().size());
    EXPECT_EQ(static_cast<Renderer*>(&second), animator.GetContainedRenderers()[0]);
    EXPECT_FALSE(animator.GetVisible());

    // A renderer set up already in view counts at once.
    second.RendererBecameVisible();
    Character late = NewCharacter("Late", Animator::kCullingOff, false);
    // The renderer is already in view when it moves below "Late", and no event follows. The switch
    // of the mode must therefore read the renderer's present state.
    second.GetGameObject().GetTransform().SetParent(&late.animator->GetGameObject().GetTransform(), kWorldPositionStays);
    late.animator->SetCullingMode(Animator::kCullingByRenderers);
    EXPECT_TRUE(late.animator->GetVisible());
}

// While culled, root motion goes on and the bones stay; back in view the pose
// of a never-culled twin is written before the camera uses it.
TEST_F(Culling, ACulledAnimatorKeepsItsRootMotionAndCatchesUpWhenSeen)
{
    Character culled = NewCharacter("Culled", Animator::kCullingByRenderers, true);
    Character twin = NewCharacter("Twin", Animator::kCullingOff, false);
    Transform& root = culled.animator->GetGameObject().GetTransform();

    // Seen for one frame (so the first evaluation is behind it), then culled.
    culled.renderer->RendererBecameVisible();
    // Empties the queue before the frame, so nothing left from this first event can be taken for
    // the catch-up tested further down.
    Animator::UpdateCatchUpAnimators();
    Frame(0.1f);
    ExpectSamePose(culled, twin, "visible");
    culled.renderer->RendererBecameInvisible();
    // One frame of 0.1 s has been written, so the held arm is at y = 0.2. After the four culled
    // frames the twin has played 0.5 s and stands at 1.0, which the catch-up must reach in one
    // write.
    const Vector3f held = culled.arm->GetLocalPosition();
    const float start = root.GetPosition().x;
    for (int i = 0; i < 4; ++i)
        Frame(0.1f);
    EXPECT_EQ(held, culled.arm->GetLocalPosition()) << "no write while culled";
    EXPECT_NEAR(start + 0.4f, root.GetPosition().x, 1e-4f) << "root motion goes on";
    EXPECT_NEAR(twin.animator->GetGameObject().GetTransform().GetPosition().x, root.GetPosition().x, 1e-5f);

    // The renderer's event only queues the catch-up; the write comes after.
    culled.renderer->RendererBecameVisible();
    EXPECT_TRUE(Animator::IsCatchUpQueued(*culled.animator));
    EXPECT_EQ(held, culled.arm->GetLocalPosition()) << "nothing runs inside the renderer's event";
    // Stands in for the end of a camera's culling: the callbacks run the queue, and the Animator
    // leaves it.
    InvokeVisibilityNotifiedCallbacks();
    EXPECT_FALSE(Animator::IsCatchUpQueued(*culled.animator));
    ExpectSamePose(culled, twin, "caught up");
    // The root had already moved 0.4 m during the culled frames. Applying the motion again in the
    // catch-up would carry it past the twin.
    EXPECT_NEAR(start + 0.4f, root.GetPosition().x, 1e-4f) << "the catch-up adds no root motion";
}

// Never written before: the catch-up runs the state machines first, one frame
// delta on, as the twin's next frame.
TEST_F(Culling, ANeverSeenAnimatorCatchesUpWithAFreshStateMachinePass)
{
    Character culled = NewCharacter("Culled", Animator::kCullingByRenderers, true);
    Character twin = NewCharacter("Twin", Animator::kCullingOff, false);
    for (int i = 0; i < 3; ++i)
        Frame(0.1f);
    // The arm still has its initial position, which shows that no evaluation has written it,
    // although three frames have passed.
    EXPECT_EQ(Vector3f(0, 0, 0), culled.arm->GetLocalPosition());
    culled.renderer->RendererBecameVisible();
    Animator::UpdateCatchUpAnimators();
    Frame(0.1f);
    // The twin's fourth frame; the culled one's fourth came with the catch-up
    // and its fifth with this frame.
    Frame(0.0f);
    // The twin has played 0.4 s and its arm is at 0.8. The culled one has taken the catch-up's
    // extra step of 0.1 s, so it has played 0.5 s and its arm is at 1.0, hence the 0.2 between
    // them.
    EXPECT_NEAR(twin.arm->GetLocalPosition().y + 0.2f, culled.arm->GetLocalPosition().y, 1e-5f);
}

// Takes away one condition per row from a case that works, so each refusal has a single cause.
TEST_F(Culling, TheCatchUpNeedsAPlayingWorldAFrameDeltaAndAListedAnimator)
{
    struct Row
    {
        const char* name;
        bool playing;
        float delta;
        bool listed;
    };
    const Row rows[] = {
        {"all given", true, 0.1f, true},
        {"world not playing", false, 0.1f, true},
        {"frame delta 0", true, 0.0f, true},
        {"not in a manager list", true, 0.1f, false},
    };
    for (const Row& row : rows)
    {
        // The first frame is the same for all rows; the second one sets the frame delta that is
        // current when the event arrives. Disabling the Animator and stopping the world come after
        // both frames, so they affect the event alone.
        Character actor = NewCharacter(row.name, Animator::kCullingByRenderers, true);
        Frame(0.1f);
        Frame(row.delta);
        if (!row.listed)
            actor.animator->SetEnabled(false);
        SetIsWorldPlaying(row.playing);
        actor.renderer->RendererBecameVisible();
        // The visibility follows the renderer in every row, even where no catch-up is queued.
        EXPECT_TRUE(actor.animator->GetVisible()) << row.name;
        const bool expected = row.playing && row.delta != 0 && row.listed;
        EXPECT_EQ(expected, Animator::IsCatchUpQueued(*actor.animator)) << row.name;
        InvokeVisibilityNotifiedCallbacks();
        // The arm starts at y = 0 and is not written while culled, so any other value means that
        // the catch-up ran. With all conditions given it lands at 0.6, for 0.2 s of frames and one
        // more step of 0.1 s.
        EXPECT_EQ(expected, actor.arm->GetLocalPosition().y != 0) << row.name;
        SetIsWorldPlaying(true);
    }
}

// The camera's culling sends the events and then runs the queue, before it
// copies the renderers' Transforms.
TEST_F(Culling, ACamerasCullRunsTheQueuedCatchUpsBeforeReadingTransforms)
{
    Character actor = NewCharacter("Actor", Animator::kCullingByRenderers, true);
    Frame(0.1f);
    Frame(0.1f);
    // The renderer must be in the scene with up to date bounds before the cull, as the bounding
    // box and node arrays passed below are taken from the scene.
    Renderer::UpdateAllRenderersInternal();
    Tovix::Scene& scene = Tovix::GetScene();
    scene.RecalculateDirtyBounds();
    ASSERT_TRUE(actor.renderer->IsInScene());
    // Starts as false, so the expectation below also fails if the event is not sent at all.
    bool heldInEvent = false;
    actor.renderer->whenBecameVisible = [&](TestRenderer&) { heldInEvent = actor.arm->GetLocalPosition().y == 0; };

    scene.NotifyInvisible();
    CullResults results;
    SceneCullingParameters& p = results.sceneCullParameters;
    p.cullingMask = 1u;
    // With no planes, no renderer can be rejected for its position, and the test needs no camera
    // placement.
    p.planeCount = 0;
    p.renderers[kStaticRenderers] = {scene.GetStaticBoundingBoxes(), scene.GetStaticSceneNodes(), scene.GetStaticObjectCount()};
    p.renderers[kDynamicRenderers] = {scene.GetDynamicBoundingBoxes(), scene.GetDynamicSceneNodes(), scene.GetDynamicObjectCount()};
    results.Init(UmbraTomeData(), p.renderers);
    CullScene(p, results);
    EXPECT_TRUE(heldInEvent) << "the pose is not written inside the event";
    EXPECT_TRUE(actor.animator->GetVisible());
    // Never written before: the catch-up took a state-machine step first (0.3 s).
    EXPECT_NEAR(0.6f, actor.arm->GetLocalPosition().y, 1e-5f) << "written by the end of the cull";
    EXPECT_FALSE(scene.IsPreventAddRemoveRenderer());
}

// Checks that the setters compare objects and not contents, then how the update mode and the
// enabled flag together decide the list an Animator is in, and last what an Animator without an
// avatar reports.
TEST_F(Culling, SettersRebindOnlyForAnotherObject)
{
    Character actor = NewCharacter("Actor", Animator::kCullingOff, false);
    Animator& animator = *actor.animator;
    const int speed = int(Hash("Speed"));
    ASSERT_EQ(kGetSetSuccess, animator.SetFloat(speed, 3));
    Avatar* avatar = animator.GetAvatar();
    animator.SetAvatar(avatar);
    animator.SetRuntimeAnimatorController(&WalkController());
    float value = 0;
    animator.GetFloat(speed, value);
    EXPECT_EQ(3.0f, value) << "the same avatar and controller keep the values";
    // The new avatar is built from the same hierarchy with the same description, so only its
    // identity differs. The variable still holds 3 from the read above, so the 0 expected next
    // must come from a read that succeeded.
    animator.SetAvatar(&RootMotionAvatar(animator.GetGameObject()));
    animator.GetFloat(speed, value);
    EXPECT_EQ(0.0f, value) << "another avatar rebuilds";

    // The update mode of a disabled Animator keeps it out of both lists.
    animator.SetEnabled(false);
    EXPECT_FALSE(animator.IsInManagerList());
    animator.SetUpdateMode(Animator::kUpdateAnimatePhysics);
    EXPECT_FALSE(animator.IsInManagerList());
    // Enabling puts the Animator in the list of the mode chosen while it was disabled. The change
    // of mode after that moves it at once, and an index of -1 means that it is not in that list.
    animator.SetEnabled(true);
    EXPECT_NE(-1, animator.GetFixedUpdateListIndex());
    animator.SetUpdateMode(Animator::kUpdateNormal);
    EXPECT_EQ(-1, animator.GetFixedUpdateListIndex());
    EXPECT_NE(-1, animator.GetUpdateListIndex());

    EXPECT_TRUE(animator.IsOptimizable());
    EXPECT_TRUE(animator.HasRootMotion());
    Tovix::GameObject& bare = NewGameObject("Bare");
    Animator& plain = AddAnimator(bare, nullptr);
    EXPECT_EQ(&bare.GetTransform(), &plain.GetAvatarRoot()) << "no avatar: the own Transform";
    EXPECT_FALSE(plain.IsOptimizable());
    EXPECT_FALSE(plain.HasRootMotion());
    ASSERT_NE(nullptr, plain.GetAvatarConstant()) << "the empty constant of the data set";
    EXPECT_TRUE(plain.GetAvatarConstant()->m_AvatarSkeleton.IsNull());
}

// Builds the expected text from the summed clip statistics, then reads the percentages back out of
// the real text, so both the layout and the arithmetic are covered.
TEST_F(Culling, StatisticsSumTheClipListAndPrintNoNonFiniteShares)
{
    Tovix::GameObject& bare = NewGameObject("Bare");
    Animator& plain = AddAnimator(bare, nullptr);
    EXPECT_EQ("Not initialized", plain.GetStats());
    EXPECT_EQ("Not initialized", plain.GetPerformanceHints());
    EXPECT_EQ(0, plain.GetClipStats().totalCurves);

    // One clip listed twice counts twice.
    Track a;
    a.path = "A";
    a.keys = {{0.0f, Vector3f(0, 0, 0)}, {1.0f, Vector3f(1, 0, 0)}};
    // The copy keeps the keys of the first track; as an Euler track it turns "B" from 0 to 1
    // degree about y. The clip thus has one position and one rotation binding.
    Track b = a;
    b.path = "B";
    b.kind = Track::kEulerY;
    AnimationClip& clip = NewGenericClip("Twice", {a, b});
    ControllerRecipe recipe;
    recipe.states = {{"One", &clip}, {"Two", &clip}};
    Tovix::GameObject& go = NewGameObject("Actor");
    NewGameObject("A", &go.GetTransform());
    NewGameObject("B", &go.GetTransform());
    Animator& animator = AddAnimator(go, &NewController(recipe));
    AnimationClipStats single;
    clip.GetStats(single);
    const AnimationClipStats total = animator.GetClipStats();
    EXPECT_EQ(2 * single.totalCurves, total.totalCurves);
    EXPECT_EQ(2, total.positionCurves);
    EXPECT_EQ(2, total.rotationCurves);
    // Shares of the sampled curves: a position binding is three of them and a
    // rotation four, so the binding total would give shares past 100 %.
    const int curves = total.totalCurves;
    // The two listings give 4 bindings but 2 * (3 + 4) = 14 sampled curves. Dividing by 4 would
    // let the shares add up to 350 %. The assertion also keeps the divisor above zero.
    const int sampled = total.constantCurves + total.denseCurves + total.streamCurves;
    ASSERT_GT(sampled, curves);
    const std::string expected =
        Format("Clip Count: 2\nCurves Pos: 2 Rot: 2 Scale: 0 Muscles: 0 Generic: 0 PPtr: 0\n"
               "Curves Count: %d Constant: %d (%.1f%%) Dense: %d (%.1f%%) Stream: %d (%.1f%%)\n",
               curves, total.constantCurves, 100.0 * total.constantCurves / sampled, total.denseCurves,
               100.0 * total.denseCurves / sampled, total.streamCurves, 100.0 * total.streamCurves / sampled);
    const std::string stats = animator.GetStats();
    EXPECT_EQ(expected, stats);
    double shares = 0;
    // Each share follows an opening bracket, and stod stops at the percent sign, so the loop picks
    // out the three numbers without knowing the rest of the text.
    for (size_t open = stats.find('('); open != std::string::npos; open = stats.find('(', open + 1))
    {
        const double share = std::stod(stats.substr(open + 1));
        EXPECT_LE(share, 100.0) << stats;
        shares += share;
    }
    // Three shares rounded to one decimal can each be off by 0.05, which gives the tolerance of
    // 0.15.
    EXPECT_NEAR(100.0, shares, 0.15) << stats;
    EXPECT_EQ("Instance memory: " + FormatBytes(animator.GetRuntimeMemorySize()), animator.GetPerformanceHints());

    // A clip gone from the list adds nothing: no curves at all print 0.0.
    ControllerRecipe gone;
    gone.states = {{"Gone", &NewGenericClip("Gone", {a})}};
    Tovix::GameObject& other = NewGameObject("Other");
    NewGameObject("A", &other.GetTransform());
    AnimatorController& controller = NewController(gone);
    Animator& orphan = AddAnimator(other, &controller);
    // The Animator must be initialised before the clip is taken away, otherwise the text would be
    // "Not initialized" and the case would not be reached.
    ASSERT_TRUE(orphan.IsInitialize());
    // The list keeps one entry, a null reference, so the clip count stays 1 while all curve sums
    // are 0. Each share would then be 0 / 0, which the text must not show as a NaN.
    controller.SetAnimationClips({PPtr<AnimationClip>()});
    EXPECT_EQ("Clip Count: 1\nCurves Pos: 0 Rot: 0 Scale: 0 Muscles: 0 Generic: 0 PPtr: 0\n"
              "Curves Count: 0 Constant: 0 (0.0%) Dense: 0 (0.0%) Stream: 0 (0.0%)\n",
              orphan.GetStats());
}
