/*
 * Fits one collider to a mapped body bone from the global setup pose, then answers later queries
 * by going from body bone to skeleton node to that node's axes. Bone-based lookups pass through
 * AxesOfBone, which absorbs bad bone numbers and missing nodes, so queries fall back to identity,
 * default or zero results instead of failing. Sizing reads axis lengths, so the axes must be set
 * up first. A collider's transform is stored relative to the bone's axis frame, which is the node
 * rotation times the axes' post rotation; the conversions, the axis helpers and the handle query
 * share that convention.
 */
#include "Runtime/kinemar/human/HumanCollider.h"

namespace kinemar
{
namespace human
{
namespace
{
// Brace-initialised in the order type, x, y, z, so the field order must match the lists in
// ShapeCollider.
struct Motion
{
    std::uint32_t type, x, y, z;
};

// Null for a bone outside 0 ... 23, without node or without axes.
const math::Axes* AxesOfBone(const Human* human, int bone)
{
    if (bone < 0 || bone >= kLastBone)
        return nullptr;
    const int node = human->m_HumanBoneIndex[bone];
    return node >= 0 ? skeleton::SkeletonNodeAxes(human->m_Skeleton.Get(), node) : nullptr;
}

float Length(const math::float4& v) { return std::sqrt(math::dot(v, v)); }

// A lane other than 0 or 1 reads z.
float Lane(const math::float4& v, int lane) { return lane == 0 ? v.x : (lane == 1 ? v.y : v.z); }

void SetMotion(math::Collider& c, const Motion& m)
{
    c.m_Type = m.type;
    c.m_XMotionType = m.x;
    c.m_YMotionType = m.y;
    c.m_ZMotionType = m.z;
}

// Y and Z take a maximum only; their minimum is not touched here.
void SetLimits(math::Collider& c, float minX, float maxX, float maxY, float maxZ)
{
    c.m_MinLimitX = minX;
    c.m_MaxLimitX = maxX;
    c.m_MaxLimitY = maxY;
    c.m_MaxLimitZ = maxZ;
}

// Size and limits of a bone's collider; A is the shoulder span, L the hip
// span, len the bone's axis length (already in s.x, with t.x half of it).
void ShapeCollider(math::Collider& c, int bone, float A, float L, float len)
{
    // References into the collider, so what a case leaves alone keeps the values set before the
    // call.
    math::float4& t = c.m_X.t;
    math::float4& s = c.m_X.s;
    switch (bone)
    {
        case kHips:
            SetMotion(c, {1, 0, 0, 0});
            // Cancels the half-length offset the caller set, which centres the hips collider on
            // the bone itself. No limits are set, so the defaults stay.
            t.x = 0.0f;
            s.y = L;
            s.z = 1.5f * L;
            break;
        case kLeftUpperLeg:
        case kRightUpperLeg:
            SetMotion(c, {4, 2, 2, 2});
            // Thickness follows the bone's own length: a len of 0.4 gives 0.07 on both y and z.
            s.y = s.z = 0.175f * len;
            SetLimits(c, -70, 10, 45, 60);
            break;
        case kLeftLowerLeg:
        case kRightLowerLeg:
            SetMotion(c, {4, 2, 1, 2});
            s.y = s.z = 0.175f * len;
            SetLimits(c, 0, 130, 0, 10);
            break;
        case kLeftFoot:
        case kRightFoot:
            SetMotion(c, {1, 2, 2, 2});
            s.y = 0.85f * A;
            s.z = 0.4f * A;
            // Must follow s.y, which it reads. With A = 0.4, s.y is 0.34 and the centre moves to y
            // = -0.085.
            t.y = -0.25f * s.y;
            SetLimits(c, -45, 20, 30, 50);
            break;
        case kSpine:
            SetMotion(c, {2, 2, 2, 2});
            s.y = 0.8f * L;
            s.z = 1.2f * L;
            SetLimits(c, -7, 7, 7, 7);
            break;
        case kChest:
            SetMotion(c, {1, 2, 2, 2});
            s.y = 0.6f * A;
            s.z = A;
            SetLimits(c, -11, 11, 11, 11);
            break;
        case kNeck:
            SetMotion(c, {2, 2, 2, 2});
            t.y = 0.1f * len;
            s.y = s.z = 0.33f * len;
            SetLimits(c, -10, 10, 20, 5);
            break;
        case kHead:
            // Sized by the shoulders whatever the head's axis length; the
            // centre stays half that length along the bone.
            SetMotion(c, {2, 2, 2, 2});
            s.x = 0.6f * A;
            t.y = 0.2f * s.x;
            s.y = 0.45f * A;
            s.z = 0.4f * A;
            SetLimits(c, -5, 8, 20, 10);
            break;
        case kLeftShoulder:
        case kRightShoulder:
            SetMotion(c, {0, 0, 0, 0});
            s.y = 0.2f * A;
            s.z = 0.1f * A;
            break;
        case kLeftUpperArm:
        case kRightUpperArm:
            SetMotion(c, {4, 2, 2, 2});
            s.y = s.z = 0.25f * len;
            SetLimits(c, -100, 100, 20, 45);
            break;
        case kLeftLowerArm:
            SetMotion(c, {4, 2, 1, 2});
            s.y = s.z = 0.25f * len;
            SetLimits(c, -130, 0, 5, 20);
            // The lower arms need separate cases because their X ranges are mirrored: -130 to 0 on
            // the left, 0 to 130 on the right.
            break;
        case kRightLowerArm:
            SetMotion(c, {4, 2, 1, 2});
            s.y = s.z = 0.25f * len;
            SetLimits(c, 0, 130, 5, 20);
            break;
        case kLeftHand:
        case kRightHand:
            SetMotion(c, {1, 2, 2, 2});
            s.y = 0.2f * len;
            s.z = 0.5f * len;
            SetLimits(c, -30, 30, 40, 25);
            break;
        case kLeftToes:
        case kRightToes:
            SetMotion(c, {0, 0, 0, 0});
            s.y = 0.2f * A;
            s.z = 0.4f * A;
            // Shifts the centre by half the collider's y size; with A = 0.4, s.y is 0.08 and t.y
            // is -0.04.
            t.y = -0.5f * s.y;
            break;
        default: // eyes and jaw
            SetMotion(c, {0, 0, 0, 0});
            break;
    }
}

// The bone's collider, null when it has none (or no axes to place it by).
const math::Collider* ColliderOfBone(const Human* human, int bone, const math::Axes*& axes)
{
    // Written even when the result is null. A non-null collider implies non-null axes, so callers
    // need to test only the collider.
    axes = AxesOfBone(human, bone);
    if (axes == nullptr)
        return nullptr;
    const std::int32_t index = human->m_ColliderIndex[bone];
    return index >= 0 && std::uint32_t(index) < human->m_ColliderCount ? &human->m_ColliderArray[index] : nullptr;
}
} // namespace

void HumanSetupCollider(Human* human, const skeleton::SkeletonPose* globalPose)
{
    const math::xform* G = globalPose->m_X.Get();
    // No check for -1 here: both upper arms and both upper legs must be mapped before this runs.
    auto t = [&](int b) -> const math::float4& { return G[human->m_HumanBoneIndex[b]].t; };
    const float A = Length(t(kLeftUpperArm) - t(kRightUpperArm));
    const float L = Length(t(kLeftUpperLeg) - t(kRightUpperLeg));
    std::uint32_t c = 0;
    for (int b = 0; b < kLastBone; ++b)
    {
        // Cleared first, so a skipped bone never keeps an index from an earlier run. Indices are
        // dense: with only bones 0, 2 and 3 mapped and room for two colliders, bones 0 and 2 get 0
        // and 1, and bone 3 stays at -1.
        human->m_ColliderIndex[b] = -1;
        if (human->m_HumanBoneIndex[b] < 0 || c >= human->m_ColliderCount)
            continue;
        human->m_ColliderIndex[b] = std::int32_t(c);
        math::Collider& collider = human->m_ColliderArray[c++];
        // Resets the slot before shaping, since several cases set no limits or leave some sizes
        // alone.
        collider = math::Collider();
        const math::Axes* axes = AxesOfBone(human, b);
        // A mapped bone without axes still takes a slot, with unit length, though ColliderOfBone
        // will not return it.
        const float len = axes != nullptr ? axes->m_Length : 1.0f;
        collider.m_X.s.x = len;
        collider.m_X.t.x = len * 0.5f;
        ShapeCollider(collider, b, A, L, len);
    }
}

math::xform HumanGetColliderXform(const Human* human, const math::xform& boneX, int bone)
{
    const math::Axes* axes = nullptr;
    const math::Collider* collider = ColliderOfBone(human, bone, axes);
    if (collider == nullptr)
        return math::xform();
    const math::xform frame(boneX.t, math::normalize(math::quatMul(boneX.q, axes->m_PostQ)), boneX.s);
    return math::xformMul(frame, collider->m_X);
}

math::xform HumanSubColliderXform(const Human* human, const math::xform& colliderX, int bone)
{
    const math::Axes* axes = nullptr;
    const math::Collider* collider = ColliderOfBone(human, bone, axes);
    if (collider == nullptr)
        return math::xform();
    // Undoes HumanGetColliderXform in reverse order: the collider's offset comes off first, giving
    // the axis frame, then the post rotation is removed to reach the node's rotation.
    const math::xform frame = math::xformMul(colliderX, math::xformInvert(collider->m_X));
    return math::xform(frame.t, math::normalize(math::quatMul(frame.q, math::quatConj(axes->m_PostQ))), frame.s);
}

math::Axes GetAxes(const Human* human, int bone)
{
    const math::Axes* axes = AxesOfBone(human, bone);
    return axes != nullptr ? *axes : math::Axes();
}

void HumanCopyAxes(const Human* source, Human* destination)
{
    skeleton::Skeleton* to = destination->m_Skeleton.Get();
    for (int b = 0; b < kLastBone; ++b)
    {
        // Matched by body bone, not node number, so the two skeletons may order their nodes
        // differently. The write lands in the destination's skeleton and shows in whatever else
        // uses it; colliders already sized are not updated.
        const int node = destination->m_HumanBoneIndex[b];
        const math::Axes* axes = AxesOfBone(source, b);
        math::Axes* toAxes = node >= 0 ? skeleton::SkeletonNodeAxes(to, node) : nullptr;
        if (axes != nullptr && toAxes != nullptr)
            *toAxes = *axes;
    }
}

void GetMuscleRange(const Human* human, int muscle, float& min, float& max)
{
    // The range test must come first, as it guards the table lookup. A failed lookup yields min
    // above max, which callers can test for.
    const math::Axes* axes = muscle >= 0 && muscle < kLastDoF ? AxesOfBone(human, DoF2Bone[muscle]) : nullptr;
    if (axes == nullptr)
    {
        min = 1.0f;
        max = -1.0f;
        return;
    }
    const int lane = DoF2BoneDoFIndex[muscle];
    min = Lane(axes->m_Limit.m_Min, lane);
    max = Lane(axes->m_Limit.m_Max, lane);
}

math::float4 AddAxis(const Human* human, int node, const math::float4& q)
{
    // Takes a skeleton node, not a body bone, and does not range-check it. If no axes come back, q
    // is only normalised.
    const math::Axes* axes = skeleton::SkeletonNodeAxes(human->m_Skeleton.Get(), node);
    return math::normalize(axes != nullptr ? math::quatMul(q, axes->m_PostQ) : q);
}

math::float4 RemoveAxis(const Human* human, int node, const math::float4& q)
{
    const math::Axes* axes = skeleton::SkeletonNodeAxes(human->m_Skeleton.Get(), node);
    return math::normalize(axes != nullptr ? math::quatMul(q, math::quatConj(axes->m_PostQ)) : q);
}

math::xform NormalizedHandleX(const Human* human, int handle)
{
    // Handles come from stored avatars: one on no bone gives identity.
    if (handle < 0 || std::uint32_t(handle) >= human->m_HandlesCount)
        return math::xform();
    const Handle& h = human->m_Handles[handle];
    const int bone = h.m_ParentHumanIndex;
    if (bone < 0 || bone >= kLastBone || human->m_HumanBoneIndex[bone] < 0)
        return math::xform();
    const int node = human->m_HumanBoneIndex[bone];
    const math::xform& R = human->m_SkeletonPose->m_X[node];
    const math::Axes* axes = AxesOfBone(human, bone);
    const math::float4 frame = axes != nullptr ? math::normalize(math::quatMul(R.q, axes->m_PostQ)) : R.q;
    // The handle is placed through the bone's reference transform, then R.t is subtracted again,
    // so the bone's position drops out and only the offset, turned into the axis frame, remains.
    // The scale stays W.s, with the bone's own scale still in it.
    const math::xform W = math::xformMul(R, h.m_X);
    const math::float4 inverse = math::quatConj(frame);
    return math::xform(math::quatMulVec(inverse, W.t - R.t), math::normalize(math::quatMul(inverse, W.q)), W.s);
}

float HumanGetFootHeight(const Human* human, bool left)
{
    const math::Axes* axes = AxesOfBone(human, left ? kLeftFoot : kRightFoot);
    // Zero for an unmapped foot, which also puts HumanGetFootBottom at the origin.
    return axes != nullptr ? axes->m_Length : 0.0f;
}

math::float4 HumanGetFootBottom(const Human* human, bool left)
{
    return math::float4(HumanGetFootHeight(human, left), 0.0f, 0.0f, 0.0f);
}
} // namespace human
} // namespace kinemar
