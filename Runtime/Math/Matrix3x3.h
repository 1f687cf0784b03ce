#pragma once
// 3x3 float matrix for rotations, scales and normal transforms. Column-major:
// element (row, col) is at index row + 3 * col; matrices act on column vectors,
// so A * B applies B first.

#include "Runtime/Math/Vector3.h"

class Matrix4x4f;

class Matrix3x3f
{
public:
    float m_Data[9];

    Matrix3x3f() {} // uninitialised, like the other value types' bulk storage
    // Elements given row by row; constexpr so the constants need no start-up code.
    constexpr Matrix3x3f(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22)
        : m_Data{m00, m10, m20, m01, m11, m21, m02, m12, m22}
    {
    }
    explicit Matrix3x3f(const Matrix4x4f& m);
    Matrix3x3f& operator=(const Matrix4x4f& m);

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 3]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetColumn(int col) const { return Vector3f(Get(0, col), Get(1, col), Get(2, col)); }

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }
    Vector3f MultiplyPoint3(const Vector3f& v) const { return MultiplyVector3(v); }
    // Multiplies by the transpose: the inverse for a rotation.
    Vector3f InverseMultiplyVector3Affine(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[1] * v.y + m_Data[2] * v.z,
                        m_Data[3] * v.x + m_Data[4] * v.y + m_Data[5] * v.z,
                        m_Data[6] * v.x + m_Data[7] * v.y + m_Data[8] * v.z);
    }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();
    Matrix3x3f& SetScale(const Vector3f& s);
    Matrix3x3f& SetOrthoNormalBasis(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ);
    Matrix3x3f& SetOrthoNormalBasisInverse(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ);
    // Rotation about a unit axis; a positive angle about z turns x towards y.
    Matrix3x3f& SetAxisAngle(const Vector3f& rotationAxis, float radians);
    // Rotation turning the unit vector from into the unit vector to.
    Matrix3x3f& SetFromToRotation(const Vector3f& from, const Vector3f& to);

    Matrix3x3f& Scale(const Vector3f& s);
    Matrix3x3f& operator*=(float f);
    // other must be a different matrix.
    Matrix3x3f& operator*=(const Matrix3x3f& other);
    Matrix3x3f& operator*=(const Matrix4x4f& other);
    Matrix3x3f& Transpose();

    float GetDeterminant() const;
    bool IsIdentity(float threshold = Vector3f::epsilon) const;
    // Both leave all nine elements 0 and return false for a singular matrix.
    bool Invert();
    bool InvertTranspose();

    static const Matrix3x3f identity;
    static const Matrix3x3f zero;
};

// Writes the axis-angle rotation (unit axis) in column-major order.
void GetRotMatrixNormVec(float* out, const float* inVec, float radians);
// From-to rotation of two unit vectors into a row-major [row][col] array.
void fromToRotation(const float from[3], const float to[3], float mtx[3][3]);
// Turns z onto view keeping y near up. False with the identity for a too short
// view or an up parallel to it; false with m unchanged when y is not unit.
bool LookRotationToMatrix(const Vector3f& viewVec, const Vector3f& upVec, Matrix3x3f* m);
// Three-vector OrthoNormalize on the columns, in place.
void OrthoNormalize(Matrix3x3f& matrix);
