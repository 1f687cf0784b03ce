/*
 * Declares a box collider whose own state is just a local centre and size; world extents are
 * computed on demand from the transform's scale. The overrides keep the kit shape in step when the
 * scale, the transform or the loaded data change.
 */
#pragma once
// A box of m_Size (local units) around m_Center.

#include "Runtime/Dynamics/Collider.h"

class BoxCollider : public Collider
{
    REGISTER_DERIVED_CLASS(BoxCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    void Reset() override;
    void CheckConsistency() override;
    void SmartReset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    void Create(const Rigidbody* ignore) override;
    // Call only while the shape exists.
    void ScaleChanged() override;
    bool GetRelativeToParentPositionAndRotation(Transform& own, Transform& body, Vector3f& position, Quaternionf& rotation) override;
    void TransformChanged(int mask) override;
    void FetchPoseFromTransform() override;
    NxCCDSkeleton* CreateCCDSkeleton(float scale) override;

    const Vector3f& GetSize() const { return m_Size; }
    void SetSize(const Vector3f& size);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    // Half extents with the transform's lossy scale, absolute, no lower bound.
    Vector3f GetGlobalExtents() const;
    Vector3f GetGlobalCenter() const;

private:
    Vector3f m_Center;
    // Full edge lengths, which GetGlobalExtents halves for the kit.
    Vector3f m_Size;
};
