#pragma once
// Makes the particles of the legacy emitter on its game object bounce off the
// scene's 3D physics colliders: after the animator has moved them, one ray
// per moving particle along the path it travelled in the frame. A hit
// reflects and damps the velocity, puts the particle 0.51 of its size in
// front of the surface, costs it energy, may kill it, and may send
// "OnParticleCollision" to both game objects, once the walk over the
// particles is done. Without a 3D physics module it does nothing. Main
// thread only.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Filters/Particles/ParticleStruct.h"
#include "Runtime/Math/BitField.h"

class WorldParticleCollider : public Tovix::Component
{
    REGISTER_DERIVED_CLASS(WorldParticleCollider, Tovix::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    void Reset() override;
    void UpdateParticleCollider(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime);

    float GetBounceFactor() const { return m_BounceFactor; }
    void SetBounceFactor(float value) { m_BounceFactor = value; }
    float GetCollisionEnergyLoss() const { return m_CollisionEnergyLoss; }
    void SetCollisionEnergyLoss(float value) { m_CollisionEnergyLoss = value; }
    uint32_t GetCollidesWith() const { return m_CollidesWith.m_Bits; }
    void SetCollidesWith(uint32_t mask) { m_CollidesWith.m_Bits = mask; }
    bool GetSendCollisionMessage() const { return m_SendCollisionMessage; }
    void SetSendCollisionMessage(bool value) { m_SendCollisionMessage = value; }
    float GetMinKillVelocity() const { return m_MinKillVelocity; }
    void SetMinKillVelocity(float value) { m_MinKillVelocity = value; }

private:
    void SendCollisionMessages(int ownGameObjectID, const dynamic_array<int>& hitColliderIDs);

    float m_BounceFactor = 0.5f;        // share of the velocity a bounce keeps
    float m_CollisionEnergyLoss = 0.0f; // seconds of energy a bounce costs
    BitField m_CollidesWith = BitField(0xFFFFFFFFu);
    bool m_SendCollisionMessage = false;
    float m_MinKillVelocity = 0.0f;     // a bounced particle slower than this dies
};
