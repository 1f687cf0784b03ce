#pragma once
// Ages and moves the particles of the legacy emitter on its game object:
// counts their energy down and removes the dead ones, animates their colour
// through five keys, damps them, applies a constant and a random force and a
// turn of the velocity around an axis, moves and grows them, and rebuilds the
// shared bounds. It has no update of its own: the emitter calls it after
// emitting. It can destroy its game object once the effect has played
// (autodestruct). Randomness from gParticleAnimRand. Main thread only.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Filters/Particles/ParticleStruct.h"

class Object;

class ParticleAnimator : public Tovix::Component
{
    REGISTER_DERIVED_CLASS(ParticleAnimator, Tovix::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum { kColorKeys = 5 };
    enum AutodestructState
    {
        kAutodestructOff = 0,
        kAutodestructArmed = 1,
        kAutodestructParticlesExisted = 2
    };

    static void InitializeClass();
    static void CleanupClass();
    // How the game object is destroyed (the scene's delayed destruction);
    // installed by the player. Without it autodestruct destroys nothing.
    typedef void DestroyObjectFunction(Object* object, float delay);
    static void SetDestroyObjectFunction(DestroyObjectFunction* function);

    void UpdateAnimator(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime);
    // The per-particle step. A particle whose position, velocity, size or
    // rotation is no longer finite is removed; true when one was.
    bool UpdateParticles(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime) const;
    bool WillAutoDestructIfNoParticles(const PrivateParticleInfo& info) const;

    void GetColorAnimation(ColorRGBAf* colors) const;
    void SetColorAnimation(const ColorRGBAf* colors);

    bool GetDoesAnimateColor() const { return m_DoesAnimateColor; }
    void SetDoesAnimateColor(bool value) { m_DoesAnimateColor = value; }
    const Vector3f& GetWorldRotationAxis() const { return m_WorldRotationAxis; }
    void SetWorldRotationAxis(const Vector3f& value) { m_WorldRotationAxis = value; }
    const Vector3f& GetLocalRotationAxis() const { return m_LocalRotationAxis; }
    void SetLocalRotationAxis(const Vector3f& value) { m_LocalRotationAxis = value; }
    float GetSizeGrow() const { return m_SizeGrow; }
    void SetSizeGrow(float value) { m_SizeGrow = value; }
    const Vector3f& GetRndForce() const { return m_RndForce; }
    void SetRndForce(const Vector3f& value) { m_RndForce = value; }
    const Vector3f& GetForce() const { return m_Force; }
    void SetForce(const Vector3f& value) { m_Force = value; }
    // Stored as given; only stored data is clamped to 0 ... 1.
    float GetDamping() const { return m_Damping; }
    void SetDamping(float value) { m_Damping = value; }
    bool GetStopSimulation() const { return m_StopSimulation; }
    void SetStopSimulation(bool value) { m_StopSimulation = value; }
    bool GetAutodestruct() const { return m_Autodestruct != kAutodestructOff; }
    void SetAutodestruct(bool value) { m_Autodestruct = value ? kAutodestructArmed : kAutodestructOff; }
    int GetAutodestructState() const { return m_Autodestruct; }

    // The key index and blend of a particle's colour: q = energy * 4 / start
    // energy clamped to [0, 3.99999], not a number giving 0.
    static float ColorKeyPosition(float energy, float startEnergy);

private:
    bool m_DoesAnimateColor = true;
    ColorRGBA32 m_ColorAnimation[kColorKeys];
    Vector3f m_WorldRotationAxis;
    Vector3f m_LocalRotationAxis;
    float m_SizeGrow = 0.0f;
    Vector3f m_RndForce;
    Vector3f m_Force;
    float m_Damping = 1.0f;
    bool m_StopSimulation = false;
    int m_Autodestruct = kAutodestructOff;
    bool m_WarnedNonFinite = false; // not stored: a removed non-finite particle was reported
};

void ResetRandSeed();
