#pragma once
// Shared by the box, sphere and capsule colliders: the scale rules and the
// continuous-collision skeletons built from a closed triangle mesh.

#include "Runtime/Math/Vector3.h"

#include <cmath>

class NxCCDSkeleton;

// Sphere and capsule sizes never fall below this: the kit refuses zero radii.
inline constexpr float kMinimumColliderSize = 0.00001f;

inline Vector3f AbsVector(const Vector3f& v)
{
    return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}

// A skeleton from points and triangles (three indices each); null without an SDK.
NxCCDSkeleton* CreateSkeletonFromMesh(const Vector3f* points, int pointCount, const unsigned* triangles, int triangleCount);
