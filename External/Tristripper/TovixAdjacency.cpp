#include "External/Tristripper/TovixAdjacency.h"

#include <algorithm>
#include <cstddef>

namespace Tovix
{
bool Adjacencies::Init(const uint16_t* faces16, const uint32_t* faces32, uint32_t faceCount)
{
    mFaces.reset();
    mNbFaces = 0;
    if ((faces16 == nullptr && faces32 == nullptr) || faceCount > kLinkFaceMask)
        return false;
    mNbFaces = faceCount;
    mFaces.reset(new AdjTriangle[faceCount]); // every field written below
    uint32_t highest = 0;
    bool degenerate = false;
    auto fill = [&](const auto* refs) {
        AdjTriangle* faces = mFaces.get();
        for (uint32_t f = 0; f < faceCount; ++f)
        {
            const uint32_t a = refs[size_t(f) * 3], b = refs[size_t(f) * 3 + 1], c = refs[size_t(f) * 3 + 2];
            faces[f] = AdjTriangle{{a, b, c}, {kNoNeighbour, kNoNeighbour, kNoNeighbour}};
            highest = std::max(highest, std::max(a, std::max(b, c)));
            degenerate |= a == b || a == c || b == c;
        }
    };
    if (faces16 != nullptr)
        fill(faces16);
    else
        fill(faces32);
    m_HasDegenerateFaces = degenerate;
    return CreateDatabase(highest);
}

bool Adjacencies::CreateDatabase(uint32_t highestRef)
{
    // Edge e is edge e & 3 of face e >> 2. Faces meet where two edges join
    // the same two vertices; a third face on them makes the mesh unfit for
    // strips. Vertex numbers near the edge count are matched through tables
    // indexed by vertex; sparse numbers (the tables would need memory for
    // every number up to the highest) through sorting.
    const uint32_t edgeCount = mNbFaces * 3;
    if (uint64_t(highestRef) <= uint64_t(edgeCount) * 2 + 1024)
        return LinkDenseEdges(highestRef);
    return LinkSparseEdges();
}

inline void Adjacencies::EdgeEnds(uint32_t edge, uint32_t& low, uint32_t& high) const
{
    const AdjTriangle& t = mFaces[edge >> 2];
    const uint32_t a = t.VRef[kEdgeEnds[edge & 3][0]], b = t.VRef[kEdgeEnds[edge & 3][1]];
    low = a < b ? a : b;
    high = a < b ? b : a;
}

inline bool Adjacencies::UpdateLink(uint32_t firstEdge, uint32_t secondEdge, uint32_t a, uint32_t b)
{
    const uint32_t firstFace = firstEdge >> 2, secondFace = secondEdge >> 2;
    AdjTriangle& t0 = mFaces[firstFace];
    AdjTriangle& t1 = mFaces[secondFace];
    // A face with a repeated vertex holds one edge twice: its first slot
    // names it, as FindEdge answers.
    const bool degenerate = m_HasDegenerateFaces && (t0.IsDegenerate() || t1.IsDegenerate());
    const uint8_t e0 = degenerate ? t0.FindEdge(a, b) : uint8_t(firstEdge & 3);
    const uint8_t e1 = degenerate ? t1.FindEdge(a, b) : uint8_t(secondEdge & 3);
    if (e0 == 255 || e1 == 255)
        return false;
    t0.ATri[e0] = secondFace | (uint32_t(e1) << 30);
    t1.ATri[e1] = firstFace | (uint32_t(e0) << 30);
    return true;
}
bool Adjacencies::LinkDenseEdges(uint32_t highestRef)
{
    // Edges grouped by their lower vertex (a counting sort). The edges' faces
    // are read again below rather than kept beside them: the smaller peak
    // keeps the heap from handing its pages back between calls (fresh pages
    // fault, and faults cost more than the reads).
    AdjTriangle* const faces = mFaces.get();
    const uint32_t faceCount = mNbFaces;
    std::vector<uint32_t> groupEnds(size_t(highestRef) + 1, 0);
    for (uint32_t f = 0; f < faceCount; ++f)
    {
        const uint32_t* v = faces[f].VRef;
        ++groupEnds[std::min(v[0], v[1])];
        ++groupEnds[std::min(v[0], v[2])];
        ++groupEnds[std::min(v[1], v[2])];
    }
    uint32_t at = 0;
    for (uint32_t& end : groupEnds)
    {
        const uint32_t count = end;
        end = at; // the group's start until its edges are placed
        at += count;
    }
    std::vector<uint32_t> edges(size_t(faceCount) * 3);
    for (uint32_t f = 0; f < faceCount; ++f)
    {
        const uint32_t* v = faces[f].VRef;
        edges[groupEnds[std::min(v[0], v[1])]++] = f << 2;
        edges[groupEnds[std::min(v[0], v[2])]++] = f << 2 | 1;
        edges[groupEnds[std::min(v[1], v[2])]++] = f << 2 | 2;
    }

    // Within the group of a lower vertex, the first edge to each upper vertex
    // waits in the table; the second links to it and marks it taken (slot
    // 3, which no edge has); a third fails the mesh.
    constexpr uint32_t kTaken = 3;
    struct Waiting
    {
        uint32_t group, edge;
    };
    std::vector<Waiting> waiting(size_t(highestRef) + 1, Waiting{0xFFFFFFFFu, 0});
    uint32_t begin = 0;
    if (m_HasDegenerateFaces)
    {
        for (uint32_t low = 0; low <= highestRef; ++low)
        {
            const uint32_t end = groupEnds[low];
            for (uint32_t i = begin; i < end; ++i)
            {
                const uint32_t edge = edges[i];
                uint32_t unused, high;
                EdgeEnds(edge, unused, high);
                Waiting& w = waiting[high];
                if (w.group != low)
                    w = {low, edge};
                else if ((w.edge & 3) == kTaken)
                    return false;
                else
                {
                    if (!UpdateLink(w.edge, edge, low, high))
                        return false;
                    w.edge = kTaken;
                }
            }
            begin = end;
        }
        return true;
    }
    // Without degenerate faces an edge's slot is its edge number, and the
    // first and second edges to a vertex come in no order a branch could
    // guess: every edge writes its links, the ones that link nothing into a
    // scratch face.
    AdjTriangle scratch;
    bool crowded = false;
    for (uint32_t low = 0; low <= highestRef; ++low)
    {
        const uint32_t end = groupEnds[low];
        for (uint32_t i = begin; i < end; ++i)
        {
            const uint32_t edge = edges[i];
            uint32_t unused, high;
            EdgeEnds(edge, unused, high);
            Waiting& w = waiting[high];
            const bool second = w.group == low;
            const bool taken = (w.edge & 3) == kTaken;
            crowded |= second & taken;
            const bool link = second & !taken;
            const uint32_t waitingSlot = link ? (w.edge & 3) : 0;
            AdjTriangle* const t0 = link ? faces + (w.edge >> 2) : &scratch;
            AdjTriangle* const t1 = link ? faces + (edge >> 2) : &scratch;
            t0->ATri[waitingSlot] = (edge >> 2) | ((edge & 3) << 30);
            t1->ATri[edge & 3] = (w.edge >> 2) | (waitingSlot << 30);
            w = {low, second ? kTaken : edge};
        }
        begin = end;
    }
    return !crowded;
}

bool Adjacencies::LinkSparseEdges()
{
    const uint32_t edgeCount = mNbFaces * 3;
    std::vector<uint64_t> keys(edgeCount);
    for (uint32_t i = 0; i < edgeCount; ++i)
    {
        const uint32_t edge = (i / 3) << 2 | (i % 3);
        uint32_t low, high;
        EdgeEnds(edge, low, high);
        keys[i] = uint64_t(low) << 32 | edge;
    }
    std::sort(keys.begin(), keys.end());
    // Within one lower vertex, sorted by (upper vertex, edge).
    std::vector<uint64_t> group;
    for (uint32_t begin = 0; begin < edgeCount;)
    {
        const uint32_t low = uint32_t(keys[begin] >> 32);
        uint32_t end = begin + 1;
        while (end < edgeCount && uint32_t(keys[end] >> 32) == low)
            ++end;
        group.clear();
        for (uint32_t i = begin; i < end; ++i)
        {
            uint32_t unused, high;
            EdgeEnds(uint32_t(keys[i]), unused, high);
            group.push_back(uint64_t(high) << 32 | uint32_t(keys[i]));
        }
        std::sort(group.begin(), group.end());
        for (size_t j = 0; j < group.size();)
        {
            const uint32_t high = uint32_t(group[j] >> 32);
            size_t run = j + 1;
            while (run < group.size() && uint32_t(group[run] >> 32) == high)
                ++run;
            if (run - j > 2)
                return false;
            if (run - j == 2 && !UpdateLink(uint32_t(group[j]), uint32_t(group[j + 1]), low, high))
                return false;
            j = run;
        }
        begin = end;
    }
    return true;
}

} // namespace Tovix
