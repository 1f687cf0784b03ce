#pragma once
// Particles bounce off up to six planes given by scene transforms, or off the
// colliders of the 3D physics world found by batched ray casts. A collision
// puts the particle back on the surface, reflects its velocity with damping
// and bounce, takes lifetime off, may kill a slow particle, fires the
// collision sub-emitters and, with collision messages on, records an event.
//
// World collision at quality 0 casts one ray per particle over its step; at
// the lower qualities only a rolling share of the particles (the system's
// ray budget) casts longer rays against static colliders, and every hit
// plane goes into a spatial cache the other particles look up instead.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Math/BitField.h"
#include "Runtime/Utilities/SpatialHash/PlaneColliderCache.h"

#include <cstddef>

class ParticleSystemParticles;
class Transform;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

class CollisionModule : public ParticleSystemModule
{
public:
    enum { kMaxNumPrimitives = 6 };
    enum Type
    {
        kPlaneCollision = 0,
        kWorldCollision = 1
    };
    enum Quality
    {
        kHighQuality = 0,
        kMediumQuality = 1,
        kLowQuality = 2
    };

    CollisionModule();

    // Main thread, before the system's job: the planes of the resolving
    // references, in simulation space, from the temporary allocator.
    void AllocateAndCache(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state);
    static void FreeCache(ParticleSystemState& state);
    // Collisions of particles fromIndex.. over the step dt, after the
    // particles moved. Runs in the system's job.
    void Update(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, ParticleSystemParticles& particles,
                size_t fromIndex, float dt);

    // "dampen" into 0..1, "bounce" into 0..2, "energyLossOnCollision" into
    // 0..1, "particleRadius" at least 0.01; not a number takes the lower bound.
    void CheckConsistency();

    int GetType() const { return m_Type; }
    void SetType(int type) { m_Type = type; }
    int GetQuality() const { return m_Quality; }
    void SetQuality(int quality) { m_Quality = quality; }
    bool IsWorldCollision() const { return m_Type == kWorldCollision; }
    bool GetSendCollisionMessages() const { return m_CollisionMessages; }
    void SetSendCollisionMessages(bool send) { m_CollisionMessages = send; }
    void SetPlane(int index, Transform* plane);
    PPtr<Transform> GetPlane(int index) const { return m_Primitives[index]; }
    float GetDampen() const { return m_Dampen; }
    void SetDampen(float value) { m_Dampen = value; }
    float GetBounce() const { return m_Bounce; }
    void SetBounce(float value) { m_Bounce = value; }
    float GetEnergyLossOnCollision() const { return m_EnergyLossOnCollision; }
    void SetEnergyLossOnCollision(float value) { m_EnergyLossOnCollision = value; }
    float GetMinKillSpeed() const { return m_MinKillSpeed; }
    void SetMinKillSpeed(float value) { m_MinKillSpeed = value; }
    float GetParticleRadius() const { return m_ParticleRadius; }
    void SetParticleRadius(float value) { m_ParticleRadius = value; }
    uint32_t GetCollidesWith() const { return m_CollidesWith.m_Bits; }
    void SetCollidesWith(uint32_t mask) { m_CollidesWith.m_Bits = mask; }
    float GetVoxelSize() const { return m_VoxelSize; }
    void SetVoxelSize(float value) { m_VoxelSize = value; }
    const PlaneColliderCache_dense_hashmap& GetPlaneCache() const { return m_ColliderCache; }

    // The base, "type", "plane0".."plane5", "dampen", "bounce",
    // "energyLossOnCollision", "minKillSpeed", "particleRadius", aligned,
    // "collidesWith", "quality", aligned, "voxelSize", "collisionMessages".
    // The reference remapping visits the six planes.
    static const char* GetTypeString() { return "CollisionModule"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    int m_Type;
    PPtr<Transform> m_Primitives[kMaxNumPrimitives];
    float m_Dampen;
    float m_Bounce;
    float m_EnergyLossOnCollision;
    float m_MinKillSpeed;
    float m_ParticleRadius;
    BitField m_CollidesWith;
    int m_Quality;
    float m_VoxelSize;
    bool m_CollisionMessages;

    PlaneColliderCache_dense_hashmap m_ColliderCache;
};

template<class TransferFunction>
void CollisionModule::Transfer(TransferFunction& transfer)
{
    static const char* const kPlaneNames[kMaxNumPrimitives] = {"plane0", "plane1", "plane2", "plane3", "plane4", "plane5"};
    ParticleSystemModule::Transfer(transfer);
    if constexpr (IsReferenceRemapTransfer<TransferFunction>())
    {
        for (int i = 0; i < kMaxNumPrimitives; ++i)
            transfer.Transfer(m_Primitives[i], kPlaneNames[i]);
        return;
    }
    transfer.Transfer(m_Type, "type");
    for (int i = 0; i < kMaxNumPrimitives; ++i)
        transfer.Transfer(m_Primitives[i], kPlaneNames[i]);
    transfer.Transfer(m_Dampen, "dampen");
    transfer.Transfer(m_Bounce, "bounce");
    transfer.Transfer(m_EnergyLossOnCollision, "energyLossOnCollision");
    transfer.Transfer(m_MinKillSpeed, "minKillSpeed");
    transfer.Transfer(m_ParticleRadius, "particleRadius");
    transfer.Align();
    transfer.Transfer(m_CollidesWith, "collidesWith");
    transfer.Transfer(m_Quality, "quality");
    transfer.Align();
    transfer.Transfer(m_VoxelSize, "voxelSize");
    transfer.Transfer(m_CollisionMessages, "collisionMessages");
}
