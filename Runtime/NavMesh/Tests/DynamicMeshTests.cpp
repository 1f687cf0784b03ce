// The dynamic mesh: welding on the grid, plane splits, clipping a shape out
// of polygons, merging the pieces and connecting neighbours, and the limits
// it refuses to pass.
#include "Runtime/NavMesh/DynamicMesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
typedef DynamicMesh::Polygon Polygon;

// Outward planes of an axis-aligned box.
DynamicMesh::Hull Box(const Vector3f& min, const Vector3f& max)
{
    // A point p is outside a plane where normal · p + distance is above zero. With min.x = 1 the
    // first plane gives -x + 1, positive for x below 1, so the box is what lies inside all six.
    return {Plane(Vector3f(-1, 0, 0), min.x), Plane(Vector3f(1, 0, 0), -max.x), Plane(Vector3f(0, -1, 0), min.y),
            Plane(Vector3f(0, 1, 0), -max.y), Plane(Vector3f(0, 0, -1), min.z), Plane(Vector3f(0, 0, 1), -max.z)};
}

// A square in the XZ plane, wound as the tiles wind their polygons.
Polygon Square(float x0, float z0, float x1, float z1)
{
    // The corner order matters: Area and Turn come out positive for this winding, and reversing it
    // would flip both signs.
    return {Vector3f(x0, 0, z0), Vector3f(x0, 0, z1), Vector3f(x1, 0, z1), Vector3f(x1, 0, z0)};
}

// Cross product in XZ at corner v, with p before it and c after it. For p (0,0), v (0,4), c (4,4)
// it gives 0 * 0 - (-4) * 4 = 16. A straight corner gives zero, a reflex one a negative value.
float Turn(const Vector3f& p, const Vector3f& v, const Vector3f& c)
{
    return (p.x - v.x) * (c.z - v.z) - (p.z - v.z) * (c.x - v.x);
}

// Sums the shoelace terms over all polygons. Square(0, 0, 4, 4) adds 0 + 16 + 16 + 0, halved to
// 16. The sum is signed, so a piece wound the wrong way would lower the total instead of hiding in
// it.
float Area(const DynamicMesh& mesh)
{
    float area = 0.0f;
    for (int i = 0; i < mesh.PolyCount(); ++i)
    {
        Polygon p;
        mesh.FromPoly(p, mesh.GetPoly(i));
        for (size_t k = 0; k < p.size(); ++k)
        {
            const Vector3f& a = p[k];
            const Vector3f& b = p[(k + 1) % p.size()];
            area += a.z * b.x - a.x * b.z;
        }
    }
    return 0.5f * area;
}

TEST(DynamicMesh, WeldQuantumAndGrid)
{
    // The expected quantum is one over a whole number: 1 / 0.3 is 3.33, taken as 3, hence 1/3.
    // Tiny and zero tolerances end at the largest signed 32-bit divisor; NaN and negative ones
    // give 1.
    const struct
    {
        float tolerance, quantum;
    } rows[] = {{0.3f, 1.0f / 3.0f},
                {1.0f, 1.0f},
                {8.0f * 6.1035156e-05f, 1.0f / 2048.0f},
                {1e-12f, 1.0f / 2147483647.0f},
                {0.0f, 1.0f / 2147483647.0f},
                {std::nanf(""), 1.0f},
                {-0.5f, 1.0f}};
    for (const auto& row : rows)
        EXPECT_FLOAT_EQ(row.quantum, DynamicMesh(row.tolerance).GetQuantum()) << row.tolerance;

    // Tolerance 0.25 puts four grid steps in a unit. 1.01 scales to 4.04 and 0.99 to 3.96, both
    // rounding to 4, while 1.13 scales to 4.52 and rounds to 5, stored as 1.25. Welding therefore
    // depends on the rounded point, not on the distance between inputs.
    DynamicMesh mesh(0.25f);
    const std::uint16_t a = mesh.AddVertexChecked(Vector3f(1.01f, 0, 0));
    EXPECT_EQ(a, mesh.AddVertexChecked(Vector3f(0.99f, 0.1f, -0.1f))) << "one grid point: one vertex";
    EXPECT_NE(a, mesh.AddVertexChecked(Vector3f(1.13f, 0, 0))) << "the next grid point, however close";
    EXPECT_EQ(Vector3f(1.25f, 0, 0), mesh.GetVertex(mesh.AddVertexChecked(Vector3f(1.13f, 0, 0))));
    ASSERT_TRUE(mesh.AddVertex(Vector3f(1.0f, 0, 0)));
    EXPECT_EQ(3, mesh.VertCount()) << "the unchecked add never merges";
}

TEST(DynamicMesh, MorePolygonsThanSixteenBitLinksReachAreRefused)
{
    // A 200 x 200 vertex grid cut into triangles: 79202 polygons.
    DynamicMesh mesh(0.01f);
    // 199 * 199 cells with two triangles each make 79202 polygons, beyond a 16-bit index, while
    // the 40000 vertices still fit in one.
    const int n = 200;
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x)
            ASSERT_TRUE(mesh.AddVertex(Vector3f(float(x), 0, float(z))));
    for (int z = 0; z + 1 < n; ++z)
        for (int x = 0; x + 1 < n; ++x)
        {
            const std::uint16_t a = std::uint16_t(z * n + x), b = std::uint16_t(a + 1), c = std::uint16_t(a + n),
                                d = std::uint16_t(c + 1);
            // Both triangles keep the winding of Square and run their shared edge in opposite
            // directions, c to b and b to c, which is what lets them be neighbours.
            const std::uint16_t first[] = {a, c, b}, second[] = {b, c, d};
            ASSERT_TRUE(mesh.AddPolygon(first, 0, 3));
            ASSERT_TRUE(mesh.AddPolygon(second, 0, 3));
        }
    // Adding this many polygons is accepted; the refusal comes from FindNeighbors, which marks the
    // mesh incomplete.
    ASSERT_TRUE(mesh.IsComplete());
    mesh.FindNeighbors();
    EXPECT_FALSE(mesh.IsComplete());
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(0, mesh.GetPoly(0).m_Neighbours[k]) << "no link written through a wrapped index";
}

TEST(DynamicMesh, SplitClassifiesWithTheQuantum)
{
    DynamicMesh mesh(0.01f);
    const Polygon square = Square(0, 0, 2, 2);
    // One code per edge, all different, so a code that moved or was overwritten shows up.
    std::vector<std::uint8_t> codes = {0, 1, 2, 3};
    Polygon out;
    // x + 1 runs from 1 to 3 over the square, so every corner is outside. In the next call x - 3
    // runs from -3 to -1, so every corner is inside. Zero is left for a polygon that is cut or
    // lies in the plane.
    EXPECT_EQ(1, mesh.SplitPoly(out, square, Plane(Vector3f(1, 0, 0), 1.0f), codes, 0)) << "wholly outside";
    EXPECT_EQ(-1, mesh.SplitPoly(out, square, Plane(Vector3f(1, 0, 0), -3.0f), codes, 0)) << "wholly inside";
    // Lying in the plane, within the quantum: kept whole.
    EXPECT_EQ(0, mesh.SplitPoly(out, square, Plane(Vector3f(0, 1, 0), 0.004f), codes, 0));
    EXPECT_EQ(square, out);
    EXPECT_EQ((std::vector<std::uint8_t>{0, 1, 2, 3}), codes);

    codes = {0, 1, 2, 3};
    // The edges along z = 2 and z = 0 cross x = 1, adding two points to the two corners kept at x
    // = 0, four in all.
    ASSERT_EQ(0, mesh.SplitPoly(out, square, Plane(Vector3f(1, 0, 0), -1.0f), codes, 5));
    ASSERT_EQ(4u, out.size()) << "the half at or below x = 1";
    for (const Vector3f& v : out)
        EXPECT_LE(v.x, 1.0f);
    int onPlane = 0;
    // The edge made by the cut carries the index passed in, here 5, with the high bit set.
    for (std::uint8_t code : codes)
        onPlane += code == (0x80 | 5) ? 1 : 0;
    EXPECT_EQ(1, onPlane) << "one new edge lies on the cutting plane";
}

TEST(DynamicMesh, ClipRows)
{
    // Clipping keeps what lies outside the box: 16 minus the 2 x 2 hole leaves 12. Merely touching
    // the border already counts as a change, though no area is lost.
    const struct
    {
        const char* name;
        Vector3f min, max;
        bool changed;
        float area;
        bool merged; // some piece is more than a triangle
    } rows[] = {
        {"outside one plane", Vector3f(5, -1, 0), Vector3f(6, 1, 4), false, 16.0f, true},
        {"touching an edge", Vector3f(4, -1, 1), Vector3f(5, 1, 2), true, 16.0f, true},
        {"hole in the middle", Vector3f(1, -1, 1), Vector3f(3, 1, 3), true, 12.0f, true},
        {"covering it all", Vector3f(-1, -1, -1), Vector3f(5, 1, 5), true, 0.0f, false},
    };
    for (const auto& row : rows)
    {
        DynamicMesh mesh(4.0f * 6.1035156e-05f);
        ASSERT_TRUE(mesh.AddPolygon(Square(0, 0, 4, 4), 7));
        EXPECT_EQ(row.changed, mesh.ClipPolys({Box(row.min, row.max)})) << row.name;
        EXPECT_NEAR(row.area, Area(mesh), 1e-4f) << row.name;
        // The untouched square also passes as merged, since it has four corners.
        bool merged = false;
        for (int i = 0; i < mesh.PolyCount(); ++i)
            merged = merged || mesh.GetPoly(i).m_VertexCount > 3;
        EXPECT_EQ(row.merged, merged) << row.name;
        for (int i = 0; i < mesh.PolyCount(); ++i)
        {
            const DynamicMesh::Poly& poly = mesh.GetPoly(i);
            EXPECT_EQ(7, mesh.GetData(i)) << row.name;
            // Status 1 marks polygons produced by a clip; a polygon the box left alone keeps 0.
            // The data value 7 passes to the pieces either way.
            EXPECT_EQ(row.changed ? 1 : 0, poly.m_Status) << row.name;
            ASSERT_GE(poly.m_VertexCount, 3) << row.name;
            ASSERT_LE(poly.m_VertexCount, 6) << row.name;
            Polygon p;
            mesh.FromPoly(p, poly);
            const size_t n = p.size();
            for (size_t k = 0; k < n; ++k)
            {
                // Adding n before subtracting 1 keeps the unsigned index from wrapping at k = 0.
                const float turn = Turn(p[(k + n - 1) % n], p[k], p[(k + 1) % n]);
                // A triangle needs just a positive turn, but a larger piece must turn clearly at
                // each corner, so merging may leave no straight or reflex vertex.
                EXPECT_GT(turn, n > 3 ? 0.01f : 0.0f) << row.name << " polygon " << i << " vertex " << k;
            }
        }
    }
}

TEST(DynamicMesh, MergeNeedsOneWholeSharedEdge)
{
    DynamicMesh mesh(0.01f);
    Polygon merged;
    const Polygon first = {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0)};
    const Polygon second = {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1)};
    // The shared edge (0,0,1)-(1,0,0) runs in opposite directions in the two triangles. Its two
    // ends are counted once, so 3 + 3 - 2 = 4 corners remain.
    ASSERT_TRUE(mesh.MergePolygons(merged, first, second));
    EXPECT_EQ(4u, merged.size());
    const Polygon corner = {Vector3f(1, 0, 0), Vector3f(2, 0, 1), Vector3f(2, 0, 0)};
    EXPECT_FALSE(mesh.MergePolygons(merged, first, corner)) << "a shared vertex only";
    Polygon lifted = second;
    // The lift is a tenth of the quantum and still prevents the merge: the ends must match more
    // closely than welding would ask.
    lifted[1].y = 0.001f;
    EXPECT_FALSE(mesh.MergePolygons(merged, first, lifted)) << "edge ends differ in y";
    // Two squares side by side would leave a straight vertex: refused.
    EXPECT_FALSE(mesh.MergePolygons(merged, Square(0, 0, 1, 1), Square(1, 0, 2, 1)));
}

TEST(DynamicMesh, NeighboursAreSymmetricForOppositeRuns)
{
    DynamicMesh mesh(0.01f);
    ASSERT_TRUE(mesh.AddPolygon(Polygon{Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0)}, 0));
    ASSERT_TRUE(mesh.AddPolygon(Polygon{Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1)}, 1));
    // Same direction as the first along (0,0,0)-(0,0,1): no connection.
    ASSERT_TRUE(mesh.AddPolygon(Polygon{Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(-1, 0, 0)}, 2));
    mesh.FindNeighbors();
    const DynamicMesh::Poly& a = mesh.GetPoly(0);
    const DynamicMesh::Poly& b = mesh.GetPoly(1);
    // Links hold the neighbour's index plus one, so 2 means polygon 1 and 0 means no neighbour.
    EXPECT_EQ(2, a.m_Neighbours[1]) << "edge 1 of a runs (0,0,1) -> (1,0,0)";
    EXPECT_EQ(1, b.m_Neighbours[0]);
    EXPECT_EQ(0, a.m_Neighbours[0]);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(0, mesh.GetPoly(2).m_Neighbours[k]);
}

TEST(DynamicMesh, LimitsAreRefused)
{
    DynamicMesh polygons(0.01f);
    // Every entry names the one vertex that exists, so no index is out of range. The refusal adds
    // no polygon but leaves the mesh marked incomplete.
    const std::uint16_t seven[7] = {0, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(polygons.AddVertex(Vector3f(0, 0, 0)));
    EXPECT_FALSE(polygons.AddPolygon(seven, 0, 7));
    EXPECT_EQ(0, polygons.PolyCount());
    EXPECT_FALSE(polygons.IsComplete());

    DynamicMesh vertices(1.0f);
    // With a quantum of 1 each whole x has its own grid point, so the later weld lookup finds
    // vertex 0 and no other.
    for (int i = 0; i < DynamicMesh::kMaxVertices; ++i)
        ASSERT_TRUE(vertices.AddVertex(Vector3f(float(i), 0, 0)));
    EXPECT_FALSE(vertices.AddVertex(Vector3f(-1, 0, 0))) << "index 0xFFFF ends a weld chain";
    EXPECT_EQ(DynamicMesh::kNull, vertices.AddVertexChecked(Vector3f(-2, 0, 0)));
    EXPECT_EQ(0, vertices.AddVertexChecked(Vector3f(0, 0, 0))) << "welding still finds what is there";
    EXPECT_FALSE(vertices.IsComplete());
}
} // namespace
