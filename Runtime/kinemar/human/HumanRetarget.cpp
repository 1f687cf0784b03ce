/*
 * Carries muscle poses onto a particular skeleton and reads them back from one. Towards the
 * skeleton, sizes are multiplied by the human's scale, muscles become local rotations, and the
 * hips are placed so that node 0 can hold the body's root. In the other direction, limb rotations
 * are repeatedly reduced to what muscles can express and swung back towards the input, after which
 * muscles, root and goals are read off and divided by the scale. The work poses belong to the
 * caller and are overwritten on the way. The remaining functions turn limb ends and the gaze
 * towards targets and score how small a difference pose is.
 */
#include "Runtime/kinemar/human/HumanRetarget.h"

#include "Runtime/kinemar/human/HumanCollider.h"
#include "Runtime/kinemar/human/HumanTwist.h"

namespace kinemar
{
namespace human
{
namespace
{
using skeleton::SkeletonPose;

// v / h per lane; a human of scale 0 has no size to divide by, its
// translations become 0.
math::float4 DivideByScale(const math::float4& v, float h)
{
    if (h == 0.0f)
        return math::float4();
    return math::float4(v.x / h, v.y / h, v.z / h, v.w / h);
}

void CopyMusclesAndFingers(HumanPose* to, const HumanPose* from)
{
    for (int i = 0; i < kLastDoF; ++i)
        to->m_DoFArray[i] = from->m_DoFArray[i];
    hand::HandPoseCopy(&from->m_LeftHandPose, &to->m_LeftHandPose);
    hand::HandPoseCopy(&from->m_RightHandPose, &to->m_RightHandPose);
}

void WriteMuscles(const Human* human, HumanPose* pose, SkeletonPose* local)
{
    // The adjustment works on the pose itself and has to come first, so that the skeleton receives
    // the adjusted muscles.
    HumanPoseAdjustForMissingBones(human, pose);
    Human2SkeletonPose(human, pose, local);
}

// The foot goals sit on the sole, the foot's axis length from the ankle.
float GoalFootLength(const Human* human, int goal)
{
    return goal == kLeftFootGoal ? HumanGetFootHeight(human, true)
                                 : (goal == kRightFootGoal ? HumanGetFootHeight(human, false) : 0.0f);
}

// Binds the arguments that stay the same through all alignment passes, so a call names just the
// bone and the top of its chain. It holds plain pointers and must not outlive the poses.
struct Aligner
{
    const Human* human;
    const SkeletonPose* reference;
    HumanPose* pose;
    SkeletonPose* global;
    SkeletonPose* local;

    void operator()(int bone, int top) const
    {
        HumanAlignSkeletonPose(human, reference, pose, global, local, bone, top);
    }
};

bool Mapped(const Human* human, int bone) { return human->m_HumanBoneIndex[bone] >= 0; }
} // namespace

void RetargetTo(const Human* human, const HumanPose* source, const HumanPose* second, const math::xform& avatarX,
                HumanPose* output, SkeletonPose* localPose, SkeletonPose* globalPose)
{
    const skeleton::Skeleton* skeleton = human->m_Skeleton.Get();
    const float h = human->m_Scale;
    const math::float4 scale(h);

    HumanPoseCopy(*output, *source, false);
    // The translation is scaled before the avatar transform is applied, so the avatar's own
    // position is not scaled. With h 0.5, a root at height 1 and an unrotated, unit-scale avatar
    // at height 2 give 2.5; the reverse order would give 1.5.
    output->m_RootX.t = output->m_RootX.t * scale;
    output->m_RootX = math::xformMul(avatarX, output->m_RootX);
    // A second pose supplies goals and final muscles, while the root still comes from source.
    const HumanPose* goals = second != nullptr ? second : source;
    for (int g = 0; g < kLastGoal; ++g)
    {
        math::xform x = goals->m_GoalArray[g].m_X;
        x.t = x.t * scale;
        x = math::xformMul(avatarX, x);
        const float length = GoalFootLength(human, g);
        // Moves a foot goal from the sole back to the ankle, against the goal's own x axis.
        // RetargetFrom adds the same length, so the two offsets have opposite signs.
        if (g == kLeftFootGoal || g == kRightFootGoal)
            x.t = x.t + math::quatMulVec(x.q, math::float4(-length * x.s.x, 0.0f, 0.0f, 0.0f));
        output->m_GoalArray[g].m_X = x;
    }

    // Starting from the human's stored pose discards whatever localPose held before.
    skeleton::SkeletonPoseCopy(human->m_SkeletonPose.Get(), localPose);
    WriteMuscles(human, output, localPose);
    skeleton::SkeletonPoseComputeGlobal(skeleton, localPose, globalPose);

    // The hips, placed in the body frame (mass centre, orientation), carry
    // the body to the root.
    const math::float4 centre = HumanComputeMassCenter(human, globalPose);
    const math::float4 inverse = math::quatConj(HumanComputeOrientation(human, globalPose));
    const int hips = human->m_HumanBoneIndex[kHips];
    const math::xform& G = globalPose->m_X[hips];
    math::xform& hipsX = localPose->m_X[hips];
    // The hips are written relative to the mass centre, as if node 0 were their parent. With no
    // body rotation, a centre at height 1 and hips at 0.9 give a local height of -0.1, so node 0
    // marks the centre itself.
    hipsX = math::xform(math::quatMulVec(inverse, G.t - centre), math::normalize(math::quatMul(inverse, G.q)), G.s);

    // The hips were placed from the first pose's muscles, and the second pose's muscles are
    // written over them only now. globalPose is not recomputed afterwards, so it still describes
    // the body before the hips were placed.
    if (second != nullptr)
    {
        CopyMusclesAndFingers(output, second);
        WriteMuscles(human, output, localPose);
    }
    localPose->m_X[0] = output->m_RootX;
}

void RetargetFrom(const Human* human, const SkeletonPose* inputLocal, HumanPose* output, SkeletonPose* inputGlobal,
                  SkeletonPose* globalWork, SkeletonPose* localWork, SkeletonPose* scratch, int iterations)
{
    const skeleton::Skeleton* skeleton = human->m_Skeleton.Get();
    const SkeletonPose* reference = human->m_SkeletonPose.Get();
    const skeleton::Node* nodes = skeleton->m_Node.Get();
    const float h = human->m_Scale;

    // Nodes that are no human bone take their reference rotation; the bones
    // keep the input's global rotation.
    skeleton::SkeletonPoseComputeGlobal(skeleton, inputLocal, inputGlobal);
    // The passes change this copy, while inputGlobal stays untouched as the target they align to.
    skeleton::SkeletonPoseCopy(inputGlobal, globalWork);
    math::xform* B = globalWork->m_X.Get();
    // Each node reads its parent's rotation after this loop may have replaced it, so parents must
    // be stored before their children. Node 0 keeps its input rotation.
    for (std::uint32_t i = 1; i < skeleton->m_Count; ++i)
        if (nodes[i].m_AxesId == -1 && nodes[i].m_ParentId >= 0)
            B[i].q = math::quatMul(B[nodes[i].m_ParentId].q, reference->m_X[i].q);
    skeleton::SkeletonPoseComputeLocalQ(skeleton, globalWork, localWork);

    const Aligner align{human, inputGlobal, output, globalWork, localWork};
    const bool leftShoulder = Mapped(human, kLeftShoulder), rightShoulder = Mapped(human, kRightShoulder);
    // The stages run from the shoulders outwards, because turning a bone also turns what hangs
    // from it. Passes repeat because reducing to muscles and aligning each disturb the other's
    // result. With iterations 0 only the end points below are treated.
    for (int i = 0; i < iterations; ++i)
    {
        if (leftShoulder)
            align(kLeftShoulder, kLeftShoulder);
        if (rightShoulder)
            align(kRightShoulder, kRightShoulder);
    }
    for (int i = 0; i < iterations; ++i)
    {
        // The chain starts at the shoulder when there is one, so that its latest rotation reaches
        // the upper arm. An unmapped shoulder cannot serve as top, since its node index is
        // negative.
        align(kLeftUpperArm, leftShoulder ? kLeftShoulder : kLeftUpperArm);
        align(kRightUpperArm, rightShoulder ? kRightShoulder : kRightUpperArm);
        align(kLeftUpperLeg, kLeftUpperLeg);
        align(kRightUpperLeg, kRightUpperLeg);
    }
    for (int i = 0; i < iterations; ++i)
    {
        // The middle joints are treated before the alignments, which read their muscles from the
        // local pose left here.
        HumanFixMidDoF(human, localWork, scratch, kLeftUpperArm, kLeftLowerArm);
        HumanFixMidDoF(human, localWork, scratch, kRightUpperArm, kRightLowerArm);
        HumanFixMidDoF(human, localWork, scratch, kLeftUpperLeg, kLeftLowerLeg);
        HumanFixMidDoF(human, localWork, scratch, kRightUpperLeg, kRightLowerLeg);
        align(kLeftLowerArm, kLeftUpperArm);
        align(kRightLowerArm, kRightUpperArm);
        align(kLeftLowerLeg, kLeftUpperLeg);
        align(kRightLowerLeg, kRightUpperLeg);
    }
    // End points, hands first.
    HumanFixEndPointsSkeletonPose(human, inputGlobal, output, globalWork, localWork, scratch, kLeftHand, kLeftLowerArm);
    HumanFixEndPointsSkeletonPose(human, inputGlobal, output, globalWork, localWork, scratch, kRightHand,
                                  kRightLowerArm);
    HumanFixEndPointsSkeletonPose(human, inputGlobal, output, globalWork, localWork, scratch, kLeftFoot, kLeftLowerLeg);
    HumanFixEndPointsSkeletonPose(human, inputGlobal, output, globalWork, localWork, scratch, kRightFoot,
                                  kRightLowerLeg);

    // Muscles, then their reconstruction, whose root is carried over to the
    // input's own hips.
    Skeleton2HumanPose(human, localWork, output);
    skeleton::SkeletonPoseCopy(reference, localWork);
    Human2SkeletonPose(human, output, localWork);
    skeleton::SkeletonPoseComputeGlobal(skeleton, localWork, globalWork);
    const math::xform body = HumanComputeRootXform(human, globalWork);
    const int hips = human->m_HumanBoneIndex[kHips];
    const math::xform* A = inputGlobal->m_X.Get();
    // B points into globalWork, which now holds the reconstruction. The body's offset from those
    // hips is applied to the input's hips: if the body lies 0.1 above them, unrotated input hips
    // at height 2 put the root at 2.1.
    math::xform root = math::xformMul(A[hips], math::xformInvMul(B[hips], body));
    root.s = math::float4(1.0f);

    const math::float4 inverse = math::quatConj(root.q);
    for (int g = 0; g < kLastGoal; ++g)
    {
        // The node index is used without a check, so the four goal bones must be mapped, as must
        // the hips.
        const int node = human->m_HumanBoneIndex[s_HumanGoalInfo[g].m_Index];
        const math::Axes* axes = skeleton::SkeletonNodeAxes(skeleton, node);
        math::float4 t = A[node].t;
        // Where the bone has axes, the goal stores the rotation of the axes' frame, and the foot
        // offset below runs along that frame's x.
        const math::float4 q =
            math::normalize(axes != nullptr ? math::quatMul(A[node].q, axes->m_PostQ) : A[node].q);
        if (g == kLeftFootGoal || g == kRightFootGoal)
            t = t + math::quatMulVec(q, math::float4(GoalFootLength(human, g), 0.0f, 0.0f, 0.0f));
        math::xform& goal = output->m_GoalArray[g].m_X;
        goal.q = math::normalize(math::quatMul(inverse, q));
        // Goals are stored relative to the root and free of size: a goal 0.5 from the root on a
        // human of scale 0.5 is stored at distance 1.
        goal.t = DivideByScale(math::quatMulVec(inverse, t - root.t), h);
        goal.s = math::float4(1.0f);
    }
    // The root is divided after the loop, because the goals subtract its position in skeleton
    // units.
    root.t = DivideByScale(root.t, h);
    output->m_RootX = root;
}

void HumanAlignSkeletonPose(const Human* human, const SkeletonPose* reference, HumanPose* pose,
                            SkeletonPose* globalPose, SkeletonPose* localPose, int bone, int topBone)
{
    const int node = human->m_HumanBoneIndex[bone];
    if (node < 0)
        return;
    const skeleton::Skeleton* skeleton = human->m_Skeleton.Get();

    // The rotation loses what the bone has no muscle for.
    Skeleton2HumanPose(human, localPose, pose, bone);
    Human2SkeletonPose(human, pose, localPose, bone);

    // topBone must be mapped and lie at or above bone, since only bone itself is checked.
    const int top = human->m_HumanBoneIndex[topBone];
    // The reduced local rotations are brought into the global pose first, so the alignment starts
    // from what the muscles can reach. What it adds is reduced again only when the bone is next
    // processed.
    skeleton::SkeletonPoseComputeGlobalQ(skeleton, localPose, globalPose, node, top);
    skeleton::SkeletonAlign(skeleton, reference, globalPose, node);
    skeleton::SkeletonPoseComputeLocalQ(skeleton, globalPose, localPose, node, top);
}

void HumanFixEndPointsSkeletonPose(const Human* human, const SkeletonPose* reference, HumanPose*,
                                   SkeletonPose* globalPose, SkeletonPose* localPose, SkeletonPose* scratch,
                                   int endBone, int midBone)
{
    const skeleton::Skeleton* skeleton = human->m_Skeleton.Get();
    const int end = human->m_HumanBoneIndex[endBone];
    const int mid = human->m_HumanBoneIndex[midBone];
    if (end < 0 || mid < 0)
        return;
    skeleton::SkeletonPoseComputeGlobalQ(skeleton, localPose, globalPose, end, mid);
    // The end bone takes the reference's global rotation outright, and the local rotation that
    // produces it follows. HumanFixEndDoF has to run last, as it works on that local rotation.
    globalPose->m_X[end].q = reference->m_X[end].q;
    skeleton::SkeletonPoseComputeLocalQ(skeleton, globalPose, localPose, end, mid);
    HumanFixEndDoF(human, localPose, scratch, midBone, endBone);
}

void ReachGoalRotation(const Human* human, const math::float4& goalQ, int goal, SkeletonPose* localPose,
                       const SkeletonPose* globalPose, SkeletonPose* scratch)
{
    const HumanGoalInfo& info = s_HumanGoalInfo[goal];
    const int node = human->m_HumanBoneIndex[info.m_EndIndex];
    if (node < 0)
        return;
    const int parent = human->m_Skeleton->m_Node[node].m_ParentId;
    const math::float4 parentQ = parent >= 0 ? globalPose->m_X[parent].q : math::quatIdentity();
    // Removing the parent's rotation leaves the local one that yields goalQ: with a parent at 30
    // degrees and a goal at 90 about the same axis, it is 60. The parent's entry in globalPose
    // must therefore be current.
    localPose->m_X[node].q = math::normalize(math::quatMul(math::quatConj(parentQ), goalQ));
    HumanFixEndDoF(human, localPose, scratch, info.m_MidIndex, info.m_EndIndex);
}

math::float4 GetLookAtDeltaQ(const math::float4& pivot, const math::float4& eyePosition,
                             const math::float4& eyeRotation, const math::float4& lookAxis,
                             const math::float4& target, const math::float1& weight)
{
    const math::float4 toTarget = target - eyePosition;
    const float distance = std::sqrt(math::dot(toTarget, toTarget));
    // The present look point lies the target's distance along -axis.
    const math::float4 u0 = eyePosition - math::quatMulVec(eyeRotation, lookAxis * distance) - pivot;
    const math::float4 u1 = target - pivot;
    const math::float4 c = math::cross(u0, u1);
    // With the cross product as vector part, this w gives the half angle without trigonometry:
    // perpendicular unit vectors give lengths 1 and 1, hence 45 degrees, a turn of 90. Exactly
    // opposite vectors give all zeros and fall back to identity.
    const float w = std::sqrt(math::dot(u0, u0)) * std::sqrt(math::dot(u1, u1)) + math::dot(u0, u1);
    const math::float4 q = math::normalizeOr(math::float4(c.x, c.y, c.z, w), math::quatIdentity());
    const float k = weight.tofloat();
    // Scaling the vector part scales the tangent of the half angle, not the angle: weight 0.5
    // turns a 90 degree correction into about 53 degrees.
    return math::normalizeOr(math::float4(k * q.x, k * q.y, k * q.z, q.w), math::quatIdentity());
}

float ComputeHierarchicMass(int bone, float masses[kLastBone])
{
    // The bone's own mass is stored first and its children's finished totals are added, so one
    // call fills the entries of the whole subtree. A child of -1 is an empty slot.
    masses[bone] = HumanBoneDefaultMass[bone];
    for (const int child : BoneChildren[bone])
        if (child != -1)
            masses[bone] += ComputeHierarchicMass(child, masses);
    return masses[bone];
}

float DeltaPoseQuality(const HumanPose& pose, float tolerance)
{
    float masses[kLastBone];
    // The array starts uninitialised, so each bone named by DoF2Bone must be reachable from the
    // hips.
    ComputeHierarchicMass(kHips, masses);
    float quality = 0.0f, total = 0.0f;
    for (int i = 0; i < kLastDoF; ++i)
    {
        // A muscle weighs as much as its bone and everything below it, so deviations near the hips
        // cost more than those at the ends.
        const float w = masses[DoF2Bone[i]];
        // With tolerance 0.5, a muscle at 0.2 or -0.2 scores 0.6, and one at 0.5 or beyond scores
        // 0. The tolerance should be above 0; a pose of zeros then has quality 1.
        const float q = (tolerance - std::fabs(pose.m_DoFArray[i])) / tolerance;
        total += w;
        quality += w * (q > 0.0f ? (q < 1.0f ? q : 1.0f) : 0.0f);
    }
    return quality / total;
}
} // namespace human
} // namespace kinemar
