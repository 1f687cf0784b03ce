#include "External/Tristripper/TovixAdjacency.h"

#include "External/Tristripper/TovixRevisitedRadix.h"

#include <cstddef>
#include <utility>

namespace Tovix
{
uint8_t AdjTriangle::FindEdge(uint32_t a, uint32_t b) const
{
    auto is = [&](uint32_t x, uint32_t y) { return (x == a && y == b) || (x == b && y == a); };
    if (is(VRef[0], VRef[1]))
        return 0;
    if (is(VRef[0], VRef[2]))
        return 1;
    if (is(VRef[1], VRef[2]))
        return 2;
    return 255;
}

uint8_t AdjTriangle::FindEdgeDirectional(uint32_t a, uint32_t b, bool reverse) const
{
    if (reverse)
        std::swap(a, b);
    if (VRef[0] == a && VRef[1] == b)
        return 0;
    if (VRef[2] == a && VRef[0] == b)
        return 1;
    if (VRef[1] == a && VRef[2] == b)
        return 2;
    return 255;
}

uint32_t AdjTriangle::OppositeVertex(uint32_t a, uint32_t b) const
{
    switch (FindEdge(a, b))
    {
        case 0: return VRef[2];
        case 1: return VRef[1];
        case 2: return VRef[0];
        default: return kNoNeighbour;
    }
}

bool Adjacencies::Init(const uint16_t* faces16, const uint32_t* faces32, uint32_t faceCount)
{
    mFaces.clear();
    mNbFaces = 0;
    if ((faces16 == nullptr && faces32 == nullptr) || faceCount > kLinkFaceMask)
        return false;
    mNbFaces = faceCount;
    mFaces.resize(faceCount);
    m_EdgeRef0.clear();
    m_EdgeRef1.clear();
    m_EdgeFace.clear();
    m_EdgeRef0.reserve(size_t(faceCount) * 3);
    m_EdgeRef1.reserve(size_t(faceCount) * 3);
    m_EdgeFace.reserve(size_t(faceCount) * 3);
    for (uint32_t f = 0; f < faceCount; ++f)
    {
        AdjTriangle& t = mFaces[f];
        for (int i = 0; i < 3; ++i)
        {
            t.VRef[i] = faces16 ? faces16[f * 3 + i] : faces32[size_t(f) * 3 + i];
            t.ATri[i] = kNoNeighbour;
        }
        const uint32_t pairs[3][2] = {{t.VRef[0], t.VRef[1]}, {t.VRef[0], t.VRef[2]}, {t.VRef[1], t.VRef[2]}};
        for (const auto& p : pairs)
        {
            m_EdgeRef0.push_back(p[0] < p[1] ? p[0] : p[1]);
            m_EdgeRef1.push_back(p[0] < p[1] ? p[1] : p[0]);
            m_EdgeFace.push_back(f);
        }
    }
    return CreateDatabase();
}

bool Adjacencies::CreateDatabase()
{
    const uint32_t edgeCount = uint32_t(m_EdgeFace.size());
    RadixSorter sorter;
    const uint32_t* order =
        sorter.Sort(m_EdgeFace.data(), edgeCount, true).Sort(m_EdgeRef0.data(), edgeCount, true).Sort(m_EdgeRef1.data(), edgeCount, true).GetRanks();
    auto sameEdge = [&](uint32_t x, uint32_t y) { return m_EdgeRef0[x] == m_EdgeRef0[y] && m_EdgeRef1[x] == m_EdgeRef1[y]; };
    bool ok = true;
    for (uint32_t i = 0; i < edgeCount && ok;)
    {
        uint32_t end = i + 1;
        while (end < edgeCount && sameEdge(order[end], order[i]))
            ++end;
        if (end - i > 2)
            ok = false; // a third face on one edge
        else if (end - i == 2)
            ok = UpdateLink(m_EdgeFace[order[i]], m_EdgeFace[order[i + 1]], m_EdgeRef0[order[i]], m_EdgeRef1[order[i]]);
        i = end;
    }
    m_EdgeRef0 = {};
    m_EdgeRef1 = {};
    m_EdgeFace = {};
    return ok;
}

bool Adjacencies::UpdateLink(uint32_t firstFace, uint32_t secondFace, uint32_t a, uint32_t b)
{
    AdjTriangle& t0 = mFaces[firstFace];
    AdjTriangle& t1 = mFaces[secondFace];
    const uint8_t e0 = t0.FindEdge(a, b);
    const uint8_t e1 = t1.FindEdge(a, b);
    if (e0 == 255 || e1 == 255)
        return false;
    t0.ATri[e0] = secondFace | (uint32_t(e1) << 30);
    t1.ATri[e1] = firstFace | (uint32_t(e0) << 30);
    return true;
}
} // namespace Tovix
