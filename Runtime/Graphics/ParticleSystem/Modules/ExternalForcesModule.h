#pragma once
// The scene's wind zones acting on particles: a directional zone pushes every
// particle along its direction, a spherical one pushes outward from its
// centre and fades to nothing at its radius. The zones are cached for the
// frame on the main thread; the jobs only read the cache.

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Math/Vector3.h"

#include <cstddef>

class ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

// One active wind zone as the particles read it: its transform's world
// position and z axis, and its stored "m_Mode", "m_Radius", "m_WindMain",
// "m_WindPulseMagnitude" and "m_WindPulseFrequency".
struct ParticleSystemWindZone
{
    Vector3f position;
    Vector3f direction;
    int mode; // 0 directional, 1 spherical
    float radius;
    float windMain;
    float windPulseMagnitude;
    float windPulseFrequency;
};

// The scene's active wind zones in list order: writes the first
// min(count, capacity) into zones and returns the count. Installed at
// start-up by the side that owns the wind zones (main thread); without one
// the scene has no wind.
typedef size_t (*WindZoneSourceFunction)(ParticleSystemWindZone* zones, size_t capacity);
void SetWindZoneSource(WindZoneSourceFunction function);

// One zone of the frame's cache (the state's cachedForces).
struct ParticleSystemExternalCachedForce
{
    Vector3f position;  // world space
    Vector3f direction; // the zone transform's z axis
    int forceType;      // the zone's mode
    float radius;
    float forceMain;    // the pulsing strength at the frame's time
    float unused;       // keeps the record at 40 bytes
};
static_assert(sizeof(ParticleSystemExternalCachedForce) == 40, "40 bytes per cached zone");

enum { kWindZoneDirectional = 0, kWindZoneSpherical = 1 };

class ExternalForcesModule : public ParticleSystemModule
{
public:
    ExternalForcesModule();

    // Main thread, before the system's job: caches the scene's zones in the
    // state, from the temporary allocator.
    void AllocateAndCache(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state);
    void Update(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, ParticleSystemParticles& particles,
                size_t fromIndex, size_t toIndex, float dt) const;
    // Main thread, after the jobs.
    static void FreeCache(ParticleSystemState& state);

    float GetMultiplier() const { return m_Multiplier; }
    void SetMultiplier(float value) { m_Multiplier = value; }
    // The stored multiplier within +-kMaxParticleSetting; NaN takes 1.
    void CheckConsistency();

    // The base, "multiplier".
    static const char* GetTypeString() { return "ExternalForcesModule"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    float m_Multiplier;
};

// velocity += unit(centre - position) * strength * (1 - q^2) * dt, with q the
// distance over the radius clamped to [0, 1]; a particle at the centre gets
// no push, and a zone whose radius is not above 0 pushes nothing.
void ApplyRadialForce(ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex, const Vector3f& center, float radius,
                      float strength, float dt);
// velocity += direction * strength * dt.
void ApplyDirectionalForce(ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex, const Vector3f& direction, float strength,
                           float dt);

template<class TransferFunction>
void ExternalForcesModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    if constexpr (IsReferenceRemapTransfer<TransferFunction>())
        return;
    transfer.Transfer(m_Multiplier, "multiplier");
}
