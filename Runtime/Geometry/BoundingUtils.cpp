#include "Runtime/Geometry/BoundingUtils.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <utility>

namespace
{
const Vector3f kFrustumCorners[8] = {
    Vector3f(-1, -1, -1), Vector3f(1, -1, -1), Vector3f(1, 1, -1), Vector3f(-1, 1, -1),
    Vector3f(-1, -1, 1),  Vector3f(1, -1, 1),  Vector3f(1, 1, 1),  Vector3f(-1, 1, 1)};

// near, far, left, right, bottom, top
const uint8_t kFrustumFaces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4}, {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};

const float kMinProjectedW = 1e-7f;

// Fixed-size polygon list: vertex counts and the vertices one polygon after another.
template<int kMaxPolys, int kMaxVertices>
struct PolygonList
{
    uint8_t counts[kMaxPolys];
    Vector3f vertices[kMaxVertices];
    int polyCount = 0;
    int vertexCount = 0;

    bool HasRoom(int vertices) const { return polyCount < kMaxPolys && vertexCount + vertices <= kMaxVertices; }
    void Clear() { polyCount = vertexCount = 0; }
};

const int kHullMaxPolys = 128;
const int kHullMaxVertices = 256;
const int kCapMaxVertices = 255; // counts are bytes
typedef PolygonList<kHullMaxPolys, kHullMaxVertices> HullList;

Vector3f ProjectWithDivide(const Matrix4x4f& m, const Vector3f& p)
{
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    if (std::fabs(w) <= kMinProjectedW)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return m.MultiplyPoint3(p) / w;
}

// The far end of the ray p + t * d (t from 0 to 1e30) inside the box, by slabs
// in the order z, y, x. False when the ray misses it.
bool FarEndTowardsLight(const Vector3f& p, const Vector3f& lightDir, const MinMaxAABB& box, float& tFar)
{
    float tmin = 0.0f;
    float tmax = 1e30f;
    for (int axis = 2; axis >= 0; --axis)
    {
        if (std::fabs(lightDir[axis]) <= 1e-10f)
        {
            if (p[axis] < box.m_Min[axis] || p[axis] > box.m_Max[axis])
                return false;
            continue;
        }
        const float d = -lightDir[axis];
        float ta = (box.m_Min[axis] - p[axis]) / d;
        float tb = (box.m_Max[axis] - p[axis]) / d;
        if (ta > tb)
            std::swap(ta, tb);
        if (ta > tmin)
            tmin = ta;
        if (tb < tmax)
            tmax = tb;
        if (tmin > tmax)
            return false;
    }
    tFar = tmax;
    return true;
}
}

void GetFrustumPoints(const Matrix4x4f& clipToWorld, Vector3f outPoints[8])
{
    for (int i = 0; i < 8; ++i)
        outPoints[i] = ProjectWithDivide(clipToWorld, kFrustumCorners[i]);
}

void GetFrustumPortion(const Vector3f corners[8], float nearSplit, float farSplit, Vector3f outPoints[8])
{
    for (int i = 0; i < 4; ++i)
    {
        outPoints[i] = corners[i] * (1.0f - nearSplit) + corners[i + 4] * nearSplit;
        outPoints[i + 4] = corners[i] * (1.0f - farSplit) + corners[i + 4] * farSplit;
    }
}

bool ClipPolysByPlane(uint8_t inCount, const Vector3f* inVertices, const Plane& plane, uint8_t& outCount,
                      Vector3f* outVertices, uint8_t& capCount, Vector3f* capVertices)
{
    outCount = 0;
    if (inCount < 3)
        return false;

    bool outside[256];
    for (int i = 0; i < inCount; ++i)
        outside[i] = plane.GetDistanceToPoint(inVertices[i]) < 0.0f;

    int emitted = 0;
    auto emitCrossing = [&](const Vector3f& a, const Vector3f& b) {
        Vector3f crossing;
        if (!IntersectSegmentPlane(a, b, plane, &crossing))
            return;
        outVertices[emitted++] = crossing;
        capVertices[capCount++] = crossing;
    };
    for (int i = 0; i < inCount; ++i)
    {
        const int next = (i + 1) % inCount;
        const Vector3f& a = inVertices[i];
        const Vector3f& b = inVertices[next];
        if (!outside[i] && !outside[next])
        {
            outVertices[emitted++] = b;
        }
        else if (!outside[i])
        {
            emitCrossing(a, b);
        }
        else if (!outside[next])
        {
            emitCrossing(a, b);
            outVertices[emitted++] = b;
        }
    }
    outCount = uint8_t(emitted);
    return emitted > 0;
}

void CalculateFocusedLightHull(const Vector3f corners[8], const Vector3f& lightDir, const MinMaxAABB& sceneBounds,
                               std::vector<Vector3f>& outPoints)
{
    const Vector3f& lo = sceneBounds.m_Min;
    const Vector3f& hi = sceneBounds.m_Max;
    const Plane planes[6] = {Plane(Vector3f(0, 1, 0), -lo.y), Plane(Vector3f(0, -1, 0), hi.y),
                             Plane(Vector3f(1, 0, 0), -lo.x), Plane(Vector3f(-1, 0, 0), hi.x),
                             Plane(Vector3f(0, 0, 1), -lo.z), Plane(Vector3f(0, 0, -1), hi.z)};

    // Two lists alternate between the planes.
    HullList lists[2];
    HullList* src = &lists[0];
    HullList* dst = &lists[1];
    src->Clear();
    for (const auto& face : kFrustumFaces)
    {
        src->counts[src->polyCount++] = 4;
        for (uint8_t corner : face)
            src->vertices[src->vertexCount++] = corners[corner];
    }

    Vector3f cap[kHullMaxVertices];
    for (int p = 0; p < 6; ++p)
    {
        dst->Clear();
        uint8_t capCount = 0;
        int offset = 0;
        for (int poly = 0; poly < src->polyCount; ++poly)
        {
            const uint8_t count = src->counts[poly];
            // A convex polygon grows by one vertex at most.
            if (!dst->HasRoom(count + 1) || capCount + count > kCapMaxVertices)
            {
                AssertString("Focused light hull exceeds its fixed buffers; the rest of the hull is dropped");
                break;
            }
            uint8_t outCount = 0;
            if (ClipPolysByPlane(count, src->vertices + offset, planes[p], outCount, dst->vertices + dst->vertexCount,
                                 capCount, cap))
            {
                dst->counts[dst->polyCount++] = outCount;
                dst->vertexCount += outCount;
            }
            offset += count;
        }
        if (p < 5 && capCount > 0 && dst->HasRoom(capCount))
        {
            dst->counts[dst->polyCount++] = capCount;
            for (int i = 0; i < capCount; ++i)
                dst->vertices[dst->vertexCount++] = cap[i];
        }
        std::swap(src, dst);
    }

    if (src->polyCount == 0)
        return;

    outPoints.reserve(outPoints.size() + 2 * size_t(src->vertexCount));
    const Vector3f towardsLight = -lightDir;
    for (int i = 0; i < src->vertexCount; ++i)
    {
        const Vector3f& v = src->vertices[i];
        outPoints.push_back(v);
        float tFar;
        if (FarEndTowardsLight(v, lightDir, sceneBounds, tFar))
            outPoints.push_back(v + towardsLight * tFar);
    }
}

// The squares of the points below overflow for points past 1.8e19; the
// callers pass frustum corners of a shadow range, whose far plane is the
// camera's and the quality settings' to bound.
void CalculateSphereFrom4Points(const Vector3f points[4], Vector3f& outCenter, float& outRadius)
{
    // Determinants of 4x4 matrices whose rows belong to the points.
    auto det = [&points](auto column) {
        Matrix4x4f m;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                m.Get(r, c) = column(points[r], c);
        return float(m.GetDeterminant());
    };
    auto sqr = [](const Vector3f& p) { return SqrMagnitude(p); };
    const float d = det([](const Vector3f& p, int c) { return c < 3 ? p[c] : 1.0f; });
    if (d == 0.0f)
    {
        // Coplanar points: no sphere passes through them.
        outCenter = (points[0] + points[1] + points[2] + points[3]) * 0.25f;
        outRadius = 0.0f;
        return;
    }
    const float dx = det([&](const Vector3f& p, int c) { return c == 0 ? sqr(p) : (c < 3 ? p[c] : 1.0f); });
    const float dy = det([&](const Vector3f& p, int c) { return c == 1 ? sqr(p) : (c < 3 ? p[c] : 1.0f); });
    const float dz = det([&](const Vector3f& p, int c) { return c == 2 ? sqr(p) : (c < 3 ? p[c] : 1.0f); });
    const float dc = det([&](const Vector3f& p, int c) { return c == 0 ? sqr(p) : p[c - 1]; });
    outCenter = Vector3f(0.5f * dx / d, 0.5f * dy / d, 0.5f * dz / d);
    outRadius = std::sqrt(SqrMagnitude(outCenter) - dc / d);
}

// Frustum corners, as above: squares past 1.8e19 are left to the far plane's range.
void CalculateBoundingSphereFromFrustumPoints(const Vector3f corners[8], Vector3f& outCenter, float& outRadius)
{
    Vector3f center = CenterOfCorners(corners[5], corners[7]);
    float r2 = SqrMagnitude(corners[5] - center);
    if (r2 >= SqrMagnitude(corners[0] - center) && r2 >= SqrMagnitude(corners[3] - center))
    {
        outCenter = center;
        outRadius = std::sqrt(r2);
        return;
    }
    center = CenterOfCorners(corners[0], corners[3]);
    r2 = SqrMagnitude(corners[0] - center);
    if (r2 >= SqrMagnitude(corners[5] - center) && r2 >= SqrMagnitude(corners[7] - center))
    {
        outCenter = center;
        outRadius = std::sqrt(r2);
        return;
    }
    const Vector3f points[4] = {corners[0], corners[3], corners[5], corners[7]};
    CalculateSphereFrom4Points(points, outCenter, outRadius);
}

void CalculateSpotLightBounds(float range, float cotHalfSpotAngle, const Matrix4x4f& lightToWorld, SpotLightBounds& outBounds)
{
    const float h = range / cotHalfSpotAngle;
    outBounds.points[0] = lightToWorld.GetPosition();
    outBounds.points[1] = lightToWorld.MultiplyPoint3(Vector3f(-h, -h, range));
    outBounds.points[2] = lightToWorld.MultiplyPoint3(Vector3f(h, -h, range));
    outBounds.points[3] = lightToWorld.MultiplyPoint3(Vector3f(h, h, range));
    outBounds.points[4] = lightToWorld.MultiplyPoint3(Vector3f(-h, h, range));
}

void CalcHullBounds(const Vector3f* hullVertices, const uint8_t* hullCounts, uint8_t hullFaces, const Plane& nearPlane,
                    const Matrix4x4f& projection, MinMaxAABB& bounds)
{
    const int kMaxVertices = 128;
    Vector3f clipped[kMaxVertices];
    Vector3f scratch[kMaxVertices];
    int used = 0;
    int offset = 0;
    for (int f = 0; f < hullFaces; ++f)
    {
        const uint8_t count = hullCounts[f];
        if (used + count + 1 > kMaxVertices || count > kMaxVertices)
        {
            AssertString("Light hull exceeds 128 vertices after clipping; the rest is ignored");
            break;
        }
        uint8_t outCount = 0;
        uint8_t capCount = 0; // the caps are not used here
        ClipPolysByPlane(count, hullVertices + offset, nearPlane, outCount, clipped + used, capCount, scratch);
        used += outCount;
        offset += count;
    }

    for (int i = 0; i < used; ++i)
        bounds.Encapsulate(ProjectWithDivide(projection, clipped[i]));

    if (bounds.m_Min.x < -1.0f) bounds.m_Min.x = -1.0f;
    if (bounds.m_Min.y < -1.0f) bounds.m_Min.y = -1.0f;
    if (bounds.m_Max.x > 1.0f) bounds.m_Max.x = 1.0f;
    if (bounds.m_Max.y > 1.0f) bounds.m_Max.y = 1.0f;
}
