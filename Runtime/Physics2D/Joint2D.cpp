/*
 * Manages the lifetime of the solver joint behind a component. Loading, enabling and property
 * changes go through ReCreate, which runs the virtual Cleanup and then, if the component may be
 * live, the derived Create. A derived Create fills its own definition and passes it to
 * FinalizeCreateJoint, which adds the bodies and common fields and stores the result in m_Joint.
 * That pointer is null whenever creation was refused, so code using it must test it.
 */
#include "Runtime/Physics2D/Joint2D.h"

#include "External/Box2D/Box2D/Dynamics/Joints/b2Joint.h"
#include "External/Box2D/Box2D/Dynamics/b2Body.h"
#include "External/Box2D/Box2D/Dynamics/b2World.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Physics2D/Physics2DClamp.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

void JointMotor2D::Clamp()
{
    // b2Clamp sends a NaN to its upper bound: a NaN speed would drive the
    // motor at full force.
    const JointMotor2D defaults;
    // The NaN test has to come before the clamp: a NaN speed becomes 0 and a NaN force 10000.
    m_MotorSpeed = physics2d::ClampGeneral(physics2d::FiniteOr(m_MotorSpeed, defaults.m_MotorSpeed));
    m_MaximumMotorForce =
        physics2d::ClampNonNegative(physics2d::FiniteOr(m_MaximumMotorForce, defaults.m_MaximumMotorForce));
}

Joint2D::Joint2D(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

Joint2D::~Joint2D()
{
    // Destroyed without being deactivated: the solver joint still ties two
    // live bodies.
    if (m_Joint != nullptr)
        if (b2World* world = GetPhysics2DWorld())
            world->DestroyJoint(m_Joint);
}

void Joint2D::Reset()
{
    Super::Reset();
    m_ConnectedRigidBody = PPtr<Rigidbody2D>();
    m_CollideConnected = false;
}

bool Joint2D::IsGameObjectActive() const
{
    const Tovix::GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActive();
}

void Joint2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loaded values reach the solver only through Create, so the joint is rebuilt after loading. A
    // second rebuild from AddToManager is harmless, as ReCreate first removes the joint.
    if (mode == kDefaultAwakeFromLoad || (mode & kInstantiateOrCreateFromCodeAwakeFromLoad) != 0)
        ReCreate(false);
}

void Joint2D::AddToManager()
{
    ReCreate(false);
}

void Joint2D::RemoveFromManager()
{
    Cleanup(false);
}

void Joint2D::Deactivate(DeactivateOperation operation)
{
    // Destruction forgets the kept reference angle; other deactivations keep it for the next
    // Create.
    Cleanup(operation == kDestroyingComponentDeactivate || operation == kDestroyingGameObjectDeactivate);
    Super::Deactivate(operation);
}

void Joint2D::Cleanup(bool)
{
    if (m_Joint == nullptr)
        return;
    if (b2World* world = GetPhysics2DWorld())
        world->DestroyJoint(m_Joint);
    // Cleared even without a world, so that later calls do not reach a joint that is gone.
    m_Joint = nullptr;
}

void Joint2D::ReCreate(bool forget)
{
    Cleanup(forget);
    if (IsGameObjectActive() && GetEnabled())
        Create();
}

void Joint2D::SetConnectedBody(PPtr<Rigidbody2D> body)
{
    m_ConnectedRigidBody = body;
    // Forgets the reference angle, which was measured against the previous body.
    ReCreate(true);
}

void Joint2D::SetCollideConnected(bool collide)
{
    m_CollideConnected = collide;
    // The bodies stay the same, so the reference angle is kept.
    ReCreate(false);
}

Rigidbody2D* Joint2D::GetConnectedRigidbody() const
{
    if (m_ConnectedRigidBody.IsNull())
        return nullptr;
    return m_ConnectedRigidBody;
}

b2Body* Joint2D::FetchBodyA() const
{
    const Tovix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return nullptr;
    Rigidbody2D* own = static_cast<Rigidbody2D*>(go->QueryComponentExactTypeImplementation(ClassID(Rigidbody2D)));
    if (own == nullptr)
        return nullptr;
    // The joint may be set up before its rigid body has made a solver body, so one is requested
    // here. It can still be null, which FinalizeCreateJoint checks.
    if (own->GetBody() == nullptr)
        own->Create();
    return own->GetBody();
}

b2Body* Joint2D::FetchBodyB() const
{
    if (Rigidbody2D* connected = GetConnectedRigidbody())
    {
        if (connected->GetBody() == nullptr)
            connected->Create();
        return connected->GetBody();
    }
    return GetPhysicsGroundBody2D();
}

bool Joint2D::CanCreate() const
{
    if (!IsGameObjectActive())
        return false;
    // A joint added where no rigid body is (the requirement was bypassed)
    // has nothing to tie.
    if (GetGameObject().QueryComponentExactTypeImplementation(ClassID(Rigidbody2D)) == nullptr)
        return false;
    if (const Rigidbody2D* connected = GetConnectedRigidbody())
    {
        // Tested before any body is fetched, so an inactive connected object does not get a body
        // created for the joint.
        const Tovix::GameObject* go = connected->GetGameObjectPtr();
        if (go == nullptr || !go->IsActive())
            return false;
    }
    return true;
}

void Joint2D::FinalizeCreateJoint(b2JointDef* def)
{
    if (!IsGameObjectActive())
        return;
    b2Body* bodyA = FetchBodyA();
    b2Body* bodyB = FetchBodyB();
    b2World* world = GetPhysics2DWorld();
    if (bodyA == nullptr || bodyB == nullptr || world == nullptr)
        return;
    // Happens when the connected rigid body is the joint's own; a Box2D joint needs two different
    // bodies.
    if (bodyA == bodyB)
    {
        const std::string message =
            Format("Cannot create 2D joint on '%s' as it connects to itself.\n", GetGameObject().GetName());
        DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kLogModeWarning, GetInstanceID());
        return;
    }
    def->bodyA = bodyA;
    def->bodyB = bodyB;
    def->collideConnected = m_CollideConnected;
    // Lets CollectJoints get from a solver joint back to its component.
    def->userData = this;
    m_Joint = world->CreateJoint(def);
    if (m_Joint == nullptr)
        return;
    // A sleeping body is not simulated, so without waking both the new joint might not act until
    // something else disturbed them.
    if (!bodyA->IsAwake())
        bodyA->SetAwakeState(true);
    if (!bodyB->IsAwake())
        bodyB->SetAwakeState(true);
}

void CollectJoints(b2Body* body, std::vector<Joint2D*>& joints)
{
    // The list is added to, not cleared: calls for several bodies can share it, and a joint
    // between two of them is entered once.
    if (body == nullptr)
        return;
    for (b2JointLink* link = body->GetJointList(); link != nullptr; link = link->next)
        if (Joint2D* joint = static_cast<Joint2D*>(link->joint->GetUserData()))
            if (std::find(joints.begin(), joints.end(), joint) == joints.end())
                joints.push_back(joint);
}

IMPLEMENT_OBJECT_SERIALIZE(Joint2D)
IMPLEMENT_ABSTRACT_CLASS(Joint2D)
