#pragma once
// The base of every collision component. A collider owns at most one kit
// shape, which exists exactly while its game object is active, the collider
// is enabled and the shape was accepted. The shape sits on the actor of the
// nearest active rigid body (the collider's own game object's, else the
// closest ancestor's) and adds to its mass, or else on a static actor of its
// own. A concrete class builds its shape descriptor (Create) and keeps its
// size and pose current; the base finds the body, places, poses and
// releases the shape.
//
// Sizes are stored in local units; the transform's lossy world scale is
// baked into the kit shape's size, and poses sent to the kit carry no scale.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class NxShape;
class NxCCDSkeleton;
struct NxShapeDesc;
class PhysicMaterial;
class Rigidbody;
class Transform;
class Ray;
struct RaycastHit;

// The transform-changed bit of a collider's own centre, size or direction.
enum { kColliderOwnChange = int(0x80000000u) };

class Collider : public Tovix::Component
{
    REGISTER_DERIVED_ABSTRACT_CLASS(Collider, Tovix::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass();
    static void CleanupClass() {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void SupportedMessagesDidChange(int mask) override;

    virtual void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    virtual bool SupportsMaterial() const { return true; }
    virtual void SetIsTrigger(bool trigger);
    bool GetIsTrigger() const { return m_IsTrigger; }
    virtual AABB GetBounds();
    // Builds the shape; the body to ignore is one that is going away.
    virtual void Create(const Rigidbody* ignore) = 0;
    virtual void ScaleChanged() = 0;
    virtual void Cleanup();
    virtual void ReCreate();
    // The collider's pose relative to the body's transform, without scale.
    virtual bool GetRelativeToParentPositionAndRotation(Transform& own, Transform& body, Vector3f& position, Quaternionf& rotation);
    virtual void TransformChanged(int mask);
    virtual void FetchPoseFromTransform();
    virtual NxCCDSkeleton* CreateCCDSkeleton(float scale);

    void SetMaterial(PPtr<PhysicMaterial> material);
    PPtr<PhysicMaterial> GetMaterial() const { return m_Material; }
    int GetMaterialIndex() const;

    Rigidbody* GetRigidbody() const;
    bool HasActorRigidbody() const { return GetRigidbody() != nullptr; }
    void ClosestPointOnBounds(const Vector3f& position, Vector3f& closest, float& sqrDistance);
    // This collider's shape alone; false without a shape.
    bool Raycast(const Ray& ray, float distance, RaycastHit& hit);

    void CreateShapeIfNeeded();
    void RecreateCollider(const Rigidbody* ignore);
    void CreateWithoutIgnoreAttach();
    Rigidbody* FindNewAttachedRigidbody(const Rigidbody* ignore);
    void SetupLayer();
    void RigidbodyMassDistributionChanged();
    void UpdateCCDSkeleton();
    NxCCDSkeleton* CreateCCDSkeleton() { return CreateCCDSkeleton(0.5f); }

    NxShape* GetShape() const { return m_Shape; }

protected:
    bool IsActiveAndEnabled() const;
    // The second half of every Create: trigger flags, body, material, group,
    // the validity test, then the shape on the body or on a static actor.
    void FinalizeCreate(NxShapeDesc& desc, bool assignMaterial, const Rigidbody* ignore);
    bool GetRelativeToParentPositionAndRotationUtility(Transform& own, Transform& body, const Vector3f& center, Vector3f& position,
                                                       Quaternionf& rotation);
    void FetchPoseFromTransformUtility(const Vector3f& center);
    // A world pose relative to the body's transform; false (logged) when not finite.
    static bool RelativePoseToBody(Transform& body, const Vector3f& worldPosition, const Quaternionf& worldRotation, Vector3f& position,
                                   Quaternionf& rotation);
    // What box, sphere and capsule do after the base's transform change.
    void UpdateShapeAfterTransformChange(int mask);
    // The shape follows its transform on the body it was created on (no
    // parent-change check, no mass update): the raycast and wheel colliders.
    void PoseShapeOnItsBody(int mask);
    bool IsStatic() const;

    PPtr<PhysicMaterial> m_Material;
    NxShape* m_Shape;
    bool m_IsTrigger;
    bool m_Enabled;
};

// In the header: every collider class's Transfer starts with it (with
// PhysicMaterial.h included where it is instantiated).
template<class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (SupportsMaterial())
        transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Align();
}
