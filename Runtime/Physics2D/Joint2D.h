#pragma once
// The abstract component behind every 2D joint: owns at most one solver
// joint tying the body of its own rigid body (body A) to the body of the
// connected rigid body, or the ground body when none is connected (body B).
// A solver joint is never edited into another shape: a change it cannot take
// in place destroys it and makes a new one (re-creation). Main thread only.

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <vector>

class b2Body;
class b2Joint;
struct b2JointDef;
class Rigidbody2D;

// A motor of the hinge, slider and wheel joints.
struct JointMotor2D
{
    float m_MotorSpeed = 0.0f;
    float m_MaximumMotorForce = 10000.0f;

    // Speed within the general range, maximum non-negative.
    void Clamp();

    DECLARE_SERIALIZE_NO_PPTR(JointMotor2D)
};

template<class TransferFunction>
void JointMotor2D::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_MotorSpeed, "m_MotorSpeed");
    transfer.Transfer(m_MaximumMotorForce, "m_MaximumMotorForce");
}

class Joint2D : public Behaviour
{
    REGISTER_DERIVED_ABSTRACT_CLASS(Joint2D, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Unmakes the solver joint; forget drops a reference angle kept between
    // re-creations (hinge, slider).
    virtual void Cleanup(bool forget);
    // Cleanup, then Create when the game object is active and the joint enabled.
    void ReCreate(bool forget);

    void SetConnectedBody(PPtr<Rigidbody2D> body);
    PPtr<Rigidbody2D> GetConnectedBody() const { return m_ConnectedRigidBody; }
    void SetCollideConnected(bool collide);
    bool GetCollideConnected() const { return m_CollideConnected; }

    b2Joint* GetJoint() const { return m_Joint; }
    // The solver destroyed the joint with one of its bodies.
    void ForgetJoint() { m_Joint = nullptr; }

protected:
    virtual void Create() = 0;

    // The body of this game object's rigid body, created on demand; null
    // without one.
    b2Body* FetchBodyA() const;
    // The connected rigid body's body (created on demand), else the ground body.
    b2Body* FetchBodyB() const;
    // The connected rigid body when its reference names a live object.
    Rigidbody2D* GetConnectedRigidbody() const;
    // The checks every Create starts with: an active game object with a
    // rigid body, and a connected rigid body (when one exists) on an active
    // game object.
    bool CanCreate() const;
    void FinalizeCreateJoint(b2JointDef* def);
    bool IsGameObjectActive() const;

    bool m_CollideConnected = false;
    PPtr<Rigidbody2D> m_ConnectedRigidBody;
    b2Joint* m_Joint = nullptr;
};

template<class TransferFunction>
void Joint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CollideConnected, "m_CollideConnected");
    transfer.Align();
    transfer.Transfer(m_ConnectedRigidBody, "m_ConnectedRigidBody");
}

// Every joint attached to the body, each once, in the body's joint order.
void CollectJoints(b2Body* body, std::vector<Joint2D*>& joints);
