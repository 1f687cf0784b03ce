#pragma once
// The physics module's ray caster for flares, particles and other users that
// do not link physics (GetRaycastInterface). Batches may run on job threads
// at once: the broad phase only reads the broadphase's boxes, and each
// shape's own ray cast is taken under a light lock (a counter and a
// semaphore), since Bullet's ray casts are not re-entrant in this build.

#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Threads/PlatformSemaphore.h"

#include <atomic>

class PhysXRaycast : public IRaycast
{
public:
    PhysXRaycast();
    ~PhysXRaycast() override;

    // The closest hit of the whole scene, main thread only.
    bool Raycast(const Ray& ray, float distance, int layerMask, HitInfo& hit) override;
    // Each ray's closest hit on a non-trigger collider; the number of results.
    int BatchIntersect(const std::vector<BatchedRaycast>& rays, std::vector<BatchedRaycastResult>& results, unsigned int layerMask,
                       bool staticOnly) const override;

    static void InitializeClass();
    static void CleanupClass();

private:
    void Lock() const;
    void Unlock() const;

    mutable std::atomic<int> m_Waiting{0};
    mutable PlatformSemaphore m_Semaphore;
};
