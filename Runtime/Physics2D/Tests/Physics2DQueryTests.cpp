// The 2D ray, overlap and shape-cast queries: random scenes checked against
// a brute-force pass over every collider (filters, depth ranges, triggers,
// start-in-collider rule), and the rows where the forms differ: start hits,
// zero-length and infinite rays, tiny circles, thin areas, depth order of
// the ray from a camera, and time of impact of a swept circle.
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

#include "External/Box2D/Box2D/Collision/Shapes/b2CircleShape.h"
#include "External/Box2D/Box2D/Collision/Shapes/b2PolygonShape.h"
#include "Runtime/Physics2D/Physics2DQueries.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>

using namespace physics2d_test;

namespace
{
// Builds scenes of boxes and circles, runs the manager's queries on them and compares the results
// with answers worked out separately. In the random tests RandomScene creates the colliders and
// records each as a Placed; the filter and distance helpers work from that record alone, while
// expected ray fractions come from casting against the collider's own fixtures. Cases too close to
// a surface are left unjudged, since rounding could decide them either way. The remaining tests
// use small scenes whose answers can be worked out by hand. The query settings are shared state,
// so a test that switches one off midway switches it on again before its later rows.
const float kInf = std::numeric_limits<float>::infinity();
// Every bit is set, so the mask test passes for any layer.
const int kAllLayers = -1;

// What a collider was built from, kept so that expected answers need not be read back from the
// collider under test. For a circle, half.x is the radius and angle is 0. The pointer does not own
// the collider.
struct Placed
{
    Collider2D* collider;
    bool circle;
    Vector2f centre;
    float angle; // radians
    Vector2f half; // box half-size, or (radius, radius)
    float depth;
    bool trigger;
    int layer;
};

class Queries2D : public Physics2DTest
{
protected:
    // Takes the full size, not half of it, and an angle in degrees. The z of the position is the
    // depth that the queries filter and sort by.
    Collider2D& StaticBox(const Vector3f& at, const Vector2f& size, float degrees = 0.0f)
    {
        BoxCollider2D& box = Add<BoxCollider2D>(Make("Box", at, AboutZ(degrees)));
        box.SetSize(size);
        return box;
    }

    Collider2D& StaticCircle(const Vector3f& at, float radius)
    {
        CircleCollider2D& circle = Add<CircleCollider2D>(Make("Circle", at));
        circle.SetRadius(radius);
        return circle;
    }

    // All draws come from one generator in sequence, so adding or removing a draw changes every
    // collider after it. The fixed seeds used by the callers keep a failing scene repeatable.
    std::vector<Placed> RandomScene(std::mt19937& random, int count)
    {
        std::uniform_real_distribution<float> place(-8.0f, 8.0f), size(0.3f, 2.0f), turn(-180.0f, 180.0f), unit(0, 1);
        std::vector<Placed> scene;
        for (int i = 0; i < count; ++i)
        {
            Placed p;
            p.circle = unit(random) < 0.4f;
            p.centre = Vector2f(place(random), place(random));
            // Gives whole depths from -1 to 2: a draw of 0.6 becomes 2.4, is cut to 2 and ends as
            // 1. Whole values let the depth ranges in the tests fall exactly on a collider, which
            // exercises their inclusive ends.
            p.depth = float(int(unit(random) * 4.0f) - 1);
            p.trigger = unit(random) < 0.3f;
            p.layer = unit(random) < 0.3f ? 3 : 0;
            if (p.circle)
            {
                const float r = size(random) * 0.5f;
                p.angle = 0.0f;
                p.half = Vector2f(r, r);
                p.collider = &StaticCircle(Vector3f(p.centre.x, p.centre.y, p.depth), r);
            }
            else
            {
                const float degrees = turn(random);
                // The record keeps radians for the cosine and sine in the helpers, while the
                // collider is created from the same angle in degrees.
                p.angle = degrees * 0.017453292f;
                // The sides are drawn as full lengths from 0.3 to 2 and stored halved; the box is
                // then created from twice the stored value, so record and collider agree.
                p.half = Vector2f(size(random), size(random)) * 0.5f;
                p.collider = &StaticBox(Vector3f(p.centre.x, p.centre.y, p.depth), p.half * 2.0f, degrees);
            }
            p.collider->SetIsTrigger(p.trigger);
            p.collider->GetGameObject().SetLayer(p.layer);
            scene.push_back(p);
        }
        return scene;
    }

    // The filter that a collider must pass before its geometry matters. The depth bounds may come
    // in either order and both ends count: (2, -1) accepts -1 to 2, and (1, 1) accepts depth 1
    // alone.
    static bool Passes(const Placed& p, int mask, float lo, float hi, bool hitTriggers)
    {
        if (p.trigger && !hitTriggers)
            return false;
        if ((mask & (1 << p.layer)) == 0)
            return false;
        return p.depth >= std::min(lo, hi) && p.depth <= std::max(lo, hi);
    }

    // The point in the box's own frame.
    static Vector2f Local(const Placed& p, const Vector2f& point)
    {
        const Vector2f d = point - p.centre;
        const float c = std::cos(p.angle), s = std::sin(p.angle);
        // Turns the offset back by the box's angle. For a box turned 90 degrees, an offset of (0,
        // 1) becomes (1, 0), which is along the box's own x axis.
        return Vector2f(c * d.x + s * d.y, -s * d.x + c * d.y);
    }

    // Signed distance from the point to the collider's surface (negative inside).
    static float SignedDistance(const Placed& p, const Vector2f& point)
    {
        if (p.circle)
            return Magnitude(point - p.centre) - p.half.x;
        const Vector2f q = Local(p, point);
        // How far the point lies beyond the side on each axis, negative when within it. With
        // half-size (1, 1), the local point (2, 0) gives (1, -1) and a distance of 1, while (0.5,
        // 0) gives (-0.5, -1) and a distance of -0.5, the way to the nearest side.
        const Vector2f d(std::fabs(q.x) - p.half.x, std::fabs(q.y) - p.half.y);
        const Vector2f outside(std::max(d.x, 0.0f), std::max(d.y, 0.0f));
        return Magnitude(outside) + std::min(std::max(d.x, d.y), 0.0f);
    }
};


// Every crossing of every fixture of the collider, the smallest fraction.
float BruteRayFraction(const Collider2D& collider, const Vector2f& start, const Vector2f& end)
{
    // Infinity stands for a miss, and the caller tests for exactly that value.
    float best = kInf;
    for (const b2Fixture* fixture : collider.GetFixtures())
        for (int child = 0; child < fixture->GetShape()->GetChildCount(); ++child)
        {
            // The last value is the largest fraction allowed; at 1 the cast ends at the end point,
            // so crossings beyond it do not count.
            b2RayCastInput input{b2Vec2(start.x, start.y), b2Vec2(end.x, end.y), 1.0f};
            b2RayCastOutput output;
            // Box2D reports no hit on a circle or polygon that holds the start of the ray, so a
            // start inside leaves the result at infinity. The caller handles that case before it
            // gets here when such starts should count.
            if (fixture->GetShape()->RayCast(&output, input, fixture->GetBody()->GetTransform(), child))
                best = std::min(best, output.fraction);
        }
    return best;
}
} // namespace

// Compares in both directions: each expected collider must be found at its fraction, and each one
// found must have been expected. Checking one direction alone would let extra hits or missing hits
// through.
TEST_F(Queries2D, RayCastsMatchABruteForcePassOverEveryCollider)
{
    std::mt19937 random(7);
    const std::vector<Placed> scene = RandomScene(random, 40);
    std::uniform_real_distribution<float> place(-10.0f, 10.0f);
    struct Row
    {
        bool hitTriggers, startIn;
        int mask;
        // The fourth row passes its depth bounds reversed, and the fifth accepts a single depth.
        // The masks 1 << 0 and 1 << 3 each keep one of the two layers that the scene uses.
        float lo, hi;
    } rows[] = {{true, true, kAllLayers, -kInf, kInf},
                {false, true, kAllLayers, -kInf, kInf},
                {true, false, 1 << 0, 0.0f, 1.0f},
                {true, true, 1 << 3, 2.0f, -1.0f},
                {false, false, kAllLayers, 1.0f, 1.0f}};
    for (const Row& row : rows)
    {
        // Both settings are written for each row, so no row inherits a value from the one before.
        settings->SetRaycastsHitTriggers(row.hitTriggers);
        settings->SetRaycastsStartInColliders(row.startIn);
        for (int ray = 0; ray < 60; ++ray)
        {
            const Vector2f start(place(random), place(random)), end(place(random), place(random));
            dynamic_array<RaycastHit2D> hits;
            GetPhysics2DManager()->LinecastAll(start, end, row.mask, row.lo, row.hi, hits);

            std::map<const Collider2D*, float> expected;
            for (const Placed& p : scene)
            {
                if (!Passes(p, row.mask, row.lo, row.hi, row.hitTriggers))
                    continue;
                const float inside = SignedDistance(p, start);
                // With starts inside allowed, a start on the surface may give fraction 0 or an
                // ordinary entry depending on rounding. With them disallowed there is no such
                // switch to 0, so nothing is skipped here.
                if (row.startIn && std::fabs(inside) < 0.02f)
                    continue; // too close to the surface to call
                // A start inside gives 0 when the setting allows it. Otherwise the brute-force
                // cast decides, and it misses a shape that holds the start, so that collider is
                // not expected at all.
                float fraction = row.startIn && inside < 0.0f ? 0.0f : BruteRayFraction(*p.collider, start, end);
                if (fraction != kInf)
                    expected[p.collider] = fraction;
            }
            std::map<const Collider2D*, float> found;
            for (size_t i = 0; i < hits.size(); ++i)
            {
                // emplace returns false for a key already in the map, so a second hit on the same
                // collider fails here.
                EXPECT_TRUE(found.emplace(hits[i].m_Collider, hits[i].m_Fraction).second) << "a collider once";
                if (i > 0)
                {
                    EXPECT_LE(hits[i - 1].m_Fraction, hits[i].m_Fraction) << "ascending fractions";
                }
                // Rebuilds the hit point from the fraction, which ties the two fields together: a
                // right fraction with a wrong point still fails.
                const Vector2f along = start + (end - start) * hits[i].m_Fraction;
                EXPECT_NEAR(along.x, hits[i].m_Point.x, 1e-3f);
                EXPECT_NEAR(along.y, hits[i].m_Point.y, 1e-3f);
            }
            for (const auto& [collider, fraction] : expected)
            {
                auto it = found.find(collider);
                // Has to be an ASSERT, because the iterator is dereferenced next.
                ASSERT_NE(found.end(), it) << "ray " << ray << " misses a collider";
                EXPECT_NEAR(fraction, it->second, 1e-4f);
            }
            // Colliders skipped above because the start was near their surface were never added to
            // the expected map, so they can turn up here without being wrong.
            for (const auto& [collider, fraction] : found)
                if (!expected.count(collider))
                {
                    // Only a start within the surface band may add one.
                    bool nearSurface = false;
                    for (const Placed& p : scene)
                        nearSurface |= p.collider == collider && std::fabs(SignedDistance(p, start)) < 0.02f;
                    EXPECT_TRUE(nearSurface) << "ray " << ray << " reports a collider it should not";
                }
        }
    }
}

// Judges circle, point and area queries against signed distances and separating axes. Each query
// goes over the whole scene, so a collider that should be absent is checked as well as one that
// should be present.
TEST_F(Queries2D, OverlapsMatchABruteForcePassOverEveryCollider)
{
    std::mt19937 random(11);
    const std::vector<Placed> scene = RandomScene(random, 40);
    std::uniform_real_distribution<float> place(-9.0f, 9.0f), radius(0.05f, 2.0f);
    const float kBand = 0.03f; // shapes this close to touching are not judged
    for (bool hitTriggers : {true, false})
    {
        settings->SetRaycastsHitTriggers(hitTriggers);
        for (int query = 0; query < 80; ++query)
        {
            const Vector2f centre(place(random), place(random));
            const float r = radius(random);
            // Every third query accepts depths 0 to 1 only, which drops the colliders at -1 and 2;
            // the others accept any depth.
            const float lo = query % 3 == 0 ? 0.0f : -kInf, hi = query % 3 == 0 ? 1.0f : kInf;
            dynamic_array<Collider2D*> circleHits, pointHits;
            GetPhysics2DManager()->OverlapCircleAll(centre, r, kAllLayers, lo, hi, circleHits);
            GetPhysics2DManager()->OverlapPointAll(centre, kAllLayers, lo, hi, pointHits);
            for (size_t i = 1; i < circleHits.size(); ++i)
            {
                // Equal depths pass, so the order among colliders on one plane is left open.
                EXPECT_LE(physics2d::ColliderDepth(*circleHits[i - 1]), physics2d::ColliderDepth(*circleHits[i]));
            }
            for (const Placed& p : scene)
            {
                const bool passes = Passes(p, kAllLayers, lo, hi, hitTriggers);
                const float d = SignedDistance(p, centre);
                // The circle query is expected to reach a box 0.01 before touching it, but a
                // circle collider only at contact. With the band of 0.03, a box goes unjudged
                // while d - r lies between -0.02 and 0.04.
                const float skin = p.circle ? 0.0f : 0.01f;
                // Asks for exactly one, so a collider reported twice counts as not found and fails
                // where it was expected.
                const bool inCircle = std::count(circleHits.begin(), circleHits.end(), p.collider) == 1;
                const bool inPoint = std::count(pointHits.begin(), pointHits.end(), p.collider) == 1;
                if (std::fabs(d - r - skin) > kBand)
                {
                    EXPECT_EQ(passes && d < r + skin, inCircle) << "circle query " << query;
                }
                if (std::fabs(d) > kBand)
                {
                    EXPECT_EQ(passes && d < 0.0f, inPoint) << "point query " << query;
                }
            }

            // An area: corners in either order test the same rectangle.
            const Vector2f a(place(random), place(random)), b(place(random), place(random));
            dynamic_array<Collider2D*> area, swapped;
            GetPhysics2DManager()->OverlapAreaAll(a, b, kAllLayers, lo, hi, area);
            GetPhysics2DManager()->OverlapAreaAll(Vector2f(b.x, a.y), Vector2f(a.x, b.y), kAllLayers, lo, hi, swapped);
            // Compares only the number of hits; which colliders they are is judged below on the
            // first result.
            EXPECT_EQ(area.size(), swapped.size());
            const Vector2f mid = (a + b) * 0.5f;
            // Describes the area as an unrotated box so that SignedDistance can serve it too.
            // Corners (3, 1) and (-1, 4) give the centre (1, 2.5) and the half-size (2, 1.5). The
            // null collider is never read.
            Placed rect{nullptr, false, mid, 0.0f, Vector2f(std::fabs(a.x - b.x), std::fabs(a.y - b.y)) * 0.5f, 0, false, 0};
            for (const Placed& p : scene)
            {
                const bool passes = Passes(p, kAllLayers, lo, hi, hitTriggers);
                const bool found = std::count(area.begin(), area.end(), p.collider) == 1;
                if (p.circle)
                {
                    // Circle against the rectangle with its skin.
                    const float d = SignedDistance(rect, p.centre) - p.half.x - 0.01f;
                    if (std::fabs(d) > kBand)
                    {
                        EXPECT_EQ(passes && d < 0.0f, found) << "area query " << query;
                    }
                }
                else
                {
                    // Separating axes of the two boxes, cores only.
                    const float c = std::cos(p.angle), s = std::sin(p.angle);
                    // The side directions of the rectangle and of the box. Two convex boxes are
                    // apart exactly when their projections leave a gap on at least one of these
                    // four axes.
                    const Vector2f axes[4] = {Vector2f(1, 0), Vector2f(0, 1), Vector2f(c, s), Vector2f(-s, c)};
                    float separation = -kInf;
                    for (const Vector2f& axis : axes)
                    {
                        const float extentRect = rect.half.x * std::fabs(axis.x) + rect.half.y * std::fabs(axis.y);
                        const float extentBox = p.half.x * std::fabs(Dot(axis, Vector2f(c, s))) +
                                                p.half.y * std::fabs(Dot(axis, Vector2f(-s, c)));
                        // The gap on this axis, of which the largest is kept. Unrotated boxes with
                        // half-size 1 and centres 3 apart in x give 3 - 1 - 1 = 1, so they are
                        // apart; a result below zero means that every axis overlaps.
                        separation = std::max(separation, std::fabs(Dot(axis, p.centre - mid)) - extentRect - extentBox);
                    }
                    if (std::fabs(separation) > kBand)
                    {
                        EXPECT_EQ(passes && separation < 0.0f, found) << "area query " << query;
                    }
                }
            }
        }
    }
}

// The near box spans x from -1 to 1 and the far one from 9 to 11. The expected fractions below all
// follow from those faces.
TEST_F(Queries2D, RaysFromInsideInfiniteOrOfZeroLength)
{
    Collider2D& box = StaticBox(Vector3f(0, 0, 0), Vector2f(2, 2));
    Collider2D& far = StaticBox(Vector3f(10, 0, 0), Vector2f(2, 2));
    RaycastHit2D hits[4];

    // From inside: fraction 0, the normal opposite the direction, then the
    // far box.
    ASSERT_EQ(2, GetPhysics2DManager()->Raycast(Vector2f(0, 0), Vector2f(1, 0), 20.0f, kAllLayers, -kInf, kInf, hits, 4));
    EXPECT_EQ(&box, hits[0].m_Collider);
    EXPECT_EQ(0.0f, hits[0].m_Fraction);
    EXPECT_EQ(0.0f, hits[0].m_Distance);
    EXPECT_EQ(Vector2f(-1, 0), hits[0].m_Normal);
    EXPECT_EQ(&far, hits[1].m_Collider);
    // The far box is entered at x = 9, so the fraction is 9 / 20 = 0.45 and the distance is 9.
    EXPECT_NEAR(9.0f / 20.0f, hits[1].m_Fraction, 1e-5f);
    EXPECT_NEAR(9.0f, hits[1].m_Distance, 1e-4f);

    settings->SetRaycastsStartInColliders(false);
    // The box around the start disappears entirely; leaving it through its far side does not count
    // as a hit either.
    ASSERT_EQ(1, GetPhysics2DManager()->Raycast(Vector2f(0, 0), Vector2f(1, 0), 20.0f, kAllLayers, -kInf, kInf, hits, 4));
    EXPECT_EQ(&far, hits[0].m_Collider);
    settings->SetRaycastsStartInColliders(true);

    // Infinite: fractions are distances; a line cast never scales.
    ASSERT_EQ(2, GetPhysics2DManager()->Raycast(Vector2f(-5, 0), Vector2f(3, 0), kInf, kAllLayers, -kInf, kInf, hits, 4));
    // From x = -5 the faces at -1 and 9 lie 4 and 14 units away. The direction (3, 0) has to be
    // normalised first, or the first value would be 4 / 3.
    EXPECT_NEAR(4.0f, hits[0].m_Fraction, 1e-2f);
    EXPECT_NEAR(14.0f, hits[1].m_Fraction, 1e-2f);
    // The line ends at x = 5, short of the far box. The near face is 4 units along a length of 10,
    // which gives 0.4.
    ASSERT_EQ(1, GetPhysics2DManager()->Linecast(Vector2f(-5, 0), Vector2f(5, 0), kAllLayers, -kInf, kInf, hits, 1));
    EXPECT_NEAR(0.4f, hits[0].m_Fraction, 1e-5f);

    // Zero length: only what holds the start, normal (0, 0); outside, nothing.
    ASSERT_EQ(1, GetPhysics2DManager()->Linecast(Vector2f(0.5f, 0.5f), Vector2f(0.5f, 0.5f), kAllLayers, -kInf, kInf, hits, 4));
    EXPECT_EQ(Vector2f(0, 0), hits[0].m_Normal);
    // The zero direction makes the distance of 10 meaningless, and the start lies in neither box.
    EXPECT_EQ(0, GetPhysics2DManager()->Raycast(Vector2f(5, 5), Vector2f(0, 0), 10.0f, kAllLayers, -kInf, kInf, hits, 4));
    // With no room in the buffer the count is 0, although the start lies inside a box.
    EXPECT_EQ(0, GetPhysics2DManager()->Raycast(Vector2f(0, 0), Vector2f(1, 0), 20.0f, kAllLayers, -kInf, kInf, hits, 0));

    // A box crossed twice (in and out) is one hit at the entry.
    dynamic_array<RaycastHit2D> all;
    GetPhysics2DManager()->LinecastAll(Vector2f(-5, 0.5f), Vector2f(15, 0.5f), kAllLayers, -kInf, kInf, all);
    ASSERT_EQ(2u, all.size());
    EXPECT_NEAR(4.0f / 20.0f, all[0].m_Fraction, 1e-5f);
}

TEST_F(Queries2D, TinyCirclesThinAreasAndBadCorners)
{
    Collider2D& box = StaticBox(Vector3f(0, 0, 0), Vector2f(2, 2));
    EXPECT_EQ(&box, GetPhysics2DManager()->OverlapCircle(Vector2f(0.5f, 0.5f), 0.000001f, kAllLayers, -kInf, kInf));
    // The centre lies 0.000005 beyond the face at x = 1. That is well within the 0.01 by which a
    // circle query otherwise reaches a box early, so this fails if the tiny circle is tested as a
    // circle and not as a point.
    EXPECT_EQ(nullptr, GetPhysics2DManager()->OverlapCircle(Vector2f(1.000005f, 0), 0.000001f, kAllLayers, -kInf, kInf))
        << "below 1e-5 the circle is its centre";

    // A sliver of an area, far from the origin, still overlaps what it crosses.
    Collider2D& distant = StaticBox(Vector3f(30, 30, 0), Vector2f(2, 2));
    EXPECT_EQ(&distant, GetPhysics2DManager()->OverlapArea(Vector2f(29, 30), Vector2f(31, 30.01f), kAllLayers, -kInf, kInf));
    // The area lies in the middle of the box, so only the depth filter can turn it away.
    EXPECT_EQ(nullptr, GetPhysics2DManager()->OverlapArea(Vector2f(-0.01f, -0.01f), Vector2f(0.01f, 0.01f), kAllLayers, 3, 4))
        << "outside the depth range";
    // Both x and y run from high to low here, so the corners must be put in order before the test.
    EXPECT_EQ(&box, GetPhysics2DManager()->OverlapArea(Vector2f(0.5f, 0.6f), Vector2f(-0.5f, 0.4f), kAllLayers, -kInf, kInf));
    // One coordinate that is infinite or not a number is enough to give no result, even though the
    // other corner touches the box.
    for (float bad : {kInf, -kInf, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ(nullptr, GetPhysics2DManager()->OverlapArea(Vector2f(-1, -1), Vector2f(bad, 1), kAllLayers, -kInf, kInf));
}

// The colliders are created in the order 5, -2, 1, so a result in creation order would fail. The
// queries that return one collider must agree with the first entry of the full list.
TEST_F(Queries2D, OverlapsReportTheLowestDepthFirst)
{
    Collider2D& deep = StaticBox(Vector3f(0, 0, 5), Vector2f(2, 2));
    Collider2D& shallow = StaticBox(Vector3f(0, 0, -2), Vector2f(2, 2));
    Collider2D& middle = StaticCircle(Vector3f(0, 0, 1), 1.0f);
    dynamic_array<Collider2D*> found;
    ASSERT_EQ(3, GetPhysics2DManager()->OverlapPointAll(Vector2f(0.1f, 0.1f), kAllLayers, -kInf, kInf, found));
    EXPECT_EQ((std::vector<Collider2D*>{&shallow, &middle, &deep}), std::vector<Collider2D*>(found.begin(), found.end()));
    EXPECT_EQ(&shallow, GetPhysics2DManager()->OverlapPoint(Vector2f(0.1f, 0.1f), kAllLayers, -kInf, kInf));
    // The range 0 to 10 removes the collider at -2, which leaves the circle at depth 1 ahead of
    // the box at 5.
    EXPECT_EQ(&middle, GetPhysics2DManager()->OverlapCircle(Vector2f(0, 0), 0.5f, kAllLayers, 0, 10));
}

// Hits are ordered along the ray, not by lowest depth: reversing the ray reverses the order of the
// same two boxes.
TEST_F(Queries2D, RayIntersectionMeetsNearerDepthPlanesFirst)
{
    Collider2D& front = StaticBox(Vector3f(0, 0, 0), Vector2f(2, 2));
    Collider2D& back = StaticBox(Vector3f(0, 0, 5), Vector2f(2, 2));
    StaticBox(Vector3f(6, 0, 2), Vector2f(2, 2)); // not under the ray
    RaycastHit2D hits[4];
    ASSERT_EQ(2, GetPhysics2DManager()->GetRayIntersection(Vector3f(0.2f, 0.1f, -10), Vector3f(0, 0, 1), kInf, kAllLayers,
                                                           hits, 4));
    EXPECT_EQ(&front, hits[0].m_Collider);
    EXPECT_EQ(&back, hits[1].m_Collider);
    EXPECT_NEAR(10.0f, hits[0].m_Distance, 1e-4f);
    // The ray starts at z = -10, so the planes at 0 and 5 are 10 and 15 units away. With an
    // infinite distance the fraction is that length itself.
    EXPECT_NEAR(15.0f, hits[1].m_Fraction, 1e-4f);
    EXPECT_NEAR(0.2f, hits[0].m_Point.x, 1e-5f);

    ASSERT_EQ(2, GetPhysics2DManager()->GetRayIntersection(Vector3f(0.2f, 0.1f, 10), Vector3f(0, 0, -1), 20.0f, kAllLayers,
                                                           hits, 4));
    EXPECT_EQ(&back, hits[0].m_Collider);
    EXPECT_EQ(&front, hits[1].m_Collider);
    // Going down from z = 10, the plane at 5 is reached after 5 of 20 units, which gives 0.25.
    EXPECT_NEAR(0.25f, hits[0].m_Fraction, 1e-5f);
    EXPECT_EQ(0, GetPhysics2DManager()->GetRayIntersection(Vector3f(0, 0, 1), Vector3f(1, 0, 0), 20.0f, kAllLayers, hits, 4))
        << "a ray within one depth plane";
}

TEST_F(Queries2D, ACircleCastMeetsAStaticCircleAtItsTimeOfImpact)
{
    const float kDistance = 200.0f;
    struct Row
    {
        Vector2f target;
        float targetRadius, castRadius;
    } rows[] = {{Vector2f(50, 0), 1.0f, 0.5f}, {Vector2f(120, 1), 2.0f, 1.5f}, {Vector2f(30, -0.2f), 0.25f, 0.25f}};
    for (const Row& row : rows)
    {
        Collider2D& target = StaticCircle(Vector3f(row.target.x, row.target.y, 0), row.targetRadius);
        RaycastHit2D hit;
        // The buffer holds one hit, so the nearest target must be the only one in the scene for
        // the check that follows to mean anything.
        ASSERT_EQ(1, GetPhysics2DManager()->CircleCast(Vector2f(0, 0), row.castRadius, Vector2f(1, 0), kDistance, kAllLayers,
                                                        -kInf, kInf, &hit, 1));
        EXPECT_EQ(&target, hit.m_Collider);
        // Where the swept circle first touches: x with |(x, 0) - target| = r1 + r2
        // (the solver stops a few thousandths inside the skins, well within
        // the tolerance over this path length).
        const float sum = row.targetRadius + row.castRadius;
        // For the target at (120, 1) the radii add up to 3.5, so the centres meet at x = 120 -
        // sqrt(12.25 - 1), about 116.65, and the fraction is about 0.583.
        const float x = row.target.x - std::sqrt(sum * sum - row.target.y * row.target.y);
        EXPECT_NEAR(x / kDistance, hit.m_Fraction, 1e-4f);
        EXPECT_NEAR(hit.m_Fraction * kDistance, hit.m_Distance, 1e-3f);
        // The sweep starts at the origin and runs along x, so the centre's x at impact is the
        // distance travelled.
        EXPECT_NEAR(hit.m_Centroid.x, hit.m_Distance, 1e-3f);
        // From the collider toward the cast shape.
        const Vector2f outward = hit.m_Centroid - row.target;
        // A dot product of 1 with the unit vector toward the cast circle holds only if a
        // unit-length normal points the same way.
        EXPECT_NEAR(1.0f, Dot(hit.m_Normal, outward / Magnitude(outward)), 1e-3f);
        // The target has to go before the next row: the one at x = 50 would otherwise be hit
        // before the one at 120.
        DestroyObjectHighLevel(&target.GetGameObject());
    }
}

TEST_F(Queries2D, ShapeCastRows)
{
    Collider2D& near = StaticBox(Vector3f(0, 0, 0), Vector2f(2, 2));
    Collider2D& far = StaticBox(Vector3f(10, 0, 0), Vector2f(2, 2), 30.0f);
    RaycastHit2D hits[4];
    dynamic_array<RaycastHit2D> all;

    // Starting inside: fraction 0 when the settings allow it, absent when not.
    ASSERT_EQ(2, GetPhysics2DManager()->CircleCast(Vector2f(0, 0), 0.5f, Vector2f(1, 0), 20.0f, kAllLayers, -kInf, kInf, hits, 4));
    EXPECT_EQ(&near, hits[0].m_Collider);
    EXPECT_EQ(0.0f, hits[0].m_Fraction);
    EXPECT_EQ(&far, hits[1].m_Collider);
    settings->SetRaycastsStartInColliders(false);
    ASSERT_EQ(1, GetPhysics2DManager()->CircleCastAll(Vector2f(0, 0), 0.5f, Vector2f(1, 0), 20.0f, kAllLayers, -kInf, kInf, all));
    EXPECT_EQ(&far, all[0].m_Collider);
    settings->SetRaycastsStartInColliders(true);

    // A zero direction sweeps nothing: only what the circle overlaps.
    ASSERT_EQ(1, GetPhysics2DManager()->CircleCast(Vector2f(1.2f, 0), 0.5f, Vector2f(0, 0), 20.0f, kAllLayers, -kInf, kInf, hits, 4));
    // The circle reaches back to x = 0.7 and so overlaps the face at 1; the far box is out of its
    // reach.
    EXPECT_EQ(&near, hits[0].m_Collider);

    // Degenerate sizes and buffers.
    EXPECT_EQ(0, GetPhysics2DManager()->BoxCast(Vector2f(-5, 0), Vector2f(0.00005f, 1), 0, Vector2f(1, 0), 20.0f, kAllLayers,
                                                -kInf, kInf, hits, 4));
    // The path crosses both boxes, so the empty result comes from the radius. An overlap query
    // instead shrinks an even smaller circle to its centre and still finds the box.
    EXPECT_EQ(0, GetPhysics2DManager()->CircleCast(Vector2f(-5, 0), 0.0001f, Vector2f(1, 0), 20.0f, kAllLayers, -kInf, kInf, hits, 4));
    EXPECT_EQ(0, GetPhysics2DManager()->BoxCast(Vector2f(-5, 0), Vector2f(1, 1), 0, Vector2f(1, 0), 20.0f, kAllLayers, -kInf, kInf,
                                                hits, 0));

    // A shape far larger than any collider overlaps what it covers from the
    // start: it is cut to the largest collider extent, where the solver's
    // sums still hold, and reports both boxes at fraction 0.
    for (const float size : {1e7f, 1e18f, 1e20f, 1e30f})
    {
        ASSERT_EQ(2, GetPhysics2DManager()->BoxCast(Vector2f(0, 0), Vector2f(size, size), 0, Vector2f(1, 0), 20.0f, kAllLayers, -kInf,
                                                    kInf, hits, 4))
            << size;
        // Fraction 0 for both boxes depends on starts inside being allowed, which is why the
        // setting was switched on again above.
        EXPECT_EQ(0.0f, hits[0].m_Fraction) << size;
        EXPECT_EQ(0.0f, hits[1].m_Fraction) << size;
        ASSERT_EQ(2, GetPhysics2DManager()->CircleCast(Vector2f(0, 0), size, Vector2f(1, 0), 20.0f, kAllLayers, -kInf, kInf, hits, 4))
            << size;
        EXPECT_EQ(0.0f, hits[1].m_Fraction) << size;
    }

    // Shapes the solver cannot measure give no hit, never one at an
    // infinite or NaN point.
    const float big[] = {kInf, std::nanf("")};
    for (float bad : big)
    {
        EXPECT_EQ(0, GetPhysics2DManager()->CircleCast(Vector2f(-5, 0), bad, Vector2f(1, 0), 10.0f, kAllLayers, -kInf, kInf, hits, 4))
            << bad;
        EXPECT_EQ(0, GetPhysics2DManager()->CircleCastAll(Vector2f(-5, 0), bad, Vector2f(1, 0), 10.0f, kAllLayers, -kInf, kInf, all))
            << bad;
        EXPECT_EQ(0, GetPhysics2DManager()->BoxCast(Vector2f(-5, 0), Vector2f(bad, 1), 0, Vector2f(1, 0), 10.0f, kAllLayers, -kInf,
                                                    kInf, hits, 4))
            << bad;
        // The size is valid here and only the angle is not, so the angle must be checked on its
        // own.
        EXPECT_EQ(0, GetPhysics2DManager()->BoxCastAll(Vector2f(-5, 0), Vector2f(1, 1), bad, Vector2f(1, 0), 10.0f, kAllLayers,
                                                       -kInf, kInf, all))
            << "angle " << bad;
        EXPECT_EQ(nullptr, GetPhysics2DManager()->OverlapCircle(Vector2f(-5, 0), bad, kAllLayers, -kInf, kInf)) << bad;
    }

    // A rotated box swept from the left: ascending fractions, normals toward
    // the box, infinite distance in units of length.
    ASSERT_EQ(2, GetPhysics2DManager()->BoxCastAll(Vector2f(-5, 0.2f), Vector2f(1, 1), 45.0f, Vector2f(2, 0), kInf, kAllLayers,
                                                   -kInf, kInf, all));
    EXPECT_EQ(&near, all[0].m_Collider);
    EXPECT_LT(all[0].m_Fraction, all[1].m_Fraction);
    const float halfDiagonal = std::sqrt(0.5f);
    // Turned by 45 degrees, the unit box leads with a corner sqrt(0.5) ahead of its centre. The
    // corner meets the face at x = -1 after 5 - 1 - 0.707, about 3.293 units.
    EXPECT_NEAR(5.0f - 1.0f - halfDiagonal, all[0].m_Fraction, 0.02f);
    for (const RaycastHit2D& hit : all)
        EXPECT_GT(Dot(hit.m_Normal, hit.m_Centroid - hit.m_Point), 0.0f) << "normal toward the cast shape";
    // The leading corner, at y = 0.2, lands on the flat left side of the near box, so the normal
    // is that side's own and points along -x.
    EXPECT_NEAR(-1.0f, all[0].m_Normal.x, 1e-3f);
}
