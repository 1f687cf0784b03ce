/*
 * Checks b2Distance against values worked out by hand and, on random convex pairs, against a slow
 * reference that shares none of its method. For a random pair, the proxies and transforms given to
 * b2Distance also go through WorldVertices into BruteForceDistance, so both sides measure the same
 * vertices. The simplex cache is input as well as output of a query: a test sets its count to 0
 * for a cold start, or passes a filled one on purpose. The last test covers which vertex storage a
 * copied proxy refers to.
 */
#include "External/Box2D/Tests/Box2DTestSupport.h"

#include "External/Box2D/Box2D/Collision/Shapes/b2CircleShape.h"
#include "External/Box2D/Box2D/Collision/Shapes/b2EdgeShape.h"
#include "External/Box2D/Box2D/Collision/Shapes/b2PolygonShape.h"
#include "External/Box2D/Box2D/Collision/b2Distance.h"

#include <cmath>
#include <vector>

using namespace Box2DTest;

namespace
{
class Box2DDistanceTest : public SolverTest
{
};

// Double precision keeps the reference's own rounding far below the tolerance it is compared with.
struct Point
{
    double x, y;
};

double PointSegmentDistance(const Point& p, const Point& a, const Point& b)
{
    double ex = b.x - a.x, ey = b.y - a.y;
    double ee = ex * ex + ey * ey;
    // Coinciding ends give ee = 0; t = 0 then avoids the division and measures to the point a.
    // Single-vertex shapes rely on this.
    double t = ee > 0 ? ((p.x - a.x) * ex + (p.y - a.y) * ey) / ee : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    double dx = p.x - (a.x + t * ex), dy = p.y - (a.y + t * ey);
    return sqrt(dx * dx + dy * dy);
}

// Twice the signed area of the triangle o, a, b: positive when b lies to the left of the direction
// from o to a.
double Cross(const Point& o, const Point& a, const Point& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool SegmentsCross(const Point& a, const Point& b, const Point& c, const Point& d)
{
    // Each segment must have its ends on different sides of the other's line. A zero counts with
    // the negative side, so a mere touch may be missed; BruteForceDistance still gets 0 from the
    // end point's distance. A degenerate segment has two equal signs and never crosses.
    double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

bool Inside(const Point& p, const std::vector<Point>& polygon)
{
    // A point or a segment has no interior; contact with one is left to the edge loop.
    if (polygon.size() < 3)
        return false;
    for (size_t i = 0; i < polygon.size(); ++i)
    {
        // The polygon must be counter-clockwise, so that inside means left of every edge. A point
        // on the boundary gives 0 and counts as inside.
        if (Cross(polygon[i], polygon[(i + 1) % polygon.size()], p) < 0)
            return false;
    }
    return true;
}

// The distance of two convex vertex lists (a point, a segment or a
// counter-clockwise polygon), 0 when they overlap.
double BruteForceDistance(const std::vector<Point>& a, const std::vector<Point>& b)
{
    // A shape wholly within the other crosses none of its edges, so the edge loop alone would
    // report a positive distance.
    for (const Point& p : a)
        if (Inside(p, b))
            return 0;
    for (const Point& p : b)
        if (Inside(p, a))
            return 0;
    double best = 1e30;
    // A segment has one edge, not two, and a point is treated as one edge whose ends coincide,
    // since (0 + 1) % 1 is 0.
    size_t edgesA = a.size() < 3 ? 1 : a.size(), edgesB = b.size() < 3 ? 1 : b.size();
    for (size_t i = 0; i < edgesA; ++i)
    {
        const Point& a1 = a[i];
        const Point& a2 = a[(i + 1) % a.size()];
        for (size_t j = 0; j < edgesB; ++j)
        {
            const Point& b1 = b[j];
            const Point& b2 = b[(j + 1) % b.size()];
            if (SegmentsCross(a1, a2, b1, b2))
                return 0;
            // Two separate convex shapes are closest at a vertex of one and an edge of the other,
            // so these four distances per edge pair suffice.
            best = std::min({best, PointSegmentDistance(a1, b1, b2), PointSegmentDistance(a2, b1, b2),
                             PointSegmentDistance(b1, a1, a2), PointSegmentDistance(b2, a1, a2)});
        }
    }
    return best;
}

std::vector<Point> WorldVertices(const b2DistanceProxy& proxy, const b2Transform& xf)
{
    std::vector<Point> points;
    for (int32 i = 0; i < proxy.vertexCount; ++i)
    {
        // The transform is applied in float, and only the result is widened to double.
        b2Vec2 v = b2Mul(xf, proxy.vertexList[i]);
        points.push_back({v.x, v.y});
    }
    return points;
}

// A point, a segment or a polygon of 3 to 8 vertices.
struct RandomShape
{
    explicit RandomShape(Random& random)
    {
        int kind = random.Int(0, 5);
        if (kind == 0)
        {
            // The queries on random shapes run without radii, so this radius must have no effect:
            // the circle counts as its centre point.
            circle.m_radius = random.Uniform(0.1f, 1);
            circle.m_p = random.Point(-0.5f, 0.5f);
            shape = &circle;
        }
        else if (kind == 1)
        {
            edge.Set(random.Point(-1.5f, 1.5f), random.Point(-1.5f, 1.5f));
            shape = &edge;
        }
        else
        {
            std::vector<b2Vec2> points;
            int count = random.Int(3, 8);
            for (int i = 0; i < count; ++i)
                points.push_back(random.Point(-1.5f, 1.5f));
            // Set builds the convex hull of the scattered points, so the polygon may end up with
            // fewer than count vertices.
            polygon.Set(points.data(), count);
            shape = &polygon;
        }
    }
    b2CircleShape circle;
    b2EdgeShape edge;
    b2PolygonShape polygon;
    // Points into this same object, so a copied RandomShape would still refer to the source's
    // member.
    const b2Shape* shape;
};
}

TEST_F(Box2DDistanceTest, TwoCirclesWithAndWithoutRadii)
{
    b2CircleShape a, b;
    a.m_radius = b.m_radius = 0.25f;
    b2DistanceInput input;
    input.proxyA.Set(&a, 0);
    input.proxyB.Set(&b, 0);
    input.transformA = MakeTransform(0, 0, 0);
    input.transformB = MakeTransform(1, 0, 0);

    b2SimplexCache cache = {};
    b2DistanceOutput output;
    input.applyRadii = false;
    b2Distance(&output, &cache, &input);
    EXPECT_FLOAT_EQ(output.distance, 1.0f);

    cache.count = 0;
    input.applyRadii = true;
    b2Distance(&output, &cache, &input);
    // Centres 1 apart less two radii of 0.25 leave 0.5, and each point moves from its centre to
    // the surface, to 0.25 and 0.75.
    EXPECT_FLOAT_EQ(output.distance, 0.5f);
    EXPECT_FLOAT_EQ(output.pointA.x, 0.25f);
    EXPECT_FLOAT_EQ(output.pointB.x, 0.75f);

    // Overlapping surfaces: distance 0, both points at the middle of the cores' witnesses.
    input.transformB = MakeTransform(0.4f, 0.2f, 0);
    cache.count = 0;
    b2Distance(&output, &cache, &input);
    // The centres are about 0.447 apart, less than the radii's sum of 0.5. Their midpoint is (0.2,
    // 0.1).
    EXPECT_EQ(output.distance, 0.0f);
    EXPECT_FLOAT_EQ(output.pointA.x, 0.2f);
    EXPECT_FLOAT_EQ(output.pointA.y, 0.1f);
    EXPECT_EQ(output.pointA, output.pointB);
}

TEST_F(Box2DDistanceTest, MatchesABruteForceOnRandomConvexPairs)
{
    const int kPairs = 10000;
    // The fixed seed repeats the same pairs in each run, so a reported pair number can be
    // reproduced.
    Random random(41);
    int overlapping = 0;
    for (int i = 0; i < kPairs; ++i)
    {
        RandomShape a(random), b(random);
        b2DistanceInput input;
        input.proxyA.Set(a.shape, 0);
        input.proxyB.Set(b.shape, 0);
        input.transformA = MakeTransform(random.Uniform(-3, 3), random.Uniform(-3, 3), random.Uniform(-3, 3));
        input.transformB = MakeTransform(random.Uniform(-3, 3), random.Uniform(-3, 3), random.Uniform(-3, 3));
        input.applyRadii = false;

        b2SimplexCache cache;
        cache.count = 0;
        b2DistanceOutput output;
        b2Distance(&output, &cache, &input);

        double expected = BruteForceDistance(WorldVertices(input.proxyA, input.transformA),
                                             WorldVertices(input.proxyB, input.transformB));
        overlapping += expected == 0;
        ASSERT_NEAR(output.distance, expected, 1e-4) << "pair " << i;
        // This is the two-point overload: the witness points must lie as far apart as the reported
        // distance.
        EXPECT_NEAR(b2Distance(output.pointA, output.pointB), output.distance, 1e-5f);
        // In the plane a simplex has at most three vertices.
        ASSERT_LE(cache.count, 3);
    }
    // Both outcomes are well represented.
    EXPECT_GT(overlapping, kPairs / 10);
    EXPECT_LT(overlapping, kPairs * 9 / 10);
}

TEST_F(Box2DDistanceTest, ACacheThatNoLongerFitsIsIgnored)
{
    b2PolygonShape a, small, large;
    a.SetAsBox(1, 1);
    small.SetAsBox(0.5f, 0.5f);
    large.SetAsBox(3, 3);

    // Face to face: the cached simplex is a segment of the small box.
    b2DistanceInput input;
    input.proxyA.Set(&a, 0);
    input.proxyB.Set(&small, 0);
    input.transformA = MakeTransform(0, 0, 0);
    input.transformB = MakeTransform(0.2f, 2.5f, 0);
    input.applyRadii = false;
    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceOutput first;
    b2Distance(&first, &cache, &input);
    // The box a ends at y = 1 and the small one starts at 2.5 - 0.5 = 2.
    EXPECT_NEAR(first.distance, 1.0f, 1e-6f);
    ASSERT_EQ(cache.count, 2);

    // The same pair again starts from the cache and needs fewer rounds.
    b2SimplexCache warm = cache;
    b2DistanceOutput again;
    // The query writes to the cache it gets, so it works on a copy; the first result is needed
    // again for the stale case.
    b2Distance(&again, &warm, &input);
    EXPECT_FLOAT_EQ(again.distance, first.distance);
    EXPECT_LT(again.iterationCount, first.iterationCount);

    // Six times the size with the same vertex indices: the cache is dropped and
    // the answer is the one a fresh start gives.
    input.proxyB.Set(&large, 0);
    input.transformB = MakeTransform(0.2f, 5.5f, 0);
    b2SimplexCache stale = cache;
    b2DistanceOutput fromStale, fresh;
    b2Distance(&fromStale, &stale, &input);
    b2SimplexCache empty;
    empty.count = 0;
    b2Distance(&fresh, &empty, &input);
    // The large box starts at 5.5 - 3 = 2.5, which is 1.5 above a.
    EXPECT_NEAR(fromStale.distance, 1.5f, 1e-6f);
    // Exact equality is meant: with the cache dropped, both queries start alike and repeat the
    // same arithmetic.
    EXPECT_EQ(fromStale.distance, fresh.distance);
    EXPECT_EQ(fromStale.pointA, fresh.pointA);
}

TEST_F(Box2DDistanceTest, AProxyCopyKeepsItsOwnVertices)
{
    // Outlives both the edge and the original proxy, so a vertexList still pointing into either
    // would dangle after the block.
    b2DistanceProxy copy;
    {
        b2EdgeShape edge;
        edge.Set(b2Vec2(1, 2), b2Vec2(3, 4));
        b2DistanceProxy original;
        original.Set(&edge, 0);
        copy = original;
        b2DistanceProxy constructed(original);
        EXPECT_EQ(constructed.vertexList, constructed.ownVertices);
    }
    ASSERT_EQ(copy.vertexCount, 2);
    EXPECT_EQ(copy.vertexList, copy.ownVertices);
    EXPECT_EQ(copy.GetVertex(1), b2Vec2(3, 4));

    b2PolygonShape box;
    box.SetAsBox(1, 1);
    b2DistanceProxy polygonProxy;
    polygonProxy.Set(&box, 0);
    b2DistanceProxy polygonCopy = polygonProxy;
    // A polygon's vertices are not duplicated: proxy and copy both point into the shape, which
    // must therefore outlive them.
    EXPECT_EQ(polygonCopy.vertexList, box.m_vertexArray);
    EXPECT_EQ(polygonCopy.GetSupport(b2Vec2(1, 1)), 2);
    // Ties go to the first vertex.
    EXPECT_EQ(polygonCopy.GetSupport(b2Vec2(1, 0)), 1);
}
