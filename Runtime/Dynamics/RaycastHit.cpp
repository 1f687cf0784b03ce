#include "Runtime/Dynamics/RaycastHit.h"

#include "External/PhysicsKit/NxShape.h"
#include "Runtime/Dynamics/NxConversions.h"

#include <cfloat>
#include <limits>

namespace
{
const float kInfiniteSweep = 1000000.0f;

Collider* ColliderOf(const NxShape* shape)
{
    return shape != nullptr ? static_cast<Collider*>(shape->userData) : nullptr;
}
} // namespace

float RayQueryDistance(float distance)
{
    return distance >= std::numeric_limits<float>::infinity() ? FLT_MAX : distance;
}

float SweepQueryDistance(float distance)
{
    return distance >= std::numeric_limits<float>::infinity() ? kInfiniteSweep : distance;
}

void NxToRaycastHit(const NxRaycastHit& hit, RaycastHit& out)
{
    out.point = FromNx(hit.worldImpact);
    out.normal = FromNx(hit.worldNormal);
    out.faceID = hit.faceID;
    out.distance = hit.distance;
    out.barycentricCoordinate = Vector2f(hit.u, hit.v);
    out.collider = ColliderOf(hit.shape);
}

void NxToRaycastHit(const NxSweepQueryHit& hit, float sweptDistance, RaycastHit& out)
{
    out.point = FromNx(hit.point);
    out.normal = FromNx(hit.normal);
    out.faceID = hit.faceID;
    out.distance = hit.t * sweptDistance;
    out.barycentricCoordinate = Vector2f(0.0f, 0.0f);
    out.collider = ColliderOf(hit.hitShape);
}

Vector2f CalculateRaycastTexcoord(const Collider*, const Vector2f&, const Vector3f&, uint32_t, int)
{
    // Box, sphere and capsule colliders have no texture coordinates; mesh and
    // terrain colliders add theirs when they exist.
    return Vector2f(0.0f, 0.0f);
}
