/*
 * Builds, combines and inverts 3x3 matrices, and derives rotations from an axis and angle, from
 * two directions, or from a view and up vector. Elements are stored column by column, and the
 * basis vectors of a rotation are its columns. Most methods change the matrix in place and return
 * it for chaining, while the inversions return a success flag. Inversion goes through a 4x4
 * matrix, and the rotation builders expect unit vectors except for LookRotationToMatrix, which
 * normalises its own input.
 */
#include "Runtime/Math/Matrix3x3.h"

#include "Runtime/Math/Matrix4x4.h"

#include <cmath>
#include <utility>

// constinit forces compile-time initialisation, so static constructors in other source files can
// already use these constants.
constinit const Matrix3x3f Matrix3x3f::identity(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
constinit const Matrix3x3f Matrix3x3f::zero(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);

Matrix3x3f::Matrix3x3f(const Matrix4x4f& m)
{
    *this = m;
}

// Keeps the upper-left 3x3 part; the fourth row and column, translation included, are dropped.
Matrix3x3f& Matrix3x3f::operator=(const Matrix4x4f& m)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
    return *this;
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    *this = identity;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    *this = zero;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& s)
{
    SetZero();
    Get(0, 0) = s.x;
    Get(1, 1) = s.y;
    Get(2, 2) = s.z;
    return *this;
}

// The vectors become the columns, so the matrix takes the unit x axis to inX. Nothing here checks
// that they are orthonormal.
Matrix3x3f& Matrix3x3f::SetOrthoNormalBasis(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ)
{
    for (int r = 0; r < 3; ++r)
    {
        Get(r, 0) = inX[r];
        Get(r, 1) = inY[r];
        Get(r, 2) = inZ[r];
    }
    return *this;
}

// The vectors become the rows, the transpose of SetOrthoNormalBasis. That equals the inverse only
// for perpendicular unit vectors.
Matrix3x3f& Matrix3x3f::SetOrthoNormalBasisInverse(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ)
{
    for (int c = 0; c < 3; ++c)
    {
        Get(0, c) = inX[c];
        Get(1, c) = inY[c];
        Get(2, c) = inZ[c];
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::SetAxisAngle(const Vector3f& rotationAxis, float radians)
{
    GetRotMatrixNormVec(m_Data, rotationAxis.GetPtr(), radians);
    return *this;
}

Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    float mtx[3][3];
    fromToRotation(from.GetPtr(), to.GetPtr(), mtx);
    // mtx is indexed row first while the storage is column-major, so it is copied element by
    // element rather than as a block.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            Get(r, c) = mtx[r][c];
    return *this;
}

// Multiplies column c by s[c], as a product with a scale matrix on the right would, so a column
// vector is scaled before the existing transform applies.
Matrix3x3f& Matrix3x3f::Scale(const Vector3f& s)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) *= s[c];
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(float f)
{
    for (float& e : m_Data)
        e *= f;
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& other)
{
    for (int r = 0; r < 3; ++r)
    {
        // The row is saved first, because writing its first result overwrites a value the other
        // two columns still need.
        const float v0 = Get(r, 0), v1 = Get(r, 1), v2 = Get(r, 2);
        for (int c = 0; c < 3; ++c)
            Get(r, c) = v0 * other.Get(0, c) + v1 * other.Get(1, c) + v2 * other.Get(2, c);
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix4x4f& other)
{
    return *this *= Matrix3x3f(other);
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

float Matrix3x3f::GetDeterminant() const
{
    const float m00 = Get(0, 0), m01 = Get(0, 1), m02 = Get(0, 2);
    const float m10 = Get(1, 0), m11 = Get(1, 1), m12 = Get(1, 2);
    const float m20 = Get(2, 0), m21 = Get(2, 1), m22 = Get(2, 2);
    // Negative when the matrix mirrors: a scale of (-1, 1, 1) gives -1.
    return m00 * m11 * m22 + m01 * m12 * m20 + m02 * m10 * m21 - m02 * m11 * m20 - m01 * m10 * m22 - m00 * m12 * m21;
}

bool Matrix3x3f::IsIdentity(float threshold) const
{
    // Written as a negated comparison so that NaN counts as not identity. The bound is strict, so
    // a threshold of 0 rejects even an exact identity.
    for (int i = 0; i < 9; ++i)
        if (!(std::fabs(m_Data[i] - identity.m_Data[i]) < threshold))
            return false;
    return true;
}

// The matrix is overwritten even when false is returned, so a caller that needs the old values
// must keep a copy.
bool Matrix3x3f::Invert()
{
    Matrix4x4f m(*this);
    const bool ok = InvertMatrix4x4_Full(m.GetPtr(), m.GetPtr());
    *this = m;
    return ok;
}

bool Matrix3x3f::InvertTranspose()
{
    const bool ok = Invert();
    Transpose();
    return ok;
}

// The axis must have unit length, or the result also scales. A quarter turn about z has s = 1 and
// c = 0, so out[1] is 1 and out[3] is -1: x turns to y.
void GetRotMatrixNormVec(float* out, const float* inVec, float radians)
{
    const float x = inVec[0], y = inVec[1], z = inVec[2];
    const float s = std::sin(radians);
    const float c = std::cos(radians);
    const float t = 1.0f - c;
    // Column-major: out[row + 3 * col].
    out[0] = x * x * t + c;
    out[1] = x * y * t + s * z;
    out[2] = x * z * t - s * y;
    out[3] = x * y * t - s * z;
    out[4] = y * y * t + c;
    out[5] = y * z * t + s * x;
    out[6] = x * z * t + s * y;
    out[7] = y * z * t - s * x;
    out[8] = z * z * t + c;
}

void fromToRotation(const float from[3], const float to[3], float mtx[3][3])
{
    // For unit vectors, which this function requires, e is the cosine of the angle between them.
    const float e = from[0] * to[0] + from[1] * to[1] + from[2] * to[2];
    // Nearly parallel vectors have a cross product near zero, and the division for h below would
    // break down.
    if (double(e) > 0.999999)
    {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                mtx[r][c] = r == c ? 1.0f : 0.0f;
        return;
    }
    if (double(e) < -0.999999)
    {
        // Nearly opposite: the half turn about an axis perpendicular to from.
        float left[3] = {0.0f, from[2], -from[1]};
        float lenSqr = left[0] * left[0] + left[1] * left[1] + left[2] * left[2];
        // left is the cross product of from and the x axis, which vanishes when from lies along x;
        // the y axis is used instead.
        if (double(lenSqr) < 0.000001)
        {
            left[0] = -from[2];
            left[1] = 0.0f;
            left[2] = from[0];
            lenSqr = left[0] * left[0] + left[1] * left[1] + left[2] * left[2];
        }
        const float invLen = 1.0f / std::sqrt(lenSqr);
        for (float& l : left)
            l *= invLen;
        const float up[3] = {left[1] * from[2] - left[2] * from[1], left[2] * from[0] - left[0] * from[2],
                             left[0] * from[1] - left[1] * from[0]};
        // Keeps up and negates from and left. For from = (1, 0, 0), left is (0, 0, 1) and up (0,
        // 1, 0), giving the diagonal (-1, 1, -1).
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                mtx[i][j] = up[i] * up[j] - from[i] * from[j] - left[i] * left[j];
        return;
    }

    const float v[3] = {from[1] * to[2] - from[2] * to[1], from[2] * to[0] - from[0] * to[2],
                        from[0] * to[1] - from[1] * to[0]};
    // The squared length of v is 1 - e * e, so h equals 1 / (1 + e) and no trigonometry is needed.
    // From x to y, e is 0, v is (0, 0, 1) and h is 1.
    const float h = (1.0f - e) / (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const float hvx = h * v[0];
    const float hvz = h * v[2];
    const float hvxy = hvx * v[1];
    const float hvxz = hvx * v[2];
    const float hvyz = hvz * v[1];
    mtx[0][0] = e + hvx * v[0];
    mtx[0][1] = hvxy - v[2];
    mtx[0][2] = hvxz + v[1];
    mtx[1][0] = hvxy + v[2];
    mtx[1][1] = e + h * v[1] * v[1];
    mtx[1][2] = hvyz - v[0];
    mtx[2][0] = hvxz - v[1];
    mtx[2][1] = hvyz + v[0];
    mtx[2][2] = e + hvz * v[2];
}

bool LookRotationToMatrix(const Vector3f& viewVec, const Vector3f& upVec, Matrix3x3f* m)
{
    // Lengths in double: a view or up vector near the float range is still
    // a direction.
    const double len = MagnitudeWide(viewVec);
    if (len < Vector3f::epsilon)
    {
        m->SetIdentity();
        return false;
    }
    const Vector3f z = DivideWide(viewVec, len);
    const double ux = upVec.x, uy = upVec.y, uz = upVec.z;
    const double cx = uy * z.z - uz * z.y, cy = uz * z.x - ux * z.z, cz = ux * z.y - uy * z.x;
    const double xlen = std::sqrt(cx * cx + cy * cy + cz * cz);
    // The cross product of up and view vanishes when they are parallel or up is close to zero,
    // leaving the roll undefined.
    if (xlen < Vector3f::epsilon)
    {
        m->SetIdentity();
        return false;
    }
    const Vector3f x(float(cx / xlen), float(cy / xlen), float(cz / xlen));
    const Vector3f y = Cross(z, x);
    // Unlike the two failures above, this one leaves m unchanged. The negated test also catches
    // NaN carried in from either vector.
    if (!(std::fabs(SqrMagnitude(y) - 1.0f) < 0.000001f))
        return false;
    m->SetOrthoNormalBasis(x, y, z);
    return true;
}

void OrthoNormalize(Matrix3x3f& matrix)
{
    // Works on copies of the columns; the pointer arguments select the three-vector overload, and
    // the results are then written back as columns.
    Vector3f c0 = matrix.GetColumn(0), c1 = matrix.GetColumn(1), c2 = matrix.GetColumn(2);
    OrthoNormalize(&c0, &c1, &c2);
    matrix.SetOrthoNormalBasis(c0, c1, c2);
}
