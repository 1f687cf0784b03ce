// Internal calls of the managed math types (Vector3, Quaternion, Matrix4x4,
// Bounds, Mathf): the engine's math routines on values passed by reference.
// Pure functions of their arguments, so no main-thread rule.
#include <cmath>
#include <cstdint>
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Terrain/PerlinNoise.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const float kPi = 3.14159265358979323846f;

float Clamp01(float t)
{
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

// Unit length, or the identity when too short to normalise.
Quaternionf NormalizeOrIdentity(const Quaternionf& q)
{
    return UnitOrIdentity(q);
}

void Vector3_CUSTOM_INTERNAL_CALL_Slerp(const Vector3f& a, const Vector3f& b, float t, Vector3f& value)
{
    value = Slerp(a, b, Clamp01(t));
}

void Vector3_CUSTOM_INTERNAL_CALL_Internal_OrthoNormalize2(Vector3f& a, Vector3f& b)
{
    OrthoNormalize(&a, &b);
}

void Vector3_CUSTOM_INTERNAL_CALL_Internal_OrthoNormalize3(Vector3f& a, Vector3f& b, Vector3f& c)
{
    OrthoNormalize(&a, &b, &c);
}

void Vector3_CUSTOM_INTERNAL_CALL_RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadiansDelta,
                                                float maxMagnitudeDelta, Vector3f& value)
{
    value = RotateTowards(current, target, maxRadiansDelta, maxMagnitudeDelta);
}

Quaternionf AxisAngleRadians(const Vector3f& axis, float halfAngle)
{
    const double length = MagnitudeWide(axis);
    if (!(length > 0.000001))
        return Quaternionf::identity();
    const Vector3f scaled = DivideWide(axis, length) * std::sin(halfAngle);
    return Quaternionf(scaled.x, scaled.y, scaled.z, std::cos(halfAngle));
}

void Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis(float angle, const Vector3f& axis, Quaternionf& value)
{
    value = AxisAngleRadians(axis, angle / 360.0f * 2.0f * kPi * 0.5f);
}

void Quaternion_CUSTOM_INTERNAL_CALL_AxisAngle(const Vector3f& axis, float angle, Quaternionf& value)
{
    value = AxisAngleRadians(axis, angle * 0.5f);
}

void Quaternion_CUSTOM_INTERNAL_CALL_FromToRotation(const Vector3f& from, const Vector3f& to, Quaternionf& value)
{
    value = FromToQuaternionSafe(from, to);
}

void Quaternion_CUSTOM_INTERNAL_CALL_LookRotation(const Vector3f& forward, const Vector3f& upwards, Quaternionf& value)
{
    Quaternionf result = Quaternionf::identity();
    if (LookRotationToQuaternion(forward, upwards, &result))
        { value = result; return; }
    // Measured without overflow: a forward of 1e20 is a direction, not a zero vector.
    const double magnitude = MagnitudeNoOverflow(forward);
    if (magnitude > Vector3f::epsilon)
    {
        Matrix3x3f turn;
        turn.SetFromToRotation(Vector3f::zAxis, DivideNoOverflow(forward, magnitude));
        MatrixToQuaternion(turn, result);
        value = result;
        return;
    }
    DebugStringToFile("Look rotation viewing vector is zero", 0, __FILE__, __LINE__, kLogModeLog);
    value = Quaternionf::identity();
}

void Quaternion_CUSTOM_INTERNAL_CALL_Slerp(const Quaternionf& a, const Quaternionf& b, float t, Quaternionf& value)
{
    value = Slerp(a, b, Clamp01(t));
}

void Quaternion_CUSTOM_INTERNAL_CALL_UnclampedSlerp(const Quaternionf& a, const Quaternionf& b, float t,
                                                    Quaternionf& value)
{
    value = Slerp(a, b, t);
}

void Quaternion_CUSTOM_INTERNAL_CALL_Lerp(const Quaternionf& a, const Quaternionf& b, float t, Quaternionf& value)
{
    t = Clamp01(t);
    const Quaternionf to = Dot(a, b) < 0.0f ? -b : b;
    const Quaternionf mixed(a.x + (to.x - a.x) * t, a.y + (to.y - a.y) * t, a.z + (to.z - a.z) * t,
                            a.w + (to.w - a.w) * t);
    // Two zero quaternions mix to zero: the identity, not 0 / 0.
    value = UnitOrIdentity(mixed);
}

void Quaternion_CUSTOM_INTERNAL_CALL_Inverse(const Quaternionf& q, Quaternionf& value)
{
    value = Conjugate(q);
}

void Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf& q, Vector3f& value)
{
    value = QuaternionToEuler(NormalizeOrIdentity(q));
}

void Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad(const Vector3f& euler, Quaternionf& value)
{
    value = EulerToQuaternion(euler);
}

void Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToAxisAngleRad(const Quaternionf& rotation, Vector3f& axis, float& angle)
{
    const Quaternionf q = NormalizeOrIdentity(rotation);
    angle = 2.0f * std::acos(q.w);
    if (std::fabs(angle) < 0.000001f)
        axis = Vector3f::xAxis;
    else
        axis = Vector3f(q.x, q.y, q.z) / std::sqrt(1.0f - q.w * q.w);
}

void Matrix4x4_CUSTOM_INTERNAL_CALL_Inverse(const Matrix4x4f& m, Matrix4x4f& value)
{
    Matrix4x4f result;
    InvertMatrix4x4_Full(m.GetPtr(), result.GetPtr());
    value = result;
}

ScriptingBool Matrix4x4_CUSTOM_INTERNAL_CALL_Invert(const Matrix4x4f& m, Matrix4x4f& result)
{
    return InvertMatrix4x4_Full(m.GetPtr(), result.GetPtr());
}

void Matrix4x4_CUSTOM_INTERNAL_CALL_Transpose(const Matrix4x4f& m, Matrix4x4f& value)
{
    Matrix4x4f copy = m;
    copy.Transpose();
    value = copy;
}

ScriptingBool Matrix4x4_Get_Custom_PropIsIdentity(const Matrix4x4f& self)
{
    return self.IsIdentity(0.00001f);
}

void Matrix4x4_CUSTOM_INTERNAL_CALL_TRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale,
                                        Matrix4x4f& value)
{
    Matrix4x4f result;
    result.SetTRS(position, rotation, scale);
    value = result;
}

void Matrix4x4_CUSTOM_Ortho(float left, float right, float bottom, float top, float zNear, float zFar,
                            Matrix4x4f& value)
{
    Matrix4x4f result;
    result.SetOrtho(left, right, bottom, top, zNear, zFar);
    value = result;
}

void Matrix4x4_CUSTOM_Perspective(float fov, float aspect, float zNear, float zFar, Matrix4x4f& value)
{
    Matrix4x4f result;
    result.SetPerspective(fov, aspect, zNear, zFar);
    value = result;
}

ScriptingBool Bounds_CUSTOM_INTERNAL_CALL_Internal_Contains(const AABB& bounds, const Vector3f& point)
{
    return bounds.IsInside(point);
}

float Bounds_CUSTOM_INTERNAL_CALL_Internal_SqrDistance(const AABB& bounds, const Vector3f& point)
{
    return CalculateSqrDistance(point, bounds);
}

ScriptingBool Bounds_CUSTOM_INTERNAL_CALL_Internal_IntersectRay(const Ray& ray, const AABB& bounds, float& distance)
{
    return IntersectRayAABB(ray, bounds, &distance);
}

uint32_t NextPowerOfTwo(uint32_t v)
{
    v -= 1;
    v |= v >> 16;
    v |= v >> 8;
    v |= v >> 4;
    v |= v >> 2;
    v |= v >> 1;
    return v + 1;
}

int Mathf_CUSTOM_ClosestPowerOfTwo(int value)
{
    const uint32_t v = uint32_t(value);
    const uint32_t next = NextPowerOfTwo(v);
    const uint32_t previous = next >> 1;
    return int(v - previous < next - v ? previous : next);
}

int Mathf_CUSTOM_NextPowerOfTwo(int value)
{
    return int(NextPowerOfTwo(uint32_t(value)));
}

ScriptingBool Mathf_CUSTOM_IsPowerOfTwo(int value)
{
    const uint32_t v = uint32_t(value);
    return (v & (v - 1)) == 0;
}

// The sRGB curve, passed through as a plain power above 1.
float Mathf_CUSTOM_GammaToLinearSpace(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    return std::pow(value, 2.4f);
}

float Mathf_CUSTOM_LinearToGammaSpace(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return value * 12.92f;
    const float p = std::pow(value, 0.41666f);
    return value <= 1.0f ? 1.055f * p - 0.055f : p;
}

float Mathf_CUSTOM_PerlinNoise(float x, float y)
{
    return (PerlinNoise::Noise(x, y) + 0.69f) / 1.483f;
}

#define TOVIX_MATH_ICALLS(X)                                                                                          \
    X("TovixEngine.Vector3::INTERNAL_CALL_Slerp", Vector3_CUSTOM_INTERNAL_CALL_Slerp)                                 \
    X("TovixEngine.Vector3::INTERNAL_CALL_Internal_OrthoNormalize2", Vector3_CUSTOM_INTERNAL_CALL_Internal_OrthoNormalize2) \
    X("TovixEngine.Vector3::INTERNAL_CALL_Internal_OrthoNormalize3", Vector3_CUSTOM_INTERNAL_CALL_Internal_OrthoNormalize3) \
    X("TovixEngine.Vector3::INTERNAL_CALL_RotateTowards", Vector3_CUSTOM_INTERNAL_CALL_RotateTowards)                 \
    X("TovixEngine.Quaternion::INTERNAL_CALL_AngleAxis", Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis)                   \
    X("TovixEngine.Quaternion::INTERNAL_CALL_AxisAngle", Quaternion_CUSTOM_INTERNAL_CALL_AxisAngle)                   \
    X("TovixEngine.Quaternion::INTERNAL_CALL_FromToRotation", Quaternion_CUSTOM_INTERNAL_CALL_FromToRotation)         \
    X("TovixEngine.Quaternion::INTERNAL_CALL_LookRotation", Quaternion_CUSTOM_INTERNAL_CALL_LookRotation)             \
    X("TovixEngine.Quaternion::INTERNAL_CALL_Slerp", Quaternion_CUSTOM_INTERNAL_CALL_Slerp)                           \
    X("TovixEngine.Quaternion::INTERNAL_CALL_UnclampedSlerp", Quaternion_CUSTOM_INTERNAL_CALL_UnclampedSlerp)         \
    X("TovixEngine.Quaternion::INTERNAL_CALL_Lerp", Quaternion_CUSTOM_INTERNAL_CALL_Lerp)                             \
    X("TovixEngine.Quaternion::INTERNAL_CALL_Inverse", Quaternion_CUSTOM_INTERNAL_CALL_Inverse)                       \
    X("TovixEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad", Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad) \
    X("TovixEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad", Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad) \
    X("TovixEngine.Quaternion::INTERNAL_CALL_Internal_ToAxisAngleRad", Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToAxisAngleRad) \
    X("TovixEngine.Matrix4x4::INTERNAL_CALL_Inverse", Matrix4x4_CUSTOM_INTERNAL_CALL_Inverse)                         \
    X("TovixEngine.Matrix4x4::INTERNAL_CALL_Invert", Matrix4x4_CUSTOM_INTERNAL_CALL_Invert)                           \
    X("TovixEngine.Matrix4x4::INTERNAL_CALL_Transpose", Matrix4x4_CUSTOM_INTERNAL_CALL_Transpose)                     \
    X("TovixEngine.Matrix4x4::get_isIdentity", Matrix4x4_Get_Custom_PropIsIdentity)                                   \
    X("TovixEngine.Matrix4x4::INTERNAL_CALL_TRS", Matrix4x4_CUSTOM_INTERNAL_CALL_TRS)                                 \
    X("TovixEngine.Matrix4x4::Ortho", Matrix4x4_CUSTOM_Ortho)                                                         \
    X("TovixEngine.Matrix4x4::Perspective", Matrix4x4_CUSTOM_Perspective)                                             \
    X("TovixEngine.Bounds::INTERNAL_CALL_Internal_Contains", Bounds_CUSTOM_INTERNAL_CALL_Internal_Contains)           \
    X("TovixEngine.Bounds::INTERNAL_CALL_Internal_SqrDistance", Bounds_CUSTOM_INTERNAL_CALL_Internal_SqrDistance)     \
    X("TovixEngine.Bounds::INTERNAL_CALL_Internal_IntersectRay", Bounds_CUSTOM_INTERNAL_CALL_Internal_IntersectRay)   \
    X("TovixEngine.Mathf::ClosestPowerOfTwo", Mathf_CUSTOM_ClosestPowerOfTwo)                                         \
    X("TovixEngine.Mathf::NextPowerOfTwo", Mathf_CUSTOM_NextPowerOfTwo)                                               \
    X("TovixEngine.Mathf::IsPowerOfTwo", Mathf_CUSTOM_IsPowerOfTwo)                                                   \
    X("TovixEngine.Mathf::GammaToLinearSpace", Mathf_CUSTOM_GammaToLinearSpace)                                       \
    X("TovixEngine.Mathf::LinearToGammaSpace", Mathf_CUSTOM_LinearToGammaSpace)                                       \
    X("TovixEngine.Mathf::PerlinNoise", Mathf_CUSTOM_PerlinNoise)

TOVIX_ICALL_TABLES(Math, TOVIX_MATH_ICALLS)
} // namespace

void ExportMath()
{
    RegisterMathTable();
}
