#pragma once
// Which faces of a triangle list share an edge, found by grouping the edges
// by their vertices.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Tovix
{
constexpr uint32_t kNoNeighbour = 0xFFFFFFFF;
constexpr uint32_t kLinkFaceMask = 0x3FFFFFFF; // low 30 bits: the face; top 2: its shared edge

// Edges: 0 = (ref 0, ref 1), 1 = (ref 0, ref 2), 2 = (ref 1, ref 2): edge
// (i, j), i < j, is i + j - 1.
constexpr uint32_t kEdgeEnds[3][2] = {{0, 1}, {0, 2}, {1, 2}};
struct AdjTriangle
{
    uint32_t VRef[3];
    uint32_t ATri[3];

    // Inline: the strip walk asks them for every face it takes.
    uint8_t FindEdge(uint32_t a, uint32_t b) const;                          // either direction; 255 when absent
    uint8_t FindEdgeDirectional(uint32_t a, uint32_t b, bool reverse) const; // a -> b (b -> a when reverse)
    uint32_t OppositeVertex(uint32_t a, uint32_t b) const;                   // kNoNeighbour when {a, b} is no edge
    bool IsDegenerate() const { return VRef[0] == VRef[1] || VRef[0] == VRef[2] || VRef[1] == VRef[2]; }
};

inline uint8_t AdjTriangle::FindEdge(uint32_t a, uint32_t b) const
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

inline uint8_t AdjTriangle::FindEdgeDirectional(uint32_t a, uint32_t b, bool reverse) const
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

inline uint32_t AdjTriangle::OppositeVertex(uint32_t a, uint32_t b) const
{
    switch (FindEdge(a, b))
    {
        case 0: return VRef[2];
        case 1: return VRef[1];
        case 2: return VRef[0];
        default: return kNoNeighbour;
    }
}

class Adjacencies
{
public:
    // faces16 is used when not null. False when an edge has more than two
    // faces or there are too many faces for the links.
    bool Init(const uint16_t* faces16, const uint32_t* faces32, uint32_t faceCount);

    // A face with a repeated vertex: edges of such faces are found by their
    // vertices, not by their place in the face.
    bool HasDegenerateFaces() const { return m_HasDegenerateFaces; }

    uint32_t mNbFaces = 0;
    std::unique_ptr<AdjTriangle[]> mFaces; // mNbFaces

private:
    bool CreateDatabase(uint32_t highestRef);
    bool LinkDenseEdges(uint32_t highestRef);
    bool LinkSparseEdges();
    void EdgeEnds(uint32_t edge, uint32_t& low, uint32_t& high) const;
    // Links the faces of two edges (numbered face << 2 | slot) that join a and b.
    bool UpdateLink(uint32_t firstEdge, uint32_t secondEdge, uint32_t a, uint32_t b);

    bool m_HasDegenerateFaces = false;
};
} // namespace Tovix
