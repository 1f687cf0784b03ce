// The passes after the layers: root integration, retargeting with the feet
// planted, full-body IK, and the final avatar skeleton pose.
#include "Runtime/kinemar/animation/AvatarEvaluate.h"

#include "Runtime/kinemar/human/HumanIK.h"
#include "Runtime/kinemar/human/HumanRetarget.h"
#include "Runtime/kinemar/human/HumanTwist.h"

#include <cmath>

namespace kinemar
{
namespace animation
{
namespace
{
// Turns the blended motion and human poses of a frame into a root transform and a final avatar
// skeleton pose. Root integration accumulates into the avatar memory. Retargeting fills human pose
// A and can hold the feet near where they last stood; IK then refines pose A, and the end pass
// maps it onto the avatar's nodes. The order retarget, IK, end matters because each reads what the
// one before left in pose A. The foot transforms that IK stores are the starting point for
// stabilisation in the next evaluation.
const float kPlantedSpeed = 0.1f;          // units per second
const float kFastSpeed = 1.0f;
const float kPlantedTurn = 0.17453292f;    // 10 degrees per second
const float kFastTurn = 1.74532926f;       // 100 degrees per second

float Length3(const math::float4& v)
{
    return std::sqrt(math::dot3(v, v));
}

// The feet spacing of one foot: along the foot's own z axis, flat on the
// ground, outward for each foot.
math::float4 FeetSpacingOffset(const human::Human* human, const math::xform& avatarX, const math::float4& footQ,
                               float sign)
{
    // With a scale of 1, a spacing of 0.1 and an unrotated foot, the left foot (sign -1) gets z =
    // -0.1 and the right foot +0.1.
    math::float4 spacing =
        math::quatMulVec(footQ, math::float4(0.0f, 0.0f, sign * human->m_Scale * human->m_FeetSpacing, 0.0f));
    // Cleared after the rotation, so a tilted foot is not lifted or sunk; its sideways offset just
    // gets shorter.
    spacing.y = 0.0f;
    return avatarX.s * spacing;
}

// False for a generic avatar and for a humanoid created without an avatar skeleton, whose
// workspace leaves these null.
bool HasHumanPoses(const AvatarWorkspace* workspace)
{
    return workspace->m_HumanSkeletonPoseA != nullptr && workspace->m_HumanSkeletonPoseB != nullptr &&
           workspace->m_HumanSkeletonPoseC != nullptr;
}
} // namespace

void EvaluateAvatarX(const AvatarConstant* avatar, const AvatarInput*, AvatarOutput* output, AvatarMemory* memory,
                     AvatarWorkspace*)
{
    const bool human = avatar->IsHuman();
    if ((!human && !avatar->HasRootMotion()) || output->m_MotionOutput == nullptr)
        return;
    math::xform delta = output->m_MotionOutput->m_DX;
    // Human motion is stored relative to body scale: a step of 2 on a Human of scale 0.5 moves the
    // root by 1. Generic motion is used as it is.
    if (human)
        delta.t = delta.t * avatar->m_Human->m_Scale;
    // Accumulates into memory, so a second call in the same frame would apply the step twice.
    memory->m_AvatarX = math::xformMul(memory->m_AvatarX, delta);
}

void EvaluateAvatarRetarget(const AvatarConstant* avatar, const AvatarInput* input, AvatarOutput* output,
                            AvatarMemory* memory, AvatarWorkspace* workspace, const ControllerConstant* controller)
{
    if (controller == nullptr || !avatar->IsHuman() || !HasHumanPoses(workspace))
        return;
    const math::xform avatarX = memory->m_AvatarX;
    human::HumanPose* full = output->m_HumanPoseOutput;
    human::HumanPose* base = output->m_HumanPoseBaseOutput;
    human::HumanPose second;
    const human::HumanPose* secondSource = nullptr;
    if (input->m_LayersAffectMassCenter)
        human::HumanPoseCopy(*base, *full, false);
    else if (controller->m_LayerCount >= 2)
    {
        // A copy is needed because RetargetTo receives the full pose as its destination too. With
        // fewer than two layers the base pose is enough and no second source is passed.
        second = *full;
        secondSource = &second;
    }
    human::RetargetTo(avatar->m_Human.Get(), base, secondSource, avatarX, full, workspace->m_HumanSkeletonPoseA,
                      workspace->m_HumanSkeletonPoseB);
    // Runs after the retarget because it edits the foot goals in the full pose, ready for the IK
    // pass.
    if (workspace->m_IKOnFeet)
    {
        SetIKOnFeet(true, avatar, input, memory, workspace, output);
        SetIKOnFeet(false, avatar, input, memory, workspace, output);
    }
}

// Moves the stored foot towards the animated goal no faster than the root and foot speeds together
// allow, then makes the result the goal. Without stabilisation, or on the first evaluation when no
// earlier foot exists, the animated goal only gets the feet spacing.
void SetIKOnFeet(bool left, const AvatarConstant* avatar, const AvatarInput* input, AvatarMemory* memory,
                 AvatarWorkspace* workspace, AvatarOutput* output)
{
    human::HumanGoal& goal = output->m_HumanPoseOutput->m_GoalArray[left ? human::kLeftFootGoal : human::kRightFootGoal];
    math::xform& foot = left ? memory->m_LeftFootX : memory->m_RightFootX;
    const float footSpeedT = left ? workspace->m_LeftFootSpeedT : workspace->m_RightFootSpeedT;
    const float footSpeedQ = left ? workspace->m_LeftFootSpeedQ : workspace->m_RightFootSpeedQ;
    const float sign = left ? -1.0f : 1.0f;
    const human::Human* human = avatar->m_Human.Get();
    const math::xform& avatarX = memory->m_AvatarX;
    // Full weights make EvaluateAvatarIK run the solver this frame; it clears them afterwards.
    goal.m_WeightT = 1.0f;
    goal.m_WeightR = 1.0f;
    const float dt = input->m_DeltaTime;
    const bool stabilize = input->m_StabilizeFeet && !memory->m_FirstEval;
    // The stored foot is last frame's goal, spacing included: planted, it
    // would move by the spacing again every frame.
    if (stabilize && human->m_FeetSpacing != 0.0f)
        foot.t = foot.t - FeetSpacingOffset(human, avatarX, foot.q, sign);
    // Speeds divide by the step: a paused or broken step leaves the foot
    // where it stood; a reversed one counts by its length.
    if (stabilize && (dt == 0.0f || !std::isfinite(dt)))
        goal.m_X = foot;
    else if (stabilize)
    {
        const float step = std::fabs(dt);
        const math::xform& next = workspace->m_NextAvatarX;
        const math::float4 rootTurn = math::normalize(math::quatMul(math::quatConj(avatarX.q), next.q));
        // The root's own turn rate counts towards the allowance, so a foot can keep up with a
        // turning body.
        const float rootSpeedQ = Length3(QuaternionAngles(rootTurn)) / step;

        // The offset is expressed in the foot's own frame and rotated back when it is added to the
        // foot below.
        math::float4 d = math::quatMulVec(math::quatConj(foot.q), goal.m_X.t - foot.t);
        const float distance = Length3(d);
        float allowedQ = rootSpeedQ + footSpeedQ;
        // A zero distance would make the speed zero and the ratio below a division by zero.
        if (distance > 0.0f)
        {
            float allowedT = Length3(math::quatMulVec(math::quatConj(avatarX.q), next.t - avatarX.t)) / step + footSpeedT;
            // An allowance of 0.08 becomes 0 and plants the foot, 0.5 stays, and 1.5 is doubled to
            // 3 so that a fast foot catches up with its goal.
            allowedT = allowedT > kPlantedSpeed ? allowedT : 0.0f;
            if (allowedT > kFastSpeed)
                allowedT *= 2.0f;
            const float speed = distance / step;
            // Caps the move at allowance times step. A distance of 0.05 in a step of 0.02 is a
            // speed of 2.5; an allowance of 0.5 scales it by 0.2, leaving 0.01.
            d = d * ((speed < allowedT ? speed : allowedT) / speed);
        }
        const math::float4 turn = math::normalize(math::quatMul(math::quatConj(foot.q), goal.m_X.q));
        math::float4 angles = QuaternionAngles(turn);
        const float angle = Length3(angles);
        math::float4 r = turn;
        if (angle > 0.0f)
        {
            // The same three bands for turning: 5 degrees per second becomes 0, 60 stays, and 200
            // becomes 400.
            allowedQ = allowedQ > kPlantedTurn ? allowedQ : 0.0f;
            if (allowedQ > kFastTurn)
                allowedQ *= 2.0f;
            const float speed = angle / step;
            angles = angles * ((speed < allowedQ ? speed : allowedQ) / speed);
            // Rebuilds a rotation from the shortened angles; normalising turns the half-angle
            // tangents with w = 1 into a unit quaternion.
            r = math::normalize(math::float4(math::halfTan(angles.x), math::halfTan(angles.y),
                                             math::halfTan(angles.z), 1.0f));
        }
        // A step held to nothing leaves the planted foot bit for bit.
        if (!(d == math::float4(0.0f)))
            foot.t = foot.t + math::quatMulVec(foot.q, d * foot.s);
        if (!(r == math::quatIdentity()))
            foot.q = math::normalize(math::quatMul(foot.q, r));
        goal.m_X = foot;
    }
    // Added to the goal alone, after the limiting, so the spacing does not count as foot movement.
    goal.m_X.t = goal.m_X.t + FeetSpacingOffset(human, avatarX, goal.m_X.q, sign);
}

void EvaluateAvatarIK(const AvatarConstant* avatar, const AvatarInput*, AvatarOutput* output, AvatarMemory* memory,
                      AvatarWorkspace* workspace, const ControllerConstant* controller)
{
    if (controller == nullptr || !avatar->IsHuman() || !HasHumanPoses(workspace))
        return;
    human::HumanPose& pose = *output->m_HumanPoseOutput;
    const math::float4& lookAt = pose.m_LookAtWeight;
    // One positive weight among look-at and goals is enough to solve; otherwise pose A keeps the
    // retarget result.
    bool solve = lookAt.x > 0.0f || lookAt.y > 0.0f || lookAt.z > 0.0f || lookAt.w > 0.0f;
    for (const human::HumanGoal& goal : pose.m_GoalArray)
        solve = solve || goal.m_WeightT > 0.0f || goal.m_WeightR > 0.0f;
    const human::Human* human = avatar->m_Human.Get();
    // Done even when nothing is solved, because the end pass starts from pose A.
    workspace->m_HumanSkeletonPoseA->m_X[0] = pose.m_RootX;
    if (solve)
    {
        // The solver is handed both local and global poses, so B must be refreshed from A after
        // the root was set.
        skeleton::SkeletonPoseComputeGlobal(human->m_Skeleton.Get(), workspace->m_HumanSkeletonPoseA,
                                            workspace->m_HumanSkeletonPoseB);
        human::FullBodySolve(human, &pose, workspace->m_HumanSkeletonPoseA, workspace->m_HumanSkeletonPoseB,
                             workspace->m_HumanSkeletonPoseC);
    }
    // Stored whether or not the solver ran, so stabilisation can start from this frame's feet if
    // it is switched on next frame.
    memory->m_LeftFootX = pose.m_GoalArray[human::kLeftFootGoal].m_X;
    memory->m_RightFootX = pose.m_GoalArray[human::kRightFootGoal].m_X;
    // IK requests last one frame: the owner asks again each frame.
    pose.m_LookAtWeight = math::float4(0.0f);
    for (human::HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_WeightT = 0.0f;
        goal.m_WeightR = 0.0f;
    }
}

void EvaluateAvatarEnd(const AvatarConstant* avatar, const AvatarInput*, AvatarOutput* output, AvatarMemory* memory,
                       AvatarWorkspace* workspace)
{
    const skeleton::Skeleton* avatarSkeleton = avatar->m_AvatarSkeleton.Get();
    skeleton::SkeletonPose* out = output->m_SkeletonPoseOutput;
    if (!avatar->IsHuman() || !HasHumanPoses(workspace) || out == nullptr || avatarSkeleton == nullptr ||
        avatar->m_AvatarSkeletonPose.IsNull() || avatar->m_HumanSkeletonIndexCount == 0)
        return;
    const human::Human* human = avatar->m_Human.Get();
    const skeleton::Skeleton* humanSkeleton = human->m_Skeleton.Get();
    const std::int32_t* index = avatar->m_HumanSkeletonIndexArray.Get();
    skeleton::SkeletonPose* b = workspace->m_HumanSkeletonPoseB;
    // Twist is solved on a copy, which leaves the IK result in A unchanged.
    skeleton::SkeletonPoseCopy(workspace->m_HumanSkeletonPoseA, b);
    human::TwistSolve(human, b, workspace->m_HumanSkeletonPoseC);
    // Avatar nodes that no human node maps to keep this default pose.
    skeleton::SkeletonPoseCopy(avatar->m_AvatarSkeletonPose.Get(), out);
    out->m_X[0] = memory->m_AvatarX;
    const int h = index[0];
    if (h >= 0 && humanSkeleton->m_Count > 1)
    {
        // Human node 1 keeps its global placement under avatar node h.
        skeleton::SkeletonPoseComputeGlobal(avatarSkeleton, out, out, h, 0);
        // Global transforms are needed here because the two skeletons can have different parents
        // above human node 1.
        skeleton::SkeletonPoseComputeGlobal(humanSkeleton, b, b, 1, 1);
        // Node 1's parent now stands where avatar node h does, so the local transform computed
        // below is relative to h. This must be read before out is turned back to local.
        b->m_X[0] = out->m_X[h];
        skeleton::SkeletonPoseComputeLocal(avatarSkeleton, out, out, h, 0);
        skeleton::SkeletonPoseComputeLocal(humanSkeleton, b, b, 1, 1);
        // Makes the copy below write node h's own local value back to it for i = 0, instead of the
        // human root's.
        b->m_X[0] = out->m_X[h];
    }
    // Negative entries mark human nodes without an avatar node. With indices 1, 2, -1, human node
    // 1 goes to avatar node 2 and human node 2 is skipped.
    for (std::uint32_t i = 0; i < avatar->m_HumanSkeletonIndexCount && i < b->m_Count; ++i)
        if (index[i] >= 0 && std::uint32_t(index[i]) < out->m_Count)
            out->m_X[index[i]] = b->m_X[i];
}
} // namespace animation
} // namespace kinemar
