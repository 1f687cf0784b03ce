/*
 * Checks the vector functions on ordinary input and at the edges of the float range. Hand-worked
 * directions and lengths cover the normal cases, while zero, parallel and opposite vectors pin
 * down the fallbacks. Many tests repeat one shape at scales such as 1e20 or 3e38, whose squares
 * overflow a float, and divide the scale out again, so the expected numbers are those for length
 * 1.
 */
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Tests/MathTestUtils.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <gtest/gtest.h>
#include <limits>

namespace
{
const float kPi = 3.1415927f;
}

TEST(Vector3, Constants)
{
    EXPECT_EQ(0.00001f, Vector3f::epsilon);
    EXPECT_TRUE(std::isinf(Vector3f::infinity));
    EXPECT_TRUE(std::isinf(Vector3f::infinityVec.z));
    EXPECT_EQ(Vector3f(1, 1, 1), Vector3f::one);
    EXPECT_EQ(Vector3f(0, 0, 1), Vector3f::zAxis);
}

TEST(Vector3, OrthoNormalization)
{
    // The signs are pinned because several perpendiculars would be valid, and the parallel case
    // below relies on the same choice.
    EXPECT_EQ(Vector3f(0, -1, 0), OrthoNormalVectorFast(Vector3f(0, 0, 1)));
    EXPECT_EQ(Vector3f(0, 1, 0), OrthoNormalVectorFast(Vector3f(1, 0, 0)));

    Vector3f a(0, 0, 0), b(0, 1, 0);
    OrthoNormalize(&a, &b);
    // A zero first vector is replaced by the x axis; the second is already perpendicular to it and
    // stays.
    EXPECT_EQ(Vector3f(1, 0, 0), a);
    EXPECT_EQ(Vector3f(0, 1, 0), b);

    a = Vector3f(0, 0, 2);
    b = Vector3f(0, 0, 5); // parallel
    OrthoNormalize(&a, &b);
    // Removing the part of b along a leaves nothing, so b becomes the perpendicular chosen for the
    // normalized a.
    EXPECT_EQ(OrthoNormalVectorFast(Vector3f(0, 0, 1)), b);

    Vector3f c(3, 0, 0);
    a = Vector3f(2, 0, 0);
    b = Vector3f(1, 1, 0);
    OrthoNormalize(&a, &b, &c); // c parallel to a
    // With a = (1, 0, 0), b loses its x part and becomes (0, 1, 0). Nothing remains of c, so it is
    // replaced by the cross product of the two.
    EXPECT_TRUE(VectorsNear(Cross(a, b), c, 0.0f));
    EXPECT_TRUE(VectorsNear(Vector3f(0, 0, 1), c, 1e-6f));

    MathRandom random(4);
    for (int n = 0; n < 100; ++n)
    {
        Vector3f u = random.Vector(-1, 1), v = random.Vector(-1, 1), w = random.Vector(-1, 1);
        OrthoNormalizeFast(&u, &v, &w);
        EXPECT_NEAR(0.0f, Dot(u, v), 1e-5f);
        EXPECT_NEAR(0.0f, Dot(u, w), 1e-4f);
        EXPECT_NEAR(0.0f, Dot(v, w), 1e-4f);
        EXPECT_NEAR(1.0f, Magnitude(w), 1e-5f);
    }
}

// The same directions at lengths whose float squares overflow give the same
// basis as at length 1, in every form.
TEST(Vector3, OrthoNormalizationOfLongVectors)
{
    const Vector3f unitU(1, 0, 0), unitV(0, 1, 0), unitW(0, 0, 1);
    const float diagonal = 0.57735026f;
    for (float s : {1.0f, 1e20f, 3e38f})
    {
        SCOPED_TRACE(s);
        // Taking the x part out of (s, s, 0) leaves (0, s, 0), so the expected second axis is y at
        // every scale.
        Vector3f u(s, 0, 0), v(s, s, 0);
        OrthoNormalize(&u, &v);
        EXPECT_TRUE(VectorsNear(unitU, u, 1e-7f));
        EXPECT_TRUE(VectorsNear(unitV, v, 1e-7f));

        // The vectors are changed in place and are unit length by now, so they must be set again
        // to test the long input.
        u = Vector3f(s, 0, 0);
        v = Vector3f(s, s, 0);
        Vector3f w(s, s, s);
        OrthoNormalize(&u, &v, &w);
        EXPECT_TRUE(VectorsNear(unitU, u, 1e-7f));
        EXPECT_TRUE(VectorsNear(unitV, v, 1e-7f));
        EXPECT_TRUE(VectorsNear(unitW, w, 1e-7f));

        // Dot products of such vectors overflow as well.
        u = Vector3f(s, s, s);
        v = Vector3f(s, s, -s);
        w = Vector3f(-s, s, s);
        OrthoNormalize(&u, &v, &w);
        // Only u has a simple expected value, 1 / sqrt(3) in each component. For v and w the
        // checks are right angles and unit length.
        EXPECT_TRUE(VectorsNear(Vector3f(diagonal, diagonal, diagonal), u, 1e-6f));
        EXPECT_NEAR(0.0f, Dot(u, v), 1e-6f);
        EXPECT_NEAR(0.0f, Dot(u, w), 1e-6f);
        EXPECT_NEAR(0.0f, Dot(v, w), 1e-6f);
        EXPECT_NEAR(1.0f, Magnitude(v), 1e-6f);
        EXPECT_NEAR(1.0f, Magnitude(w), 1e-6f);

        Matrix3x3f m;
        // Here the setter only loads the long, skewed vectors as columns. The matrix overload then
        // straightens them: (0, s, s) without its y part points along z.
        m.SetOrthoNormalBasis(Vector3f(s, 0, 0), Vector3f(s, s, 0), Vector3f(0, s, s));
        OrthoNormalize(m);
        EXPECT_TRUE(VectorsNear(unitW, m.GetColumn(2), 1e-7f));

        u = Vector3f(s, 0, 0);
        v = Vector3f(s, s, 0);
        w = Vector3f(s, 0, s);
        OrthoNormalizeFast(&u, &v, &w);
        EXPECT_TRUE(VectorsNear(unitU, u, 1e-7f));
        EXPECT_TRUE(VectorsNear(unitV, v, 1e-7f));
        EXPECT_TRUE(VectorsNear(unitW, w, 1e-7f));
    }
}

TEST(Vector3, MoveAndRotateTowards)
{
    EXPECT_EQ(Vector3f(3, 0, 0), MoveTowards(Vector3f(0, 0, 0), Vector3f(10, 0, 0), 3));
    // A step longer than the distance stops at the target and does not overshoot.
    EXPECT_EQ(Vector3f(10, 0, 0), MoveTowards(Vector3f(0, 0, 0), Vector3f(10, 0, 0), 20));

    const Vector3f turned = RotateTowards(Vector3f(1, 0, 0), Vector3f(0, 2, 0), kPi / 4, 0.5f);
    // The angle and the length have separate limits: the turn covers 45 of the 90 degrees, so x
    // equals y, and the length grows from 1 by at most 0.5 towards 2.
    EXPECT_NEAR(1.5f, Magnitude(turned), 1e-6f);
    EXPECT_NEAR(turned.x, turned.y, 1e-6f);
    EXPECT_NEAR(0.0f, turned.z, 1e-6f);

    // The angle is limited to the angle between the two; the length shrinks too.
    EXPECT_TRUE(VectorsNear(Vector3f(0, 1, 0), RotateTowards(Vector3f(3, 0, 0), Vector3f(0, 1, 0), 10.0f, 2.0f), 1e-5f));
    // Zero vectors move like MoveTowards.
    EXPECT_EQ(MoveTowards(Vector3f(0, 0, 0), Vector3f(0, 5, 0), 1),
              RotateTowards(Vector3f(0, 0, 0), Vector3f(0, 5, 0), 1.0f, 1.0f));
    // Opposite: turned by maxAngle about a perpendicular.
    const Vector3f opposite = RotateTowards(Vector3f(1, 0, 0), Vector3f(-1, 0, 0), kPi / 2, 0.0f);
    // A half turn leaves the plane of rotation open, so only the zero x part and the length are
    // checked, not the direction.
    EXPECT_NEAR(0.0f, opposite.x, 1e-6f);
    EXPECT_NEAR(1.0f, Magnitude(opposite), 1e-6f);

    // Scaled inputs: directions as at length 1, results finite (short vectors
    // still move instead of turning).
    for (float scale : {1.0f, 1e20f, 1e-20f, 3e37f})
    {
        const Vector3f x(scale, 0, 0), y(0, scale, 0);
        // Later checks use these by index: a plain turn, a turn from an opposite vector, a turn
        // with a length change, and a straight move. At 3e37 the doubled length of 6e37 still fits
        // a float.
        const Vector3f cases[] = {RotateTowards(x, y, 0.5f, 0.0f), RotateTowards(x, -x, 0.5f, 0.0f),
                                  RotateTowards(x, Vector3f(0, 2 * scale, 0), kPi / 4, scale / 2),
                                  MoveTowards(x, y, scale / 2)};
        for (const Vector3f& v : cases)
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << scale;
        // At 1e-20 the vectors count as too short to turn, so the expected directions below do not
        // apply and only finiteness is checked.
        if (scale < 1.0f)
            continue;
        // These are cos(0.5) and sin(0.5), as the turn is 0.5 radians from x towards y.
        EXPECT_TRUE(VectorsNear(Vector3f(0.87758255f, 0.47942555f, 0), cases[0] / scale, 1e-6f)) << scale;
        EXPECT_NEAR(1.0f, Magnitude(cases[1] / scale), 1e-6f) << scale;
        EXPECT_NEAR(1.5f, Magnitude(cases[2] / scale), 1e-6f) << scale;
        // The straight path runs along (-1, 1) / sqrt(2), so a step of half the scale changes each
        // component by 0.5 / sqrt(2) = 0.35355339.
        EXPECT_TRUE(VectorsNear(Vector3f(1 - 0.35355339f, 0.35355339f, 0), cases[3] / scale, 1e-6f)) << scale;
    }
}

TEST(Vector3, Slerp)
{
    const Vector3f half = Slerp(Vector3f(1, 0, 0), Vector3f(0, 2, 0), 0.5f);
    // Direction and length are interpolated separately: halfway between lengths 1 and 2 is 1.5, at
    // 45 degrees. A straight blend would give (0.5, 1, 0).
    EXPECT_NEAR(1.5f, Magnitude(half), 1e-6f);
    EXPECT_NEAR(half.x, half.y, 1e-6f);

    // Opposite vectors define no plane, so the path is a matter of convention: a quarter turn of x
    // about +y, which ends at -z.
    EXPECT_TRUE(VectorsNear(Vector3f(0, 0, -1), Slerp(Vector3f(1, 0, 0), Vector3f(-1, 0, 0), 0.5f), 1e-6f));
    // Short vectors interpolate linearly, t not clamped.
    EXPECT_TRUE(VectorsNear(Vector3f(0, 4, 0), Slerp(Vector3f(0, 0, 0), Vector3f(0, 2, 0), 2.0f), 1e-6f));

    for (float scale : {1.0f, 1e20f, 1e-20f, 3e37f})
    {
        const Vector3f turned = Slerp(Vector3f(scale, 0, 0), Vector3f(0, scale, 0), 0.5f);
        const Vector3f reversed = Slerp(Vector3f(scale, 0, 0), Vector3f(-scale, 0, 0), 0.5f);
        EXPECT_TRUE(std::isfinite(turned.x) && std::isfinite(turned.y) && std::isfinite(reversed.z)) << scale;
        if (scale < 1.0f)
            continue;
        EXPECT_TRUE(VectorsNear(Vector3f(0.70710678f, 0.70710678f, 0), turned / scale, 1e-6f)) << scale;
        EXPECT_TRUE(VectorsNear(Vector3f(0, 0, -1), reversed / scale, 1e-6f)) << scale;
    }
}

TEST(Vector3, NormalizeRobust)
{
    struct Case
    {
        Vector3f in;
        Vector3f out;
        // Inverse of the input's length, and 0 when the input is too short and the direction falls
        // back to the y axis.
        float invLength;
    };
    // The third case has squares near 1e41, beyond a float, but its length of 5e20 fits and gives
    // an inverse of 2e-21.
    const Case cases[] = {
        {Vector3f(0, 0, 0), Vector3f(0, 1, 0), 0.0f},
        {Vector3f(1e-30f, 2e-30f, 0), Vector3f(0, 1, 0), 0.0f},
        {Vector3f(3e20f, 4e20f, 0), Vector3f(0.6f, 0.8f, 0), 1.0f / 5e20f},
        {Vector3f(0, 0, -2), Vector3f(0, 0, -1), 0.5f},
        {Vector3f(3, 0, -4), Vector3f(0.6f, 0, -0.8f), 0.2f},
        {Vector3f(2, 2, 2), Vector3f(0.57735026f, 0.57735026f, 0.57735026f), 0.28867513f},
    };
    for (const Case& c : cases)
    {
        float invLength = -1.0f;
        const Vector3f result = NormalizeRobust(c.in, invLength);
        EXPECT_TRUE(VectorsNear(c.out, result, 1e-6f)) << c.in.x << " " << c.in.y << " " << c.in.z;
        // The tolerance scales with the expected value, so 2e-21 is really tested and the fallback
        // cases must return exactly 0.
        EXPECT_NEAR(c.invLength, invLength, c.invLength * 1e-6f);
    }
}

// Lengths that a float sum of squares overflows: the same direction as at
// length 1, and bit for bit Magnitude and Normalize everywhere those work.
TEST(Vector3, LengthsWithoutOverflow)
{
    for (float scale : {1.0f, 1e20f, 3e38f})
    {
        const Vector3f v(scale * 0.75f, 0, scale * -0.75f);
        // Two components of 0.75 give a length of 0.75 * sqrt(2) = 1.06066. The ratio is tested so
        // that one tolerance suits every scale.
        EXPECT_NEAR(1.0, MagnitudeNoOverflow(v) / (scale * 1.0606601717798212), 1e-7) << scale;
        EXPECT_TRUE(VectorsNear(Vector3f(0.70710678f, 0, -0.70710678f), NormalizeNoOverflow(v), 1e-7f)) << scale;
        const Vector2f u(0, -scale);
        // With a single nonzero component the length is its absolute value, so no rounding is
        // allowed.
        EXPECT_EQ(double(scale), MagnitudeNoOverflow(u));
        EXPECT_EQ(Vector2f(0, -1).y, NormalizeNoOverflow(u).y);
    }
    MathRandom random(9);
    for (int n = 0; n < 200; ++n)
    {
        // Components up to 1e6 have squares around 1e12, well inside the float range, so the plain
        // functions work and must give identical results.
        const Vector3f v = random.Vector(-1e6f, 1e6f);
        EXPECT_EQ(double(Magnitude(v)), MagnitudeNoOverflow(v));
        EXPECT_EQ(Normalize(v), NormalizeNoOverflow(v));
    }

    // Values beyond the float range, infinity included, are clamped to the largest float of the
    // same sign, and NaN becomes 0. A plain cast of 1e300 to float has no defined result in C++.
    EXPECT_EQ(3.4028235e38f, DoubleToFloatSaturated(1e300));
    EXPECT_EQ(-3.4028235e38f, DoubleToFloatSaturated(-std::numeric_limits<double>::infinity()));
    EXPECT_EQ(0.0f, DoubleToFloatSaturated(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(0.25f, DoubleToFloatSaturated(0.25));
}
