/*
 * Checks the geometry of circles, edges, polygons and chains: hull building, mass, ray casts,
 * point tests, bounding boxes, child edges and cloning. Expected values come from closed formulas,
 * hand-worked rows or small oracles that solve the same ray problem in doubles. For the random ray
 * casts, one ray goes to both the shape and its oracle, and the answers are compared only when the
 * oracle's margin shows that rounding cannot decide the outcome. Polygons that cannot be built are
 * recognised by the default box that Set leaves behind.
 */
#include "External/Box2D/Tests/Box2DTestSupport.h"

#include "External/Box2D/Box2D/Collision/Shapes/b2ChainShape.h"
#include "External/Box2D/Box2D/Collision/Shapes/b2CircleShape.h"
#include "External/Box2D/Box2D/Collision/Shapes/b2EdgeShape.h"
#include "External/Box2D/Box2D/Collision/Shapes/b2PolygonShape.h"
#include "External/Box2D/Box2D/Common/b2BlockAllocator.h"

#include <cmath>
#include <limits>
#include <vector>

using namespace Box2DTest;

namespace
{
class Box2DShapeTest : public SolverTest
{
};

bool IsDefaultBox(const b2PolygonShape& polygon)
{
    // Set falls back to this box when its points give no polygon, and building it the same way
    // here allows exact comparison. A caller cannot tell the fallback from points that truly
    // describe this box.
    b2PolygonShape box;
    box.SetAsBox(1.0f, 1.0f);
    if (polygon.m_vertexCount != 4 || polygon.m_areaCentroid != b2Vec2_zero)
        return false;
    for (int i = 0; i < 4; ++i)
    {
        if (polygon.m_vertexArray[i] != box.m_vertexArray[i] || polygon.m_normalArray[i] != box.m_normalArray[i])
            return false;
    }
    return true;
}

// Counter-clockwise, convex, unit outward normals.
void ExpectWellFormed(const b2PolygonShape& polygon)
{
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_GE(polygon.m_vertexCount, 3);
    ASSERT_LE(polygon.m_vertexCount, b2_polygonVertexLimit);
    EXPECT_TRUE(polygon.Validate());
    for (int i = 0; i < polygon.m_vertexCount; ++i)
    {
        const b2Vec2& v1 = polygon.m_vertexArray[i];
        const b2Vec2& v2 = polygon.m_vertexArray[(i + 1) % polygon.m_vertexCount];
        const b2Vec2& n = polygon.m_normalArray[i];
        EXPECT_NEAR(n.Length(), 1.0f, 1e-6f);
        EXPECT_NEAR(b2Dot(n, v2 - v1), 0.0f, 1e-5f);
        EXPECT_LT(b2Dot(n, polygon.m_areaCentroid - v1), 0.0f); // outward
    }
}
}

TEST_F(Box2DShapeTest, PolygonSetRows)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        const char* name;
        std::vector<b2Vec2> points;
        int expectedCount; // 0: the default 2 x 2 box
    };
    // Points closer than the welding distance become one before the hull is built. (0.001, 1.001)
    // is 0.0014 from (0, 1) and merges, leaving 4 vertices; (0.003, 1.003) is 0.0042 away and
    // stays as a fifth. In the row with two of three points 0.001 apart, only two remain, too few
    // for a polygon, so the default box results.
    const Row rows[] = {
        {"fewer than 3 points", {{0, 0}, {1, 0}}, 0},
        {"a square listed twice", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}}, 4},
        {"0.0014 apart weld", {{0, 0}, {1, 0}, {1, 1}, {0.001f, 1.001f}, {0, 1}}, 4},
        {"0.003 apart stay two", {{0, 0}, {1, 0}, {1, 1}, {0.003f, 1.003f}, {0, 1}}, 5},
        {"two of three 0.001 apart", {{0, 0}, {0.001f, 0}, {0, 1}}, 0},
        {"a strip 0.04 thick", {{-2, -0.02f}, {2, -0.02f}, {2, 0.02f}, {-2, 0.02f}}, 4},
        {"collinear on a hull edge", {{0, 0}, {0.5f, 0}, {1, 0}, {1, 1}, {0, 1}}, 4},
        {"all on one line", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 0},
        {"all on one horizontal line", {{3, 0}, {1, 0}, {2, 0}, {0, 0}}, 0},
        {"a non-finite point", {{0, 0}, {1, 0}, {inf, 1}, {0, 1}}, 0},
        {"a NaN point", {{0, 0}, {1, 0}, {1, nan}, {0, 1}}, 0},
        {"an interior point", {{0, 0}, {2, 0}, {2, 2}, {1, 1}, {0, 2}}, 4},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        b2PolygonShape polygon;
        polygon.Set(row.points.data(), int32(row.points.size()));
        if (row.expectedCount == 0)
        {
            EXPECT_TRUE(IsDefaultBox(polygon));
            continue;
        }
        EXPECT_EQ(polygon.m_vertexCount, row.expectedCount);
        ExpectWellFormed(polygon);
    }

    // Collinear points on an edge: the farthest is the vertex, the middle one dropped.
    const Row& collinearRow = rows[6];
    // The row is picked by its place in the table, so this stops the test if rows are inserted
    // before it.
    ASSERT_STREQ(collinearRow.name, "collinear on a hull edge");
    b2PolygonShape collinear;
    collinear.Set(collinearRow.points.data(), int32(collinearRow.points.size()));
    for (int i = 0; i < collinear.m_vertexCount; ++i)
        EXPECT_NE(collinear.m_vertexArray[i], b2Vec2(0.5f, 0.0f));
}

TEST_F(Box2DShapeTest, PolygonSetTakesTheFirstEightPoints)
{
    // An octagon and a ninth point far outside it.
    std::vector<b2Vec2> points;
    for (int i = 0; i < 8; ++i)
        points.push_back(b2Vec2(cosf(i * b2_pi / 4), sinf(i * b2_pi / 4)));
    points.push_back(b2Vec2(10, 10));
    b2PolygonShape polygon;
    // The ninth point would become a hull vertex if it were read, at a length of 14.1 against the
    // octagon's 1.
    polygon.Set(points.data(), 9);
    EXPECT_EQ(polygon.m_vertexCount, 8);
    for (int i = 0; i < polygon.m_vertexCount; ++i)
        EXPECT_LT(polygon.m_vertexArray[i].Length(), 1.01f);
}

TEST_F(Box2DShapeTest, PolygonSetBuildsTheHullOfRandomPoints)
{
    Random random(11);
    for (int trial = 0; trial < 500; ++trial)
    {
        // Counts above the limit of 8 are included. Set reads the first 8 points, which is why the
        // check below stops there.
        int count = random.Int(3, 12);
        std::vector<b2Vec2> points;
        for (int i = 0; i < count; ++i)
            points.push_back(random.Point(-3, 3));
        b2PolygonShape polygon;
        polygon.Set(points.data(), count);
        if (IsDefaultBox(polygon))
            continue;
        SCOPED_TRACE(trial);
        ExpectWellFormed(polygon);
        // Every point used lies inside the hull, or no farther out than the welding distance.
        for (int i = 0; i < b2Min(count, b2_polygonVertexLimit); ++i)
        {
            // A positive value is the distance by which a point lies outside an edge. A point that
            // was welded to a neighbour may stick out a little, which the bound allows.
            for (int j = 0; j < polygon.m_vertexCount; ++j)
                EXPECT_LE(b2Dot(polygon.m_normalArray[j], points[size_t(i)] - polygon.m_vertexArray[j]), 0.0026f);
        }
    }
}

TEST_F(Box2DShapeTest, SetAsBoxWithCentreAndAngle)
{
    b2PolygonShape box;
    box.SetAsBox(2.0f, 1.0f, b2Vec2(3.0f, -1.0f), 0.5f * b2_pi);
    // Equality is exact because the centroid is the given centre, not a value computed from the
    // corners.
    EXPECT_EQ(box.m_areaCentroid, b2Vec2(3.0f, -1.0f));
    // The corner (-hx, -hy) turned a quarter lands at centre + (hy, -hx).
    EXPECT_NEAR(box.m_vertexArray[0].x, 4.0f, 1e-5f);
    EXPECT_NEAR(box.m_vertexArray[0].y, -3.0f, 1e-5f);
    EXPECT_NEAR(box.m_normalArray[0].x, 1.0f, 1e-6f);
    EXPECT_NEAR(box.m_normalArray[0].y, 0.0f, 1e-6f);
    ExpectWellFormed(box);
}

TEST_F(Box2DShapeTest, MassMatchesClosedForms)
{
    const float density = 2.5f;

    // Boxes: mass 4 hx hy rho; inertia about the centre m (hx^2 + hy^2) / 3, moved to the origin.
    struct BoxRow
    {
        float hx, hy;
        b2Vec2 center;
        float angle;
    };
    const BoxRow boxes[] = {{0.5f, 0.5f, {0, 0}, 0}, {2, 0.25f, {0, 0}, 0}, {1, 3, {2, -1}, 0.6f}, {0.1f, 0.7f, {-5, 4}, 2.0f}};
    for (const BoxRow& row : boxes)
    {
        b2PolygonShape box;
        box.SetAsBox(row.hx, row.hy, row.center, row.angle);
        b2MassData md;
        box.ComputeMass(&md, density);
        float mass = density * 4.0f * row.hx * row.hy;
        // ComputeMass gives the inertia about the shape's origin, so the parallel axis term is
        // added. The box with half sizes 1 and 3 at (2, -1) has mass 2.5 * 4 * 1 * 3 = 30 and
        // inertia 30 * 10 / 3 + 30 * 5 = 250. The angle plays no part, since turning a box about
        // its centre changes neither value.
        float inertia = mass * (row.hx * row.hx + row.hy * row.hy) / 3.0f + mass * b2Dot(row.center, row.center);
        EXPECT_NEAR(md.mass, mass, 1e-5f * mass);
        EXPECT_NEAR(md.center.x, row.center.x, 1e-5f);
        EXPECT_NEAR(md.center.y, row.center.y, 1e-5f);
        EXPECT_NEAR(md.inertia, inertia, 1e-5f * inertia);
    }

    // Regular n-gons of circumradius R: area n R^2 sin(2 pi / n) / 2, inertia m R^2 (1 + 2 cos^2(pi / n)) / 6.
    for (int n = 3; n <= 8; ++n)
    {
        SCOPED_TRACE(n);
        const double R = 1.5;
        const b2Vec2 offset(0.75f, -0.5f);
        std::vector<b2Vec2> points;
        for (int i = 0; i < n; ++i)
            points.push_back(b2Vec2(float(R * cos(2 * M_PI * i / n + 0.3)), float(R * sin(2 * M_PI * i / n + 0.3))) + offset);
        b2PolygonShape polygon;
        polygon.Set(points.data(), n);
        ASSERT_EQ(polygon.m_vertexCount, n);

        b2MassData md;
        polygon.ComputeMass(&md, density);
        double mass = density * n * R * R * sin(2 * M_PI / n) / 2;
        double inertia = mass * R * R * (1 + 2 * cos(M_PI / n) * cos(M_PI / n)) / 6 + mass * b2Dot(offset, offset);
        EXPECT_NEAR(md.mass, mass, 1e-5 * mass);
        EXPECT_NEAR(md.center.x, offset.x, 1e-5f);
        EXPECT_NEAR(md.center.y, offset.y, 1e-5f);
        EXPECT_NEAR(md.inertia, inertia, 1e-5 * inertia);
        EXPECT_NEAR(polygon.m_areaCentroid.x, offset.x, 1e-5f);
        EXPECT_NEAR(polygon.m_areaCentroid.y, offset.y, 1e-5f);
    }

    b2CircleShape circle;
    circle.m_radius = 0.5f;
    circle.m_p.Set(1.0f, 2.0f);
    b2MassData md;
    circle.ComputeMass(&md, density);
    EXPECT_NEAR(md.mass, density * b2_pi * 0.25f, 1e-6f);
    // The terms are r^2 / 2 = 0.125 about the circle's own centre, plus the squared distance of
    // that centre from the origin, 1 + 4 = 5.
    EXPECT_NEAR(md.inertia, md.mass * (0.125f + 5.0f), 1e-5f);
    EXPECT_EQ(md.center, circle.m_p);

    b2EdgeShape edge;
    edge.Set(b2Vec2(0, 0), b2Vec2(2, 4));
    edge.ComputeMass(&md, density);
    EXPECT_EQ(md.mass, 0.0f);
    EXPECT_EQ(md.inertia, 0.0f);
    EXPECT_EQ(md.center, b2Vec2(1, 2));
}

namespace
{
struct OracleHit
{
    bool hit;
    double fraction;
    double nx, ny;
    double margin; // how far the ray is from changing its answer (grazing cases are skipped)
};

struct Ray
{
    double sx, sy, ex, ey, limit;
};

// The ray against the segment a-b in doubles; the normal faces the ray's start.
OracleHit SegmentOracle(const Ray& ray, double ax, double ay, double bx, double by)
{
    double dx = ray.ex - ray.sx, dy = ray.ey - ray.sy;
    double ex = bx - ax, ey = by - ay;
    double denom = dx * ey - dy * ex;
    // The huge margin means that a parallel ray is compared as a clear miss, and that it does not
    // lower the minimum taken in PolygonOracle.
    OracleHit none = {false, 0, 0, 0, 1e9};
    if (fabs(denom) < 1e-12)
        return none;
    // Solves start + t * d = a + s * e with cross products. For the ray (0, 1) to (0, -1) and the
    // segment (0, 0) to (2, 0), denom is 4, t = 2 / 4 = 0.5 and s = 0, a hit at the segment's
    // first end.
    double t = ((ax - ray.sx) * ey - (ay - ray.sy) * ex) / denom;
    double s = ((ax - ray.sx) * dy - (ay - ray.sy) * dx) / denom;
    double length = sqrt(ex * ex + ey * ey);
    double nx = ey / length, ny = -ex / length;
    if (nx * (ray.sx - ax) + ny * (ray.sy - ay) < 0)
    {
        nx = -nx;
        ny = -ny;
    }
    // The answer changes where a parameter crosses one of its bounds, so the margin is the
    // smallest distance of s from 0 or 1 and of t from 0 or the limit. It is a fraction, not a
    // length.
    double margin = b2Min(b2Min(fabs(s), fabs(s - 1)), b2Min(fabs(t), fabs(t - ray.limit)));
    bool hit = s >= 0 && s <= 1 && t >= 0 && t <= ray.limit;
    return {hit, t, nx, ny, margin};
}

OracleHit CircleOracle(const Ray& ray, double cx, double cy, double r)
{
    double sx = ray.sx - cx, sy = ray.sy - cy;
    double dx = ray.ex - ray.sx, dy = ray.ey - ray.sy;
    double b = sx * sx + sy * sy - r * r;
    double c = sx * dx + sy * dy;
    double rr = dx * dx + dy * dy;
    double sigma = c * c - rr * b;
    // sigma / rr equals r^2 minus the squared distance of the ray's line from the centre, so it is
    // near 0 when the line barely touches or barely misses.
    OracleHit none = {false, 0, 0, 0, fabs(sigma) / rr};
    if (sigma < 0)
        return none;
    // The smaller root is the point of entry. For a unit circle at the origin and a ray from (-3,
    // 0) to (3, 0), b = 8, c = -18, rr = 36 and sigma = 36, so a = 12 / 36 = 1/3, which is the
    // point (-1, 0). A start inside the circle makes a negative, which counts as no hit.
    double a = -(c + sqrt(sigma)) / rr;
    double px = sx + a * dx, py = sy + a * dy;
    double length = sqrt(px * px + py * py);
    double margin = b2Min(b2Min(fabs(a), fabs(a - ray.limit)), sigma / rr);
    return {a >= 0 && a <= ray.limit, a, px / length, py / length, margin};
}

// The closest entering hit over the polygon's edges; none from inside.
OracleHit PolygonOracle(const Ray& ray, const std::vector<b2Vec2>& world)
{
    size_t n = world.size();
    bool inside = true;
    for (size_t i = 0; i < n; ++i)
    {
        const b2Vec2& a = world[i];
        const b2Vec2& b = world[(i + 1) % n];
        // Counter-clockwise order is required: a negative cross product puts the start to the
        // right of an edge, which is outside.
        double cross = double(b.x - a.x) * (ray.sy - a.y) - double(b.y - a.y) * (ray.sx - a.x);
        if (cross < 0)
            inside = false;
    }
    OracleHit best = {false, 1e9, 0, 0, 1e9};
    for (size_t i = 0; i < n; ++i)
    {
        const b2Vec2& a = world[i];
        const b2Vec2& b = world[(i + 1) % n];
        OracleHit hit = SegmentOracle(ray, a.x, a.y, b.x, b.y);
        // Every edge lowers the margin, hit or not, so a ray passing very close to a corner is
        // left out.
        best.margin = b2Min(best.margin, hit.margin);
        if (hit.hit && hit.fraction < best.fraction)
        {
            best.hit = true;
            best.fraction = hit.fraction;
            best.nx = hit.nx;
            best.ny = hit.ny;
        }
    }
    // From inside, the edge found is the way out, which the polygon's RayCast does not report.
    if (inside)
        best.hit = false;
    return best;
}

void ExpectAgrees(const b2Shape& shape, int32 child, const b2Transform& xf, const Ray& ray, const OracleHit& oracle,
                  int* checked)
{
    // Near a boundary, float rounding in the shape may flip the answer, so such rays prove
    // nothing.
    if (oracle.margin < 1e-4)
        return;
    ++*checked;
    b2RayCastInput input;
    input.start.Set(float(ray.sx), float(ray.sy));
    input.end.Set(float(ray.ex), float(ray.ey));
    input.fractionLimit = float(ray.limit);
    b2RayCastOutput output;
    bool hit = shape.RayCast(&output, input, xf, child);
    ASSERT_EQ(hit, oracle.hit) << ray.sx << "," << ray.sy << " -> " << ray.ex << "," << ray.ey;
    if (!hit)
        return;
    EXPECT_NEAR(output.fraction, oracle.fraction, 1e-5);
    EXPECT_NEAR(output.normal.x, oracle.nx, 1e-5);
    EXPECT_NEAR(output.normal.y, oracle.ny, 1e-5);
}

Ray RandomRay(Random& random)
{
    Ray ray;
    ray.sx = random.Uniform(-4, 4);
    ray.sy = random.Uniform(-4, 4);
    ray.ex = random.Uniform(-4, 4);
    ray.ey = random.Uniform(-4, 4);
    // About half the rays use their full length; the rest are cut short, so that the limit is
    // tested as well.
    ray.limit = random.Int(0, 1) ? 1.0 : random.Uniform(0.2f, 1.0f);
    // The oracle works on the float inputs the shape sees.
    ray.sx = float(ray.sx), ray.sy = float(ray.sy), ray.ex = float(ray.ex), ray.ey = float(ray.ey);
    ray.limit = float(ray.limit);
    return ray;
}
}

TEST_F(Box2DShapeTest, RayCastsAgreeWithASegmentOracle)
{
    const int kRays = 1000;
    Random random(23);
    b2Transform xf = MakeTransform(0.4f, -0.3f, 0.8f);

    b2CircleShape circle;
    circle.m_radius = 1.25f;
    circle.m_p.Set(0.5f, 0.25f);
    b2Vec2 centre = b2Mul(xf, circle.m_p);

    b2EdgeShape edge;
    edge.Set(b2Vec2(-2, -1), b2Vec2(1.5f, 2));
    b2Vec2 e1 = b2Mul(xf, edge.m_vertex1), e2 = b2Mul(xf, edge.m_vertex2);

    b2PolygonShape polygon;
    const b2Vec2 hexagon[] = {{2, 0}, {1, 1.7f}, {-1, 1.7f}, {-2, 0}, {-1, -1.7f}, {1, -1.7f}};
    polygon.Set(hexagon, 6);
    std::vector<b2Vec2> worldPolygon;
    // The vertices are read back from the polygon because Set may order them differently from the
    // input.
    for (int i = 0; i < polygon.m_vertexCount; ++i)
        worldPolygon.push_back(b2Mul(xf, polygon.m_vertexArray[i]));

    b2ChainShape chain;
    const b2Vec2 zigzag[] = {{-3, 0}, {-1, 2}, {0, -1}, {2, 1}, {3, -2}};
    chain.CreateLoop(zigzag, 5);

    int checked[4] = {0, 0, 0, 0};
    for (int i = 0; i < kRays; ++i)
    {
        Ray ray = RandomRay(random);
        ExpectAgrees(circle, 0, xf, ray, CircleOracle(ray, centre.x, centre.y, circle.m_radius), &checked[0]);
        ExpectAgrees(edge, 0, xf, ray, SegmentOracle(ray, e1.x, e1.y, e2.x, e2.y), &checked[1]);
        ExpectAgrees(polygon, 0, xf, ray, PolygonOracle(ray, worldPolygon), &checked[2]);
        int32 child = random.Int(0, chain.GetChildCount() - 1);
        // Child i spans vertices i and i + 1. The loop stores its first vertex again at the end,
        // so the closing child 4 finds vertex 5.
        b2Vec2 c1 = b2Mul(xf, chain.m_vertexArray[child]), c2 = b2Mul(xf, chain.m_vertexArray[child + 1]);
        ExpectAgrees(chain, child, xf, ray, SegmentOracle(ray, c1.x, c1.y, c2.x, c2.y), &checked[3]);
    }
    // Only grazing rays are left out.
    for (int count : checked)
        EXPECT_GT(count, kRays * 9 / 10);
}

TEST_F(Box2DShapeTest, RayCastRows)
{
    b2Transform identity;
    identity.SetIdentity();
    b2RayCastOutput output;

    b2CircleShape circle;
    circle.m_radius = 1.0f;
    b2RayCastInput fromInside = {{0, 0}, {3, 0}, 1.0f};
    EXPECT_FALSE(circle.RayCast(&output, fromInside, identity, 0));
    // The ray touches the circle at (0, 1), halfway along. In CircleOracle's terms b = 4, c = -8
    // and rr = 16 give sigma = 0 and a = 8 / 16 = 0.5. Touching counts as a hit.
    b2RayCastInput tangent = {{-2, 1}, {2, 1}, 1.0f};
    ASSERT_TRUE(circle.RayCast(&output, tangent, identity, 0));
    EXPECT_FLOAT_EQ(output.fraction, 0.5f);
    EXPECT_EQ(output.normal, b2Vec2(0, 1));

    b2EdgeShape edge;
    edge.Set(b2Vec2(0, 0), b2Vec2(2, 0));
    // Both ends belong to the edge, so this ray and the next, through its first and last point,
    // must hit.
    b2RayCastInput atStart = {{0, 1}, {0, -1}, 1.0f};
    ASSERT_TRUE(edge.RayCast(&output, atStart, identity, 0));
    EXPECT_FLOAT_EQ(output.fraction, 0.5f);
    EXPECT_EQ(output.normal, b2Vec2(0, 1)); // faces the start
    b2RayCastInput atEnd = {{2, -1}, {2, 1}, 1.0f};
    ASSERT_TRUE(edge.RayCast(&output, atEnd, identity, 0));
    EXPECT_EQ(output.normal, b2Vec2(0, -1));
    // A ray running along the edge has no single crossing point and is reported as a miss.
    b2RayCastInput parallel = {{-1, 0}, {3, 0}, 1.0f};
    EXPECT_FALSE(edge.RayCast(&output, parallel, identity, 0));

    b2PolygonShape box;
    box.SetAsBox(1, 1);
    b2RayCastInput insideBox = {{0, 0}, {5, 0}, 1.0f};
    EXPECT_FALSE(box.RayCast(&output, insideBox, identity, 0));
    b2RayCastInput parallelOutside = {{-3, 2}, {3, 2}, 1.0f};
    EXPECT_FALSE(box.RayCast(&output, parallelOutside, identity, 0));
}

TEST_F(Box2DShapeTest, PointTests)
{
    b2Transform xf = MakeTransform(1, 1, 0.5f * b2_pi);

    b2CircleShape circle;
    circle.m_radius = 1.0f;
    circle.m_p.Set(1, 0); // at (1, 2) in the world
    EXPECT_TRUE(circle.TestPoint(xf, b2Vec2(1, 3))); // on the rim
    EXPECT_FALSE(circle.TestPoint(xf, b2Vec2(1, 3.01f)));

    b2PolygonShape box;
    box.SetAsBox(2, 0.5f); // turned a quarter: 1 wide, 4 tall around (1, 1)
    // Undoing the transform takes (1.4, 2.9) to (1.9, -0.4), inside the half sizes 2 and 0.5. The
    // next point goes to (0, -1), outside, though the box without its turn would contain it.
    EXPECT_TRUE(box.TestPoint(xf, b2Vec2(1.4f, 2.9f)));
    EXPECT_FALSE(box.TestPoint(xf, b2Vec2(2.0f, 1.0f)));

    b2EdgeShape edge;
    edge.Set(b2Vec2(-1, 0), b2Vec2(1, 0));
    // The point lies on the turned edge itself, yet a shape without an area contains nothing. The
    // closed chain below gives the same answer for its middle.
    EXPECT_FALSE(edge.TestPoint(xf, b2Vec2(1, 1)));

    b2ChainShape chain;
    const b2Vec2 square[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    chain.CreateLoop(square, 4);
    EXPECT_FALSE(chain.TestPoint(xf, b2Vec2(1, 1)));
}

TEST_F(Box2DShapeTest, BoundingBoxes)
{
    b2Transform xf = MakeTransform(2, 3, 0.25f * b2_pi);
    b2AABB aabb;

    b2PolygonShape box;
    box.SetAsBox(1, 1);
    box.ComputeAABB(&aabb, xf, 0);
    // At 45 degrees the corners of the 2 x 2 box point straight along the axes, sqrt(2) from the
    // centre, and the polygon's skin is added.
    float reach = sqrtf(2.0f) + b2_polygonRadius;
    EXPECT_NEAR(aabb.lower.x, 2 - reach, 1e-5f);
    EXPECT_NEAR(aabb.upper.y, 3 + reach, 1e-5f);

    b2CircleShape circle;
    circle.m_radius = 0.5f;
    circle.m_p.Set(1, 0);
    circle.ComputeAABB(&aabb, xf, 0);
    b2Vec2 c = b2Mul(xf, circle.m_p);
    EXPECT_NEAR(aabb.lower.x, c.x - 0.5f, 1e-6f);
    EXPECT_NEAR(aabb.upper.y, c.y + 0.5f, 1e-6f);

    // A chain child's box leaves the skin out: 2 x radius narrower than an edge's.
    const b2Vec2 points[] = {{0, 0}, {3, 1}, {5, -2}};
    b2ChainShape chain;
    chain.CreateChain(points, 3);
    b2EdgeShape edge;
    edge.Set(points[1], points[2]);
    b2AABB chainBox, edgeBox;
    chain.ComputeAABB(&chainBox, xf, 1);
    edge.ComputeAABB(&edgeBox, xf, 0);
    float r = b2_polygonRadius;
    EXPECT_NEAR((edgeBox.upper.x - edgeBox.lower.x) - (chainBox.upper.x - chainBox.lower.x), 2 * r, 1e-5f);
    EXPECT_NEAR((edgeBox.upper.y - edgeBox.lower.y) - (chainBox.upper.y - chainBox.lower.y), 2 * r, 1e-5f);
}

TEST_F(Box2DShapeTest, ChainsAndTheirChildEdges)
{
    const b2Vec2 points[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}};

    b2ChainShape open;
    open.CreateChain(points, 4);
    EXPECT_EQ(open.GetChildCount(), 3);
    b2EdgeShape edge;
    // A child edge carries the neighbouring vertices as well; the first child of an open chain has
    // none before it.
    open.GetChildEdge(&edge, 0);
    EXPECT_EQ(edge.GetType(), b2Shape::kEdge);
    EXPECT_EQ(edge.m_vertex1, points[0]);
    EXPECT_EQ(edge.m_vertex2, points[1]);
    EXPECT_FALSE(edge.m_hasVertex0);
    EXPECT_TRUE(edge.m_hasVertex3);
    EXPECT_EQ(edge.m_vertex3, points[2]);
    open.GetChildEdge(&edge, 1);
    EXPECT_TRUE(edge.m_hasVertex0 && edge.m_hasVertex3);
    EXPECT_EQ(edge.m_vertex0, points[0]);
    EXPECT_EQ(edge.m_vertex3, points[3]);

    // Neighbours given beyond the ends become the end children's ghosts.
    open.SetPrevVertex(b2Vec2(-1, -1));
    open.SetNextVertex(b2Vec2(4, 2));
    open.GetChildEdge(&edge, 0);
    EXPECT_TRUE(edge.m_hasVertex0);
    EXPECT_EQ(edge.m_vertex0, b2Vec2(-1, -1));
    open.GetChildEdge(&edge, 2);
    EXPECT_TRUE(edge.m_hasVertex3);
    EXPECT_EQ(edge.m_vertex3, b2Vec2(4, 2));

    b2ChainShape loop;
    loop.CreateLoop(points, 4);
    // The loop stores a fifth vertex, a copy of the first, so that the closing segment can be read
    // like the others.
    EXPECT_EQ(loop.m_vertexCount, 5);
    EXPECT_EQ(loop.GetChildCount(), 4);
    EXPECT_EQ(loop.m_vertexArray[4], points[0]);
    EXPECT_EQ(loop.m_prevVertex, points[3]);
    EXPECT_EQ(loop.m_nextVertex, points[1]);
    loop.GetChildEdge(&edge, 3); // the closing segment
    EXPECT_EQ(edge.m_vertex1, points[3]);
    EXPECT_EQ(edge.m_vertex2, points[0]);
    EXPECT_EQ(edge.m_vertex3, points[1]);
    EXPECT_TRUE(edge.m_hasVertex3);

    // Creating again replaces the array; too few vertices give no children.
    loop.CreateChain(points, 1);
    EXPECT_EQ(loop.GetChildCount(), 0);
    // With no vertices, one less than the vertex count would be -1, so the child count has to be
    // held at 0.
    loop.CreateChain(points, 0);
    EXPECT_EQ(loop.GetChildCount(), 0);
    EXPECT_EQ(loop.m_vertexArray, nullptr);
}

TEST_F(Box2DShapeTest, ClonesLiveInTheBlockAllocator)
{
    b2BlockAllocator allocator;

    const b2Vec2 points[] = {{0, 0}, {1, 0}, {2, 1}};
    b2ChainShape chain;
    chain.CreateChain(points, 3);
    chain.SetNextVertex(b2Vec2(3, 3));
    b2PolygonShape box;
    box.SetAsBox(1, 2);
    b2EdgeShape edge;
    edge.Set(points[0], points[1]);

    // A chain's clone takes the radius current now; polygons and edges keep theirs.
    b2_polygonRadius = 0.03f;
    b2ChainShape* chainClone = static_cast<b2ChainShape*>(chain.Clone(&allocator));
    b2PolygonShape* boxClone = static_cast<b2PolygonShape*>(box.Clone(&allocator));
    b2EdgeShape* edgeClone = static_cast<b2EdgeShape*>(edge.Clone(&allocator));
    EXPECT_FLOAT_EQ(chain.m_radius, 0.01f);
    EXPECT_FLOAT_EQ(chainClone->m_radius, 0.03f);
    EXPECT_FLOAT_EQ(boxClone->m_radius, 0.01f);
    EXPECT_FLOAT_EQ(edgeClone->m_radius, 0.01f);
    // The clone has a separate vertex array, so either chain can be destroyed without harming the
    // other.
    EXPECT_NE(chainClone->m_vertexArray, chain.m_vertexArray);
    EXPECT_EQ(chainClone->m_vertexArray[2], points[2]);
    EXPECT_TRUE(chainClone->m_hasNextVertex);
    EXPECT_EQ(chainClone->m_nextVertex, b2Vec2(3, 3));
    EXPECT_EQ(boxClone->m_vertexCount, 4);

    // New shapes take the new radius.
    b2PolygonShape later;
    EXPECT_FLOAT_EQ(later.m_radius, 0.03f);

    // The owner runs the destructor and returns the block with the class's size.
    chainClone->~b2ChainShape();
    // The destructor has to come first, as the chain still has its vertex array to release. Free
    // then needs the size, because the allocator finds the block's free list by it.
    allocator.Free(chainClone, sizeof(b2ChainShape));
    boxClone->~b2PolygonShape();
    allocator.Free(boxClone, sizeof(b2PolygonShape));
    edgeClone->~b2EdgeShape();
    allocator.Free(edgeClone, sizeof(b2EdgeShape));
}
