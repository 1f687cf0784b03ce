#pragma once
// 4x4 float transformation matrix. Storage is column-major: element (row, col)
// is at index row + 4 * col; columns 0..2 are the images of the axes, column 3
// the translation. Matrices act on column vectors (p' = M * p), so A * B applies
// B first. No alignment beyond a float's is required: the SIMD products load
// unaligned.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <xmmintrin.h>
#include "Runtime/Math/TransformType.h"

class Matrix3x3f;
struct Quaternionf;

class Matrix4x4f
{
public:
    float m_Data[16];

    Matrix4x4f() {} // uninitialised
    // Elements given row by row; constexpr so the constants need no start-up code.
    constexpr Matrix4x4f(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                         float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
        : m_Data{m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33}
    {
    }
    explicit Matrix4x4f(const float data[16]);
    explicit Matrix4x4f(const Matrix3x3f& other);
    Matrix4x4f& operator=(const Matrix3x3f& other);

    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetAxisX() const { return Vector3f(Get(0, 0), Get(1, 0), Get(2, 0)); }
    Vector3f GetAxisY() const { return Vector3f(Get(0, 1), Get(1, 1), Get(2, 1)); }
    Vector3f GetAxisZ() const { return Vector3f(Get(0, 2), Get(1, 2), Get(2, 2)); }
    Vector3f GetPosition() const { return Vector3f(Get(0, 3), Get(1, 3), Get(2, 3)); }

    // Affine point transform: no projective divide.
    Vector3f MultiplyPoint3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z + m_Data[12],
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z + m_Data[13],
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z + m_Data[14]);
    }
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }
    Vector4f MultiplyVector4(const Vector4f& v) const
    {
        return Vector4f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z + m_Data[12] * v.w,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z + m_Data[13] * v.w,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z + m_Data[14] * v.w,
                        m_Data[3] * v.x + m_Data[7] * v.y + m_Data[11] * v.z + m_Data[15] * v.w);
    }

    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetScale(const Vector3f& s);
    Matrix4x4f& SetTranslate(const Vector3f& t);
    Matrix4x4f& SetOrthoNormalBasis(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ);
    Matrix4x4f& SetOrthoNormalBasisInverse(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ);
    Matrix4x4f& SetPositionAndOrthoNormalBasis(const Vector3f& pos, const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ);
    // q must be a unit quaternion.
    Matrix4x4f& SetTR(const Vector3f& pos, const Quaternionf& q);
    Matrix4x4f& SetTRS(const Vector3f& pos, const Quaternionf& q, const Vector3f& s);
    Matrix4x4f& SetTRInverse(const Vector3f& pos, const Quaternionf& q);
    Matrix4x4f& SetFromToRotation(const Vector3f& from, const Vector3f& to);

    // OpenGL clip convention: the camera looks down -z, clip z runs from -w to w.
    // fovy is the full vertical field of view in degrees.
    Matrix4x4f& SetPerspective(float fovy, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    Matrix4x4f& SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar);
    // Same matrix as SetFrustum, but the edges come as top, then bottom.
    Matrix4x4f& SetPerspective(float left, float right, float top, float bottom, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);

    // Post-multiply by a scale / a translation.
    Matrix4x4f& Scale(const Vector3f& s);
    Matrix4x4f& Translate(const Vector3f& t);
    // this := this * other; other may be this matrix.
    inline Matrix4x4f& operator*=(const Matrix4x4f& other);
    Matrix4x4f& Transpose();
    Matrix4x4f& Copy(const Matrix4x4f& src);

    bool IsIdentity(float threshold = Vector3f::epsilon) const;
    // Full cofactor expansion in double precision.
    double GetDeterminant() const;

    // Stored as "Matrix4x4f": sixteen floats "e00", "e01", ... "e33", row by row.
    static const char* GetTypeString() { return "Matrix4x4f"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col)
                transfer.Transfer(Get(row, col), kNames[row * 4 + col]);
    }

    static const Matrix4x4f identity;
};

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float dist = Vector3f::epsilon);

// Scale classification; uniformScale gets the smallest axis length for a uniform
// scale and 1 otherwise. Mirroring is not detected.
TransformType ComputeTransformType(const Matrix4x4f& matrix, float& uniformScale, float epsilon = Vector3f::epsilon);

// Gauss-Jordan with partial pivoting; only an exact zero pivot fails. Reads all
// of in before writing, so in and out may be the same array. A singular matrix
// gives sixteen zeros and false.
bool InvertMatrix4x4_Full(const float* in, float* out);
// Affine inverse (the bottom row is not read). Fails, with sixteen zeros, when
// det^2 < 1e-25. in and out must differ.
bool InvertMatrix4x4_General3D(const float* in, float* out);

// Products. The result must not alias an input.
void MultiplyMatrices3x4(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& res);
void MultiplyMatrices4x4REF(const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* res);
void MultiplyMatrixArray4x4REF(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* res, size_t count);
void MultiplyMatrixArrayWithBase4x4REF(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* res, size_t count);
void TransposeMatrix4x4REF(const Matrix4x4f* src, Matrix4x4f* dst);
void CopyMatrixREF(const float* src, float* dst);
// Column-at-a-time SIMD forms of the same products (same summation order).
inline void MultiplyMatrices4x4(const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* res);
void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* res, size_t count);
void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* res, size_t count);

// Directions (upper 3x3 only) and points (plus column 3, no divide). Each element
// is read before it is written, so in and out may be the same array.
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
// Strided forms over interleaved vertex data; strides are in bytes.
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, int count);
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, int count);

namespace MatrixDetail
{
// lhs's columns weighted by the four elements of one rhs column, summed left
// to right as the element loops do.
inline __m128 WeightedColumnSum(__m128 c0, __m128 c1, __m128 c2, __m128 c3, __m128 weights)
{
    __m128 sum = _mm_mul_ps(c0, _mm_shuffle_ps(weights, weights, _MM_SHUFFLE(0, 0, 0, 0)));
    sum = _mm_add_ps(sum, _mm_mul_ps(c1, _mm_shuffle_ps(weights, weights, _MM_SHUFFLE(1, 1, 1, 1))));
    sum = _mm_add_ps(sum, _mm_mul_ps(c2, _mm_shuffle_ps(weights, weights, _MM_SHUFFLE(2, 2, 2, 2))));
    return _mm_add_ps(sum, _mm_mul_ps(c3, _mm_shuffle_ps(weights, weights, _MM_SHUFFLE(3, 3, 3, 3))));
}
}

// Result column j is the sum of lhs's columns weighted by rhs's column j. The
// four columns are spelled out, not looped: a loop over a local array was kept
// rolled by the compiler, and the array went through the stack on every product.
inline void MultiplyMatrices4x4(const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* res)
{
    const float* a = lhs->m_Data;
    const float* b = rhs->m_Data;
    const __m128 c0 = _mm_loadu_ps(a + 0);
    const __m128 c1 = _mm_loadu_ps(a + 4);
    const __m128 c2 = _mm_loadu_ps(a + 8);
    const __m128 c3 = _mm_loadu_ps(a + 12);
    const __m128 r0 = MatrixDetail::WeightedColumnSum(c0, c1, c2, c3, _mm_loadu_ps(b + 0));
    const __m128 r1 = MatrixDetail::WeightedColumnSum(c0, c1, c2, c3, _mm_loadu_ps(b + 4));
    const __m128 r2 = MatrixDetail::WeightedColumnSum(c0, c1, c2, c3, _mm_loadu_ps(b + 8));
    const __m128 r3 = MatrixDetail::WeightedColumnSum(c0, c1, c2, c3, _mm_loadu_ps(b + 12));
    // Written only after all of rhs was read, so res may alias rhs or lhs here.
    _mm_storeu_ps(res->m_Data + 0, r0);
    _mm_storeu_ps(res->m_Data + 4, r1);
    _mm_storeu_ps(res->m_Data + 8, r2);
    _mm_storeu_ps(res->m_Data + 12, r3);
}

inline Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& other)
{
    MultiplyMatrices4x4(this, &other, this);
    return *this;
}
