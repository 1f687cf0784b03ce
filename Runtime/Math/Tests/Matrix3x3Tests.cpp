/*
 * Checks the 3x3 rotation builders, inversion and orthonormalisation, mostly through what a matrix
 * does to a known vector. Degenerate input gets its own cases, because there the functions must
 * fall back to a defined result or report failure. Random pairs of directions then cover the
 * general case of the from-to rotation.
 */
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Tests/MathTestUtils.h"

#include <gtest/gtest.h>

TEST(Matrix3x3, FromToRotation)
{
    const float x[3] = {1, 0, 0}, minusX[3] = {-1, 0, 0}, y[3] = {0, 1, 0};
    float mtx[3][3];
    fromToRotation(x, x, mtx);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(r == c ? 1.0f : 0.0f, mtx[r][c]);

    // Opposite: left is too short, so the half turn is about y.
    fromToRotation(x, minusX, mtx);
    // A half turn about y negates x and z and keeps the determinant at 1, unlike a plain mirror of
    // x.
    const float diagonal[3] = {-1, 1, -1};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(r == c ? diagonal[r] : 0.0f, mtx[r][c], 1e-6f);

    Matrix3x3f m;
    m.SetFromToRotation(Vector3f(x), Vector3f(y));
    // Column 0 is the image of the x axis, so it has to equal the target y.
    EXPECT_TRUE(VectorsNear(Vector3f(0, 1, 0), m.GetColumn(0), 1e-6f));

    MathRandom random(21);
    for (int n = 0; n < 200; ++n)
    {
        // A rotation keeps lengths, so it can only carry one vector onto the other if both have
        // the same length.
        const Vector3f from = Normalize(random.Vector(-1, 1));
        const Vector3f to = Normalize(random.Vector(-1, 1));
        m.SetFromToRotation(from, to);
        EXPECT_TRUE(VectorsNear(to, m.MultiplyVector3(from), 1e-4f));
        // A reflection could also map one direction onto the other, but its determinant would be
        // -1.
        EXPECT_NEAR(1.0f, m.GetDeterminant(), 1e-4f);
    }
}

TEST(Matrix3x3, LookRotation)
{
    // Starting from zero proves that the identity is written by the call, also when it returns
    // false.
    Matrix3x3f m = Matrix3x3f::zero;
    EXPECT_FALSE(LookRotationToMatrix(Vector3f(0, 0, 0), Vector3f(0, 1, 0), &m));
    EXPECT_TRUE(m.IsIdentity(1e-7f));
    m = Matrix3x3f::zero;
    // A view parallel to up leaves no sideways axis to build from, whatever its length.
    EXPECT_FALSE(LookRotationToMatrix(Vector3f(0, 3, 0), Vector3f(0, 1, 0), &m));
    EXPECT_TRUE(m.IsIdentity(1e-7f));
    m = Matrix3x3f::zero;
    EXPECT_TRUE(LookRotationToMatrix(Vector3f(0, 0, 5), Vector3f(0, 1, 0), &m));
    EXPECT_TRUE(m.IsIdentity(1e-7f));

    // Views and up vectors near the float range are still directions.
    for (float scale : {1.0f, 1e20f, 3e38f})
    {
        m = Matrix3x3f::zero;
        // Squaring 1e20 already exceeds the float range, so lengths cannot be taken from the raw
        // components.
        ASSERT_TRUE(LookRotationToMatrix(Vector3f(scale, 0, 0), Vector3f(0, scale, 0), &m)) << scale;
        EXPECT_TRUE(VectorsNear(Vector3f(1, 0, 0), m.MultiplyVector3(Vector3f(0, 0, 1)), 1e-6f)) << scale;
        EXPECT_TRUE(VectorsNear(Vector3f(0, 1, 0), m.MultiplyVector3(Vector3f(0, 1, 0)), 1e-6f)) << scale;
    }
}

TEST(Matrix3x3, InversionAndDeterminant)
{
    Matrix3x3f m = Matrix3x3f::zero;
    EXPECT_FALSE(m.Invert());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(0.0f, m[i]);

    m.SetScale(Vector3f(2, 4, 8));
    EXPECT_EQ(64.0f, m.GetDeterminant());
    ASSERT_TRUE(m.Invert());
    // Powers of two have exact reciprocals, which allows a tolerance of zero.
    EXPECT_TRUE(VectorsNear(Vector3f(0.5f, 0.25f, 0.125f), Vector3f(m[0], m[4], m[8]), 0.0f));

    // InvertTranspose is the transpose of the inverse (for normals).
    Matrix3x3f shear(1, 2, 0, 0, 1, 0, 0, 0, 1);
    // The shear is not symmetric, so the inverse and its transpose differ: -2 sits at row 0,
    // column 1 in one and at row 1, column 0 in the other.
    Matrix3x3f inverse = shear, inverseTranspose = shear;
    ASSERT_TRUE(inverse.Invert());
    ASSERT_TRUE(inverseTranspose.InvertTranspose());
    EXPECT_EQ(-2.0f, inverse.Get(0, 1));
    EXPECT_EQ(-2.0f, inverseTranspose.Get(1, 0));
}

TEST(Matrix3x3, AxisAngleAndBasis)
{
    Matrix3x3f m;
    m.SetAxisAngle(Vector3f(0, 0, 1), 3.1415927f / 2);
    EXPECT_TRUE(VectorsNear(Vector3f(0, 1, 0), m.MultiplyVector3(Vector3f(1, 0, 0)), 1e-6f));
    float raw[9];
    const float axis[3] = {0, 0, 1};
    GetRotMatrixNormVec(raw, axis, 3.1415927f / 2);
    // Exact equality also pins that both use the same element order.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m[i], raw[i]);

    Matrix3x3f basis;
    // The vectors become rows, which for an orthonormal basis is the inverse. These are not
    // orthonormal, so only the placement is tested.
    basis.SetOrthoNormalBasisInverse(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9));
    EXPECT_EQ(2.0f, basis.Get(0, 1));
    EXPECT_EQ(4.0f, basis.Get(1, 0));

    // Columns 0 and 1 are not perpendicular and column 2 has length 2, so both the angle and the
    // lengths need correcting.
    Matrix3x3f skewed(1, 1, 0, 0, 1, 0, 0, 0, 2);
    OrthoNormalize(skewed);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(1.0f, Magnitude(skewed.GetColumn(i)), 1e-6f);
    EXPECT_NEAR(0.0f, Dot(skewed.GetColumn(0), skewed.GetColumn(1)), 1e-6f);
}
