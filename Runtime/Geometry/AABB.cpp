/*
 * Grows, tests and transforms axis-aligned boxes. Except for the corner-by-corner variant, a
 * transform takes the two halves of a box apart: the centre moves like a point, and the extents go
 * through the absolute values of the rotation part, so the new box encloses the moved one. Both
 * are computed in float first, and only a result that is not finite is computed again in double
 * and saturated. The distance queries share one clamping helper.
 */
#include "Runtime/Geometry/AABB.h"

#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

#include <algorithm>
#include <cmath>

constinit const AABB AABB::zero(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));

void AABB::GetVertices(Vector3f outVertices[8]) const
{
    const Vector3f lo = GetMin();
    const Vector3f hi = GetMax();
    // Example: i = 5 has bits 0 and 2 set and gives (hi.x, lo.y, hi.z). MinMaxAABB::GetVertices
    // goes round each face instead, so the two orders are not interchangeable.
    for (int i = 0; i < 8; ++i)
        outVertices[i] = Vector3f((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
}

bool AABB::IsInside(const Vector3f& point) const
{
    for (int i = 0; i < 3; ++i)
        if (point[i] < m_Center[i] - m_Extent[i] || point[i] > m_Center[i] + m_Extent[i])
            return false;
    return true;
}

void AABB::Encapsulate(const Vector3f& point)
{
    // A point that is not a number has no place to grow to; it would make the
    // whole box NaN.
    if (std::isnan(point.x) || std::isnan(point.y) || std::isnan(point.z))
        return;
    for (int i = 0; i < 3; ++i)
    {
        // Both ends are worked out before the centre is overwritten, since each needs the old
        // centre and extent. A box from -1 to 1 grown to 3 gets hi = 3 and lo = -1, hence centre 1
        // and extent 2.
        const float hi = std::max(point[i], m_Center[i] + m_Extent[i]);
        const float lo = std::min(point[i], m_Center[i] - m_Extent[i]);
        m_Center[i] = CenterOfCorners(lo, hi);
        m_Extent[i] = ExtentOfCorners(lo, hi);
    }
}

void MinMaxAABB::Init()
{
    m_Min = Vector3f::infinityVec;
    m_Max = -Vector3f::infinityVec;
}

bool MinMaxAABB::IsValid() const
{
    // Whole vectors are compared, so infinity on a single axis does not make a box empty.
    return !(m_Min == Vector3f::infinityVec || m_Max == -Vector3f::infinityVec);
}

void MinMaxAABB::GetVertices(Vector3f outVertices[8]) const
{
    for (int face = 0; face < 2; ++face)
    {
        const float z = face == 0 ? m_Min.z : m_Max.z;
        Vector3f* out = outVertices + 4 * face;
        out[0] = Vector3f(m_Min.x, m_Min.y, z);
        out[1] = Vector3f(m_Max.x, m_Min.y, z);
        out[2] = Vector3f(m_Max.x, m_Max.y, z);
        out[3] = Vector3f(m_Min.x, m_Max.y, z);
    }
}

bool MinMaxAABB::IsInside(const Vector3f& point) const
{
    for (int i = 0; i < 3; ++i)
        if (point[i] < m_Min[i] || point[i] > m_Max[i])
            return false;
    return true;
}

MinMaxAABB AddAABB(const MinMaxAABB& lhs, const MinMaxAABB& rhs)
{
    MinMaxAABB result;
    if (lhs.IsValid())
        result = lhs;
    if (rhs.IsValid())
    {
        // Both corners of rhs go into both ends, so corners given in reverse still count in full:
        // with an empty lhs, an axis with min 5 and max 2 comes out as 2 to 5.
        result.m_Min = min(min(result.m_Min, rhs.m_Max), rhs.m_Min);
        result.m_Max = max(max(result.m_Max, rhs.m_Max), rhs.m_Min);
    }
    return result;
}

namespace
{
// Per axis: the offset from the centre clamped to the box, and the squared distance.
float ClampToBox(const Vector3f& point, const AABB& box, Vector3f& clamped)
{
    float sqrDistance = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        float d = point[i] - box.m_Center[i];
        const float e = box.m_Extent[i];
        if (d < -e)
        {
            // With centre 0 and extent 1, a point at -3 gives delta = -2, adds 4 and is clamped to
            // -1.
            const float delta = d + e;
            sqrDistance += delta * delta;
            d = -e;
        }
        else if (d > e)
        {
            const float delta = d - e;
            sqrDistance += delta * delta;
            d = e;
        }
        clamped[i] = d;
    }
    return sqrDistance;
}

// The extent rule for a box whose float products overflow: in double, a
// zero entry adding nothing (in float it times an infinite extent is NaN),
// each row saturated at the largest float.
template<class Matrix>
Vector3f AbsRotatedExtentWide(const Matrix& m, const Vector3f& extent)
{
    Vector3f result;
    for (int i = 0; i < 3; ++i)
    {
        double sum = 0.0;
        for (int j = 0; j < 3; ++j)
            if (m.Get(i, j) != 0.0f)
                sum += std::fabs(double(m.Get(i, j)) * double(extent[j]));
        result[i] = DoubleToFloatSaturated(sum);
    }
    return result;
}

// Rotated extents in float as the rule gives them; only a result that is
// not finite is taken again in double.
template<class Matrix>
Vector3f AbsRotatedExtent(const Matrix& m, const Vector3f& extent)
{
    Vector3f result;
    // Turning extents (1, 1, 1) by 45 degrees about z gives 0.707 + 0.707 = 1.414 on x and y and
    // leaves 1 on z.
    for (int i = 0; i < 3; ++i)
        result[i] = std::fabs(m.Get(i, 0) * extent.x) + std::fabs(m.Get(i, 1) * extent.y) + std::fabs(m.Get(i, 2) * extent.z);
    return IsFinite(result) ? result : AbsRotatedExtentWide(m, extent);
}

// m * v + offset in double, saturated: for a centre the float product
// carried beyond the float range.
template<class Matrix>
Vector3f MultiplyAddSaturated(const Matrix& m, const Vector3f& v, const Vector3f& offset)
{
    Vector3f result;
    for (int i = 0; i < 3; ++i)
    {
        // The product of two finite floats stays below about 1.2e77, far inside the range of
        // double, so only the last step has to saturate.
        double sum = offset[i];
        for (int j = 0; j < 3; ++j)
            sum += double(m.Get(i, j)) * double(v[j]);
        result[i] = DoubleToFloatSaturated(sum);
    }
    return result;
}
}

float CalculateSqrDistance(const Vector3f& point, const AABB& box)
{
    Vector3f clamped;
    return ClampToBox(point, box, clamped);
}

void CalculateClosestPoint(const Vector3f& point, const AABB& box, Vector3f& outPoint, float& outSqrDistance)
{
    Vector3f clamped;
    outSqrDistance = ClampToBox(point, box, clamped);
    outPoint = outSqrDistance != 0.0f ? box.m_Center + clamped : point;
}

void TransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& result)
{
    Matrix3x3f m;
    QuaternionToMatrix(rotation, m);
    result.m_Center = m.MultiplyVector3(box.m_Center) + position;
    if (!IsFinite(result.m_Center))
        result.m_Center = MultiplyAddSaturated(m, box.m_Center, position);
    result.m_Extent = AbsRotatedExtent(m, box.m_Extent);
}

Vector3f RotateExtents(const Vector3f& extents, const Matrix4x4f& rotation)
{
    // Only entries with row and column below 3 are read, so the matrix's translation plays no
    // part.
    return AbsRotatedExtent(rotation, extents);
}

void TransformAABB(const AABB& box, const Matrix4x4f& matrix, AABB& result)
{
    result.m_Extent = RotateExtents(box.m_Extent, matrix);
    result.m_Center = matrix.MultiplyPoint3(box.m_Center);
    if (!IsFinite(result.m_Center))
        result.m_Center = MultiplyAddSaturated(matrix, box.m_Center, matrix.GetPosition());
}

void TransformAABBSlow(const AABB& box, const Matrix4x4f& matrix, AABB& result)
{
    Vector3f corners[8];
    box.GetVertices(corners);
    MinMaxAABB bounds;
    for (const Vector3f& corner : corners)
    {
        Vector3f moved = matrix.MultiplyPoint3(corner);
        // Saturated before it enters the bounds: corners at both infinities would turn the centre
        // into NaN.
        if (!IsFinite(moved))
            moved = MultiplyAddSaturated(matrix, corner, matrix.GetPosition());
        bounds.Encapsulate(moved);
    }
    result.m_Center = bounds.GetCenter();
    result.m_Extent = bounds.GetExtent();
}

void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& result)
{
    Matrix3x3f m;
    // For a unit quaternion the conjugate is the inverse rotation. The forward transform adds the
    // position after rotating, so here it comes off first.
    QuaternionToMatrix(Conjugate(rotation), m);
    const Vector3f offset = box.m_Center - position;
    result.m_Center = m.MultiplyVector3(offset);
    if (!IsFinite(result.m_Center))
    {
        // The offset itself may have overflowed: taken in double as well.
        Vector3f wide;
        for (int i = 0; i < 3; ++i)
        {
            // Centre 3e38 minus position -3e38 is 6e38: infinite in float, but within double,
            // where it is rotated and only then cut back.
            double sum = 0.0;
            for (int j = 0; j < 3; ++j)
                sum += double(m.Get(i, j)) * (double(box.m_Center[j]) - double(position[j]));
            wide[i] = DoubleToFloatSaturated(sum);
        }
        result.m_Center = wide;
    }
    result.m_Extent = AbsRotatedExtent(m, box.m_Extent);
}

bool IsContainedInAABB(const AABB& inner, const AABB& outer)
{
    for (int i = 0; i < 3; ++i)
    {
        // The two sides use the same arithmetic, so a finite box is contained in itself. Inner
        // centre 1 with extent 1 ends at 2 and passes against outer centre 0 with extent 2.
        if (inner.m_Center[i] + inner.m_Extent[i] > outer.m_Center[i] + outer.m_Extent[i])
            return false;
        if (inner.m_Center[i] - inner.m_Extent[i] < outer.m_Center[i] - outer.m_Extent[i])
            return false;
    }
    return true;
}
