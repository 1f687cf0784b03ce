// Peer check against GLM (tests only): products, inversions, slerp and
// projection matrices agree within float tolerance.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Tests/MathTestUtils.h"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Both store column-major, so the sixteen floats carry over as they are.
glm::mat4 ToGlm(const Matrix4x4f& m)
{
    return glm::make_mat4(m.m_Data);
}

Matrix4x4f FromGlm(const glm::mat4& m)
{
    return Matrix4x4f(glm::value_ptr(m));
}

glm::quat ToGlm(const Quaternionf& q)
{
    // The glm constructor takes w first, while Quaternionf takes it last. Passing the four values
    // straight through would compile and give a different rotation.
    return glm::quat(q.w, q.x, q.y, q.z);
}

Quaternionf FromGlm(const glm::quat& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}

float RelativeTolerance(const Matrix4x4f& m, float relative)
{
    // Starting at 1 keeps the tolerance from falling below the relative value for small matrices.
    // With a largest entry of 500 and a relative value of 1e-4 the result is 0.05.
    float largest = 1.0f;
    for (float e : m.m_Data)
        largest = std::max(largest, std::fabs(e));
    return largest * relative;
}
}

TEST(GlmPeer, MatrixProducts)
{
    MathRandom random(100);
    for (int n = 0; n < 200; ++n)
    {
        const Matrix4x4f a = random.General();
        const Matrix4x4f b = random.General();
        Matrix4x4f ours;
        MultiplyMatrices4x4(&a, &b, &ours);
        // Entries lie within 2 of zero, so a product entry is at most 4 * 2 * 2 = 16 and a fixed
        // tolerance is enough. The check also pins the operand order, a times b.
        EXPECT_TRUE(MatricesNear(FromGlm(ToGlm(a) * ToGlm(b)), ours, 1e-5f)) << "sample " << n;
    }
}

TEST(GlmPeer, Inversions)
{
    MathRandom random(101);
    for (int n = 0; n < 300; ++n)
    {
        const Matrix4x4f m = random.General();
        // Entries of the inverse grow as the determinant shrinks, and the rounding error with
        // them, so nearly singular samples are left out.
        if (std::fabs(m.GetDeterminant()) < 0.05)
            continue;
        Matrix4x4f ours;
        ASSERT_TRUE(InvertMatrix4x4_Full(m.m_Data, ours.m_Data));
        const Matrix4x4f theirs = FromGlm(glm::inverse(ToGlm(m)));
        EXPECT_TRUE(MatricesNear(theirs, ours, RelativeTolerance(theirs, 1e-3f))) << "sample " << n;
    }
    for (int n = 0; n < 300; ++n)
    {
        Matrix4x4f m;
        // Scales of at least 0.1 keep the matrix invertible. A translation of 50 over a scale of
        // 0.1 inverts to about 500, hence the tolerance relative to the largest entry.
        m.SetTRS(random.Vector(-50, 50), random.Rotation(), random.Vector(0.1f, 10.0f));
        Matrix4x4f ours;
        ASSERT_TRUE(InvertMatrix4x4_General3D(m.m_Data, ours.m_Data));
        const Matrix4x4f theirs = FromGlm(glm::affineInverse(ToGlm(m)));
        EXPECT_TRUE(MatricesNear(theirs, ours, RelativeTolerance(theirs, 1e-4f))) << "sample " << n;
    }
}

TEST(GlmPeer, QuaternionSlerpAndMatrix)
{
    MathRandom random(102);
    for (int n = 0; n < 500; ++n)
    {
        const Quaternionf a = random.Rotation();
        const Quaternionf b = random.Rotation();
        const float t = random.Range(0.0f, 1.0f);
        const Quaternionf ours = Slerp(a, b, t);
        const Quaternionf theirs = FromGlm(glm::slerp(ToGlm(a), ToGlm(b), t));
        // Below 0.95 both are true slerps; above, ours is the normalised lerp,
        // which stays close to the arc.
        const float tolerance = std::fabs(Dot(a, b)) < 0.95f ? 2e-5f : 2e-3f;
        // Either side may return q or -q for the same rotation, so the signs are aligned before
        // the components are compared.
        EXPECT_TRUE(QuaternionsNear(Dot(theirs, ours) < 0.0f ? -theirs : theirs, ours, tolerance))
            << "sample " << n << " dot " << Dot(a, b);

        Matrix4x4f m;
        QuaternionToMatrix(a, m);
        EXPECT_TRUE(MatricesNear(FromGlm(glm::mat4_cast(ToGlm(a))), m, 1e-6f));
    }
}

TEST(GlmPeer, Projections)
{
    struct Case
    {
        float fovy, aspect, zNear, zFar;
    };
    for (const Case& c : {Case{60, 1, 0.3f, 1000}, Case{90, 16.0f / 9.0f, 0.01f, 100}, Case{30, 0.5f, 1, 10}})
    {
        Matrix4x4f ours;
        ours.SetPerspective(c.fovy, c.aspect, c.zNear, c.zFar);
        // SetPerspective takes the field of view in degrees, glm in radians.
        const Matrix4x4f theirs = FromGlm(glm::perspective(glm::radians(c.fovy), c.aspect, c.zNear, c.zFar));
        EXPECT_TRUE(MatricesNear(theirs, ours, RelativeTolerance(theirs, 1e-6f))) << c.fovy;
    }
    Matrix4x4f frustum, ortho;
    // The bounds are off centre on purpose: (2 - 1) / 3 and (1.5 - 0.5) / 2 give non-zero offset
    // terms, which a symmetric volume would leave at zero and untested.
    frustum.SetFrustum(-1, 2, -0.5f, 1.5f, 0.5f, 50);
    EXPECT_TRUE(MatricesNear(FromGlm(glm::frustum(-1.0f, 2.0f, -0.5f, 1.5f, 0.5f, 50.0f)), frustum, 1e-6f));
    ortho.SetOrtho(-4, 2, -1, 3, 0.1f, 20);
    EXPECT_TRUE(MatricesNear(FromGlm(glm::ortho(-4.0f, 2.0f, -1.0f, 3.0f, 0.1f, 20.0f)), ortho, 1e-6f));
}
