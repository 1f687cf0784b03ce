/*
 * Answers closest-point, containment, clipping and overlap questions about triangles and polygons.
 * Apart from the closest point on a triangle, the tests work in the xz plane and ignore y.
 * Polygons are flat arrays of three floats per vertex, and an edge goes by the index of its first
 * vertex. The half-plane and segment tests depend on the winding order, while the crossing count
 * and the separating-axis test do not. No state is kept between calls.
 */
#include "External/Recast/Detour/DetourCommon.h"

// Rules out the corners and edges one by one from the signs of dot products, and reaches the face
// formula only when none of them is nearest.
void dtClosestPtPointTriangle(float* closest, const float* p, const float* a, const float* b, const float* c)
{
    float ab[3], ac[3], ap[3];
    dtVsub(ab, b, a);
    dtVsub(ac, c, a);
    dtVsub(ap, p, a);
    const float d1 = dtVdot(ab, ap);
    const float d2 = dtVdot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
    {
        dtVcopy(closest, a);
        return;
    }

    float bp[3];
    dtVsub(bp, p, b);
    const float d3 = dtVdot(ab, bp);
    const float d4 = dtVdot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
    {
        dtVcopy(closest, b);
        return;
    }

    // A value of vc at or below 0 puts p beyond edge ab. With a = (0,0,0), b = (4,0,0), c =
    // (0,0,4) and p = (1,0,-1), d1 = 4, d2 = -4, d3 = -12 and d4 = -4, so vc = -64, v = 4 / 16 and
    // the result is (1,0,0).
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
    {
        const float v = d1 / (d1 - d3);
        dtVmad(closest, a, ab, v);
        return;
    }

    float cp[3];
    dtVsub(cp, p, c);
    const float d5 = dtVdot(ab, cp);
    const float d6 = dtVdot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
    {
        dtVcopy(closest, c);
        return;
    }

    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
    {
        const float w = d2 / (d2 - d6);
        dtVmad(closest, a, ac, w);
        return;
    }

    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
    {
        const float w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        float bc[3];
        dtVsub(bc, c, b);
        dtVmad(closest, b, bc, w);
        return;
    }

    // Inside the face.
    const float denom = 1.0f / (va + vb + vc);
    const float v = vb * denom;
    const float w = vc * denom;
    closest[0] = a[0] + ab[0] * v + ac[0] * w;
    closest[1] = a[1] + ab[1] * v + ac[1] * w;
    closest[2] = a[2] + ab[2] * v + ac[2] * w;
}

bool dtClosestHeightPointTriangle(const float* p, const float* a, const float* b, const float* c, float& h)
{
    float v0[3], v1[3], v2[3];
    dtVsub(v0, c, a);
    dtVsub(v1, b, a);
    dtVsub(v2, p, a);

    const float dot00 = v0[0] * v0[0] + v0[2] * v0[2];
    const float dot01 = v0[0] * v1[0] + v0[2] * v1[2];
    const float dot02 = v0[0] * v2[0] + v0[2] * v2[2];
    const float dot11 = v1[0] * v1[0] + v1[2] * v1[2];
    const float dot12 = v1[0] * v2[0] + v1[2] * v2[2];

    const float invDenom = 1.0f / (dot00 * dot11 - dot01 * dot01);
    const float u = (dot11 * dot02 - dot01 * dot12) * invDenom;
    const float v = (dot00 * dot12 - dot01 * dot02) * invDenom;

    const float eps = 1e-4f;
    // The slack accepts points that rounding pushes just past an edge. On failure h is left
    // untouched.
    if (u >= -eps && v >= -eps && (u + v) <= 1.0f + eps)
    {
        // u weighs c and v weighs b, following the order in which v0 and v1 were set up.
        h = a[1] + v0[1] * u + v1[1] * v;
        return true;
    }
    return false;
}

bool dtPointInPolygon(const float* pt, const float* verts, int nverts)
{
    for (int i = 0; i < nverts; ++i)
    {
        const float* a = &verts[i * 3];
        const float* b = &verts[((i + 1) % nverts) * 3];
        // Equality passes, so points on an edge are inside. The edge from (0,0) to (0,1) in x and
        // z keeps points with x >= 0; a polygon wound the other way would reject its own interior.
        if ((b[0] - a[0]) * (pt[2] - a[2]) > (b[2] - a[2]) * (pt[0] - a[0]))
            return false;
    }
    return true;
}

bool dtDistancePtPolyEdgesSqr(const float* pt, const float* verts, int nverts, float* ed, float* et)
{
    bool c = false;
    for (int i = 0, j = nverts - 1; i < nverts; j = i++)
    {
        const float* vi = &verts[i * 3];
        const float* vj = &verts[j * 3];
        // Counts edges crossed by a ray toward +x. Comparing z with > on both ends counts a shared
        // vertex once and skips edges of constant z, so the division cannot be by zero.
        if (((vi[2] > pt[2]) != (vj[2] > pt[2])) &&
            (pt[0] < (vj[0] - vi[0]) * (pt[2] - vi[2]) / (vj[2] - vi[2]) + vi[0]))
            c = !c;
        ed[j] = dtDistancePtSegSqr2D(pt, vj, vi, et[j]);
    }
    return c;
}

// Narrows the range tmin to tmax edge by edge for a convex polygon. segMin stays -1 when no edge
// is entered after p0, and segMax stays -1 when none is left before p1.
bool dtIntersectSegmentPoly2D(const float* p0, const float* p1, const float* verts, int nverts, float& tmin,
                              float& tmax, int& segMin, int& segMax)
{
    const float eps = 1e-8f;
    tmin = 0.0f;
    tmax = 1.0f;
    segMin = -1;
    segMax = -1;

    float dir[3];
    dtVsub(dir, p1, p0);
    for (int i = 0, j = nverts - 1; i < nverts; j = i++)
    {
        float edge[3], diff[3];
        dtVsub(edge, &verts[i * 3], &verts[j * 3]);
        dtVsub(diff, p0, &verts[j * 3]);
        const float n = dtVperp2D(edge, diff);
        const float d = dtVperp2D(dir, edge);
        if (std::fabs(d) < eps)
        {
            // Parallel: outside this edge means no intersection.
            if (n < 0.0f)
                return false;
            continue;
        }
        const float t = n / d;
        if (d < 0.0f)
        {
            // Entering across this edge.
            if (t > tmin)
            {
                tmin = t;
                segMin = j;
                if (tmin > tmax)
                    return false;
            }
        }
        else
        {
            // Leaving across this edge.
            if (t < tmax)
            {
                tmax = t;
                segMax = j;
                if (tmax < tmin)
                    return false;
            }
        }
    }
    return true;
}

namespace
{
void ProjectPoly(const float* axis, const float* poly, int npoly, float& rmin, float& rmax)
{
    rmin = rmax = axis[0] * poly[0] + axis[2] * poly[2];
    for (int i = 1; i < npoly; ++i)
    {
        const float d = axis[0] * poly[i * 3] + axis[2] * poly[i * 3 + 2];
        rmin = dtMin(rmin, d);
        rmax = dtMax(rmax, d);
    }
}

bool OverlapRange(float amin, float amax, float bmin, float bmax, float eps)
{
    // Shrinking by eps makes touching ranges separate: for 0 to 1 and 1 to 2, 0.9999 < 1 holds.
    return !((amin + eps) > bmax || (amax - eps) < bmin);
}

bool SeparatedByEdgesOf(const float* edges, int nedges, const float* polya, int npolya, const float* polyb, int npolyb)
{
    const float eps = 1e-4f;
    for (int i = 0, j = nedges - 1; i < nedges; j = i++)
    {
        const float* va = &edges[j * 3];
        const float* vb = &edges[i * 3];
        // The edge turned by 90 degrees in the plane. It is not normalized, so projections scale
        // with edge length while eps does not.
        const float n[3] = {vb[2] - va[2], 0.0f, -(vb[0] - va[0])};
        float amin, amax, bmin, bmax;
        ProjectPoly(n, polya, npolya, amin, amax);
        ProjectPoly(n, polyb, npolyb, bmin, bmax);
        if (!OverlapRange(amin, amax, bmin, bmax, eps))
            return true;
    }
    return false;
}
} // namespace

bool dtOverlapPolyPoly2D(const float* polya, int npolya, const float* polyb, int npolyb)
{
    if (SeparatedByEdgesOf(polya, npolya, polya, npolya, polyb, npolyb))
        return false;
    // The second pass is needed because the only separating axis may come from polyb's edges.
    if (SeparatedByEdgesOf(polyb, npolyb, polya, npolya, polyb, npolyb))
        return false;
    return true;
}

// Numbers the eight zones around a box from +x toward +z, so opposite zones differ by 4. For a box
// from 0 to 10, the point (-1, 12) sets kXM and kZP and gives 3; a point on the upper bound is
// outside, one on the lower bound is not.
unsigned char classifyPoint(const float* pt, const float* bmin, const float* bmax)
{
    enum { kXP = 1, kZP = 2, kXM = 4, kZM = 8 };
    int outcode = 0;
    outcode |= (pt[0] >= bmax[0]) ? kXP : 0;
    outcode |= (pt[2] >= bmax[2]) ? kZP : 0;
    outcode |= (pt[0] < bmin[0]) ? kXM : 0;
    outcode |= (pt[2] < bmin[2]) ? kZM : 0;
    switch (outcode)
    {
    case kXP: return 0;
    case kXP | kZP: return 1;
    case kZP: return 2;
    case kXM | kZP: return 3;
    case kXM: return 4;
    case kXM | kZM: return 5;
    case kZM: return 6;
    case kXP | kZM: return 7;
    default: return 0xff;
    }
}
