#include "Runtime/Filters/Particles/WorldParticleCollider.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Filters/Particles/LegacyParticleValueLimits.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
// Shorter steps are not tested, even inside a collider.
const float kMinStep = 0.00001f;
// How far in front of the surface a bounced particle is put, in sizes.
const float kSurfaceOffset = 0.51f;
} // namespace

WorldParticleCollider::WorldParticleCollider(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
}

WorldParticleCollider::~WorldParticleCollider()
{
}

void WorldParticleCollider::Reset()
{
    Super::Reset();
    m_BounceFactor = 0.5f;
    m_CollisionEnergyLoss = 0.0f;
    m_CollidesWith.m_Bits = 0xFFFFFFFFu;
    m_SendCollisionMessage = false;
    m_MinKillVelocity = 0.0f;
}

void WorldParticleCollider::SendCollisionMessages(int ownGameObjectID, const dynamic_array<int>& hitColliderIDs)
{
    // Looked up again for every hit: a receiver may destroy either side.
    for (int hitColliderInstanceID : hitColliderIDs)
    {
        Tovix::GameObject* own = PPtr<Tovix::GameObject>(ownGameObjectID);
        Object* hit = PPtr<Object>(hitColliderInstanceID);
        Tovix::Component* hitCollider = dynamic_cast<Tovix::Component*>(hit);
        Tovix::GameObject* other = hitCollider != nullptr ? hitCollider->GetGameObjectPtr() : nullptr;
        if (own == nullptr || other == nullptr)
            continue;
        const int otherID = other->GetInstanceID();
        own->SendMessage(kParticleCollisionEvent, static_cast<Object*>(other), ClassID(GameObject));
        Tovix::GameObject* otherNow = PPtr<Tovix::GameObject>(otherID);
        Tovix::GameObject* ownNow = PPtr<Tovix::GameObject>(ownGameObjectID);
        if (otherNow != nullptr && ownNow != nullptr)
            otherNow->SendMessage(kParticleCollisionEvent, static_cast<Object*>(ownNow), ClassID(GameObject));
    }
}

void WorldParticleCollider::UpdateParticleCollider(ParticleArray& particles, PrivateParticleInfo& info, float dt)
{
    IRaycast* raycast = GetRaycastInterface();
    if (raycast == nullptr)
        return;
    // Local-space particles are cast in world space through the rotation Q
    // and translation t of the transform without scale, and taken back by Q's
    // transpose.
    const bool world = info.useWorldSpace;
    Matrix4x4f localToWorld;
    if (world)
        localToWorld.SetIdentity();
    else
        GetGameObject().GetTransform().GetLocalToWorldMatrixNoScale(localToWorld);
    const Vector3f translation = world ? Vector3f::zero : localToWorld.GetPosition();
    const Matrix3x3f rotation(localToWorld);
    const float killSpeedSqr = m_MinKillVelocity * m_MinKillVelocity;
    const int layerMask = int(m_CollidesWith.m_Bits);
    // Receivers may clear or refill the particle array, so the messages wait
    // until the walk over it is done.
    dynamic_array<int> hits(kMemTempAlloc);

    for (size_t i = 0; i < particles.size();)
    {
        Particle& p = particles[i];
        const Vector3f localStep = p.velocity * dt;
        const Vector3f step = world ? localStep : localToWorld.MultiplyVector3(localStep);
        const float length = Magnitude(step);
        if (length < kMinStep)
        {
            ++i;
            continue;
        }
        const Vector3f position = world ? p.position : localToWorld.MultiplyPoint3(p.position);
        // Where the particle was before the animator moved it this frame.
        const Ray ray(position - step, step / length);
        HitInfo hit;
        if (!raycast->Raycast(ray, 0.5f * p.size + length, layerMask, hit))
        {
            ++i;
            continue;
        }
        const Vector3f velocity = m_BounceFactor * (world ? p.velocity : localToWorld.MultiplyVector3(p.velocity));
        const Vector3f reflected = velocity - 2.0f * Dot(hit.normal, velocity) * hit.normal;
        const Vector3f placed = hit.intersection + hit.normal * (kSurfaceOffset * p.size);
        if (world)
        {
            p.velocity = reflected;
            p.position = placed;
        }
        else
        {
            p.velocity = rotation.InverseMultiplyVector3Affine(reflected);
            p.position = rotation.InverseMultiplyVector3Affine(placed - translation);
        }
        if (m_SendCollisionMessage)
            hits.push_back(hit.colliderInstanceID);
        p.energy -= m_CollisionEnergyLoss;
        if (p.energy <= 0.0f || SqrMagnitude(p.velocity) < killSpeedSqr)
        {
            // The last particle takes the slot and is tested next.
            particles[i] = particles.back();
            particles.resize_uninitialized(particles.size() - 1);
            continue;
        }
        info.aabb.Encapsulate(p.position);
        ++i;
    }
    if (!hits.empty())
        SendCollisionMessages(GetGameObjectInstanceID(), hits);
}

template<class TransferFunction>
void WorldParticleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_BounceFactor, "m_BounceFactor");
    transfer.Transfer(m_CollisionEnergyLoss, "m_CollisionEnergyLoss");
    transfer.Transfer(m_CollidesWith, "m_CollidesWith");
    transfer.Transfer(m_SendCollisionMessage, "m_SendCollisionMessage");
    transfer.Align();
    transfer.Transfer(m_MinKillVelocity, "m_MinKillVelocity");
    // A bounce multiplies the velocity by the factor: within the particle
    // settings' bound, as the other two; NaN takes the default.
    if (transfer.IsReading())
    {
        m_BounceFactor = LegacySettingOr(m_BounceFactor, 0.5f);
        m_CollisionEnergyLoss = LegacySettingOr(m_CollisionEnergyLoss, 0.0f);
        m_MinKillVelocity = LegacySettingOr(m_MinKillVelocity, 0.0f);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(WorldParticleCollider)
IMPLEMENT_CLASS(WorldParticleCollider)
