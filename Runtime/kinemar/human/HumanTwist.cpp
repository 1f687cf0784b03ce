#include "Runtime/kinemar/human/HumanTwist.h"

namespace kinemar
{
namespace human
{
namespace
{
using skeleton::SkeletonPose;

// Rotations of the chain from the first node down to the last relative to
// the first node's parent, into S.
void ChainRotations(const skeleton::Skeleton* skeleton, const SkeletonPose* L, SkeletonPose* S, int first, int last)
{
    S->m_X[skeleton->m_Node[first].m_ParentId].q = math::quatIdentity();
    skeleton::SkeletonPoseComputeGlobalQ(skeleton, L, S, last, first);
}

// The local rotation that keeps the node's chain rotation g0 (relative to the
// chain's parent) given its parent's chain rotation in S.
void KeepChainRotation(const skeleton::Skeleton* skeleton, SkeletonPose* L, SkeletonPose* S, int node,
                       const math::float4& g0)
{
    S->m_X[node].q = g0;
    const int parent = skeleton->m_Node[node].m_ParentId;
    L->m_X[node].q = math::normalize(math::quatMul(math::quatConj(S->m_X[parent].q), g0));
}

// The rotation a zero degree-of-freedom vector gives the node.
math::float4 NeutralRotation(const skeleton::Skeleton* skeleton, int node)
{
    const math::Axes* axes = skeleton::SkeletonNodeAxes(skeleton, node);
    if (axes == nullptr)
        return math::quatIdentity();
    return math::normalize(math::quatMul(axes->m_PreQ, math::quatConj(axes->m_PostQ)));
}

// Both nodes mapped and the first one below a parent; otherwise a fix leaves
// the pose as it is rather than write outside it.
bool UsableChain(const skeleton::Skeleton* skeleton, int first, int last)
{
    return first >= 0 && last >= 0 && skeleton->m_Node[first].m_ParentId >= 0;
}

math::float4 Mul3(const math::float4& a, const math::float4& b, const math::float4& c)
{
    return math::normalize(math::quatMul(math::quatMul(a, b), c));
}
} // namespace

void HumanFixMidDoF(const Human* human, SkeletonPose* L, SkeletonPose* S, int topBone, int midBone)
{
    const skeleton::Skeleton* skeleton = human->m_Skeleton.Get();
    const int nt = human->m_HumanBoneIndex[topBone];
    const int nm = human->m_HumanBoneIndex[midBone];
    if (!UsableChain(skeleton, nt, nm))
        return;
    math::xform* l = L->m_X.Get();
    math::xform* s = S->m_X.Get();

    ChainRotations(skeleton, L, S, nt, nm);
    const math::float4 t0 = l[nt].q;
    const math::float4 g0 = s[nm].q;

    // Keep the twist tangent and pick the z tangent k nearest to the present
    // (y, z) tangents among rotations of the form (x, x k, k): a swing about z
    // after the twist, with no y swing.
    const math::Axes* axes = skeleton::SkeletonNodeAxes(skeleton, nm);
    const math::float4 pre = axes != nullptr ? axes->m_PreQ : math::quatIdentity();
    const math::float4 post = axes != nullptr ? axes->m_PostQ : math::quatIdentity();
    const math::float4 qa = Mul3(math::quatConj(pre), l[nm].q, post);
    const float w = qa.w == 0.0f ? 1e-6f : qa.w;
    const float hx = qa.x / w, hy = qa.y / w, hz = qa.z / w;
    const float k = (hz + hx * hy) / (1.0f + hx * hx);
    l[nm].q = Mul3(pre, math::normalize(math::float4(hx, hx * k, k, 1.0f)), math::quatConj(post));

    // The top bone takes up the difference, keeping only its turn about its
    // own axis; the mid bone gets back its old chain rotation.
    const int parentOfMid = skeleton->m_Node[nm].m_ParentId;
    s[nm].q = math::normalize(math::quatMul(s[parentOfMid].q, l[nm].q));
    l[nt].q = Mul3(g0, math::quatConj(s[nm].q), l[nt].q);
    skeleton::SkeletonAlign(skeleton, t0, l[nt].q, nt);
    ChainRotations(skeleton, L, S, nt, nm);
    KeepChainRotation(skeleton, L, S, nm, g0);
}

void HumanFixEndDoF(const Human* human, SkeletonPose* L, SkeletonPose* S, int midBone, int endBone)
{
    const skeleton::Skeleton* skeleton = human->m_Skeleton.Get();
    const int nm = human->m_HumanBoneIndex[midBone];
    const int ne = human->m_HumanBoneIndex[endBone];
    if (!UsableChain(skeleton, nm, ne))
        return;
    math::xform* l = L->m_X.Get();
    math::xform* s = S->m_X.Get();

    ChainRotations(skeleton, L, S, nm, ne);
    const math::float4 m0 = l[nm].q;
    const math::float4 g0 = s[ne].q;

    // With both bones neutral, the mid bone alone carries the end's old
    // orientation; turned back to point as before, it keeps that as a twist.
    const math::float4 neutralMid = NeutralRotation(skeleton, nm);
    l[nm].q = neutralMid;
    l[ne].q = NeutralRotation(skeleton, ne);
    ChainRotations(skeleton, L, S, nm, ne);
    l[nm].q = Mul3(g0, math::quatConj(s[ne].q), neutralMid);
    skeleton::SkeletonAlign(skeleton, m0, l[nm].q, nm);
    ChainRotations(skeleton, L, S, nm, ne);
    KeepChainRotation(skeleton, L, S, ne, g0);
}

void HumanFixTwist(const Human* human, SkeletonPose* L, SkeletonPose* S, int bone, int childBone,
                   const math::float1& factor)
{
    const skeleton::Skeleton* skeleton = human->m_Skeleton.Get();
    const int nb = human->m_HumanBoneIndex[bone];
    const int nc = human->m_HumanBoneIndex[childBone];
    if (!UsableChain(skeleton, nb, nc))
        return;
    math::xform* l = L->m_X.Get();

    ChainRotations(skeleton, L, S, nb, nc);
    const math::float4 b0 = l[nb].q;
    const math::float4 g0 = S->m_X[nc].q;

    math::float4 dof = skeleton::SkeletonGetDoF(skeleton, L, nb);
    dof.x = dof.x * factor.tofloat();
    skeleton::SkeletonSetDoF(skeleton, L, dof, nb);
    skeleton::SkeletonAlign(skeleton, b0, l[nb].q, nb);
    ChainRotations(skeleton, L, S, nb, nc);
    KeepChainRotation(skeleton, L, S, nc, g0);
}

void TwistSolve(const Human* human, SkeletonPose* L, SkeletonPose* S)
{
    const math::float1 foreArm(human->m_ForeArmTwist), arm(human->m_ArmTwist);
    const math::float1 leg(human->m_LegTwist), upperLeg(human->m_UpperLegTwist);
    HumanFixTwist(human, L, S, kLeftLowerArm, kLeftHand, foreArm);
    HumanFixTwist(human, L, S, kLeftUpperArm, kLeftLowerArm, arm);
    HumanFixTwist(human, L, S, kRightLowerArm, kRightHand, foreArm);
    HumanFixTwist(human, L, S, kRightUpperArm, kRightLowerArm, arm);
    HumanFixTwist(human, L, S, kLeftLowerLeg, kLeftFoot, leg);
    HumanFixTwist(human, L, S, kLeftUpperLeg, kLeftLowerLeg, upperLeg);
    HumanFixTwist(human, L, S, kRightLowerLeg, kRightFoot, leg);
    HumanFixTwist(human, L, S, kRightUpperLeg, kRightLowerLeg, upperLeg);
}
} // namespace human
} // namespace kinemar
