/*
 * Checks the library's basic building blocks: tuning values, the timer, 3x3 matrices, transforms,
 * sweeps and ray casts against a box. The tests work either from a table of inputs with expected
 * results or by a round trip, such as multiplying a solution back into its matrix. They are
 * independent of each other; the two constant matrices are shared by the matrix tests and are not
 * modified.
 */
#include "External/Box2D/Tests/Box2DTestSupport.h"

#include "External/Box2D/Box2D/Common/b2Bounds.h"
#include "External/Box2D/Box2D/Common/b2Timer.h"

using namespace Box2DTest;

// Nothing in this executable changes a tuning value without putting it back,
// so the process still sees the values the solver starts with.
TEST(Box2DTunables, StartAtTheirInitialValues)
{
    EXPECT_FLOAT_EQ(b2_polygonRadius, 0.01f);
    EXPECT_FLOAT_EQ(b2_velocityThreshold, 1.0f);
    EXPECT_FLOAT_EQ(b2_maxLinearCorrection, 0.2f);
    EXPECT_FLOAT_EQ(b2_maxAngularCorrection, 0.13962634f);
    EXPECT_FLOAT_EQ(b2_maxTranslation, 100.0f);
    // The squared limits are values of their own and have to agree with the plain ones: 100 * 100
    // = 10000, and 157.07964 squared is about 24674.012.
    EXPECT_FLOAT_EQ(b2_maxTranslationSquared, 10000.0f);
    EXPECT_FLOAT_EQ(b2_maxRotation, 157.07964f);
    EXPECT_FLOAT_EQ(b2_maxRotationSquared, 24674.012f);
    EXPECT_FLOAT_EQ(b2_baumgarte, 0.2f);
    EXPECT_FLOAT_EQ(b2_toiBaugarte, 0.75f);
    EXPECT_FLOAT_EQ(b2_timeToSleep, 0.5f);
    EXPECT_FLOAT_EQ(b2_linearSleepTolerance, 0.01f);
    EXPECT_FLOAT_EQ(b2_angularSleepTolerance, 0.034906585f);
}

TEST(Box2DTimer, DifferencesAreSignedBeforeScaling)
{
    struct Row
    {
        b2TimeStamp start, now;
        float milliseconds;
    };
    // Each stamp is seconds, then microseconds. In the first row the seconds give 1000 ms and the
    // microseconds 100000 - 900000 = -800000, or -800 ms, which makes 200; an unsigned microsecond
    // difference would wrap instead. In the last row 0 - 4294967295 wraps to 1 second, and 1000 -
    // 998 = 2.
    const Row rows[] = {
        {{1, 900000}, {2, 100000}, 200.0f}, // the microseconds part rolled over
        {{5, 250}, {5, 1250}, 1.0f},
        {{0, 0}, {3, 0}, 3000.0f},
        {{4294967295u, 999000}, {0, 1000}, 2.0f}, // the seconds counter wrapped
    };
    for (const Row& row : rows)
        EXPECT_NEAR(b2Timer::MillisecondsBetween(row.start, row.now), row.milliseconds, 1e-3f);
}

TEST(Box2DTimer, CountsUpFromReset)
{
    b2Timer timer;
    float first = timer.GetMilliseconds();
    EXPECT_GE(first, 0.0f);
    // The pause is zero seconds and 2,000,000 nanoseconds, or 2 ms. The check after it asks for
    // 1.5 ms, which leaves slack for clock granularity.
    timespec pause = {0, 2000000};
    nanosleep(&pause, nullptr);
    float second = timer.GetMilliseconds();
    EXPECT_GE(second, first + 1.5f);
    timer.Reset();
    EXPECT_LT(timer.GetMilliseconds(), second);
}

namespace
{
const b2Mat33 kRegular(b2Vec3(4, 1, 2), b2Vec3(1, 3, 0.5f), b2Vec3(2, 0.5f, 5)); // symmetric, positive definite
// Its top-left 2x2 block has determinant 1 * 4 - 2 * 2 = 0, so the 2x2 and the 3x3 solvers both
// meet a singular system, and the small integers make that zero exact.
const b2Mat33 kSingular(b2Vec3(1, 2, 3), b2Vec3(2, 4, 6), b2Vec3(0, 1, 1)); // col2 = 2 col1

// Walks the matrix as nine consecutive floats, which relies on the three columns being stored one
// after another without padding.
void ExpectZero(const b2Mat33& M)
{
    const float* values = &M.col1.x;
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(values[i], 0.0f) << "entry " << i;
}
}

TEST(Box2DMat33, SolvesRegularSystems)
{
    b2Vec3 b(1, -2, 3);
    b2Vec3 x = kRegular.Solve33(b);
    b2Vec3 back = b2Mul(kRegular, x);
    EXPECT_NEAR(back.x, b.x, 1e-5f);
    EXPECT_NEAR(back.y, b.y, 1e-5f);
    EXPECT_NEAR(back.z, b.z, 1e-5f);

    b2Vec2 b2d(1, -2);
    // Uses the top-left 2x2 block: 4x + y = 1 and x + 3y = -2 give x = 5/11 and y = -9/11.
    b2Vec2 x2 = kRegular.Solve22(b2d);
    b2Vec2 back2 = b2Mul22(kRegular, x2);
    EXPECT_NEAR(back2.x, b2d.x, 1e-5f);
    EXPECT_NEAR(back2.y, b2d.y, 1e-5f);

    b2Mat33 inverse22;
    kRegular.GetInverse22(&inverse22);
    b2Vec2 viaInverse = b2Mul22(inverse22, b2d);
    EXPECT_NEAR(viaInverse.x, x2.x, 1e-5f);
    EXPECT_NEAR(viaInverse.y, x2.y, 1e-5f);
    EXPECT_EQ(inverse22.col1.z, 0.0f);
    EXPECT_EQ(inverse22.col3.x, 0.0f);
    EXPECT_EQ(inverse22.col3.z, 0.0f);

    b2Mat33 inverse33;
    kRegular.GetSymInverse33(&inverse33);
    // A matrix times the columns of its inverse must give the columns of the identity.
    b2Vec3 columns[3] = {b2Mul(kRegular, inverse33.col1), b2Mul(kRegular, inverse33.col2), b2Mul(kRegular, inverse33.col3)};
    for (int c = 0; c < 3; ++c)
    {
        const float* v = &columns[c].x;
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(v[r], r == c ? 1.0f : 0.0f, 1e-5f) << "column " << c << " row " << r;
    }
}

TEST(Box2DMat33, SingularMatricesGiveZeros)
{
    b2Vec3 x = kSingular.Solve33(b2Vec3(1, 1, 1));
    EXPECT_EQ(x.x, 0.0f);
    EXPECT_EQ(x.y, 0.0f);
    EXPECT_EQ(x.z, 0.0f);

    b2Vec2 x2 = kSingular.Solve22(b2Vec2(1, 1));
    EXPECT_EQ(x2.x, 0.0f);
    EXPECT_EQ(x2.y, 0.0f);

    // Filled with nines so that a function that returns early without writing its output is
    // caught.
    b2Mat33 M(b2Vec3(9, 9, 9), b2Vec3(9, 9, 9), b2Vec3(9, 9, 9));
    kSingular.GetInverse22(&M);
    ExpectZero(M);

    // The symmetric inverse needs symmetric input, which kSingular is not, so the zero matrix
    // stands in as the singular case.
    b2Mat33 N(b2Vec3(9, 9, 9), b2Vec3(9, 9, 9), b2Vec3(9, 9, 9));
    b2Mat33 zero;
    zero.SetZero();
    zero.GetSymInverse33(&N);
    ExpectZero(N);
}

TEST(Box2DMath, TransformsInvertAndCompose)
{
    b2Transform A = MakeTransform(1.5f, -2.0f, 0.7f);
    b2Transform B = MakeTransform(-0.25f, 3.0f, -2.1f);
    b2Vec2 p(0.3f, 1.7f);

    b2Vec2 back = b2MulT(A, b2Mul(A, p));
    EXPECT_NEAR(back.x, p.x, 1e-6f);
    EXPECT_NEAR(back.y, p.y, 1e-6f);

    b2Vec2 composed = b2Mul(b2Mul(A, B), p);
    b2Vec2 stepwise = b2Mul(A, b2Mul(B, p));
    EXPECT_NEAR(composed.x, stepwise.x, 1e-5f);
    EXPECT_NEAR(composed.y, stepwise.y, 1e-5f);

    // B in A's frame, applied to p, is A's inverse after B.
    b2Vec2 relative = b2Mul(b2MulT(A, B), p);
    b2Vec2 expected = b2MulT(A, b2Mul(B, p));
    EXPECT_NEAR(relative.x, expected.x, 1e-5f);
    EXPECT_NEAR(relative.y, expected.y, 1e-5f);

    EXPECT_NEAR(A.rotation.GetAngle(), 0.7f, 1e-6f);
}

TEST(Box2DSweep, InterpolatesAboutTheCentreOfMass)
{
    b2Sweep sweep;
    sweep.centerOffset.Set(1.0f, 0.0f);
    sweep.startCenter.Set(0.0f, 0.0f);
    sweep.endCenter.Set(2.0f, 0.0f);
    sweep.startAngle = 0.0f;
    sweep.endAngle = b2_pi;
    sweep.startFraction = 0.0f;

    b2Transform xf;
    sweep.GetTransform(&xf, 0.5f);
    // Half-way: centre (1, 0), turned a quarter, so the origin sits one unit below it.
    EXPECT_NEAR(xf.position.x, 1.0f, 1e-6f);
    EXPECT_NEAR(xf.position.y, -1.0f, 1e-6f);
    EXPECT_NEAR(xf.rotation.GetAngle(), 0.5f * b2_pi, 1e-6f);

    // At the start the angle is 0, so the origin is the centre (0, 0) minus the unturned offset
    // (1, 0).
    sweep.GetTransform(&xf, 0.0f);
    EXPECT_NEAR(xf.position.x, -1.0f, 1e-6f);
    EXPECT_NEAR(xf.position.y, 0.0f, 1e-6f);
}

// Normalize shifts both angles by the same number of whole turns, so that the start lands in [0, 2
// pi) and the difference survives. From -20 to -19 four turns are added, giving about 5.13 to
// 6.13. The end may stay beyond a full turn, as in the row from 0.5 to 20.
TEST(Box2DSweep, NormalizeKeepsTheTurnOfTheStep)
{
    struct Row
    {
        float startAngle, endAngle, expectedStart;
    };
    const Row rows[] = {
        {7.0f, 8.0f, 7.0f - 6.2831855f},
        {-1.0f, -0.5f, -1.0f + 6.2831855f},
        {0.5f, 20.0f, 0.5f},
        {-20.0f, -19.0f, -20.0f + 4.0f * 6.2831855f},
    };
    for (const Row& row : rows)
    {
        b2Sweep sweep = {};
        sweep.startAngle = row.startAngle;
        sweep.endAngle = row.endAngle;
        sweep.Normalize();
        EXPECT_NEAR(sweep.startAngle, row.expectedStart, 1e-5f);
        EXPECT_GE(sweep.startAngle, 0.0f);
        EXPECT_LT(sweep.startAngle, 6.2831855f);
        EXPECT_NEAR(sweep.endAngle - sweep.startAngle, row.endAngle - row.startAngle, 1e-5f);
    }
}

TEST(Box2DBounds, RayAgainstBox)
{
    b2AABB box;
    box.lower.Set(-1.0f, -1.0f);
    box.upper.Set(1.0f, 1.0f);

    struct Row
    {
        b2Vec2 start, end;
        float fractionLimit;
        bool hit;
        float fraction;
        b2Vec2 normal;
    };
    // The fraction is measured along the segment from start to end. From x = -3 to 3 the box is
    // entered at -1, after 2 of 6 units, so 1/3; from y = 5 to -5 it is entered at 1, after 4 of
    // 10, so 0.4, which a limit of 0.3 cuts off.
    const Row rows[] = {
        {{-3, 0}, {3, 0}, 1.0f, true, 1.0f / 3.0f, {-1, 0}},
        {{0, 5}, {0, -5}, 1.0f, true, 0.4f, {0, 1}},
        {{0, 5}, {0, -5}, 0.3f, false, 0, {0, 0}}, // beyond the limit
        {{0, 0}, {5, 0}, 1.0f, false, 0, {0, 0}}, // starts inside
        {{-3, 2}, {3, 2}, 1.0f, false, 0, {0, 0}}, // parallel, outside the slab
        {{-3, -3}, {3, 3}, 1.0f, true, 1.0f / 3.0f, {-1, 0}}, // through the corner: the first slab entered wins
    };
    for (const Row& row : rows)
    {
        b2RayCastInput input = {row.start, row.end, row.fractionLimit};
        b2RayCastOutput output;
        ASSERT_EQ(box.RayCast(&output, input), row.hit) << row.start.x << "," << row.start.y;
        if (!row.hit)
            continue;
        EXPECT_NEAR(output.fraction, row.fraction, 1e-6f);
        EXPECT_EQ(output.normal.x, row.normal.x);
        EXPECT_EQ(output.normal.y, row.normal.y);
    }
}
