#pragma once
// Puts a game object under the 2D solver: owns one b2Body in the manager's
// world, keeps the body's stored settings, and translates between the 3D
// transform (x, y and the angle about z) and the body's 2D pose. Angles here
// are degrees, angular speeds degrees per second. Colliders attach their
// fixtures to the nearest rigid body on their game object or above it.
// Main thread only.

#include "External/Box2D/Box2D/Dynamics/b2Body.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/IntrusiveList.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <cstdint>

class Rigidbody2D;
class Transform;
struct RootMotionData;

enum RigidbodyInterpolation2D { kInterpolateNone = 0, kInterpolate = 1, kExtrapolate = 2 };
enum RigidbodySleepMode2D { kNeverSleep = 0, kStartAwake = 1, kStartAsleep = 2 };
enum CollisionDetectionMode2D { kDiscreteCollision = 0, kContinuousCollision = 1 };
enum ForceMode2D { kForceMode2DForce = 0, kForceMode2DImpulse = 1 };

// Interpolation and kinematic-move state, one per rigid body.
struct RigidbodyMovementState2D
{
    explicit RigidbodyMovementState2D(Rigidbody2D* owner);

    void SetInterpolationState();
    void SetLinearMoveState(const Vector2f& target);
    void SetAngularMoveState(float targetRadians);
    void ResetLinearMoveState();
    void ResetAngularMoveState();

    ListNode<RigidbodyMovementState2D> m_InterpolationListNode;
    Rigidbody2D* m_Owner;
    Vector3f m_PreviousPosition = Vector3f(0, 0, 0);
    Quaternionf m_PreviousRotation = Quaternionf(0, 0, 0, 1);
    Vector3f m_LastWrittenPosition = Vector3f(0, 0, 0);
    Quaternionf m_LastWrittenRotation = Quaternionf(0, 0, 0, 1);
    Vector3f m_CurrentPosition = Vector3f(0, 0, 0);
    Quaternionf m_CurrentRotation = Quaternionf(0, 0, 0, 1);
    Vector2f m_SavedLinearVelocity;
    float m_SavedAngularVelocity = 0.0f; // radians per second
    bool m_WritingTransform = false;
    bool m_InterpolationValid = false;
    bool m_LinearMovePending = false;
    bool m_AngularMovePending = false;
};

class Rigidbody2D : public Tovix::Component, public b2BodyOwner
{
    REGISTER_DERIVED_CLASS(Rigidbody2D, Tovix::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass();
    static void CleanupClass() {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;

    b2BodyOwnerMass GetOwnerMass() const override;

    void Create();
    void Cleanup(DeactivateOperation operation);
    b2Body* GetBody() const { return m_Body; }
    Transform& GetTransform() const;

    void SetMass(float mass);
    float GetMass() const { return m_Mass; }
    void SetDrag(float drag);
    float GetDrag() const { return m_LinearDrag; }
    void SetAngularDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetGravityScale(float scale);
    float GetGravityScale() const { return m_GravityScale; }
    void SetIsKinematic(bool kinematic);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetFixedAngle(bool fixedAngle);
    bool GetFixedAngle() const { return m_FixedAngle; }
    void SetInterpolation(RigidbodyInterpolation2D mode);
    RigidbodyInterpolation2D GetInterpolation() const { return RigidbodyInterpolation2D(m_Interpolate); }
    void SetCollisionDetectionMode(CollisionDetectionMode2D mode);
    CollisionDetectionMode2D GetCollisionDetectionMode() const { return CollisionDetectionMode2D(m_CollisionDetection); }
    void SetSleepMode(RigidbodySleepMode2D mode);
    RigidbodySleepMode2D GetSleepMode() const { return RigidbodySleepMode2D(m_SleepingMode); }

    void InformCollidersOfNewBody();
    // Every joint attached to the body makes its solver joint anew.
    void RecreateJoints();
    // After a step: whether the body's pose and velocities are all finite,
    // and the repair of one that is not (see Rigidbody2D.cpp).
    bool HasFiniteBodyState() const;
    void CorrectBodyState();
    // The rigid body a collider on go attaches to (active, exact class, not
    // `ignore`), nearest first; null when none qualifies.
    static Rigidbody2D* FindRigidbody(const Tovix::GameObject* go, const Rigidbody2D* ignore);

    Vector2f GetCenterOfMass() const;
    void SetCenterOfMass(const Vector2f& center);
    Vector2f GetWorldCenterOfMass() const;
    float GetInertia() const;
    void SetInertia(float inertia);

    Vector2f GetPosition() const;
    void SetPosition(const Vector2f& position);
    float GetRotation() const;
    void SetRotation(float degrees);
    void MovePosition(const Vector2f& target);
    void MoveRotation(float degrees);
    Vector2f GetVelocity() const;
    void SetVelocity(const Vector2f& velocity);
    float GetAngularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);

    void AddForce(const Vector2f& force, ForceMode2D mode);
    void AddRelativeForce(const Vector2f& force, ForceMode2D mode);
    void AddForceAtPosition(const Vector2f& force, const Vector2f& position, ForceMode2D mode);
    void AddTorque(float torque, ForceMode2D mode);

    bool IsSleeping() const;
    void SetSleeping(bool sleeping);
    bool GetSimulated() const;
    void SetSimulated(bool simulated);

    Vector2f GetPoint(const Vector2f& worldPoint) const;
    Vector2f GetRelativePoint(const Vector2f& localPoint) const;
    Vector2f GetVector(const Vector2f& worldVector) const;
    Vector2f GetRelativeVector(const Vector2f& localVector) const;
    Vector2f GetPointVelocity(const Vector2f& worldPoint) const;
    Vector2f GetRelativePointVelocity(const Vector2f& localPoint) const;

    void TransformChanged(int mask);
    void ApplyRootMotionBuiltin(RootMotionData* data);

    RigidbodyMovementState2D& GetMovementState() { return m_MovementState; }
    ListNode<Rigidbody2D>& GetDepthListNode() { return m_DepthListNode; }

private:
    // The stored fields' defaults; the custom mass values are kept.
    void SetDefaults();
    void WakeBody();

    float m_Mass;
    float m_LinearDrag;
    float m_AngularDrag;
    float m_GravityScale;
    bool m_FixedAngle;
    bool m_IsKinematic;
    uint8_t m_Interpolate;
    uint8_t m_SleepingMode;
    uint8_t m_CollisionDetection;

    b2Body* m_Body = nullptr;
    bool m_UseCustomCenterOfMass = false;
    bool m_UseCustomInertia = false;
    bool m_ReportedNonFiniteState = false;
    Vector2f m_CustomCenterOfMass;
    float m_CustomInertia = 1.0f;
    ListNode<Rigidbody2D> m_DepthListNode;
    RigidbodyMovementState2D m_MovementState;
};

template<class TransferFunction>
void Rigidbody2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_LinearDrag, "m_LinearDrag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_GravityScale, "m_GravityScale");
    transfer.Transfer(m_FixedAngle, "m_FixedAngle");
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Transfer(m_SleepingMode, "m_SleepingMode");
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    transfer.Align();
}
