/*
 * Converts a node's local rotation to a degree-of-freedom vector and back, by way of a bone frame
 * stored in the axes as two quaternions. SetupAxes derives that pair, the limits, the signs and
 * the bone length from a global reference pose; the other functions only read them, so the axes
 * must be filled first. Reading goes from the local quaternion into the axes' frame, then to
 * angles, then to fractions of the limits. Alignment and end points need just the bone direction,
 * which m_PostQ carries.
 */
#include "Runtime/kinemar/skeleton/SkeletonDoF.h"

#include "Runtime/Math/AngleConversion.h"

#include <cmath>

namespace kinemar
{
namespace skeleton
{
namespace
{
const float kHalfPi = 1.57079637f;

// The sign bit decides, so 0 counts as positive but -0 as negative: a table sign of 0 multiplied
// by a side of -1 in SetupAxes reads as -1 here.
float SignOf(float sgn) { return std::signbit(sgn) ? -1.0f : 1.0f; }

// The first column of q's rotation matrix.
math::float4 XAxis(const math::float4& q)
{
    // Holds for unit quaternions, which is why SkeletonAlign normalises its products before the
    // call.
    return math::float4(1.0f - 2.0f * (q.y * q.y + q.z * q.z), 2.0f * (q.x * q.y + q.w * q.z),
                        2.0f * (q.x * q.z - q.w * q.y), 0.0f);
}

math::float4 ForcedAxis(std::int32_t force)
{
    switch (force)
    {
        case 1: return math::float4(1, 0, 0, 0);
        case 2: return math::float4(0, 1, 0, 0);
        case 3: return math::float4(0, 0, 1, 0);
        case -1: return math::float4(-1, 0, 0, 0);
        case -2: return math::float4(0, -1, 0, 0);
        default: return math::float4(0, 0, -1, 0);
    }
}

// Angle to degree of freedom: the angle over its end of the range; a lane
// whose limit lies on the other side of 0 keeps the angle, a limit of 0 gives 0.
float ToRange(float angle, float min, float max)
{
    // The angle's sign picks the limit, so 0 stays 0 in an uneven range: with limits -0.5 and 1.0,
    // an angle of 0.5 gives 0.5 and -0.25 gives -0.5. Nothing is clamped; 2.0 gives 2.0.
    if (angle >= 0.0f)
        return max > 0.0f ? angle / max : (max < 0.0f ? angle : 0.0f);
    return min < 0.0f ? angle / -min : (min > 0.0f ? angle : 0.0f);
}

float FromRange(float dof, float min, float max)
{
    // ToRange keeps the sign of the angle, so the same test finds the same limit again.
    if (dof >= 0.0f)
        return max > 0.0f ? dof * max : (max < 0.0f ? dof : 0.0f);
    return min < 0.0f ? dof * -min : (min > 0.0f ? dof : 0.0f);
}

math::float4 HalfAngleTangents(const math::float4& q)
{
    // The quotients are the rotation axis times the tangent of half the angle, equal for q and -q.
    // At a half turn w is 0, and the small divisor keeps them finite.
    const float w = q.w == 0.0f ? 1e-6f : q.w;
    return math::float4(q.x / w, q.y / w, q.z / w, 0.0f);
}

// Euler angles (x, y, z) of a = Rz(z) Ry(y) Rx(x), with y = -+pi/2 at the poles.
math::float4 EulerZYX(const math::float4& a)
{
    const float x = a.x, y = a.y, z = a.z, w = a.w;
    // For a unit quaternion this is minus half the sine of y. Near -0.5 and 0.5 the x and z turns
    // share one line and cannot be told apart, so the branches below set z to 0 and give x the
    // whole turn.
    const float pole = x * z - y * w;
    if (pole >= 0.499999f)
        return math::float4(std::atan2(x * w - y * z, -x * z - y * w), -kHalfPi, 0.0f, 0.0f);
    if (pole <= -0.499999f)
        return math::float4(std::atan2(x * y - z * w, y * y + w * w - 0.5f), kHalfPi, 0.0f, 0.0f);
    return math::float4(std::atan2(x * w + y * z, z * z + w * w - 0.5f), -std::asin(2.0f * pole),
                        std::atan2(x * y + z * w, x * x + w * w - 0.5f), 0.0f);
}

math::float4 EulerZYXToQuat(const math::float4& angles)
{
    float sx, cx, sy, cy, sz, cz;
    math::sinCos(angles.x * 0.5f, sx, cx);
    math::sinCos(angles.y * 0.5f, sy, cy);
    math::sinCos(angles.z * 0.5f, sz, cz);
    return math::quatMul(math::quatMul(math::float4(0, 0, sz, cz), math::float4(0, sy, 0, cy)),
                         math::float4(sx, 0, 0, cx));
}
} // namespace

void SetupAxes(Skeleton* skeleton, const SkeletonPose* globalPose, const SetupAxesInfo& info, int node, int axisNode,
               bool left, float lengthScale)
{
    const std::int32_t axesId = skeleton->m_Node[node].m_AxesId;
    if (axesId < 0)
        return;
    math::Axes& axes = skeleton->m_AxesArray[axesId];
    const math::xform* G = globalPose->m_X.Get();
    const int parent = skeleton->m_Node[node].m_ParentId;

    axes.m_Limit.m_Min = math::float4(info.m_Min[0], info.m_Min[1], info.m_Min[2], 0.0f) * kDegreesToRadians;
    axes.m_Limit.m_Max = math::float4(info.m_Max[0], info.m_Max[1], info.m_Max[2], 0.0f) * kDegreesToRadians;
    const float side = left ? 1.0f : -1.0f;
    axes.m_Sgn = math::float4(info.m_Sgn[0] * side, info.m_Sgn[1], info.m_Sgn[2] * side, side);
    axes.m_Type = std::uint32_t(info.m_Type);

    // The bone frame: x along the bone, y across the main axis. A bone of no
    // length or a main axis along it (set-up data at fault) still gives a
    // frame rather than NaN.
    const math::float4 mainAxis(info.m_MainAxis[0], info.m_MainAxis[1], info.m_MainAxis[2], 0.0f);
    math::float4 x(1, 0, 0, 0), y(0, 1, 0, 0), z(0, 0, 1, 0);
    float distance = 1.0f;
    // Reads x as it stands at the call, so x must be set first. A main axis (0, 0, 1) with x (1,
    // 0, 0) gives y (0, 1, 0) and z (0, 0, 1).
    auto frameAcross = [&] {
        y = math::normalizeOr(math::cross(mainAxis, x), math::float4());
        if (y == math::float4()) // a main axis along the bone
            y = math::across(x);
        z = math::cross(x, y);
    };
    if (axisNode != -1)
    {
        const math::float4 d = G[axisNode].t - G[node].t;
        distance = std::sqrt(math::dot(d, d));
        // A negative lengthScale points x away from the axis node, while the length below takes
        // its magnitude: -0.5 over a distance of 2 gives a length of 1.
        x = math::normalizeOr(d * lengthScale, math::float4(1, 0, 0, 0));
        frameAcross();
    }
    // Replaces the direction only; the distance measured above still sets the length.
    if (info.m_ForceAxis != 0)
    {
        x = ForcedAxis(info.m_ForceAxis);
        frameAcross();
    }
    axes.m_Length = std::fabs(lengthScale) * distance;

    const math::float4 frame = math::quatFromBasis(x, y, z);
    // Makes the node's global rotation times m_PostQ equal the bone frame.
    axes.m_PostQ = math::normalize(math::quatMul(math::quatConj(G[node].q), frame));
    // Negating w inverts the rotation, so the right side gets the opposite offset.
    const math::float4 offset(info.m_PreQ[0], info.m_PreQ[1], info.m_PreQ[2], info.m_PreQ[3] * side);
    const math::float4 parentQ = parent >= 0 ? G[parent].q : math::quatIdentity();
    // With an identity offset, the reference pose's own local rotation becomes identity in the
    // axes' frame, so its degrees of freedom are 0.
    axes.m_PreQ = math::normalize(math::quatMul(math::quatMul(math::quatConj(parentQ), offset), frame));
}

math::float4 AxesRotationToDoF(const math::Axes& axes, const math::float4& a)
{
    const math::float4 t = HalfAngleTangents(a);
    const float sx = SignOf(axes.m_Sgn.x), sy = SignOf(axes.m_Sgn.y), sz = SignOf(axes.m_Sgn.z);
    math::float4 angles;
    switch (axes.m_Type)
    {
        case 1:
        {
            // Type 1 is the swing times the twist, which mixes y and z through t.x; solving for
            // them leaves the divisor r. For t = (1, 0.5, -0.5), r is 2 and the unmixed tangents
            // are 0.5 and 0.
            const float r = 1.0f + t.x * t.x;
            angles = math::float4(2.0f * std::atan(sx * t.x), 2.0f * std::atan(sy * (t.y - t.x * t.z) / r),
                                  2.0f * std::atan(sz * (t.x * t.y + t.z) / r), 0.0f);
            break;
        }
        case 2:
        {
            // Type 2 is the twist times the swing, so the mixed terms change sign.
            const float r = 1.0f + t.x * t.x;
            angles = math::float4(2.0f * std::atan(sx * t.x), 2.0f * std::atan(sy * (t.x * t.z + t.y) / r),
                                  2.0f * std::atan(sz * (t.z - t.x * t.y) / r), 0.0f);
            break;
        }
        case 3: angles = EulerZYX(a); break;
        default:
            angles = math::float4(2.0f * std::atan(sx * t.x), 2.0f * std::atan(sy * t.y), 2.0f * std::atan(sz * t.z),
                                  0.0f);
            break;
    }
    const math::Limit& limit = axes.m_Limit;
    return math::float4(ToRange(angles.x, limit.m_Min.x, limit.m_Max.x),
                        ToRange(angles.y, limit.m_Min.y, limit.m_Max.y),
                        ToRange(angles.z, limit.m_Min.z, limit.m_Max.z), 0.0f);
}

math::float4 AxesDoFToRotation(const math::Axes& axes, const math::float4& dof)
{
    if (axes.m_Type == 3)
        return EulerZYXToQuat(dof);
    const math::Limit& limit = axes.m_Limit;
    const math::float4 angles(FromRange(dof.x, limit.m_Min.x, limit.m_Max.x),
                              FromRange(dof.y, limit.m_Min.y, limit.m_Max.y),
                              FromRange(dof.z, limit.m_Min.z, limit.m_Max.z), 0.0f);
    const math::float4 h = math::halfTan(angles);
    // A factor of 1 or -1 is its own inverse, so the same signs undo those applied on reading.
    const math::float4 t(SignOf(axes.m_Sgn.x) * h.x, SignOf(axes.m_Sgn.y) * h.y, SignOf(axes.m_Sgn.z) * h.z, 0.0f);
    if (axes.m_Type == 1)
        return math::normalize(math::float4(t.x, t.y + t.x * t.z, t.z - t.x * t.y, 1.0f));
    if (axes.m_Type == 2)
        return math::normalize(math::float4(t.x, t.y - t.x * t.z, t.z + t.x * t.y, 1.0f));
    return math::normalize(math::float4(t.x, t.y, t.z, 1.0f));
}

math::float4 SkeletonGetDoF(const Skeleton* skeleton, const SkeletonPose* localPose, int node)
{
    const math::float4& q = localPose->m_X[node].q;
    const math::Axes* axes = SkeletonNodeAxes(skeleton, node);
    if (axes == nullptr)
        return HalfAngleTangents(q);
    return AxesRotationToDoF(
        *axes, math::normalize(math::quatMul(math::quatMul(math::quatConj(axes->m_PreQ), q), axes->m_PostQ)));
}

void SkeletonSetDoF(const Skeleton* skeleton, SkeletonPose* localPose, const math::float4& dof, int node)
{
    math::float4& rotation = localPose->m_X[node].q;
    const math::Axes* axes = SkeletonNodeAxes(skeleton, node);
    if (axes == nullptr)
    {
        // Undoes the half-angle tangents: (0.6, 0, 0, 0.8) reads as 0.75 in x, and (0.75, 0, 0, 1)
        // normalises back to it.
        rotation = math::normalize(math::float4(dof.x, dof.y, dof.z, 1.0f));
        return;
    }
    const math::float4 q = AxesDoFToRotation(*axes, dof);
    rotation = math::normalize(math::quatMul(math::quatMul(axes->m_PreQ, q), math::quatConj(axes->m_PostQ)));
}

void SkeletonAlign(const Skeleton* skeleton, const math::float4& reference, math::float4& rotation, int node)
{
    const math::Axes* axes = SkeletonNodeAxes(skeleton, node);
    if (axes == nullptr)
        return;
    const math::float4 u = XAxis(math::normalize(math::quatMul(rotation, axes->m_PostQ)));
    const math::float4 v = XAxis(math::normalize(math::quatMul(reference, axes->m_PostQ)));
    // The arc multiplies on the left because u and v lie in the space rotation maps into; both
    // rotations must therefore share that space.
    rotation = math::normalize(math::quatMul(math::quatArc(u, v), rotation));
}

void SkeletonAlign(const Skeleton* skeleton, const SkeletonPose* referencePose, SkeletonPose* pose, int node)
{
    // Descendants in the pose keep their old global xforms.
    SkeletonAlign(skeleton, referencePose->m_X[node].q, pose->m_X[node].q, node);
}

math::float4 SkeletonNodeEndPoint(const Skeleton* skeleton, int node, const SkeletonPose* pose)
{
    const math::Axes& axes = *SkeletonNodeAxes(skeleton, node);
    const math::xform& x = pose->m_X[node];
    // The scale acts in the node's own space, before the rotation, so an uneven scale can change
    // the bone's direction as well as its length.
    const math::float4 end = x.t + math::quatMulVec(x.q, x.s * (XAxis(axes.m_PostQ) * axes.m_Length));
    return math::float4(end.x, end.y, end.z, 0.0f);
}
} // namespace skeleton
} // namespace kinemar
