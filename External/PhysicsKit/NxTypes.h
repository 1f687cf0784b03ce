#pragma once
// The physics kit's plain value types. The kit simulates in Bullet, which
// stays private to the kit's sources: callers see only these values and the
// kit's objects (NxPhysicsSDK, NxScene, NxActor, NxShape, NxMaterial).
// Poses never carry scale.

#include <cstdint>

struct NxVec3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// A unit quaternion (x, y, z, w).
struct NxQuat
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};

// Rotation, then translation.
struct NxPose
{
    NxQuat q;
    NxVec3 p;
};

struct NxBounds3
{
    NxVec3 min, max;
};

typedef uint16_t NxMaterialIndex;
typedef uint16_t NxCollisionGroup;
typedef uint16_t NxActorGroup;

// Whether every component is finite (no NaN, no infinity).
bool NxIsFinite(const NxVec3& v);
bool NxIsFinite(const NxQuat& q);
bool NxIsFinite(const NxPose& pose);
// Finite, with a rotation long enough to normalise: a zero quaternion would
// become NaN inside the solver.
bool NxIsUsablePose(const NxPose& pose);
// A usable pose with its rotation of unit length, normalised in double: the
// rotation of a quaternion is that of any finite multiple of it, but Bullet
// squares it in float, which overflows from about 1.8e19.
NxPose NxUnitPose(const NxPose& pose);

// The fastest a body moves (m/s) and turns (rad/s): the velocity setters cap
// the length there. Each step also caps the distance a body travels (the
// collision world switches off a moving body whose swept box spans 1e6 m).
constexpr float NX_LINEAR_VELOCITY_LIMIT = 1e7f;
constexpr float NX_ANGULAR_VELOCITY_LIMIT = 1e7f;
