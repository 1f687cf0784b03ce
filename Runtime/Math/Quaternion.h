#pragma once
// Rotations as unit quaternions (x, y, z, w), w the scalar part. The product a * b
// is the Hamilton product and applies b first, like matrices on column vectors.
// Euler angles are radians (x, y, z); the rotation is Ry * Rx * Rz: about z
// first, then x, then y, all about fixed axes.

#include "Runtime/Math/Vector3.h"

#include <cmath>

class Matrix3x3f;
class Matrix4x4f;

struct Quaternionf
{
    float x, y, z, w;

    constexpr Quaternionf() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }

    Quaternionf& operator+=(const Quaternionf& q) { x += q.x; y += q.y; z += q.z; w += q.w; return *this; }
    Quaternionf& operator-=(const Quaternionf& q) { x -= q.x; y -= q.y; z -= q.z; w -= q.w; return *this; }
    Quaternionf& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    Quaternionf& operator/=(float s) { x /= s; y /= s; z /= s; w /= s; return *this; }
    Quaternionf operator-() const { return Quaternionf(-x, -y, -z, -w); }

    bool operator==(const Quaternionf& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternionf& q) const { return !(*this == q); }

    static Quaternionf identity() { return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f); }

    static const char* GetTypeString() { return "Quaternionf"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

template<class TransferFunction>
void Quaternionf::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(w, "w");
}

inline Quaternionf operator+(const Quaternionf& a, const Quaternionf& b) { return Quaternionf(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline Quaternionf operator-(const Quaternionf& a, const Quaternionf& b) { return Quaternionf(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
inline Quaternionf operator*(const Quaternionf& q, float s) { return Quaternionf(q.x * s, q.y * s, q.z * s, q.w * s); }
inline Quaternionf operator*(float s, const Quaternionf& q) { return q * s; }
inline Quaternionf operator/(const Quaternionf& q, float s) { return Quaternionf(q.x / s, q.y / s, q.z / s, q.w / s); }

// Hamilton product: applies rhs first.
inline Quaternionf operator*(const Quaternionf& lhs, const Quaternionf& rhs)
{
    return Quaternionf(lhs.w * rhs.x + lhs.x * rhs.w + lhs.y * rhs.z - lhs.z * rhs.y,
                       lhs.w * rhs.y + lhs.y * rhs.w + lhs.z * rhs.x - lhs.x * rhs.z,
                       lhs.w * rhs.z + lhs.z * rhs.w + lhs.x * rhs.y - lhs.y * rhs.x,
                       lhs.w * rhs.w - lhs.x * rhs.x - lhs.y * rhs.y - lhs.z * rhs.z);
}

inline float Dot(const Quaternionf& a, const Quaternionf& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float SqrMagnitude(const Quaternionf& q) { return Dot(q, q); }
inline float Magnitude(const Quaternionf& q) { return std::sqrt(SqrMagnitude(q)); }
// Length in double: finite for any finite quaternion.
inline double MagnitudeWide(const Quaternionf& q)
{
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    return std::sqrt(x * x + y * y + z * z + w * w);
}
// Unit length, or the identity when the quaternion is too short (or not
// finite) to give a unit one.
inline Quaternionf UnitOrIdentity(const Quaternionf& q, double minLength = 0.00001)
{
    const double length = MagnitudeWide(q);
    if (!(length >= minLength) || !std::isfinite(length))
        return Quaternionf::identity();
    const Quaternionf unit(float(q.x / length), float(q.y / length), float(q.z / length), float(q.w / length));
    const double check = MagnitudeWide(unit);
    return std::fabs(check - 1.0) < 0.001 ? unit : Quaternionf::identity();
}
inline Quaternionf Normalize(const Quaternionf& q) { return q / Magnitude(q); }
// The inverse of a unit quaternion.
inline Quaternionf Conjugate(const Quaternionf& q) { return Quaternionf(-q.x, -q.y, -q.z, q.w); }
inline Quaternionf Inverse(const Quaternionf& q) { return Conjugate(q) / SqrMagnitude(q); }

// q * v * q^-1 for a unit q.
inline Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return Vector3f((1.0f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
                    (xy + wz) * v.x + (1.0f - (xx + zz)) * v.y + (yz - wx) * v.z,
                    (xz - wy) * v.x + (yz + wx) * v.y + (1.0f - (xx + yy)) * v.z);
}

inline Vector3f operator*(const Quaternionf& q, const Vector3f& v) { return RotateVectorByQuat(q, v); }

Quaternionf EulerToQuaternion(const Vector3f& euler);
// Each angle in about [-0.0001, 2*pi - 0.0001], as MatrixToEuler gives.
Vector3f QuaternionToEuler(const Quaternionf& q);
void EulerToMatrix(const Vector3f& euler, Matrix3x3f& matrix);
// False at the poles (x at +-90 degrees), where z is 0 and y takes the rest.
bool MatrixToEuler(const Matrix3x3f& matrix, Vector3f& euler);
// q must be unit; no normalisation.
void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m);
void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m);
void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q);
void MatrixToQuaternion(const Matrix4x4f& m, Quaternionf& q);
// False, output untouched, when LookRotationToMatrix fails.
bool LookRotationToQuaternion(const Vector3f& viewVec, const Vector3f& upVec, Quaternionf* res);
Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to);
// Identity for vectors shorter than epsilon; normalises both otherwise.
Quaternionf FromToQuaternionSafe(const Vector3f& from, const Vector3f& to);
// Shorter-arc spherical interpolation; t is not clamped.
Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2, float t);
// The angle in radians, 0 to pi, between two rotations.
float AngularDistance(const Quaternionf& lhs, const Quaternionf& rhs);
