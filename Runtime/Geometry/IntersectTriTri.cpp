// Triangle-triangle intersection with the intersection segment: Moller's
// interval-overlap method (1997), with its epsilon test on the plane distances.

#include "Runtime/Geometry/Intersection.h"

#include "Runtime/Math/Vector3.h"

#include <cmath>
#include <utility>

namespace
{
const float kPlaneEpsilon = 1e-6f;

// One triangle's interval on the line and the 3D points at its ends. vtx0 is
// the corner alone on its side of the other plane.
void IntersectEdges(const Vector3f& vtx0, const Vector3f& vtx1, const Vector3f& vtx2, float vv0, float vv1, float vv2,
                    float d0, float d1, float d2, float& isect0, float& isect1, Vector3f& point0, Vector3f& point1)
{
    float tmp = d0 / (d0 - d1);
    isect0 = vv0 + (vv1 - vv0) * tmp;
    point0 = vtx0 + (vtx1 - vtx0) * tmp;
    tmp = d0 / (d0 - d2);
    isect1 = vv0 + (vv2 - vv0) * tmp;
    point1 = vtx0 + (vtx2 - vtx0) * tmp;
}

// False when the triangle lies in the other's plane.
bool ComputeIntervals(const Vector3f& v0, const Vector3f& v1, const Vector3f& v2, float vv0, float vv1, float vv2, float d0,
                      float d1, float d2, float d0d1, float d0d2, float& isect0, float& isect1, Vector3f& point0,
                      Vector3f& point1)
{
    if (d0d1 > 0.0f)
        IntersectEdges(v2, v0, v1, vv2, vv0, vv1, d2, d0, d1, isect0, isect1, point0, point1);
    else if (d0d2 > 0.0f)
        IntersectEdges(v1, v0, v2, vv1, vv0, vv2, d1, d0, d2, isect0, isect1, point0, point1);
    else if (d1 * d2 > 0.0f || d0 != 0.0f)
        IntersectEdges(v0, v1, v2, vv0, vv1, vv2, d0, d1, d2, isect0, isect1, point0, point1);
    else if (d1 != 0.0f)
        IntersectEdges(v1, v0, v2, vv1, vv0, vv2, d1, d0, d2, isect0, isect1, point0, point1);
    else if (d2 != 0.0f)
        IntersectEdges(v2, v0, v1, vv2, vv0, vv1, d2, d0, d1, isect0, isect1, point0, point1);
    else
        return false;
    return true;
}

bool EdgeEdgeTest(int i0, int i1, float ax, float ay, const Vector3f& v0, const Vector3f& u0, const Vector3f& u1)
{
    const float bx = u0[i0] - u1[i0];
    const float by = u0[i1] - u1[i1];
    const float cx = v0[i0] - u0[i0];
    const float cy = v0[i1] - u0[i1];
    const float f = ay * bx - ax * by;
    const float d = by * cx - bx * cy;
    if ((f > 0.0f && d >= 0.0f && d <= f) || (f < 0.0f && d <= 0.0f && d >= f))
    {
        const float e = ax * cy - ay * cx;
        if (f > 0.0f)
            return e >= 0.0f && e <= f;
        return e <= 0.0f && e >= f;
    }
    return false;
}

bool EdgeAgainstTriangleEdges(int i0, int i1, const Vector3f& v0, const Vector3f& v1, const Vector3f& u0, const Vector3f& u1,
                              const Vector3f& u2)
{
    const float ax = v1[i0] - v0[i0];
    const float ay = v1[i1] - v0[i1];
    return EdgeEdgeTest(i0, i1, ax, ay, v0, u0, u1) || EdgeEdgeTest(i0, i1, ax, ay, v0, u1, u2) ||
           EdgeEdgeTest(i0, i1, ax, ay, v0, u2, u0);
}

bool PointInTriangle(int i0, int i1, const Vector3f& v0, const Vector3f& u0, const Vector3f& u1, const Vector3f& u2)
{
    auto side = [&](const Vector3f& p, const Vector3f& q) {
        const float a = q[i1] - p[i1];
        const float b = -(q[i0] - p[i0]);
        const float c = -a * p[i0] - b * p[i1];
        return a * v0[i0] + b * v0[i1] + c;
    };
    const float d0 = side(u0, u1);
    const float d1 = side(u1, u2);
    const float d2 = side(u2, u0);
    return d0 * d1 > 0.0f && d0 * d2 > 0.0f;
}

bool CoplanarTriTri(const Vector3f& n, const Vector3f& v0, const Vector3f& v1, const Vector3f& v2, const Vector3f& u0,
                    const Vector3f& u1, const Vector3f& u2)
{
    // Project onto the axis plane where the normal is largest.
    const Vector3f a = Abs(n);
    int i0, i1;
    if (a.x > a.y)
    {
        if (a.x > a.z) { i0 = 1; i1 = 2; }
        else { i0 = 0; i1 = 1; }
    }
    else
    {
        if (a.z > a.y) { i0 = 0; i1 = 1; }
        else { i0 = 0; i1 = 2; }
    }
    if (EdgeAgainstTriangleEdges(i0, i1, v0, v1, u0, u1, u2) || EdgeAgainstTriangleEdges(i0, i1, v1, v2, u0, u1, u2) ||
        EdgeAgainstTriangleEdges(i0, i1, v2, v0, u0, u1, u2))
        return true;
    return PointInTriangle(i0, i1, v0, u0, u1, u2) || PointInTriangle(i0, i1, u0, v0, v1, v2);
}

inline float SnapToPlane(float d)
{
    return std::fabs(d) < kPlaneEpsilon ? 0.0f : d;
}
}

bool IntersectTriTri(const Vector3f& v0, const Vector3f& v1, const Vector3f& v2, const Vector3f& u0, const Vector3f& u1,
                     const Vector3f& u2, Vector3f* isectStart, Vector3f* isectEnd, bool* coplanar)
{
    *coplanar = false;

    // The second triangle against the first one's plane.
    const Vector3f n1 = Cross(v1 - v0, v2 - v0);
    const float d1 = -Dot(n1, v0);
    const float du0 = SnapToPlane(Dot(n1, u0) + d1);
    const float du1 = SnapToPlane(Dot(n1, u1) + d1);
    const float du2 = SnapToPlane(Dot(n1, u2) + d1);
    const float du0du1 = du0 * du1;
    const float du0du2 = du0 * du2;
    if (du0du1 > 0.0f && du0du2 > 0.0f)
        return false;

    // The first triangle against the second one's plane.
    const Vector3f n2 = Cross(u1 - u0, u2 - u0);
    const float d2 = -Dot(n2, u0);
    const float dv0 = SnapToPlane(Dot(n2, v0) + d2);
    const float dv1 = SnapToPlane(Dot(n2, v1) + d2);
    const float dv2 = SnapToPlane(Dot(n2, v2) + d2);
    const float dv0dv1 = dv0 * dv1;
    const float dv0dv2 = dv0 * dv2;
    if (dv0dv1 > 0.0f && dv0dv2 > 0.0f)
        return false;

    // Project onto the largest axis of the planes' line of intersection.
    const Vector3f dir = Cross(n1, n2);
    int index = 0;
    float maxComponent = std::fabs(dir.x);
    if (std::fabs(dir.y) > maxComponent) { maxComponent = std::fabs(dir.y); index = 1; }
    if (std::fabs(dir.z) > maxComponent) { index = 2; }

    float isect1[2], isect2[2];
    Vector3f pointA1, pointA2, pointB1, pointB2;
    if (!ComputeIntervals(v0, v1, v2, v0[index], v1[index], v2[index], dv0, dv1, dv2, dv0dv1, dv0dv2, isect1[0], isect1[1],
                          pointA1, pointA2))
    {
        *coplanar = true;
        return CoplanarTriTri(n1, v0, v1, v2, u0, u1, u2);
    }
    ComputeIntervals(u0, u1, u2, u0[index], u1[index], u2[index], du0, du1, du2, du0du1, du0du2, isect2[0], isect2[1],
                     pointB1, pointB2);

    int smallest1 = 0, smallest2 = 0;
    if (isect1[0] > isect1[1]) { std::swap(isect1[0], isect1[1]); smallest1 = 1; }
    if (isect2[0] > isect2[1]) { std::swap(isect2[0], isect2[1]); smallest2 = 1; }
    if (isect1[1] < isect2[0] || isect2[1] < isect1[0])
        return false;

    // The segment is the overlap of the two intervals.
    const Vector3f& aLow = smallest1 == 0 ? pointA1 : pointA2;
    const Vector3f& aHigh = smallest1 == 0 ? pointA2 : pointA1;
    const Vector3f& bLow = smallest2 == 0 ? pointB1 : pointB2;
    const Vector3f& bHigh = smallest2 == 0 ? pointB2 : pointB1;
    if (isect2[0] < isect1[0])
    {
        *isectStart = aLow;
        *isectEnd = isect2[1] < isect1[1] ? bHigh : aHigh;
    }
    else
    {
        *isectStart = bLow;
        *isectEnd = isect2[1] > isect1[1] ? aHigh : bHigh;
    }
    return true;
}
