/*
 * Checks the dynamic bounding box tree against brute force and against hand-worked numbers. The
 * larger tests fill a tree from a seeded generator, ask it a question through a small callback
 * object, and compare the leaves it reports with those found by testing each leaf in turn.
 * Callbacks steer the walk by their return value: a query stops on false, and a ray cast is
 * stopped, clipped or left alone by the number returned. The tree works on enlarged boxes, so the
 * expected results are computed from those and not from the boxes passed in.
 */
#include "External/Box2D/Tests/Box2DTestSupport.h"

#include "External/Box2D/Box2D/Collision/Shapes/b2CircleShape.h"
#include "External/Box2D/Box2D/Collision/b2DynamicTree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace Box2DTest;

namespace
{
// Gathers the leaves a query reports. The answer is given after the leaf is stored, so stopAfter =
// 1 keeps one leaf and then ends the query, while the default of SIZE_MAX lets it run through.
struct Collector
{
    bool QueryCallback(int32 proxyId)
    {
        found.push_back(proxyId);
        return found.size() < stopAfter;
    }
    std::vector<int32> found;
    size_t stopAfter = SIZE_MAX;
};

// A tree of random proxies with the boxes they were given.
struct RandomTree
{
    explicit RandomTree(int count, uint32_t seed)
    {
        // The seed makes a failure repeatable. No test relies on where a given box lands, because
        // the expected sets are worked out from the same tree.
        Random random(seed);
        for (int i = 0; i < count; ++i)
        {
            b2AABB box = MakeBox(random.Uniform(-50, 50), random.Uniform(-50, 50), random.Uniform(0.1f, 2),
                                 random.Uniform(0.1f, 2));
            ids.push_back(tree.CreateProxy(box, nullptr));
        }
    }

    // The reference answer for a query: a linear scan over the ids with no use of the tree's
    // structure. It reads the fat boxes because a query may rightly report a leaf whose original
    // box misses the area by less than the margin.
    std::vector<int32> Overlapping(const b2AABB& box) const
    {
        std::vector<int32> result;
        for (int32 id : ids)
        {
            if (b2TestOverlap(tree.GetFatAABB(id), box))
                result.push_back(id);
        }
        return result;
    }

    b2DynamicTree tree;
    std::vector<int32> ids;
};

// Takes a copy and orders it, since the order in which the tree visits leaves is not part of what
// is tested. Duplicates stay in, so a leaf reported twice still fails a comparison.
std::vector<int32> Sorted(std::vector<int32> v)
{
    std::sort(v.begin(), v.end());
    return v;
}
}

TEST(Box2DDynamicTree, ProxiesGetFatBoxes)
{
    b2DynamicTree tree;
    // MakeBox takes a centre and half extents, so x runs from 0.5 to 1.5 and y from 1.75 to 2.25
    // before the margin of 0.1 is added on each side.
    int32 id = tree.CreateProxy(MakeBox(1, 2, 0.5f, 0.25f), reinterpret_cast<void*>(0x1234));
    const b2AABB& fat = tree.GetFatAABB(id);
    EXPECT_FLOAT_EQ(fat.lower.x, 0.5f - 0.1f);
    EXPECT_FLOAT_EQ(fat.lower.y, 1.75f - 0.1f);
    EXPECT_FLOAT_EQ(fat.upper.x, 1.5f + 0.1f);
    EXPECT_FLOAT_EQ(fat.upper.y, 2.25f + 0.1f);
    EXPECT_EQ(tree.GetUserData(id), reinterpret_cast<void*>(0x1234));
    // A single leaf is its own root: the height is 0, and the area of all nodes divided by the
    // root's area is 1.
    EXPECT_EQ(tree.GetHeight(), 0);
    EXPECT_FLOAT_EQ(tree.GetAreaRatio(), 1.0f);
}

TEST(Box2DDynamicTree, MovesInsideTheFatBoxChangeNothing)
{
    b2DynamicTree tree;
    b2AABB box = MakeBox(0, 0, 1, 1);
    int32 id = tree.CreateProxy(box, nullptr);
    // Held by value, so that a change to the stored box would show in the comparison below.
    b2AABB before = tree.GetFatAABB(id);
    // The new box reaches from -0.95 to 1.05 in x, inside the fat box's -1.1 to 1.1, and likewise
    // in y. The proxy stays where it is, and false tells the caller so.
    EXPECT_FALSE(tree.MoveProxy(id, MakeBox(0.05f, -0.05f, 1, 1), b2Vec2(0.05f, -0.05f)));
    EXPECT_EQ(tree.GetFatAABB(id).lower, before.lower);
    EXPECT_EQ(tree.GetFatAABB(id).upper, before.upper);
}

TEST(Box2DDynamicTree, FatBoxesReachAheadAlongTheMotion)
{
    b2DynamicTree tree;
    int32 id = tree.CreateProxy(MakeBox(0, 0, 1, 1), nullptr);

    // One unit in -x per step: two steps' reach to the left, the margin to the right.
    b2AABB moved = MakeBox(-1, 0, 1, 1);
    ASSERT_TRUE(tree.MoveProxy(id, moved, b2Vec2(-1, 0)));
    const b2AABB& fat = tree.GetFatAABB(id);
    // The moved box starts at x = -2, so the fat box must start at -2 - 0.1 - 2 = -4.1. On the
    // other side it ends at 0 + 0.1.
    EXPECT_FLOAT_EQ(fat.lower.x, moved.lower.x - 0.1f - 2.0f);
    EXPECT_FLOAT_EQ(fat.upper.x, moved.upper.x + 0.1f);
    EXPECT_FLOAT_EQ(fat.lower.y, moved.lower.y - 0.1f);
    EXPECT_FLOAT_EQ(fat.upper.y, moved.upper.y + 0.1f);

    // The same along +y: the box spans 4 to 6, outside the old fat box, and the new one must span
    // 3.9 to 6 + 0.1 + 10 = 16.1. The box is fetched again because the move replaced it.
    moved = MakeBox(-1, 5, 1, 1);
    ASSERT_TRUE(tree.MoveProxy(id, moved, b2Vec2(0, 5)));
    EXPECT_FLOAT_EQ(tree.GetFatAABB(id).upper.y, moved.upper.y + 0.1f + 10.0f);
    EXPECT_FLOAT_EQ(tree.GetFatAABB(id).lower.y, moved.lower.y - 0.1f);
}

// A tree of n leaves has n - 1 inner nodes, so 2n - 1 nodes in all. Growing the array must leave
// the ids, boxes and user data of existing proxies as they were.
TEST(Box2DDynamicTree, TheNodeArrayGrowsKeepingProxyIds)
{
    b2DynamicTree tree;
    std::vector<int32> ids;
    std::vector<b2AABB> boxes;
    // Eight proxies use 15 nodes; the ninth takes the 16th and needs a 17th.
    for (int i = 0; i < 9; ++i)
    {
        b2AABB box = MakeBox(float(i) * 3, float(i % 3), 1, 1);
        ids.push_back(tree.CreateProxy(box, &ids + i));
        boxes.push_back(tree.GetFatAABB(ids.back()));
        if (i == 7)
        {
            EXPECT_EQ(tree.GetNodeCount(), 15);
            EXPECT_EQ(tree.GetNodeCapacity(), 16);
        }
    }
    // 2 * 9 - 1 = 17 nodes no longer fit in 16, so the capacity has doubled to 32.
    EXPECT_EQ(tree.GetNodeCount(), 17);
    EXPECT_EQ(tree.GetNodeCapacity(), 32);
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(tree.GetUserData(ids[size_t(i)]), &ids + i);
        EXPECT_EQ(tree.GetFatAABB(ids[size_t(i)]).lower, boxes[size_t(i)].lower);
    }
    EXPECT_TRUE(tree.Validate());
}

TEST(Box2DDynamicTree, QueriesVisitExactlyTheOverlappingLeaves)
{
    RandomTree t(1500, 5);
    ASSERT_TRUE(t.tree.Validate());
    Random random(6);
    for (int i = 0; i < 200; ++i)
    {
        // Half extents start at 0, so very thin areas are tried too, and centres reach past the
        // region where the proxies lie.
        b2AABB box = MakeBox(random.Uniform(-55, 55), random.Uniform(-55, 55), random.Uniform(0, 8), random.Uniform(0, 8));
        Collector collector;
        t.tree.Query(&collector, box);
        EXPECT_EQ(Sorted(collector.found), Sorted(t.Overlapping(box)));
    }

    // A false answer ends the query at once.
    Collector first;
    first.stopAfter = 1;
    // This area covers the whole tree, so it is the callback's false that keeps the count at one.
    t.tree.Query(&first, MakeBox(0, 0, 60, 60));
    EXPECT_EQ(first.found.size(), 1u);
}

namespace
{
// Notes each leaf a ray cast visits and the ray's length limit at that moment, then gives a fixed
// answer: -1 ignores the leaf and goes on, 0 ends the cast.
struct RayRecorder
{
    float RayCastCallback(const b2RayCastInput& input, int32 proxyId)
    {
        visited.push_back(proxyId);
        limits.push_back(input.fractionLimit);
        return answer;
    }
    float answer = -1.0f;
    std::vector<int32> visited;
    std::vector<float> limits;
};

// Whether the segment meets the box, in doubles by separating axes (x, y and
// the segment's normal), and how far from the boundary the answer is.
bool SegmentMeetsBox(const b2Vec2& p1, const b2Vec2& p2, const b2AABB& box, double* margin)
{
    double lowX = b2Min(p1.x, p2.x), highX = b2Max(p1.x, p2.x);
    double lowY = b2Min(p1.y, p2.y), highY = b2Max(p1.y, p2.y);
    // A positive gap means the two are apart on that axis. A box from 2 to 4 and a segment from 0
    // to 1 give max(2 - 1, 0 - 4) = 1. The third entry is filled in below, once the normal is
    // known.
    double gaps[3] = {b2Max(box.lower.x - highX, lowX - box.upper.x), b2Max(box.lower.y - highY, lowY - box.upper.y), 0};
    double dx = p2.x - p1.x, dy = p2.y - p1.y;
    // The two ends must differ, because a length of zero would turn the normal into NaN.
    double length = sqrt(dx * dx + dy * dy);
    double nx = -dy / length, ny = dx / length;
    double cx = 0.5 * (double(box.lower.x) + box.upper.x), cy = 0.5 * (double(box.lower.y) + box.upper.y);
    double hx = 0.5 * (double(box.upper.x) - box.lower.x), hy = 0.5 * (double(box.upper.y) - box.lower.y);
    // The distance from the box's centre to the segment's line, less the box's half width along
    // the normal. A box of half extents 1 around the origin and the line y = 3 give 3 - 1 = 2, so
    // they are apart.
    gaps[2] = fabs(nx * (p1.x - cx) + ny * (p1.y - cy)) - (fabs(nx) * hx + fabs(ny) * hy);
    *margin = 1e9;
    bool meets = true;
    // One separating axis is enough to rule out contact. The margin is the smallest distance from
    // zero on any axis, so a near tie counts as doubtful even if another axis decides the matter
    // clearly.
    for (double gap : gaps)
    {
        *margin = b2Min(*margin, fabs(gap));
        if (gap > 0)
            meets = false;
    }
    return meets;
}
}

TEST(Box2DDynamicTree, RayCastsVisitTheLeavesTheRayCrosses)
{
    RandomTree t(1500, 9);
    Random random(10);
    for (int i = 0; i < 200; ++i)
    {
        b2RayCastInput input = {random.Point(-60, 60), random.Point(-60, 60), 1.0f};
        RayRecorder all;
        t.tree.RayCast(&all, input);

        std::vector<int32> expected;
        std::vector<int32> visited = Sorted(all.visited);
        // One doubtful leaf discards the whole ray, since the two sets can then differ without an
        // error in the tree.
        bool skip = false;
        for (int32 id : t.ids)
        {
            double margin;
            bool meets = SegmentMeetsBox(input.start, input.end, t.tree.GetFatAABB(id), &margin);
            if (margin < 1e-3)
                skip = true; // a grazing leaf may go either way in floats
            if (meets)
                expected.push_back(id);
        }
        if (skip)
            continue;
        EXPECT_EQ(visited, Sorted(expected));
        // -1 never narrows the ray.
        for (float limit : all.limits)
            EXPECT_EQ(limit, 1.0f);
    }

    // 0 ends the cast after the first leaf.
    RayRecorder stop;
    stop.answer = 0.0f;
    b2RayCastInput across = {{-60, 0}, {60, 0}, 1.0f};
    t.tree.RayCast(&stop, across);
    EXPECT_EQ(stop.visited.size(), 1u);
}

namespace
{
// Circles over the tree's leaves; the callback clips the ray to each hit.
struct ClosestCircleHit
{
    // A miss returns the present limit, which leaves the ray as it is. A hit returns its fraction,
    // which shortens the ray, so a later circle is accepted only if it is at least as near;
    // closest can thus be overwritten without a comparison.
    float RayCastCallback(const b2RayCastInput& input, int32 proxyId)
    {
        const b2CircleShape* circle = static_cast<const b2CircleShape*>(tree->GetUserData(proxyId));
        b2RayCastOutput output;
        if (!circle->RayCast(&output, input, identity, 0))
            return input.fractionLimit;
        closest = output.fraction;
        return output.fraction;
    }
    const b2DynamicTree* tree;
    b2Transform identity;
    // Beyond the ray's range of 0 to 1, so it stands for no hit. The brute force search starts
    // from the same value.
    float closest = 2.0f;
};
}

TEST(Box2DDynamicTree, ClippingFindsTheClosestHit)
{
    Random random(12);
    std::vector<b2CircleShape> circles(800);
    b2DynamicTree tree;
    b2Transform identity;
    identity.SetIdentity();
    for (b2CircleShape& circle : circles)
    {
        circle.m_radius = random.Uniform(0.2f, 1.5f);
        circle.m_p = random.Point(-40, 40);
        b2AABB box;
        circle.ComputeAABB(&box, identity, 0);
        // The user data points into the vector, so the vector is given its full size at the start
        // and must not be resized while the tree is in use.
        tree.CreateProxy(box, &circle);
    }

    for (int i = 0; i < 300; ++i)
    {
        b2RayCastInput input = {random.Point(-45, 45), random.Point(-45, 45), 1.0f};
        ClosestCircleHit hit;
        hit.tree = &tree;
        hit.identity = identity;
        tree.RayCast(&hit, input);

        float expected = 2.0f;
        for (const b2CircleShape& circle : circles)
        {
            b2RayCastOutput output;
            if (circle.RayCast(&output, input, identity, 0))
                expected = b2Min(expected, output.fraction);
        }
        // Exact equality is intended: both sides run the same circle test on the same ray, and the
        // shortened limit may decide whether a hit counts but not its fraction.
        EXPECT_EQ(hit.closest, expected);
    }
}

TEST(Box2DDynamicTree, RebuildBottomUpKeepsTheLeaves)
{
    RandomTree t(300, 13);
    t.tree.RebuildBottomUp();
    EXPECT_TRUE(t.tree.Validate());
    EXPECT_EQ(t.tree.GetNodeCount(), 2 * 300 - 1);
    // Compares the height stored in the root with one recomputed from the nodes.
    EXPECT_EQ(t.tree.GetHeight(), t.tree.ComputeHeight());
    b2AABB box = MakeBox(3, -4, 15, 10);
    Collector collector;
    t.tree.Query(&collector, box);
    EXPECT_EQ(Sorted(collector.found), Sorted(t.Overlapping(box)));

    // A tree without a root must survive the rebuild and report zero for both height and area
    // ratio.
    b2DynamicTree empty;
    empty.RebuildBottomUp();
    EXPECT_EQ(empty.GetHeight(), 0);
    EXPECT_TRUE(empty.Validate());
    EXPECT_EQ(empty.GetAreaRatio(), 0.0f);
}

TEST(Box2DDynamicTree, ShiftOriginMovesEveryBox)
{
    RandomTree t(50, 14);
    std::vector<b2AABB> before;
    for (int32 id : t.ids)
        before.push_back(t.tree.GetFatAABB(id));
    t.tree.ShiftOrigin(b2Vec2(10, -5));
    for (size_t i = 0; i < t.ids.size(); ++i)
    {
        // The argument is the new origin, so it is subtracted: x falls by 10, and y rises by 5
        // because -5 is taken away.
        EXPECT_FLOAT_EQ(t.tree.GetFatAABB(t.ids[i]).lower.x, before[i].lower.x - 10);
        EXPECT_FLOAT_EQ(t.tree.GetFatAABB(t.ids[i]).upper.y, before[i].upper.y + 5);
    }
    EXPECT_TRUE(t.tree.Validate());
}

// A box with a NaN or infinite side (a body thrown to infinity, a NaN radius)
// must not pair with everything nor answer rays aimed elsewhere; the finite
// leaves around it are found as before, and it is found again once finite.
TEST(Box2DDynamicTree, NonFiniteBoxesAreFoundByNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // In turn: NaN in x, an infinite width, an infinite centre, and NaN in y.
    const b2AABB hostile[] = {MakeBox(nan, 0, 1, 1), MakeBox(0, 0, inf, 1), MakeBox(-inf, inf, 1, 1), MakeBox(0, 0, 1, nan)};
    for (const b2AABB& box : hostile)
    {
        RandomTree t(40, 3);
        const int32 bad = t.tree.CreateProxy(box, nullptr);
        // This proxy starts out finite and turns bad through a move, so both ways into the tree
        // are covered. Neither extra proxy is in t.ids, which therefore lists exactly the leaves
        // that may be found.
        const int32 moved = t.tree.CreateProxy(MakeBox(30, 30, 1, 1), nullptr);
        t.tree.MoveProxy(moved, box, b2Vec2(nan, 0));

        const b2AABB everything = MakeBox(0, 0, 1e30f, 1e30f);
        Collector all;
        t.tree.Query(&all, everything);
        EXPECT_EQ(Sorted(all.found), Sorted(t.ids));

        RayRecorder ray;
        // The ray runs along y = 0, straight through the box of infinite width, which must still
        // not be visited.
        t.tree.RayCast(&ray, b2RayCastInput{{-1e6f, 0.0f}, {1e6f, 0.0f}, 1.0f});
        EXPECT_EQ(std::count(ray.visited.begin(), ray.visited.end(), bad), 0);
        EXPECT_EQ(std::count(ray.visited.begin(), ray.visited.end(), moved), 0);

        t.tree.MoveProxy(moved, MakeBox(0, 0, 1, 1), b2Vec2(0, 0));
        Collector near;
        t.tree.Query(&near, MakeBox(0, 0, 0.5f, 0.5f));
        // Random leaves may lie here too, so just the repaired proxy is counted. It must turn up
        // once, while the other bad leaf is still in the tree.
        EXPECT_EQ(std::count(near.found.begin(), near.found.end(), moved), 1);
        EXPECT_TRUE(t.tree.Validate());
    }
}
