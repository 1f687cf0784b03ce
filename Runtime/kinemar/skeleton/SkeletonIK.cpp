#include "Runtime/kinemar/skeleton/SkeletonIK.h"

#include <cmath>
#include "Runtime/kinemar/skeleton/SkeletonDoF.h"

namespace kinemar
{
namespace skeleton
{
namespace
{
float Length(const math::float4& v) { return std::sqrt(math::dot(v, v)); }

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The node's local xform from its global and its parent's.
void LocalFromGlobal(const Skeleton* skeleton, int node, const math::xform* G, math::xform* L)
{
    const int parent = skeleton->m_Node[node].m_ParentId;
    L[node] = parent < 0 ? G[node] : math::xformInvMul(G[parent], G[node]);
}

math::float4 ZAxisOfBoneFrame(const Skeleton* skeleton, int node, const math::xform* G)
{
    const math::Axes* axes = SkeletonNodeAxes(skeleton, node);
    const math::float4 frame = axes != nullptr ? math::quatMul(G[node].q, axes->m_PostQ) : G[node].q;
    return math::quatMulVec(frame, math::float4(0, 0, 1, 0));
}

// The axis a two-bone limb bends about: across both segments, or for a limb
// held straight (no plane of its own) the z axis of the top node's bone frame
// made square to the upper segment.
math::float4 BendAxis(const Skeleton* skeleton, int top, const math::float4& a, const math::float4& b,
                      const math::xform* G)
{
    const math::float4 n = math::cross(a, b);
    const float aa = math::dot(a, a);
    // Below a sine of 1e-5 the cross product is rounding noise.
    if (math::dot(n, n) > 1e-10f * aa * math::dot(b, b))
        return math::normalize(n);
    const math::float4 z = ZAxisOfBoneFrame(skeleton, top, G);
    const math::float4 square = aa >= FLT_MIN ? z - a * (math::dot(z, a) / aa) : z;
    return math::normalizeOr(square, z);
}
} // namespace

void Skeleton2BoneAdjustLength(const Skeleton* skeleton, int top, int mid, int end, const math::float4& goal,
                               const math::float1& stretch, SkeletonPose* localPose, const SkeletonPose* globalPose)
{
    const math::xform* G = globalPose->m_X.Get();
    math::xform* L = localPose->m_X.Get();
    const float limb = Length(G[mid].t - G[top].t) + Length(G[end].t - G[mid].t);
    if (!(limb > 0.0f))
        return;
    const float s = stretch.tofloat();
    const float ratio = Length(goal - G[top].t) / limb;
    if (!(ratio > 1.0f - s) || !(s > 0.0f))
        return;
    const float k = Clamp((ratio - (1.0f - s)) / (2.0f * s), 0.0f, 1.0f);
    const float factor = 1.0f + s * k * k;
    L[mid].t = L[mid].t * factor;
    L[end].t = L[end].t * factor;
}

void Skeleton2BoneIK(const Skeleton* skeleton, int top, int mid, int end, const math::float4& goal, float weight,
                     SkeletonPose* localPose, SkeletonPose* globalPose)
{
    math::xform* L = localPose->m_X.Get();
    math::xform* G = globalPose->m_X.Get();
    const math::float4 top0 = L[top].q;
    const math::float4 mid0 = L[mid].q;

    // Squeeze the mid joint: keep its twist and 90 % of its bend, drop the
    // side swing, so the bend plane follows the joint.
    const math::float4 dof = SkeletonGetDoF(skeleton, localPose, mid);
    SkeletonSetDoF(skeleton, localPose, math::float4(dof.x, 0.0f, 0.9f * dof.z, 0.0f), mid);
    SkeletonPoseComputeGlobal(skeleton, localPose, globalPose, end, mid);

    // Bend to the goal's distance by the law of cosines. The present angle at
    // the mid joint is the one the cosine rule gives for the end's distance,
    // taken from the segments themselves: an arc cosine near a straight limb
    // would turn rounding of 1e-7 into 5e-4 rad.
    const math::float4 a = G[mid].t - G[top].t;
    const math::float4 b = G[end].t - G[mid].t;
    const float aa = math::dot(a, a), bb = math::dot(b, b);
    const float ab = std::sqrt(aa) * std::sqrt(bb);
    if (ab > 0.0f)
    {
        const math::float4 toGoal = goal - G[top].t;
        const float current = std::atan2(Length(math::cross(a, b)), -math::dot(a, b));
        const float target = Clamp((aa + bb - math::dot(toGoal, toGoal)) / ab / 2.0f, -1.0f, 1.0f);
        const float half = (current - std::acos(target)) / 2.0f;
        const math::float4 n = BendAxis(skeleton, top, a, b, G);
        float s, c;
        math::sinCos(half, s, c);
        G[mid].q = math::normalize(math::quatMul(math::float4(n.x * s, n.y * s, n.z * s, c), G[mid].q));
    }
    LocalFromGlobal(skeleton, mid, G, L);
    L[mid].q = math::quatNLerp(mid0, L[mid].q, weight);
    SkeletonPoseComputeGlobal(skeleton, localPose, globalPose, end, mid);

    // Turn the limb towards the goal.
    const math::float4 turn = math::quatArc(G[end].t - G[top].t, goal - G[top].t);
    G[top].q = math::normalize(math::quatMul(turn, G[top].q));
    LocalFromGlobal(skeleton, top, G, L);
    const float rest = 1.0f - weight;
    L[top].q = math::quatNLerp(L[top].q, top0, rest * rest * rest * rest);
}

void Skeleton3BoneIK(const Skeleton* skeleton, int first, int second, int third, const math::float4& goal,
                     float weight, SkeletonPose* localPose, SkeletonPose* globalPose)
{
    if (!(weight > 0.0f))
        return;
    math::xform* L = localPose->m_X.Get();
    math::xform* G = globalPose->m_X.Get();
    const math::float4 q1 = L[first].q, q2 = L[second].q, q3 = L[third].q;

    // Both outer joints bend by one degree of freedom: fully closed with the
    // goal on the first joint, straight at the chain's full length.
    const float chain = SkeletonNodeAxes(skeleton, first)->m_Length + SkeletonNodeAxes(skeleton, second)->m_Length +
                        SkeletonNodeAxes(skeleton, third)->m_Length;
    const float distance = Length(G[first].t - goal);
    const float ratio = distance >= chain ? 1.0f : distance / chain;
    const float r2 = ratio * ratio;
    const math::float4 bend(0.0f, 0.0f, 2.0f * r2 * r2 - 1.0f, 0.0f);
    SkeletonSetDoF(skeleton, localPose, bend, second);
    SkeletonSetDoF(skeleton, localPose, bend, third);
    SkeletonPoseComputeGlobal(skeleton, localPose, globalPose, third, second);

    // Point the tip at the goal.
    const math::float4 tip = SkeletonNodeEndPoint(skeleton, third, globalPose);
    G[first].q = math::quatMul(math::quatArc(tip - G[first].t, goal - G[first].t), G[first].q);
    LocalFromGlobal(skeleton, first, G, L);

    L[first].q = math::quatNLerp(q1, L[first].q, weight);
    L[second].q = math::quatNLerp(q2, L[second].q, weight);
    L[third].q = math::quatNLerp(q3, L[third].q, weight);
}
} // namespace skeleton
} // namespace kinemar
