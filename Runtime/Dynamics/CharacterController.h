#pragma once
// An upright capsule that scripts move by a displacement (Move), by a speed
// with built-in gravity (SimpleMove) or by the animator's root motion. It
// slides along walls, climbs steps and slopes up to its limits and tells
// the game object's scripts what it touched ("OnControllerColliderHit").
// It is a collider without a rigid body: its kit controller moves only when
// called, and rigid bodies are blocked by it, never pushed.

#include "Runtime/Dynamics/Collider.h"

#include <vector>

class NxController;
struct RootMotionData;

// One shape the capsule touched during a move.
struct RecordedControllerColliderHit
{
    Collider* collider;
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength;
};

class CharacterController : public Collider
{
    REGISTER_DERIVED_CLASS(CharacterController, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass();
    static void CleanupClass() {}
    // The one kit controller manager, from the physics manager's class
    // initialisation to its clean-up.
    static void CreateControllerManager();
    static void CleanupControllerManager();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void SmartReset() override;
    void CheckConsistency() override;

    void SetIsTrigger(bool trigger) override;
    AABB GetBounds() override;
    void Create(const Rigidbody* ignore) override;
    void ScaleChanged() override;
    void Cleanup() override;
    void TransformChanged(int mask) override;
    NxCCDSkeleton* CreateCCDSkeleton(float) override { return nullptr; }

    // Collision flags of the move (1 sides, 2 above, 4 below); 0 without a
    // kit controller.
    unsigned Move(const Vector3f& displacement);
    bool SimpleMove(const Vector3f& speed);
    bool IsGrounded() const { return (m_LastCollisionFlags & 4) != 0; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    unsigned GetCollisionFlags() const { return m_LastCollisionFlags; }
    void ApplyRootMotionBuiltin(RootMotionData* motion);

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    float GetSlopeLimit() const { return m_SlopeLimit; }
    void SetSlopeLimit(float degrees);
    float GetStepOffset() const { return m_StepOffset; }
    void SetStepOffset(float offset);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    void SetDetectCollisions(bool detect);
    float GetSkinWidth() const { return m_SkinWidth; }
    void SetSkinWidth(float width) { m_SkinWidth = width; }
    float GetMinMoveDistance() const { return m_MinMoveDistance; }
    void SetMinMoveDistance(float distance) { m_MinMoveDistance = distance; }
    float GetVerticalSpeed() const { return m_VerticalSpeed; }

    // The kit's radius and cylinder height at the transform's scale.
    void GetGlobalExtents(float& radius, float& height) const;
    Vector3f GetWorldCenterPosition() const;
    NxController* GetController() const { return m_Controller; }

private:
    void PushExtents();

    NxController* m_Controller;
    float m_MinMoveDistance;
    float m_SkinWidth;
    float m_SlopeLimit;
    float m_StepOffset;
    float m_Height;
    float m_Radius;
    Vector3f m_Center;
    bool m_DetectCollisions;
    float m_VerticalSpeed;
    Vector3f m_Velocity;
    Vector3f m_LastSimpleVelocity;
    unsigned m_LastCollisionFlags;
};
