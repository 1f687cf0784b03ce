/*
 * Checks the static box helpers of IRaycast with plain geometry, so no ray caster has to be
 * installed. The tests cover the box around a batch, segments against a list of boxes, and rays
 * cut to a finite or an infinite distance.
 */
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Interfaces/IRaycast.h"

#include <gtest/gtest.h>
#include <limits>

namespace
{
BatchedRaycast Segment(Vector3f from, Vector3f to)
{
    return BatchedRaycast{42, from, to};
}
} // namespace

TEST(RaycastBoxes, BatchBoxHoldsEveryStartAndEndAndIsEmptyForNoRays)
{
    const MinMaxAABB empty = IRaycast::ComputeBatchAABB({});
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(empty.GetMin(), Vector3f(inf, inf, inf));
    EXPECT_EQ(empty.GetMax(), Vector3f(-inf, -inf, -inf));

    // End points below start points must still widen the box.
    const MinMaxAABB box = IRaycast::ComputeBatchAABB({Segment({1, 2, 3}, {-1, 0, 5}), Segment({4, -6, 0}, {0, 0, 0})});
    // The lowest x comes from the first segment's end and the lowest y from the second one's
    // start, so both ends of each ray have to count.
    EXPECT_EQ(box.GetMin(), Vector3f(-1, -6, 0));
    EXPECT_EQ(box.GetMax(), Vector3f(4, 2, 5));
}

TEST(RaycastBoxes, SegmentTouchesBoxes)
{
    // The box that most cases miss comes first, so a hit proves that the search goes on after a
    // miss, and a count of 1 hides the box at the origin.
    const AABB boxes[] = {AABB({10, 0, 0}, {1, 1, 1}), AABB({0, 0, 0}, {1, 1, 1})};
    struct Case
    {
        const char* what;
        Vector3f from, to;
        unsigned long count;
        bool hit;
    } cases[] = {
        {"crosses the second box", {-5, 0, 0}, {5, 0, 0}, 2, true},
        {"point on a face", {1, 0.5f, 0}, {1, 0.5f, 0}, 2, true},
        {"point just outside", {1.001f, 0, 0}, {1.001f, 0, 0}, 2, false},
        {"reversed segment reaches a face", {3, 0, 0}, {1, 0, 0}, 2, true},
        {"misses above", {-5, 3, 0}, {5, 3, 0}, 2, false},
        {"no boxes", {-5, 0, 0}, {5, 0, 0}, 0, false},
        {"only the first box given", {-0.5f, 0, 0}, {0.5f, 0, 0}, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IRaycast::IntersectAny(Segment(c.from, c.to), boxes, c.count), c.hit) << c.what;
}

TEST(RaycastBoxes, RayUsesOriginToDistance)
{
    const AABB box({0, 0, 10}, {1, 1, 1});
    const Ray ray({0, 0, 0}, {0, 0, 1});
    // The near face lies at z = 10 - 1 = 9: a length of 8.5 falls short, and 9 just touches it,
    // which counts as a hit.
    EXPECT_FALSE(IRaycast::IntersectAny(ray, 8.5f, &box, 1));
    EXPECT_TRUE(IRaycast::IntersectAny(ray, 9.0f, &box, 1));
    EXPECT_TRUE(IRaycast::IntersectAny(ray, 100.0f, &box, 1));

    // Endless rays along each axis hit the box on their side only.
    const float inf = std::numeric_limits<float>::infinity();
    const Vector3f axes[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3f& axis : axes)
    {
        // An endless ray is cut at 5 + sqrt(3) + 1, about 7.7, which is past the far face at 6.
        // The box behind spans -6 to -4 and stays clear of the segment.
        const AABB ahead(axis * 5.0f, {1, 1, 1});
        const AABB behind(axis * -5.0f, {1, 1, 1});
        const Ray endless({0, 0, 0}, axis);
        EXPECT_TRUE(IRaycast::IntersectAny(endless, inf, &ahead, 1)) << axis.x << " " << axis.y << " " << axis.z;
        EXPECT_FALSE(IRaycast::IntersectAny(endless, inf, &behind, 1)) << axis.x << " " << axis.y << " " << axis.z;
    }
}
