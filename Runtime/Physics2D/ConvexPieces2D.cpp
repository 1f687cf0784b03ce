#include "Runtime/Physics2D/ConvexPieces2D.h"

#include "Runtime/Graphics/Sprites/PolygonTessellator.h"

#include <cstdint>
#include <unordered_map>

namespace physics2d
{
namespace
{
typedef std::vector<int> Ring;

uint64_t EdgeKey(int from, int to)
{
    return (uint64_t(uint32_t(from)) << 32) | uint32_t(to);
}

double Cross(const Vector2f& o, const Vector2f& a, const Vector2f& b)
{
    return (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
}

// Counter-clockwise with no reflex corner; straight corners are kept (the
// solver's hull drops them).
bool IsConvex(const Ring& ring, const std::vector<Vector2f>& v)
{
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i)
        if (Cross(v[size_t(ring[i])], v[size_t(ring[(i + 1) % n])], v[size_t(ring[(i + 2) % n])]) < -1e-12)
            return false;
    return true;
}

// Two rings touching along more than one edge would leave a vertex twice.
bool HasRepeatedVertex(const Ring& ring)
{
    for (size_t i = 0; i < ring.size(); ++i)
        for (size_t j = i + 1; j < ring.size(); ++j)
            if (ring[i] == ring[j])
                return true;
    return false;
}

// The ring of a and b joined across their shared edge, a's from -> to being
// b's to -> from.
Ring Join(const Ring& a, size_t edgeInA, const Ring& b, size_t edgeInB)
{
    Ring joined;
    joined.reserve(a.size() + b.size() - 2);
    // a from its edge's end round to its start, then b's vertices between.
    for (size_t k = 0; k < a.size(); ++k)
        joined.push_back(a[(edgeInA + 1 + k) % a.size()]);
    for (size_t k = 2; k < b.size(); ++k)
        joined.push_back(b[(edgeInB + k) % b.size()]);
    return joined;
}

void MergeNeighbours(std::vector<Ring>& rings, const std::vector<Vector2f>& vertices)
{
    std::vector<bool> alive(rings.size(), true);
    std::unordered_map<uint64_t, size_t> owner; // directed edge -> ring
    for (size_t r = 0; r < rings.size(); ++r)
        for (size_t i = 0; i < rings[r].size(); ++i)
            owner[EdgeKey(rings[r][i], rings[r][(i + 1) % rings[r].size()])] = r;

    bool merged = true;
    while (merged)
    {
        merged = false;
        for (size_t r = 0; r < rings.size(); ++r)
        {
            if (!alive[r])
                continue;
            for (size_t i = 0; i < rings[r].size(); ++i)
            {
                const Ring& a = rings[r];
                const int from = a[i];
                const int to = a[(i + 1) % a.size()];
                auto twin = owner.find(EdgeKey(to, from));
                if (twin == owner.end() || twin->second == r || !alive[twin->second])
                    continue;
                const size_t other = twin->second;
                const Ring& b = rings[other];
                if (a.size() + b.size() - 2 > size_t(kMaxPieceVertices))
                    continue;
                size_t edgeInB = 0;
                while (b[edgeInB] != to)
                    ++edgeInB;
                Ring joined = Join(a, i, b, edgeInB);
                if (HasRepeatedVertex(joined) || !IsConvex(joined, vertices))
                    continue;
                owner.erase(EdgeKey(from, to));
                owner.erase(EdgeKey(to, from));
                for (size_t k = 0; k < b.size(); ++k)
                {
                    auto edge = owner.find(EdgeKey(b[k], b[(k + 1) % b.size()]));
                    if (edge != owner.end() && edge->second == other)
                        edge->second = r;
                }
                alive[other] = false;
                rings[r] = std::move(joined);
                merged = true;
                i = size_t(-1); // the ring changed: walk it again
            }
        }
    }
    size_t kept = 0;
    for (size_t r = 0; r < rings.size(); ++r)
        if (alive[r])
        {
            if (kept != r)
                rings[kept] = std::move(rings[r]);
            ++kept;
        }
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
        Ring ring{triangles.elements[t], triangles.elements[t + 1], triangles.elements[t + 2]};
        // The tessellator's normal makes every triangle counter-clockwise;
        // a degenerate sliver is of no use to the solver.
        if (Cross(triangles.vertices[size_t(ring[0])], triangles.vertices[size_t(ring[1])],
                  triangles.vertices[size_t(ring[2])]) <= 0.0)
            continue;
        rings.push_back(ring);
    }
    MergeNeighbours(rings, triangles.vertices);

    out.vertices = std::move(triangles.vertices);
    for (const Ring& ring : rings)
    {
        std::array<int, kMaxPieceVertices> element;
        element.fill(-1);
        for (size_t k = 0; k < ring.size(); ++k)
            element[k] = ring[k];
        out.elements.push_back(element);
    }
    return !out.elements.empty();
}
} // namespace physics2d
