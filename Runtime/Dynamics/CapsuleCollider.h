#pragma once
// A capsule of m_Radius and total m_Height (tips included, local units)
// around m_Center, along the x, y or z axis (m_Direction 0, 1, 2). The
// radius always scales with the larger of the x and z scale and the height
// with the y scale, whatever the direction.

#include "Runtime/Dynamics/Collider.h"

class CapsuleCollider : public Collider
{
    REGISTER_DERIVED_CLASS(CapsuleCollider, Collider)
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
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    int GetDirection() const { return m_Direction; }
    void SetDirection(int direction);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);

    // The kit's radius r and cylinder height h (between the hemisphere centres).
    void GetGlobalExtents(float& radius, float& height) const;
    Vector3f GetGlobalCenter() const;
    // World pose of the kit capsule, which lies along its own y axis.
    void CalculateTransform(Vector3f& position, Quaternionf& rotation) const;

private:
    float m_Radius;
    float m_Height;
    int m_Direction;
    Vector3f m_Center;
};
