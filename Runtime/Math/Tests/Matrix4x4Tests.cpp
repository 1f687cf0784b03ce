/*
 * Pins down the storage layout, multiplication order, projection formulas and inversion rules of
 * the 4x4 float matrix. Expected values come from three sources: constants worked out by hand, the
 * plain loop versions whose names end in REF, and round trips such as a matrix times its inverse.
 * Random inputs come from a generator built with a constant in each test, and loops that print a
 * sample number or scale do so to identify the failing input. Where a tolerance is 0 or memcmp is
 * used, the result has to match without any rounding slack, so reordering float operations in the
 * math code can break these checks.
 */
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Tests/MathTestUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// The factor sits on the first three diagonal elements, so the upper 3x3 determinant is s cubed: 8
// for a factor of 2, 1e-12 for 0.0001.
Matrix4x4f Scaled(float s)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(s, s, s));
    return m;
}

// Reads 16 floats, so m must point to a whole matrix. Negative zero passes, while NaN fails
// because it compares unequal to 0.
bool AllZero(const float* m)
{
    for (int i = 0; i < 16; ++i)
        if (m[i] != 0.0f)
            return false;
    return true;
}
}

TEST(Matrix4x4, StorageIsColumnMajorActingOnColumnVectors)
{
    Matrix4x4f t;
    t.SetTranslate(Vector3f(1, 2, 3));
    // An element's index is column * 4 + row. Translation fills column 3, hence 12 to 14, and
    // Get(2, 3) takes row before column: 3 * 4 + 2 = 14.
    EXPECT_EQ(1.0f, t[12]);
    EXPECT_EQ(2.0f, t[13]);
    EXPECT_EQ(3.0f, t[14]);
    EXPECT_EQ(3.0f, t.Get(2, 3));

    // A * B applies B first: scale, then translate.
    Matrix4x4f product = t;
    product *= Scaled(2.0f);
    // The point (1, 1, 1) is doubled to (2, 2, 2) and then moved by (1, 2, 3). The opposite order
    // would give (4, 6, 8).
    EXPECT_TRUE(VectorsNear(Vector3f(3, 4, 5), product.MultiplyPoint3(Vector3f(1, 1, 1)), 0.0f));
}

TEST(Matrix4x4, ProjectionConstants)
{
    Matrix4x4f p;
    p.SetPerspective(60.0f, 1.0f, 0.3f, 1000.0f);
    // With a 60 degree vertical field of view the y scale is 1 / tan(30 degrees) = 1.7320508, and
    // an aspect of 1 gives x the same value.
    EXPECT_NEAR(1.7320508f, p[0], 1e-6f);
    EXPECT_NEAR(1.7320508f, p[5], 1e-6f);
    // With n = 0.3 and f = 1000, these two depth terms together with p[11] = -1 send z = -n to -1
    // and z = -f to 1 after the divide by w, because w becomes -z.
    EXPECT_FLOAT_EQ((0.3f + 1000.0f) / (0.3f - 1000.0f), p[10]);
    EXPECT_FLOAT_EQ(2.0f * 0.3f * 1000.0f / (0.3f - 1000.0f), p[14]);
    EXPECT_EQ(-1.0f, p[11]);
    EXPECT_EQ(0.0f, p[15]);

    Matrix4x4f wide;
    wide.SetPerspective(60.0f, 2.0f, 0.3f, 1000.0f);
    // Aspect is width over height and divides the x scale, so doubling it halves element 0.
    EXPECT_NEAR(1.7320508f / 2.0f, wide[0], 1e-6f);

    // The off-centre form takes top before bottom.
    Matrix4x4f a, b;
    a.SetPerspective(-1.0f, 2.0f, 3.0f, -0.5f, 0.5f, 100.0f);
    b.SetFrustum(-1.0f, 2.0f, -0.5f, 3.0f, 0.5f, 100.0f);
    EXPECT_EQ(0, std::memcmp(a.m_Data, b.m_Data, sizeof(a.m_Data)));
    // Height is 3 - (-0.5) = 3.5, so y scale is 2 * near / height = 1 / 3.5, and the off-centre
    // term is (3 - 0.5) / 3.5. Swapping top and bottom would turn both negative.
    EXPECT_FLOAT_EQ(2.0f * 0.5f / 3.5f, a[5]);
    EXPECT_FLOAT_EQ(2.5f / 3.5f, a[9]);

    Matrix4x4f o;
    o.SetOrtho(-2.0f, 2.0f, -1.0f, 3.0f, 1.0f, 11.0f);
    // Listed column by column. Width and height are both 4, giving 2 / 4 = 0.5, and depth 10 gives
    // -2 / 10 = -0.2. The last column recentres the box: y is -(3 - 1) / 4 = -0.5 and z is -(11 +
    // 1) / 10 = -1.2.
    const float expected[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, -0.2f, 0, 0, -0.5f, -1.2f, 1};
    EXPECT_TRUE(MatricesNear(Matrix4x4f(expected), o, 1e-7f));
}

TEST(Matrix4x4, FullInversion)
{
    float out[16];
    EXPECT_TRUE(InvertMatrix4x4_Full(Matrix4x4f::identity.m_Data, out));
    EXPECT_TRUE(MatricesNear(Matrix4x4f::identity, Matrix4x4f(out), 0.0f));

    Matrix4x4f singular = Matrix4x4f::identity;
    // Element 7 is already 0 in the identity, so clearing these three empties the column and makes
    // the determinant 0.
    singular[4] = singular[5] = singular[6] = 0.0f; // zero column 1
    // Prefilled with a nonzero value so that the check below proves the failing call wrote zeros
    // to every element, not that they were there before.
    std::fill(out, out + 16, 7.0f);
    EXPECT_FALSE(InvertMatrix4x4_Full(singular.m_Data, out));
    EXPECT_TRUE(AllZero(out));

    // In place gives the same as out of place.
    MathRandom random(11);
    for (int n = 0; n < 50; ++n)
    {
        Matrix4x4f m = random.General();
        float separate[16];
        Matrix4x4f inPlace = m;
        const bool ok1 = InvertMatrix4x4_Full(m.m_Data, separate);
        // Source and destination are the same memory, so the inversion must not read an element it
        // has already overwritten. The return values are compared too, which keeps the check
        // meaningful for a sample that cannot be inverted.
        const bool ok2 = InvertMatrix4x4_Full(inPlace.m_Data, inPlace.m_Data);
        EXPECT_EQ(ok1, ok2);
        EXPECT_EQ(0, std::memcmp(separate, inPlace.m_Data, sizeof(separate)));
    }
}

TEST(Matrix4x4, InverseTimesMatrixIsIdentity)
{
    MathRandom random(1234);
    int checked = 0;
    for (int n = 0; n < 500; ++n)
    {
        const Matrix4x4f m = random.General();
        // Samples near singular are skipped since their inverse magnifies rounding beyond the 2e-3
        // tolerance. The count after the loop keeps this filter from quietly emptying the test:
        // more than 300 of the 500 samples must remain.
        if (std::fabs(m.GetDeterminant()) < 0.05)
            continue; // badly conditioned: float error dominates
        Matrix4x4f inv;
        ASSERT_TRUE(InvertMatrix4x4_Full(m.m_Data, inv.m_Data));
        Matrix4x4f product;
        MultiplyMatrices4x4REF(&inv, &m, &product);
        EXPECT_TRUE(MatricesNear(Matrix4x4f::identity, product, 2e-3f)) << "sample " << n;
        ++checked;
    }
    EXPECT_GT(checked, 300);

    // Affine matrices through the 3D inverse.
    for (int n = 0; n < 300; ++n)
    {
        Matrix4x4f m;
        m.SetTRS(random.Vector(-10, 10), random.Rotation(), random.Vector(0.2f, 3.0f));
        Matrix4x4f inv;
        ASSERT_TRUE(InvertMatrix4x4_General3D(m.m_Data, inv.m_Data));
        Matrix4x4f product;
        // Here the inverse stands on the right, while the loop above puts it on the left. Scales
        // are drawn from 0.2 to 3, well away from zero, which permits a tighter tolerance than for
        // general matrices.
        MultiplyMatrices4x4REF(&m, &inv, &product);
        EXPECT_TRUE(MatricesNear(Matrix4x4f::identity, product, 1e-4f)) << "sample " << n;
    }
}

TEST(Matrix4x4, AffineInversionThreshold)
{
    float out[16];
    std::fill(out, out + 16, 7.0f);
    // For uniform scales the cutoff lies above 0.00005 and no higher than 0.0001, the value
    // accepted below. Their determinants are 1.25e-13 and 1e-12. A rejected matrix yields false
    // and a zeroed output.
    EXPECT_FALSE(InvertMatrix4x4_General3D(Scaled(0.00005f).m_Data, out));
    EXPECT_TRUE(AllZero(out));

    EXPECT_TRUE(InvertMatrix4x4_General3D(Scaled(0.0001f).m_Data, out));
    EXPECT_NEAR(10000.0f, out[0], 0.01f);
    // The failed call left out full of zeros, so a 1 here shows that a successful call also writes
    // the bottom row.
    EXPECT_EQ(1.0f, out[15]);

    Matrix4x4f t;
    t.SetTranslate(Vector3f(1, 2, 3));
    t[3] = 5.0f; // the bottom row is not read
    ASSERT_TRUE(InvertMatrix4x4_General3D(t.m_Data, out));
    Matrix4x4f expected;
    // The expected bottom row is 0, 0, 0, 1, so the 5 placed in the input must neither affect the
    // inverse nor be copied into it.
    expected.SetTranslate(Vector3f(-1, -2, -3));
    EXPECT_TRUE(MatricesNear(expected, Matrix4x4f(out), 0.0f));
}

// Huge and tiny finite scales with a translation: a true answer is a real
// inverse, else false with zeros.
TEST(Matrix4x4, AffineInversionOfExtremeScales)
{
    struct Case
    {
        float scale;
        bool invertible;
    };
    // The determinant is the scale cubed: 1e12 gives 1e36, which fits a float, but 1e13 gives
    // 1e39, which does not. From 1e20 on even the squares overflow. 1e-18 is refused as too small,
    // although its inverse scale of 1e18 would fit.
    const Case cases[] = {{1.0f, true}, {1e12f, true}, {1e13f, true}, {1e20f, true}, {3e25f, true}, {1e-18f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale);
        Matrix4x4f m;
        m.SetTRS(Vector3f(1, 2, 3), EulerToQuaternion(Vector3f(0.3f, 0.2f, 0.1f)), Vector3f(c.scale, c.scale, c.scale));
        Matrix4x4f inv;
        // A mismatch ends the whole test here, since the checks below depend on which of the two
        // outcomes occurred.
        ASSERT_EQ(c.invertible, InvertMatrix4x4_General3D(m.m_Data, inv.m_Data));
        if (!c.invertible)
        {
            EXPECT_TRUE(AllZero(inv.m_Data));
            continue;
        }
        // The inverse is the transposed rotation divided by the scale, so its first column has
        // length 1 / scale. For 3e25 that is about 3.3e-26, whose square is below the float range.
        EXPECT_NEAR(1.0, MagnitudeWide(Vector3f(inv[0], inv[1], inv[2])) * c.scale, 1e-5);
        Matrix4x4f product;
        MultiplyMatrices4x4REF(&m, &inv, &product);
        EXPECT_TRUE(MatricesNear(Matrix4x4f::identity, product, 1e-4f));
        // The inverse of the point maps back to the origin.
        EXPECT_TRUE(VectorsNear(Vector3f(0, 0, 0), inv.MultiplyPoint3(Vector3f(1, 2, 3)), 1e-5f));
    }
}

TEST(Matrix4x4, TransformTypeClassification)
{
    struct Case
    {
        Vector3f scale;
        TransformType type;
        // The value expected in the output argument for each type: non-uniform and unscaled
        // matrices report 1, not one of their axis lengths.
        float uniformScale;
    };
    // A deviation of 0.000005 is inside the epsilon of 0.00001 and still counts as unscaled. A
    // scale of zero on all axes is classed as non-uniform, not as uniform with factor 0.
    const Case cases[] = {
        {Vector3f(1, 1, 1), kNoScaleTransform, 1.0f},
        {Vector3f(1.000005f, 1, 0.999995f), kNoScaleTransform, 1.0f},
        {Vector3f(2, 2, 2), kUniformScaleTransform, 2.0f},
        {Vector3f(-2, 2, 2), kUniformScaleTransform, 2.0f}, // mirroring is not detected
        {Vector3f(1, 2, 1), kNonUniformScaleTransform, 1.0f},
        {Vector3f(1, 0, 1), kNonUniformScaleTransform, 1.0f},
        {Vector3f(0, 0, 0), kNonUniformScaleTransform, 1.0f},
        // Axes whose float squares overflow or underflow are still uniform.
        {Vector3f(1e20f, 1e20f, 1e20f), kUniformScaleTransform, 1e20f},
        {Vector3f(1e-25f, 1e-25f, 1e-25f), kUniformScaleTransform, 1e-25f},
    };
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        m.SetTRS(Vector3f(5, 6, 7), EulerToQuaternion(Vector3f(0.3f, 0.2f, 0.1f)), c.scale);
        // No case expects a value near -1, so an output that was never written fails the
        // comparison.
        float uniformScale = -1.0f;
        EXPECT_EQ(c.type, ComputeTransformType(m, uniformScale, Vector3f::epsilon)) << c.scale.x << " " << c.scale.y;
        // Tolerance is relative above 1 and absolute below: 1e15 for the 1e20 case, 1e-5 for the
        // 1e-25 case.
        EXPECT_NEAR(c.uniformScale, uniformScale, 1e-5f * std::max(1.0f, c.uniformScale));
    }
}

TEST(Matrix4x4, IdentityAndApproximateCompare)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(0, 0, 0.00001f));
    // The comparison is strict: a difference equal to the tolerance counts as different, and
    // 0.00001f and 1e-5f are the same float. The last check shows the same rule for
    // CompareApproximately.
    EXPECT_FALSE(m.IsIdentity(1e-5f));
    m.SetTranslate(Vector3f(0, 0, 0.000009f));
    EXPECT_TRUE(m.IsIdentity(1e-5f));
    EXPECT_TRUE(CompareApproximately(m, Matrix4x4f::identity, 1e-5f));
    EXPECT_FALSE(CompareApproximately(m, Matrix4x4f::identity, 0.000009f));
}

TEST(Matrix4x4, TRSAndItsInverse)
{
    MathRandom random(99);
    for (int n = 0; n < 300; ++n)
    {
        const Vector3f pos = random.Vector(-100, 100);
        const Quaternionf q = random.Rotation();
        Matrix4x4f tr, inv, product;
        tr.SetTR(pos, q);
        // Must undo the translation before the rotation, since tr rotates first and then
        // translates.
        inv.SetTRInverse(pos, q);
        MultiplyMatrices4x4REF(&inv, &tr, &product);
        EXPECT_TRUE(MatricesNear(Matrix4x4f::identity, product, 1e-4f)) << "sample " << n;

        // T * R * S applied to a point.
        const Vector3f s = random.Vector(0.5f, 2.0f);
        Matrix4x4f trs;
        trs.SetTRS(pos, q, s);
        const Vector3f p = random.Vector(-1, 1);
        // The expected point is computed through the quaternion and vector functions, not through
        // a matrix, so both routes must agree on the order scale, rotate, translate.
        EXPECT_TRUE(VectorsNear(RotateVectorByQuat(q, Scale(p, s)) + pos, trs.MultiplyPoint3(p), 1e-4f));
    }
}

TEST(Matrix4x4, SimdProductsMatchElementLoops)
{
    MathRandom random(5);
    const int kCount = 64;
    std::vector<Matrix4x4f> a(kCount), b(kCount), simd(kCount), ref(kCount);
    for (int i = 0; i < kCount; ++i)
    {
        a[i] = random.General();
        b[i] = random.General();
    }
    MultiplyMatrixArray4x4(a.data(), b.data(), simd.data(), kCount);
    MultiplyMatrixArray4x4REF(a.data(), b.data(), ref.data(), kCount);
    // Compares bytes, so the SIMD version has to round exactly as the loops do. Adding the terms
    // in another order or fusing a multiply and add could change the last bit.
    EXPECT_EQ(0, std::memcmp(simd.data(), ref.data(), kCount * sizeof(Matrix4x4f)));

    // The base is also the first element of the input array. That is harmless because the results
    // go to separate arrays.
    MultiplyMatrixArrayWithBase4x4(&a[0], a.data(), b.data(), simd.data(), kCount);
    MultiplyMatrixArrayWithBase4x4REF(&a[0], a.data(), b.data(), ref.data(), kCount);
    EXPECT_EQ(0, std::memcmp(simd.data(), ref.data(), kCount * sizeof(Matrix4x4f)));

    // operator*= with itself reads everything before writing.
    Matrix4x4f self = a[3];
    Matrix4x4f expected;
    // The reference reads a[3], which stays unchanged, and writes elsewhere. If *= stored a
    // finished column before reading the rest, self would differ from it.
    MultiplyMatrices4x4REF(&a[3], &a[3], &expected);
    self *= self;
    EXPECT_EQ(0, std::memcmp(expected.m_Data, self.m_Data, sizeof(expected.m_Data)));

    // 3x4 ignores both bottom rows.
    Matrix4x4f affineA, affineB, r34, r44;
    affineA.SetTRS(random.Vector(-3, 3), random.Rotation(), random.Vector(1, 2));
    affineB.SetTRS(random.Vector(-3, 3), random.Rotation(), random.Vector(1, 2));
    MultiplyMatrices3x4(affineA, affineB, r34);
    MultiplyMatrices4x4REF(&affineA, &affineB, &r44);
    EXPECT_TRUE(MatricesNear(r44, r34, 1e-5f));
    // Puts 9 into row 3 of column 0. A full product would now add 9 times the translation of
    // affineA to column 0, yet r34 must still match the r44 computed before the change.
    affineB[3] = 9.0f;
    MultiplyMatrices3x4(affineA, affineB, r34);
    EXPECT_TRUE(MatricesNear(r44, r34, 1e-5f));

    Matrix4x4f transposed;
    TransposeMatrix4x4REF(&a[0], &transposed);
    EXPECT_EQ(a[0].Get(1, 2), transposed.Get(2, 1));
    transposed.Transpose();
    EXPECT_EQ(0, std::memcmp(a[0].m_Data, transposed.m_Data, sizeof(transposed.m_Data)));
}

TEST(Matrix4x4, PointTransforms)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, 2, 3), EulerToQuaternion(Vector3f(0.5f, 1.0f, 1.5f)), Vector3f(2, 3, 4));
    m[3] = 0.5f; // the bottom row is ignored
    const Vector3f input[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0.5f, -2, 3)};

    Vector3f points[3], directions[3];
    TransformPoints3x4(m, input, points, 3);
    TransformPoints3x3(m, input, directions, 3);
    for (int i = 0; i < 3; ++i)
    {
        // Batch and single-point versions must agree exactly. The 3x3 form matches
        // MultiplyVector3, which leaves out the translation.
        EXPECT_TRUE(VectorsNear(m.MultiplyPoint3(input[i]), points[i], 0.0f));
        EXPECT_TRUE(VectorsNear(m.MultiplyVector3(input[i]), directions[i], 0.0f));
    }

    // In place.
    Vector3f inPlace[3] = {input[0], input[1], input[2]};
    // Each point's three components have to be read before the first is written, or y and z would
    // be computed from the new x.
    TransformPoints3x4(m, inPlace, inPlace, 3);
    EXPECT_EQ(0, std::memcmp(points, inPlace, sizeof(points)));

    // Interleaved: position then a float that must stay untouched.
    struct Vertex
    {
        Vector3f position;
        float marker;
    };
    Vertex vertices[3];
    for (int i = 0; i < 3; ++i)
        vertices[i] = {input[i], float(i)};
    // Strides are in bytes and step from one position to the next over the marker. Markers differ
    // per vertex, so a write that spills past a position shows up.
    TransformPoints3x4(m, &vertices[0].position, sizeof(Vertex), &vertices[0].position, sizeof(Vertex), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(VectorsNear(points[i], vertices[i].position, 0.0f));
        EXPECT_EQ(float(i), vertices[i].marker);
    }
}

TEST(Matrix4x4, Construction)
{
    Matrix3x3f r;
    r.SetAxisAngle(Vector3f(0, 0, 1), 0.5f);
    const Matrix4x4f m(r);
    for (int c = 0; c < 3; ++c)
    {
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(r.Get(row, c), m.Get(row, c));
        EXPECT_EQ(0.0f, m.Get(3, c));
        EXPECT_EQ(0.0f, m.Get(c, 3));
    }
    EXPECT_EQ(1.0f, m[15]);

    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 3, 4));
    // 2 * 3 * 4 = 24, with the corner element contributing a factor of 1.
    EXPECT_DOUBLE_EQ(24.0, scale.GetDeterminant());
    Matrix4x4f basis;
    basis.SetOrthoNormalBasisInverse(Vector3f(0, 1, 0), Vector3f(-1, 0, 0), Vector3f(0, 0, 1));
    // The inverse basis holds the axes as rows, so it yields a vector's coordinates along them.
    // The input equals the first axis, hence (1, 0, 0).
    EXPECT_TRUE(VectorsNear(Vector3f(1, 0, 0), basis.MultiplyVector3(Vector3f(0, 1, 0)), 0.0f));

    Matrix4x4f post = Matrix4x4f::identity;
    // Both calls multiply on the right and return the matrix for chaining. The later translation
    // is therefore scaled by the earlier factor: 1 becomes 2.
    post.Scale(Vector3f(2, 2, 2)).Translate(Vector3f(1, 0, 0));
    EXPECT_TRUE(VectorsNear(Vector3f(2, 0, 0), post.GetPosition(), 0.0f));
}
