#include "Runtime/Physics2D/ConvexPieces2D.h"

#include "Runtime/Graphics/Sprites/PolygonTessellator.h"

#include <algorithm>
#include <cstdint>

namespace physics2d
{
namespace
{
// A piece's counter-clockwise vertex indices; joins never exceed the limit.
struct Ring
{
    int v[kMaxPieceVertices];
    size_t size = 0;

    int operator[](size_t i) const { return v[i]; }
};

double Cross(const Vector2f& o, const Vector2f& a, const Vector2f& b)
{
    return (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
}

// Counter-clockwise with no reflex corner; straight corners are kept (the
// solver's hull drops them).
bool IsConvex(const Ring& ring, const std::vector<Vector2f>& v)
{
    const size_t n = ring.size;
    for (size_t i = 0; i < n; ++i)
        if (Cross(v[size_t(ring[i])], v[size_t(ring[(i + 1) % n])], v[size_t(ring[(i + 2) % n])]) < -1e-12)
            return false;
    return true;
}

// Two rings touching along more than one edge would leave a vertex twice.
bool HasRepeatedVertex(const Ring& ring)
{
    for (size_t i = 0; i < ring.size; ++i)
        for (size_t j = i + 1; j < ring.size; ++j)
            if (ring[i] == ring[j])
                return true;
    return false;
}

// The ring of a and b joined across their shared edge, a's from -> to being
// b's to -> from. The caller keeps the sum within the limit.
Ring Join(const Ring& a, size_t edgeInA, const Ring& b, size_t edgeInB)
{
    Ring joined;
    // a from its edge's end round to its start, then b's vertices between.
    for (size_t k = 0; k < a.size; ++k)
        joined.v[joined.size++] = a[(edgeInA + 1 + k) % a.size];
    for (size_t k = 2; k < b.size; ++k)
        joined.v[joined.size++] = b[(edgeInB + k) % b.size];
    return joined;
}

// Directed edge -> owning ring, -1 once the edge is gone. Each vertex keeps
// its outgoing edges side by side; a vertex has only a handful of them.
class EdgeOwners
{
public:
    EdgeOwners(const std::vector<Ring>& rings, size_t vertexCount) : m_First(vertexCount + 1, 0)
    {
        for (const Ring& ring : rings)
            for (size_t i = 0; i < ring.size; ++i)
                ++m_First[size_t(ring[i]) + 1];
        for (size_t i = 1; i < m_First.size(); ++i)
            m_First[i] += m_First[i - 1];
        m_Count.assign(vertexCount, 0);
        m_Edges.resize(m_First.back());
        for (size_t r = 0; r < rings.size(); ++r)
            for (size_t i = 0; i < rings[r].size; ++i)
            {
                const int from = rings[r][i];
                const int to = rings[r][(i + 1) % rings[r].size];
                // A repeated edge belongs to the last ring naming it.
                if (int* owner = Find(from, to))
                    *owner = int(r);
                else
                    m_Edges[m_First[size_t(from)] + m_Count[size_t(from)]++] = Edge{to, int(r)};
            }
    }

    // Null when the edge never was.
    int* Find(int from, int to)
    {
        Edge* edge = m_Edges.data() + m_First[size_t(from)];
        for (Edge* end = edge + m_Count[size_t(from)]; edge != end; ++edge)
            if (edge->to == to)
                return &edge->owner;
        return nullptr;
    }

private:
    struct Edge
    {
        int to;
        int owner;
    };
    std::vector<size_t> m_First;
    std::vector<uint32_t> m_Count;
    std::vector<Edge> m_Edges;
};

// A join that failed fails again until one of its two rings changes: each
// ring's stamp moves on when it grows, and a failure is kept with both stamps.
struct FailedJoins
{
    uint32_t ringStamp = 0;
    int other[kMaxPieceVertices];
    uint32_t otherStamp[kMaxPieceVertices];
};

void MergeNeighbours(std::vector<Ring>& rings, const std::vector<Vector2f>& vertices)
{
    std::vector<bool> alive(rings.size(), true);
    EdgeOwners owners(rings, vertices.size());
    std::vector<uint32_t> stamps(rings.size(), 1);
    std::vector<FailedJoins> failed(rings.size());
    uint32_t nextStamp = 2;

    bool merged = true;
    while (merged)
    {
        merged = false;
        for (size_t r = 0; r < rings.size(); ++r)
        {
            if (!alive[r])
                continue;
            FailedJoins& known = failed[r];
            if (known.ringStamp != stamps[r])
            {
                known.ringStamp = stamps[r];
                std::fill(known.other, known.other + kMaxPieceVertices, -1);
            }
            for (size_t i = 0; i < rings[r].size; ++i)
            {
                const Ring& a = rings[r];
                const int from = a[i];
                const int to = a[(i + 1) % a.size];
                const int* twin = owners.Find(to, from);
                if (twin == nullptr || *twin < 0 || size_t(*twin) == r || !alive[size_t(*twin)])
                    continue;
                const size_t other = size_t(*twin);
                const Ring& b = rings[other];
                if (a.size + b.size - 2 > size_t(kMaxPieceVertices))
                    continue;
                if (known.other[i] == int(other) && known.otherStamp[i] == stamps[other])
                    continue;
                size_t edgeInB = 0;
                while (b[edgeInB] != to)
                    ++edgeInB;
                const Ring joined = Join(a, i, b, edgeInB);
                if (HasRepeatedVertex(joined) || !IsConvex(joined, vertices))
                {
                    known.other[i] = int(other);
                    known.otherStamp[i] = stamps[other];
                    continue;
                }
                if (int* shared = owners.Find(from, to))
                    *shared = -1;
                if (int* shared = owners.Find(to, from))
                    *shared = -1;
                for (size_t k = 0; k < b.size; ++k)
                {
                    int* edge = owners.Find(b[k], b[(k + 1) % b.size]);
                    if (edge != nullptr && *edge == int(other))
                        *edge = int(r);
                }
                alive[other] = false;
                rings[r] = joined;
                stamps[r] = nextStamp++;
                known.ringStamp = stamps[r];
                std::fill(known.other, known.other + kMaxPieceVertices, -1);
                merged = true;
                i = size_t(-1); // the ring changed: walk it again
            }
        }
    }
    size_t kept = 0;
    for (size_t r = 0; r < rings.size(); ++r)
        if (alive[r])
            rings[kept++] = rings[r];
    rings.resize(kept);
}
} // namespace

bool DecomposeIntoConvexPieces(const std::vector<std::vector<Vector2f>>& contours, ConvexPieces& out)
{
    out.vertices.clear();
    out.elements.clear();
    TessellatedPolygon triangles;
    if (!TessellateContours(contours, triangles, TessWinding::kOdd) || triangles.elements.empty())
        return false;

    std::vector<Ring> rings;
    rings.reserve(triangles.elements.size() / 3);
    for (size_t t = 0; t + 2 < triangles.elements.size(); t += 3)
    {
        Ring ring;
        ring.v[0] = triangles.elements[t];
        ring.v[1] = triangles.elements[t + 1];
        ring.v[2] = triangles.elements[t + 2];
        ring.size = 3;
        // The tessellator's normal makes every triangle counter-clockwise;
        // a degenerate sliver is of no use to the solver.
        if (Cross(triangles.vertices[size_t(ring[0])], triangles.vertices[size_t(ring[1])],
                  triangles.vertices[size_t(ring[2])]) <= 0.0)
            continue;
        rings.push_back(ring);
    }
    MergeNeighbours(rings, triangles.vertices);

    out.vertices = std::move(triangles.vertices);
    out.elements.reserve(rings.size());
    for (const Ring& ring : rings)
    {
        std::array<int, kMaxPieceVertices>& element = out.elements.emplace_back();
        element.fill(-1);
        for (size_t k = 0; k < ring.size; ++k)
            element[k] = ring[k];
    }
    return !out.elements.empty();
}
} // namespace physics2d
