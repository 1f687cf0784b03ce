#pragma once
// The base of every joint component: ties the rigid body of its game object
// to a connected body, or to the world, through one kit joint. It turns the
// anchor, the axes and the connected anchor into the body-local frames of a
// kit descriptor, and creates, re-applies and releases the kit joint as the
// component is activated, changed, deactivated and destroyed. A joint has no
// enabled switch: it is live exactly while its game object is active.
//
// Slot 0 of the descriptor is the own body, slot 1 the connected side (a
// configurable joint may swap them). A kit joint whose bodies change is
// replaced; one that keeps them is changed by a whole-descriptor update.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/JointRecords.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include "External/PhysicsKit/NxJoint.h"
#include "External/PhysicsKit/NxScene.h"

class Rigidbody;
class StoredValueRepair;

// A break threshold at the kit: +infinity is the largest finite float.
float ToKitInfinity(float value);
float DegreesToRadians(float degrees);
float RadiansToDegrees(float radians);

namespace Tovix
{
class Joint : public Component
{
    REGISTER_DERIVED_ABSTRACT_CLASS(Joint, Component)
public:
    // Frame flags of SetupAxes and ApplySetupAxesToDesc.
    enum { kChangeAxis = 1, kChangeAnchor = 2, kChangeAll = 3 };

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;

    virtual void SetAxis(const Vector3f& axis);
    virtual void SetAnchor(const Vector3f& anchor);
    virtual void SetConnectedAnchor(const Vector3f& anchor);
    virtual void SetAutoConfigureConnectedAnchor(bool automatic);
    virtual void SetEnableCollision(bool enable);
    virtual void CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const;
    virtual void Create() = 0;
    virtual void ApplySetupAxesToDesc(int flags) = 0;

    const Vector3f& GetAxis() const { return m_Axis; }
    const Vector3f& GetAnchor() const { return m_Anchor; }
    const Vector3f& GetConnectedAnchor() const { return m_ConnectedAnchor; }
    bool GetAutoConfigureConnectedAnchor() const { return m_AutoConfigureConnectedAnchor; }
    bool GetEnableCollision() const { return m_EnableCollision; }
    void SetConnectedBody(PPtr<Rigidbody> body);
    PPtr<Rigidbody> GetConnectedBody() const { return m_ConnectedBody; }
    void SetBreakForce(float force);
    float GetBreakForce() const { return m_BreakForce; }
    void SetBreakTorque(float torque);
    float GetBreakTorque() const { return m_BreakTorque; }

    // World position of the connected anchor; under automatic configuration
    // the stored connected anchor follows the anchor first.
    Vector3f CalculateGlobalConnectedAnchor(bool autoConfigure);

    NxJoint* GetNxJoint() const { return m_Joint; }
    // The kit released the joint (it broke).
    void ClearNxJoint() { m_Joint = nullptr; }
    // A body's kit actor was made again or went: the live joints that hold
    // it are created afresh (no kit joint keeps a released actor).
    static void BodyActorChanged(const Rigidbody& body);

protected:
    // The configurable joint may hand the own body to slot 1.
    virtual bool SwapsBodies() const { return false; }
    bool IsGameObjectActive() const;
    Rigidbody* GetConnectedRigidbody() const;
    void SetupAxes(NxJointDesc& desc, int flags);
    // The load repair of the stored values; each kind adds its own.
    virtual void RepairStoredValues(StoredValueRepair& repair);
    void FinalizeCreateImpl(NxJointDesc& desc, bool swapBodies);
    void ReleaseKitJoint();
    // The kit joint, or null when its scene no longer has it.
    NxJoint* LiveJoint();
    void LoadOrCreate(const NxJointDesc& desc);

    // The shape of every Create: a descriptor of the kind, taken over from
    // a simulating kit joint, the kind's settings, the common fields, then
    // applied to the kit joint or a new one.
    template<class Desc, class Fill>
    void CreateWithDesc(Fill fill)
    {
        if (GetGameObjectPtr() == nullptr)
            return;
        Desc desc;
        if (NxJoint* joint = LiveJoint(); joint != nullptr && joint->getState() == NX_JS_SIMULATING)
            joint->saveToDesc(desc);
        fill(desc);
        FinalizeCreateImpl(desc, SwapsBodies());
        LoadOrCreate(desc);
    }
    // A whole-descriptor update of the live kit joint; nothing without one.
    template<class Desc, class Edit>
    void UpdateDesc(Edit edit)
    {
        NxJoint* joint = LiveJoint();
        if (joint == nullptr)
            return;
        Desc desc;
        joint->saveToDesc(desc);
        edit(desc);
        joint->loadFromDesc(desc);
    }
    // The frame update shape (active game object and a kit joint only).
    template<class Desc, class Edit>
    void ApplySetupAxesWith(int flags, Edit edit)
    {
        if (!IsGameObjectActive() || LiveJoint() == nullptr)
            return;
        UpdateDesc<Desc>([&](Desc& desc) {
            edit(desc);
            SetupAxes(desc, flags);
        });
    }

    template<class TransferFunction> void JointTransferPre(TransferFunction& transfer);
    template<class TransferFunction> void JointTransferPreNoAxis(TransferFunction& transfer);
    template<class TransferFunction> void JointTransferPost(TransferFunction& transfer);

    NxJoint* m_Joint;
    bool m_AutoConfigureConnectedAnchor;
    Vector3f m_Anchor;
    Vector3f m_ConnectedAnchor;
    Vector3f m_Axis;
    bool m_DidSetupAxes;
    float m_BreakForce;
    float m_BreakTorque;
    bool m_EnableCollision;
    PPtr<Rigidbody> m_ConnectedBody;
};

template<class TransferFunction>
void Joint::JointTransferPreNoAxis(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor");
    transfer.Align();
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor");
}

template<class TransferFunction>
void Joint::JointTransferPre(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Axis, "m_Axis");
    transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor");
    transfer.Align();
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor");
}

template<class TransferFunction>
void Joint::JointTransferPost(TransferFunction& transfer)
{
    transfer.Transfer(m_BreakForce, "m_BreakForce");
    transfer.Transfer(m_BreakTorque, "m_BreakTorque");
    transfer.Transfer(m_EnableCollision, "m_EnableCollision");
}
} // namespace Tovix
