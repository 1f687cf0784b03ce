/*
 * Builds, combines, inverts and applies 4x4 float transforms. The Set methods overwrite the whole
 * matrix and return it for chaining, while Scale, Translate and Transpose modify what is already
 * there. Free functions do the heavier work on raw column-major arrays or whole matrices:
 * classifying scale, inverting, multiplying and transforming vectors. The affine inverse works in
 * float first and turns to a double version when the float range is exceeded. The product and
 * vector array functions are plain loops over one single-element routine, and they keep no state
 * between calls.
 */
#include "Runtime/Math/Matrix4x4.h"

#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{
// Symmetric, so the same sixteen numbers serve row-major and column-major reading. SetIdentity
// copies them and IsIdentity compares against them.
const float kIdentityData[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const float kPi = 3.1415927f;
}

// constinit makes the compiler reject anything but constant initialisation, so static constructors
// in other source files can read this matrix whatever order they run in.
constinit const Matrix4x4f Matrix4x4f::identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

Matrix4x4f::Matrix4x4f(const float data[16])
{
    std::memcpy(m_Data, data, sizeof(m_Data));
}

// The members start uninitialised; this is sound because the assignment writes all sixteen
// elements.
Matrix4x4f::Matrix4x4f(const Matrix3x3f& other)
{
    *this = other;
}

Matrix4x4f& Matrix4x4f::operator=(const Matrix3x3f& other)
{
    // One pass per c fills column c of the 3x3 block, the bottom row's element c and the
    // translation's element c. Only the corner, index 15, is left for afterwards.
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            Get(r, c) = other.Get(r, c);
        Get(3, c) = 0.0f;
        Get(c, 3) = 0.0f;
    }
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    std::memcpy(m_Data, kIdentityData, sizeof(m_Data));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    SetIdentity();
    m_Data[0] = s.x;
    m_Data[5] = s.y;
    m_Data[10] = s.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    SetIdentity();
    m_Data[12] = t.x;
    m_Data[13] = t.y;
    m_Data[14] = t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrthoNormalBasis(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ)
{
    return SetPositionAndOrthoNormalBasis(Vector3f::zero, inX, inY, inZ);
}

// The vectors become rows instead of columns, which gives the transpose of SetOrthoNormalBasis.
// That is the inverse only while the three vectors are unit length and mutually perpendicular;
// nothing here checks it.
Matrix4x4f& Matrix4x4f::SetOrthoNormalBasisInverse(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ)
{
    SetIdentity();
    for (int c = 0; c < 3; ++c)
    {
        Get(0, c) = inX[c];
        Get(1, c) = inY[c];
        Get(2, c) = inZ[c];
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndOrthoNormalBasis(const Vector3f& pos, const Vector3f& inX, const Vector3f& inY,
                                                       const Vector3f& inZ)
{
    for (int r = 0; r < 3; ++r)
    {
        Get(r, 0) = inX[r];
        Get(r, 1) = inY[r];
        Get(r, 2) = inZ[r];
        Get(r, 3) = pos[r];
    }
    // The loop covers rows 0 to 2 only, so the bottom row must be written here to replace whatever
    // the matrix held before.
    m_Data[3] = m_Data[7] = m_Data[11] = 0.0f;
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& pos, const Quaternionf& q)
{
    // Only the three translation elements are written after this call, so the rotation block and
    // the bottom row are whatever QuaternionToMatrix stores.
    QuaternionToMatrix(q, *this);
    m_Data[12] = pos.x;
    m_Data[13] = pos.y;
    m_Data[14] = pos.z;
    return *this;
}

// Multiplying column c by s[c] puts the scale on the right of the rotation: a point is scaled
// first, then rotated, then moved. The loop stays inside the 3x3 block and the position is stored
// unscaled.
Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& pos, const Quaternionf& q, const Vector3f& s)
{
    QuaternionToMatrix(q, *this);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) *= s[c];
    m_Data[12] = pos.x;
    m_Data[13] = pos.y;
    m_Data[14] = pos.z;
    return *this;
}

// The inverse of "rotate, then move by pos" is "move by -pos, then rotate back". Translate
// post-multiplies, so -pos passes through the conjugate rotation: for pos (1, 0, 0) and a quarter
// turn of x towards y, column 3 becomes (0, 1, 0). Translate adds to column 3, so it relies on the
// rotation matrix having no translation yet.
Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& pos, const Quaternionf& q)
{
    QuaternionToMatrix(Conjugate(q), *this);
    Translate(-pos);
    return *this;
}

// Built as a 3x3 rotation and widened by the assignment above, so from and to must be unit vectors
// as that method requires.
Matrix4x4f& Matrix4x4f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    Matrix3x3f m;
    m.SetFromToRotation(from, to);
    return *this = m;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovy, float aspect, float zNear, float zFar)
{
    // Half the field of view, converted from degrees to radians: 90 degrees gives about 0.785,
    // whose cotangent is 1. A fovy of 0 would divide by a zero sine.
    const float halfRadians = fovy * 0.5f / 360.0f * 2.0f * kPi;
    const float cotangent = std::cos(halfRadians) / std::sin(halfRadians);
    SetPerspectiveCotan(cotangent, zNear, zFar);
    // Must follow SetPerspectiveCotan, which clears the matrix and puts the plain cotangent here.
    // With cotangent 1 and aspect 2 the x factor becomes 0.5, so a view twice as wide still fills
    // -1 to 1.
    m_Data[0] = cotangent / aspect;
    return *this;
}

// Maps z = -zNear to depth -1 and z = -zFar to 1 after the divide by w. With planes 1 and 3,
// elements 10 and 14 are -2 and -3: z = -1 gives clip z -1 over w 1, and z = -3 gives 3 over 3.
// Equal planes make deltaZ zero and the divisions meaningless.
Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    std::memset(m_Data, 0, sizeof(m_Data));
    const float deltaZ = zNear - zFar;
    m_Data[0] = cotangent;
    m_Data[5] = cotangent;
    m_Data[10] = (zNear + zFar) / deltaZ;
    m_Data[14] = 2.0f * zNear * zFar / deltaZ;
    // Makes w equal to -z, the distance in front of the camera, so the later divide shrinks
    // distant objects.
    m_Data[11] = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar)
{
    std::memset(m_Data, 0, sizeof(m_Data));
    m_Data[0] = 2.0f * zNear / (right - left);
    // The off-centre shift sits in column 2, not in the translation, because it must grow with z
    // to survive the divide by w. With left 0, right 2 and zNear 1, elements 0 and 8 are both 1,
    // so on the near plane x = 0 lands on -1 and x = 2 on 1. A symmetric frustum gives 0 here.
    m_Data[8] = (left + right) / (right - left);
    m_Data[5] = 2.0f * zNear / (top - bottom);
    m_Data[9] = (bottom + top) / (top - bottom);
    m_Data[10] = -(zNear + zFar) / (zFar - zNear);
    m_Data[14] = -(2.0f * zFar * zNear) / (zFar - zNear);
    m_Data[11] = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float left, float right, float top, float bottom, float zNear, float zFar)
{
    return SetFrustum(left, right, bottom, top, zNear, zFar);
}

// Each axis is scaled to a length of 2 and shifted to be centred on 0. With planes 1 and 3,
// elements 10 and 14 are -1 and -2, so z = -1 gives -1 and z = -3 gives 1. Each pair of bounds
// must differ, as their difference is a divisor.
Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    std::memset(m_Data, 0, sizeof(m_Data));
    m_Data[0] = 2.0f / (right - left);
    m_Data[12] = -(left + right) / (right - left);
    m_Data[5] = 2.0f / (top - bottom);
    m_Data[13] = -(bottom + top) / (top - bottom);
    m_Data[10] = -2.0f / (zFar - zNear);
    m_Data[14] = -(zNear + zFar) / (zFar - zNear);
    // With the rest of the bottom row 0, w stays 1 for points, so the shifts can live in column 3,
    // unlike in SetFrustum.
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    // Runs over all four rows, so the result is the exact product with a scale matrix even when
    // the bottom row is projective. Column 3 is unchanged, because the scale acts before the
    // existing translation.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
            Get(r, c) *= s[c];
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    // Each row reads columns 0 to 2 and changes only column 3, so the update can run in place. The
    // offset t is expressed in the matrix's own axes: after a scale of 2, t = (1, 0, 0) moves the
    // origin by 2.
    for (int r = 0; r < 4; ++r)
        Get(r, 3) += Get(r, 0) * t.x + Get(r, 1) * t.y + Get(r, 2) * t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    // Starting c at r + 1 visits each off-diagonal pair once; a full loop would swap every pair
    // back again.
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
            std::swap(Get(r, c), Get(c, r));
    return *this;
}

Matrix4x4f& Matrix4x4f::Copy(const Matrix4x4f& src)
{
    // memcpy needs arrays that do not overlap, so src must be a different matrix.
    std::memcpy(m_Data, src.m_Data, sizeof(m_Data));
    return *this;
}

bool Matrix4x4f::IsIdentity(float threshold) const
{
    // The test is negated so that a NaN element, for which every comparison is false, counts as a
    // mismatch. The bound is strict: a threshold of 0 rejects even the exact identity.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(m_Data[i] - kIdentityData[i]) < threshold))
            return false;
    return true;
}

double Matrix4x4f::GetDeterminant() const
{
    // Widened before any multiplication: a product of two floats fits a double exactly, so
    // rounding starts only with the sums.
    double m[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = Get(r, c);

    // Cofactor expansion along row 0, each minor by its 2x2 sub-determinants.
    const double s0 = m[2][2] * m[3][3] - m[2][3] * m[3][2];
    const double s1 = m[2][1] * m[3][3] - m[2][3] * m[3][1];
    const double s2 = m[2][1] * m[3][2] - m[2][2] * m[3][1];
    const double s3 = m[2][0] * m[3][3] - m[2][3] * m[3][0];
    const double s4 = m[2][0] * m[3][2] - m[2][2] * m[3][0];
    const double s5 = m[2][0] * m[3][1] - m[2][1] * m[3][0];
    // c0 to c3 are the 3x3 minors left by striking row 0 and one column; they share the six row 2
    // and 3 sub-determinants, and the alternating signs are applied in the return. For a bottom
    // row of 0, 0, 0, 1, c3 is 0 and the result is the determinant of the upper 3x3 block.
    const double c0 = m[1][1] * s0 - m[1][2] * s1 + m[1][3] * s2;
    const double c1 = m[1][0] * s0 - m[1][2] * s3 + m[1][3] * s4;
    const double c2 = m[1][0] * s1 - m[1][1] * s3 + m[1][3] * s5;
    const double c3 = m[1][0] * s2 - m[1][1] * s4 + m[1][2] * s5;
    return m[0][0] * c0 - m[0][1] * c1 + m[0][2] * c2 - m[0][3] * c3;
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float dist)
{
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) < dist))
            return false;
    return true;
}

TransformType ComputeTransformType(const Matrix4x4f& matrix, float& uniformScale, float epsilon)
{
    uniformScale = 1.0f;
    // In float as the rule says; an axis whose float square overflows, or
    // underflows to nothing, is measured in double so that a uniform scale
    // of 1e20 or 1e-25 stays uniform.
    auto axisLength = [](const Vector3f& axis) {
        const float length = Magnitude(axis);
        // The zero test lets a truly zero axis keep its length of 0, while a tiny non-zero one
        // goes on to the double measurement.
        if (std::isfinite(length) && (length >= 1e-18f || MaxAbsComponent(axis) == 0.0f))
            return length;
        return float(MagnitudeWide(axis));
    };
    const float lenX = axisLength(matrix.GetAxisX());
    const float lenY = axisLength(matrix.GetAxisY());
    const float lenZ = axisLength(matrix.GetAxisZ());
    const float minLen = std::min(lenX, std::min(lenY, lenZ));
    const float maxLen = std::max(lenX, std::max(lenY, lenZ));

    // Tested before the uniform case, so a scale within epsilon of 1 is reported as no scale and
    // uniformScale stays 1. The bounds are formed in double because a very small epsilon would
    // vanish when added to 1 in float.
    if (double(minLen) >= 1.0 - double(epsilon) && double(maxLen) <= 1.0 + double(epsilon))
        return kNoScaleTransform;
    // Uniformity is judged by ratio, so it does not depend on size. With an epsilon of 0.001,
    // lengths 2, 2 and 2.001 have the ratio 1.0005 and count as uniform with scale 2; 2, 2 and
    // 2.01 do not. The zero check guards the division, and any zero-length axis makes the result
    // non-uniform.
    if (minLen != 0.0f && maxLen / minLen < 1.0f + epsilon)
    {
        uniformScale = minLen;
        return kUniformScaleTransform;
    }
    return kNonUniformScaleTransform;
}

bool InvertMatrix4x4_Full(const float* in, float* out)
{
    // Augmented rows [row i of in | row i of identity]; pivoting swaps pointers.
    float rows[4][8];
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            // The input is column-major while the working rows are contiguous, hence the step of 4
            // per column.
            rows[i][j] = in[i + 4 * j];
            rows[i][4 + j] = i == j ? 1.0f : 0.0f;
        }
    }
    float* r0 = rows[0];
    float* r1 = rows[1];
    float* r2 = rows[2];
    float* r3 = rows[3];

    auto singular = [out]() {
        std::memset(out, 0, 16 * sizeof(float));
        return false;
    };
    // Eliminates column col of row r with pivot row p (the pivot is p[col]).
    auto eliminate = [](float* r, const float* p, int col) {
        // Callers pass a pivot at least as large in magnitude as r[col], which keeps the factor
        // within -1 to 1 for finite input. Column col of r is not cleared because it is never read
        // again, and zero entries in the identity half are skipped since they would subtract
        // nothing.
        const float factor = r[col] / p[col];
        for (int j = col + 1; j < 4; ++j)
            r[j] -= factor * p[j];
        for (int j = 4; j < 8; ++j)
            if (p[j] != 0.0f)
                r[j] -= factor * p[j];
    };

    // A single bottom-up pass carries the largest magnitude in column 0 up to r0. For 0, 2, -5, 1
    // the second test lifts -5 to r1 and the third to r0. If the pivot is still 0, the whole
    // column is 0 and there is no inverse.
    if (std::fabs(r3[0]) > std::fabs(r2[0])) std::swap(r3, r2);
    if (std::fabs(r2[0]) > std::fabs(r1[0])) std::swap(r2, r1);
    if (std::fabs(r1[0]) > std::fabs(r0[0])) std::swap(r1, r0);
    if (r0[0] == 0.0f)
        return singular();
    eliminate(r1, r0, 0);
    eliminate(r2, r0, 0);
    eliminate(r3, r0, 0);

    // r0 is finished and takes no further part; the search covers only the rows still to be
    // reduced.
    if (std::fabs(r3[1]) > std::fabs(r2[1])) std::swap(r3, r2);
    if (std::fabs(r2[1]) > std::fabs(r1[1])) std::swap(r2, r1);
    if (r1[1] == 0.0f)
        return singular();
    eliminate(r2, r1, 1);
    eliminate(r3, r1, 1);

    if (std::fabs(r3[2]) > std::fabs(r2[2])) std::swap(r3, r2);
    if (r2[2] == 0.0f)
        return singular();
    eliminate(r3, r2, 2);

    // Only one row is left, so there is nothing to swap with.
    if (r3[3] == 0.0f)
        return singular();

    // Back-substitution on the right half.
    float s = 1.0f / r3[3];
    for (int j = 4; j < 8; ++j)
        r3[j] *= s;

    // The rows are solved from the bottom up, since each one subtracts the solved rows below it,
    // weighted by its own entries right of the pivot.
    const float m2 = r2[3];
    s = 1.0f / r2[2];
    for (int j = 4; j < 8; ++j)
        r2[j] = s * (r2[j] - r3[j] * m2);

    const float m1a = r1[3], m1b = r1[2];
    s = 1.0f / r1[1];
    for (int j = 4; j < 8; ++j)
        r1[j] = s * (r1[j] - r3[j] * m1a - r2[j] * m1b);

    const float m0a = r0[3], m0b = r0[2], m0c = r0[1];
    s = 1.0f / r0[0];
    for (int j = 4; j < 8; ++j)
        r0[j] = s * (r0[j] - r3[j] * m0a - r2[j] * m0b - r1[j] * m0c);

    // r0 to r3 now hold rows 0 to 3 of the inverse, wherever the swaps left them in rows, so the
    // copy must go through the pointers. On success this is the first write to out.
    const float* const result[4] = {r0, r1, r2, r3};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[i + 4 * j] = result[i][4 + j];
    return true;
}

namespace
{
// The affine inverse in double, for a matrix whose float determinant or
// cofactors overflow (a uniform scale of 1e13 has the determinant 1e39):
// true when every element of the inverse is a finite float.
bool InvertAffineWide(const float* in, float* out)
{
    auto at = [in](int r, int c) { return double(in[r + 4 * c]); };
    const double det = at(0, 0) * at(1, 1) * at(2, 2) + at(1, 0) * at(2, 1) * at(0, 2) + at(2, 0) * at(0, 1) * at(1, 2) -
                       at(2, 0) * at(1, 1) * at(0, 2) - at(0, 1) * at(1, 0) * at(2, 2) - at(0, 0) * at(2, 1) * at(1, 2);
    // The float path's threshold, applied in double; the negated comparison also rejects NaN.
    if (!(det * det >= 1e-25) || !std::isfinite(det))
        return false;
    const double invDet = 1.0 / det;
    double inv[3][3];
    // The inverse is the transposed cofactor matrix over the determinant, which is why element (0,
    // 1) is built from the input's column 1 and 2 entries in rows 0 and 2.
    inv[0][0] = (at(1, 1) * at(2, 2) - at(2, 1) * at(1, 2)) * invDet;
    inv[0][1] = -(at(0, 1) * at(2, 2) - at(2, 1) * at(0, 2)) * invDet;
    inv[0][2] = (at(0, 1) * at(1, 2) - at(1, 1) * at(0, 2)) * invDet;
    inv[1][0] = -(at(1, 0) * at(2, 2) - at(2, 0) * at(1, 2)) * invDet;
    inv[1][1] = (at(0, 0) * at(2, 2) - at(2, 0) * at(0, 2)) * invDet;
    inv[1][2] = -(at(0, 0) * at(1, 2) - at(1, 0) * at(0, 2)) * invDet;
    inv[2][0] = (at(1, 0) * at(2, 1) - at(2, 0) * at(1, 1)) * invDet;
    inv[2][1] = -(at(0, 0) * at(2, 1) - at(2, 0) * at(0, 1)) * invDet;
    inv[2][2] = (at(0, 0) * at(1, 1) - at(1, 0) * at(0, 1)) * invDet;
    float result[16];
    for (int r = 0; r < 3; ++r)
    {
        const double translation = -(inv[r][0] * at(0, 3) + inv[r][1] * at(1, 3) + inv[r][2] * at(2, 3));
        for (int c = 0; c < 4; ++c)
        {
            const double value = c < 3 ? inv[r][c] : translation;
            // The limit is the largest finite float. Checking before the cast matters because
            // converting a double beyond the float range is undefined; NaN fails here too.
            if (!(std::fabs(value) <= 3.4028234663852886e38))
                return false;
            result[r + 4 * c] = float(value);
        }
        result[3 + 4 * r] = 0.0f;
    }
    result[15] = 1.0f;
    // The result is gathered locally and copied only when complete, so a failure leaves out
    // untouched and the caller does the zeroing.
    std::memcpy(out, result, sizeof(result));
    return true;
}
} // namespace

bool InvertMatrix4x4_General3D(const float* in, float* out)
{
    auto at = [in](int r, int c) { return in[r + 4 * c]; };
    float pos = 0.0f, neg = 0.0f;
    // Positive and negative products are summed apart, so cancellation between the two groups
    // happens once, in pos + neg.
    auto accumulate = [&pos, &neg](float product) {
        if (product >= 0.0f)
            pos += product;
        else
            neg += product;
    };
    accumulate(at(0, 0) * at(1, 1) * at(2, 2));
    accumulate(at(1, 0) * at(2, 1) * at(0, 2));
    accumulate(at(2, 0) * at(0, 1) * at(1, 2));
    accumulate(-at(2, 0) * at(1, 1) * at(0, 2));
    accumulate(-at(0, 1) * at(1, 0) * at(2, 2));
    accumulate(-at(0, 0) * at(2, 1) * at(1, 2));
    // Overflowing products leave infinity or NaN here, and the negated comparison below sends both
    // to the double path.
    const float det = pos + neg;

    auto singular = [out]() {
        std::memset(out, 0, 16 * sizeof(float));
        return false;
    };
    // A determinant beyond the float range (or one whose reciprocal is no
    // longer a normal float) is no sign of a singular matrix: such matrices
    // are inverted in double. The threshold itself is the float rule's.
    if (!(std::fabs(det) < 1e30f))
        return InvertAffineWide(in, out) || singular();
    // Squaring drops the sign, so mirrored matrices pass. A uniform scale of 1e-4 has determinant
    // 1e-12 and square 1e-24, which is accepted; 5e-5 gives about 1.6e-26 and counts as singular.
    // A square that overflows to infinity still passes.
    const float detSqr = det * det;
    if (double(detSqr) < 1e-25)
        return singular();

    const float invDet = 1.0f / det;
    // Writes go straight to out while at() keeps reading in, which is why the two arrays must
    // differ.
    auto o = [out](int r, int c) -> float& { return out[r + 4 * c]; };
    o(0, 0) = (at(1, 1) * at(2, 2) - at(2, 1) * at(1, 2)) * invDet;
    o(0, 1) = -(at(0, 1) * at(2, 2) - at(2, 1) * at(0, 2)) * invDet;
    o(0, 2) = (at(0, 1) * at(1, 2) - at(1, 1) * at(0, 2)) * invDet;
    o(1, 0) = -(at(1, 0) * at(2, 2) - at(2, 0) * at(1, 2)) * invDet;
    o(1, 1) = (at(0, 0) * at(2, 2) - at(2, 0) * at(0, 2)) * invDet;
    o(1, 2) = -(at(0, 0) * at(1, 2) - at(1, 0) * at(0, 2)) * invDet;
    o(2, 0) = (at(1, 0) * at(2, 1) - at(2, 0) * at(1, 1)) * invDet;
    o(2, 1) = -(at(0, 0) * at(2, 1) - at(2, 0) * at(0, 1)) * invDet;
    o(2, 2) = (at(0, 0) * at(1, 1) - at(1, 0) * at(0, 1)) * invDet;

    // The inverse translation is the old one, negated and passed through the inverted 3x3 block,
    // so that block must be complete first.
    for (int r = 0; r < 3; ++r)
        o(r, 3) = -(o(r, 0) * at(0, 3) + o(r, 1) * at(1, 3) + o(r, 2) * at(2, 3));
    o(3, 0) = 0.0f;
    o(3, 1) = 0.0f;
    o(3, 2) = 0.0f;
    o(3, 3) = 1.0f;
    // Cofactors or a translation that overflowed although the determinant
    // did not (huge and tiny scales together): the same in double.
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(out[i]))
            return InvertAffineWide(in, out) || singular();
    return true;
}

// Treats both bottom rows as 0, 0, 0, 1 without reading them: the implied 1 in rhs is what adds
// lhs's translation unweighted. Projective matrices need the full product.
void MultiplyMatrices3x4(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& res)
{
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
            res.Get(i, j) = lhs.Get(i, 0) * rhs.Get(0, j) + lhs.Get(i, 1) * rhs.Get(1, j) + lhs.Get(i, 2) * rhs.Get(2, j);
        res.Get(i, 3) =
            lhs.Get(i, 0) * rhs.Get(0, 3) + lhs.Get(i, 1) * rhs.Get(1, 3) + lhs.Get(i, 2) * rhs.Get(2, 3) + lhs.Get(i, 3);
    }
    res.m_Data[3] = res.m_Data[7] = res.m_Data[11] = 0.0f;
    res.m_Data[15] = 1.0f;
}

void MultiplyMatrices4x4REF(const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* res)
{
    // res is written while the inputs are still being read. If res were lhs, element (0, 0) would
    // already be replaced when (0, 1) needs it.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            res->Get(i, j) = lhs->Get(i, 0) * rhs->Get(0, j) + lhs->Get(i, 1) * rhs->Get(1, j) +
                             lhs->Get(i, 2) * rhs->Get(2, j) + lhs->Get(i, 3) * rhs->Get(3, j);
}

void MultiplyMatrixArray4x4REF(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* res, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        MultiplyMatrices4x4REF(a + i, b + i, res + i);
}

// Computes base * a[i] * b[i], so on a vector b[i] acts first and base last.
void MultiplyMatrixArrayWithBase4x4REF(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                       Matrix4x4f* res, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        Matrix4x4f tmp;
        MultiplyMatrices4x4REF(base, a + i, &tmp);
        MultiplyMatrices4x4REF(&tmp, b + i, res + i);
    }
}

void TransposeMatrix4x4REF(const Matrix4x4f* src, Matrix4x4f* dst)
{
    // Copies every element instead of swapping pairs, so src and dst must be different matrices;
    // in place, one triangle would overwrite the other.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            dst->Get(r, c) = src->Get(c, r);
}

void CopyMatrixREF(const float* src, float* dst)
{
    std::memcpy(dst, src, 16 * sizeof(float));
}

void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* res, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        MultiplyMatrices4x4(a + i, b + i, res + i);
}

void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                    Matrix4x4f* res, size_t count)
{
    // base is loaded again on each pass, so res must not overlap it, or later products would use a
    // changed base.
    for (size_t i = 0; i < count; ++i)
    {
        Matrix4x4f tmp;
        MultiplyMatrices4x4(base, a + i, &tmp);
        MultiplyMatrices4x4(&tmp, b + i, res + i);
    }
}

namespace
{
// The flag is a template argument, so the choice between points and directions is fixed at compile
// time and not tested per vector.
template<bool kWithTranslation>
inline void TransformOne(const Matrix4x4f& m, const Vector3f& in, Vector3f& out)
{
    // The input is copied to locals and out is written only at the end, so in and out may be the
    // same vector.
    const float x = in.x, y = in.y, z = in.z;
    const float* d = m.m_Data;
    float rx = d[0] * x + d[4] * y + d[8] * z;
    float ry = d[1] * x + d[5] * y + d[9] * z;
    float rz = d[2] * x + d[6] * y + d[10] * z;
    if (kWithTranslation)
    {
        rx += d[12];
        ry += d[13];
        rz += d[14];
    }
    out.x = rx;
    out.y = ry;
    out.z = rz;
}

// Steps through raw bytes, so a vector can sit inside a larger vertex whose other bytes stay
// untouched: with a stride of 32 the third vector starts at byte 64. Working in place needs equal
// strides: reading at 12 and writing at 24 from the same start, the second output would overwrite
// the third input before it is read.
template<bool kWithTranslation>
void TransformStrided(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, int count)
{
    const char* src = reinterpret_cast<const char*>(in);
    char* dst = reinterpret_cast<char*>(out);
    for (int i = 0; i < count; ++i, src += inStride, dst += outStride)
        TransformOne<kWithTranslation>(m, *reinterpret_cast<const Vector3f*>(src), *reinterpret_cast<Vector3f*>(dst));
}
}

// count is signed, and zero or a negative value does nothing.
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    for (int i = 0; i < count; ++i)
        TransformOne<false>(m, in[i], out[i]);
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    for (int i = 0; i < count; ++i)
        TransformOne<true>(m, in[i], out[i]);
}

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, int count)
{
    TransformStrided<false>(m, in, inStride, out, outStride, count);
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, int count)
{
    TransformStrided<true>(m, in, inStride, out, outStride, count);
}
