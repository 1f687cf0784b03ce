/*
 * Declares the sphere collider, which stores its size and centre in local units and derives world
 * values on request, so a change of scale never rewrites the stored fields.
 */
#pragma once
// A sphere of m_Radius (local units) around m_Center; the largest axis of
// the lossy scale scales the radius.

#include "Runtime/Dynamics/Collider.h"

class SphereCollider : public Collider
{
    REGISTER_DERIVED_CLASS(SphereCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    void Reset() override;
    void CheckConsistency() override;
    void SmartReset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    AABB GetBounds() override;
    void Create(const Rigidbody* ignore) override;
    void ScaleChanged() override;
    bool GetRelativeToParentPositionAndRotation(Transform& own, Transform& body, Vector3f& position, Quaternionf& rotation) override;
    void TransformChanged(int mask) override;
    void FetchPoseFromTransform() override;
    NxCCDSkeleton* CreateCCDSkeleton(float scale) override;

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    float GetScaledRadius() const;
    Vector3f GetGlobalCenter() const;

private:
    // May be negative, as the load clamp allows both signs; GetScaledRadius takes the absolute
    // value. Code that needs the simulated size must use that method, not this field or GetRadius.
    float m_Radius;
    Vector3f m_Center;
};
