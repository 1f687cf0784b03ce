#pragma once
// Gives its game object one dynamic kit actor, in the main scene while the
// game object is active and in the inactive scene otherwise (keeping its
// state). The colliders of the game object and of children without a nearer
// body put their shapes on it. After each fixed step the physics manager
// writes its pose to the transform.
//
// Without a kit (no SDK) the body has no actor: every operation does nothing
// and every getter answers its default.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <vector>

class NxActor;
struct RaycastHit;
struct InterpolatedBody;
struct RootMotionData;

class Rigidbody : public Tovix::Component
{
    REGISTER_DERIVED_CLASS(Rigidbody, Tovix::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum Interpolation
    {
        kNoInterpolation = 0,
        kInterpolate = 1,
        kExtrapolate = 2
    };
    // m_Constraints bits, the kit's frozen body flags.
    enum
    {
        kFreezePositionX = 2,
        kFreezePositionY = 4,
        kFreezePositionZ = 8,
        kFreezeRotationX = 16,
        kFreezeRotationY = 32,
        kFreezeRotationZ = 64,
        kFreezePosition = 14,
        kFreezeRotation = 112,
        kFreezeAll = 126
    };

    static void InitializeClass();
    static void CleanupClass() {}

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void SupportedMessagesDidChange(int mask) override;

    // Makes sure the actor exists in the scene `active` names.
    void Create(bool active);
    NxActor* GetActor() const { return m_Actor; }
    bool IsInMainScene() const { return m_InMainScene; }
    void UpdateMassDistribution();
    void UpdateSortedBody();
    void UpdateInterpolationNode();
    void FetchPoseFromTransform();
    void TransformChanged(int mask);
    void ApplyRootMotionBuiltin(RootMotionData* rootMotion);
    bool IsTransformDriven() const { return m_TransformDriven != 0; }
    InterpolatedBody* GetInterpolationNode() const { return m_Interpolation; }

    void SetMass(float mass);
    float GetMass() const;
    void SetDensity(float density);
    void SetDrag(float drag);
    float GetDrag() const;
    void SetAngularDrag(float drag);
    float GetAngularDrag() const;
    void SetUseGravity(bool use);
    bool GetUseGravity() const;
    void SetIsKinematic(bool kinematic);
    bool GetIsKinematic() const;
    void SetConstraints(int constraints);
    int GetConstraints() const;
    void SetFreezeRotation(bool freeze);
    bool GetFreezeRotation() const;
    void SetCollisionDetectionMode(int mode);
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetInterpolation(int mode);
    int GetInterpolation() const { return m_Interpolate; }

    void SetCenterOfMass(const Vector3f& center);
    Vector3f GetCenterOfMass() const;
    Vector3f GetWorldCenterOfMass() const;
    void SetInertiaTensor(const Vector3f& inertia);
    Vector3f GetInertiaTensor() const;
    void SetInertiaTensorRotation(const Quaternionf& rotation);
    Quaternionf GetInertiaTensorRotation() const;

    void SetVelocity(const Vector3f& v);
    Vector3f GetVelocity() const;
    void SetAngularVelocity(const Vector3f& w);
    Vector3f GetAngularVelocity() const;
    Vector3f GetPointVelocity(const Vector3f& worldPoint) const;
    Vector3f GetRelativePointVelocity(const Vector3f& localPoint) const;
    void SetMaxAngularVelocity(float w);
    float GetMaxAngularVelocity() const;
    void SetSolverIterationCount(int count);
    int GetSolverIterationCount() const;
    void SetSleepVelocity(float v);
    float GetSleepVelocity() const;
    void SetSleepAngularVelocity(float v);
    float GetSleepAngularVelocity() const;
    void SetDetectCollisions(bool detect);
    bool GetDetectCollisions() const;
    void SetUseConeFriction(bool use);
    bool GetUseConeFriction() const;
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    // Force modes are the kit's numbers; a kinematic body ignores every force.
    void AddForce(const Vector3f& force, int mode);
    void AddRelativeForce(const Vector3f& force, int mode);
    void AddTorque(const Vector3f& torque, int mode);
    void AddRelativeTorque(const Vector3f& torque, int mode);
    void AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode);
    // The body's shapes swept by direction x distance (+infinity: 1,000,000)
    // through every other shape: the first hit, or all hits (at most 128) in
    // a shared list that the next call refills. Nothing without an actor.
    bool SweepTest(const Vector3f& direction, float distance, RaycastHit& hit);
    const std::vector<RaycastHit>& SweepTestAll(const Vector3f& direction, float distance);
    void AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier, int mode);
    void ClosestPointOnBounds(const Vector3f& position, Vector3f& closest, float& sqrDistance);

    void SetPosition(const Vector3f& position);
    Vector3f GetPosition() const;
    void SetRotation(const Quaternionf& rotation);
    Quaternionf GetRotation() const;
    void MovePosition(const Vector3f& position);
    void MoveRotation(const Quaternionf& rotation);

private:
    void CleanupInternal(bool recreateColliders);
    void LeaveDepthList();
    void ApplyStoredSettings();
    void RecreateCollidersOfActor();
    void MarkInterpolationSkipped();

    NxActor* m_Actor;
    float m_Mass;
    float m_Drag;
    float m_AngularDrag;
    bool m_InMainScene;
    bool m_AutomaticMass;
    bool m_UseGravity;
    bool m_IsKinematic;
    int m_Constraints;
    int m_CollisionDetection;
    int m_AppliedCollisionDetection;
    uint8_t m_Interpolate;
    int m_TransformDriven;
    InterpolatedBody* m_Interpolation;
    bool m_InDepthList;
};
