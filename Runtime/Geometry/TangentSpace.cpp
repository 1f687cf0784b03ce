/*
 * Accumulates tangent and binormal directions per vertex and turns the sums into frames. The first
 * pass solves each triangle's texture mapping for its unit u and v directions and adds both to its
 * three corners; triangles with a bad index or a nearly collapsed mapping add nothing. The second
 * pass normalises the sums, fills in a missing tangent from binormal and normal, and writes the
 * matrices, so it must run after every triangle has been added.
 */
#include "Runtime/Geometry/TangentSpace.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <vector>

namespace
{
const float kDegenerateMapping = 1e-6f;
const float kMinTangentSqrLength = 1e-4f;

// v / |v|, or zero for a zero-length v (three coincident positions): such a
// triangle adds nothing in that direction instead of NaNs.
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float sqrLength = SqrMagnitude(v);
    if (sqrLength != 0.0f && std::isfinite(sqrLength))
        return v * (1.0f / std::sqrt(sqrLength));
    // A sum past 1.8e19 (or below 1e-19) squares to +inf (or 0) in float.
    const double length = MagnitudeWide(v);
    return length > 0.0 ? DivideWide(v, length) : Vector3f(0.0f, 0.0f, 0.0f);
}
}

void CreateTangentSpaceTangents(const Vector3f* positions, const Vector2f* uvs, const Vector3f* normals,
                                Matrix3x3f* outTangentSpace, int vertexCount, const int* indices, int triangleCount)
{
    // A negative count would convert to a huge unsigned size in the vector constructors below.
    if (vertexCount <= 0)
        return;
    std::vector<Vector3f> tangents(vertexCount, Vector3f(0.0f, 0.0f, 0.0f));
    std::vector<Vector3f> binormals(vertexCount, Vector3f(0.0f, 0.0f, 0.0f));

    bool reportedBadIndex = false;
    for (int tri = 0; tri < triangleCount; ++tri)
    {
        const int i0 = indices[tri * 3 + 0];
        const int i1 = indices[tri * 3 + 1];
        const int i2 = indices[tri * 3 + 2];
        // This must come before any read, since the same indices address positions, uvs and both
        // sums.
        if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
        {
            if (!reportedBadIndex)
                ErrorString("CreateTangentSpaceTangents: triangle index out of range; the triangle is skipped");
            reportedBadIndex = true;
            continue;
        }

        const Vector3f& p0 = positions[i0];
        const Vector3f& p1 = positions[i1];
        const Vector3f& p2 = positions[i2];
        const float s0 = uvs[i0].x, t0 = uvs[i0].y;
        const float du1 = uvs[i1].x - s0, dv1 = uvs[i1].y - t0;
        const float du2 = uvs[i2].x - s0, dv2 = uvs[i2].y - t0;
        // Twice the signed area in texture space, and the divisor in P. Texture steps of (0.001,
        // 0) and (0, 0.0005) give 5e-7, below the limit, so that triangle is skipped.
        const float det = du1 * dv2 - dv1 * du2;
        if (std::fabs(det) < kDegenerateMapping)
            continue;

        // Texture space maps to space affinely; P(s, t) = p0 + b1 (p1 - p0) + b2 (p2 - p0).
        const Vector3f e1 = p1 - p0;
        const Vector3f e2 = p2 - p0;
        auto P = [&](float s, float t) {
            const float b1 = ((s - s0) * dv2 - (t - t0) * du2) / det;
            const float b2 = ((t - t0) * du1 - (s - s0) * dv1) / det;
            return p0 + e1 * b1 + e2 * b2;
        };
        const Vector3f origin = P(0.0f, 0.0f);
        // Subtracting the origin cancels p0. With uvs (0, 0), (2, 0), (0, 1), det is 2 and the
        // difference is e1 * 0.5, the move for one unit of u.
        const Vector3f tangent = NormalizeOrZero(P(1.0f, 0.0f) - origin);
        const Vector3f binormal = NormalizeOrZero(P(0.0f, 1.0f) - origin);
        for (int index : {i0, i1, i2})
        {
            tangents[index] += tangent;
            binormals[index] += binormal;
        }
    }

    for (int k = 0; k < vertexCount; ++k)
    {
        const Vector3f& n = normals[k];
        const Vector3f b = NormalizeRobust(binormals[k]);
        Vector3f t = tangents[k];
        // Opposed tangents such as (1, 0, 0) and (-1, 0, 0) cancel, leaving no direction to
        // normalise. The cross product needs b already normalised; b = (0, 1, 0) and n = (0, 0, 1)
        // give (1, 0, 0).
        if (SqrMagnitude(t) < kMinTangentSqrLength) // +inf for a huge one, which NormalizeRobust takes
            t = Cross(b, n);
        t = NormalizeRobust(t);
        outTangentSpace[k].SetOrthoNormalBasis(t, b, n);
    }
}
