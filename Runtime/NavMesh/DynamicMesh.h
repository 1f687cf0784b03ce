#pragma once
// An editable polygon mesh for cutting convex shapes out of a navigation
// tile. Every vertex sits on a fixed grid (the weld quantum) and equal
// vertices are merged as they are added, so pieces of separate cuts share
// vertices exactly and can be merged and connected by exact comparison.
// Merging tests convexity in the XZ plane. Holds one tile's carving at a
// time; `Reset` starts the next tile and keeps the arrays.
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Vector3.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class DynamicMesh
{
public:
    enum { kMaxPolyVertices = 6, kMaxVertices = 65535, kNull = 0xFFFF };
    enum { kWeldBuckets = 4096 };

    struct Poly
    {
        std::uint16_t m_Neighbours[kMaxPolyVertices]; // 0 none, else polygon + 1; entry k: edge k -> k + 1
        std::uint16_t m_VertexIDs[kMaxPolyVertices];
        std::uint8_t m_VertexCount;
        std::uint8_t m_Status; // 0 taken over unchanged, 1 made by clipping or merging
    };

    struct Edge
    {
        std::uint16_t m_Vertex[2]; // the smaller index first
        std::uint16_t m_Poly[2];   // second kNull while unmatched
        std::uint16_t m_PolyEdge[2];
    };

    typedef std::vector<Vector3f> Polygon;
    typedef std::vector<Plane> Hull; // outward normals; inside where every distance is <= 0
    typedef std::vector<Hull> HullContainer;
    typedef std::vector<Polygon> PolygonContainer;

    explicit DynamicMesh(float tolerance);
    // Empty again, on the grid of a new tolerance.
    void Reset(float tolerance);

    void Reserve(int vertexCount, int polygonCount);
    // False (nothing added) once the mesh holds the most vertices 16-bit indices name.
    bool AddVertex(const Vector3f& position);
    // kNull when the mesh is full.
    std::uint16_t AddVertexChecked(const Vector3f& position);
    // False (nothing added) for more than six vertices or an index past the vertex list.
    bool AddPolygon(const std::uint16_t* indices, const int& value, int count);
    bool AddPolygon(const Polygon& positions, const int& value);
    bool AddPolygon(const Polygon& positions, const int& value, unsigned status);
    Poly CreatePolygon(const Polygon& positions, unsigned status);
    void RemovePolygonUnordered(int index);
    void FromPoly(Polygon& out, const Poly& poly) const;

    // 1 wholly outside the plane, -1 wholly inside (nothing written), 0 cut:
    // `out` holds the part at or below the plane.
    int SplitPoly(Polygon& out, const Polygon& in, const Plane& plane, std::vector<std::uint8_t>& codes,
                  int planeIndex) const;
    void SplitPolyInternal(int count, const float* distances, Polygon& out, const Polygon& in, std::vector<std::uint8_t>& codes,
                           int planeIndex) const;
    void Intersection(Polygon& poly, const Hull& hull, Polygon& scratch, std::vector<std::uint8_t>& codes) const;
    void Subtract(PolygonContainer& result, const Polygon& outer, const Polygon& inner, Polygon& triangle,
                  const std::vector<std::uint8_t>& innerCodes, const Hull& hull) const;
    bool MergePolygons(Polygon& merged, const Polygon& a, const Polygon& b) const;
    void MergePolygons(PolygonContainer& polygons) const;
    void MergePolygons();

    void BuildEdgeConnections(std::vector<Edge>& edges) const;
    void ConnectPolygons();
    void RemoveUnusedVertices();
    void FindNeighbors();
    // True when any polygon was cut.
    bool ClipPolys(const HullContainer& hulls);
    bool ClipPolys(const Hull* hulls, int count);

    int PolyCount() const { return int(m_Polygons.size()); }
    int VertCount() const { return int(m_Vertices.size()); }
    const Poly& GetPoly(int i) const { return m_Polygons[size_t(i)]; }
    const Vector3f& GetVertex(int i) const { return m_Vertices[size_t(i)]; }
    int GetData(int i) const { return m_Data[size_t(i)]; }
    float GetQuantum() const { return m_Quantum; }
    // False once a vertex or polygon was refused: the mesh no longer stands for its tile.
    bool IsComplete() const { return !m_Refused; }

    Vector3f Snap(const Vector3f& p) const;

private:
    void SetTolerance(float tolerance);
    void SnapToGrid(const Vector3f& p, Vector3f& snapped, int& qx, int& qy, int& qz) const;
    static int Bucket(int qx, int qy, int qz);
    std::uint16_t AppendVertex(const Vector3f& snapped, int bucket);
    // `Snap` and `AddVertexChecked` for this file's own calls, inlined there.
    Vector3f Snapped(const Vector3f& p) const;
    std::uint16_t Weld(const Vector3f& position);
    std::uint16_t WeldAt(const Vector3f& snapped, int bucket);
    // `Weld` of a point that is likely a grid point already: its grid point
    // found without the division when it is one (false: not shown to be).
    bool GridOfSnapped(const Vector3f& p, int& qx, int& qy, int& qz) const;
    std::uint16_t WeldSnapped(const Vector3f& position);
    bool IsDegenerate(const Polygon& triangle) const;
    // `Intersection` over the listed planes of the hull only (all when null).
    void IntersectionWithPlanes(Polygon& poly, const Hull& hull, const int* planes, int planeCount, Polygon& scratch,
                                std::vector<std::uint8_t>& codes) const;

    std::vector<Poly> m_Polygons;
    std::vector<Vector3f> m_Vertices;
    std::vector<int> m_Data;
    std::vector<std::uint16_t> m_WeldBuckets;
    std::vector<std::uint16_t> m_WeldChain;
    float m_Quantum;
    float m_Steps; // 1 / quantum, an integer
    bool m_Refused = false;

    // Scratch of the clipping steps, kept between calls: a carve splits every
    // polygon by every plane, and fresh arrays for each split cost more than
    // the split.
    mutable std::vector<float> m_Distances;
    mutable std::vector<std::uint8_t> m_NewCodes;
    mutable std::vector<std::uint8_t> m_Covered;
    mutable std::vector<int> m_FarBefore, m_FarAfter;
    // Pieces of finished cuts, their arrays kept for the next cut's pieces.
    mutable PolygonContainer m_SparePolygons;
    mutable Polygon m_MergeCurrent, m_Merged;
    // Scratch of the clip pass and of the neighbour search, kept for the next tile.
    struct PolyBounds
    {
        Vector3f lo, hi;
    };
    Polygon m_Outer, m_Inner, m_Scratch, m_Triangle;
    std::vector<std::uint8_t> m_Codes;
    std::vector<PolyBounds> m_Boxes;
    std::vector<int> m_Planes;
    std::vector<Vector3f> m_PlaneReach;
    std::vector<int> m_Remap;
    std::vector<Vector3f> m_UsedVertices;
    std::vector<Edge> m_Edges;
    mutable std::vector<int> m_FirstEdge, m_NextEdge;
    void RecyclePolygons(PolygonContainer& polygons) const;
    void AppendPolygon(PolygonContainer& polygons, const Polygon& polygon) const;
    void ErasePolygon(PolygonContainer& polygons, size_t j) const;

    // The clip pass's own pieces: in place, so a cut makes and merges its
    // triangles without an array each. The steps below serve both forms.
    struct Piece
    {
        Vector3f v[kMaxPolyVertices];
        int count = 0;

        size_t size() const { return size_t(count); }
        void clear() { count = 0; }
        void resize(size_t n) { count = int(n); } // never past six: merging checks first
        Vector3f& operator[](size_t i) { return v[i]; }
        const Vector3f& operator[](size_t i) const { return v[i]; }
        const Vector3f* begin() const { return v; }
        const Vector3f* end() const { return v + count; }
        void assign(const Vector3f* first, const Vector3f* last)
        {
            count = int(last - first);
            std::copy(first, last, v);
        }
        void swap(Piece& other) { std::swap(*this, other); }
    };
    typedef std::vector<Piece> PieceList;
    PieceList m_PieceList;
    Piece m_PieceMerged, m_PieceCurrent;
    static void RecyclePolygons(PieceList& pieces);
    static void AppendPolygon(PieceList& pieces, const Polygon& triangle);
    static void ErasePolygon(PieceList& pieces, size_t j);
    bool AddPiece(const Piece& piece, int value);
    Poly WeldPolygon(const Vector3f* positions, int count, unsigned status);

    template<class Output>
    void SubtractInto(Output& result, const Polygon& outer, const Polygon& inner, Polygon& triangle,
                      const std::vector<std::uint8_t>& innerCodes, const Hull& hull) const;
    template<class P>
    bool MergePair(P& merged, const P& a, const P& b) const;
    template<class List, class P>
    void MergeList(List& polygons, P& merged, P& current) const;
};
