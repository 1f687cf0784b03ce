/*
 * Runs a rope of point masses through its solver and checks that fixed points hold, segments keep
 * their length, bending resists sag and definitions with too few points leave the rope empty.
 * RopeFixture owns the arrays that its definition points into, so it has to be alive when the rope
 * is initialized. After that the rope is stepped and its positions are read back or drawn.
 */
#include "External/Box2D/Tests/Box2DTestSupport.h"

#include "External/Box2D/Box2D/Common/b2Draw.h"
#include "External/Box2D/Box2D/Rope/b2Rope.h"

#include <cmath>
#include <vector>

using namespace Box2DTest;

namespace
{
// A horizontal rope of n points one unit apart, the first one fixed.
struct RopeFixture
{
    explicit RopeFixture(int n, float bendStiffness)
    {
        for (int i = 0; i < n; ++i)
        {
            points.push_back(b2Vec2(float(i), 0));
            // A mass of 0 marks a point the solver cannot move.
            masses.push_back(i == 0 ? 0.0f : 1.0f);
        }
        // The definition keeps raw pointers into the vectors, so they are taken after the last
        // push_back, which could still have moved the storage.
        def.points = points.data();
        def.pointCount = n;
        def.pointMasses = masses.data();
        def.gravity.Set(0, -10);
        def.damping = 0.1f;
        def.stretchStiffness = 1.0f;
        def.bendStiffness = bendStiffness;
    }
    std::vector<b2Vec2> points;
    std::vector<float> masses;
    b2RopeDef def;
};

struct SegmentCounter : b2Draw
{
    void DrawPolygonOutline(const b2Vec2*, int32, const b2Color&) override {}
    void DrawPolygonFilled(const b2Vec2*, int32, const b2Color&) override {}
    void DrawCircleOutline(const b2Vec2&, float, const b2Color&) override {}
    void DrawCircleFilled(const b2Vec2&, float, const b2Vec2&, const b2Color&) override {}
    void DrawLineSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override
    {
        ++segments;
        EXPECT_FLOAT_EQ(color.r, 0.4f);
        EXPECT_FLOAT_EQ(color.b, 0.7f);
    }
    void DrawTransformAxes(const b2Transform&) override {}
    int segments = 0;
};
}

TEST(Box2DRope, AFixedPointNeverMoves)
{
    RopeFixture f(6, 0.5f);
    b2Rope rope;
    ASSERT_TRUE(rope.Initialize(&f.def));
    for (int i = 0; i < 60; ++i)
        rope.Step(1.0f / 60.0f, 4);
    EXPECT_EQ(rope.GetPositions()[0], b2Vec2(0, 0));
    EXPECT_LT(rope.GetPositions()[5].y, -0.5f); // the rest swings down
    // Stretch keeps the segments near their rest length.
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(b2Distance(rope.GetPositions()[i], rope.GetPositions()[i + 1]), 1.0f, 0.05f);

    SegmentCounter draw;
    rope.Draw(&draw);
    // Six points make five segments.
    EXPECT_EQ(draw.segments, 5);
}

TEST(Box2DRope, BendingPullsAStraightRopeBackTowardsStraight)
{
    // Both ends fixed and a straight rest shape: gravity sags the middle, bending resists it.
    auto sag = [](float bendStiffness) {
        RopeFixture f(7, bendStiffness);
        // The definition points at this vector, so zeroing the last mass here still reaches
        // Initialize and pins the second end.
        f.masses.back() = 0.0f;
        b2Rope rope;
        rope.Initialize(&f.def);
        for (int i = 0; i < 120; ++i)
            rope.Step(1.0f / 60.0f, 8);
        // Point 3 is the middle of the seven. It moves towards negative y, so the sign is turned
        // to give a positive sag.
        return -rope.GetPositions()[3].y;
    };
    float slack = sag(0.0f);
    float stiff = sag(0.9f);
    EXPECT_GT(slack, 0.0f);
    EXPECT_LT(stiff, slack);
}

TEST(Box2DRope, AZeroStepChangesNothing)
{
    RopeFixture f(5, 0.5f);
    b2Rope rope;
    ASSERT_TRUE(rope.Initialize(&f.def));
    rope.Step(1.0f / 60.0f, 2);
    // A copy is needed, because GetPositions points into the rope's own storage, which the steps
    // below may write.
    std::vector<b2Vec2> before(rope.GetPositions(), rope.GetPositions() + 5);
    rope.Step(0.0f, 10);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rope.GetPositions()[i], before[size_t(i)]);

    // A new angle gives bending something to correct, yet a step of no time must still leave the
    // points alone.
    rope.SetAngle(0.3f);
    rope.Step(0.0f, 10);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rope.GetPositions()[i], before[size_t(i)]);
}

TEST(Box2DRope, FewerThanThreePointsAreRefused)
{
    for (int n : {0, 1, 2})
    {
        RopeFixture f(n, 0.5f);
        b2Rope rope;
        EXPECT_FALSE(rope.Initialize(&f.def));
        EXPECT_EQ(rope.GetPointCount(), 0);
        rope.Step(1.0f / 60.0f, 3); // an empty rope does nothing
        rope.SetAngle(1.0f);
    }

    // A refused definition empties a rope that had points.
    RopeFixture three(3, 0.5f), two(2, 0.5f);
    b2Rope rope;
    ASSERT_TRUE(rope.Initialize(&three.def));
    EXPECT_EQ(rope.GetPointCount(), 3);
    EXPECT_FALSE(rope.Initialize(&two.def));
    EXPECT_EQ(rope.GetPointCount(), 0);
}
