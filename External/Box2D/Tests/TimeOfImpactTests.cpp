/*
 * Checks b2TimeOfImpact by sweeping pairs of shapes past each other and comparing outcome and
 * fraction with independent answers. Circles have a closed-form root to compare with; for
 * polygons, which may also turn, the distance at the returned fraction is measured with b2Distance
 * instead. The helpers build the sweeps, measure that distance and work out the separation the
 * algorithm aims for.
 */
#include "External/Box2D/Tests/Box2DTestSupport.h"

#include "External/Box2D/Box2D/Collision/Shapes/b2CircleShape.h"
#include "External/Box2D/Box2D/Collision/Shapes/b2PolygonShape.h"
#include "External/Box2D/Box2D/Collision/b2TimeOfImpact.h"

#include <cmath>

using namespace Box2DTest;

namespace
{
const float kTolerance = 0.25f * b2_linearTolerance;

class Box2DTimeOfImpactTest : public SolverTest
{
};

// A zero centre offset makes the body's origin its centre of mass, so turning does not shift the
// path.
b2Sweep Linear(b2Vec2 from, b2Vec2 to, float startAngle = 0, float endAngle = 0)
{
    b2Sweep sweep;
    sweep.centerOffset.SetZero();
    sweep.startCenter = from;
    sweep.endCenter = to;
    sweep.startAngle = startAngle;
    sweep.endAngle = endAngle;
    sweep.startFraction = 0;
    return sweep;
}

// The distance of the cores at fraction t.
float CoreDistance(const b2TOIInput& input, float t)
{
    b2DistanceInput d;
    d.proxyA = input.proxyA;
    d.proxyB = input.proxyB;
    input.sweepA.GetTransform(&d.transformA, t);
    input.sweepB.GetTransform(&d.transformB, t);
    // The radii stay out of the result because the target is itself expressed as a distance
    // between cores.
    d.applyRadii = false;
    b2SimplexCache cache;
    // b2Distance reads the cache as a starting guess, so it has to be marked empty.
    cache.count = 0;
    b2DistanceOutput output;
    b2Distance(&output, &cache, &d);
    return output.distance;
}

// The aim is slightly inside the combined skins, so that the shapes count as touching there. Two
// polygons give 0.02 - 0.015 = 0.005; circles of radius 1 and 0.5 give 1.485.
float Target(const b2TOIInput& input)
{
    return b2Max(b2_linearTolerance, input.proxyA.radius + input.proxyB.radius - 3 * b2_linearTolerance);
}
}

TEST_F(Box2DTimeOfImpactTest, CirclesMeetAtTheClosedFormRoot)
{
    Random random(51);
    b2CircleShape a, b;
    int hits = 0;
    for (int i = 0; i < 300; ++i)
    {
        a.m_radius = random.Uniform(0.05f, 1.0f);
        b.m_radius = random.Uniform(0.05f, 1.0f);
        b2TOIInput input;
        input.proxyA.Set(&a, 0);
        input.proxyB.Set(&b, 0);
        b2Vec2 a0 = random.Point(-1, 1), a1 = random.Point(-1, 1);
        // The second circle crosses from right to left. The centres start and end at least 3 apart
        // and the target stays below 2, so any crossing lies strictly inside the sweep.
        b2Vec2 b0 = b2Vec2(random.Uniform(4, 6), random.Uniform(-1, 1));
        b2Vec2 b1 = b2Vec2(random.Uniform(-6, -4), random.Uniform(-1, 1));
        input.sweepA = Linear(a0, a1);
        input.sweepB = Linear(b0, b1);
        input.fractionLimit = 1.0f;

        // |p0 + t d| = target for the relative centre p.
        double target = Target(input);
        double px = b0.x - a0.x, py = b0.y - a0.y;
        double dx = (b1.x - b0.x) - (a1.x - a0.x), dy = (b1.y - b0.y) - (a1.y - a0.y);
        double qa = dx * dx + dy * dy, qb = 2 * (px * dx + py * dy), qc = px * px + py * py - target * target;
        double discriminant = qb * qb - 4 * qa * qc;
        // Glancing passes make the root ill-conditioned: keep clear hits and clear misses.
        double offset = fabs(px * dy - py * dx) / sqrt(qa);
        if (fabs(offset - target) < 0.3 * target)
            continue;

        b2TOIOutput output;
        b2TimeOfImpact(&output, &input);
        if (discriminant < 0)
        {
            EXPECT_EQ(output.outcome, b2TOIOutput::kSeparated) << i;
            EXPECT_EQ(output.fraction, 1.0f);
            continue;
        }
        ++hits;
        // The smaller root is the first contact; the larger one is where the circles part again.
        double root = (-qb - sqrt(discriminant)) / (2 * qa);
        ASSERT_EQ(output.outcome, b2TOIOutput::kTouching) << i;
        EXPECT_NEAR(output.fraction, root, 0.00125) << i;
        EXPECT_NEAR(CoreDistance(input, output.fraction), target, kTolerance) << i;
    }
    // Makes sure the filter above left enough real hits.
    EXPECT_GT(hits, 50);
}

TEST_F(Box2DTimeOfImpactTest, APolygonPassingThroughAnotherIsStoppedAtTheTarget)
{
    b2PolygonShape box, bar;
    box.SetAsBox(0.5f, 0.5f);
    bar.SetAsBox(1.0f, 0.1f);
    b2TOIInput input;
    input.proxyA.Set(&box, 0);
    input.proxyB.Set(&bar, 0);
    input.fractionLimit = 1.0f;

    struct Row
    {
        b2Sweep sweepA, sweepB;
    };
    const Row rows[] = {
        {Linear({0, 0}, {0, 0}), Linear({-5, 0.2f}, {5, 0.2f})},
        {Linear({0, 0}, {0, 0}, 0, 0.3f), Linear({-4, -3}, {4, 3}, 0, 1.5f)}, // both turning
        {Linear({1, 1}, {-1, -1}), Linear({0, 5}, {0, -5}, 2.0f, -1.0f)},
    };
    for (const Row& row : rows)
    {
        input.sweepA = row.sweepA;
        input.sweepB = row.sweepB;
        b2TOIOutput output;
        b2TimeOfImpact(&output, &input);
        ASSERT_EQ(output.outcome, b2TOIOutput::kTouching);
        EXPECT_GT(output.fraction, 0.0f);
        EXPECT_LT(output.fraction, 1.0f);
        // With turning shapes there is no simple root to compare with, so the separation is
        // measured. The samples at k / 21 of the fraction then check that this is the first
        // contact and not a later one.
        EXPECT_NEAR(CoreDistance(input, output.fraction), Target(input), kTolerance);
        // Nothing touched before.
        for (int k = 1; k <= 20; ++k)
            EXPECT_GT(CoreDistance(input, output.fraction * k / 21.0f), Target(input) - kTolerance);
    }
}

TEST_F(Box2DTimeOfImpactTest, OutcomeRows)
{
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    b2TOIInput input;
    input.proxyA.Set(&box, 0);
    input.proxyB.Set(&box, 0);
    input.sweepA = Linear({0, 0}, {0, 0});
    b2TOIOutput output;

    // Closer than target + tolerance at the start: touching at 0.
    input.sweepB = Linear({1.005f, 0}, {3, 0});
    input.fractionLimit = 1.0f;
    b2TimeOfImpact(&output, &input);
    EXPECT_EQ(output.outcome, b2TOIOutput::kTouching);
    EXPECT_EQ(output.fraction, 0.0f);

    // Cores overlapping at the start.
    input.sweepB = Linear({0.8f, 0}, {3, 0});
    b2TimeOfImpact(&output, &input);
    EXPECT_EQ(output.outcome, b2TOIOutput::kOverlapped);
    EXPECT_EQ(output.fraction, 0.0f);

    // Apart for the whole sweep.
    input.sweepB = Linear({3, 0}, {3, 4}, 0, 1);
    b2TimeOfImpact(&output, &input);
    EXPECT_EQ(output.outcome, b2TOIOutput::kSeparated);
    EXPECT_EQ(output.fraction, 1.0f);

    // An impact beyond the fraction limit is not looked for.
    input.sweepB = Linear({5, 0}, {-5, 0});
    // The impact comes at about 0.3995. A limit of 0.3 ends the search first and is returned as
    // the fraction; 0.5 lets it be found.
    input.fractionLimit = 0.3f;
    b2TimeOfImpact(&output, &input);
    EXPECT_EQ(output.outcome, b2TOIOutput::kSeparated);
    EXPECT_EQ(output.fraction, 0.3f);
    input.fractionLimit = 0.5f;
    b2TimeOfImpact(&output, &input);
    EXPECT_EQ(output.outcome, b2TOIOutput::kTouching);
    // The cores close at 10 per unit of fraction, so the distance tolerance of 0.00125 becomes
    // 0.000125 here.
    EXPECT_NEAR(output.fraction, (5.0f - 1.005f) / 10.0f, 0.00013f); // the cores 0.005 apart
}

TEST_F(Box2DTimeOfImpactTest, TinyCirclesStillAimAtTheTolerance)
{
    b2CircleShape a, b;
    a.m_radius = b.m_radius = 0.005f; // radii 0.01 less 0.015 would aim below zero
    b2TOIInput input;
    input.proxyA.Set(&a, 0);
    input.proxyB.Set(&b, 0);
    input.sweepA = Linear({0, 0}, {0, 0});
    input.sweepB = Linear({1, 0}, {-1, 0});
    input.fractionLimit = 1.0f;
    // Confirms that the lower bound applies, since 0.01 - 0.015 is negative and no distance could
    // reach it.
    EXPECT_FLOAT_EQ(Target(input), 0.005f);

    b2TOIOutput output;
    b2TimeOfImpact(&output, &input);
    ASSERT_EQ(output.outcome, b2TOIOutput::kTouching);
    EXPECT_NEAR(CoreDistance(input, output.fraction), 0.005f, kTolerance);
    EXPECT_NEAR(output.fraction, (1.0f - 0.005f) / 2.0f, 0.00125f);
}
