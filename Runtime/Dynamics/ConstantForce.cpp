/*
 * Applies four stored vectors to the Rigidbody beside it once per fixed step. AddToManager links
 * the component's node into the fixed behaviour manager, RemoveFromManager takes it out, and
 * FixedUpdate does the work in between. The vectors are the only settings, and they are written by
 * the setters, by loading and by Reset.
 */
#include "Runtime/Dynamics/ConstantForce.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const int kForceMode = 0; // a force over the step
const int kExecutionOrder = -1;
} // namespace

ConstantForce::ConstantForce(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_Force(0.0f, 0.0f, 0.0f)
    , m_RelativeForce(0.0f, 0.0f, 0.0f)
    , m_Torque(0.0f, 0.0f, 0.0f)
    , m_RelativeTorque(0.0f, 0.0f, 0.0f)
    , m_FixedUpdateNode(this)
{
}

ConstantForce::~ConstantForce()
{
    // A node left linked after destruction would leave the list pointing into freed memory.
    m_FixedUpdateNode.RemoveFromList();
}

template<class TransferFunction>
void ConstantForce::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Force, "m_Force");
    transfer.Transfer(m_RelativeForce, "m_RelativeForce");
    transfer.Transfer(m_Torque, "m_Torque");
    transfer.Transfer(m_RelativeTorque, "m_RelativeTorque");
}

IMPLEMENT_OBJECT_SERIALIZE(ConstantForce)
IMPLEMENT_CLASS(ConstantForce)

void ConstantForce::Reset()
{
    Super::Reset();
    m_Force = m_RelativeForce = m_Torque = m_RelativeTorque = Vector3f(0.0f, 0.0f, 0.0f);
}

void ConstantForce::FixedUpdate()
{
    // The body is looked up anew in each step, so no pointer is kept that could outlive a removed
    // Rigidbody.
    Tovix::GameObject* go = GetGameObjectPtr();
    Rigidbody* body = go != nullptr ? go->QueryComponent<Rigidbody>() : nullptr;
    if (body == nullptr)
    {
        // Nothing here disables the component, so the message returns on each step until a body is
        // present.
        ErrorStringObject("ConstantForce requires a Rigidbody component, but non is present.", GetInstanceID());
        return;
    }
    // All four every step, zero or not: the body skips them while kinematic.
    body->AddForce(m_Force, kForceMode);
    body->AddRelativeForce(m_RelativeForce, kForceMode);
    body->AddTorque(m_Torque, kForceMode);
    body->AddRelativeTorque(m_RelativeTorque, kForceMode);
}

void ConstantForce::AddToManager()
{
    GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, kExecutionOrder);
}

void ConstantForce::RemoveFromManager()
{
    GetFixedBehaviourManager().RemoveBehaviour(m_FixedUpdateNode);
}
