#pragma once
// Holds a wheel (body B) on a spring suspension along an axis of body A while
// it spins, optionally driven by a motor. Never connects to the ground body.

#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Physics2D/AnchoredJoint2D.h"

#include <cmath>

struct JointSuspension2D
{
    float m_DampingRatio = 0.7f;
    float m_Frequency = 2.0f;
    float m_Angle = 90.0f; // degrees from body A's x axis

    void Clamp();

    DECLARE_SERIALIZE_NO_PPTR(JointSuspension2D)
};

template<class TransferFunction>
void JointSuspension2D::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_DampingRatio, "m_DampingRatio");
    transfer.Transfer(m_Frequency, "m_Frequency");
    // Older files stored the axis as a vector.
    if constexpr (TransferFunction::IsSafeBinaryRead())
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            Vector2f axis(0.0f, 0.0f);
            transfer.Transfer(axis, "m_LocalAxis");
            if (!IsFinite(axis))
                m_Angle = 90.0f;
            else
                m_Angle = std::atan2(axis.y, axis.x) * 0.5f / 3.1415927f * 360.0f;
            return;
        }
    transfer.Transfer(m_Angle, "m_Angle");
}

class WheelJoint2D : public AnchoredJoint2D
{
    REGISTER_DERIVED_CLASS(WheelJoint2D, AnchoredJoint2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    void Reset() override;
    void CheckConsistency() override;

    void SetUseMotor(bool use);
    bool GetUseMotor() const { return m_UseMotor; }
    // Stored as given; the motor turns on and a live joint takes it.
    void SetMotor(const JointMotor2D& motor);
    const JointMotor2D& GetMotor() const { return m_Motor; }
    // Stored as given; a live joint is rebuilt.
    void SetSuspension(const JointSuspension2D& suspension);
    const JointSuspension2D& GetSuspension() const { return m_Suspension; }

    float GetJointTranslation() const;
    float GetJointSpeed() const;
    float GetMotorTorque(float timeStep) const;

protected:
    void Create() override;

private:
    JointSuspension2D m_Suspension;
    bool m_UseMotor = false;
    JointMotor2D m_Motor;
};

template<class TransferFunction>
void WheelJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Suspension, "m_Suspension");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
}
