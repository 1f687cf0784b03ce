#include "Runtime/kinemar/human/HumanIK.h"

#include "Runtime/kinemar/human/HumanRetarget.h"
#include "Runtime/kinemar/human/HumanTwist.h"
#include "Runtime/kinemar/skeleton/SkeletonIK.h"

namespace kinemar
{
namespace human
{
namespace
{
using skeleton::SkeletonPose;

float Clamp01(float x) { return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; }

// The head looks along -y of its bone frame, an eye along +x of its own.
const math::float4 kHeadAxis(0, 1, 0, 0);
const math::float4 kEyeAxis(-1, 0, 0, 0);
const int kEyes[] = {kLeftEye, kRightEye};

class Solver
{
public:
    Solver(const Human* human, const HumanPose* pose, SkeletonPose* L, SkeletonPose* G, SkeletonPose* S)
        : m_Human(human), m_Skeleton(human->m_Skeleton.Get()), m_Pose(pose), m_L(L), m_G(G), m_S(S),
          m_Target(pose->m_LookAtPosition)
    {
    }

    void LookAt()
    {
        if (!Mapped(kHips) || !Mapped(kSpine) || !Mapped(kHead))
            return;
        const math::float4& weights = m_Pose->m_LookAtWeight;
        ClampTarget(Clamp01(weights.x));
        Body(Clamp01(weights.y));
        Head(Clamp01(weights.z));
        Eyes(Clamp01(weights.w));
    }

    void GoalPositions()
    {
        for (int goal = 0; goal < kLastGoal; ++goal)
        {
            const HumanGoal& request = m_Pose->m_GoalArray[goal];
            const HumanGoalInfo& info = s_HumanGoalInfo[goal];
            if (!(request.m_WeightT > 0.0f) || !LimbMapped(info))
                continue;
            const int top = Node(info.m_TopIndex), mid = Node(info.m_MidIndex), end = Node(info.m_EndIndex);
            Refresh(end, Node(kHips));
            // The limb stretches towards the point the weight blends to; the
            // solver itself aims at the goal.
            const float w = Clamp01(request.m_WeightT);
            const math::float4& goalT = request.m_X.t;
            const math::float4 blended = G(end).t + (goalT - G(end).t) * w;
            const float stretch = (goal < kLeftHandGoal ? m_Human->m_LegStretch : m_Human->m_ArmStretch) * w;
            skeleton::Skeleton2BoneAdjustLength(m_Skeleton, top, mid, end, blended, math::float1(stretch), m_L, m_G);
            Refresh(end, top);
            skeleton::Skeleton2BoneIK(m_Skeleton, top, mid, end, goalT, w, m_L, m_G);
        }
    }

    void GoalRotations()
    {
        for (int goal = 0; goal < kLastGoal; ++goal)
        {
            const HumanGoal& request = m_Pose->m_GoalArray[goal];
            const HumanGoalInfo& info = s_HumanGoalInfo[goal];
            if (!(request.m_WeightR > 0.0f) || !LimbMapped(info))
                continue;
            // The goal rotation is the bone frame's (rotation x post), not the node's.
            const int end = Node(info.m_EndIndex);
            Refresh(end, Node(kHips));
            const math::float4 post = PostQ(end);
            const math::float4 frame = math::normalize(math::quatMul(G(end).q, post));
            const math::float4 wanted = math::quatNLerp(frame, request.m_X.q, Clamp01(request.m_WeightR));
            const math::float4 node = math::normalize(math::quatMul(wanted, math::quatConj(post)));
            L(end).q = math::normalize(math::quatMul(math::quatConj(ParentQ(end)), node));
            HumanFixEndDoF(m_Human, m_L, m_S, info.m_MidIndex, info.m_EndIndex);
        }
    }

private:
    // A target beyond (1 - c) 180 degrees of the present look direction is
    // folded back towards it, the more the farther out it lies.
    void ClampTarget(float c)
    {
        if (!(c > 0.0f))
            return;
        const math::float4 eye = EyePoint();
        const math::float4 d = m_Pose->m_LookAtPosition - eye;
        const math::float4 u = math::quatMulVec(HeadFrame(), math::float4(0, -std::sqrt(math::dot(d, d)), 0, 0));
        const math::float4 n = math::cross(u, d);
        math::float4 r = math::normalizeOr(
            math::float4(n.x, n.y, n.z, std::sqrt(math::dot(u, u) * math::dot(d, d)) + math::dot(u, d)),
            math::quatIdentity());
        if (r.w < 0.0f)
            r = -r;
        float sinHalf, limit;
        // 0.0174533f, not AngleConversion.h's factor: the clamp's limit stands on this shorter value.
        math::sinCos((1.0f - c) * 180.0f * 0.0174533f * 0.5f, sinHalf, limit);
        if (r.w < limit)
        {
            const float k = (limit - r.w) / limit;
            // Left unnormalised: the rotation below scales u by what it loses.
            r = math::float4(r.x * (1.0f - k), r.y * (1.0f - k), r.z * (1.0f - k), limit + (1.0f - limit) * k);
        }
        m_Target = eye + math::quatMulVec(r, u);
    }

    // The spine, then the chest, turn the head's look axis towards the target;
    // both aim from the head's position.
    void Body(float b)
    {
        if (!(b > 0.0f))
            return;
        const int spine = Node(kSpine), head = Node(kHead);
        const bool chest = Mapped(kChest);
        Aim(spine, chest ? b * 0.5f : b, G(head).t, HeadFrame(), kHeadAxis);
        ToLocal(spine);
        if (!chest)
            return;
        Refresh(head, spine);
        Aim(Node(kChest), b, G(head).t, HeadFrame(), kHeadAxis);
        ToLocal(Node(kChest));
    }

    void Head(float h)
    {
        if (!(h > 0.0f))
            return;
        const int head = Node(kHead);
        Refresh(head, Node(kSpine));
        if (Mapped(kNeck))
        {
            Aim(Node(kNeck), h * 0.5f, EyePoint(), HeadFrame(), kHeadAxis);
            ToLocal(Node(kNeck));
        }
        for (int i = 0; i < 3; ++i)
        {
            Aim(head, h * h, EyePoint(), HeadFrame(), kHeadAxis);
            ToLocal(head);
            Refresh(head, head);
        }
    }

    void Eyes(float e)
    {
        if (!(e > 0.0f))
            return;
        for (const int eye : kEyes)
        {
            if (!Mapped(eye))
                continue;
            const int n = Node(eye);
            Refresh(n, Node(kSpine));
            Aim(n, e, G(n).t, math::normalize(math::quatMul(G(n).q, PostQ(n))), kEyeAxis);
            ToLocal(n);
        }
    }

    // Turns the node about its position so that the point the look axis
    // reaches at the target's distance from origin swings towards the target.
    void Aim(int node, float k, const math::float4& origin, const math::float4& frame, const math::float4& axis)
    {
        const math::float4 delta = GetLookAtDeltaQ(G(node).t, origin, frame, axis, m_Target, math::float1(k));
        G(node).q = math::normalize(math::quatMul(delta, G(node).q));
    }

    math::float4 HeadFrame() const
    {
        const int head = Node(kHead);
        return math::normalize(math::quatMul(m_G->m_X[head].q, PostQ(head)));
    }

    // Between the eyes when both are there (their reference positions carried
    // by the head), else the head's position.
    math::float4 EyePoint() const
    {
        const math::xform& head = m_G->m_X[Node(kHead)];
        if (!Mapped(kLeftEye) || !Mapped(kRightEye))
            return head.t;
        const math::xform* R = m_Human->m_SkeletonPose->m_X.Get();
        const math::float4 middle = (R[Node(kLeftEye)].t + R[Node(kRightEye)].t) * 0.5f;
        return head.t + math::quatMulVec(head.q, head.s * middle);
    }

    math::float4 PostQ(int node) const
    {
        const math::Axes* axes = skeleton::SkeletonNodeAxes(m_Skeleton, node);
        return axes != nullptr ? axes->m_PostQ : math::quatIdentity();
    }

    math::float4 ParentQ(int node) const
    {
        const int parent = m_Skeleton->m_Node[node].m_ParentId;
        return parent >= 0 ? m_G->m_X[parent].q : math::quatIdentity();
    }

    bool LimbMapped(const HumanGoalInfo& info) const
    {
        return Mapped(kHips) && Mapped(info.m_TopIndex) && Mapped(info.m_MidIndex) && Mapped(info.m_EndIndex);
    }

    void ToLocal(int node) { skeleton::SkeletonPoseComputeLocalQ(m_Skeleton, m_G, m_L, node, node); }
    void Refresh(int node, int stop) { skeleton::SkeletonPoseComputeGlobal(m_Skeleton, m_L, m_G, node, stop); }

    int Node(int bone) const { return m_Human->m_HumanBoneIndex[bone]; }
    bool Mapped(int bone) const { return m_Human->m_HumanBoneIndex[bone] >= 0; }
    math::xform& G(int node) { return m_G->m_X[node]; }
    math::xform& L(int node) { return m_L->m_X[node]; }

    const Human* m_Human;
    const skeleton::Skeleton* m_Skeleton;
    const HumanPose* m_Pose;
    SkeletonPose* m_L;
    SkeletonPose* m_G;
    SkeletonPose* m_S;
    math::float4 m_Target;
};
} // namespace

void FullBodySolve(const Human* human, const HumanPose* pose, SkeletonPose* L, SkeletonPose* G, SkeletonPose* S)
{
    Solver solver(human, pose, L, G, S);
    solver.LookAt();
    solver.GoalPositions();
    solver.GoalRotations();
}
} // namespace human
} // namespace kinemar
