#pragma once
// Scene ray queries of the 3D physics module. Null when the module is absent.
// The static helpers let an implementation reject a whole batch, or a single
// ray, against a set of boxes before it asks the kit.

#include "Runtime/Geometry/AABB.h"
#include <vector>

class Ray;

// What a ray hit: the point, the surface normal there, and the collider and
// its rigid body (the collider itself when it has none).
struct HitInfo
{
    Vector3f intersection = Vector3f(0, 0, 0);
    Vector3f normal = Vector3f(0, 0, 0);
    int colliderInstanceID = 0;
    int rigidBodyOrColliderInstanceID = 0;
};

// One ray of a batch, as the segment from `from` to `to`.
struct BatchedRaycast
{
    int userValue; // the caller's own; the box tests below never read it
    Vector3f from;
    Vector3f to;
};

// A ray of a batch that hit: its position in the batch and the hit.
struct BatchedRaycastResult
{
    BatchedRaycastResult(int i, const HitInfo& hit) : index(i), hitInfo(hit) {}
    int index;
    HitInfo hitInfo;
};

class IRaycast
{
public:
    virtual ~IRaycast() {}
    // Returns the number of results written.
    virtual int BatchIntersect(const std::vector<BatchedRaycast>& rays, std::vector<BatchedRaycastResult>& results, unsigned int layerMask, bool staticOnly) const = 0;
    virtual bool Raycast(const Ray& ray, float distance, int layerMask, HitInfo& outHit) = 0;

    // The smallest box holding every start and end point; empty for no rays.
    static MinMaxAABB ComputeBatchAABB(const std::vector<BatchedRaycast>& rays);
    // True at the first box the segment's box touches (faces included).
    static bool IntersectAny(const BatchedRaycast& ray, const AABB* boxes, unsigned long count);
    // The same for the segment from the ray's origin to origin + direction * distance.
    static bool IntersectAny(const Ray& ray, float distance, const AABB* boxes, unsigned long count);
};

// Null until the physics module installs its ray caster; not owned.
IRaycast* GetRaycastInterface();
void SetRaycastInterface(IRaycast* raycast);
