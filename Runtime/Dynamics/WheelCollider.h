#pragma once
// A vehicle wheel on (or under) a game object with a rigid body: the kit's
// ray wheel with a spring-damper suspension and two tyre friction curves.
// The component keeps and stores the wheel's settings and pushes each change
// to the kit shape; motor, brake and steering live only in the kit shape.
// Only the y scale sizes the wheel.

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/JointRecords.h"

struct WheelFrictionCurve
{
    DECLARE_SERIALIZE_NO_PPTR(WheelFrictionCurve)
    float extremumSlip = 1.0f;
    float extremumValue = 0.02f;
    float asymptoteSlip = 2.0f;
    float asymptoteValue = 0.01f;
    float stiffnessFactor = 1000000.0f;
};

template<class TransferFunction>
void WheelFrictionCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(extremumSlip, "extremumSlip");
    transfer.Transfer(extremumValue, "extremumValue");
    transfer.Transfer(asymptoteSlip, "asymptoteSlip");
    transfer.Transfer(asymptoteValue, "asymptoteValue");
    transfer.Transfer(stiffnessFactor, "stiffnessFactor");
}

struct WheelHit
{
    Vector3f point;
    Vector3f normal;
    Vector3f forwardDir;
    Vector3f sidewaysDir;
    float force = 0.0f;
    float forwardSlip = 0.0f;
    float sidewaysSlip = 0.0f;
    Collider* collider = nullptr;
};

class WheelCollider : public Collider
{
    REGISTER_DERIVED_CLASS(WheelCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass();
    static void CleanupClass() {}

    void Reset() override;
    void CheckConsistency() override;
    void SmartReset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    bool SupportsMaterial() const override { return false; }
    void Create(const Rigidbody* ignore) override;
    void ScaleChanged() override;
    bool GetRelativeToParentPositionAndRotation(Transform& own, Transform& body, Vector3f& position, Quaternionf& rotation) override;
    void TransformChanged(int mask) override;
    void FetchPoseFromTransform() override;

    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetSuspensionDistance() const { return m_SuspensionDistance; }
    void SetSuspensionDistance(float distance);
    const JointSpring& GetSuspensionSpring() const { return m_SuspensionSpring; }
    void SetSuspensionSpring(const JointSpring& spring);
    const WheelFrictionCurve& GetForwardFriction() const { return m_ForwardFriction; }
    void SetForwardFriction(const WheelFrictionCurve& curve);
    const WheelFrictionCurve& GetSidewaysFriction() const { return m_SidewaysFriction; }
    void SetSidewaysFriction(const WheelFrictionCurve& curve);
    float GetMass() const { return m_Mass; }
    void SetMass(float mass);

    // Kit state: without a kit shape the setters do nothing and the getters answer 0.
    void SetMotorTorque(float torque);
    float GetMotorTorque() const;
    void SetBrakeTorque(float torque);
    float GetBrakeTorque() const;
    void SetSteerAngle(float degrees);
    float GetSteerAngle() const;
    bool IsGrounded() const;
    // False (the record untouched) without a kit shape or in the air.
    bool GetGroundHit(WheelHit& hit) const;
    float GetRpm() const;

    float GetGlobalRadius() const;
    float GetGlobalSuspensionDistance() const;

private:
    void WakeBody();
    void SendRadius();
    void SendSuspensionDistance();
    void SendSuspensionSpring();
    void SendForwardFriction();
    void SendSidewaysFriction();
    void SendMass();

    Vector3f m_Center;
    JointSpring m_SuspensionSpring;
    WheelFrictionCurve m_ForwardFriction;
    WheelFrictionCurve m_SidewaysFriction;
    float m_Radius;
    float m_SuspensionDistance;
    float m_Mass;
};
