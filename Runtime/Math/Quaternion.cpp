/*
 * Converts rotations between quaternions, matrices and Euler angles, and blends and compares
 * quaternions. The two Impl templates hold the arithmetic once for both matrix sizes and reach
 * elements only through Get(row, column). QuaternionToEuler, LookRotationToQuaternion and
 * FromToQuaternion go through a temporary 3x3 matrix, so their results depend on the matrix
 * conversions here. The Euler functions must agree on one rotation order, or a round trip changes
 * the rotation.
 */
#include "Runtime/Math/Quaternion.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kPi = 3.1415927f;
const float kTwoPi = 6.2831855f;

// One correction at most, into about [-0.0001, 2*pi - 0.0001].
float MakePositiveAngle(float a)
{
    // The slack keeps a rounding error such as -0.00005 near 0 instead of sending it to almost
    // 2*pi; -1.0 becomes about 5.283.
    if (a < -0.0001f)
        return a + kTwoPi;
    if (a > 6.2830853f)
        return a - kTwoPi;
    return a;
}

template<class M>
void QuaternionToMatrixImpl(const Quaternionf& q, M& m)
{
    // A quarter turn about z, (0, 0, 0.7071, 0.7071), gives zz = 1 and wz = 1, so column 0 becomes
    // (0, 1, 0): x turns to y.
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    m.Get(0, 0) = 1.0f - (yy + zz);
    m.Get(1, 0) = xy + wz;
    m.Get(2, 0) = xz - wy;
    m.Get(0, 1) = xy - wz;
    m.Get(1, 1) = 1.0f - (xx + zz);
    m.Get(2, 1) = yz + wx;
    m.Get(0, 2) = xz + wy;
    m.Get(1, 2) = yz - wx;
    m.Get(2, 2) = 1.0f - (xx + yy);
}

template<class M>
void MatrixToQuaternionImpl(const M& m, Quaternionf& q)
{
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    // For a rotation matrix the trace is 4w^2 - 1, so here |w| is above 0.5 and the division by
    // root is well conditioned.
    if (trace > 0.0f)
    {
        float root = std::sqrt(trace + 1.0f);
        q.w = 0.5f * root;
        root = 0.5f / root;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * root;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * root;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * root;
    }
    else
    {
        static const int kNext[3] = {1, 2, 0};
        // With w small, the largest diagonal element marks the largest of x, y and z, which keeps
        // root away from zero. A half turn about y has the diagonal (-1, 1, -1): i = 1, root = 2,
        // y = 1 and w = 0.
        int i = m.Get(1, 1) > m.Get(0, 0) ? 1 : 0;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        const int j = kNext[i];
        const int k = kNext[j];
        float root = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        // Indexing from x relies on x, y and z being adjacent and declared in that order.
        float* xyz = &q.x;
        xyz[i] = 0.5f * root;
        root = 0.5f / root;
        q.w = (m.Get(k, j) - m.Get(j, k)) * root;
        xyz[j] = (m.Get(j, i) + m.Get(i, j)) * root;
        xyz[k] = (m.Get(k, i) + m.Get(i, k)) * root;
    }
    q = Normalize(q);
}
}

Quaternionf EulerToQuaternion(const Vector3f& euler)
{
    const float cx = std::cos(euler.x * 0.5f), sx = std::sin(euler.x * 0.5f);
    const float cy = std::cos(euler.y * 0.5f), sy = std::sin(euler.y * 0.5f);
    const float cz = std::cos(euler.z * 0.5f), sz = std::sin(euler.z * 0.5f);
    const Quaternionf qx(sx, 0.0f, 0.0f, cx);
    const Quaternionf qy(0.0f, sy, 0.0f, cy);
    const Quaternionf qz(0.0f, 0.0f, sz, cz);
    return (qy * qx) * qz;
}

void EulerToMatrix(const Vector3f& v, Matrix3x3f& m)
{
    const float cx = std::cos(v.x), sx = std::sin(v.x);
    const float cy = std::cos(v.y), sy = std::sin(v.y);
    const float cz = std::cos(v.z), sz = std::sin(v.z);
    m.Get(0, 0) = cy * cz + sx * sy * sz;
    m.Get(0, 1) = sx * sy * cz - cy * sz;
    m.Get(0, 2) = cx * sy;
    m.Get(1, 0) = cx * sz;
    m.Get(1, 1) = cx * cz;
    m.Get(1, 2) = -sx;
    m.Get(2, 0) = sx * cy * sz - sy * cz;
    m.Get(2, 1) = sy * sz + sx * cy * cz;
    m.Get(2, 2) = cx * cy;
}

bool MatrixToEuler(const Matrix3x3f& m, Vector3f& v)
{
    const float a = m.Get(1, 2);
    // a is -sin(x). Beyond 0.999, within about 2.6 degrees of a pole, cos(x) nearly vanishes from
    // the four elements that give y and z.
    if (a < 0.999f && a > -0.999f)
    {
        v.x = std::asin(-a);
        v.y = std::atan2(m.Get(0, 2), m.Get(2, 2));
        v.z = std::atan2(m.Get(1, 0), m.Get(1, 1));
        v.x = MakePositiveAngle(v.x);
        v.y = MakePositiveAngle(v.y);
        v.z = MakePositiveAngle(v.z);
        return true;
    }
    if (a <= -0.999f)
    {
        // x at +90 degrees: the rotation about the vertical goes into y.
        v.x = kPi * 0.5f;
        // Here the elements are sin(y - z) and cos(y - z), so y = 50 and z = 20 degrees come back
        // as y = 30, z = 0.
        v.y = MakePositiveAngle(std::atan2(m.Get(0, 1), m.Get(0, 0)));
        v.z = 0.0f;
        return false;
    }
    v.x = 4.712389f;
    // At x = -90 degrees, written as 270, the elements hold y + z instead: 50 and 20 degrees come
    // back as y = 70.
    v.y = MakePositiveAngle(std::atan2(-m.Get(0, 1), m.Get(0, 0)));
    v.z = 0.0f;
    return false;
}

Vector3f QuaternionToEuler(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    Vector3f euler;
    // The result can be ignored because the angles are filled in at the poles too.
    MatrixToEuler(m, euler);
    return euler;
}

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m)
{
    QuaternionToMatrixImpl(q, m);
}

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m)
{
    QuaternionToMatrixImpl(q, m);
    // The template writes only the 3x3 part, so the rest is set here whatever m held before.
    m.m_Data[3] = m.m_Data[7] = m.m_Data[11] = 0.0f;
    m.m_Data[12] = m.m_Data[13] = m.m_Data[14] = 0.0f;
    m.m_Data[15] = 1.0f;
}

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q)
{
    MatrixToQuaternionImpl(m, q);
}

void MatrixToQuaternion(const Matrix4x4f& m, Quaternionf& q)
{
    MatrixToQuaternionImpl(m, q);
}

bool LookRotationToQuaternion(const Vector3f& viewVec, const Vector3f& upVec, Quaternionf* res)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(viewVec, upVec, &m))
        return false;
    MatrixToQuaternion(m, *res);
    return true;
}

Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to)
{
    Matrix3x3f m;
    m.SetFromToRotation(from, to);
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return q;
}

Quaternionf FromToQuaternionSafe(const Vector3f& lhs, const Vector3f& rhs)
{
    const double lhsLen = MagnitudeWide(lhs);
    const double rhsLen = MagnitudeWide(rhs);
    // Both lengths are tested before either division, so a zero vector never becomes a divisor.
    if (lhsLen < Vector3f::epsilon || rhsLen < Vector3f::epsilon)
        return Quaternionf::identity();
    return FromToQuaternion(DivideWide(lhs, lhsLen), DivideWide(rhs, rhsLen));
}

Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2in, float t)
{
    Quaternionf q2 = q2in;
    float dot = Dot(q1, q2);
    if (dot < 0.0f)
    {
        // The shorter arc.
        dot = -dot;
        q2 = -q2;
    }
    // Below 0.95 the angle exceeds about 18 degrees, so sin(angle) is a sound divisor. At dot =
    // 0.5 and t = 0.5 both weights are sin(30) / sin(60), about 0.577.
    if (dot < 0.95f)
    {
        const float angle = std::acos(dot);
        const float invSin = 1.0f / std::sin(angle);
        return (q1 * std::sin((1.0f - t) * angle) + q2 * std::sin(t * angle)) * invSin;
    }
    // Nearly equal rotations: normalised linear interpolation.
    return Normalize(q1 + (q2 - q1) * t);
}

float AngularDistance(const Quaternionf& lhs, const Quaternionf& rhs)
{
    // q and -q are the same rotation, hence the absolute value; the cap stops rounding just above
    // 1 from making acos return NaN.
    const float d = std::min(std::fabs(Dot(lhs, rhs)), 1.0f);
    return 2.0f * std::acos(d);
}
