/*
 * Declares the saved attachment record and the cloth component that reads it. The fields are the
 * authority and the kit cloth is built from them, so values can be set before a cloth exists and
 * take effect when Create runs. AttachToCollider and DetachFromCollider instead act on the live
 * cloth alone.
 */
#pragma once
// A free cloth in the main scene: made from a Mesh where the transform puts
// it, then left in world space. It collides, may hold pressure, tear and be
// fastened to colliders; its cloth renderer draws it.

#include "Runtime/Dynamics/DeformableMesh.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <vector>

class Collider;

// One saved fastening. Create walks these records and skips one whose collider is missing or has
// no shape.
struct ClothAttachment
{
    DECLARE_SERIALIZE(ClothAttachment)
    PPtr<Collider> m_Collider;
    bool m_TwoWayInteraction = false;
    bool m_Tearable = false;
};

template<class TransferFunction>
void ClothAttachment::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Collider, "m_Collider");
    transfer.Transfer(m_TwoWayInteraction, "m_TwoWayInteraction");
    transfer.Transfer(m_Tearable, "m_Tearable");
}

namespace Tovix
{
class InteractiveCloth : public Cloth
{
    REGISTER_DERIVED_CLASS(InteractiveCloth, Cloth)
    DECLARE_OBJECT_SERIALIZE()
public:
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void ProcessMeshForRenderer() override;
    void PauseSimulation() override;
    void ResumeSimulation() override;
    // Drops the current kit cloth and builds another from the fields. It may end without one, for
    // instance when there is no mesh or no scene.
    void Create() override;

    void SetMesh(PPtr<Mesh> mesh);
    void SetFriction(float value);
    float GetFriction() const { return m_Friction; }
    void SetDensity(float value);
    float GetDensity() const { return m_Density; }
    void SetPressure(float value);
    float GetPressure() const { return m_Pressure; }
    void SetCollisionResponse(float value);
    float GetCollisionResponse() const { return m_CollisionResponse; }
    void SetTearFactor(float value);
    float GetTearFactor() const { return m_TearFactor; }
    void SetAttachmentTearFactor(float value);
    float GetAttachmentTearFactor() const { return m_AttachmentTearFactor; }
    void SetAttachmentResponse(float value);
    float GetAttachmentResponse() const { return m_AttachmentResponse; }
    bool GetIsTeared() const { return m_IsTeared; }
    // Hands out the list itself. A change to it reaches the kit only at the next Create.
    std::vector<ClothAttachment>& GetAttachedColliders() { return m_AttachedColliders; }

    void AttachToCollider(Collider* collider, bool tearable, bool twoWay);
    void DetachFromCollider(Collider* collider);
    void AddForceAtPosition(const Vector3f& force, const Vector3f& position, float radius, int forceMode);
    // Safe to call repeatedly: once torn, the cloth stays marked until Create.
    void CheckTearing();

protected:
    void RepairStoredValues(StoredValueRepair& repair) override;

private:
    float m_Friction;
    float m_Density;
    float m_Pressure;
    float m_CollisionResponse;
    // 0 makes a cloth that cannot tear. Above 0 the kit receives this value plus 1, so crossing 0
    // in either direction needs a new cloth.
    float m_TearFactor;
    // Also sent to the kit plus 1: the default of 0.5 arrives as 1.5.
    float m_AttachmentTearFactor;
    float m_AttachmentResponse;
    std::vector<ClothAttachment> m_AttachedColliders;
    // Set by CheckTearing and cleared by Create. While it is true, pressure is stored but not
    // applied.
    bool m_IsTeared;
    // The mesh the last Create was given, null included. It differs from m_Mesh when a load has
    // replaced the mesh since.
    PPtr<Mesh> m_CreatedMesh;
};
} // namespace Tovix
