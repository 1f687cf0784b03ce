#pragma once
// The legacy emitter that starts particles at random points of an
// ellipsoidal shell around the emitter, spread along the path the emitter
// travelled in the frame. Randomness from gEllipsoidEmitterRand, ten draws a
// particle plus one each for random rotation and random angular velocity.

#include "Runtime/Filters/Particles/ParticleEmitter.h"

class EllipsoidParticleEmitter : public ParticleEmitter
{
    REGISTER_DERIVED_CLASS(EllipsoidParticleEmitter, ParticleEmitter)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass();
    static void CleanupClass();

    void SetupParticles(ParticleArray& particles, const Vector3f& velocityOffset, const Matrix3x3f& rotation,
                        int firstIndex) override;
    void SetupParticle(Particle& particle, const Vector3f& velocityOffset, const Matrix3x3f& rotation, float deltaTime);

    const Vector3f& GetEllipsoid() const { return m_Ellipsoid; }
    void SetEllipsoid(const Vector3f& ellipsoid) { m_Ellipsoid = ellipsoid; }
    float GetMinEmitterRange() const { return m_MinEmitterRange; }
    void SetMinEmitterRange(float range) { m_MinEmitterRange = range; }

private:
    Vector3f m_Ellipsoid = Vector3f(1.0f, 1.0f, 1.0f); // full extents along the local axes
    float m_MinEmitterRange = 0.0f; // inner radius as a share: 0 fills, 1 only the surface
};

void ResetEllipsoidEmitterRand();
