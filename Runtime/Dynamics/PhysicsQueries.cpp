// Queries of the main scene: rays, capsule sweeps, checks and overlaps.
#include "Runtime/Dynamics/PhysicsManager.h"

#include "External/PhysicsKit/NxScene.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Profiler/Profiler.h"

#include <cfloat>
#include <cmath>

namespace
{
// The size of the hit array on the stack of SweepCapsule and the limit passed to the kit for an
// all-hits sweep, so CapsuleCastAll yields at most 128 hits.
const int kMaxSweepHits = 128;

// Shared by Raycast and RaycastTest, whose times therefore add up under one profiler name.
static ProfilerInformation gRaycast("Physics.Raycast", kProfilerPhysics);
static ProfilerInformation gRaycastAll("Physics.RaycastAll", kProfilerPhysics);
static ProfilerInformation gCapsuleCast("Physics.CapsuleCast", kProfilerPhysics);
static ProfilerInformation gCapsuleCastAll("Physics.CapsuleCastAll", kProfilerPhysics);
static ProfilerInformation gCheckCapsule("Physics.CheckCapsule", kProfilerPhysics);
static ProfilerInformation gTestSphere("Physics.TestSphere", kProfilerPhysics);
static ProfilerInformation gOverlapSphere("Physics.OverlapSphere", kProfilerPhysics);

// The direction is passed on as the ray holds it; nothing is normalised here.
NxRay ToNxRay(const Ray& ray)
{
    return NxRay{ToNx(ray.GetOrigin()), ToNx(ray.GetDirection())};
}

// RaycastAll and CapsuleCastAll keep separate lists, so a result of one stays intact while the
// other is called.
std::vector<RaycastHit>& SharedRaycastAllHits()
{
    static std::vector<RaycastHit> hits;
    return hits;
}

std::vector<RaycastHit>& SharedCapsuleCastAllHits()
{
    static std::vector<RaycastHit> hits;
    return hits;
}

// Appends to a list that it does not own or clear: the caller empties the list first and keeps it
// alive during the query.
class RaycastCollector : public NxUserRaycastReport
{
public:
    explicit RaycastCollector(std::vector<RaycastHit>& hits) : m_Hits(hits) {}
    bool onHit(const NxRaycastHit& hit) override
    {
        // The element is made in the list and converted in place, which saves a copy of each hit.
        m_Hits.emplace_back();
        NxToRaycastHit(hit, m_Hits.back());
        // True asks the kit to go on with the next shape; false would end the query after the
        // first one.
        return true;
    }

private:
    std::vector<RaycastHit>& m_Hits;
};

// Filters what the overlap query reports: each shape is tested once more against the sphere
// itself, and shapes without a collider are dropped. Entries are per shape, so a collider that
// stands behind two reported shapes is listed twice.
class CollideShapesReport : public NxUserEntityReport<NxShape*>
{
public:
    CollideShapesReport(const NxSphere& sphere, std::vector<Collider*>& colliders) : m_Sphere(sphere), m_Colliders(colliders) {}
    bool onEvent(unsigned count, NxShape** shapes) override
    {
        // Counts from the present size, because the kit may deliver its shapes in several batches.
        m_Colliders.reserve(m_Colliders.size() + count);
        for (unsigned i = 0; i < count; ++i)
            if (shapes[i]->checkOverlapSphere(m_Sphere))
                if (Collider* collider = static_cast<Collider*>(shapes[i]->userData))
                    m_Colliders.push_back(collider);
        return true;
    }

private:
    NxSphere m_Sphere;
    std::vector<Collider*>& m_Colliders;
};

// Capsule sweeps: the kit's hits, converted, into `out`; the count.
int SweepCapsule(const Vector3f& p1, const Vector3f& p2, float radius, const Vector3f& direction, float distance, int mask, bool allHits,
                 std::vector<RaycastHit>& out)
{
    // Cleared before the scene is looked up, so that without a scene the caller sees an empty list
    // and not the hits of an earlier sweep.
    out.clear();
    NxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return 0;
    // Makes the distance finite, since it is multiplied into the direction below. An infinite
    // distance along (0, 0, 1) becomes the motion (0, 0, 1000000). The same length goes into the
    // conversion of the hits, so both must use this value and not the raw argument.
    const float swept = SweepQueryDistance(distance);
    NxSweepQueryHit hits[kMaxSweepHits];
    // A single-hit sweep leaves out the all-hits flag and offers room for one record; the flag and
    // the capacity below have to change together.
    const unsigned flags = NX_SF_STATICS | NX_SF_DYNAMICS | (allHits ? unsigned(NX_SF_ALL_HITS) : 0u);
    const int count = scene->linearCapsuleSweep(NxCapsule{ToNx(p1), ToNx(p2), radius}, ToNx(direction * swept), flags, hits,
                                                allHits ? kMaxSweepHits : 1, uint32_t(mask));
    out.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        NxToRaycastHit(hits[i], swept, out[size_t(i)]);
    return count;
}
} // namespace

// On a miss, or without a scene, `hit` keeps its old contents, so the result has to be tested
// before it is read.
bool PhysicsManager::Raycast(const Ray& ray, float distance, RaycastHit& hit, int mask)
{
    ProfilerScope sample(gRaycast);
    NxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return false;
    NxRaycastHit nxHit;
    // The cast keeps the bits of the mask: -1 becomes 0xFFFFFFFF, which selects all 32 layers.
    if (scene->raycastClosestShape(ToNxRay(ray), NX_ALL_SHAPES, nxHit, uint32_t(mask), RayQueryDistance(distance)) == nullptr)
        return false;
    NxToRaycastHit(nxHit, hit);
    return true;
}

// Asks whether anything is hit, not what is nearest, so the kit may stop at the first shape it
// finds.
bool PhysicsManager::RaycastTest(const Ray& ray, float distance, int mask)
{
    ProfilerScope sample(gRaycast);
    NxScene* scene = GetDynamicsScene();
    return scene != nullptr && scene->raycastAnyShape(ToNxRay(ray), NX_ALL_SHAPES, uint32_t(mask), RayQueryDistance(distance));
}

const std::vector<RaycastHit>& PhysicsManager::RaycastAll(const Ray& ray, float distance, int mask)
{
    ProfilerScope sample(gRaycastAll);
    std::vector<RaycastHit>& hits = SharedRaycastAllHits();
    hits.clear();
    if (NxScene* scene = GetDynamicsScene())
    {
        RaycastCollector collector(hits);
        scene->raycastAllShapes(ToNxRay(ray), collector, NX_ALL_SHAPES, uint32_t(mask), RayQueryDistance(distance));
    }
    return hits;
}

bool PhysicsManager::CapsuleCast(const Vector3f& p1, const Vector3f& p2, float radius, const Vector3f& direction, float distance,
                                 RaycastHit& hit, int mask)
{
    ProfilerScope sample(gCapsuleCast);
    // A local list, so a single cast does not overwrite the hits that CapsuleCastAll last handed
    // out.
    std::vector<RaycastHit> found;
    if (SweepCapsule(p1, p2, radius, direction, distance, mask, false, found) == 0)
        return false;
    hit = found[0];
    return true;
}

const std::vector<RaycastHit>& PhysicsManager::CapsuleCastAll(const Vector3f& p1, const Vector3f& p2, float radius, const Vector3f& direction,
                                                              float distance, int mask)
{
    ProfilerScope sample(gCapsuleCastAll);
    std::vector<RaycastHit>& hits = SharedCapsuleCastAllHits();
    SweepCapsule(p1, p2, radius, direction, distance, mask, true, hits);
    return hits;
}

// Without a scene nothing overlaps: the answer is false, as it is for SphereTest.
bool PhysicsManager::CapsuleTest(const Vector3f& p1, const Vector3f& p2, float radius, int mask)
{
    ProfilerScope sample(gCheckCapsule);
    NxScene* scene = GetDynamicsScene();
    return scene != nullptr && scene->checkOverlapCapsule(NxCapsule{ToNx(p1), ToNx(p2), radius}, NX_ALL_SHAPES, uint32_t(mask));
}

bool PhysicsManager::SphereTest(const Vector3f& centre, float radius, int mask)
{
    ProfilerScope sample(gTestSphere);
    NxScene* scene = GetDynamicsScene();
    return scene != nullptr && scene->checkOverlapSphere(NxSphere{ToNx(centre), radius}, NX_ALL_SHAPES, uint32_t(mask));
}

const std::vector<Collider*>& PhysicsManager::OverlapSphere(const Vector3f& centre, float radius, int mask)
{
    ProfilerScope sample(gOverlapSphere);
    m_OverlapResults.clear();
    if (NxScene* scene = GetDynamicsScene())
    {
        const NxSphere sphere{ToNx(centre), radius};
        CollideShapesReport report(sphere, m_OverlapResults);
        // The zero and the null say that no result array is offered; the shapes arrive through the
        // report object, which fills m_OverlapResults.
        scene->overlapSphereShapes(sphere, NX_ALL_SHAPES, 0, nullptr, &report, uint32_t(mask));
    }
    return m_OverlapResults;
}
