/*
 * Answers ray queries through the raycast interface, one ray at a time or in batches. A single ray
 * is passed to the physics manager. A batch is narrowed in steps: one box around all rays collects
 * candidate shapes, each ray is tested against their boxes, and only the survivors get an exact
 * ray cast under the lock. The nearest hit of each ray is appended to the caller's results.
 */
#include "Runtime/Dynamics/PhysXRaycast.h"

#include "External/PhysicsKit/NxScene.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Ray.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Padding for the boxes, so that a flat shape or a ray along an axis doesn't give a box of zero
// thickness.
const float kGrow = 1e-5f;
const int kMaxBatchShapes = 256;

PhysXRaycast* gRaycast = nullptr;

void FillHitInfo(const Vector3f& point, const Vector3f& normal, const Collider& collider, HitInfo& hit)
{
    hit.intersection = point;
    hit.normal = normal;
    hit.colliderInstanceID = collider.GetInstanceID();
    const Rigidbody* body = collider.GetRigidbody();
    // A collider without a body reports its own id here, so the field always names an object.
    hit.rigidBodyOrColliderInstanceID = body != nullptr ? body->GetInstanceID() : collider.GetInstanceID();
}
} // namespace

PhysXRaycast::PhysXRaycast()
{
    m_Semaphore.Create();
}

PhysXRaycast::~PhysXRaycast()
{
    m_Semaphore.Destroy();
}

void PhysXRaycast::InitializeClass()
{
    // A repeated call keeps the existing caster and just registers it again.
    if (gRaycast == nullptr)
        gRaycast = new PhysXRaycast();
    SetRaycastInterface(gRaycast);
}

void PhysXRaycast::CleanupClass()
{
    // Unregistered before the delete, so the interface never points at a destroyed caster; one
    // registered by other code is left in place.
    if (GetRaycastInterface() == gRaycast)
        SetRaycastInterface(nullptr);
    delete gRaycast;
    gRaycast = nullptr;
}

void PhysXRaycast::Lock() const
{
    // fetch_add returns the count before the call. Thread A sees 0 and goes on; thread B sees 1
    // and waits. A's Unlock then sees 2, which is more than 1, and signals B; B's own Unlock sees
    // 1 and signals nobody. The semaphore is thus touched only under contention. Each Lock needs
    // exactly one Unlock.
    if (m_Waiting.fetch_add(1, std::memory_order_acq_rel) != 0)
        m_Semaphore.WaitForSignal();
}

void PhysXRaycast::Unlock() const
{
    if (m_Waiting.fetch_sub(1, std::memory_order_acq_rel) > 1)
        m_Semaphore.Signal();
}

bool PhysXRaycast::Raycast(const Ray& ray, float distance, int layerMask, HitInfo& hit)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    RaycastHit found;
    if (manager == nullptr || !manager->Raycast(ray, distance, found, layerMask) || found.collider == nullptr)
        return false;
    FillHitInfo(found.point, found.normal, *found.collider, hit);
    return true;
}

int PhysXRaycast::BatchIntersect(const std::vector<BatchedRaycast>& rays, std::vector<BatchedRaycastResult>& results, unsigned int layerMask,
                                 bool staticOnly) const
{
    NxScene* scene = GetDynamicsScene();
    if (scene == nullptr || rays.empty())
        return 0;
    MinMaxAABB batch = ComputeBatchAABB(rays);
    const Vector3f grow(kGrow, kGrow, kGrow);
    const NxBounds3 box{ToNx(batch.GetMin() - grow), ToNx(batch.GetMax() + grow)};

    // Broad phase: the shapes whose boxes meet the batch's.
    std::vector<NxShape*> shapes(kMaxBatchShapes);
    const int count = scene->overlapAABBShapes(box, staticOnly ? NX_STATIC_SHAPES : NX_ALL_SHAPES, kMaxBatchShapes, shapes.data(), layerMask);
    if (count == 0)
        return 0;
    std::vector<AABB> boxes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        NxBounds3 bounds;
        shapes[size_t(i)]->getWorldBounds(bounds);
        const Vector3f min = FromNx(bounds.min), max = FromNx(bounds.max);
        boxes[size_t(i)] = AABB((min + max) * 0.5f, (max - min) * 0.5f + grow);
    }

    // The results may already hold entries from earlier calls, so the return value counts only
    // what is added here.
    const int before = int(results.size());
    for (size_t r = 0; r < rays.size(); ++r)
    {
        const BatchedRaycast& ray = rays[r];
        if (!IntersectAny(ray, boxes.data(), boxes.size()))
            continue;
        // In double: a far ray's length and squared distances overflow in float.
        const double dx = double(ray.to.x) - ray.from.x, dy = double(ray.to.y) - ray.from.y, dz = double(ray.to.z) - ray.from.z;
        const double wideLength = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Skips rays with no usable direction, before the division below. The negated test also
        // rejects a NaN length.
        if (!(wideLength > 1e-6) || !std::isfinite(wideLength))
            continue;
        const Vector3f direction(float(dx / wideLength), float(dy / wideLength), float(dz / wideLength));
        const float length = float(std::min(wideLength, double(std::numeric_limits<float>::max())));
        // The segment's box as centre and half extents. From (0, 0, 0) to (10, 0, 0), half is (5,
        // 0, 0), so the box is centred at x = 5 and reaches 5 to both sides plus the padding.
        const Vector3f half(float(dx * 0.5), float(dy * 0.5), float(dz * 0.5));
        const AABB segment(ray.from + half, Abs(half) + grow);

        // Narrow phase: each candidate shape's own ray cast.
        double best = std::numeric_limits<double>::infinity();
        HitInfo hit;
        for (int i = 0; i < count; ++i)
        {
            if (!IntersectAABBAABBInclusive(segment, boxes[size_t(i)]))
                continue;
            const NxShape& shape = *shapes[size_t(i)];
            const Collider* collider = static_cast<const Collider*>(shape.userData);
            // Tested before the lock is taken, so triggers and shapes without a collider cost no
            // waiting.
            if (collider == nullptr || collider->GetIsTrigger())
                continue;
            NxRaycastHit nxHit;
            Lock();
            const bool touched = shape.raycast(NxRay{ToNx(ray.from), ToNx(direction)}, length, 0xFFFFFFFFu, nxHit, false);
            Unlock();
            if (!touched)
                continue;
            const NxVec3& at = nxHit.worldImpact;
            const double hx = double(at.x) - ray.from.x, hy = double(at.y) - ray.from.y, hz = double(at.z) - ray.from.z;
            // Squared distances suffice for comparing. A hit 1e20 away squares to 1e40, beyond
            // float's range of about 3.4e38 but fine in double. On a tie the earlier shape wins.
            const double squared = hx * hx + hy * hy + hz * hz;
            if (squared < best)
            {
                best = squared;
                FillHitInfo(FromNx(nxHit.worldImpact), FromNx(nxHit.worldNormal), *collider, hit);
            }
        }
        // best still infinite means no hit. Such a ray adds no result, so results must be matched
        // to rays by the stored index r, not by position.
        if (best < std::numeric_limits<double>::infinity())
            results.emplace_back(int(r), hit);
    }
    return int(results.size()) - before;
}
