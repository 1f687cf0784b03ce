#pragma once
// The module every system has and cannot switch off: the start values of new
// particles (lifetime, size, rotation, colour, position and direction at the
// emitter, seed), the start speed and velocity inheritance that the update
// applies after it, gravity, and the clearing of the per-step accumulators.
// Its generator is the system's main random sequence.

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCommon.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rand.h"
#include "Runtime/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

class ParticleSystem;
class ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

class InitialModule : public ParticleSystemModule
{
public:
    // The offset of the start-speed random factor (the update multiplies the
    // start speed in after the shape module).
    static constexpr uint32_t kStartSpeedRandomOffset = 0x96AA4DE3u;
    // The longest a particle lives, whatever the lifetime curve's keys: the
    // prewarm and the culled catch-up step through that much time.
    static constexpr float kMaxLifetime = 100000.0f;

    InitialModule();

    // Seeds the generator: the stored seed, or the next global seed for 0.
    void AwakeFromLoad(ParticleSystem* system, const ParticleSystemReadOnlyState& readOnlyState);
    void ResetSeed(const ParticleSystemReadOnlyState& readOnlyState);

    // Start values of particles fromIndex..count-1 at playback time t, at the
    // emitter (M's translation) moving along M's z column.
    void Start(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, ParticleSystemParticles& particles,
               const Matrix4x4f& matrix, size_t fromIndex, float t);
    // Gravity for the step, then the animated velocity and rotational speed
    // of particles fromIndex..toIndex-1 cleared for the modules that follow.
    void Update(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, ParticleSystemParticles& particles,
                size_t fromIndex, size_t toIndex, float dt) const;
    // Appends the particles of one recorded emission that are still alive.
    void GenerateProcedural(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state,
                            ParticleSystemParticles& particles, const ParticleSystemEmitReplay& emit);
    // The frame's physics gravity (zero without physics) times the modifier,
    // turned into the local frame for a system that moves with its transform.
    Vector3f GetGravity(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state) const;

    Rand& GetRandom() { return m_Random; }

    // Lifetime scalar into [0.05, 100000], size scalar at least 0 (curves
    // rebuilt), particle limit at least 0; not a number takes the lower bound.
    // Gravity modifier and velocity inheritance within +-kMaxParticleSetting,
    // NaN as 0.
    void CheckConsistency();

    MinMaxCurve& GetLifeTimeCurve() { return m_Lifetime; }
    const MinMaxCurve& GetLifeTimeCurve() const { return m_Lifetime; }
    MinMaxCurve& GetSpeedCurve() { return m_Speed; }
    const MinMaxCurve& GetSpeedCurve() const { return m_Speed; }
    MinMaxGradient& GetColor() { return m_Color; }
    const MinMaxGradient& GetColor() const { return m_Color; }
    MinMaxCurve& GetSizeCurve() { return m_Size; }
    const MinMaxCurve& GetSizeCurve() const { return m_Size; }
    MinMaxCurve& GetRotationCurve() { return m_Rotation; }
    const MinMaxCurve& GetRotationCurve() const { return m_Rotation; }
    float GetGravityModifier() const { return m_GravityModifier; }
    void SetGravityModifier(float value) { m_GravityModifier = value; }
    float GetInheritVelocity() const { return m_InheritVelocity; }
    void SetInheritVelocity(float value) { m_InheritVelocity = value; }
    int GetMaxNumParticles() const { return m_MaxNumParticles; }
    void SetMaxNumParticles(int value) { m_MaxNumParticles = value; }

    // The base (always written as enabled), "startLifetime", "startSpeed",
    // "startColor", "startSize", "startRotation", "gravityModifier",
    // "inheritVelocity", "maxNumParticles".
    static const char* GetTypeString() { return "InitialModule"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    // The start values of one particle from one draw of the generator.
    struct StartValues
    {
        ColorRGBA32 color;
        float size, lifetime, rotation;
    };
    StartValues DrawStartValues(float normalizedTime);
    void StoreParticle(ParticleSystemParticles& particles, size_t i, const Matrix4x4f& matrix, const StartValues& values,
                       float lifetime, float startLifetime);

    MinMaxCurve m_Lifetime;
    MinMaxCurve m_Speed;
    MinMaxGradient m_Color;
    MinMaxCurve m_Size;
    MinMaxCurve m_Rotation;
    float m_GravityModifier;
    float m_InheritVelocity;
    int m_MaxNumParticles;
    Rand m_Random;
};

template<class TransferFunction>
void InitialModule::Transfer(TransferFunction& transfer)
{
    enabled = true;
    ParticleSystemModule::Transfer(transfer);
    if constexpr (IsReferenceRemapTransfer<TransferFunction>())
        return;
    transfer.Transfer(m_Lifetime, "startLifetime");
    transfer.Transfer(m_Speed, "startSpeed");
    transfer.Transfer(m_Color, "startColor");
    transfer.Transfer(m_Size, "startSize");
    transfer.Transfer(m_Rotation, "startRotation");
    transfer.Transfer(m_GravityModifier, "gravityModifier");
    transfer.Transfer(m_InheritVelocity, "inheritVelocity");
    transfer.Transfer(m_MaxNumParticles, "maxNumParticles");
}
