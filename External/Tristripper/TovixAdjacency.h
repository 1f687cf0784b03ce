#pragma once
// Which faces of a triangle list share an edge, found by sorting the edges.
#include <cstdint>
#include <vector>

namespace Tovix
{
constexpr uint32_t kNoNeighbour = 0xFFFFFFFF;
constexpr uint32_t kLinkFaceMask = 0x3FFFFFFF; // low 30 bits: the face; top 2: its shared edge

// Edges: 0 = (ref 0, ref 1), 1 = (ref 0, ref 2), 2 = (ref 1, ref 2).
struct AdjTriangle
{
    uint32_t VRef[3];
    uint32_t ATri[3];

    uint8_t FindEdge(uint32_t a, uint32_t b) const;                          // either direction; 255 when absent
    uint8_t FindEdgeDirectional(uint32_t a, uint32_t b, bool reverse) const; // a -> b (b -> a when reverse)
    uint32_t OppositeVertex(uint32_t a, uint32_t b) const;                   // kNoNeighbour when {a, b} is no edge
};

class Adjacencies
{
public:
    // faces16 is used when not null. False when an edge has more than two
    // faces or there are too many faces for the links.
    bool Init(const uint16_t* faces16, const uint32_t* faces32, uint32_t faceCount);

    uint32_t mNbFaces = 0;
    std::vector<AdjTriangle> mFaces;

private:
    bool CreateDatabase();
    bool UpdateLink(uint32_t firstFace, uint32_t secondFace, uint32_t a, uint32_t b);

    std::vector<uint32_t> m_EdgeRef0, m_EdgeRef1, m_EdgeFace;
};
} // namespace Tovix
