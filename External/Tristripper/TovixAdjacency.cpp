#include "External/Tristripper/TovixAdjacency.h"

#include <algorithm>
#include <cstddef>

namespace Tovix
{
namespace
{
// Edge k of a face joins these two of its references.
constexpr int kEdgeEnds[3][2] = {{0, 1}, {0, 2}, {1, 2}};
} // namespace

bool Adjacencies::Init(const uint16_t* faces16, const uint32_t* faces32, uint32_t faceCount)
{
    mFaces.clear();
    mNbFaces = 0;
    if ((faces16 == nullptr && faces32 == nullptr) || faceCount > kLinkFaceMask)
        return false;
    mNbFaces = faceCount;
    mFaces.reserve(faceCount);
    uint32_t highest = 0;
    for (uint32_t f = 0; f < faceCount; ++f)
    {
        AdjTriangle t;
        for (int i = 0; i < 3; ++i)
        {
            t.VRef[i] = faces16 ? faces16[f * 3 + i] : faces32[size_t(f) * 3 + i];
            t.ATri[i] = kNoNeighbour;
            highest = t.VRef[i] > highest ? t.VRef[i] : highest;
        }
        mFaces.push_back(t);
    }
    return CreateDatabase(highest);
}

bool Adjacencies::CreateDatabase(uint32_t highestRef)
{
    const uint32_t edgeCount = mNbFaces * 3;
    // Edge e is edge e % 3 of face e / 3. The edges are grouped by their lower
    // vertex: a counting sort while the vertex numbers stay near the edge
    // count, a comparison sort for sparse ones (the counts would need memory
    // for every number up to the highest).
    auto ends = [this](uint32_t e, uint32_t& low, uint32_t& high) {
        const AdjTriangle& t = mFaces[e / 3];
        const uint32_t a = t.VRef[kEdgeEnds[e % 3][0]], b = t.VRef[kEdgeEnds[e % 3][1]];
        low = a < b ? a : b;
        high = a < b ? b : a;
    };
    std::vector<uint32_t> edges(edgeCount);
    std::vector<uint32_t> groupEnds;
    if (uint64_t(highestRef) <= uint64_t(edgeCount) * 2 + 1024)
    {
        groupEnds.assign(size_t(highestRef) + 1, 0);
        for (const AdjTriangle& t : mFaces)
        {
            ++groupEnds[t.VRef[0] < t.VRef[1] ? t.VRef[0] : t.VRef[1]];
            ++groupEnds[t.VRef[0] < t.VRef[2] ? t.VRef[0] : t.VRef[2]];
            ++groupEnds[t.VRef[1] < t.VRef[2] ? t.VRef[1] : t.VRef[2]];
        }
        uint32_t at = 0;
        for (uint32_t& end : groupEnds)
        {
            const uint32_t count = end;
            end = at; // the group's start until its edges are placed
            at += count;
        }
        for (uint32_t f = 0; f < mNbFaces; ++f)
        {
            const AdjTriangle& t = mFaces[f];
            edges[groupEnds[t.VRef[0] < t.VRef[1] ? t.VRef[0] : t.VRef[1]]++] = f * 3;
            edges[groupEnds[t.VRef[0] < t.VRef[2] ? t.VRef[0] : t.VRef[2]]++] = f * 3 + 1;
            edges[groupEnds[t.VRef[1] < t.VRef[2] ? t.VRef[1] : t.VRef[2]]++] = f * 3 + 2;
        }
    }
    else
    {
        std::vector<uint64_t> keys(edgeCount);
        for (uint32_t e = 0; e < edgeCount; ++e)
        {
            uint32_t low, high;
            ends(e, low, high);
            keys[e] = uint64_t(low) << 32 | e;
        }
        std::sort(keys.begin(), keys.end());
        for (uint32_t i = 0; i < edgeCount; ++i)
        {
            edges[i] = uint32_t(keys[i]);
            if (i + 1 == edgeCount || (keys[i] >> 32) != (keys[i + 1] >> 32))
                groupEnds.push_back(i + 1);
        }
    }

    // Within one lower vertex, edges with the same upper vertex are one edge
    // of the mesh: two faces link, a third makes the mesh unfit for strips.
    // Small groups (the usual few edges of a vertex) are compared pairwise;
    // large ones sorted by (upper vertex, edge number), so a vertex shared
    // by many faces costs no square of their number.
    constexpr uint32_t kSmallGroup = 16;
    std::vector<uint64_t> group;
    uint32_t begin = 0;
    for (const uint32_t end : groupEnds)
    {
        const uint32_t size = end - begin;
        const uint32_t* members = edges.data() + begin;
        begin = end;
        if (size < 2)
            continue;
        uint32_t low = 0;
        if (size <= kSmallGroup)
        {
            uint32_t highs[kSmallGroup];
            bool linked[kSmallGroup] = {};
            for (uint32_t i = 0; i < size; ++i)
                ends(members[i], low, highs[i]);
            for (uint32_t i = 0; i < size; ++i)
            {
                if (linked[i])
                    continue;
                uint32_t partner = i;
                for (uint32_t j = i + 1; j < size; ++j)
                {
                    if (highs[j] != highs[i])
                        continue;
                    if (partner != i)
                        return false;
                    partner = j;
                }
                if (partner != i)
                {
                    linked[partner] = true;
                    if (!UpdateLink(members[i], members[partner], low, highs[i]))
                        return false;
                }
            }
            continue;
        }
        group.resize(size);
        uint32_t high = 0;
        for (uint32_t i = 0; i < size; ++i)
        {
            ends(members[i], low, high);
            group[i] = uint64_t(high) << 32 | members[i];
        }
        std::sort(group.begin(), group.end());
        for (uint32_t j = 0; j < size;)
        {
            const uint32_t upper = uint32_t(group[j] >> 32);
            uint32_t run = j + 1;
            while (run < size && uint32_t(group[run] >> 32) == upper)
                ++run;
            if (run - j > 2)
                return false;
            if (run - j == 2 && !UpdateLink(uint32_t(group[j]), uint32_t(group[j + 1]), low, upper))
                return false;
            j = run;
        }
    }
    return true;
}

bool Adjacencies::UpdateLink(uint32_t firstEdge, uint32_t secondEdge, uint32_t a, uint32_t b)
{
    const uint32_t firstFace = firstEdge / 3, secondFace = secondEdge / 3;
    AdjTriangle& t0 = mFaces[firstFace];
    AdjTriangle& t1 = mFaces[secondFace];
    // A face with a repeated vertex holds one edge twice: its first slot
    // names it, as FindEdge answers.
    const bool degenerate = t0.IsDegenerate() || t1.IsDegenerate();
    const uint8_t e0 = degenerate ? t0.FindEdge(a, b) : uint8_t(firstEdge % 3);
    const uint8_t e1 = degenerate ? t1.FindEdge(a, b) : uint8_t(secondEdge % 3);
    if (e0 == 255 || e1 == 255)
        return false;
    t0.ATri[e0] = secondFace | (uint32_t(e1) << 30);
    t1.ATri[e1] = firstFace | (uint32_t(e0) << 30);
    return true;
}
} // namespace Tovix
