/*
 * Turns an image's alpha channel into outline polygons and triangles. MakeShape builds a mask of
 * pixel corners, and contour peels closed outlines, solids and holes, off a working copy of it.
 * opt straightens each outline, and simplify thins that straightened copy to a vertex budget.
 * Decompose hands the simplified paths to the tessellator, so MakeShape must run first. Solid
 * paths have positive signed area and holes negative; the normals, the turn signs and the nonzero
 * winding rule depend on that.
 */
#include "Runtime/Graphics/Sprites/SpriteMeshGenerator.h"

#include "Runtime/Graphics/Sprites/PolygonTessellator.h"
#include "Runtime/Profiler/Profiler.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <queue>
#include <utility>

namespace
{
ProfilerInformation gTraceShape("SpriteMeshGenerator.TraceShape", kProfilerRender);
ProfilerInformation gSimplify("SpriteMeshGenerator.Simplify", kProfilerRender);
ProfilerInformation gDecompose("SpriteMeshGenerator.Decompose", kProfilerRender);

// The 8 neighbours in tracing order.
const int kRingX[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
// Entry k pairs with kRingX: 0 is left, 2 lower y, 4 right, 6 higher y. Neighbouring entries
// differ by 45 degrees, which contour needs for its sweep and opt for telling a bend from a slight
// change of direction.
const int kRingY[8] = {0, -1, -1, -1, 0, 1, 1, 1};

int RingIndex(int dx, int dy)
{
    for (int k = 0; k < 8; ++k)
        if (kRingX[k] == dx && kRingY[k] == dy)
            return k;
    return -1;
}

struct GridPoint
{
    int x, y;
};

float Clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

float Length(const Vector2f& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// Distance in units in the last place, on the ordered integer view of floats.
bool WithinUlps(float a, float b, int32_t ulps)
{
    int32_t ia, ib;
    std::memcpy(&ia, &a, sizeof ia);
    std::memcpy(&ib, &b, sizeof ib);
    // Negative floats order backwards as integers; this mirrors them below zero, so that -0.0 and
    // 0.0 both become 0 and the negative denormal nearest zero becomes -1.
    if (ia < 0)
        ia = int32_t(0x80000000u) - ia;
    if (ib < 0)
        ib = int32_t(0x80000000u) - ib;
    const int64_t diff = int64_t(ia) - int64_t(ib);
    return diff <= ulps && diff >= -ulps;
}

// Toggles the corners of one row from x0 up to x1 - 1, skipping those outside the grid.
void ToggleSpan(SpriteMeshGenerator::mask& m, int y, int from, int to)
{
    // The two ends come in either order and the larger is left out: 3 and 7 toggle 3, 4, 5 and 6,
    // equal ends nothing.
    const int lo = std::max(0, std::min(from, to));
    const int hi = std::min(m.width(), std::max(from, to));
    for (int x = lo; x < hi; ++x)
        m.toggle(x, y);
}

// Flips the inside of a traced contour, row by row against the first point's column.
void InvertInside(SpriteMeshGenerator::mask& m, const std::vector<GridPoint>& points)
{
    // Each crossing toggles the row between x0 and itself, and what two crossings share cancels.
    // With x0 4, crossings at 6 and 9 leave 6, 7 and 8 flipped; crossings at 2 and 6 flip 2 to 5.
    const int x0 = points.front().x;
    int prevY = points.back().y;
    size_t i = 0;
    while (i < points.size())
    {
        const int y = points[i].y;
        size_t last = i;
        GridPoint crossing = points[i];
        while (last + 1 < points.size() && points[last + 1].y == y)
        {
            ++last;
            const GridPoint& p = points[last];
            if ((p.x > crossing.x && prevY < y) || (p.x < crossing.x && prevY > y))
                crossing = p;
        }
        // A run that touched the row and turned back crosses it twice.
        const bool turnsBack = last + 1 < points.size() && points[last + 1].y == prevY;
        if (!turnsBack)
            ToggleSpan(m, y, x0, crossing.x);
        prevY = y;
        i = last + 1;
    }
}
} // namespace

// The grid holds pixel corners, so it is one larger than the image each way, and a counted pixel
// sets its four corners. A lone pixel becomes a 2 by 2 block of corners with a traced area of 1.
// Alpha must exceed the tolerance: with tolerance 0, alpha 1 counts.
SpriteMeshGenerator::mask::mask(const ColorRGBA32* pixels, int w, int h, uint8_t tolerance, unsigned extrude)
    : m_W(w + 1), m_H(h + 1), m_Bits(size_t(w + 1) * size_t(h + 1), false)
{
    const size_t count = size_t(w) * size_t(h);
    std::vector<uint8_t> on(count);
    for (size_t i = 0; i < count; ++i)
        on[i] = pixels[i].a > tolerance;
    if (extrude > 0)
    {
        // City-block distance to the nearest counted pixel in two passes. An
        // image without any starts beyond every reach, so that no extrude
        // grows pixels out of nothing.
        const int far = std::numeric_limits<int>::max() / 2;
        std::vector<int> d(count);
        for (size_t i = 0; i < count; ++i)
            d[i] = on[i] ? 0 : far;
        for (int y = 0; y < h; ++y)
        {
            int* row = d.data() + size_t(y) * w;
            const int* above = y > 0 ? row - w : nullptr;
            for (int x = 0; x < w; ++x)
            {
                int v = row[x];
                if (above != nullptr)
                    v = std::min(v, above[x] + 1);
                if (x > 0)
                    v = std::min(v, row[x - 1] + 1);
                row[x] = v;
            }
        }
        for (int y = h - 1; y >= 0; --y)
        {
            int* row = d.data() + size_t(y) * w;
            const int* below = y < h - 1 ? row + w : nullptr;
            for (int x = w - 1; x >= 0; --x)
            {
                int v = row[x];
                if (below != nullptr)
                    v = std::min(v, below[x] + 1);
                if (x < w - 1)
                    v = std::min(v, row[x + 1] + 1);
                row[x] = v;
            }
        }
        // With extrude 2 a lone pixel at (5, 5) also turns on (6, 6), at distance 2, but not (7,
        // 6), at distance 3.
        for (size_t i = 0; i < count; ++i)
            on[i] = d[i] <= int(extrude);
    }
    for (int y = 0; y < h; ++y)
    {
        const uint8_t* row = on.data() + size_t(y) * w;
        for (int x = 0; x < w; ++x)
            if (row[x])
            {
                set(x, y, true);
                set(x + 1, y, true);
                set(x, y + 1, true);
                set(x + 1, y + 1, true);
            }
    }
}

// Takes the next outline out of working. Flipping its inside turns holes into set corners, so a
// later call finds a hole as a shape of its own; reference, which stays unchanged, tells by the
// start corner which kind it is. An island in a hole is flipped twice and comes out solid again.
// False means that no corner is left.
bool SpriteMeshGenerator::contour(mask& working, const mask& reference, size_t& scanFrom, std::vector<Vector2f>& out, int& kind,
                                  float& area) const
{
    const int W = working.width(), H = working.height();
    const size_t total = size_t(W) * size_t(H);
    std::vector<GridPoint> points;
    for (;;)
    {
        size_t i = scanFrom;
        while (i < total && !working.get(i))
            ++i;
        if (i >= total)
        {
            scanFrom = total;
            return false;
        }
        const GridPoint start = {int(i % W), int(i / W)};
        // Everything a contour touches lies on its start row or below.
        scanFrom = size_t(start.y) * W;
        kind = reference.get(start.x, start.y) ? '+' : '-';

        points.clear();
        double signedArea = 0.0;
        // start is the first set corner in row order, so the corner to its left is off or outside
        // the grid, and the trace can begin as if it came from there.
        GridPoint prev = {start.x - 1, start.y};
        GridPoint cur = start;
        // A trace visits each corner a bounded number of times; the cap only
        // guards against a walk that never meets its start again.
        const size_t maxSteps = total * 8 + 8;
        for (size_t step = 0; step < maxSteps; ++step)
        {
            points.push_back(cur);
            const int back = RingIndex(prev.x - cur.x, prev.y - cur.y);
            bool found = false;
            GridPoint next = cur;
            // The sweep starts just past the corner it came from, so it hugs the outside of the
            // shape. Step 8 is that corner itself, which lets the trace back out of a one-corner
            // spur.
            for (int k = 1; k <= 8; ++k)
            {
                const int r = (back + k) % 8;
                const int nx = cur.x + kRingX[r], ny = cur.y + kRingY[r];
                if (nx < 0 || ny < 0 || nx >= W || ny >= H || !working.get(nx, ny))
                    continue;
                next = {nx, ny};
                found = true;
                break;
            }
            if (!found)
                break;
            signedArea += (double(cur.x) * next.y - double(cur.y) * next.x) * 0.5;
            if (next.x == start.x && next.y == start.y)
                break;
            prev = cur;
            cur = next;
        }

        // The flip touches some of the outline's own corners as well, so they are switched off
        // after it; one left on would be traced again. Both happen before the area test, so a
        // dropped speck is gone from working too.
        InvertInside(working, points);
        for (const GridPoint& p : points)
            working.set(p.x, p.y, false);

        // Areas are measured between corners: a 2 by 2 pixel block, area 4, is kept; a 1 by 3
        // strip, area 3, is dropped.
        if (std::fabs(signedArea) < 4.0)
            continue;
        // Opposite directions for solids and holes let the nonzero rule subtract the holes, and
        // make the normals from dec point away from the solid in both.
        if ((kind == '+' && signedArea < 0.0) || (kind == '-' && signedArea > 0.0))
            std::reverse(points.begin(), points.end());
        out.clear();
        out.reserve(points.size());
        for (const GridPoint& p : points)
            out.push_back(Vector2f(float(p.x), float(p.y)));
        area = float(std::fabs(signedArea));
        return true;
    }
}

void SpriteMeshGenerator::MakeShape(const ColorRGBA32* pixels, int w, int h, float hullTolerance, uint8_t alphaTolerance,
                                    bool holeDetection, unsigned extrude, float outlineOffset, int mode)
{
    m_Paths.clear();
    if (pixels == nullptr || w <= 0 || h <= 0)
        return;

    profiler_begin(&gTraceShape, nullptr);
    const mask reference(pixels, w, h, alphaTolerance, extrude);
    mask working = reference; // built the same way: a copy

    float totalArea = 0.0f;
    size_t scanFrom = 0;
    std::vector<Vector2f> points;
    int kind = '+';
    float area = 0.0f;
    while (contour(working, reference, scanFrom, points, kind, area))
    {
        // With automatic detail (a negative hullTolerance) a hole must cover a quarter of the
        // image, 1024 of a 64 by 64 one. A skipped hole is filled in and does not lower totalArea.
        if (kind == '-' && (!holeDetection || (hullTolerance < 0.0f && area < float(w) * float(h) * 0.25f)))
            continue;
        totalArea += kind == '+' ? area : -area;
        path p;
        p.w = w;
        p.h = h;
        p.area = area;
        p.kind = kind;
        p.vertices.resize(points.size());
        for (size_t i = 0; i < points.size(); ++i)
            p.vertices[i].p = points[i];
        p.opt(outlineOffset);
        // Bounds of the straightened, offset outline, clamped to the image. clip and FindBounds
        // use them, so simplifying does not change the reported bounds.
        p.minX = p.minY = std::numeric_limits<float>::max();
        p.maxX = p.maxY = -std::numeric_limits<float>::max();
        for (const vertex& v : p.vertices)
        {
            p.minX = std::min(p.minX, v.p.x);
            p.minY = std::min(p.minY, v.p.y);
            p.maxX = std::max(p.maxX, v.p.x);
            p.maxY = std::max(p.maxY, v.p.y);
        }
        p.minX = std::clamp(p.minX, 0.0f, float(w));
        p.maxX = std::clamp(p.maxX, 0.0f, float(w));
        p.minY = std::clamp(p.minY, 0.0f, float(h));
        p.maxY = std::clamp(p.maxY, 0.0f, float(h));
        p.straightened = p.vertices;
        m_Paths.push_back(std::move(p));
    }
    profiler_end();

    float detail = hullTolerance;
    if (hullTolerance < 0.0f)
    {
        // LODDivisor is close to the vertex count for solid paths, and simplify aims to keep a
        // share of 1 - detail, so the number kept follows the area and not the raggedness of the
        // outline. Area 40000 with divisor 60 gives detail 0.729; of 62 vertices simplify then
        // aims at 16.
        const float k = -0.00040690103f;
        const float s = LODDivisor();
        detail = s > 0.0f ? Clamp01(1.0f + totalArea * k / s) : 0.0f;
    }

    profiler_begin(&gSimplify, nullptr);
    for (path& p : m_Paths)
        p.simplify(detail, mode);
    for (path& p : m_Paths)
        for (vertex& v : p.vertices)
            v.p = Vector2f(std::floor(v.p.x + 0.5f), std::floor(v.p.y + 0.5f));
    profiler_end();
}

float SpriteMeshGenerator::LODDivisor() const
{
    // Counts n - 2 per solid path, the triangles of a simple polygon, and a flat 2 per hole. The
    // int cast keeps a path of fewer than two vertices from wrapping around.
    float s = 0.0f;
    for (const path& p : m_Paths)
        s += p.kind == '-' ? 2.0f : float(int(p.vertices.size()) - 2);
    return s;
}

float SpriteMeshGenerator::evaluateLOD(float area, float factor) const
{
    const float s = LODDivisor();
    return s > 0.0f ? Clamp01(1.0f - area * factor / s) : 0.0f;
}

bool SpriteMeshGenerator::FindBounds(Rectf& bounds) const
{
    if (m_Paths.empty())
        return false;
    float minX = m_Paths[0].minX, minY = m_Paths[0].minY, maxX = m_Paths[0].maxX, maxY = m_Paths[0].maxY;
    for (const path& p : m_Paths)
    {
        minX = std::min(minX, p.minX);
        minY = std::min(minY, p.minY);
        maxX = std::max(maxX, p.maxX);
        maxY = std::max(maxY, p.maxY);
    }
    bounds = Rectf(minX, minY, maxX - minX, maxY - minY);
    return true;
}

SpriteMeshGenerator::path SpriteMeshGenerator::GetOptimizedPath(size_t i) const
{
    path p = m_Paths[i];
    ProcessVertices(p.vertices);
    return p;
}

void SpriteMeshGenerator::Decompose(std::vector<Vector2f>& points, std::vector<int>& indices) const
{
    if (m_Paths.empty())
        return;
    profiler_begin(&gDecompose, nullptr);
    points.clear();
    indices.clear();
    std::vector<std::vector<Vector2f>> contours;
    contours.reserve(m_Paths.size());
    for (const path& p : m_Paths)
    {
        std::vector<vertex> copy = p.vertices;
        ProcessVertices(copy);
        if (copy.empty())
            continue;
        std::vector<Vector2f>& c = contours.emplace_back();
        c.reserve(copy.size());
        for (const vertex& v : copy)
            c.push_back(v.p);
    }
    TessellatedPolygon triangles;
    // On an error triangles stays empty, and so do points and indices.
    TessellateContours(contours, triangles);
    // The same tessellator vertex always lands on the same output point.
    std::vector<int> outputOf(triangles.vertices.size(), -1);
    for (int element : triangles.elements)
    {
        int& index = outputOf[size_t(element)];
        if (index < 0)
        {
            const Vector2f& q = triangles.vertices[size_t(element)];
            // Points within 1e-5 on both axes share one index. The merge runs before the rounding
            // below, so two points that round to the same pixel stay separate.
            for (size_t j = 0; j < points.size(); ++j)
                if (std::fabs(points[j].x - q.x) <= 1e-5f && std::fabs(points[j].y - q.y) <= 1e-5f)
                {
                    index = int(j);
                    break;
                }
            if (index < 0)
            {
                index = int(points.size());
                points.push_back(q);
            }
        }
        indices.push_back(index);
    }
    for (Vector2f& p : points)
        p = Vector2f(std::floor(p.x + 0.5f), std::floor(p.y + 0.5f));
    profiler_end();
}

void ProcessVertices(std::vector<SpriteMeshGenerator::vertex>& v)
{
    // Measures m to the segment from a to b, ends included, so a spike survives: (5, 0) between
    // (0, 0) and (10, 0) goes, but (12, 0) lies 2 past the end and stays.
    auto onSegment = [](const Vector2f& a, const Vector2f& m, const Vector2f& b) {
        const Vector2f ab = b - a, am = m - a;
        const float len2 = ab.x * ab.x + ab.y * ab.y;
        const float t = len2 > 0.0f ? (am.x * ab.x + am.y * ab.y) / len2 : 0.0f;
        Vector2f d;
        if (t <= 0.0f)
            d = am;
        else if (t >= 1.0f)
            d = m - b;
        else
            d = m - (a + ab * t);
        return Length(d) <= 1e-4f;
    };
    size_t i = 0;
    while (i + 2 < v.size())
    {
        if (onSegment(v[i].p, v[i + 1].p, v[i + 2].p))
            v.erase(v.begin() + std::ptrdiff_t(i + 1));
        else
            ++i;
    }
    // The loop above does not test the first and last points as middles; these two checks do,
    // across the seam.
    if (v.size() >= 3 && onSegment(v.back().p, v[0].p, v[1].p))
        v.erase(v.begin());
    if (v.size() >= 3 && onSegment(v[v.size() - 2].p, v.back().p, v[0].p))
        v.pop_back();
}

void SpriteMeshGenerator::path::opt(float outlineOffset)
{
    const int n = int(vertices.size());
    if (n < 3)
        return;
    std::vector<int> corners = {0};
    int runDirection = -1;
    unsigned seen = 0;
    for (int i = 0; i + 1 < n; ++i)
    {
        const Vector2f step = vertices[size_t(i) + 1].p - vertices[size_t(i)].p;
        const int d = RingIndex(step.x > 0.0f ? 1 : (step.x < 0.0f ? -1 : 0), step.y > 0.0f ? 1 : (step.y < 0.0f ? -1 : 0));
        if (d < 0)
            continue;
        if (runDirection < 0)
        {
            runDirection = d;
            seen = 1u << d;
            continue;
        }
        // A run may mix two directions that are neighbours on the ring, as a straight line drawn
        // in pixels does: right and diagonal steps stay together. A jump of two or more places on
        // the ring, or a third direction, starts a new run at point i.
        const bool bends = d != runDirection && d != (runDirection + 1) % 8 && d != (runDirection + 7) % 8;
        seen |= 1u << d;
        if (bends || std::popcount(seen) > 2)
        {
            corners.push_back(i);
            runDirection = d;
            seen = 1u << d;
        }
    }
    std::vector<vertex> fitted;
    for (size_t c = 0; c < corners.size(); ++c)
        fit(corners[c], corners[(c + 1) % corners.size()], fitted);
    vertices = std::move(fitted);
    if (vertices.size() < 3)
        return;
    // All normals are computed before any vertex moves, since dec reads the neighbours' positions.
    // They have length 1 or 0, so a vertex moves by at most outlineOffset along its bisector: a
    // positive offset grows solids and shrinks holes.
    for (int i = 0; i < int(vertices.size()); ++i)
        dec(i);
    for (vertex& v : vertices)
        v.p = v.p + v.n * outlineOffset;
}

void SpriteMeshGenerator::path::fit(int a, int b, std::vector<vertex>& out) const
{
    const int n = int(vertices.size());
    // Depth-first with an explicit stack, so that long runs cannot exhaust the call stack.
    std::vector<std::pair<int, int>> pending = {{a, b}};
    while (!pending.empty())
    {
        const auto [from, to] = pending.back();
        pending.pop_back();
        const int span = ((to - from) % n + n) % n;
        if (span <= 1)
        {
            out.push_back(vertices[size_t(to)]);
            continue;
        }
        const Vector2f& A = vertices[size_t(from)].p;
        const Vector2f& B = vertices[size_t(to)].p;
        float best = -1.0f;
        int farthest = from;
        for (int k = 1; k < span; ++k)
        {
            const int f = (from + k) % n;
            const Vector2f& F = vertices[size_t(f)].p;
            const float cross = std::fabs((F.x - A.x) * (B.y - A.y) - (F.y - A.y) * (B.x - A.x));
            if (cross > best)
            {
                best = cross;
                farthest = f;
            }
        }
        // cross divided by the longer axis extent is the deviation along the other axis, so this
        // accepts half a pixel. From (0, 0) to (10, 4) the limit is 5: (4, 2) gives 4 and passes,
        // (5, 3) gives 10 and splits the span.
        if (best <= std::max(std::fabs(B.x - A.x), std::fabs(B.y - A.y)) * 0.5f)
        {
            out.push_back(vertices[size_t(to)]);
            continue;
        }
        // The far half is pushed first so that the near half pops first and out stays in path
        // order.
        pending.push_back({farthest, to});
        pending.push_back({from, farthest});
    }
}

void SpriteMeshGenerator::path::dec(int i)
{
    if (vertices.size() < 3)
        return;
    const Vector2f& P = vertices[size_t(wrap(i - 1))].p;
    const Vector2f& X = vertices[size_t(i)].p;
    const Vector2f& N = vertices[size_t(wrap(i + 1))].p;
    const Vector2f e1 = X - P, e2 = N - X;
    const float l1 = Length(e1), l2 = Length(e2);
    Vector2f& normal = vertices[size_t(i)].n;
    // A vertex on top of a neighbour has no usable edge direction; its zero normal makes later
    // offsets leave it in place.
    if (l1 <= 1e-5f || l2 <= 1e-5f)
    {
        normal = Vector2f(0.0f, 0.0f);
        return;
    }
    const Vector2f sum = Vector2f(e1.y, -e1.x) / l1 + Vector2f(e2.y, -e2.x) / l2;
    const float ls = Length(sum);
    normal = ls > 1e-5f ? sum / ls : Vector2f(0.0f, 0.0f);
}

void SpriteMeshGenerator::path::inf(int i)
{
    if (vertices.size() < 3)
        return;
    const Vector2f& P = vertices[size_t(wrap(i - 1))].p;
    const Vector2f& X = vertices[size_t(i)].p;
    const Vector2f& N = vertices[size_t(wrap(i + 1))].p;
    // e is positive when X lies left of the line from P to N: a notch in the solid, turn 1. For
    // (0, 0), (1, 0), (1, 1) it is -1: a bulge, turn -1. An exactly straight vertex gets its side
    // from the direction of P to N, so it has a turn too.
    const float e = (X.x - P.x) * (P.y - N.y) + (X.y - P.y) * (N.x - P.x);
    const bool left = e > 0.0f || (e == 0.0f && (P.y - N.y < 0.0f || (P.y == N.y && N.x - P.x < 0.0f)));
    vertices[size_t(i)].turn = left ? 1 : -1;
}

void SpriteMeshGenerator::path::cve_cost(int i)
{
    const Vector2f& P = vertices[size_t(wrap(i - 1))].p;
    const Vector2f& X = vertices[size_t(i)].p;
    const Vector2f& N = vertices[size_t(wrap(i + 1))].p;
    vertex& v = vertices[size_t(i)];
    // Twice the area of the triangle P, X, N, which is what bridging a notch fills in. A cost of
    // -1 marks a vertex that select must not remove.
    const float d = (N.x - P.x) * (X.y - P.y) - (P.x - X.x) * (P.y - N.y);
    v.cost = d >= 0.0f ? d : -1.0f;
    v.offset = 0.0f;
}

void SpriteMeshGenerator::path::cvx_cost(int i)
{
    vertex& v = vertices[size_t(i)];
    v.cost = -1.0f;
    v.offset = 0.0f;
    if (vertices.size() < 5)
        return;
    const vertex& vp = vertices[size_t(wrap(i - 1))];
    const vertex& vn = vertices[size_t(wrap(i + 1))];
    const Vector2f& PP = vertices[size_t(wrap(i - 2))].p;
    const Vector2f& NN = vertices[size_t(wrap(i + 2))].p;
    const Vector2f& P = vp.p;
    const Vector2f& N = vn.p;
    const Vector2f& X = v.p;
    const Vector2f& nP = vp.n;
    const Vector2f& nN = vn.n;
    const float t = nP.x * nN.x + nP.y * nN.y;
    if (t < 0.0f || WithinUlps(t, 0.0f, 10) || WithinUlps(t, 1.0f, 10))
        return;
    // P and N slide by the same s along their normals until the line through them meets X, which
    // gives E * s * s - F * s + G = 0. For P (0, 0), X (2, -1), N (4, 0) with normals (-0.6, -0.8)
    // and (0.6, -0.8), E is -0.96, F 2 and G 4, so s is 1.25 and the new points are (-0.75, -1)
    // and (4.75, -1).
    const float E = nP.y * nN.x - nN.y * nP.x;
    const float F = nP.y * (P.x - N.x) - (P.y - N.y) * nP.x + (nN.x - nP.x) * (X.y - P.y) - (nN.y - nP.y) * (X.x - P.x);
    const float G = (P.x - N.x) * (X.y - P.y) - (P.y - N.y) * (X.x - P.x);
    float s;
    if (std::fabs(E) < 1e-5f)
    {
        if (std::fabs(F) <= 1e-5f)
            return;
        s = G / F;
    }
    else
    {
        const float D = F * F - 4.0f * E * G;
        if (D < 0.0f)
            return;
        const float root = std::sqrt(D);
        const float r1 = (F + root) * (0.5f / E);
        const float r2 = (F - root) * (0.5f / E);
        s = (r1 > 0.0f && r2 > 0.0f) ? std::min(r1, r2) : std::max(r1, r2);
    }
    if (s < 0.0f)
        return;
    v.offset = s;
    const Vector2f Pn = P + nP * s;
    const Vector2f Nn = N + nN * s;
    // Twice the area the chain PP, P', N', NN adds over PP, P, X, N, NN.
    v.cost = (N.y - Nn.y) * (NN.x - Nn.x) - (Nn.x - N.x) * (Nn.y - NN.y) + (Nn.x - X.x) * (N.y - X.y) -
             (X.y - Nn.y) * (X.x - N.x) + (X.x - Pn.x) * (P.y - Pn.y) - (Pn.x - P.x) * (Pn.y - X.y) +
             (Pn.x - PP.x) * (P.y - PP.y) - (PP.y - Pn.y) * (PP.x - P.x);
}

bool SpriteMeshGenerator::path::self_intersect(const Vector2f& A, const Vector2f& B) const
{
    const size_t n = vertices.size();
    for (size_t i = 1; i <= n; ++i)
    {
        const Vector2f& a = vertices[i - 1].p;
        const Vector2f& b = vertices[i % n].p;
        if (A == a || B == b || B == a || A == b)
            continue;
        const float q = (b.y - a.y) * (B.x - A.x) - (b.x - a.x) * (B.y - A.y);
        if (std::fabs(q) < 1e-5f)
            continue;
        const double ua = double((A.y - a.y) * (b.x - a.x) - (A.x - a.x) * (b.y - a.y)) / double(q);
        const double ub = double((B.x - A.x) * (A.y - a.y) - (A.x - a.x) * (B.y - A.y)) / double(q);
        if (ua >= 0.0 && ua <= 1.0 && ub >= 0.0 && ub <= 1.0)
            return true;
    }
    return false;
}

bool SpriteMeshGenerator::path::select()
{
    const int n = int(vertices.size());
    if (n < 5)
        return false;
    // Each failed attempt sets one cost to -1, so after n failures no candidate is left and the
    // result is false.
    for (int attempt = 0; attempt <= n; ++attempt)
    {
        int d = -1;
        float best = std::numeric_limits<float>::infinity();
        for (int i = 0; i < n; ++i)
        {
            const vertex& v = vertices[size_t(i)];
            // accumulatedCost carries what earlier removals next to this vertex cost, which
            // spreads the removals around the path.
            if (v.cost >= 0.0f && v.cost + v.accumulatedCost < best)
            {
                best = v.cost + v.accumulatedCost;
                d = i;
            }
        }
        if (d < 0)
            return false;
        vertex& X = vertices[size_t(d)];
        const int iP = wrap(d - 1), iN = wrap(d + 1), iPP = wrap(d - 2), iNN = wrap(d + 2);
        vertex& P = vertices[size_t(iP)];
        vertex& N = vertices[size_t(iN)];
        // Removing a bulge would cut into the solid, so its neighbours move out to cover it; a
        // notch is simply bridged by the line from P to N.
        if (X.turn == -1)
        {
            const Vector2f Pn = P.p + P.n * X.offset;
            const Vector2f Nn = N.p + N.n * X.offset;
            const Vector2f& PP = vertices[size_t(iPP)].p;
            const Vector2f& NN = vertices[size_t(iNN)].p;
            if (self_intersect(PP, Pn) || self_intersect(Pn, Nn) || self_intersect(Nn, NN))
            {
                X.cost = -1.0f;
                continue;
            }
            P.p = Pn;
            N.p = Nn;
            P.accumulatedCost += X.cost;
            N.accumulatedCost += X.cost;
            queue.insert(queue.end(), {iPP, iP, iN, iNN});
        }
        else
        {
            if (self_intersect(P.p, N.p))
            {
                X.cost = -1.0f;
                continue;
            }
            P.accumulatedCost += X.cost;
            N.accumulatedCost += X.cost;
            queue.insert(queue.end(), {d, iN});
        }
        vertices.erase(vertices.begin() + d);
        const int remaining = n - 1;
        for (int& q : queue)
        {
            // Keeps the queued indices valid after the erase: with d 3, indices 1, 2, 4, 5 become
            // 1, 2, 3, 4. The modulo turns an index now past the end into 0.
            if (q > d)
                --q;
            q %= remaining;
        }
        return true;
    }
    return false;
}

void SpriteMeshGenerator::path::simplifyByCost(int target)
{
    queue.clear();
    for (int i = 0; i < int(vertices.size()); ++i)
        queue.push_back(i);
    for (;;)
    {
        // All queued normals and turns come first: cvx_cost reads the normals of both neighbours,
        // which may be in the queue as well.
        for (int q : queue)
        {
            dec(q);
            inf(q);
        }
        for (int q : queue)
        {
            if (vertices[size_t(q)].turn == -1)
                cvx_cost(q);
            else
                cve_cost(q);
        }
        queue.clear();
        // The count is taken before select removes a vertex, so the path can end one below target:
        // with target 5, a path of 5 can still lose one. select refuses below 5, so 4 is the
        // floor.
        const int before = int(vertices.size());
        if (!select() || before <= target)
            break;
    }
    queue.clear();
}

void SpriteMeshGenerator::path::simplifyByFarthestPoints(int target)
{
    const std::vector<vertex>& v = straightened;
    const int n = int(v.size());
    auto distance2 = [&](int a, int b) {
        const Vector2f d = v[size_t(a)].p - v[size_t(b)].p;
        return d.x * d.x + d.y * d.y;
    };
    auto farthestFrom = [&](int from) {
        int best = 0;
        for (int i = 1; i < n; ++i)
            if (distance2(i, from) >= distance2(best, from))
                best = i;
        return best;
    };
    const int g = farthestFrom(0);
    const int h = farthestFrom(g);
    std::vector<bool> kept(size_t(n), false);
    kept[size_t(g)] = kept[size_t(h)] = true;
    int keptCount = g == h ? 1 : 2;
    // Spans as (vertices between the ends, start, end), longest first.
    std::priority_queue<std::pair<int, std::pair<int, int>>> spans;
    auto pushSpan = [&](int a, int b) {
        // Wraps around the seam: with n 10, between 8 and 3 lie 9, 0, 1 and 2, which makes 4.
        const int between = ((b - a) % n + n) % n - 1;
        if (between > 0)
            spans.push({between, {a, b}});
    };
    pushSpan(g, h);
    pushSpan(h, g);
    while (keptCount < target && !spans.empty())
    {
        // The span with the most vertices is split next, whatever its deviation, at the vertex
        // farthest from its chord. Only spans with a vertex between their ends are queued, so
        // there is one to pick.
        const auto [a, b] = spans.top().second;
        spans.pop();
        const Vector2f& A = v[size_t(a)].p;
        const Vector2f ab = v[size_t(b)].p - A;
        const float len2 = ab.x * ab.x + ab.y * ab.y;
        int best = -1;
        float bestDistance = -1.0f;
        for (int k = (a + 1) % n; k != b; k = (k + 1) % n)
        {
            const Vector2f am = v[size_t(k)].p - A;
            const float t = len2 > 0.0f ? std::clamp((am.x * ab.x + am.y * ab.y) / len2, 0.0f, 1.0f) : 0.0f;
            const float dist = Length(am - ab * t);
            if (dist >= bestDistance)
            {
                bestDistance = dist;
                best = k;
            }
        }
        kept[size_t(best)] = true;
        ++keptCount;
        pushSpan(a, best);
        pushSpan(best, b);
    }
    vertices.clear();
    for (int i = 0; i < n; ++i)
        if (kept[size_t(i)])
            vertices.push_back(v[size_t(i)]);
}

void SpriteMeshGenerator::path::simplify(float tolerance, int mode)
{
    vertices = straightened;
    const int n = int(vertices.size());
    if (n >= 5)
    {
        // Tolerance 0.75 on 20 vertices gives 5. Paths with fewer than 5 vertices are not thinned.
        const int target = int((1.0f - Clamp01(tolerance)) * float(n));
        if (mode == 1)
            simplifyByCost(std::max(target, 5));
        else
            simplifyByFarthestPoints(std::max(target, 4));
    }
    // simplifyByCost can push the vertices of a solid path outward past its bounds; those of a
    // hole move into the hole.
    if (mode == 1 && kind == '+')
        clip();
}

void SpriteMeshGenerator::path::clip()
{
    // Runs once per side, on the result of the side before. An edge coming in adds its crossing
    // and its end, an edge going out the crossing alone, and starting from the last vertex closes
    // the loop. A path wholly outside ends up empty, which Decompose skips.
    auto clipSide = [this](auto inside, auto crossing) {
        if (vertices.empty())
            return;
        std::vector<vertex> out;
        out.reserve(vertices.size() + 4);
        vertex prev = vertices.back();
        for (const vertex& cur : vertices)
        {
            const bool curIn = inside(cur.p), prevIn = inside(prev.p);
            if (curIn)
            {
                if (!prevIn)
                {
                    vertex c = cur;
                    c.p = crossing(prev.p, cur.p);
                    out.push_back(c);
                }
                out.push_back(cur);
            }
            else if (prevIn)
            {
                vertex c = cur;
                c.p = crossing(prev.p, cur.p);
                out.push_back(c);
            }
            prev = cur;
        }
        vertices = std::move(out);
    };
    auto atX = [](float x) {
        return [x](const Vector2f& a, const Vector2f& b) {
            // Called only when the ends lie on different sides of x, so the divisor is not zero.
            // From (-2, 0) to (2, 4) at x 0 this gives y 2.
            const double y = double(a.y) + (double(b.y) - a.y) * (double(x) - a.x) / (double(b.x) - a.x);
            return Vector2f(x, float(y));
        };
    };
    auto atY = [](float y) {
        return [y](const Vector2f& a, const Vector2f& b) {
            const double slope = (double(b.y) - a.y) / (double(b.x) - a.x);
            // A vertical edge has an infinite slope; it crosses at its own x.
            if (!std::isfinite(slope))
                return Vector2f(b.x, y);
            return Vector2f(float(double(a.x) + (double(y) - a.y) / slope), y);
        };
    };
    const float x0 = minX, x1 = maxX, y0 = minY, y1 = maxY;
    clipSide([x0](const Vector2f& p) { return p.x >= x0; }, atX(x0));
    clipSide([x1](const Vector2f& p) { return p.x <= x1; }, atX(x1));
    clipSide([y0](const Vector2f& p) { return p.y >= y0; }, atY(y0));
    clipSide([y1](const Vector2f& p) { return p.y <= y1; }, atY(y1));
}
