// Humanoid evaluation: additive layers, match-target selection, the feet
// pivot, root integration, retargeting with planted feet, IK and the final
// skeleton pose, over the human fixture and hand-built muscle clips.

#include "AvatarTestSupport.h"
#include "HumanTestSupport.h"
#include "Runtime/kinemar/human/HumanIK.h"
#include "Runtime/kinemar/human/HumanRetarget.h"
#include "Runtime/kinemar/human/HumanTwist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace kinemar;
using namespace kinemar::animation;
using namespace kinemar_test;

namespace
{
const float kFrame = 1.0f / 60.0f;
// Keys that tie a state's leaf to its clip: HumanDesc puts them in the leaves and HumanClips::Map
// hands out the clips under them.
const std::uint32_t kStill = 21, kWalk = 22, kLeftStep = 23, kTurnedRoot = 24;

// Owns the clips that a scene's controller plays. The map it hands out holds bare pointers, so
// this object has to outlive whatever uses them.
class HumanClips
{
public:
    explicit HumanClips(memory::Allocator& alloc)
    {
        HumanClipShape walk;
        walk.rootMove = 1.0f;
        HumanClipShape step;
        step.leftFootMove = 1.0f;
        HumanClipShape other;
        other.muscle = -0.3f;
        clips[kStill] = HumanClip(alloc, HumanClipShape());
        clips[kWalk] = HumanClip(alloc, walk);
        clips[kLeftStep] = HumanClip(alloc, step);
        // Differs from the still clip in its muscle value alone; nothing set here turns the root.
        clips[kTurnedRoot] = HumanClip(alloc, other);
    }
    std::map<std::uint32_t, TestClip*> Map() const
    {
        std::map<std::uint32_t, TestClip*> map;
        for (const auto& c : clips)
            map[c.first] = c.second.get();
        return map;
    }
    std::map<std::uint32_t, std::unique_ptr<TestClip>> clips;
};

// Gives each layer a state machine of its own with one state playing one clip, so layer i runs
// layerClips[i] without transitions. The flag makes every layer after the first additive: {kStill,
// kWalk} with true adds the walk on top of the still clip.
ControllerDesc HumanDesc(std::vector<std::uint32_t> layerClips, bool additiveSecond = false)
{
    ControllerDesc desc;
    desc.values = {kValueFloat};
    for (size_t i = 0; i < layerClips.size(); ++i)
    {
        StateMachineDesc machine;
        machine.states = {{{Leaf(layerClips[i])}}};
        desc.stateMachines.push_back(machine);
        LayerDesc layer;
        layer.stateMachine = std::uint32_t(i);
        layer.additive = additiveSecond && i > 0;
        desc.layers.push_back(layer);
    }
    return desc;
}

// Members are built in the order declared, not in that of the initialiser list: the clips need the
// allocator, the avatar needs the human, the controller needs the clips, and the instance needs
// both avatar and controller. Destruction runs in reverse, so the allocator goes last. Keep this
// order when adding members.
struct HumanScene
{
    HumanScene(std::vector<std::uint32_t> layerClips, bool additiveSecond = false)
        : clips(alloc), humanoid(human),
          controller(alloc, HumanDesc(std::move(layerClips), additiveSecond), clips.Map()),
          instance(alloc, humanoid.avatar, controller)
    {
    }
    memory::KinemarAllocator alloc{kMemAnimation};
    HumanFixture human;
    HumanClips clips;
    HumanAvatar humanoid;
    ControllerFixture controller;
    Instance instance;
};

// Compares bits, for results that must be carried over untouched: it tells 0 from -0, which ==
// does not, and a value recomputed with a rounding error fails.
bool SameXform(const math::xform& a, const math::xform& b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}
} // namespace

TEST(AvatarHuman, AnAdditiveLayerCarriesNoRootMotionAndIdentityGoals)
{
    HumanScene scene({kStill, kWalk}, true);
    for (int frame = 0; frame < 10; ++frame)
        scene.instance.Frame(kFrame);
    // The walk's root motion is not added; its goals arrive as identity.
    EXPECT_NEAR(scene.instance.output->m_MotionOutput->m_DX.t.z, 0.0f, 1e-7f);
    // Had the walk been added, ten frames at one unit a second would have moved the avatar by
    // 10/60, about 0.17, times the human's scale.
    EXPECT_NEAR(scene.instance.memory->m_AvatarX.t.z, 0.0f, 1e-6f);
    // After a frame this blending pose still holds the layer evaluated last, here the additive
    // one.
    const human::HumanPose& layer = *scene.instance.controllerWorkspace->m_LayerBlendingState.m_HumanPoseBlending;
    for (const human::HumanGoal& goal : layer.m_GoalArray)
        EXPECT_EQ(goal.m_X, math::xform());
    // The muscle is its change since the clip's start: none.
    EXPECT_NEAR(layer.m_DoFArray[0], 0.0f, 1e-6f);
    // The result keeps the base layer's muscle, since the additive layer contributes 0.
    EXPECT_NEAR(scene.instance.output->m_HumanPoseOutput->m_DoFArray[0], 0.2f, 1e-6f);
}

TEST(AvatarHuman, TheMatchTargetIndexIsClampedToTheGoals)
{
    HumanScene scene({kStill});
    // Returns the target by value, so an earlier result survives the next call, which overwrites
    // the motion output.
    auto targetAt = [&](std::int32_t index) {
        scene.instance.input->m_TargetIndex = index;
        scene.instance.input->m_TargetTime = 0.5f;
        scene.instance.EvaluateLayers(kFrame);
        return scene.instance.output->m_MotionOutput->m_TargetX;
    };
    const math::xform root = targetAt(0);
    const math::xform hand = targetAt(5);
    // The two ends of the range must differ first, or the clamped indices below could match either
    // of them.
    EXPECT_FALSE(SameXform(root, hand));
    EXPECT_TRUE(SameXform(targetAt(-1), root));
    // An index of 9 gives the result of 5, the last target, just as -1 gives that of 0.
    EXPECT_TRUE(SameXform(targetAt(9), hand));
}

TEST(AvatarHuman, ThePivotFollowsTheStillFoot)
{
    {
        HumanScene still({kStill});
        for (int frame = 0; frame < 5; ++frame)
            still.instance.Frame(kFrame);
        // With neither foot moving there is nothing to prefer, and the weight is exactly the
        // middle.
        EXPECT_EQ(still.instance.memory->m_PivotWeight, 0.5f);
    }
    // The left foot moves at one unit a second: the pivot goes to the right.
    HumanScene step({kLeftStep});
    for (int frame = 0; frame < 5; ++frame)
        step.instance.Frame(kFrame);
    const AvatarWorkspace& workspace = *step.instance.workspace;
    EXPECT_NEAR(workspace.m_LeftFootSpeedT, 1.0f, 1e-3f);
    EXPECT_NEAR(workspace.m_RightFootSpeedT, 0.0f, 1e-3f);
    // This comes to about 0.833. Being above 0.5, it shows that larger weights lean to the right
    // foot.
    const float expected = 2.5f * 0.5f / 1.5f;
    EXPECT_NEAR(step.instance.memory->m_PivotWeight, expected, 1e-3f);
    // A paused frame measures no speed: the pivot returns to the middle.
    step.instance.Frame(0.0f);
    EXPECT_EQ(workspace.m_LeftFootSpeedT, 0.0f);
    EXPECT_EQ(step.instance.memory->m_PivotWeight, 0.5f);
}

// Calls EvaluateAvatarX directly with a hand-made motion. The input and workspace are null, so
// this step has to work from the avatar, the output and the memory alone.
TEST(AvatarHuman, RootIntegrationScalesOnlyTheTranslationOfAHumanoid)
{
    HumanScene scene({kStill});
    memory::KinemarAllocator alloc(kMemAnimation);
    GenericAvatar rooted(alloc);
    const math::xform dx(math::float4(1, 0, 2, 0), AxisAngle(0, 1, 0, 0.5f), math::float4(2, 2, 2, 1));
    const float scale = scene.human.human->m_Scale;
    // With a scale of 1 both rows would expect the same translation and the test could not tell
    // them apart.
    ASSERT_NE(scale, 1.0f);
    struct Row
    {
        const AvatarConstant* avatar;
        float translationScale;
    };
    for (const Row row : {Row{scene.humanoid.avatar, scale}, Row{rooted.avatar, 1.0f}})
    {
        // Fresh memory for each row starts the avatar at the identity, so the integrated transform
        // is the motion itself.
        AvatarMemory memory;
        AvatarOutput output;
        MotionOutput motion;
        motion.m_DX = dx;
        output.m_MotionOutput = &motion;
        EvaluateAvatarX(row.avatar, nullptr, &output, &memory, nullptr);
        // The generic avatar moves by (1, 0, 2) as given, the humanoid by that times its scale;
        // rotation and scale are the same for both.
        EXPECT_EQ(memory.m_AvatarX.t, dx.t * row.translationScale);
        EXPECT_EQ(memory.m_AvatarX.q, math::normalize(dx.q));
        EXPECT_EQ(memory.m_AvatarX.s, dx.s);
    }
    // An avatar with neither keeps its xform.
    GenericAvatar plain(alloc, false);
    AvatarMemory memory;
    AvatarOutput output;
    // The output has been given no motion here, so this also covers an evaluation without one.
    EvaluateAvatarX(plain.avatar, nullptr, &output, &memory, nullptr);
    EXPECT_EQ(memory.m_AvatarX, math::xform());
}

TEST(AvatarHuman, AWalkMovesTheAvatarByItsDistance)
{
    HumanScene scene({kWalk});
    for (int frame = 0; frame < 30; ++frame)
        scene.instance.Frame(kFrame);
    // Thirty frames of 1/60 s at one unit a second make 0.5 in the human's units.
    EXPECT_NEAR(scene.instance.memory->m_AvatarX.t.z, 0.5f * scene.human.human->m_Scale, 1e-4f);
    EXPECT_NEAR(scene.instance.memory->m_AvatarX.t.x, 0.0f, 1e-4f);
    EXPECT_TRUE(IsFinitePose(scene.instance.output->m_SkeletonPoseOutput));
}

// Runs the retarget pass on random poses and repeats it with a direct call to RetargetTo, whose
// arguments state the rule: which pose is the base, and whether a second one is passed.
TEST(AvatarHuman, RetargetingPassesASecondPoseOnlyForSeveralLayers)
{
    struct Row
    {
        const char* name;
        std::vector<std::uint32_t> layers;
        bool affectsMassCenter;
    };
    const Row rows[] = {{"one layer", {kStill}, false},
                        {"two layers", {kStill, kTurnedRoot}, false},
                        {"two layers shaping the mass centre", {kStill, kTurnedRoot}, true}};
    for (const Row& row : rows)
    {
        HumanScene scene(row.layers);
        Instance& instance = scene.instance;
        instance.EvaluateLayers(kFrame);
        // Base and full poses that differ.
        std::mt19937 random(3);
        *instance.output->m_HumanPoseOutput = RandomMusclePose(scene.human.human, random, 0.5f);
        *instance.output->m_HumanPoseBaseOutput = RandomMusclePose(scene.human.human, random, 0.5f);
        instance.input->m_LayersAffectMassCenter = row.affectsMassCenter;
        instance.workspace->m_IKOnFeet = false;
        // Copied before the pass, which writes to both output poses.
        const human::HumanPose full = *instance.output->m_HumanPoseOutput;
        // When the layers shape the mass centre, the full pose takes the place of the base.
        const human::HumanPose base = row.affectsMassCenter ? full : *instance.output->m_HumanPoseBaseOutput;
        EvaluateAvatarRetarget(instance.avatar, instance.input, instance.output, instance.memory, instance.workspace,
                               scene.controller.controller);

        human::HumanPose expected = full;
        skeleton::SkeletonPose* local = scene.human.NewPose();
        skeleton::SkeletonPose* global = scene.human.NewPose();
        // Of the three rows only the plain two-layer one passes a second pose. With one layer
        // there is nothing to add, and with the mass centre shaped by the layers the full pose is
        // already the base.
        human::RetargetTo(scene.human.human, &base, row.layers.size() > 1 && !row.affectsMassCenter ? &full : nullptr,
                          instance.memory->m_AvatarX, &expected, local, global);
        EXPECT_TRUE(SamePose(local, instance.workspace->m_HumanSkeletonPoseA)) << row.name;
        EXPECT_EQ(std::memcmp(expected.m_DoFArray, instance.output->m_HumanPoseOutput->m_DoFArray,
                              sizeof(expected.m_DoFArray)),
                  0)
            << row.name;
        if (row.affectsMassCenter)
        {
            // In this mode the pass also overwrites the base output with the full pose; the two
            // were drawn separately, so they differed before.
            EXPECT_EQ(std::memcmp(instance.output->m_HumanPoseBaseOutput->m_DoFArray, full.m_DoFArray,
                                  sizeof(full.m_DoFArray)),
                      0)
                << row.name;
        }
    }
}

// Drives the passes by hand instead of through Frame, so that the test can change the stored feet
// and the body's motion between them. The steps build on each other: each starts from the foot
// positions that the previous one left in memory.
TEST(AvatarHuman, FootGoalsPlantAndFollowByTheStabilisationRules)
{
    HumanScene scene({kStill});
    Instance& instance = scene.instance;
    human::Human* human = scene.human.human;
    // A spacing would shift the goals sideways and hide whether a foot kept its exact place.
    human->m_FeetSpacing = 0.0f;
    instance.input->m_StabilizeFeet = true;
    human::HumanGoal* goals = instance.output->m_HumanPoseOutput->m_GoalArray;
    // The first half of a frame, up to the goals. The foot goals can be checked here, before the
    // IK pass consumes their weights.
    auto retarget = [&](float dt) {
        instance.EvaluateLayers(dt);
        EvaluateAvatarX(instance.avatar, instance.input, instance.output, instance.memory, instance.workspace);
        EvaluateAvatarRetarget(instance.avatar, instance.input, instance.output, instance.memory, instance.workspace,
                               scene.controller.controller);
    };
    // The second half of a frame: the IK pass stores the goals as the feet that the next step
    // compares with. The first-evaluation flag is cleared by hand, as stabilisation stays off
    // while it is set.
    auto finish = [&]() {
        EvaluateAvatarIK(instance.avatar, instance.input, instance.output, instance.memory, instance.workspace,
                         scene.controller.controller);
        EvaluateAvatarEnd(instance.avatar, instance.input, instance.output, instance.memory, instance.workspace);
        instance.memory->m_FirstEval = false;
    };

    // The first evaluation never stabilises: the goals are the retargeted
    // feet, far from what memory holds.
    instance.memory->m_LeftFootX.t = math::float4(5, 5, 5, 0);
    retarget(kFrame);
    EXPECT_TRUE(instance.workspace->m_IKOnFeet);
    // The stored foot is at x = 5, so a goal within 1 of the origin cannot have come from memory.
    EXPECT_LT(std::fabs(goals[0].m_X.t.x), 1.0f);
    EXPECT_EQ(goals[0].m_WeightT, 1.0f);
    EXPECT_EQ(goals[1].m_WeightR, 1.0f);
    finish();

    // A still body on still feet: the goals stay exactly where the feet
    // were, also for a paused frame (which would divide by 0).
    for (float dt : {kFrame, kFrame, 0.0f, kFrame})
    {
        // Copied before the passes, since the IK pass replaces the stored feet.
        const math::xform left = instance.memory->m_LeftFootX;
        const math::xform right = instance.memory->m_RightFootX;
        retarget(dt);
        EXPECT_TRUE(SameXform(goals[0].m_X, left)) << dt;
        EXPECT_TRUE(SameXform(goals[1].m_X, right)) << dt;
        finish();
        EXPECT_TRUE(IsFinite(instance.memory->m_LeftFootX.t) && IsFinite(instance.memory->m_LeftFootX.q)) << dt;
    }

    // A paused frame while the body turns by a rounding error would divide
    // an angle by 0: the foot stays where it stood.
    instance.memory->m_LeftFootX.q =
        math::normalize(math::quatMul(instance.memory->m_LeftFootX.q, AxisAngle(1, 0, 0, 0.01f)));
    // The stored foot has just been turned by 0.01, so it differs from the animated one, and
    // keeping it is a real result rather than a coincidence.
    const math::xform paused = instance.memory->m_LeftFootX;
    instance.EvaluateLayers(0.0f);
    // Set after the layers and before the retarget pass. The retarget helper runs both in one go,
    // leaving no place for this, so the passes are called one by one here.
    instance.workspace->m_NextAvatarX.q = AxisAngle(0, 1, 0, 1e-6f);
    EvaluateAvatarRetarget(instance.avatar, instance.input, instance.output, instance.memory, instance.workspace,
                           scene.controller.controller);
    EXPECT_TRUE(SameXform(goals[0].m_X, paused));
    finish();
    EXPECT_TRUE(IsFinite(instance.memory->m_LeftFootX.q));

    // A foot displaced far beyond the allowance moves back only as fast as
    // the body and the animated foot allow: not at all here.
    instance.memory->m_LeftFootX.t.x += 0.3f;
    // The body stands still and the clip does not move the foot, so there is no motion to hide a
    // correction and the 0.3 offset stays in full.
    const math::xform displaced = instance.memory->m_LeftFootX;
    retarget(kFrame);
    EXPECT_TRUE(SameXform(goals[0].m_X, displaced));
    finish();

    // A fast body lets the foot follow its animated goal at its allowance;
    // a reversed step counts by its length.
    for (float dt : {kFrame, -kFrame})
    {
        // Pushes the foot much further away than one step may cover, so that the distance measured
        // below is the limit and not the rest of the way.
        instance.memory->m_LeftFootX.t.x += 0.3f;
        const math::xform before = instance.memory->m_LeftFootX;
        instance.EvaluateLayers(dt);
        // Moves the body by 2/60, about 0.033, in one step. The absolute value keeps it going
        // forward for the reversed step too.
        instance.workspace->m_NextAvatarX.t.z = instance.memory->m_AvatarX.t.z + 2.0f * std::fabs(dt);
        EvaluateAvatarRetarget(instance.avatar, instance.input, instance.output, instance.memory, instance.workspace,
                               scene.controller.controller);
        // The body at 2 units a second: twice that, as a fast body allows.
        EXPECT_NEAR(Distance(goals[0].m_X.t, before.t), 4.0f * std::fabs(dt), 2e-3) << dt;
        finish();
    }
}

TEST(AvatarHuman, TheFeetSpacingMovesTheGoalsSidewaysOnTheGround)
{
    HumanScene scene({kStill});
    Instance& instance = scene.instance;
    human::Human* human = scene.human.human;
    human->m_FeetSpacing = 0.1f;
    human::HumanGoal* goals = instance.output->m_HumanPoseOutput->m_GoalArray;
    // A scale other than 1 shows that the spacing grows with the avatar as well as with the
    // human's own scale.
    instance.memory->m_AvatarX.s = math::float4(2, 2, 2, 1);
    const math::xform tilted(math::float4(0.3f, 0.1f, 0.2f, 0), AxisAngle(1, 0, 0, 0.6f), math::float4(1));
    // The spacing runs along the goal's own z axis: human scale times 0.1, turned by the goal and
    // doubled by the avatar's scale. Dropping y below keeps the goals at their height.
    math::float4 offset = math::quatMulVec(tilted.q, math::float4(0, 0, human->m_Scale * 0.1f, 0)) * 2.0f;
    offset.y = 0.0f;
    // The goal is turned about x, so the whole shift lies in z; were it 0, the checks below would
    // pass without any movement.
    ASSERT_NE(offset.z, 0.0f);
    // Every call moves the goal by the spacing, flat and outward for each
    // foot; a planted foot (stored with its spacing) stays where it stood.
    for (bool planted : {false, true})
    {
        instance.input->m_StabilizeFeet = planted;
        // Planting needs both the input's request and an evaluation that is not the first.
        instance.memory->m_FirstEval = !planted;
        instance.memory->m_LeftFootX = tilted;
        instance.memory->m_RightFootX = tilted;
        // With no time passing, a planted foot gets no allowance to move towards its goal.
        instance.input->m_DeltaTime = 0.0f;
        goals[0].m_X = tilted;
        goals[1].m_X = tilted;
        // One call for each foot, the left one first.
        SetIKOnFeet(true, instance.avatar, instance.input, instance.memory, instance.workspace, instance.output);
        SetIKOnFeet(false, instance.avatar, instance.input, instance.memory, instance.workspace, instance.output);
        for (int side = 0; side < 2; ++side)
        {
            // The left foot goes against the offset and the right one along it. A planted foot
            // gets 0: its stored place already includes the spacing, and adding it again would
            // spread the feet a little more every frame.
            const float sign = planted ? 0.0f : (side == 0 ? -1.0f : 1.0f);
            EXPECT_NEAR(goals[side].m_X.t.x, tilted.t.x + sign * offset.x, 1e-6f) << planted;
            EXPECT_EQ(goals[side].m_X.t.y, tilted.t.y) << planted;
            EXPECT_NEAR(goals[side].m_X.t.z, tilted.t.z + sign * offset.z, 1e-6f) << planted;
        }
    }
}

// The weights are requests for a single evaluation: the IK pass clears them, so they have to be
// set again for the next one.
TEST(AvatarHuman, IKWeightsLastOneFrame)
{
    HumanScene scene({kStill});
    Instance& instance = scene.instance;
    // One whole frame fills the poses and the memory that the IK pass is then run on alone.
    instance.Frame(kFrame);
    human::HumanPose& pose = *instance.output->m_HumanPoseOutput;
    skeleton::SkeletonPose* a = instance.workspace->m_HumanSkeletonPoseA;
    // All weights 0: the solver does not run, the feet are still stored.
    for (human::HumanGoal& goal : pose.m_GoalArray)
        goal.m_WeightT = goal.m_WeightR = 0.0f;
    // Moves the goal without giving it weight, which shows that the stored foot comes from the
    // goal and not from the solved limb.
    pose.m_GoalArray[0].m_X.t = math::float4(0.3f, 0.2f, 0.1f, 0);
    skeleton::SkeletonPose* before = scene.human.NewPose();
    skeleton::SkeletonPoseCopy(a, before);
    EvaluateAvatarIK(instance.avatar, instance.input, instance.output, instance.memory, instance.workspace,
                     scene.controller.controller);
    // Starts at 1 because the pass writes the pose's root into node 0 even when no limb is solved.
    for (std::uint32_t i = 1; i < a->m_Count; ++i)
        EXPECT_EQ(a->m_X[i], before->m_X[i]) << i;
    EXPECT_EQ(a->m_X[0], pose.m_RootX);
    EXPECT_EQ(instance.memory->m_LeftFootX, pose.m_GoalArray[0].m_X);
    EXPECT_EQ(instance.memory->m_RightFootX, pose.m_GoalArray[1].m_X);
    // A request moves the limb, then every weight is cleared.
    pose.m_GoalArray[0].m_WeightT = 1.0f;
    // The look-at weight is set as well, to see it cleared with those of the goals.
    pose.m_LookAtWeight = math::float4(0.5f, 0, 0, 0);
    EvaluateAvatarIK(instance.avatar, instance.input, instance.output, instance.memory, instance.workspace,
                     scene.controller.controller);
    EXPECT_FALSE(SamePose(a, before));
    EXPECT_EQ(pose.m_LookAtWeight, math::float4(0.0f));
    for (const human::HumanGoal& goal : pose.m_GoalArray)
    {
        EXPECT_EQ(goal.m_WeightT, 0.0f);
        EXPECT_EQ(goal.m_WeightR, 0.0f);
    }
}

TEST(AvatarHuman, TheFinalPoseKeepsTheHipsWhereTheHumanPutThem)
{
    HumanScene scene({kWalk});
    Instance& instance = scene.instance;
    // Twelve frames carry the avatar away from the origin, so the human's root and the avatar's
    // transform are not trivially the same.
    for (int frame = 0; frame < 12; ++frame)
        instance.Frame(kFrame);
    // Run the end pass again on a known pose and compare with its parts.
    skeleton::SkeletonPose* a = instance.workspace->m_HumanSkeletonPoseA;
    skeleton::SkeletonPose* twisted = scene.human.NewPose();
    skeleton::SkeletonPose* scratch = scene.human.NewPose();
    skeleton::SkeletonPoseCopy(a, twisted);
    // The end pass applies the twist itself, so the expected pose needs it too. It is solved on a
    // copy, leaving the workspace pose as the pass's input.
    human::TwistSolve(scene.human.human, twisted, scratch);
    // Node 0 is the root and node 1 the hips; their product is where the human put the hips.
    const math::xform hipsGlobal = math::xformMul(twisted->m_X[0], twisted->m_X[1]);
    EvaluateAvatarEnd(instance.avatar, instance.input, instance.output, instance.memory, instance.workspace);
    const skeleton::SkeletonPose* out = instance.output->m_SkeletonPoseOutput;
    // The end pass replaces the root with the avatar's transform. The hips' local transform has to
    // change to make up for it, or the whole body would shift.
    EXPECT_EQ(out->m_X[0], instance.memory->m_AvatarX);
    const math::xform placed = math::xformMul(out->m_X[0], out->m_X[1]);
    // Compared with a tolerance, because the new local transform is worked out from the old place
    // and multiplied back.
    EXPECT_LT(Distance(placed.t, hipsGlobal.t), 1e-5);
    EXPECT_LT(RotationAngle(placed.q, hipsGlobal.q), 1e-5);
    // Nodes below the hips hang from them unchanged, so their local transforms have to match
    // exactly.
    for (std::uint32_t i = 2; i < out->m_Count; ++i)
        EXPECT_EQ(out->m_X[i], twisted->m_X[i]) << i;
}

TEST(AvatarHuman, AStillClipKeepsTheFeetPlanted)
{
    HumanScene scene({kStill});
    // With a feet spacing, which the stored feet carry.
    scene.human.human->m_FeetSpacing = 0.05f;
    // Two seconds of frames; -1 means that in none of them a foot moved by more than 1e-5. A
    // spacing added anew each frame would show up here as a slow drift.
    EXPECT_EQ(FirstFrameFeetMoved(scene.instance, 120, kFrame, 1e-5), -1);
    EXPECT_TRUE(IsFinitePose(scene.instance.output->m_SkeletonPoseOutput));
}
