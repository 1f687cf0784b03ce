#include "Runtime/Geometry/Intersection.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Math/Vector4.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
const float kParallelEpsilon = 1e-6f;

inline bool IsBoxBehindPlane(const AABB& box, const Plane& plane)
{
    const Vector3f& n = plane.normal;
    const float d = Dot(n, box.m_Center) + plane.distance;
    const float radius = std::fabs(n.x) * box.m_Extent.x + std::fabs(n.y) * box.m_Extent.y + std::fabs(n.z) * box.m_Extent.z;
    return d + radius < 0.0f;
}

// Eberly's point-triangle distance over the seven regions of the (s, t) plane.
float SqrDistancePointTriangle(const Vector3f& point, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    const Vector3f diff = a - point;
    const Vector3f e0 = b - a;
    const Vector3f e1 = c - a;
    const float a00 = Dot(e0, e0);
    const float a01 = Dot(e0, e1);
    const float a11 = Dot(e1, e1);
    const float b0 = Dot(diff, e0);
    const float b1 = Dot(diff, e1);
    const float cc = Dot(diff, diff);
    const float det = std::fabs(a00 * a11 - a01 * a01);
    float s = a01 * b1 - a11 * b0;
    float t = a01 * b0 - a00 * b1;

    auto general = [&](float ss, float tt) { return ss * (a00 * ss + a01 * tt + 2.0f * b0) + tt * (a01 * ss + a11 * tt + 2.0f * b1) + cc; };
    // Closest point on the edge t = 0 (s in 0..1) or s = 0 (t in 0..1).
    auto edgeS = [&]() {
        if (b0 >= 0.0f) return cc;
        if (-b0 >= a00) return a00 + 2.0f * b0 + cc;
        return b0 * (-b0 / a00) + cc;
    };
    auto edgeT = [&]() {
        if (b1 >= 0.0f) return cc;
        if (-b1 >= a11) return a11 + 2.0f * b1 + cc;
        return b1 * (-b1 / a11) + cc;
    };

    if (s + t <= det)
    {
        if (s < 0.0f)
        {
            if (t < 0.0f) // region 4
                return b0 < 0.0f ? edgeS() : edgeT();
            return edgeT(); // region 3
        }
        if (t < 0.0f) // region 5
            return edgeS();
        // region 0: inside the triangle's projection
        if (det == 0.0f)
            return std::numeric_limits<float>::max();
        const float invDet = 1.0f / det;
        s *= invDet;
        t *= invDet;
        return general(s, t);
    }
    if (s < 0.0f) // region 2
    {
        const float tmp0 = a01 + b0;
        const float tmp1 = a11 + b1;
        if (tmp1 > tmp0)
        {
            const float numer = tmp1 - tmp0;
            const float denom = a00 - 2.0f * a01 + a11;
            if (numer >= denom)
                return a00 + 2.0f * b0 + cc;
            s = numer / denom;
            return general(s, 1.0f - s);
        }
        if (tmp1 <= 0.0f)
            return a11 + 2.0f * b1 + cc;
        if (b1 >= 0.0f)
            return cc;
        return b1 * (-b1 / a11) + cc;
    }
    if (t < 0.0f) // region 6
    {
        const float tmp0 = a01 + b1;
        const float tmp1 = a00 + b0;
        if (tmp1 > tmp0)
        {
            const float numer = tmp1 - tmp0;
            const float denom = a00 - 2.0f * a01 + a11;
            if (numer >= denom)
                return a11 + 2.0f * b1 + cc;
            t = numer / denom;
            return general(1.0f - t, t);
        }
        if (tmp1 <= 0.0f)
            return a00 + 2.0f * b0 + cc;
        if (b0 >= 0.0f)
            return cc;
        return b0 * (-b0 / a00) + cc;
    }
    // region 1
    const float numer = a11 + b1 - a01 - b0;
    if (numer <= 0.0f)
        return a11 + 2.0f * b1 + cc;
    const float denom = a00 - 2.0f * a01 + a11;
    if (numer >= denom)
        return a00 + 2.0f * b0 + cc;
    s = numer / denom;
    return general(s, 1.0f - s);
}
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float* outT)
{
    const Vector3f e1 = b - a;
    const Vector3f e2 = c - a;
    const Vector3f p = Cross(ray.m_Direction, e2);
    const float det = Dot(e1, p);
    if (std::fabs(det) < kParallelEpsilon)
        return false;
    const Vector3f s = ray.m_Origin - a;
    const float u = Dot(s, p) / det;
    if (u < 0.0f || u > 1.0f)
        return false;
    const Vector3f q = Cross(s, e1);
    const float v = Dot(ray.m_Direction, q) / det;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    const float t = Dot(e2, q) / det;
    if (t < 0.0f)
        return false;
    if (outT)
        *outT = t;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return IntersectRayTriangle(ray, a, b, c, nullptr);
}

bool IntersectRaySphere(const Ray& ray, const Sphere& inSphere, float* t0, float* t1)
{
    const Vector3f l = inSphere.m_Center - ray.m_Origin;
    const float d = Dot(l, ray.m_Direction);
    const float c = Dot(l, l);
    const float r2 = inSphere.m_Radius * inSphere.m_Radius;
    if (d < 0.0f && c > r2)
        return false; // behind an origin that is outside
    const float m2 = c - d * d;
    if (m2 > r2)
        return false;
    const float h = std::sqrt(r2 - m2);
    if (t0)
        *t0 = d - h;
    if (t1)
        *t1 = d + h;
    return true;
}

bool IntersectRaySphere(const Ray& ray, const Sphere& inSphere)
{
    return IntersectRaySphere(ray, inSphere, nullptr, nullptr);
}

bool IntersectRayAABB(const Ray& ray, const AABB& inAABB, float* outT0, float* outT1)
{
    float tmin = -std::numeric_limits<float>::infinity();
    float tmax = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i)
    {
        const float inv = 1.0f / ray.m_Direction[i];
        const float offset = inAABB.m_Center[i] - ray.m_Origin[i];
        float ta = (offset - inAABB.m_Extent[i]) * inv;
        float tb = (offset + inAABB.m_Extent[i]) * inv;
        if (ta > tb)
            std::swap(ta, tb);
        tmin = std::max(tmin, ta);
        tmax = std::min(tmax, tb);
        if (tmin > tmax || tmax < 0.0f)
            return false;
    }
    if (outT0)
        *outT0 = tmin;
    if (outT1)
        *outT1 = tmax;
    return true;
}

bool IntersectRayAABB(const Ray& ray, const AABB& inAABB, float* outT0)
{
    return IntersectRayAABB(ray, inAABB, outT0, nullptr);
}

bool IntersectRayAABB(const Ray& ray, const AABB& inAABB)
{
    return IntersectRayAABB(ray, inAABB, nullptr, nullptr);
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float* t)
{
    const float denominator = Dot(plane.normal, ray.m_Direction);
    if (std::fabs(denominator) < kParallelEpsilon)
        return false;
    *t = -(Dot(plane.normal, ray.m_Origin) + plane.distance) / denominator;
    return *t > 0.0f;
}

bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f* result)
{
    const Vector3f edge = p1 - p0;
    const float denominator = Dot(plane.normal, edge);
    if (std::fabs(denominator) < kParallelEpsilon)
        return false;
    const float t = -(Dot(plane.normal, p0) + plane.distance) / denominator;
    if (t < 0.0f || t > 1.0f)
        return false;
    *result = p0 + edge * t;
    return true;
}

bool IntersectSphereSphere(const Sphere& s0, const Sphere& s1)
{
    // In double: both squares overflow a float past 1.8e19 and would compare equal.
    const double r = double(s0.m_Radius) + s1.m_Radius;
    return r * r > SqrMagnitudeWide(s1.m_Center - s0.m_Center);
}

bool IntersectSphereSphereInclusive(const Sphere& s0, const Sphere& s1)
{
    const double r = double(s0.m_Radius) + s1.m_Radius;
    return r * r >= SqrMagnitudeWide(s1.m_Center - s0.m_Center);
}

bool IntersectAABBAABB(const AABB& b0, const AABB& b1)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(b0.m_Center[i] - b1.m_Center[i]) < b0.m_Extent[i] + b1.m_Extent[i]))
            return false;
    return true;
}

bool IntersectAABBAABBInclusive(const AABB& b0, const AABB& b1)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(b0.m_Center[i] - b1.m_Center[i]) <= b0.m_Extent[i] + b1.m_Extent[i]))
            return false;
    return true;
}

bool IntersectAABBSphere(const AABB& box, const Sphere& sphere)
{
    return CalculateSqrDistance(sphere.m_Center, box) < sphere.m_Radius * sphere.m_Radius;
}

bool IntersectAABBSphereInclusive(const AABB& box, const Sphere& sphere)
{
    return CalculateSqrDistance(sphere.m_Center, box) <= sphere.m_Radius * sphere.m_Radius;
}

bool IntersectSphereTriangle(const Sphere& sphere, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    const Vector3f& center = sphere.m_Center;
    // The radius squared in double: past 1.8e19 its float square is +inf and
    // would hold every triangle; a float distance past that is +inf, far.
    const double r2 = double(sphere.m_Radius) * sphere.m_Radius;
    if (SqrMagnitudeWide(b - center) <= r2 || SqrMagnitudeWide(c - center) <= r2 || SqrMagnitudeWide(a - center) <= r2)
        return true;
    return r2 >= std::fabs(double(SqrDistancePointTriangle(center, a, b, c)));
}

bool IntersectAABBFrustum(const AABB& box, const Plane* planes, unsigned planeMask)
{
    unsigned bit = 1;
    for (int k = 0; k <= 30 && bit <= planeMask; ++k, bit <<= 1)
        if ((planeMask & bit) && IsBoxBehindPlane(box, planes[k]))
            return false;
    return true;
}

bool IntersectAABBFrustumFull(const AABB& box, const Plane planes[6])
{
    for (int k = 0; k < 6; ++k)
        if (IsBoxBehindPlane(box, planes[k]))
            return false;
    return true;
}

bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int planeCount)
{
    for (int k = 0; k < planeCount; ++k)
        if (IsBoxBehindPlane(box, planes[k]))
            return false;
    return true;
}

bool TestPlanesAABB(const Plane* planes, int planeCount, const AABB& bounds)
{
    return IntersectAABBPlaneBounds(bounds, planes, planeCount);
}

float PointDistanceToFrustum(const Vector4f& point, const Plane* planes, int planeCount)
{
    const Vector3f p(point.x, point.y, point.z);
    float m = -std::numeric_limits<float>::infinity();
    for (int k = 0; k < planeCount; ++k)
    {
        const float s = planes[k].GetDistanceToPoint(p);
        if (m < s && s < 0.0f)
            m = s;
    }
    return m > -std::numeric_limits<float>::infinity() ? -m : 0.0f;
}
