// Polygon colliders: convex pieces of at most 8 vertices whose union is the
// odd-rule area of the outline (checked with GEOS), and the outline rows
// (welding, tiny, short and broken paths, the default and regular outlines).
// Edge colliders: welding, too few points, scale, point tests and bounds.
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

#include "Runtime/Math/FiniteChecks.h"

#include "External/Box2D/Box2D/Collision/Shapes/b2ChainShape.h"
#include "External/Box2D/Box2D/Collision/Shapes/b2PolygonShape.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"

#include <geos_c.h>

#include <cmath>
#include <limits>

using namespace physics2d_test;

namespace
{
typedef std::vector<Vector2f> Path;

// A GEOS polygon of the closed path.
GEOSGeometry* ToGeos(GEOSContextHandle_t geos, const std::vector<Vector2f>& points)
{
    // GEOS wants a ring whose last coordinate repeats the first, hence one extra entry: a square
    // of 4 points becomes 5 coordinates, and the modulo below brings index 4 back to point 0.
    GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(geos, unsigned(points.size() + 1), 2);
    for (size_t i = 0; i <= points.size(); ++i)
    {
        const Vector2f& p = points[i % points.size()];
        GEOSCoordSeq_setXY_r(geos, sequence, unsigned(i), p.x, p.y);
    }
    // The ring takes ownership of the sequence and the polygon that of the ring, so the caller
    // destroys the polygon alone.
    return GEOSGeom_createPolygon_r(geos, GEOSGeom_createLinearRing_r(geos, sequence), nullptr, 0);
}

double Area(GEOSContextHandle_t geos, const GEOSGeometry* g)
{
    double area = 0.0;
    GEOSArea_r(geos, g, &area);
    return area;
}

// Alternates between the two radii in equal angle steps, counter-clockwise from the positive x
// axis. Star(6, 3, 2) has 12 vertices 30 degrees apart, and each inner one is a concave corner.
Path Star(int tips, float outer, float inner)
{
    Path path;
    for (int i = 0; i < 2 * tips; ++i)
    {
        const float a = float(i) * 3.1415927f / float(tips);
        const float r = i % 2 == 0 ? outer : inner;
        path.push_back(Vector2f(r * std::cos(a), r * std::sin(a)));
    }
    return path;
}

// The cast holds for polygon shapes only, so a caller checks the shape's type first. The vertices
// are in the frame of the body that carries the fixture.
std::vector<Vector2f> PieceVertices(const b2Fixture* fixture)
{
    const b2PolygonShape* shape = static_cast<const b2PolygonShape*>(fixture->GetShape());
    std::vector<Vector2f> vertices;
    for (int i = 0; i < shape->m_vertexCount; ++i)
        vertices.push_back(Vector2f(shape->m_vertexArray[i].x, shape->m_vertexArray[i].y));
    return vertices;
}

// Takes the cross product of every two consecutive edges, which is negative for a clockwise turn.
// The corner (-1, -1), (1, -1), (1, 1) gives 2 * 2 - 0 * 0 = 4 and passes; the small negative
// tolerance lets collinear points through despite rounding.
bool IsConvexCounterClockwise(const std::vector<Vector2f>& v)
{
    for (size_t i = 0; i < v.size(); ++i)
    {
        const Vector2f& a = v[i];
        const Vector2f& b = v[(i + 1) % v.size()];
        const Vector2f& c = v[(i + 2) % v.size()];
        if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) < -1e-6f)
            return false;
    }
    return true;
}

class PolygonCollider : public Physics2DTest
{
protected:
    // The component is added with its default outline, which is then replaced through the editing
    // reference; RefreshPoly turns the edited paths into fixtures. With the object at the origin
    // and no rigid body, path coordinates at scale 1 equal fixture coordinates, which the area
    // comparison relies on.
    PolygonCollider2D& Build(const std::vector<Path>& paths, const Vector3f& scale = Vector3f(1, 1, 1))
    {
        Tovix::GameObject& go = Make("Outline", Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), scale);
        PolygonCollider2D& collider = Add<PolygonCollider2D>(go);
        Polygon2D& poly = collider.GetPolyForEditing();
        // The path count is set first so that the indices passed to SetPath exist.
        poly.SetPathCount(int(paths.size()));
        for (size_t i = 0; i < paths.size(); ++i)
            poly.SetPath(int(i), paths[i]);
        collider.RefreshPoly();
        return collider;
    }
};
} // namespace

TEST_F(PolygonCollider, PiecesAreConvexAndCoverExactlyTheOddRuleArea)
{
    const Path square = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // Overlaps the first square in a 1 by 1 corner. Under the odd rule that corner is empty, so
    // the pair covers 4 + 4 - 2 * 1 = 6.
    const Path shiftedSquare = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    const Path ell = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};
    // The same outline with the opposite winding, which must give the same area of 5 and still
    // yield counter-clockwise pieces.
    const Path clockwiseEll(ell.rbegin(), ell.rend());
    // Fourteen vertices with three teeth: a strip of 6 * 0.2 plus 3 * 0.8 makes an area of 3.6. It
    // is concave and exceeds the limit of 8 vertices, so one piece cannot hold it.
    const Path comb = {{0, 0}, {6, 0}, {6, 1}, {5, 1}, {5, 0.2f}, {4, 0.2f}, {4, 1}, {3, 1}, {3, 0.2f},
                       {2, 0.2f}, {2, 1}, {1, 1}, {1, 0.2f}, {0, 0.2f}};
    // Its second and fourth edges are the vertical sides and the other two cross at (1, 1),
    // leaving two triangles of area 1 each. Their windings are opposite, so a signed area of the
    // whole path would cancel to 0.
    const Path bowtie = {{0, 0}, {2, 2}, {2, 0}, {0, 2}};
    struct Row
    {
        const char* what;
        std::vector<Path> paths;
    };
    // In the hole row the square's corners are about 1.41 from the centre and the star's edges
    // come no closer than about 1.86, so the square lies wholly inside and the expected area is 18
    // - 4 = 14.
    const Row rows[] = {
        {"square", {square}},
        {"L shape", {ell}},
        {"clockwise L shape", {clockwiseEll}},
        {"comb", {comb}},
        {"two overlapping squares", {square, shiftedSquare}},
        {"square with a hole", {Star(6, 3, 2), square}},
        {"self-crossing bow tie", {bowtie}},
        {"star of 200 vertices", {Star(100, 5, 2)}},
    };
    GEOSContextHandle_t geos = GEOS_init_r();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        PolygonCollider2D& collider = Build(row.paths);
        ASSERT_FALSE(collider.GetFixtures().empty());
        EXPECT_EQ(0, collider.GetErrorState());

        // The odd rule: the symmetric difference of the paths' areas.
        GEOSGeometry* expected = nullptr;
        for (const Path& path : row.paths)
        {
            // Overlay operations need valid polygons, and the bow tie crosses itself; making it
            // valid splits it into its two triangles.
            GEOSGeometry* polygon = GEOSMakeValid_r(geos, ToGeos(geos, path));
            // Folding the paths one by one keeps the areas that lie inside an odd number of them.
            // The first path becomes the running result itself, so only later rounds have two
            // inputs to destroy.
            GEOSGeometry* next = expected == nullptr ? polygon : GEOSSymDifference_r(geos, expected, polygon);
            if (expected != nullptr)
            {
                GEOSGeom_destroy_r(geos, expected);
                GEOSGeom_destroy_r(geos, polygon);
            }
            expected = next;
        }
        GEOSGeometry* covered = nullptr;
        double pieceAreas = 0.0;
        for (const b2Fixture* fixture : collider.GetFixtures())
        {
            ASSERT_EQ(b2Shape::kPolygon, fixture->GetShape()->GetType());
            const std::vector<Vector2f> piece = PieceVertices(fixture);
            EXPECT_LE(piece.size(), 8u);
            EXPECT_GE(piece.size(), 3u);
            EXPECT_TRUE(IsConvexCounterClockwise(piece));
            GEOSGeometry* polygon = ToGeos(geos, piece);
            // The areas are summed apart from the union because a union hides overlaps: two unit
            // squares sharing half their area have a union of 1.5 but a sum of 2.
            pieceAreas += Area(geos, polygon);
            GEOSGeometry* next = covered == nullptr ? polygon : GEOSUnion_r(geos, covered, polygon);
            if (covered != nullptr)
            {
                GEOSGeom_destroy_r(geos, covered);
                GEOSGeom_destroy_r(geos, polygon);
            }
            covered = next;
        }
        // Equal areas could still lie in different places. The symmetric difference counts both
        // uncovered and surplus regions, so it is near zero only when the shapes coincide.
        GEOSGeometry* difference = GEOSSymDifference_r(geos, covered, expected);
        EXPECT_NEAR(0.0, Area(geos, difference), 1e-4) << "the pieces cover the odd-rule area";
        EXPECT_NEAR(Area(geos, expected), pieceAreas, 1e-4) << "no two pieces overlap";
        GEOSGeom_destroy_r(geos, difference);
        GEOSGeom_destroy_r(geos, covered);
        GEOSGeom_destroy_r(geos, expected);
    }
    GEOS_finish_r(geos);

    EXPECT_EQ(1u, Build({square}).GetFixtures().size()) << "a square is one piece";
}

TEST_F(PolygonCollider, OutlineRows)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Path square = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const Path triangle = {{3, 0}, {4, 0}, {3.5f, 1}};

    // Points within 0.005 of their neighbour are one point.
    PolygonCollider2D& welded = Build({{{-1, -1}, {-0.999f, -1}, {1, -1}, {1, 1}, {1, 1.003f}, {-1, 1}}});
    // Six points go in and four come out: (-0.999, -1) is 0.001 from the first corner, and (1,
    // 1.003) is 0.003 from (1, 1).
    ASSERT_EQ(1u, welded.GetFixtures().size());
    EXPECT_EQ(4, static_cast<const b2PolygonShape*>(welded.GetFixtures()[0]->GetShape())->m_vertexCount);

    PolygonCollider2D& small = Build({{{0, 0}, {0.04f, 0}, {0.04f, 0.04f}, {0, 0.04f}}});
    EXPECT_EQ(1u, small.GetFixtures().size()) << "small, yet wider than the weld";
    // Even the diagonal, about 0.0042, is shorter than the weld distance, so no triangle is left
    // and the error state is set.
    PolygonCollider2D& tiny = Build({{{0, 0}, {0.003f, 0}, {0.003f, 0.003f}, {0, 0.003f}}});
    EXPECT_TRUE(tiny.GetFixtures().empty());
    EXPECT_EQ(1, tiny.GetErrorState());

    // The square is 2 wide before scaling and 0.002 after it, which is below the weld distance of
    // 0.005.
    PolygonCollider2D& tinyAfterScaling = Build({square}, Vector3f(0.001f, 0.001f, 1));
    EXPECT_TRUE(tinyAfterScaling.GetFixtures().empty()) << "the size that counts is the body frame's";
    EXPECT_EQ(1, tinyAfterScaling.GetErrorState());

    // The valid triangle in the second path does not rescue the outline, and unlike the
    // welded-away shapes above this case leaves the error state at 0.
    PolygonCollider2D& shortFirst = Build({{{0, 0}, {1, 0}}, triangle});
    EXPECT_TRUE(shortFirst.GetFixtures().empty()) << "a first path of 2 points builds nothing";
    EXPECT_EQ(0, shortFirst.GetErrorState());

    // One value is finite but too far out, the other is not a number. Both sit in a second path so
    // that the good first path can be seen to survive.
    for (const Vector2f bad : {Vector2f(2e6f, 0), Vector2f(nan, 0)})
    {
        PolygonCollider2D& broken = Build({square, {{3, 0}, bad, {3.5f, 1}}});
        ASSERT_EQ(1u, broken.GetFixtures().size()) << "the broken path adds nothing";
        b2AABB box;
        broken.GetFixtures()[0]->GetShape()->ComputeAABB(&box, b2Transform(), 0);
        // The square ends at x = 1 while the broken path starts at x = 3, so this bound shows that
        // the one remaining fixture is the square.
        EXPECT_LT(box.upper.x, 1.1f);
    }

    PolygonCollider2D& reset = Build({square});
    reset.Reset();
    // Points on the unit circle, 72 degrees apart and clockwise from the top: the second is (sin
    // 72, cos 72).
    const Path pentagon = {{0, 1}, {0.95106f, 0.30902f}, {0.58779f, -0.80902f}, {-0.58779f, -0.80902f},
                           {-0.95106f, 0.30902f}};
    ASSERT_EQ(1u, reset.GetPoly().GetPathCount());
    ASSERT_EQ(pentagon.size(), reset.GetPoly().GetPath(0).size());
    for (size_t i = 0; i < pentagon.size(); ++i)
    {
        EXPECT_NEAR(pentagon[i].x, reset.GetPoly().GetPath(0)[i].x, 1e-5f) << i;
        EXPECT_NEAR(pentagon[i].y, reset.GetPoly().GetPath(0)[i].y, 1e-5f) << i;
    }

    // The size acts as radii, not as a full width and height: a y of 1 puts the apex at (0, 1),
    // where a full height would put it at 0.5.
    reset.CreatePrimitive(3, Vector2f(2, 1), Vector2f(0, 0));
    ASSERT_EQ(3u, reset.GetPoly().GetPath(0).size());
    EXPECT_EQ(Vector2f(0, 1), reset.GetPoly().GetPath(0)[0]) << "the apex";
    EXPECT_EQ(1u, reset.GetFixtures().size()) << "the primitive rebuilds";

    // Without a sprite the outline is a pentagon around the visible bounds
    // (none here: radius 1 at the origin).
    reset.SmartReset();
    // The triangle before had the same apex, so it is the count of 5 below that proves the outline
    // was replaced.
    EXPECT_EQ(Vector2f(0, 1), reset.GetPoly().GetPath(0)[0]);
    EXPECT_EQ(5u, reset.GetPoly().GetPath(0).size());
}

TEST_F(PolygonCollider, PiecesHangOnTheRigidBodyInItsFrame)
{
    Tovix::GameObject& go = Make("Body", Vector3f(5, 2, 0), AboutZ(90));
    Add<Rigidbody2D>(go);
    PolygonCollider2D& collider = Add<PolygonCollider2D>(go);
    collider.GetPolyForEditing().SetPoints(std::vector<Vector2f>{{0, 0}, {2, 0}, {2, 1}, {0, 1}}.data(), 4);
    collider.RefreshPoly();
    ASSERT_EQ(1u, collider.GetFixtures().size());
    EXPECT_EQ(go.QueryComponent<Rigidbody2D>()->GetBody(), collider.GetFixtures()[0]->GetBody());
    // A quarter turn takes (1.5, 0.5) to (-0.5, 1.5), and adding the body's position (5, 2) gives
    // the world point (4.5, 3.5).
    EXPECT_TRUE(collider.OverlapPoint(Vector2f(4.5f, 3.5f))) << "local (1.5, 0.5) turned by 90 degrees";
    // This is where the same local point would lie if the body's rotation were ignored: (5 + 1.5,
    // 2 + 0.5).
    EXPECT_FALSE(collider.OverlapPoint(Vector2f(6.5f, 2.5f)));
}

class EdgeCollider : public Physics2DTest
{
protected:
    // SetPoints rebuilds the chain by itself, so no refresh call follows as it does for polygons.
    // Its result is not looked at here, because some rows pass points that make no chain.
    EdgeCollider2D& Build(const std::vector<Vector2f>& points, const Vector3f& scale = Vector3f(1, 1, 1))
    {
        Tovix::GameObject& go = Make("Edge", Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), scale);
        EdgeCollider2D& edge = Add<EdgeCollider2D>(go);
        edge.SetPoints(points.data(), points.size());
        return edge;
    }

    // Returns -1 unless there is exactly one fixture, so a missing or split line fails the
    // caller's comparison instead of reaching the cast, which assumes a chain shape.
    static int ChainVertices(const EdgeCollider2D& edge)
    {
        if (edge.GetFixtures().size() != 1)
            return -1;
        return static_cast<const b2ChainShape*>(edge.GetFixtures()[0]->GetShape())->m_vertexCount;
    }
};

TEST_F(EdgeCollider, Rows)
{
    EdgeCollider2D& fresh = Add<EdgeCollider2D>(Make("Fresh", Vector3f(0, 0, 0)));
    EXPECT_EQ((std::vector<Vector2f>{{-0.5f, 0}, {0.5f, 0}}), fresh.GetPoints()) << "the default line";
    EXPECT_EQ(2, ChainVertices(fresh));

    EdgeCollider2D& welded = Build({{0, 0}, {1, 0}, {1, 0.001f}, {2, 0}});
    EXPECT_EQ(3, ChainVertices(welded)) << "the third point lies within the weld of the second";
    EXPECT_EQ(1u, welded.GetFixtures().size()) << "one fixture for the whole line";

    // Two equal points weld into one, and a chain needs at least two.
    EdgeCollider2D& same = Build({{1, 1}, {1, 1}});
    EXPECT_TRUE(same.GetFixtures().empty());
    EXPECT_EQ(1, same.GetErrorState());

    EdgeCollider2D& flattened = Build({{0, 0}, {1, 0}, {2, 0}}, Vector3f(0, 1, 1));
    EXPECT_TRUE(flattened.GetFixtures().empty()) << "a zero x scale collapses every point onto one";
    EXPECT_EQ(1, flattened.GetErrorState());

    // A refused call must leave the earlier line whole, both the stored points and the chain built
    // from them, so a good line is set first.
    EdgeCollider2D& kept = Build({{0, 0}, {3, 0}});
    const Vector2f one(5, 5);
    EXPECT_FALSE(kept.SetPoints(&one, 1));
    EXPECT_FALSE(kept.SetPoints(nullptr, 0));
    EXPECT_EQ((std::vector<Vector2f>{{0, 0}, {3, 0}}), kept.GetPoints());
    EXPECT_EQ(2, ChainVertices(kept));

    EXPECT_FALSE(kept.OverlapPoint(Vector2f(1.5f, 0))) << "a line contains no point";
    // The points span x from 0 to 4 and y from -1 to 1, which gives the centre (2, 0) and the
    // extents 2 and 1.
    const AABB bounds = Build({{0, 0}, {2, 1}, {4, -1}}).GetBounds();
    EXPECT_NEAR(2.0f, bounds.GetCenter().x, 1e-6f);
    EXPECT_NEAR(0.0f, bounds.GetCenter().y, 1e-6f);
    EXPECT_NEAR(2.0f, bounds.GetExtent().x, 1e-6f) << "no skin on the segments' boxes";
    EXPECT_NEAR(1.0f, bounds.GetExtent().y, 1e-6f);
}

// As the polygon collider: a mapped point that is not finite, or beyond the
// solver's reach after the scale, makes no chain, so no bounds hold NaN.
TEST_F(EdgeCollider, NonFiniteOrFarPointsMakeNoChain)
{
    struct Row
    {
        const char* what;
        std::vector<Vector2f> points;
        Vector3f scale;
        int errorState;
    };
    const float nan = std::nanf("");
    // In the second row the points are finite until the scale doubles them to 4e38, past the
    // largest float of about 3.4e38, so the check has to look at mapped points. The last two rows
    // place the reach between 5e5 and 2e6.
    const Row rows[] = {
        {"a NaN point", {{0, 0}, {4, nan}, {8, 0}}, Vector3f(1, 1, 1), 1},
        {"points of 2e38 on scale 2", {{-2e38f, 0}, {2e38f, 0}}, Vector3f(2, 2, 1), 1},
        {"points beyond the reach", {{-2e6f, 0}, {2e6f, 0}}, Vector3f(1, 1, 1), 1},
        {"a wide line within it", {{-5e5f, 0}, {5e5f, 0}}, Vector3f(1, 1, 1), 0},
    };
    for (const Row& row : rows)
    {
        EdgeCollider2D& edge = Build(row.points, row.scale);
        EXPECT_EQ(row.errorState, edge.GetErrorState()) << row.what;
        EXPECT_EQ(row.errorState == 0 ? 1u : 0u, edge.GetFixtures().size()) << row.what;
        // Bounds are read for the rows without a fixture too, where they must still be finite.
        const AABB bounds = edge.GetBounds();
        EXPECT_TRUE(IsFinite(bounds.GetCenter()) && IsFinite(bounds.GetExtent())) << row.what;
    }
}

TEST_F(EdgeCollider, ABoxFallsOntoTheLine)
{
    Build({{-5, 0}, {0, -0.5f}, {5, 0}});
    Tovix::GameObject& crate = Make("Crate", Vector3f(0, 2, 0));
    Rigidbody2D& body = Add<Rigidbody2D>(crate);
    Add<BoxCollider2D>(crate);
    // The crate has almost two units to fall, and both checks below hold only once it has come to
    // rest.
    Step(180);
    // Its lower corners (x = ±0.5) rest on the slopes, which lie at -0.45
    // there: the centre settles 0.05 above the origin, plus the skins.
    EXPECT_NEAR(0.07f, body.GetPosition().y, 0.02f) << "resting in the dip of the line";
    // The dip is symmetric about x = 0, so an even landing leaves no sideways drift.
    EXPECT_NEAR(0.0f, body.GetPosition().x, 0.01f);
}
