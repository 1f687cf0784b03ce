#pragma once
// The hit record of every 3D query and sweep. The script-side value has the
// same fields in the same order, with an object reference for the collider.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class Collider;
struct NxRaycastHit;
struct NxSweepQueryHit;

struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    uint32_t faceID = 0;
    float distance = 0.0f;
    Vector2f barycentricCoordinate;
    Collider* collider = nullptr;
};

// Query distances: +infinity is the largest float for rays and 1,000,000
// for sweeps, as is any longer finite sweep.
float RayQueryDistance(float distance);
float SweepQueryDistance(float distance);

// A kit ray hit: every field copied.
void NxToRaycastHit(const NxRaycastHit& hit, RaycastHit& out);
// A kit sweep hit: the distance is the fraction of the swept distance, the
// barycentric coordinate (0, 0).
void NxToRaycastHit(const NxSweepQueryHit& hit, float sweptDistance, RaycastHit& out);

// The texture coordinate at a hit of the collider; (0, 0) where the collider
// has no surface coordinates (primitives).
Vector2f CalculateRaycastTexcoord(const Collider* collider, const Vector2f& barycentric, const Vector3f& point, uint32_t faceID, int channel);

// The terrain collider's texture coordinate of a point (its library lies
// above this one and installs it).
typedef Vector2f TerrainTexcoordFunction(const Collider& terrainCollider, const Vector3f& point);
void SetTerrainTexcoordHook(TerrainTexcoordFunction* hook);
