#include "Runtime/Geometry/Area.h"

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cmath>

namespace
{
const float kPlaneTolerance = 0.001f;

// Faces of the bit-ordered box corners.
const int kBoxFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};

float TrapezoidArea(float ax, float ay, float bx, float by, float cx, float cy)
{
    return 0.5f * ((ax - cx) * (ay + cy) + (bx - ax) * (by + ay) + (cx - bx) * (cy + by));
}

double HalfFovCotangent(float fieldOfView)
{
    const double half = double(fieldOfView) * 0.5 / 360.0 * 2.0 * M_PI;
    return std::cos(half) / std::sin(half);
}

void RadialScale(const Vector3f* in, Vector3f* out, int count, float fieldOfView, float zNear, float zFar, float screenScale)
{
    const double cot = HalfFovCotangent(fieldOfView);
    const double a = (double(zNear) + zFar) / (double(zFar) - zNear);
    const double b = 2.0 * zNear * double(zFar) / (double(zFar) - zNear);
    for (int i = 0; i < count; ++i)
    {
        const double x = in[i].x, y = in[i].y, z = in[i].z;
        const double dist = std::sqrt(x * x + y * y + z * z);
        const double s = cot * screenScale * 0.5 / (dist * a + b);
        out[i] = Vector3f(float(x * s), float(y * s), in[i].z);
    }
}

void RadialScale2(const Vector3f* in, Vector3f* out, int count, float a, float b, float c)
{
    for (int i = 0; i < count; ++i)
    {
        // Camera-space corners may pass 1.8e19, where the float length overflows.
        const float length = Magnitude(in[i]);
        const float s = std::isfinite(length) ? c / (length * a + b) : float(c / (MagnitudeWide(in[i]) * a + b));
        out[i] = Vector3f(in[i].x * s, in[i].y * s, in[i].z);
    }
}
}

float SignedTriangleArea2D(const Vector2f& a, const Vector2f& b, const Vector2f& c)
{
    return TrapezoidArea(a.x, a.y, b.x, b.y, c.x, c.y);
}

float SignedTriangleArea2D(const Vector3f* p)
{
    return TrapezoidArea(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
}

float TriangleArea3D(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    const float area = 0.5f * Magnitude(Cross(b - a, c - a));
    if (std::isfinite(area))
        return area;
    // In double: the cross product of legs past 1.8e19 overflows a float.
    const Vector3f u = b - a, v = c - a;
    const double x = double(u.y) * v.z - double(u.z) * v.y, y = double(u.z) * v.x - double(u.x) * v.z,
                 z = double(u.x) * v.y - double(u.y) * v.x;
    return DoubleToFloatSaturated(0.5 * std::sqrt(x * x + y * y + z * z));
}

float CalculateProjectedBoxArea2D(const Vector3f* corners)
{
    float sum = 0.0f;
    for (const auto& face : kBoxFaces)
    {
        float faceSum = 0.0f;
        for (int e = 0; e < 4; ++e)
        {
            const Vector3f& from = corners[face[e]];
            const Vector3f& to = corners[face[(e + 1) % 4]];
            faceSum += (to.x - from.x) * (to.y + from.y);
        }
        sum += std::fabs(faceSum);
    }
    return sum * 0.5f;
}

float CalculateBoxAreaRadialFrustum(const Vector3f* corners, float fieldOfView, float zNear, float zFar, float screenScale)
{
    Vector3f scaled[8];
    RadialScale(corners, scaled, 8, fieldOfView, zNear, zFar, screenScale);
    return CalculateProjectedBoxArea2D(scaled);
}

float CalculateBoxAreaRadialFrustum2(const Vector3f* corners, float a, float b, float c)
{
    Vector3f scaled[8];
    RadialScale2(corners, scaled, 8, a, b, c);
    return CalculateProjectedBoxArea2D(scaled);
}

float CalculateTriangleAreaRadialFrustum(const Vector3f* corners, float fieldOfView, float zNear, float zFar, float screenScale)
{
    Vector3f scaled[3];
    RadialScale(corners, scaled, 3, fieldOfView, zNear, zFar, screenScale);
    return std::fabs(SignedTriangleArea2D(scaled));
}

float CalculateTriangleAreaRadialFrustum2(const Vector3f* corners, float a, float b, float c)
{
    Vector3f scaled[3];
    RadialScale2(corners, scaled, 3, a, b, c);
    return std::fabs(SignedTriangleArea2D(scaled));
}

float CalculateTriangleAreaRotationless(const Vector3f* corners, float fieldOfView, float k1, float k2, const Vector3f& viewPoint)
{
    const Vector3f& a = corners[0];
    const Vector3f& b = corners[1];
    const Vector3f& c = corners[2];
    const Vector3f n = Cross(b - a, c - a);
    const Vector3f centroid = (a + b + c) / 3.0f;
    const Vector3f d = viewPoint - centroid;
    const float dist = Magnitude(d);
    const Vector3f n2 = Cross(a - b, b - c);
    const float s = std::sin(fieldOfView * 0.5f / 360.0f * 2.0f * 3.1415927f);
    const float n2Length = Magnitude(n2), nLength = Magnitude(n);
    if (std::isfinite(dist) && std::isfinite(n2Length) && std::isfinite(nLength))
    {
        const float cosine = Dot(d / dist, n2 / n2Length);
        return nLength * 0.5f * s * k1 * k2 * s * std::fabs(cosine) / dist;
    }
    // A far view point or a large triangle: lengths without overflow, or
    // infinity would be divided by infinity.
    const double wideDist = MagnitudeNoOverflow(d);
    const float cosine = Dot(DivideNoOverflow(d, wideDist), DivideNoOverflow(n2, MagnitudeNoOverflow(n2)));
    return DoubleToFloatSaturated(MagnitudeNoOverflow(n) * 0.5 * s * k1 * k2 * s * std::fabs(cosine) / wideDist);
}

int ClipPolygonAgainstPlane(int vertexCount, const Vector3f* vertices, const Plane& plane, signed char* vertexMarks,
                            Vector3f* outVertices)
{
    if (vertexCount <= 0)
        return 0;

    bool anyFront = false, anyBack = false;
    for (int i = 0; i < vertexCount; ++i)
    {
        const float d = plane.GetDistanceToPoint(vertices[i]);
        vertexMarks[i] = d > kPlaneTolerance ? 1 : (d < -kPlaneTolerance ? -1 : 0);
        anyFront |= vertexMarks[i] == 1;
        anyBack |= vertexMarks[i] == -1;
    }
    if (!anyBack)
    {
        for (int i = 0; i < vertexCount; ++i)
            outVertices[i] = vertices[i];
        return vertexCount;
    }
    if (!anyFront)
        return 0;

    auto crossing = [&](int from, int to) {
        const Vector3f& p = vertices[from];
        const Vector3f& q = vertices[to];
        const float sp = plane.GetDistanceToPoint(p);
        const float sq = plane.GetDistanceToPoint(q);
        return p + (q - p) * (sp / (sp - sq));
    };
    int emitted = 0;
    for (int i = 0; i < vertexCount; ++i)
    {
        const int prev = i == 0 ? vertexCount - 1 : i - 1;
        if (vertexMarks[i] >= 0)
        {
            if (vertexMarks[i] == 1 && vertexMarks[prev] == -1)
                outVertices[emitted++] = crossing(prev, i);
            outVertices[emitted++] = vertices[i];
        }
        else if (vertexMarks[prev] == 1)
        {
            outVertices[emitted++] = crossing(prev, i);
        }
    }
    return emitted;
}
