/*
 * Checks and normalises the plain values handed to the kit, and combines two material
 * coefficients. The shape and material checks build on the finite tests, since a NaN or infinity
 * would spread through the simulation. None of the functions keeps state or changes its input.
 */
#include "External/PhysicsKit/NxMaterial.h"
#include "External/PhysicsKit/NxShape.h"
#include "External/PhysicsKit/NxTypes.h"

#include <algorithm>
#include <cmath>

bool NxIsFinite(const NxVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool NxIsFinite(const NxQuat& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

bool NxIsFinite(const NxPose& pose)
{
    return NxIsFinite(pose.q) && NxIsFinite(pose.p);
}

// Double precision keeps the squares of large floats from overflowing: 1e30 squared is infinite as
// a float. The limit of 1e-12 on the squared length asks for a length of at least 1e-6.
bool NxIsUsablePose(const NxPose& pose)
{
    const NxQuat& q = pose.q;
    const double length2 = double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w;
    return NxIsFinite(pose) && length2 >= 1e-12;
}

// Needs a pose that passed NxIsUsablePose, as a zero quaternion would divide by zero. (0, 0, 0, 2)
// becomes (0, 0, 0, 1); the position is untouched.
NxPose NxUnitPose(const NxPose& pose)
{
    const NxQuat& q = pose.q;
    const double length = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
    NxPose unit = pose;
    unit.q = NxQuat{float(q.x / length), float(q.y / length), float(q.z / length), float(q.w / length)};
    return unit;
}

// The tolerance is on the squared length: a length of 1.0004 passes (1.0008), 1.001 does not
// (1.002).
static bool IsUnit(const NxQuat& q)
{
    const float length2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    return std::fabs(length2 - 1.0f) < 1e-3f;
}

bool NxShapeDesc::isValid() const
{
    if (!NxIsFinite(localPose) || !IsUnit(localPose.q))
        return false;
    switch (type)
    {
    case NX_SHAPE_BOX:
        return NxIsFinite(dimensions) && dimensions.x >= 0.0f && dimensions.y >= 0.0f && dimensions.z >= 0.0f;
    case NX_SHAPE_SPHERE:
        return std::isfinite(radius) && radius > 0.0f;
    case NX_SHAPE_CAPSULE:
        return std::isfinite(radius) && radius > 0.0f && std::isfinite(height) && height >= 0.0f;
    case NX_SHAPE_WHEEL:
        return std::isfinite(radius) && radius > 0.0f && wheel.isValid();
    case NX_SHAPE_CONVEX:
        return convexMesh != nullptr;
    case NX_SHAPE_MESH:
        return meshData != nullptr;
    case NX_SHAPE_HEIGHTFIELD:
    {
        // Negative scales are accepted, but zero would flatten the field.
        const float scales[] = {heightScale, rowScale, columnScale};
        for (float v : scales)
            if (!std::isfinite(v) || v == 0.0f)
                return false;
        return heightField != nullptr && (materialIndexHighBits & 0x7F) == 0;
    }
    }
    // Reached by a type outside the cases above.
    return false;
}

bool NxMaterialDesc::isValid() const
{
    const float values[] = {dynamicFriction, staticFriction, dynamicFrictionV, staticFrictionV};
    for (float v : values)
        if (!std::isfinite(v) || v < 0.0f)
            return false;
    // The unsigned cast turns a negative mode into a huge number, so one comparison covers both
    // ends of the range.
    return std::isfinite(restitution) && restitution >= 0.0f && restitution <= 1.0f && NxIsFinite(dirOfAnisotropy) &&
           unsigned(frictionCombineMode) <= NX_CM_MAX && unsigned(restitutionCombineMode) <= NX_CM_MAX;
}

// The caller has already chosen the mode. For 0.2 and 0.6: average 0.4, min 0.2, multiply 0.12,
// max 0.6. An unknown mode averages.
float NxCombine(NxCombineMode mode, float a, float b)
{
    switch (mode)
    {
    case NX_CM_MIN: return std::min(a, b);
    case NX_CM_MULTIPLY: return a * b;
    case NX_CM_MAX: return std::max(a, b);
    case NX_CM_AVERAGE:
    default: return (a + b) * 0.5f;
    }
}
