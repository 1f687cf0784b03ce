#pragma once
// Shared by the box, sphere and capsule colliders: the scale rules and the
// continuous-collision skeletons built from a closed triangle mesh.

#include "Runtime/Dynamics/PhysicsValueLimits.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Math/Vector3.h"

#include <cmath>

class NxCCDSkeleton;

// Sphere and capsule sizes never fall below this: the kit refuses zero radii.
inline constexpr float kMinimumColliderSize = 0.00001f;

inline Vector3f AbsVector(const Vector3f& v)
{
    return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}

// A world-scaled size handed to the kit. Each transform's scale is bounded,
// but a hierarchy multiplies them, and the kit fails on shapes far past the
// collider limit. NaN takes the low end.
inline float BoundColliderExtent(float size)
{
    return ClampOrLow(size, kMinimumColliderSize, kMaxColliderExtent);
}

// A world-scaled offset or box size (either sign) within the collider limit.
// A NaN stays, for the callers' own tests: a box refuses it with the reset
// message, a capsule's height takes its floor.
inline float BoundColliderOffset(float v)
{
    return v != v ? v : ClampOrLow(v, -kMaxColliderExtent, kMaxColliderExtent);
}

inline Vector3f BoundColliderOffsets(const Vector3f& v)
{
    return Vector3f(BoundColliderOffset(v.x), BoundColliderOffset(v.y), BoundColliderOffset(v.z));
}

// A skeleton from points and triangles (three indices each); null without an SDK.
NxCCDSkeleton* CreateSkeletonFromMesh(const Vector3f* points, int pointCount, const unsigned* triangles, int triangleCount);
