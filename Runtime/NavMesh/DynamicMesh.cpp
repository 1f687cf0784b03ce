/*
 * Holds convex polygons over a shared list of grid-snapped vertices and cuts convex hulls out of
 * them. Corners are welded through hashed chains, so equal points share an index. For each polygon
 * a hull meets, ClipPolys finds the part inside, covers the remainder with triangles, merges those
 * into larger convex pieces and appends them with the polygon's value. FindNeighbors comes last:
 * it renumbers the vertices but not the weld chains, so a mesh is Reset before it is built again.
 * Even const methods write to scratch members, so one mesh serves one thread at a time.
 */
#include "Runtime/NavMesh/DynamicMesh.h"

#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Profiler/Profiler.h"

#include <algorithm>
#include <limits>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The steps a carve runs per vertex, edge or cut are marked flatten: their
// helpers, the arrays' appends included, are compiled into them, which the
// compiler's own size limits leave out.

namespace
{
const ProfilerInformation gCreateSite("DynamicMesh.Create", kProfilerAI);
const ProfilerInformation gFindNeighborsSite("DynamicMesh.FindNeighbors", kProfilerAI);
const ProfilerInformation gClipPolysSite("DynamicMesh.ClipPolys", kProfilerAI);

// The least turn a corner of a merged polygon may have; it keeps out merges whose corners are
// nearly straight.
const float kMinMergedTurn = 0.01f;
// Marks a corner code as made by a hull plane, with the plane's index in the low seven bits.
// Without this bit the code is the index of an outer corner.
const std::uint8_t kPlaneCode = 0x80;

// The turn at v from p to c in the XZ plane.
float Turn(const Vector3f& p, const Vector3f& v, const Vector3f& c)
{
    // Twice the signed area of the triangle, with height ignored: p = (1,0,0), v at the origin and
    // c = (0,0,1) give 1, and swapping p and c gives -1. The merge accepts corners with a positive
    // turn.
    const Vector3f u = p - v;
    const Vector3f w = c - v;
    return u.x * w.z - u.z * w.x;
}

bool SamePoint(const Vector3f& a, const Vector3f& b)
{
    // Exact comparison is enough because welded points are multiples of the quantum. A zero equals
    // a negative zero, and a NaN equals nothing.
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
} // namespace

DynamicMesh::DynamicMesh(float tolerance)
{
    profiler_begin(&gCreateSite, nullptr);
    SetTolerance(tolerance);
    m_WeldBuckets.assign(kWeldBuckets, std::uint16_t(kNull));
    profiler_end();
}

void DynamicMesh::SetTolerance(float tolerance)
{
    // The reciprocal of the quantum is an integer, so grid points are exact multiples.
    // Saturated: a tiny or zero tolerance gives the finest grid an int holds,
    // a NaN or negative one the unit grid.
    const int steps = std::max(1, FloatToIntSaturated(1.0f / tolerance));
    // A tolerance of 0.3 gives 3 steps and a quantum of 1/3; a tolerance above 1 still gives one
    // step, so the quantum never exceeds 1.
    m_Quantum = 1.0f / float(steps);
    m_Steps = float(steps);
}

void DynamicMesh::Reset(float tolerance)
{
    profiler_begin(&gCreateSite, nullptr);
    SetTolerance(tolerance);
    m_Polygons.clear();
    m_Vertices.clear();
    m_Data.clear();
    // The chain and the bucket heads are emptied together with the vertices; a head left over
    // would lead a weld to an index of the earlier mesh.
    m_WeldChain.clear();
    m_WeldBuckets.assign(kWeldBuckets, std::uint16_t(kNull));
    m_Refused = false;
    profiler_end();
}

void DynamicMesh::Reserve(int vertexCount, int polygonCount)
{
    // Negative counts are taken as zero, since -1 cast to size_t would ask for a huge array. The
    // chain gets the vertex count and the data the polygon count, as each pair grows together.
    m_Vertices.reserve(size_t(std::max(0, vertexCount)));
    m_WeldChain.reserve(size_t(std::max(0, vertexCount)));
    m_Polygons.reserve(size_t(std::max(0, polygonCount)));
    m_Data.reserve(size_t(std::max(0, polygonCount)));
}

inline void DynamicMesh::SnapToGrid(const Vector3f& p, Vector3f& snapped, int& qx, int& qy, int& qz) const
{
#if defined(__SSE2__)
    // The three coordinates at once, each lane the same operations as the
    // scalar path below: one division instead of three, and floor as the
    // truncation stepped down below the value (values of 2^23 and more, and
    // NaN, are their own floor), keeping the sign of a zero.
    const __m128 quantum = _mm_set1_ps(m_Quantum);
    const __m128 signBit = _mm_set1_ps(-0.0f);
    // Adding a half before the floor rounds to the nearest step: at a quantum of 0.25, 0.3 becomes
    // 1.2 + 0.5 = 1.7, floor 1, so 0.25, and -0.3 becomes -0.7, floor -1, so -0.25. The fourth
    // lane is padding.
    const __m128 v = _mm_add_ps(_mm_div_ps(_mm_setr_ps(p.x, p.y, p.z, 0.0f), quantum), _mm_set1_ps(0.5f));
    const __m128 small = _mm_cmplt_ps(_mm_andnot_ps(signBit, v), _mm_set1_ps(8388608.0f));
    __m128 t = _mm_cvtepi32_ps(_mm_cvttps_epi32(v));
    // Truncation goes towards zero, so a negative value can land above itself: -1.3 truncates to
    // -1, which is greater, and the step down gives -2.
    t = _mm_sub_ps(t, _mm_and_ps(_mm_cmpgt_ps(t, v), _mm_set1_ps(1.0f)));
    t = _mm_or_ps(t, _mm_and_ps(v, signBit));
    const __m128 f = _mm_or_ps(_mm_and_ps(small, t), _mm_andnot_ps(small, v));
    alignas(16) float out[4];
    alignas(16) int grid[4];
    _mm_store_ps(out, _mm_mul_ps(quantum, f));
    _mm_store_si128(reinterpret_cast<__m128i*>(grid), _mm_cvttps_epi32(f));
    snapped = Vector3f(out[0], out[1], out[2]);
    qx = grid[0];
    qy = grid[1];
    qz = grid[2];
#else
    const float fx = std::floor(p.x / m_Quantum + 0.5f);
    const float fy = std::floor(p.y / m_Quantum + 0.5f);
    const float fz = std::floor(p.z / m_Quantum + 0.5f);
    snapped = Vector3f(m_Quantum * fx, m_Quantum * fy, m_Quantum * fz);
    qx = int(fx);
    qy = int(fy);
    qz = int(fz);
#endif
}

inline Vector3f DynamicMesh::Snapped(const Vector3f& p) const
{
    Vector3f snapped;
    int qx, qy, qz;
    SnapToGrid(p, snapped, qx, qy, qz);
    return snapped;
}

Vector3f DynamicMesh::Snap(const Vector3f& p) const
{
    return Snapped(p);
}

inline int DynamicMesh::Bucket(int qx, int qy, int qz)
{
    // Unsigned arithmetic, so negative coordinates and large products wrap in a defined way. Grid
    // point (1, 0, 2) gives 835 + 1598 = 2433, which the folding leaves unchanged.
    std::uint32_t h = 835u * std::uint32_t(qx) - 1983u * std::uint32_t(qy) + 799u * std::uint32_t(qz);
    // The high bits folded in: on a grid whose points are multiples of a
    // power of two (1 m cells at a quantum of 1/1024) the low twelve bits
    // alone name four buckets, and every weld walks a chain of most vertices.
    h ^= h >> 12;
    h ^= h >> 24;
    // The mask gives 0 to 4095, so there must be at least 4096 bucket heads.
    return int(h & 0xFFFu);
}

inline std::uint16_t DynamicMesh::AppendVertex(const Vector3f& snapped, int bucket)
{
    // 0xFFFF ends a weld chain, so it is never a vertex index.
    if (m_Vertices.size() >= size_t(kMaxVertices))
    {
        m_Refused = true;
        return std::uint16_t(kNull);
    }
    const std::uint16_t index = std::uint16_t(m_Vertices.size());
    // The chain runs beside the vertex list: entry v is written as v is added.
    m_WeldChain.push_back(m_WeldBuckets[size_t(bucket)]);
    // The new vertex becomes the head and its chain entry leads on to the older ones. A full mesh
    // has returned before this, so neither list grows without the other.
    m_WeldBuckets[size_t(bucket)] = index;
    m_Vertices.push_back(snapped);
    return index;
}

// Appends without looking for an equal vertex, so indices follow the order of the calls. The
// vertex still joins its chain, and later welds can find it. False means the mesh is full.
[[gnu::flatten]] bool DynamicMesh::AddVertex(const Vector3f& position)
{
    Vector3f snapped;
    int qx, qy, qz;
    SnapToGrid(position, snapped, qx, qy, qz);
    return AppendVertex(snapped, Bucket(qx, qy, qz)) != kNull;
}

// Gives the index of an equal vertex where there is one, else of a new one, and kNull when a new
// one is needed and the mesh is full.
std::uint16_t DynamicMesh::AddVertexChecked(const Vector3f& position)
{
    return Weld(position);
}

inline bool DynamicMesh::GridOfSnapped(const Vector3f& p, int& qx, int& qy, int& qz) const
{
#if defined(__SSE2__)
    // A guess at the grid point, by multiplication. When the quantum times it
    // gives back the point's bits and it lies within 2^21 steps, snapping the
    // point divides to within a quarter step of it and rounds to it, so the
    // snap is the point itself on that grid point.
    const __m128 point = _mm_setr_ps(p.x, p.y, p.z, 0.0f);
    // The conversion rounds, so a product a hair off an integer still lands on it. The comparison
    // below is by bits, so a negative zero does not match and takes the full snap instead.
    const __m128i grid = _mm_cvtps_epi32(_mm_mul_ps(point, _mm_set1_ps(m_Steps)));
    const __m128 back = _mm_mul_ps(_mm_set1_ps(m_Quantum), _mm_cvtepi32_ps(grid));
    const __m128i same = _mm_cmpeq_epi32(_mm_castps_si128(back), _mm_castps_si128(point));
    const __m128i limit = _mm_set1_epi32(1 << 21);
    const __m128i far =
        _mm_or_si128(_mm_cmpgt_epi32(grid, limit), _mm_cmplt_epi32(grid, _mm_sub_epi32(_mm_setzero_si128(), limit)));
    // All sixteen bytes must be set: each lane gave its bits back and none lies beyond the limit.
    if (_mm_movemask_epi8(_mm_andnot_si128(far, same)) != 0xFFFF)
        return false;
    alignas(16) int out[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(out), grid);
    qx = out[0];
    qy = out[1];
    qz = out[2];
    return true;
#else
    (void)p;
    (void)qx;
    (void)qy;
    (void)qz;
    // Without SSE2 the shortcut is never taken, and WeldSnapped does the full snap.
    return false;
#endif
}

// For points expected to be on the grid already: when that is confirmed the division is saved, and
// otherwise the point is snapped as in Weld.
inline std::uint16_t DynamicMesh::WeldSnapped(const Vector3f& position)
{
    int qx, qy, qz;
    if (!GridOfSnapped(position, qx, qy, qz))
        return Weld(position);
    return WeldAt(position, Bucket(qx, qy, qz));
}

inline std::uint16_t DynamicMesh::WeldAt(const Vector3f& snapped, int bucket)
{
    // Different grid points can share a bucket, so each candidate is compared by position. The
    // size test keeps the index within the vertex list.
    for (std::uint16_t v = m_WeldBuckets[size_t(bucket)]; v != kNull && v < m_Vertices.size(); v = m_WeldChain[v])
        if (SamePoint(m_Vertices[v], snapped))
            return v;
    return AppendVertex(snapped, bucket);
}

inline std::uint16_t DynamicMesh::Weld(const Vector3f& position)
{
    Vector3f snapped;
    int qx, qy, qz;
    SnapToGrid(position, snapped, qx, qy, qz);
    return WeldAt(snapped, Bucket(qx, qy, qz));
}

[[gnu::flatten]] bool DynamicMesh::AddPolygon(const std::uint16_t* indices, const int& value, int count)
{
    // Both checks come before anything is stored, so a refused polygon leaves m_Polygons and
    // m_Data equally long.
    if (count < 0 || count > kMaxPolyVertices)
    {
        m_Refused = true;
        return false;
    }
    for (int i = 0; i < count; ++i)
        if (indices[i] >= m_Vertices.size())
        {
            m_Refused = true;
            return false;
        }
    // Filled where it is stored: a record assembled from 16-bit writes and
    // then copied as a whole waits for those writes to land.
    m_Polygons.emplace_back();
    Poly& poly = m_Polygons.back();
    for (int i = 0; i < count; ++i)
        poly.m_VertexIDs[i] = indices[i];
    poly.m_VertexCount = std::uint8_t(count);
    m_Data.push_back(value);
    return true;
}

bool DynamicMesh::AddPolygon(const Polygon& positions, const int& value)
{
    return AddPolygon(positions, value, 0);
}

bool DynamicMesh::AddPolygon(const Polygon& positions, const int& value, unsigned status)
{
    if (positions.size() > size_t(kMaxPolyVertices))
    {
        m_Refused = true;
        return false;
    }
    const Poly poly = CreatePolygon(positions, status);
    // A corner is kNull when the mesh was full. The polygon is then not stored, while the corners
    // already welded stay in the vertex list.
    for (int i = 0; i < poly.m_VertexCount; ++i)
        if (poly.m_VertexIDs[i] == kNull)
            return false;
    m_Polygons.push_back(poly);
    m_Data.push_back(value);
    return true;
}

DynamicMesh::Poly DynamicMesh::CreatePolygon(const Polygon& positions, unsigned status)
{
    // The count is cut to what a Poly can hold; AddPolygon has already refused longer input before
    // it gets here.
    return WeldPolygon(positions.data(), std::min(int(positions.size()), int(kMaxPolyVertices)), status);
}

inline DynamicMesh::Poly DynamicMesh::WeldPolygon(const Vector3f* positions, int count, unsigned status)
{
    Poly poly = {};
    for (int i = 0; i < count; ++i)
        poly.m_VertexIDs[i] = Weld(positions[i]);
    poly.m_VertexCount = std::uint8_t(count);
    poly.m_Status = std::uint8_t(status & 0xFF);
    return poly;
}

[[gnu::flatten]] bool DynamicMesh::AddPiece(const Piece& piece, int value)
{
    // As `AddPolygon` with status 1; a piece never has more than six vertices,
    // and its corners are grid points already (stored or snapped). Filled
    // where it is stored (as in `AddPolygon`), and taken back when a corner
    // found the mesh full; welding appends vertices only.
    m_Polygons.emplace_back();
    Poly& poly = m_Polygons.back();
    bool complete = true;
    for (int i = 0; i < piece.count; ++i)
    {
        poly.m_VertexIDs[i] = WeldSnapped(piece.v[i]);
        complete = complete && poly.m_VertexIDs[i] != kNull;
    }
    poly.m_VertexCount = std::uint8_t(piece.count);
    poly.m_Status = 1;
    // The value is pushed for a kept polygon alone, so the two lists stay paired. AppendVertex has
    // already set m_Refused.
    if (!complete)
    {
        m_Polygons.pop_back();
        return false;
    }
    m_Data.push_back(value);
    return true;
}

void DynamicMesh::RemovePolygonUnordered(int index)
{
    // The last polygon fills the hole, so its index changes: removing 2 of 5 moves polygon 4 to
    // place 2, and a caller that is looping must look at place 2 again. The index must be valid.
    m_Polygons[size_t(index)] = m_Polygons.back();
    m_Data[size_t(index)] = m_Data.back();
    m_Polygons.pop_back();
    m_Data.pop_back();
}

void DynamicMesh::FromPoly(Polygon& out, const Poly& poly) const
{
    out.resize(poly.m_VertexCount);
    for (int i = 0; i < poly.m_VertexCount; ++i)
        out[size_t(i)] = m_Vertices[poly.m_VertexIDs[i]];
}

// Returns 1 when the polygon lies wholly outside the plane and -1 when it is kept as it is; in
// both cases out is not written. With 0, out holds the part on the inner side and codes has been
// replaced to match it.
int DynamicMesh::SplitPoly(Polygon& out, const Polygon& in, const Plane& plane, std::vector<std::uint8_t>& codes,
                           int planeIndex) const
{
    const int count = int(in.size());
    std::vector<float>& distances = m_Distances;
    distances.resize(static_cast<size_t>(count));
    float smallest = 0.0f, largest = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        float d = plane.GetDistanceToPoint(in[size_t(i)]);
        // Corners within a quantum count as lying on the plane; otherwise cuts would leave slivers
        // thinner than a grid step.
        if (std::fabs(d) < m_Quantum)
            d = 0.0f;
        distances[size_t(i)] = d;
        smallest = i == 0 ? d : std::min(smallest, d);
        largest = i == 0 ? d : std::max(largest, d);
    }
    if (largest < 0.0f)
        return -1;
    if (smallest > 0.0f)
        return 1;
    // A single corner that gets here has distance 0, so it lies on the plane and is kept.
    if (count == 1)
        return -1;
    SplitPolyInternal(count, distances.data(), out, in, codes, planeIndex);
    return 0;
}

// Walks the edges and keeps corners at distance 0 or less. A code describes the edge that ends at
// its corner: the outer edge it runs along, or the plane that made it. A polygon that touches the
// plane from outside with one corner comes out as that single corner.
[[gnu::flatten]] void DynamicMesh::SplitPolyInternal(int count, const float* distances, Polygon& out, const Polygon& in,
                                                     std::vector<std::uint8_t>& codes, int planeIndex) const
{
    const std::uint8_t planeCode = std::uint8_t(kPlaneCode | (planeIndex & 0x7F));
    std::vector<std::uint8_t>& newCodes = m_NewCodes;
    newCodes.clear();
    out.clear();
    int previous = count - 1;
    for (int current = 0; current < count; previous = current++)
    {
        const float dp = distances[previous];
        const float dc = distances[current];
        const Vector3f& vp = in[size_t(previous)];
        const Vector3f& vc = in[size_t(current)];
        if (dc < 0.0f && dp > 0.0f)
        {
            // Here and in the other branch t weighs the outside corner: distances -1 and 3 give t
            // = 0.25, a quarter of the way out from the inside corner. Neighbours walk a shared
            // edge in opposite directions, and this way both get the same point.
            const float t = -dc / (dp - dc);
            out.push_back(vp * t + vc * (1.0f - t));
            newCodes.push_back(planeCode);
        }
        else if (dc > 0.0f && dp < 0.0f)
        {
            const float t = -dp / (dc - dp);
            out.push_back(vp * (1.0f - t) + vc * t);
            // The new corner ends a shortened stretch of the edge that led to the current corner,
            // so it takes that corner's code.
            newCodes.push_back(codes[size_t(current)]);
        }
        if (dc <= 0.0f)
        {
            out.push_back(vc);
            // Coming from outside to a corner on the plane, the edge that ends here in the result
            // runs along the plane, so the old code no longer fits.
            newCodes.push_back(dp > 0.0f && dc == 0.0f ? planeCode : codes[size_t(current)]);
        }
    }
    codes.swap(newCodes);
}

void DynamicMesh::Intersection(Polygon& poly, const Hull& hull, Polygon& scratch, std::vector<std::uint8_t>& codes) const
{
    IntersectionWithPlanes(poly, hull, nullptr, int(hull.size()), scratch, codes);
}

// Clips poly in place by the listed planes, or by the first planeCount planes when the list is
// null. On return codes has one entry per corner, and an empty poly means that nothing lies inside
// the hull.
void DynamicMesh::IntersectionWithPlanes(Polygon& poly, const Hull& hull, const int* planes, int planeCount, Polygon& scratch,
                                         std::vector<std::uint8_t>& codes) const
{
    codes.resize(poly.size());
    for (size_t i = 0; i < poly.size(); ++i)
        codes[i] = std::uint8_t(i);
    for (int p = 0; p < planeCount; ++p)
    {
        // The code stores the plane's index in the hull, not its place in the list, because
        // SubtractInto looks the plane up by it.
        const int k = planes != nullptr ? planes[p] : p;
        const int side = SplitPoly(scratch, poly, hull[size_t(k)], codes, k);
        if (side == 1)
        {
            poly.clear();
            codes.clear();
            return;
        }
        if (side == 0)
            poly.swap(scratch);
    }
}

inline bool DynamicMesh::IsDegenerate(const Polygon& t) const
{
    // Tests the first three corners in 3D, so a triangle that is upright in XZ still has area;
    // only an exact zero counts.
    return SqrMagnitude(Cross(t[1] - t[0], t[2] - t[0])) == 0.0f;
}

void DynamicMesh::Subtract(PolygonContainer& result, const Polygon& outer, const Polygon& inner, Polygon& triangle,
                           const std::vector<std::uint8_t>& innerCodes, const Hull& hull) const
{
    SubtractInto(result, outer, inner, triangle, innerCodes, hull);
}

// Covers outer minus inner with triangles. Each inner edge made by a hull plane gets a triangle to
// the outer corner farthest beyond that plane; fans around the inner corners then fill what is
// left along the outer edges. The result's earlier content is dropped first.
template<class Output>
void DynamicMesh::SubtractInto(Output& result, const Polygon& outer, const Polygon& inner, Polygon& triangle,
                               const std::vector<std::uint8_t>& innerCodes, const Hull& hull) const
{
    RecyclePolygons(result);
    triangle.resize(3);
    const int n = int(outer.size());
    const int h = int(inner.size());
    if (n < 3 || h == 0)
        return;
    // Entry m stands for the outer edge from m - 1 to m, set once that edge needs no further
    // triangle. Edges that inner still runs along are set from the start.
    std::vector<std::uint8_t>& covered = m_Covered;
    covered.assign(size_t(n), 0);
    for (int i = 0; i < h; ++i)
        if ((innerCodes[size_t(i)] & kPlaneCode) == 0 && innerCodes[size_t(i)] < n)
            covered[innerCodes[size_t(i)]] = 1;

    // The hull meets the polygon in a single point: the triangles fan out from it, and outer edges
    // in line with the point give no area and are skipped.
    if (h == 1)
    {
        for (int k = 0; k < n; ++k)
        {
            if (covered[size_t(k)])
                continue;
            triangle[0] = inner[0];
            triangle[1] = outer[size_t(k)];
            triangle[2] = outer[size_t(k + 1 == n ? 0 : k + 1)];
            if (IsDegenerate(triangle))
                continue;
            // Tested again after snapping, because rounding can flatten a thin triangle. In
            // ClipPolys the outer corners are stored vertices, already on the grid, so the inner
            // ones alone are snapped.
            triangle[0] = Snapped(triangle[0]);
            if (!IsDegenerate(triangle))
                AppendPolygon(result, triangle);
        }
        return;
    }

    std::vector<int>& farBefore = m_FarBefore;
    std::vector<int>& farAfter = m_FarAfter;
    farBefore.assign(size_t(h), -1);
    farAfter.assign(size_t(h), -1);
    for (int i = 0; i < h; ++i)
    {
        const std::uint8_t code = innerCodes[size_t(i)];
        // The edge ending at this corner runs along an outer edge, so nothing lies beyond it to
        // cover.
        if ((code & kPlaneCode) == 0 || size_t(code & 0x7F) >= hull.size())
            continue;
        const int j = i == 0 ? h - 1 : i - 1;
        const Plane& plane = hull[code & 0x7F];
        int best = -1;
        float bestDistance = 0.0f;
        for (int k = 0; k < n; ++k)
        {
            const float d = plane.GetDistanceToPoint(outer[size_t(k)]);
            // On a tie the first corner wins. With the square (0,0), (0,2), (2,2), (2,0) in XZ cut
            // at x = 1, corners 2 and 3 are both 1 beyond the plane and corner 2 is taken.
            if (d > 0.0f && (best < 0 || d > bestDistance))
            {
                best = k;
                bestDistance = d;
            }
        }
        if (best < 0)
            continue;
        // Recorded for both ends of the inner edge, before the area test, so the fans know their
        // limits even when this triangle is left out.
        farBefore[size_t(i)] = best;
        farAfter[size_t(j)] = best;
        // The inner edge is taken backwards, from i to j, which gives the triangle the winding of
        // outer. In the square above it is (1,0), (1,2), (2,2).
        triangle[0] = inner[size_t(i)];
        triangle[1] = inner[size_t(j)];
        triangle[2] = outer[size_t(best)];
        if (IsDegenerate(triangle))
            continue;
        triangle[0] = Snapped(triangle[0]);
        triangle[1] = Snapped(triangle[1]);
        if (!IsDegenerate(triangle))
            AppendPolygon(result, triangle);
    }

    for (int i = 0; i < h; ++i)
    {
        const int before = farBefore[size_t(i)];
        const int after = farAfter[size_t(i)];
        // Equal far corners mean that the triangles on both sides of this inner corner meet along
        // one line, with no gap between them.
        if (before != -1 && before != after)
        {
            int c = before;
            for (;;)
            {
                // Goes forward from the far corner. In the square above the fan at (1,0) adds
                // (1,0), (2,2), (2,0) over edge 3, then stops because edge 0 is covered.
                const int m = c + 1 == n ? 0 : c + 1;
                if (covered[size_t(m)])
                    break;
                triangle[0] = inner[size_t(i)];
                triangle[1] = outer[size_t(c)];
                triangle[2] = outer[size_t(m)];
                if (IsDegenerate(triangle))
                    break;
                triangle[0] = Snapped(triangle[0]);
                if (IsDegenerate(triangle))
                    break;
                AppendPolygon(result, triangle);
                // Marking the edge keeps another fan from covering it twice. Each round uses up an
                // edge, so the loop ends.
                covered[size_t(m)] = 1;
                c = m;
                if (m == after)
                    break;
            }
        }
        if (after != -1 && after != before)
        {
            int c = after;
            for (;;)
            {
                // The same fan going backwards: the edge now runs from m to c, so c is the entry
                // to test and to mark.
                const int m = c == 0 ? n - 1 : c - 1;
                if (covered[size_t(c)])
                    break;
                triangle[0] = inner[size_t(i)];
                triangle[1] = outer[size_t(m)];
                triangle[2] = outer[size_t(c)];
                if (IsDegenerate(triangle))
                    break;
                triangle[0] = Snapped(triangle[0]);
                if (IsDegenerate(triangle))
                    break;
                AppendPolygon(result, triangle);
                covered[size_t(c)] = 1;
                c = m;
                if (m == before)
                    break;
            }
        }
    }
}

bool DynamicMesh::MergePolygons(Polygon& merged, const Polygon& a, const Polygon& b) const
{
    return MergePair(merged, a, b);
}

// Joins a and b over the first shared edge found, provided that the result is convex and not too
// large. After a false return merged may hold a rejected polygon, so callers use it on true alone.
template<class P>
bool DynamicMesh::MergePair(P& merged, const P& a, const P& b) const
{
    merged.clear();
    const int na = int(a.size());
    const int nb = int(b.size());
    // The two shared corners are counted once, so two triangles give 3 + 3 - 2 = 4 corners.
    if (na <= 2 || nb <= 2 || na + nb - 2 > kMaxPolyVertices)
        return false;
    // The shared edge: a's i -> i + 1 running back along b's j -> j + 1.
    int ea = -1, eb = -1;
    for (int i = 0; i < na && ea < 0; ++i)
    {
        const Vector3f& a0 = a[size_t(i)];
        const Vector3f& a1 = a[size_t(i + 1 == na ? 0 : i + 1)];
        // Polygons of one winding walk a shared edge in opposite directions, hence the crossed
        // comparison.
        for (int j = 0; j < nb; ++j)
            if (SamePoint(a0, b[size_t(j + 1 == nb ? 0 : j + 1)]) && SamePoint(a1, b[size_t(j)]))
            {
                ea = i;
                eb = j;
                break;
            }
    }
    if (ea < 0)
        return false;
    // Every index below lies in [-1, 2n): one wrap each way is enough (no division).
    auto A = [&](int k) -> const Vector3f& { return a[size_t(k < 0 ? k + na : k >= na ? k - na : k)]; };
    auto B = [&](int k) -> const Vector3f& { return b[size_t(k < 0 ? k + nb : k >= nb ? k - nb : k)]; };
    // The two corners where the outlines join are tested before anything is copied. Written as a
    // negated greater-than, the test also turns down a NaN.
    if (!(Turn(A(ea - 1), A(ea), B(eb + 2)) > 0.0f) || !(Turn(B(eb - 1), A(ea + 1), A(ea + 2)) > 0.0f))
        return false;
    const int n = na + nb - 2;
    merged.resize(size_t(n));
    // Starting one past the shared edge's first corner leaves that corner to b, while b's loop
    // leaves out the other one. The square's triangles (1,0), (1,2), (2,2) and (1,0), (2,2), (2,0)
    // become (1,0), (1,2), (2,2), (2,0).
    for (int k = 1; k < na; ++k)
        merged[size_t(k - 1)] = A(ea + k);
    for (int k = 1; k < nb; ++k)
        merged[size_t(na - 2 + k)] = B(eb + k);
    for (int k = 0; k < n; ++k)
        if (!(Turn(merged[size_t(k == 0 ? n - 1 : k - 1)], merged[size_t(k)], merged[size_t(k + 1 == n ? 0 : k + 1)]) >
              kMinMergedTurn))
            return false;
    return true;
}

void DynamicMesh::RecyclePolygons(PolygonContainer& polygons) const
{
    // The corner arrays move to the spare list, where AppendPolygon picks them up again and saves
    // allocations.
    for (Polygon& polygon : polygons)
        m_SparePolygons.push_back(std::move(polygon));
    polygons.clear();
}

void DynamicMesh::AppendPolygon(PolygonContainer& polygons, const Polygon& polygon) const
{
    if (m_SparePolygons.empty())
    {
        polygons.push_back(polygon);
        return;
    }
    polygons.push_back(std::move(m_SparePolygons.back()));
    m_SparePolygons.pop_back();
    polygons.back().assign(polygon.begin(), polygon.end());
}

void DynamicMesh::MergePolygons(PolygonContainer& polygons) const
{
    MergeList(polygons, m_Merged, m_MergeCurrent);
}

template<class List, class P>
void DynamicMesh::MergeList(List& polygons, P& merged, P& current) const
{
    for (size_t i = 0; i < polygons.size(); ++i)
    {
        current.assign(polygons[i].begin(), polygons[i].end());
        // Going down from the end, erasing j shifts entries that were already visited and none
        // still to come. Polygons passed over before a merge are not tried again with the grown
        // one in this round.
        for (size_t j = polygons.size() - 1; j > i; --j)
        {
            if (MergePair(merged, current, polygons[j]))
            {
                current.swap(merged);
                ErasePolygon(polygons, j);
            }
        }
        polygons[i].assign(current.begin(), current.end());
    }
}

void DynamicMesh::ErasePolygon(PolygonContainer& polygons, size_t j) const
{
    // Erased in order; its array kept for later pieces.
    std::rotate(polygons.begin() + std::ptrdiff_t(j), polygons.begin() + std::ptrdiff_t(j) + 1, polygons.end());
    m_SparePolygons.push_back(std::move(polygons.back()));
    polygons.pop_back();
}

// These overloads let SubtractInto and MergeList run on a PieceList just as on a PolygonContainer,
// without the spare arrays.
void DynamicMesh::ErasePolygon(PieceList& pieces, size_t j)
{
    pieces.erase(pieces.begin() + std::ptrdiff_t(j));
}

void DynamicMesh::RecyclePolygons(PieceList& pieces)
{
    pieces.clear();
}

void DynamicMesh::AppendPolygon(PieceList& pieces, const Polygon& triangle)
{
    pieces.emplace_back();
    pieces.back().assign(triangle.data(), triangle.data() + triangle.size());
}

void DynamicMesh::MergePolygons()
{
    Polygon current, other, merged;
    for (size_t i = 0; i < m_Polygons.size(); ++i)
    {
        FromPoly(current, m_Polygons[i]);
        for (size_t j = m_Polygons.size() - 1; j > i; --j)
        {
            // Polygons with different values stay apart even where their outlines would merge.
            if (m_Data[j] != m_Data[i])
                continue;
            FromPoly(other, m_Polygons[j]);
            if (MergePolygons(merged, current, other))
            {
                current.swap(merged);
                m_Polygons.erase(m_Polygons.begin() + std::ptrdiff_t(j));
                m_Data.erase(m_Data.begin() + std::ptrdiff_t(j));
            }
            // A full polygon can take no more, as each merge adds at least one corner.
            if (current.size() == size_t(kMaxPolyVertices))
                break;
        }
        // Every polygon is rebuilt here, merged or not, with status 1 and no neighbours, so this
        // step belongs before FindNeighbors.
        m_Polygons[i] = CreatePolygon(current, 1);
    }
}

// Works in two passes: the first records each edge that a polygon walks from lower to higher
// vertex index, the second finds the polygon that walks it the other way. This needs one winding
// throughout; an edge walked just from high to low gets no record.
[[gnu::flatten]] void DynamicMesh::BuildEdgeConnections(std::vector<Edge>& edges) const
{
    edges.clear();
    edges.reserve(m_Polygons.size() * kMaxPolyVertices);
    // Edge and vertex counts of a carved tile stay far below the 16-bit
    // stored indices; the chains themselves are wide so nothing wraps.
    std::vector<int>& firstEdge = m_FirstEdge;
    std::vector<int>& nextEdge = m_NextEdge;
    firstEdge.assign(m_Vertices.size(), -1);
    nextEdge.assign(m_Polygons.size() * kMaxPolyVertices, -1);
    for (size_t p = 0; p < m_Polygons.size(); ++p)
    {
        const Poly& poly = m_Polygons[p];
        const int n = poly.m_VertexCount;
        // Starts with the closing edge, from the last corner to the first; an edge is numbered by
        // the corner it starts from.
        for (int k = 0, previous = n - 1; k < n; previous = k++)
        {
            const std::uint16_t start = poly.m_VertexIDs[previous];
            const std::uint16_t end = poly.m_VertexIDs[k];
            if (start < end)
            {
                Edge edge;
                edge.m_Vertex[0] = start;
                edge.m_Vertex[1] = end;
                edge.m_Poly[0] = std::uint16_t(p);
                edge.m_Poly[1] = std::uint16_t(kNull);
                edge.m_PolyEdge[0] = std::uint16_t(previous);
                edge.m_PolyEdge[1] = std::uint16_t(kNull);
                // Each chain hangs on the edge's lower vertex, with the newest edge in front.
                nextEdge[edges.size()] = firstEdge[start];
                firstEdge[start] = int(edges.size());
                edges.push_back(edge);
            }
        }
    }
    for (size_t p = 0; p < m_Polygons.size(); ++p)
    {
        const Poly& poly = m_Polygons[p];
        const int n = poly.m_VertexCount;
        for (int k = 0, previous = n - 1; k < n; previous = k++)
        {
            const std::uint16_t start = poly.m_VertexIDs[previous];
            const std::uint16_t end = poly.m_VertexIDs[k];
            if (start <= end)
                continue;
            // Here end is the lower index, so its chain holds the record. If polygon 0 walks 3 to
            // 7 and polygon 4 walks 7 to 3, the record made for polygon 0 gets 4 as its second
            // polygon.
            for (int e = firstEdge[end]; e != -1; e = nextEdge[size_t(e)])
            {
                Edge& edge = edges[size_t(e)];
                if (edge.m_Vertex[1] == start && edge.m_Vertex[0] == end)
                {
                    edge.m_Poly[1] = std::uint16_t(p);
                    edge.m_PolyEdge[1] = std::uint16_t(previous);
                    break;
                }
            }
        }
    }
}

void DynamicMesh::ConnectPolygons()
{
    std::vector<Edge>& edges = m_Edges;
    BuildEdgeConnections(edges);
    for (const Edge& edge : edges)
    {
        // An edge with one polygon is a border, and its neighbour entry stays as it was.
        if (edge.m_PolyEdge[1] == kNull)
            continue;
        // Stored plus one, so that 0 can mean no neighbour: linking polygons 0 and 4 writes 5 into
        // the first and 1 into the second.
        m_Polygons[edge.m_Poly[0]].m_Neighbours[edge.m_PolyEdge[0]] = std::uint16_t(edge.m_Poly[1] + 1);
        m_Polygons[edge.m_Poly[1]].m_Neighbours[edge.m_PolyEdge[1]] = std::uint16_t(edge.m_Poly[0] + 1);
    }
}

[[gnu::flatten]] void DynamicMesh::RemoveUnusedVertices()
{
    std::vector<int>& remap = m_Remap;
    remap.assign(m_Vertices.size(), -1);
    std::vector<Vector3f>& used = m_UsedVertices;
    used.clear();
    used.reserve(m_Vertices.size());
    for (Poly& poly : m_Polygons)
        for (int i = 0; i < poly.m_VertexCount; ++i)
        {
            // New indices follow first use: with five vertices and one polygon (4, 1, 2), 4
            // becomes 0, 1 stays 1, 2 stays 2, and vertices 0 and 3 are dropped.
            int& index = remap[poly.m_VertexIDs[i]];
            if (index < 0)
            {
                index = int(used.size());
                used.push_back(m_Vertices[poly.m_VertexIDs[i]]);
            }
            poly.m_VertexIDs[i] = std::uint16_t(index);
        }
    m_Vertices.swap(used);
}

void DynamicMesh::FindNeighbors()
{
    // Edges and neighbour entries hold polygon indices (plus one) in 16 bits:
    // past them the links would name other polygons. Such a mesh is refused.
    if (m_Polygons.size() >= size_t(kNull))
    {
        m_Refused = true;
        return;
    }
    profiler_begin(&gFindNeighborsSite, nullptr);
    // Done first, so the edge table is sized for the vertices still in use.
    RemoveUnusedVertices();
    ConnectPolygons();
    profiler_end();
}

namespace
{
// A box holding everything inside a hull, as far as its planes tell cheaply:
// axis-aligned planes bound their axis, and three opposite pairs first (the
// carve hulls' turned box) bound the parallelepiped's corners. Unbounded
// axes stay infinite.
void HullBounds(const DynamicMesh::Hull& hull, Vector3f& lo, Vector3f& hi)
{
    const float inf = std::numeric_limits<float>::infinity();
    lo = Vector3f(-inf, -inf, -inf);
    hi = Vector3f(inf, inf, inf);
    if (hull.size() >= 6)
    {
        bool paired = true;
        // Planes 0 and 1, 2 and 3, 4 and 5 must face exactly opposite ways for the corner formula
        // to apply.
        for (int k = 0; k < 3; ++k)
            paired = paired && hull[size_t(2 * k)].GetNormal() == -hull[size_t(2 * k + 1)].GetNormal();
        const Vector3f& n0 = hull[0].GetNormal();
        const Vector3f& n1 = hull[2].GetNormal();
        const Vector3f& n2 = hull[4].GetNormal();
        const Vector3f c12 = Cross(n1, n2), c20 = Cross(n2, n0), c01 = Cross(n0, n1);
        const float det = Dot(n0, c12);
        // A determinant near zero means that the three normals nearly share a plane, and dividing
        // by it would throw the corners far off.
        if (paired && std::fabs(det) > 1e-3f)
        {
            Vector3f cornerLo(inf, inf, inf), cornerHi(-inf, -inf, -inf);
            // Planes n . p + d = 0: the corner solves n_k . p = -d_k. Each
            // plane's term is the same for the four corners on it.
            const Vector3f term0[2] = {c12 * -hull[0].distance, c12 * (-hull[1].distance * -1.0f)};
            // The second plane of a pair has the normal -n, so written for n its equation is n . p
            // = +d, which is where the factor -1 comes from.
            const Vector3f term1[2] = {c20 * -hull[2].distance, c20 * (-hull[3].distance * -1.0f)};
            const Vector3f term2[2] = {c01 * -hull[4].distance, c01 * (-hull[5].distance * -1.0f)};
            for (int corner = 0; corner < 8; ++corner)
            {
                // The bits of the corner number choose the plane of each pair: corner 5 is binary
                // 101 and takes the second, first and second.
                const Vector3f p = (term0[corner & 1] + term1[(corner >> 1) & 1] + term2[(corner >> 2) & 1]) / det;
                cornerLo = Vector3f(std::min(cornerLo.x, p.x), std::min(cornerLo.y, p.y), std::min(cornerLo.z, p.z));
                cornerHi = Vector3f(std::max(cornerHi.x, p.x), std::max(cornerHi.y, p.y), std::max(cornerHi.z, p.z));
            }
            // One infinite or NaN coordinate makes the sum non-finite; the box then stays
            // unbounded, and no polygon is passed over because of it.
            if (std::isfinite(cornerLo.x + cornerLo.y + cornerLo.z + cornerHi.x + cornerHi.y + cornerHi.z))
            {
                lo = cornerLo;
                hi = cornerHi;
            }
        }
    }
    for (const Plane& plane : hull)
        for (int axis = 0; axis < 3; ++axis)
        {
            const Vector3f& n = plane.GetNormal();
            if (n[(axis + 1) % 3] != 0.0f || n[(axis + 2) % 3] != 0.0f || n[axis] == 0.0f)
                continue;
            // Normal (0,1,0) with distance -2 gives hi.y = 2; normal (0,-1,0) with distance -2
            // gives lo.y = -2.
            const float bound = -plane.distance / n[axis]; // inside: n * x <= -distance
            if (n[axis] > 0.0f)
                hi[axis] = std::min(hi[axis], bound);
            else
                lo[axis] = std::max(lo[axis], bound);
        }
}

} // namespace

bool DynamicMesh::ClipPolys(const HullContainer& hulls)
{
    return ClipPolys(hulls.data(), int(hulls.size()));
}

// Applies the hulls one after another, each to what the earlier ones left. True means that at
// least one polygon was taken out and replaced by its pieces, of which there may be none.
[[gnu::flatten]] bool DynamicMesh::ClipPolys(const Hull* hulls, int hullCount)
{
    profiler_begin(&gClipPolysSite, nullptr);
    PieceList& pieces = m_PieceList;
    pieces.clear();
    Polygon& outer = m_Outer;
    Polygon& inner = m_Inner;
    Polygon& scratch = m_Scratch;
    Polygon& triangle = m_Triangle;
    std::vector<std::uint8_t>& codes = m_Codes;
    // Each polygon's box, kept beside it: a hull leaves every polygon whose
    // box lies clear of the hull's alone (by a margin well past the weld
    // quantum, so clipping would have dropped it too).
    std::vector<PolyBounds>& boxes = m_Boxes;
    boxes.clear();
    boxes.reserve(m_Polygons.size() * 2);
    auto boxOf = [this](const Poly& poly) {
        // Without this test the next line would read the first corner of a polygon that has none.
        if (poly.m_VertexCount == 0)
            return PolyBounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
        PolyBounds box{m_Vertices[poly.m_VertexIDs[0]], m_Vertices[poly.m_VertexIDs[0]]};
        for (int k = 1; k < poly.m_VertexCount; ++k)
        {
            const Vector3f& v = m_Vertices[poly.m_VertexIDs[k]];
            box.lo = Vector3f(std::min(box.lo.x, v.x), std::min(box.lo.y, v.y), std::min(box.lo.z, v.z));
            box.hi = Vector3f(std::max(box.hi.x, v.x), std::max(box.hi.y, v.y), std::max(box.hi.z, v.z));
        }
        return box;
    };
    for (const Poly& poly : m_Polygons)
        boxes.push_back(boxOf(poly));
    const float margin = 8.0f * m_Quantum;
    // Farther than this from a plane, every vertex of a polygon in the box lies
    // beyond the quantum on that side, and so does every point a cut by the
    // hull's other planes makes from them.
    const float settled = m_Quantum + margin;
    std::vector<int>& planes = m_Planes;
    std::vector<Vector3f>& reach = m_PlaneReach;
    bool changed = false;
    // The live polygons are [start, end): each pass leaves its dropped ones
    // in front of them, and they are erased once after the last pass.
    size_t start = 0;
    for (int h = 0; h < hullCount; ++h)
    {
        const Hull& hull = hulls[h];
        Vector3f lo, hi;
        HullBounds(hull, lo, hi);
        lo -= Vector3f(margin, margin, margin);
        hi += Vector3f(margin, margin, margin);
        reach.resize(hull.size());
        for (size_t k = 0; k < hull.size(); ++k)
            reach[k] = Abs(hull[k].GetNormal()) * 0.5f;
        // Taken before the pass, so pieces appended for this hull are not cut by it again; the
        // next hull takes a new end and sees them.
        const size_t end = m_Polygons.size();
        size_t dropped = start;
        for (size_t i = start; i < end; ++i)
        {
            // A reference into boxes, used before the appends further down, which may move the
            // array.
            const PolyBounds& box = boxes[i];
            if (box.hi.x < lo.x || box.lo.x > hi.x || box.hi.y < lo.y || box.lo.y > hi.y || box.hi.z < lo.z ||
                box.lo.z > hi.z)
                continue;
            // Planes the box lies wholly inside leave the polygon as it is and
            // need no split; one it lies wholly outside of leaves nothing to cut.
            const Vector3f centre = (box.lo + box.hi) * 0.5f;
            const Vector3f extent = box.hi - box.lo;
            planes.clear();
            bool outside = false;
            for (size_t k = 0; k < hull.size() && !outside; ++k)
            {
                // d - r and d + r are the least and greatest distance of the box from the plane.
                // For a normal (0.6, 0, 0.8) and extent (2, 1, 4), r is 0.3 * 2 + 0.4 * 4 = 2.2.
                const float d = hull[k].GetDistanceToPoint(centre);
                const float r = Dot(reach[k], extent);
                outside = d - r > settled;
                if (d + r >= -settled)
                    planes.push_back(int(k));
            }
            if (outside)
                continue;
            FromPoly(inner, m_Polygons[i]);
            // When no plane was listed the polygon lies inside the hull: inner stays whole, each
            // outer edge counts as covered, and the polygon goes without leaving a piece.
            IntersectionWithPlanes(inner, hull, planes.data(), int(planes.size()), scratch, codes);
            if (inner.empty())
                continue;
            // Read now, because the move below overwrites entry i.
            const int value = m_Data[i];
            // Copied afresh because the clipping changed inner in place; polygons that the hull
            // misses are spared this copy.
            FromPoly(outer, m_Polygons[i]);
            SubtractInto(pieces, outer, inner, triangle, codes, hull);
            MergeList(pieces, m_PieceMerged, m_PieceCurrent);
            // Dropped polygons gather at the front of the live ones.
            if (i != dropped)
            {
                // Slot i takes over the first live polygon, which was already visited. With five
                // polygons of which 1 and 3 are cut, 0 moves to slot 1 and then to slot 3, and the
                // live range starts at 2.
                m_Polygons[i] = m_Polygons[dropped];
                m_Data[i] = m_Data[dropped];
                boxes[i] = boxes[dropped];
            }
            ++dropped;
            changed = true;
            for (const Piece& piece : pieces)
                if (AddPiece(piece, value))
                    boxes.push_back(boxOf(m_Polygons.back()));
        }
        start = dropped;
    }
    m_Polygons.erase(m_Polygons.begin(), m_Polygons.begin() + std::ptrdiff_t(start));
    m_Data.erase(m_Data.begin(), m_Data.begin() + std::ptrdiff_t(start));
    profiler_end();
    return changed;
}
