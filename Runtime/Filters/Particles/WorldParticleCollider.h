#pragma once
// Makes the particles of the legacy emitter on its game object bounce off the
// scene's 3D physics colliders, casting one ray per moving particle along the
// path it travelled in the frame. Main thread only.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Filters/Particles/ParticleStruct.h"

class WorldParticleCollider : public Tovix::Component
{
    REGISTER_DERIVED_CLASS(WorldParticleCollider, Tovix::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    void UpdateParticleCollider(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime);
};
