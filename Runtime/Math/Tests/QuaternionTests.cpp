/*
 * Fixes the quaternion conventions that other code depends on: product order, Euler order and
 * angle range, the shorter path in Slerp, and the results for degenerate input. Rotations are
 * checked by turning known axes, by comparing with matrices built from single-axis turns, and by
 * converting there and back. Since q and -q are the same rotation, conversions that may flip the
 * sign are compared with SameRotation or through matrices, not component by component.
 */
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Tests/MathTestUtils.h"

#include <gtest/gtest.h>
#include <limits>

namespace
{
// This float lies slightly above pi, so the cosine of kPi / 2 is about -4e-8 and not 0. Checks for
// a pole therefore need some tolerance.
const float kPi = 3.1415927f;
const float kHalfSqrt2 = 0.7071068f;

// The axis must have length 1 or the result is not a unit quaternion. Half the angle goes in: a
// quarter turn about z gives (0, 0, 0.7071, 0.7071).
Quaternionf AxisAngle(const Vector3f& axis, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
}
}

// The opposite product would leave x in place during the turn about x and then carry it to y, so
// the expected z distinguishes the two orders.
TEST(Quaternion, HamiltonProductAppliesRightFirst)
{
    const Quaternionf aboutZ = AxisAngle(Vector3f(0, 0, 1), kPi / 2);
    const Quaternionf aboutX = AxisAngle(Vector3f(1, 0, 0), kPi / 2);
    // x -> y (about z), then y -> z (about x).
    EXPECT_TRUE(VectorsNear(Vector3f(0, 0, 1), RotateVectorByQuat(aboutX * aboutZ, Vector3f(1, 0, 0)), 1e-6f));
    Matrix3x3f m;
    QuaternionToMatrix(aboutZ, m);
    // Column 0 of a rotation matrix is the image of the x axis, which a quarter turn about z takes
    // to y. This ties the matrix form to the same turning direction.
    EXPECT_TRUE(VectorsNear(Vector3f(0, 1, 0), m.GetColumn(0), 1e-6f));
}

TEST(Quaternion, EulerConventionTable)
{
    struct Case
    {
        Vector3f euler;
        Quaternionf q;
    };
    // Angles are in radians. A quarter turn about one axis puts sin(pi / 4) = 0.7071 in that
    // axis's component and cos(pi / 4) in w.
    const Case cases[] = {
        {Vector3f(0, kPi / 2, 0), Quaternionf(0, kHalfSqrt2, 0, kHalfSqrt2)},
        {Vector3f(kPi / 2, 0, 0), Quaternionf(kHalfSqrt2, 0, 0, kHalfSqrt2)},
        {Vector3f(0, 0, kPi / 2), Quaternionf(0, 0, kHalfSqrt2, kHalfSqrt2)},
        {Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(QuaternionsNear(c.q, EulerToQuaternion(c.euler), 1e-6f));

    // z first, then x, then y, about fixed axes: R = Ry * Rx * Rz.
    MathRandom random(3);
    for (int n = 0; n < 100; ++n)
    {
        const Vector3f e = random.Vector(-3, 3);
        Matrix3x3f rx, ry, rz;
        rx.SetAxisAngle(Vector3f(1, 0, 0), e.x);
        ry.SetAxisAngle(Vector3f(0, 1, 0), e.y);
        rz.SetAxisAngle(Vector3f(0, 0, 1), e.z);
        // Each *= appends a factor on the right, and the rightmost factor acts first, so the
        // multiplication runs y, x, z to apply z, x, y.
        Matrix3x3f expected = ry;
        expected *= rx;
        expected *= rz;
        Matrix3x3f fromEuler, fromQuaternion;
        EulerToMatrix(e, fromEuler);
        QuaternionToMatrix(EulerToQuaternion(e), fromQuaternion);
        // Comparing matrices avoids the sign ambiguity of quaternions and holds both conversions
        // to one reference.
        for (int i = 0; i < 9; ++i)
        {
            EXPECT_NEAR(expected[i], fromEuler[i], 1e-5f);
            EXPECT_NEAR(expected[i], fromQuaternion[i], 1e-5f);
        }
    }
}

TEST(Quaternion, EulerRoundTripAwayFromPoles)
{
    MathRandom random(42);
    for (int n = 0; n < 1000; ++n)
    {
        // The x angle stays within 1.4, short of the poles at pi / 2 = 1.5708, where y and z can
        // no longer be told apart.
        Vector3f e(random.Range(-1.4f, 1.4f), random.Range(-3.0f, 3.0f), random.Range(-3.0f, 3.0f));
        const Quaternionf q = EulerToQuaternion(e);
        const Vector3f back = QuaternionToEuler(q);
        for (int i = 0; i < 3; ++i)
        {
            // Returned angles span one full turn, from -0.0001 to 2 pi - 0.0001. The small shift
            // keeps a rounding error just below 0 from jumping to nearly 2 pi. An input of -1
            // comes back as about 5.283, which is why the rotations are compared below and not the
            // angles.
            EXPECT_GE(back[i], -0.0001f);
            EXPECT_LE(back[i], 6.2830853f);
        }
        // Same rotation (q or -q).
        EXPECT_TRUE(SameRotation(q, EulerToQuaternion(back), 1e-5f)) << "sample " << n;
    }
}

TEST(Quaternion, EulerEdgeCases)
{
    EXPECT_TRUE(VectorsNear(Vector3f(0, 0, 0), QuaternionToEuler(Quaternionf::identity()), 0.0f));
    const Vector3f minusTenAboutY = QuaternionToEuler(AxisAngle(Vector3f(0, 1, 0), -10.0f * kPi / 180.0f));
    // -10 degrees is reported as 350 degrees, or 6.1086524 radians.
    EXPECT_TRUE(VectorsNear(Vector3f(0, 6.1086524f, 0), minusTenAboutY, 1e-5f));

    // x at exactly 90 degrees: a pole. The vertical rotation all goes into y.
    Matrix3x3f m;
    EulerToMatrix(Vector3f(kPi / 2, 0.3f, 0.2f), m);
    Vector3f e;
    // False reports the pole, but the angles are still filled in and usable. At x = 90 degrees a z
    // turn acts as a y turn of opposite sign, so 0.3 and 0.2 merge to about 0.1 in y. Only the
    // rebuilt matrix can be compared with the input.
    EXPECT_FALSE(MatrixToEuler(m, e));
    EXPECT_EQ(0.0f, e.z);
    EXPECT_NEAR(kPi / 2, e.x, 1e-6f);
    Matrix3x3f back;
    EulerToMatrix(e, back);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m[i], back[i], 1e-3f);

    EulerToMatrix(Vector3f(-kPi / 2, 0.3f, 0.0f), m);
    EXPECT_FALSE(MatrixToEuler(m, e));
    // -pi / 2 is wrapped to 3 pi / 2 = 4.712389. With z = 0 there is nothing to merge, so y keeps
    // its 0.3.
    EXPECT_FLOAT_EQ(4.712389f, e.x);
    EXPECT_NEAR(0.3f, e.y, 1e-3f);
}

TEST(Quaternion, MatrixRoundTrip)
{
    Quaternionf q;
    // A half turn about x: the diagonal sums to -1, so w is 0 and the conversion cannot divide by
    // it. It has to start from the largest component, here x.
    MatrixToQuaternion(Matrix3x3f(1, 0, 0, 0, -1, 0, 0, 0, -1), q);
    EXPECT_TRUE(QuaternionsNear(Quaternionf(1, 0, 0, 0), q, 0.0f));

    MathRandom random(8);
    for (int n = 0; n < 500; ++n)
    {
        const Quaternionf original = random.Rotation();
        Matrix4x4f m;
        QuaternionToMatrix(original, m);
        // The 4x4 overload must also fill the elements outside the rotation; the corner and one
        // translation element stand for them here.
        EXPECT_EQ(1.0f, m[15]);
        EXPECT_EQ(0.0f, m[12]);
        Quaternionf back;
        MatrixToQuaternion(m, back);
        EXPECT_NEAR(1.0f, Magnitude(back), 1e-6f);
        EXPECT_TRUE(SameRotation(original, back, 1e-5f));
    }
}

TEST(Quaternion, Slerp)
{
    MathRandom random(77);
    for (int n = 0; n < 200; ++n)
    {
        const Quaternionf a = random.Rotation();
        const Quaternionf b = random.Rotation();
        // -a is the same rotation as a, so the interpolation has to stay put for every t and not
        // sweep through a full turn.
        EXPECT_TRUE(QuaternionsNear(a, Slerp(a, -a, random.Range(0, 1)), 1e-6f));
        EXPECT_TRUE(QuaternionsNear(a, Slerp(a, b, 0.0f), 1e-5f));
        // With a negative dot product the shorter path leads to -b, so that is the value reached
        // at t = 1.
        const Quaternionf end = Dot(a, b) < 0.0f ? -b : b;
        EXPECT_TRUE(QuaternionsNear(end, Slerp(a, b, 1.0f), 1e-5f));
        // Constant angular speed: halfway is half the angle.
        const Quaternionf mid = Slerp(a, b, 0.5f);
        EXPECT_NEAR(AngularDistance(a, mid), AngularDistance(mid, b), 2e-3f);
    }
    // Opposite quaternions are zero apart as rotations, and the half turn below gives pi.
    EXPECT_NEAR(0.0f, AngularDistance(Quaternionf(0.5f, 0.5f, 0.5f, 0.5f), Quaternionf(-0.5f, -0.5f, -0.5f, -0.5f)), 1e-3f);
    EXPECT_NEAR(kPi, AngularDistance(Quaternionf::identity(), AxisAngle(Vector3f(0, 1, 0), kPi)), 1e-3f);
}

TEST(Quaternion, FromToAndLookRotation)
{
    // A zero vector has no direction, so the result is the identity.
    EXPECT_TRUE(QuaternionsNear(Quaternionf(0, 0, 0, 1), FromToQuaternionSafe(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), 0.0f));
    // Lengths 2 and 5 must not matter; only the directions do.
    const Quaternionf q = FromToQuaternionSafe(Vector3f(2, 0, 0), Vector3f(0, 0, 5));
    EXPECT_TRUE(VectorsNear(Vector3f(0, 0, 1), RotateVectorByQuat(q, Vector3f(1, 0, 0)), 1e-6f));

    // Recognisable values show that a failed call leaves the output as it was.
    Quaternionf look(9, 9, 9, 9);
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0, 0, 0), Vector3f(0, 1, 0), &look));
    EXPECT_TRUE(QuaternionsNear(Quaternionf(9, 9, 9, 9), look, 0.0f));
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(1, 0, 0), Vector3f(0, 1, 0), &look));
    // The rotation takes z to the forward vector and y to the up vector. Here these are
    // perpendicular, so both are met exactly.
    EXPECT_TRUE(VectorsNear(Vector3f(1, 0, 0), RotateVectorByQuat(look, Vector3f(0, 0, 1)), 1e-6f));
    EXPECT_TRUE(VectorsNear(Vector3f(0, 1, 0), RotateVectorByQuat(look, Vector3f(0, 1, 0)), 1e-6f));

    // The square of 1e20 is 1e40, beyond the float maximum of about 3.4e38, and 3e38 is close to
    // that limit itself. Directions must come out as at length 1.
    for (float scale : {1.0f, 1e20f, 3e38f})
    {
        const Quaternionf turn = FromToQuaternionSafe(Vector3f(scale, 0, 0), Vector3f(0, 0, scale));
        EXPECT_TRUE(VectorsNear(Vector3f(0, 0, 1), RotateVectorByQuat(turn, Vector3f(1, 0, 0)), 1e-6f)) << scale;
        ASSERT_TRUE(LookRotationToQuaternion(Vector3f(scale, 0, 0), Vector3f(0, 1, 0), &look)) << scale;
        EXPECT_TRUE(VectorsNear(Vector3f(1, 0, 0), RotateVectorByQuat(look, Vector3f(0, 0, 1)), 1e-6f)) << scale;
    }
}

TEST(Quaternion, UnitOrIdentity)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        Quaternionf in, out;
    };
    // (0, 3, 0, 4) has length 5, giving 0.6 and 0.8. Four components of 3e38 have length 6e38,
    // which no float can hold, yet the direction is still found. Zero, a length of 1e-6 and an
    // infinite component all fall back to the identity.
    const Case cases[] = {
        {Quaternionf(0, 3, 0, 4), Quaternionf(0, 0.6f, 0, 0.8f)},
        {Quaternionf(3e38f, 3e38f, 3e38f, 3e38f), Quaternionf(0.5f, 0.5f, 0.5f, 0.5f)},
        {Quaternionf(0, 0, 0, 0), Quaternionf::identity()},
        {Quaternionf(0, 0, 1e-6f, 0), Quaternionf::identity()},
        {Quaternionf(inf, 0, 0, 0), Quaternionf::identity()},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(QuaternionsNear(c.out, UnitOrIdentity(c.in), 1e-6f)) << c.in.x << " " << c.in.z;
}
