/*
 * Moves particles out of the surfaces they hit during one step and bounces them. Update runs it in
 * two passes: detection fills one CollisionRecord per particle, from the cached planes, from ray
 * casts or from planes remembered in the spatial cache, and PerformPlaneCollisions then resolves
 * the records and removes the particles that die. Plane mode reads the planes that
 * AllocateAndCache left in the state, so that call has to come before Update and FreeCache after
 * it. The state also carries the ray budget and the next particle to trace, which lets the share
 * of cast rays roll on from update to update.
 */
#include "Runtime/Graphics/ParticleSystem/Component/CollisionModule.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemSubEmitterData.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemUtils.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Interfaces/IRaycast.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Marks a record without a surface. It is compared with == and so has to be stored unchanged.
const float kNoCollision = std::numeric_limits<float>::max();
// World hit points are lifted this far along the normal, so the particle is put just outside the
// surface and not exactly on it.
const float kWorldSurfaceOffset = 1e-5f;
const float kMinParticleRadius = 0.01f;
const float kCollisionEmitDeltaTime = 1e-4f;
const float kCollisionEmitLength = 1.0f;

// A value that is not a number fails v > lo and gives lo, which a plain min and max pair would not
// promise.
float ClampOrLow(float v, float lo, float hi)
{
    return v > lo ? std::min(v, hi) : lo;
}

// One particle's collision of this update.
struct CollisionRecord
{
    // Left unset by Clear, so it may be read only when distance differs from kNoCollision.
    Vector3f normal;
    float distance; // kNoCollision: none
    // Set for rays cast over the particle's exact step. The response then takes the hit as it is,
    // while a plane found by a longer ray or in the cache still has to be crossed within this
    // step.
    bool directHit;
    // Stays 0 for the plane mode, which keeps those collisions from recording events. World
    // records start at -1.
    int colliderInstanceID;
    int rigidBodyOrColliderInstanceID;

    void Clear(bool direct, int ids)
    {
        distance = kNoCollision;
        directHit = direct;
        colliderInstanceID = rigidBodyOrColliderInstanceID = ids;
    }
};

// The module's settings turned into the form the inner loops use, fixed for the length of one
// Update.
struct CollisionParameters
{
    float bounceFactor;     // 1 - bounce
    float energyLoss;
    float minKillSpeedSqr;
    float radius;
    float dampingFactor;    // 1 - dampen
    PlaneColliderCache_dense_hashmap* cache; // quality 1 and above
    IRaycast* raycaster;
    int rayBudget;
    size_t firstRayParticle;
    float voxelSize;
};

// Tells Update whether there is anything to resolve; raysCast is also what gets charged to the ray
// budget.
struct CollisionCounters
{
    size_t raysCast = 0;
    size_t fromCache = 0;
    size_t planeContacts = 0;
};

// Scratch records of one update: the temporary stack for small counts.
class CollisionRecords
{
public:
    // The memory is not initialised: a record has to be cleared by a detection pass before it is
    // read. A count of 0 still asks for one record, so the request is never for zero bytes.
    explicit CollisionRecords(size_t count)
        : m_Records(static_cast<CollisionRecord*>(TOVIX_MALLOC_ALIGNED(kMemTempAlloc, std::max<size_t>(count, 1) * sizeof(CollisionRecord), 16)))
    {
    }
    ~CollisionRecords() { TOVIX_FREE(kMemTempAlloc, m_Records); }
    // The destructor frees the block, so a copy would free it twice.
    CollisionRecords(const CollisionRecords&) = delete;
    CollisionRecords& operator=(const CollisionRecords&) = delete;
    CollisionRecord& operator[](size_t i) { return m_Records[i]; }

private:
    CollisionRecord* m_Records;
};

// The velocity the particle really moves with, the animated part included. The response has to
// take that part off again before it stores a new velocity.
Vector3f ParticleVelocity(const ParticleSystemParticles& particles, size_t i)
{
    return particles.velocity[i] + particles.animatedVelocity[i];
}

// Takes the first cached plane whose signed distance to the particle is at most the radius, which
// includes particles already behind it. In a corner where planes 0 and 2 both touch, plane 0 is
// handled and plane 2 has to wait for a later update.
void PlaneCollision(const ParticleSystemState& state, const ParticleSystemParticles& particles, size_t fromIndex, const CollisionParameters& params,
                    CollisionRecords& records, CollisionCounters& counters)
{
    const size_t count = particles.array_size();
    for (size_t i = fromIndex; i < count; ++i)
    {
        CollisionRecord& record = records[i];
        record.Clear(false, 0);
        for (int p = 0; p < state.numCachedCollisionPlanes; ++p)
        {
            const Plane& plane = state.cachedCollisionPlanes[p];
            if (plane.GetDistanceToPoint(particles.position[i]) <= params.radius)
            {
                record.normal = plane.normal;
                record.distance = plane.distance;
                ++counters.planeContacts;
                break;
            }
        }
    }
}

// Looks up planes for particles that get no ray this update. The particles have already moved, so
// the start of the step is rebuilt as position minus velocity times dt. The lookup ray is in world
// space, while the plane that comes back is in simulation space, just as WorldCollision stored it.
void ReadCache(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, const ParticleSystemParticles& particles,
               size_t first, size_t last, float dt, const CollisionParameters& params, CollisionRecords& records)
{
    for (size_t i = first; i < last; ++i)
    {
        CollisionRecord& record = records[i];
        // A cached plane has no edges and may lie beyond this step, so the record is not a direct
        // hit and the response checks the crossing.
        record.Clear(false, -1);
        Vector3f to = particles.position[i];
        Vector3f from = to - ParticleVelocity(particles, i) * dt;
        if (readOnlyState.useLocalSpace)
        {
            from = state.localToWorld.MultiplyPoint3(from);
            to = state.localToWorld.MultiplyPoint3(to);
        }
        Plane plane;
        int colliderID = 0, bodyID = 0;
        if (params.cache->Find(from, to - from, plane, colliderID, bodyID, params.voxelSize))
        {
            record.normal = plane.normal;
            record.distance = plane.distance;
            record.colliderInstanceID = colliderID;
            record.rigidBodyOrColliderInstanceID = bodyID;
        }
    }
}

// Splits the particles into a window that gets rays and the rest, which use the cache. With 100
// particles, fromIndex 0, a first ray particle of 30 and a budget of 20, rays go to 30..49 and the
// other 80 are looked up. Without a cache the window covers everything from fromIndex on and the
// budget is not consulted.
void WorldCollision(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, const ParticleSystemParticles& particles,
                    size_t fromIndex, uint32_t layerMask, float dt, const CollisionParameters& params, CollisionRecords& records,
                    CollisionCounters& counters)
{
    const size_t count = particles.array_size();
    const bool useCache = params.cache != nullptr;
    size_t start = fromIndex, end = count;
    if (useCache)
    {
        start = std::min(params.firstRayParticle, count);
        end = std::min(count, start + size_t(std::max(params.rayBudget, 0)));
    }
    counters.raysCast = end - start;
    counters.fromCache = (start - fromIndex) + (count - end);

    std::vector<BatchedRaycast> rays;
    rays.reserve(end - start);
    // With a voxel size of 0.5 the rays are 2 units long, whatever the particle's speed. They find
    // planes ahead of the particle, ready for the step that reaches them.
    const float cachedRayLength = std::max(4.0f * params.voxelSize, params.voxelSize);
    for (size_t i = start; i < end; ++i)
    {
        records[i].Clear(!useCache, -1);
        const Vector3f position = particles.position[i];
        Vector3f from = position - ParticleVelocity(particles, i) * dt;
        Vector3f to = position;
        // A particle that did not move has no direction to normalise, so its ray is left with zero
        // length.
        if (useCache)
            to = position == from ? from : from + Normalize(position - from) * cachedRayLength;
        if (readOnlyState.useLocalSpace)
        {
            from = state.localToWorld.MultiplyPoint3(from);
            to = state.localToWorld.MultiplyPoint3(to);
        }
        // The ray carries its particle index, because hits refer to positions in the ray list:
        // with start at 30, ray 0 belongs to particle 30.
        rays.push_back({int(i), from, to});
    }

    std::vector<BatchedRaycastResult> hits;
    if (!rays.empty())
        params.raycaster->BatchIntersect(rays, hits, layerMask, useCache);
    for (const BatchedRaycastResult& hit : hits)
    {
        if (hit.index < 0 || size_t(hit.index) >= rays.size())
            continue;
        const BatchedRaycast& ray = rays[size_t(hit.index)];
        Vector3f point = hit.hitInfo.intersection;
        Vector3f normal = hit.hitInfo.normal;
        // Particle positions and the response are in simulation space, so the world hit is brought
        // back before the plane is built.
        if (readOnlyState.useLocalSpace)
        {
            point = state.worldToLocal.MultiplyPoint3(point);
            normal = state.worldToLocal.MultiplyVector3(normal);
        }
        CollisionRecord& record = records[size_t(ray.userValue)];
        record.normal = normal;
        // Planes are kept as Dot(normal, x) + distance = 0. A floor at y = 2 with normal (0, 1, 0)
        // gets distance -2, and a particle at y = 1.5 then measures -0.5, which is behind it.
        record.distance = -Dot(normal, point);
        record.colliderInstanceID = hit.hitInfo.colliderInstanceID;
        record.rigidBodyOrColliderInstanceID = hit.hitInfo.rigidBodyOrColliderInstanceID;
        // The particle's plane, keyed by the world-space ray.
        if (useCache)
            params.cache->Replace(ray.from, ray.to - ray.from, Plane(record.normal, record.distance), record.colliderInstanceID,
                                  record.rigidBodyOrColliderInstanceID, params.voxelSize);
    }

    // The lookups come after the casts so that they can already find the planes this update's rays
    // have just added.
    if (useCache)
    {
        ReadCache(readOnlyState, state, particles, fromIndex, start, dt, params, records);
        ReadCache(readOnlyState, state, particles, end, count, dt, params, records);
    }
}

// Bounces one particle at hitPoint. Position and velocity arrive as copies taken before the
// bounce, because the particle's own values are overwritten here while the event still needs the
// old velocity.
void CalculateCollisionResponse(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, ParticleSystemParticles& particles,
                                size_t i, const Vector3f& position, const Vector3f& velocity, const Vector3f& hitPoint, const Vector3f& normal,
                                const CollisionRecord& record, const CollisionParameters& params)
{
    const float a = params.dampingFactor;
    const float b = params.bounceFactor;
    // The part of the step that went past the hit point. It is reflected and scaled like the
    // velocity, so the particle ends the step where the bounce would have carried it.
    const Vector3f d = position - hitPoint;
    const Vector3f r = (d - normal * (2.0f * Dot(d, normal))) * a;
    particles.position[i] = hitPoint + r - normal * (b * Dot(r, normal));
    // Along the surface the speed is scaled by 1 - dampen, across it by (1 - dampen) * bounce with
    // the sign turned. With dampen 0.2, bounce 0.5 and normal (0, 1, 0), a velocity of (3, -4, 0)
    // mirrors and damps to (2.4, 3.2, 0) and ends as (2.4, 1.6, 0).
    const Vector3f u = (velocity - normal * (2.0f * Dot(velocity, normal))) * a;
    particles.velocity[i] = u - normal * (b * Dot(u, normal)) - particles.animatedVelocity[i];

    // Runs after the new position and velocity are stored, so the sub-emitters are given the
    // particle as it leaves the surface. Each one starts from a fresh emission state.
    for (int j = 0; j < state.numCollisionSubEmitters; ++j)
    {
        ParticleSystemEmissionState emission;
        RecordEmit(emission, state.collisionSubEmitterData[j], readOnlyState, state, particles, kParticleSystemSubTypeCollision, j, i, 0.0f,
                   kCollisionEmitDeltaTime, kCollisionEmitLength);
    }

    // The loss is a share of the start lifetime, not of what remains: 0.25 of a start lifetime of
    // 4 takes off 1 per collision. The caller removes the particle if this goes below 0.
    particles.lifetime[i] -= params.energyLoss * particles.startLifetime[i];

    if (particles.GetUsesCollisionEvents() && record.colliderInstanceID != 0)
    {
        // Events report the incoming velocity, in world space for both simulation spaces.
        Vector3f eventPoint = hitPoint, eventNormal = normal, eventVelocity = velocity;
        if (readOnlyState.useLocalSpace)
        {
            eventPoint = state.localToWorld.MultiplyPoint3(eventPoint);
            eventNormal = state.localToWorld.MultiplyVector3(eventNormal);
            eventVelocity = state.localToWorld.MultiplyVector3(eventVelocity);
        }
        particles.collisionEvents.AddEvent(
            ParticleCollisionEvent(eventPoint, eventNormal, eventVelocity, record.colliderInstanceID, record.rigidBodyOrColliderInstanceID));
    }
}

// Resolves the records and compacts the particles in the same loop. Records and particles share
// their index, so both have to be moved together when a particle is removed.
void PerformPlaneCollisions(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, ParticleSystemParticles& particles,
                            bool world, size_t fromIndex, float dt, const CollisionParameters& params, CollisionRecords& records)
{
    const float offset = world ? kWorldSurfaceOffset : params.radius;
    size_t count = particles.array_size();
    for (size_t i = fromIndex; i < count;)
    {
        const CollisionRecord record = records[i];
        if (record.distance == kNoCollision)
        {
            ++i;
            continue;
        }
        const Vector3f n = record.normal;
        const float distance = record.distance;
        const Vector3f p = particles.position[i];
        const Vector3f v = ParticleVelocity(particles, i);
        Vector3f hitPoint;
        if (world)
        {
            const Vector3f w = v * dt;
            const float k = Dot(n, w);
            // For a cached plane, a step along the surface or away from it is no collision.
            if (!record.directHit && k >= 0.0f)
            {
                ++i;
                continue;
            }
            // The fraction of the step at which the plane is crossed. From y = 1 with a step of -4
            // towards a floor at y = 0, this is -(0 + 1) / -4 = 0.25. The range test below is
            // written so that a t that is not a number is rejected too.
            float t = -(distance + Dot(n, p - w)) / k;
            if (!record.directHit && !(t >= 0.0f && t <= 1.0f))
            {
                ++i;
                continue;
            }
            // A grazing direct hit (the step along the surface) has no usable
            // crossing time: the particle is pushed out where it stands.
            if (record.directHit && (!(std::fabs(k) > 1e-6f * Magnitude(w)) || !std::isfinite(t)))
                t = 1.0f;
            hitPoint = (p - w) + w * t + n * offset;
        }
        else
        {
            const float h = Dot(n, p) + distance;
            const float k = Dot(n, v);
            if (h > offset || k == 0.0f)
            {
                ++i;
                continue;
            }
            // Runs the particle along its velocity to where its centre is one radius from the
            // plane. With radius 0.5, h = 0.1 and k = -2, t is -0.2: it goes back 0.2 time units.
            // A k of 0 has been skipped above, as it would divide by zero.
            const float t = -(h - offset) / k;
            hitPoint = p + v * t;
        }

        CalculateCollisionResponse(readOnlyState, state, particles, i, p, v, hitPoint, n, record, params);

        // Speeds are compared squared. With a minimum kill speed of 0 nothing can be below it, so
        // lifetime alone decides.
        if (particles.lifetime[i] < 0.0f || SqrMagnitude(ParticleVelocity(particles, i)) < params.minKillSpeedSqr)
        {
            // The last particle takes the freed place, so its record has to be copied there before
            // count drops. The index stays where it is, because the particle moved in has not been
            // resolved yet.
            records[i] = records[count - 1];
            KillParticle(readOnlyState, state, particles, i, count);
            continue;
        }
        ++i;
    }
    particles.array_resize(count);
}
} // namespace

// With dampen 0 and bounce 1 the default collision is a plain mirror reflection without loss.
CollisionModule::CollisionModule()
    : ParticleSystemModule(false), m_Type(kPlaneCollision), m_Dampen(0.0f), m_Bounce(1.0f), m_EnergyLossOnCollision(0.0f),
      m_MinKillSpeed(0.0f), m_ParticleRadius(0.01f), m_CollidesWith(0xFFFFFFFFu), m_Quality(kHighQuality), m_VoxelSize(0.5f),
      m_CollisionMessages(false)
{
}

void CollisionModule::SetPlane(int index, Transform* plane)
{
    if (index >= 0 && index < kMaxNumPrimitives)
        m_Primitives[index] = PPtr<Transform>(plane);
}

void CollisionModule::CheckConsistency()
{
    m_Dampen = ClampOrLow(m_Dampen, 0.0f, 1.0f);
    m_Bounce = ClampOrLow(m_Bounce, 0.0f, 2.0f);
    m_EnergyLossOnCollision = ClampOrLow(m_EnergyLossOnCollision, 0.0f, 1.0f);
    // There is no upper limit. The comparison is false for a value that is not a number, which
    // gives the minimum.
    m_ParticleRadius = m_ParticleRadius > kMinParticleRadius ? m_ParticleRadius : kMinParticleRadius;
}

// Packs the references that resolve without gaps, so a cached index need not be the slot index:
// planes in slots 0 and 3 become 0 and 1. With none resolved, the state keeps a null pointer and a
// count of 0, and the plane pass finds no contacts.
void CollisionModule::AllocateAndCache(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state)
{
    FreeCache(state);
    Transform* planes[kMaxNumPrimitives];
    int count = 0;
    for (const PPtr<Transform>& reference : m_Primitives)
        if (Transform* transform = reference)
            planes[count++] = transform;
    if (count == 0)
        return;
    const Matrix4x4f m = readOnlyState.useLocalSpace ? state.worldToLocal : Matrix4x4f::identity;
    Plane* cached = static_cast<Plane*>(TOVIX_MALLOC_ALIGNED(kMemTempAlloc, sizeof(Plane) * size_t(count), 16));
    for (int i = 0; i < count; ++i)
    {
        // The plane faces along the transform's y axis and passes through its position.
        const Vector3f normal = m.MultiplyVector3(planes[i]->TransformDirection(Vector3f::yAxis));
        const Vector3f point = m.MultiplyPoint3(planes[i]->GetPosition());
        float scale = 1.0f;
        const Vector3f unit = NormalizeRobust(normal, scale);
        // The distance is taken with the unnormalised normal and needs the same scale: a normal of
        // (0, 2, 0) through y = 3 has a dot product of 6, and a scale of 0.5 makes the distance
        // -3. The block is raw memory, hence the placement new.
        new (&cached[i]) Plane(unit, -Dot(normal, point) * scale);
    }
    state.cachedCollisionPlanes = cached;
    state.numCachedCollisionPlanes = count;
}

// Resets the pointer and the count, so calling it again does nothing.
void CollisionModule::FreeCache(ParticleSystemState& state)
{
    if (state.cachedCollisionPlanes != nullptr)
        TOVIX_FREE(kMemTempAlloc, state.cachedCollisionPlanes);
    state.cachedCollisionPlanes = nullptr;
    state.numCachedCollisionPlanes = 0;
}

void CollisionModule::Update(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, ParticleSystemParticles& particles,
                             size_t fromIndex, float dt)
{
    const size_t count = particles.array_size();
    if (fromIndex >= count)
        return;
    // Has to be set before the response runs, since that asks the particles whether to record
    // events.
    particles.SetUsesCollisionEvents(m_CollisionMessages);

    CollisionParameters params;
    params.bounceFactor = 1.0f - m_Bounce;
    params.energyLoss = m_EnergyLossOnCollision;
    params.minKillSpeedSqr = m_MinKillSpeed * m_MinKillSpeed;
    params.radius = m_ParticleRadius;
    params.dampingFactor = 1.0f - m_Dampen;
    params.cache = m_Quality >= kMediumQuality ? &m_ColliderCache : nullptr;
    params.raycaster = GetRaycastInterface();
    params.rayBudget = state.rayBudget;
    // Continues where the last window ended. An index past the end, or a negative one turned huge
    // by the cast, starts over at fromIndex.
    params.firstRayParticle = size_t(state.nextParticleToTrace) < count ? std::max(size_t(state.nextParticleToTrace), fromIndex) : fromIndex;
    params.voxelSize = m_VoxelSize;

    // Sized for all particles so that a record has its particle's index. Those below fromIndex are
    // neither written nor read.
    CollisionRecords records(count);
    CollisionCounters counters;
    const bool world = m_Type == kWorldCollision;
    if (!world)
        PlaneCollision(state, particles, fromIndex, params, records, counters);
    else if (params.raycaster != nullptr)
        WorldCollision(readOnlyState, state, particles, fromIndex, m_CollidesWith.m_Bits, dt, params, records, counters);

    // With a first particle of 10, a budget of 20 and 25 particles, 15 rays are cast, the next
    // index becomes 30 and 5 rays stay in the budget. As 30 is past the end, the next window
    // begins at fromIndex again.
    state.nextParticleToTrace = int(std::min<size_t>(params.firstRayParticle + size_t(std::max(params.rayBudget, 0)), size_t(INT32_MAX)));
    state.rayBudget = std::max(0, state.rayBudget - int(counters.raysCast));

    // Without a raycaster no record has been written, and this return keeps the uninitialised ones
    // from being resolved.
    if (counters.raysCast == 0 && counters.fromCache == 0 && counters.planeContacts == 0)
        return;
    PerformPlaneCollisions(readOnlyState, state, particles, world, fromIndex, dt, params, records);
    if (particles.GetUsesCollisionEvents())
        particles.collisionEvents.SortCollisionEventThreadArray();
}
