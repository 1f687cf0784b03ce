/*
 * Copies vectors and quaternions component by component, without any change of axes or units.
 */
#pragma once
// Engine math values to the physics kit's and back.

#include "External/PhysicsKit/NxTypes.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

inline NxVec3 ToNx(const Vector3f& v) { return NxVec3{v.x, v.y, v.z}; }
inline NxQuat ToNx(const Quaternionf& q) { return NxQuat{q.x, q.y, q.z, q.w}; }
// NxPose takes the rotation first, the reverse of this function's parameters.
inline NxPose ToNx(const Vector3f& p, const Quaternionf& q) { return NxPose{ToNx(q), ToNx(p)}; }
inline Vector3f FromNx(const NxVec3& v) { return Vector3f(v.x, v.y, v.z); }
inline Quaternionf FromNx(const NxQuat& q) { return Quaternionf(q.x, q.y, q.z, q.w); }
