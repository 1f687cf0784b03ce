/*
 * Turns wind zones into velocity changes in two stages. AllocateAndCache asks the installed source
 * for the zones, reduces each zone's pulse to one strength for the frame and leaves the array in
 * the state. Update then walks that array for a range of particles, brings each zone into their
 * simulation space and runs the radial or directional loop. FreeCache has to wait until the last
 * Update reading the array is done.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/ExternalForcesModule.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemValueLimits.h"

#include <algorithm>
#include <cmath>

namespace
{
const double kPI = 3.14159265358979323846;
WindZoneSourceFunction gWindZoneSource = nullptr;

// The zone's main strength, pulsing at time tau (seconds times pi), within
// +-kMaxParticleSetting; NaN (none of a zone's finite settings gives it) is
// no push. In double, so that no finite frequency, magnitude or strength
// overflows: the cosines of a finite phase are finite.
float PulsingStrength(const ParticleSystemWindZone& zone, double tau)
{
    const double p = double(zone.windPulseFrequency) * tau;
    // The cosines sum to at most 3, so this factor peaks at about 1 plus the pulse magnitude. With
    // windMain 2, magnitude 0.5 and tau 0 it is 3 * 0.333 * 0.5 + 1 = 1.4995, a strength of 2.999.
    const double pulse = (std::cos(p) + std::cos(0.375 * p) + std::cos(0.05 * p)) * 0.333 * double(zone.windPulseMagnitude) + 1.0;
    return FiniteSettingOr(float(std::clamp(pulse * double(zone.windMain), -double(kMaxParticleSetting), double(kMaxParticleSetting))), 0.0f);
}
}

void SetWindZoneSource(WindZoneSourceFunction function)
{
    gWindZoneSource = function;
}

ExternalForcesModule::ExternalForcesModule() : ParticleSystemModule(false), m_Multiplier(1.0f)
{
}

void ExternalForcesModule::AllocateAndCache(const ParticleSystemReadOnlyState&, ParticleSystemState& state)
{
    // Releases a cache left by an earlier call and sets the count to 0, so the early return below
    // means no wind rather than stale zones.
    FreeCache(state);
    const size_t count = gWindZoneSource != nullptr ? gWindZoneSource(nullptr, 0) : 0;
    if (count == 0)
        return;
    // The cache first, the scratch above it: freeing the scratch pops the
    // temporary stack.
    auto* cache = static_cast<ParticleSystemExternalCachedForce*>(
        TOVIX_MALLOC_ALIGNED(kMemTempAlloc, count * sizeof(ParticleSystemExternalCachedForce), 16));
    auto* zones = static_cast<ParticleSystemWindZone*>(TOVIX_MALLOC_ALIGNED(kMemTempAlloc, count * sizeof(ParticleSystemWindZone), 16));
    // The source returns its full count even above the capacity, so the result is cut to what was
    // allocated. If the second call reports fewer zones, only those are cached.
    const size_t filled = std::min(gWindZoneSource(zones, count), count);
    const double tau = state.currentTime * kPI;
    for (size_t i = 0; i < filled; ++i)
    {
        ParticleSystemExternalCachedForce& force = cache[i];
        force.position = zones[i].position;
        force.direction = zones[i].direction;
        force.forceType = zones[i].mode;
        force.radius = zones[i].radius;
        force.forceMain = PulsingStrength(zones[i], tau);
        force.unused = 0.0f;
    }
    TOVIX_FREE(kMemTempAlloc, zones);
    state.cachedForces = cache;
    state.numCachedForces = int(filled);
}

void ExternalForcesModule::CheckConsistency()
{
    m_Multiplier = FiniteSettingOr(m_Multiplier, 1.0f);
}

void ExternalForcesModule::FreeCache(ParticleSystemState& state)
{
    // Tests the pointer, not the count: a cache with no filled entries still has to be released.
    if (state.cachedForces != nullptr)
        TOVIX_FREE(kMemTempAlloc, state.cachedForces);
    state.cachedForces = nullptr;
    state.numCachedForces = 0;
}

void ApplyRadialForce(ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex, const Vector3f& center, float radius,
                      float strength, float dt)
{
    // A zone without a radius reaches nothing; the fraction below would be
    // 0 / 0 for a particle at its centre.
    if (!(radius > 0.0f))
        return;
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        const Vector3f toCenter = center - particles.position[i];
        const float distance = Magnitude(toCenter);
        const Vector3f direction = distance > 1e-5f ? toCenter / distance : Vector3f::zero;
        // Without the clamp, q above 1 would reverse the push beyond the radius. At distance 2
        // with radius 4, q is 0.5 and the factor 0.75, so strength 8 over dt 0.5 changes the
        // velocity by 3.
        const float q = std::clamp(distance / radius, 0.0f, 1.0f);
        particles.velocity[i] += direction * strength * (1.0f - q * q) * dt;
    }
}

void ApplyDirectionalForce(ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex, const Vector3f& direction, float strength,
                           float dt)
{
    const Vector3f step = direction * strength * dt;
    for (size_t i = fromIndex; i < toIndex; ++i)
        particles.velocity[i] += step;
}

void ExternalForcesModule::Update(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state,
                                  ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex, float dt) const
{
    // Cached zones are in world space; particles simulated in local space need them through the
    // inverse of localToWorld.
    Matrix4x4f matrix = Matrix4x4f::identity;
    if (readOnlyState.useLocalSpace)
        InvertMatrix4x4_General3D(state.localToWorld.GetPtr(), matrix.GetPtr());
    const AABB bounds = MinMaxToAABB(state.minMaxAABB);
    for (int k = 0; k < state.numCachedForces; ++k)
    {
        const ParticleSystemExternalCachedForce& force = state.cachedForces[k];
        // Both factors lie within +-kMaxParticleSetting; so does their push.
        const float strength = FiniteSettingOr(force.forceMain * m_Multiplier, 0.0f);
        if (strength == 0.0f)
            continue;
        if (force.forceType == kWindZoneSpherical)
        {
            const Vector3f center = matrix.MultiplyPoint3(force.position);
            // The whole system is skipped when the sphere misses its bounds.
            if (IntersectAABBSphere(bounds, Sphere(center, force.radius)))
                ApplyRadialForce(particles, fromIndex, toIndex, center, force.radius, strength, dt);
        }
        else if (force.forceType == kWindZoneDirectional)
        {
            // The direction is not normalised again after the transform, so scale in the matrix
            // also scales the push.
            ApplyDirectionalForce(particles, fromIndex, toIndex, matrix.MultiplyVector3(force.direction), strength, dt);
        }
    }
}
