/*
 * Feeds hand-placed shapes to the narrow-phase collide functions and checks the contact points
 * they produce. A typical test fills a local manifold from two shapes and their transforms, checks
 * its kind, entry count and feature keys, then hands it to b2WorldManifold::Initialize to check
 * the normal and gaps in world space. That second step needs the same transforms as the first,
 * because the manifold is stored in the shapes' own frames. Polygons and edges carry a skin of
 * 0.01, so many distances are chosen around one or two skins.
 */
#include "External/Box2D/Tests/Box2DTestSupport.h"

#include "External/Box2D/Box2D/Collision/Shapes/b2ChainShape.h"
#include "External/Box2D/Box2D/Collision/Shapes/b2CircleShape.h"
#include "External/Box2D/Box2D/Collision/Shapes/b2EdgeShape.h"
#include "External/Box2D/Box2D/Collision/Shapes/b2PolygonShape.h"
#include "External/Box2D/Box2D/Collision/b2Collision.h"

#include <cmath>

using namespace Box2DTest;

namespace
{
class Box2DCollideTest : public SolverTest
{
protected:
    static b2CircleShape Circle(float radius, float x = 0, float y = 0)
    {
        b2CircleShape circle;
        circle.m_radius = radius;
        circle.m_p.Set(x, y);
        return circle;
    }

    // Takes half extents: Box(0.5f, 0.5f) is a unit square centred on its own origin.
    static b2PolygonShape Box(float hx, float hy)
    {
        b2PolygonShape box;
        box.SetAsBox(hx, hy);
        return box;
    }

    b2Transform identity = MakeTransform(0, 0, 0);
};

bool SameKey(const b2FeatureKey& a, const b2FeatureKey& b)
{
    return a.Value() == b.Value();
}
}

TEST_F(Box2DCollideTest, CirclesTouchingExactlyMakeOnePoint)
{
    b2CircleShape a = Circle(0.5f), b = Circle(0.5f);
    b2Manifold manifold;

    // The centres are exactly 0.5 + 0.5 = 1.0 apart, which must still count as touching.
    b2CollideCircles(&manifold, &a, identity, &b, MakeTransform(1.0f, 0, 0));
    ASSERT_EQ(manifold.entryCount, 1);
    EXPECT_EQ(manifold.kind, b2Manifold::kCircles);
    EXPECT_EQ(manifold.entries[0].key.Value(), 0u);

    b2WorldManifold world;
    world.Initialize(&manifold, identity, a.m_radius, MakeTransform(1.0f, 0, 0), b.m_radius);
    EXPECT_EQ(world.worldNormal, b2Vec2(1, 0));
    EXPECT_NEAR(world.worldPoints[0].x, 0.5f, 1e-6f);
    EXPECT_NEAR(world.gaps[0], 0.0f, 1e-6f);

    // nextafterf gives the smallest float above 1, so one representable step of separation is
    // already a miss. Together with the exact case this pins the comparison as inclusive.
    b2CollideCircles(&manifold, &a, identity, &b, MakeTransform(nextafterf(1.0f, 2.0f), 0, 0));
    EXPECT_EQ(manifold.entryCount, 0);

    // Coincident centres still give a unit normal.
    b2CollideCircles(&manifold, &a, identity, &b, identity);
    // Two equal centres give no direction, so Initialize has to fall back to a fixed axis, here
    // +x. The gap is 0 - 0.5 - 0.5 = -1.
    world.Initialize(&manifold, identity, a.m_radius, identity, b.m_radius);
    EXPECT_EQ(world.worldNormal, b2Vec2(1, 0));
    EXPECT_NEAR(world.gaps[0], -1.0f, 1e-6f);
}

TEST_F(Box2DCollideTest, PolygonAndCircleRegions)
{
    b2PolygonShape box = Box(1, 2);
    b2Manifold manifold;
    b2WorldManifold world;

    struct Row
    {
        const char* name;
        b2Vec2 center;
        bool touching;
        b2Vec2 normal;
    };
    const float d = 1.0f / sqrtf(2.0f);
    // The radius 0.3 plus the box's skin 0.01 gives a reach of 0.31. The corner is at (1, 2): a
    // centre at (1.2, 2.2) is 0.283 away and touches, one at (1.3, 2.3) is 0.424 away and does
    // not.
    const Row rows[] = {
        {"centre inside, nearest the right face", {0.8f, 0.0f}, true, {1, 0}},
        {"centre inside, nearest the top face", {0.0f, 1.9f}, true, {0, 1}},
        {"beside the left face", {-1.3f, 0.5f}, true, {-1, 0}},
        {"at the top-right corner", {1.2f, 2.2f}, true, {d, d}},
        {"past the corner", {1.3f, 2.3f}, false, {0, 0}},
        {"far off a face", {0.0f, -2.4f}, false, {0, 0}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        b2CircleShape circle = Circle(0.3f);
        b2CollidePolygonAndCircle(&manifold, &box, identity, &circle, MakeTransform(row.center.x, row.center.y, 0));
        ASSERT_EQ(manifold.entryCount, row.touching ? 1 : 0);
        if (!row.touching)
            continue;
        // This holds for the corner row too: the kind stays a face of A even though the normal
        // then runs from the vertex to the circle's centre.
        EXPECT_EQ(manifold.kind, b2Manifold::kFaceA);
        world.Initialize(&manifold, identity, box.m_radius, MakeTransform(row.center.x, row.center.y, 0), circle.m_radius);
        EXPECT_NEAR(world.worldNormal.x, row.normal.x, 1e-5f);
        EXPECT_NEAR(world.worldNormal.y, row.normal.y, 1e-5f);
    }
}

TEST_F(Box2DCollideTest, EdgeAndCircleRegions)
{
    b2EdgeShape edge;
    edge.Set(b2Vec2(0, 0), b2Vec2(2, 0));
    b2Manifold manifold;
    b2CircleShape circle = Circle(0.5f);

    b2CollideEdgeAndCircle(&manifold, &edge, identity, &circle, MakeTransform(1, 0.4f, 0));
    ASSERT_EQ(manifold.entryCount, 1);
    EXPECT_EQ(manifold.kind, b2Manifold::kFaceA);
    EXPECT_EQ(manifold.referenceNormal, b2Vec2(0, 1));
    // The arguments are index and kind for A, then index and kind for B: face 0 of the edge
    // against vertex 0, the circle.
    EXPECT_TRUE(SameKey(manifold.entries[0].key, b2MakeFeatureKey(0, b2FeatureKey::kFace, 0, b2FeatureKey::kVertex)));

    // Below the segment the normal turns to the circle's side.
    b2CollideEdgeAndCircle(&manifold, &edge, identity, &circle, MakeTransform(1, -0.4f, 0));
    ASSERT_EQ(manifold.entryCount, 1);
    EXPECT_EQ(manifold.referenceNormal, b2Vec2(0, -1));

    // Past the right end the nearest feature is the end point (2, 0), 0.424 away. The manifold
    // becomes a circle pair around that point, and index 1 in the key names the edge's second
    // vertex.
    b2CollideEdgeAndCircle(&manifold, &edge, identity, &circle, MakeTransform(2.3f, 0.3f, 0));
    ASSERT_EQ(manifold.entryCount, 1);
    EXPECT_EQ(manifold.kind, b2Manifold::kCircles);
    EXPECT_EQ(manifold.referencePoint, b2Vec2(2, 0));
    EXPECT_TRUE(SameKey(manifold.entries[0].key, b2MakeFeatureKey(1, b2FeatureKey::kVertex, 0, b2FeatureKey::kVertex)));

    // The height of 0.5 alone would be in reach, but the segment ends at x = 0, so what counts is
    // the 0.707 to its first vertex.
    b2CollideEdgeAndCircle(&manifold, &edge, identity, &circle, MakeTransform(-0.5f, 0.5f, 0));
    EXPECT_EQ(manifold.entryCount, 0);
}

// A circle resting on a flat chain right at a joint touches the vertex the two
// segments share; only the segment it lies beside reports it, so the contact
// keeps the surface normal instead of a second point on the corner.
TEST_F(Box2DCollideTest, ACircleAtAChainJointGetsOnePoint)
{
    const b2Vec2 points[] = {{-2, 0}, {0, 0}, {2, 0}};
    b2ChainShape chain;
    chain.CreateChain(points, 3);
    b2CircleShape circle = Circle(0.5f);

    for (float offset : {-0.05f, 0.05f})
    {
        SCOPED_TRACE(offset);
        // At height 0.505 the circle rests within the edge's skin. The shared vertex is sqrt(0.05
        // * 0.05 + 0.505 * 0.505) = 0.507 away, also under 0.51, so distance alone does not rule
        // out the segment on the other side.
        b2Transform xfCircle = MakeTransform(offset, 0.505f, 0);
        int reported = 0;
        for (int32 child = 0; child < chain.GetChildCount(); ++child)
        {
            b2EdgeShape edge;
            chain.GetChildEdge(&edge, child);
            b2Manifold manifold;
            b2CollideEdgeAndCircle(&manifold, &edge, identity, &circle, xfCircle);
            reported += manifold.entryCount;
            if (manifold.entryCount == 0)
                continue;
            EXPECT_EQ(child, offset < 0 ? 0 : 1);
            b2WorldManifold world;
            world.Initialize(&manifold, identity, edge.m_radius, xfCircle, circle.m_radius);
            EXPECT_NEAR(world.worldNormal.y, 1.0f, 1e-6f);
        }
        EXPECT_EQ(reported, 1);

        // Without the neighbours both segments would report it.
        b2EdgeShape left, right;
        // Built with Set, these edges cover the same ground as the chain's children but know no
        // neighbours, so the comparison isolates what the neighbours contribute.
        left.Set(points[0], points[1]);
        right.Set(points[1], points[2]);
        b2Manifold m1, m2;
        b2CollideEdgeAndCircle(&m1, &left, identity, &circle, xfCircle);
        b2CollideEdgeAndCircle(&m2, &right, identity, &circle, xfCircle);
        EXPECT_EQ(m1.entryCount + m2.entryCount, 2);
    }
}

TEST_F(Box2DCollideTest, ABoxSlidesAcrossChainSeamsWithoutCatching)
{
    const b2Vec2 points[] = {{-6, 0}, {-3, 0}, {-1, 0}, {0, 0}, {1, 0}, {3, 0}, {6, 0}};
    b2ChainShape chain;
    chain.CreateChain(points, 7);
    b2PolygonShape box = Box(0.5f, 0.5f);

    int contacts = 0;
    for (int step = 0; step <= 800; ++step)
    {
        // x runs from -4 to 4, so the box crosses the seams at -3, -1, 0, 1 and 3 while its half
        // width of 0.5 keeps it clear of the chain's ends.
        float x = -4.0f + step * 0.01f;
        // Sunk a little below the surface, as a resting box is, and tilted a little either way.
        float angle = 0.002f * sinf(step * 0.37f);
        b2Transform xfBox = MakeTransform(x, 0.5f - 0.004f, angle);
        for (int32 child = 0; child < chain.GetChildCount(); ++child)
        {
            b2EdgeShape edge;
            chain.GetChildEdge(&edge, child);
            b2Manifold manifold;
            b2CollideEdgeAndPolygon(&manifold, &edge, identity, &box, xfBox);
            if (manifold.entryCount == 0)
                continue;
            ++contacts;
            b2WorldManifold world;
            world.Initialize(&manifold, identity, edge.m_radius, xfBox, box.m_radius);
            // The tilt of at most 0.002 radians allows a tiny x component. A box caught on a seam
            // would show a sideways normal, far beyond 0.1.
            ASSERT_LE(fabsf(world.worldNormal.x), 0.1f) << "x " << x << " child " << child;
            EXPECT_GT(world.worldNormal.y, 0.0f);
        }
    }
    // The loop takes 801 steps, so this asks for at least one contact per step on average; without
    // it the test would pass if nothing touched.
    EXPECT_GT(contacts, 800);
}

TEST_F(Box2DCollideTest, EdgeAndPolygonFromEitherSide)
{
    b2EdgeShape edge;
    edge.Set(b2Vec2(-2, 0), b2Vec2(2, 0));
    b2PolygonShape box = Box(0.5f, 0.5f);
    b2Manifold manifold;
    b2WorldManifold world;

    for (float side : {1.0f, -1.0f})
    {
        b2Transform xfBox = MakeTransform(0.3f, side * 0.51f, 0);
        b2CollideEdgeAndPolygon(&manifold, &edge, identity, &box, xfBox);
        ASSERT_EQ(manifold.entryCount, 2);
        EXPECT_EQ(manifold.kind, b2Manifold::kFaceA);
        world.Initialize(&manifold, identity, edge.m_radius, xfBox, box.m_radius);
        EXPECT_NEAR(world.worldNormal.y, side, 1e-6f);
        // Gaps are measured between the skins: 0.01 between the cores less two skins of 0.01
        // leaves -0.01.
        for (int i = 0; i < 2; ++i)
            EXPECT_NEAR(world.gaps[i], 0.01f - 0.02f, 1e-5f);
    }

    // Apart by more than both skins.
    b2CollideEdgeAndPolygon(&manifold, &edge, identity, &box, MakeTransform(0, 0.53f, 0));
    EXPECT_EQ(manifold.entryCount, 0);
}

// With equal boxes the touching faces of A and B separate equally well, so small movements could
// flip the choice of reference face. A flip would change the kind and the keys, and contacts carry
// impulses from one update to the next by key.
TEST_F(Box2DCollideTest, StackedEqualBoxesKeepTheirKeys)
{
    b2PolygonShape box = Box(0.5f, 0.5f);
    b2Transform xfA = identity;
    b2Manifold manifold;
    b2CollidePolygons(&manifold, &box, xfA, &box, MakeTransform(0, 1.0f, 0));
    ASSERT_EQ(manifold.entryCount, 2);
    ASSERT_EQ(manifold.kind, b2Manifold::kFaceA);
    b2FeatureKey key0 = manifold.entries[0].key, key1 = manifold.entries[1].key;
    EXPECT_FALSE(SameKey(key0, key1));

    // Jitters well inside the skins: A stays the reference and the keys hold.
    Random random(31);
    for (int i = 0; i < 100; ++i)
    {
        // The largest vertical offset is 0.004, plus about 0.5 * 0.0008 = 0.0004 from the tilt at
        // a corner, so the faces stay within the 0.02 of skin and both points survive.
        b2Transform xfB = MakeTransform(random.Uniform(-0.004f, 0.004f), 1.0f + random.Uniform(-0.004f, 0.004f),
                                        random.Uniform(-0.0008f, 0.0008f));
        b2CollidePolygons(&manifold, &box, xfA, &box, xfB);
        ASSERT_EQ(manifold.entryCount, 2) << i;
        ASSERT_EQ(manifold.kind, b2Manifold::kFaceA) << i;
        EXPECT_TRUE(SameKey(manifold.entries[0].key, key0)) << i;
        EXPECT_TRUE(SameKey(manifold.entries[1].key, key1)) << i;

        b2WorldManifold world;
        world.Initialize(&manifold, xfA, box.m_radius, xfB, box.m_radius);
        EXPECT_NEAR(world.worldNormal.y, 1.0f, 1e-5f);
    }
}

TEST_F(Box2DCollideTest, AClearlyBetterFaceOfBIsTheReference)
{
    b2PolygonShape box = Box(0.5f, 0.5f);
    b2Manifold manifold;

    // A diamond under a box: the box's bottom face is the clear reference, kind face of B,
    // and the world normal still points from A to B.
    b2Transform xfDiamond = MakeTransform(0, 0, 0.25f * b2_pi);
    // The diamond's top vertex is at sqrt(0.5) = 0.707 and the box's bottom face 0.005 below it.
    // That face gives a separation of -0.005, while the best of the diamond's own faces gives
    // about -0.29.
    b2Transform xfBox = MakeTransform(0.1f, 0.5f + sqrtf(0.5f) - 0.005f, 0);
    b2CollidePolygons(&manifold, &box, xfDiamond, &box, xfBox);
    ASSERT_GT(manifold.entryCount, 0);
    EXPECT_EQ(manifold.kind, b2Manifold::kFaceB);
    b2WorldManifold world;
    world.Initialize(&manifold, xfDiamond, box.m_radius, xfBox, box.m_radius);
    // The reference face's outward normal on B is (0, -1), so Initialize has to reverse it to
    // arrive at (0, 1).
    EXPECT_NEAR(world.worldNormal.x, 0.0f, 1e-5f);
    EXPECT_NEAR(world.worldNormal.y, 1.0f, 1e-5f);
    EXPECT_LT(world.gaps[0], 0.0f);
}

TEST_F(Box2DCollideTest, ClippedPointsAreKeyedByTheFaceTheyCrossed)
{
    b2PolygonShape big = Box(2, 0.5f), small = Box(0.5f, 0.5f);
    b2Manifold manifold;

    // A small box on a large one: both incident vertices survive, keyed (face of A, vertex of B).
    b2CollidePolygons(&manifold, &big, identity, &small, MakeTransform(0.2f, 1.0f, 0));
    ASSERT_EQ(manifold.entryCount, 2);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(manifold.entries[i].key.kindA, b2FeatureKey::kFace);
        EXPECT_EQ(manifold.entries[i].key.kindB, b2FeatureKey::kVertex);
    }

    // A large box on a small one: its incident edge is cut by the side planes, the cut
    // points keyed (vertex of A, face of B).
    b2CollidePolygons(&manifold, &small, identity, &big, MakeTransform(0.2f, 1.0f, 0));
    // The incident edge spans x from -1.8 to 2.2 and is cut at both sides of the small box, -0.5
    // and 0.5.
    ASSERT_EQ(manifold.entryCount, 2);
    EXPECT_EQ(manifold.kind, b2Manifold::kFaceA);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(manifold.entries[i].key.kindA, b2FeatureKey::kVertex);
        EXPECT_EQ(manifold.entries[i].key.kindB, b2FeatureKey::kFace);
    }
    // Both cut points lie on the same face of B, so A's vertex index is what tells them apart.
    EXPECT_FALSE(SameKey(manifold.entries[0].key, manifold.entries[1].key));
}

TEST_F(Box2DCollideTest, PointStatesMatchByKey)
{
    b2Manifold before = {}, after = {};
    before.entryCount = 2;
    before.entries[0].key = b2MakeFeatureKey(1, 1, 2, 0);
    before.entries[1].key = b2MakeFeatureKey(1, 1, 3, 0);
    after.entryCount = 2;
    // The key that was in slot 1 before is in slot 0 now, so matching by position would miss that
    // the point persists.
    after.entries[0].key = b2MakeFeatureKey(1, 1, 3, 0);
    after.entries[1].key = b2MakeFeatureKey(0, 0, 3, 1);

    b2PointState state1[2], state2[2];
    b2GetPointStates(state1, state2, &before, &after);
    EXPECT_EQ(state1[0], kPointRemoved);
    EXPECT_EQ(state1[1], kPointPersisted);
    EXPECT_EQ(state2[0], kPointPersisted);
    EXPECT_EQ(state2[1], kPointAdded);

    // The entries still hold their keys. With a count of 0 they must be ignored, and slots past
    // the count report kPointNone.
    after.entryCount = 0;
    b2GetPointStates(state1, state2, &before, &after);
    EXPECT_EQ(state1[0], kPointRemoved);
    EXPECT_EQ(state2[0], kPointNone);
    EXPECT_EQ(state2[1], kPointNone);
}

TEST_F(Box2DCollideTest, OverlapTestIncludesTheSkins)
{
    b2PolygonShape box = Box(0.5f, 0.5f);
    b2CircleShape circle = Circle(0.25f);
    // Skin 0.01 plus radius 0.25 from the right face.
    EXPECT_TRUE(b2TestOverlap(&box, 0, &circle, 0, identity, MakeTransform(0.755f, 0, 0)));
    // The centre is 0.27 from the face, just over the reach of 0.26; the position above is 0.255
    // away.
    EXPECT_FALSE(b2TestOverlap(&box, 0, &circle, 0, identity, MakeTransform(0.77f, 0, 0)));

    const b2Vec2 points[] = {{-1, -1}, {1, -1}, {1, 1}};
    b2ChainShape chain;
    chain.CreateChain(points, 3);
    EXPECT_TRUE(b2TestOverlap(&chain, 1, &circle, 0, identity, MakeTransform(1.2f, 0, 0)));
    EXPECT_FALSE(b2TestOverlap(&chain, 0, &circle, 0, identity, MakeTransform(0, 0, 0)));
}
