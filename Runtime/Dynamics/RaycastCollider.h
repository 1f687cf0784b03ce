#pragma once
// A straight segment of m_Length hanging from m_Center down the game
// object's local y axis: a feeler or a simple wheel that touches the ground
// at one point. The kit holds it as a swept capsule of almost no radius that
// collides by a ray along itself. Only the y scale sizes it.

#include "Runtime/Dynamics/Collider.h"

class RaycastCollider : public Collider
{
    REGISTER_DERIVED_CLASS(RaycastCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass();
    static void CleanupClass() {}

    void Reset() override;
    void CheckConsistency() override;
    void SmartReset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    void Create(const Rigidbody* ignore) override;
    void ScaleChanged() override;
    bool GetRelativeToParentPositionAndRotation(Transform& own, Transform& body, Vector3f& position, Quaternionf& rotation) override;
    void TransformChanged(int mask) override;
    void FetchPoseFromTransform() override;

    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    float GetLength() const { return m_Length; }
    void SetLength(float length);
    float GetGlobalLength() const;
    // World pose of the kit capsule: the segment's midpoint, its axis turned
    // onto the game object's local -y.
    void CalculateTransform(Vector3f& position, Quaternionf& rotation) const;

private:
    Vector3f m_Center;
    float m_Length;
};
