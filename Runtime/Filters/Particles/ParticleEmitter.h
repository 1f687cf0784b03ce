#pragma once
// The base of the legacy particle emitters. An emitter owns the particles of
// its game object: once per frame (UpdateAllParticleSystems, from the player
// loop) every active emitter emits by time, then hands its particles and the
// shared info to the game object's ParticleAnimator and WorldParticleCollider,
// in that order, and asks its ParticleRenderer to refresh. Where a new
// particle starts is the subclass's business (SetupParticles).
//
// Emitters are in the active list while their game object is active,
// whatever their enabled or emit flags; an emitter updates only while
// enabled. No emitter ever holds more than kMaxParticleCount particles.
// Main thread only.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Containers/IntrusiveList.h"
#include "Runtime/Filters/Particles/ParticleStruct.h"

#include <cstdint>

class Matrix3x3f;
class Rand;

class ParticleEmitter : public Tovix::Component
{
    REGISTER_DERIVED_ABSTRACT_CLASS(ParticleEmitter, Tovix::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;

    // Fills particles firstIndex ... end of the array, already added and
    // zero-filled. rotation: the emitter's world rotation in world space,
    // identity in local space.
    virtual void SetupParticles(ParticleArray& particles, const Vector3f& velocityOffset, const Matrix3x3f& rotation,
                                int firstIndex) = 0;

    // Every active emitter, in the order they joined, with the frame's delta
    // time; nothing when that is below 0.0001.
    static void UpdateAllParticleSystems();
    // One emitter's frame (a script's Simulate).
    void UpdateParticleSystem(float deltaTime);
    void TimedEmit(float deltaTime);
    // Appends up to count particles (none for a count of 0 or less) through
    // SetupParticles, never beyond kMaxParticleCount.
    void Emit(int64_t count, float invDeltaTime);
    // Appends one given particle (angles in degrees); ignored at the cap.
    void Emit(const Vector3f& position, const Vector3f& velocity, float size, float energy, const ColorRGBA32& color,
              float rotation, float angularVelocity);
    void ClearParticles();
    // Copies particles first ... first + count - 1 out; out of range logs an
    // error and copies nothing.
    void ReadParticles(SimpleParticle* destination, int first, int count) const;
    // Replaces every particle; those with energy 0 or less are dropped, more
    // than kMaxParticleCount logs an error and keeps the first ones.
    void WriteParticles(const SimpleParticle* source, int count);

    void SetEmit(bool emit);
    bool IsEmitting() const { return m_Emit; }
    void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    void ResetEmitterPos();
    void CalcOffsets(Vector3f& velocityOffset, Matrix3x3f& rotation, float invDeltaTime);
    void InitParticleEnergy(Rand& rand, Particle& particle, float deltaTime) const;
    // Links at the end of the active list when active and not linked; unlinks
    // when not active.
    void UpdateManagerState(bool active);
    bool IsInActiveList() const { return m_EmittersListNode.IsInList(); }

    ParticleArray& GetParticles() { return m_Particles; }
    const ParticleArray& GetParticles() const { return m_Particles; }
    int GetParticleCount() const { return int(m_Particles.size()); }
    PrivateParticleInfo& GetPrivateInfo() { return m_PrivateInfo; }
    const PrivateParticleInfo& GetPrivateInfo() const { return m_PrivateInfo; }

    // Script properties write these directly; sizes, energies, emission
    // counts and the random angular velocity are kept at 0 or above.
    float GetMinSize() const { return m_MinSize; }
    void SetMinSize(float value) { m_MinSize = NonNegative(value); }
    float GetMaxSize() const { return m_MaxSize; }
    void SetMaxSize(float value) { m_MaxSize = NonNegative(value); }
    float GetMinEnergy() const { return m_MinEnergy; }
    void SetMinEnergy(float value) { m_MinEnergy = NonNegative(value); }
    float GetMaxEnergy() const { return m_MaxEnergy; }
    void SetMaxEnergy(float value) { m_MaxEnergy = NonNegative(value); }
    float GetMinEmission() const { return m_MinEmission; }
    void SetMinEmission(float value) { m_MinEmission = NonNegative(value); }
    float GetMaxEmission() const { return m_MaxEmission; }
    void SetMaxEmission(float value) { m_MaxEmission = NonNegative(value); }
    float GetEmitterVelocityScale() const { return m_EmitterVelocityScale; }
    void SetEmitterVelocityScale(float value) { m_EmitterVelocityScale = value; }
    const Vector3f& GetWorldVelocity() const { return m_WorldVelocity; }
    void SetWorldVelocity(const Vector3f& value) { m_WorldVelocity = value; }
    const Vector3f& GetLocalVelocity() const { return m_LocalVelocity; }
    void SetLocalVelocity(const Vector3f& value) { m_LocalVelocity = value; }
    const Vector3f& GetRndVelocity() const { return m_RndVelocity; }
    void SetRndVelocity(const Vector3f& value) { m_RndVelocity = value; }
    const Vector3f& GetTangentVelocity() const { return m_TangentVelocity; }
    void SetTangentVelocity(const Vector3f& value) { m_TangentVelocity = value; }
    float GetAngularVelocity() const { return m_AngularVelocity; }
    void SetAngularVelocity(float value) { m_AngularVelocity = value; }
    float GetRndAngularVelocity() const { return m_RndAngularVelocity; }
    void SetRndAngularVelocity(float value) { m_RndAngularVelocity = NonNegative(value); }
    bool GetRndRotation() const { return m_RndRotation; }
    void SetRndRotation(bool value) { m_RndRotation = value; }
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    void SetUseWorldSpace(bool value) { m_UseWorldSpace = value; }
    bool GetOneShot() const { return m_OneShot; }
    void SetOneShot(bool value) { m_OneShot = value; }
    float GetEmissionRemainder() const { return m_EmittingRemainder; }

protected:
    // The shared part of a new particle's start: the spread along the
    // emitter's path this frame (two draws after the energy draw is made by
    // the caller), for both subclasses.
    Vector3f EmitterPathPosition(Rand& rand, const Vector3f& velocityOffset, float deltaTime) const;
    // The random start velocity inside an ellipsoid of rndVelocity (three draws).
    Vector3f RandomVelocity(Rand& rand) const;
    // The start rotation and angular velocity (one draw each when in use).
    void SetupRotation(Rand& rand, Particle& particle) const;

    Vector3f m_PreviousEmitterPos;
    Vector3f m_EmitterPos;

private:
    static float NonNegative(float value) { return value > 0.0f ? value : 0.0f; }
    bool IsGameObjectActive() const;
    void RepairStoredSettings();

    bool m_Enabled = true;
    bool m_Emit = true;
    float m_MinSize = 0.1f;
    float m_MaxSize = 0.1f;
    float m_MinEnergy = 3.0f;
    float m_MaxEnergy = 3.0f;
    float m_MinEmission = 50.0f;
    float m_MaxEmission = 50.0f;
    Vector3f m_WorldVelocity;
    Vector3f m_LocalVelocity;
    Vector3f m_RndVelocity;
    float m_EmitterVelocityScale = 0.05f;
    Vector3f m_TangentVelocity;
    float m_AngularVelocity = 0.0f;
    float m_RndAngularVelocity = 0.0f;
    bool m_RndRotation = false;
    bool m_UseWorldSpace = true;
    bool m_OneShot = false;

    float m_EmittingRemainder = 0.0f;
    bool m_FirstFrame = true; // the next Emit resets both emitter positions first
    ParticleArray m_Particles;
    PrivateParticleInfo m_PrivateInfo;
    ListNode<ParticleEmitter> m_EmittersListNode;
};

void ResetRandSeedForEmitter();
