// The reports of a step: the kit's trigger, contact and joint-break reports
// record into the physics manager, and after the step the manager turns the
// records into messages to game objects.
#include "Runtime/Dynamics/PhysicsManager.h"

#include "External/PhysicsKit/NxJoint.h"
#include "Runtime/Dynamics/Joint.h"
#include "External/PhysicsKit/NxScene.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Dynamics/Rigidbody.h"

namespace
{
// The user data is cast straight from a void pointer, so it must have been stored as a Collider
// pointer and not as a pointer to another base or derived type.
Collider* ColliderOf(const NxShape* shape)
{
    return shape != nullptr ? static_cast<Collider*>(shape->userData) : nullptr;
}

// Speaks for a whole actor by its first shape. For an actor with three shapes this is the collider
// of shape 0 even if shape 2 was touched; the exact colliders are in the contact points.
Collider* FirstCollider(const NxActor* actor)
{
    return actor != nullptr && actor->getNbShapes() > 0 ? ColliderOf(actor->getShapes()[0]) : nullptr;
}

// Missing, static and kinematic actors count as standing still, so a body that strikes one gets
// its own speed as the relative velocity.
Vector3f VelocityOf(const NxActor* actor)
{
    if (actor == nullptr || !actor->isDynamic() || actor->readBodyFlag(NX_BF_KINEMATIC))
        return Vector3f(0.0f, 0.0f, 0.0f);
    // An impact is seen by the speed before the contact was resolved.
    return FromNx(actor->getPreSolveLinearVelocity());
}

// Stores the event and sends nothing while the kit is stepping; ProcessRecordedReports sends the
// messages later. Null colliders are recorded as well and skipped there.
class TriggerMessage : public NxUserTriggerReport
{
public:
    void onTrigger(NxShape& trigger, NxShape& other, NxTriggerFlag status) override
    {
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
            manager->GetRecordedTriggers().push_back({int(status), ColliderOf(&trigger), ColliderOf(&other)});
    }
};

class ContactMessage : public NxUserContactReport
{
public:
    void onContactNotify(NxContactPair& pair, unsigned events) override
    {
        PhysicsManager* manager = GetPhysicsManagerPtr();
        if (manager == nullptr)
            return;
        // The record is added first and filled through a reference. The reference holds only as
        // long as nothing else is added to the list, so the filling below must not record
        // anything.
        manager->GetRecordedCollisions().emplace_back();
        Collision& collision = manager->GetRecordedCollisions().back();
        for (int party = 0; party < 2; ++party)
        {
            // A party whose user data is null has no body; the dispatch then falls back to its
            // collider.
            collision.rigidbody[party] = pair.actors[party] != nullptr ? static_cast<Rigidbody*>(pair.actors[party]->userData) : nullptr;
            collision.collider[party] = FirstCollider(pair.actors[party]);
        }
        collision.events = int(events);
        collision.sumNormalForce = FromNx(pair.sumNormalForce);
        collision.sumFrictionForce = FromNx(pair.sumFrictionForce);
        // First party minus second: if actor 0 moves at (5, 0, 0) and actor 1 is static, this is
        // (5, 0, 0). ConvertContactToMono relies on this order when it chooses the sign for the
        // receiver.
        collision.relativeVelocity = VelocityOf(pair.actors[0]) - VelocityOf(pair.actors[1]);
        collision.contacts.reserve(pair.points.size());
        for (const NxContactPoint& point : pair.points)
        {
            ContactPoint contact;
            contact.collider[0] = ColliderOf(point.shapes[0]);
            contact.collider[1] = ColliderOf(point.shapes[1]);
            contact.point = FromNx(point.point);
            contact.normal = FromNx(point.normal);
            collision.contacts.push_back(contact);
        }
    }
};

// The kit joint's user data is the joint component, whose instance ID is
// what the dispatch finds it by.
class BrokenJointMessage : public NxUserNotify
{
public:
    // The component lets go of its kit joint at once, with or without a manager. Only the instance
    // ID is recorded, because the component may be destroyed before the dispatch and a stored
    // pointer would then dangle.
    bool onJointBreak(float impulse, NxJoint& joint) override
    {
        Object* owner = static_cast<Object*>(joint.userData);
        if (Tovix::Joint* component = dynamic_cast<Tovix::Joint*>(owner))
            component->ClearNxJoint();
        PhysicsManager* manager = GetPhysicsManagerPtr();
        if (owner != nullptr && manager != nullptr)
            manager->GetRecordedJointBreaks().push_back({impulse, owner->GetInstanceID()});
        return true;
    }
    void onWake(NxActor**, unsigned) override {}
    void onSleep(NxActor**, unsigned) override {}
};

// The three report objects carry no state, so one instance of each can serve any number of scenes.
TriggerMessage gTriggerMessage;
ContactMessage gContactMessage;
BrokenJointMessage gBrokenJointMessage;

// A component that belongs to no game object has nobody to notify and is passed over.
void Send(Tovix::Component& receiver, const MessageIdentifier& message, MessageData& data)
{
    if (Tovix::GameObject* go = receiver.GetGameObjectPtr())
        go->SendMessageAny(message, data);
}

// The status is compared as a whole, unlike the events of a collision, which are tested bit by
// bit: one trigger record leads to one kind of message.
const MessageIdentifier& TriggerMessageFor(int status)
{
    return status == 1 ? kEnterTrigger : (status == 2 ? kExitTrigger : kStayTrigger);
}

// Immediate destruction waits until the dispatch is over.
class DestructionDisabled
{
public:
    // Remembers the earlier setting and puts it back at the end, so a dispatch inside a scope that
    // already disabled destruction does not enable it too early.
    DestructionDisabled() : m_Before(GetDisableImmediateDestruction()) { SetDisableImmediateDestruction(true); }
    ~DestructionDisabled() { SetDisableImmediateDestruction(m_Before); }

private:
    bool m_Before;
};

// The broken joint goes with its game object's other parts untouched.
void DestroyBrokenJoint(Tovix::Component& joint)
{
    // The component is told while it still belongs to its game object, then it is detached, and
    // only then destroyed. Detaching first keeps the game object from holding a pointer to a
    // destroyed component.
    joint.WillDestroyComponent();
    Tovix::GameObject::RemoveComponentFromGameObjectInternal(joint);
    DestroySingleObject(&joint);
}
} // namespace

// The reports stay attached until CleanupReports sets all three back to null.
void CreateReports(NxScene& scene)
{
    scene.setUserTriggerReport(&gTriggerMessage);
    scene.setUserContactReport(&gContactMessage);
    scene.setUserNotify(&gBrokenJointMessage);
}

void CleanupReports(NxScene& scene)
{
    scene.setUserTriggerReport(nullptr);
    scene.setUserContactReport(nullptr);
    scene.setUserNotify(nullptr);
}

// Empties the three lists one after the other, each cleared after its own loop. A record that a
// receiver adds to a list already cleared, such as a trigger recorded during a joint-break
// message, stays there until the next call.
void PhysicsManager::ProcessRecordedReports()
{
    DestructionDisabled disabled;

    // Records added by the receivers are processed too: the count is read anew.
    for (size_t i = 0; i < m_RecordedTriggers.size(); ++i)
    {
        // A copy, because a receiver that adds a record may make the list reallocate.
        const RecordedTrigger record = m_RecordedTriggers[i];
        if (record.trigger == nullptr || record.other == nullptr)
            continue;
        const MessageIdentifier& message = TriggerMessageFor(record.status);
        Rigidbody* triggerBody = record.trigger->GetRigidbody();
        Rigidbody* otherBody = record.other->GetRigidbody();
        // Each side is represented by its body if it has one, else by the collider itself. Take a
        // trigger T on a child of body A and a collider C on a child of body B: T is told of C, B
        // is told of T, and A is told of C. C itself is told of T only if it is a trigger too.
        Tovix::Component& triggerSide = triggerBody != nullptr ? static_cast<Tovix::Component&>(*triggerBody) : *record.trigger;
        Tovix::Component& otherSide = otherBody != nullptr ? static_cast<Tovix::Component&>(*otherBody) : *record.other;
        MessageData withOther, withTrigger;
        withOther.SetData(record.other, ClassID(Collider));
        withTrigger.SetData(record.trigger, ClassID(Collider));
        Send(*record.trigger, message, withOther);
        Send(otherSide, message, withTrigger);
        // The comparison of game objects prevents a second message to the same object when the
        // collider sits beside its body.
        if (record.other->GetGameObjectPtr() != otherSide.GetGameObjectPtr() && record.other->GetIsTrigger())
            Send(*record.other, message, withTrigger);
        // The same guard for the trigger's side: its body hears of the event only if it sits on
        // another game object than the trigger.
        if (triggerSide.GetGameObjectPtr() != record.trigger->GetGameObjectPtr())
            Send(triggerSide, message, withOther);
    }
    m_RecordedTriggers.clear();

    static const struct
    {
        int bit;
        const MessageIdentifier* message;
    } kCollisionMessages[] = {{Collision::kStartTouching, &kEnterContact}, {Collision::kStopTouching, &kExitContact},
                              {Collision::kTouching, &kStayContact}};
    // One record can carry several event bits. With start and touching both set, both parties get
    // the enter message first and then both get the stay message, in the order of the table.
    for (size_t i = 0; i < m_RecordedCollisions.size(); ++i)
        for (const auto& entry : kCollisionMessages)
        {
            if ((m_RecordedCollisions[i].events & entry.bit) == 0)
                continue;
            for (unsigned char party = 0; party < 2; ++party)
            {
                // Fetched by index on every turn, since receivers may add records and the list may
                // have moved since the last message.
                Collision& collision = m_RecordedCollisions[i];
                Tovix::Component* receiver = collision.rigidbody[party] != nullptr ? static_cast<Tovix::Component*>(collision.rigidbody[party])
                                                                                   : collision.collider[party];
                if (receiver == nullptr)
                    continue;
                // Tells the conversion to a managed object from whose side to describe the
                // contact; it has to be set anew before each of the two messages.
                collision.receiver = party;
                MessageData data;
                data.SetData(&collision, kCollisionParameter);
                Send(*receiver, *entry.message, data);
            }
        }
    m_RecordedCollisions.clear();

    for (size_t i = 0; i < m_RecordedJointBreaks.size(); ++i)
    {
        const RecordedJointBreak record = m_RecordedJointBreaks[i];
        // The lookup by ID answers null for a joint that was destroyed after it broke, and the
        // record is then skipped.
        Tovix::Component* joint = dynamic_cast<Tovix::Component*>(Object::IDToPointer(record.jointInstanceID));
        if (joint == nullptr)
            continue;
        Tovix::GameObject* go = joint->GetGameObjectPtr();
        // An inactive game object gets no message, but its broken joint is still destroyed below.
        if (go != nullptr && go->IsActive())
        {
            MessageData data;
            data.SetData(record.impulse, kFloatParameter);
            go->SendMessageAny(kJointBreak, data);
        }
        // The receivers may have destroyed it meanwhile.
        joint = dynamic_cast<Tovix::Component*>(Object::IDToPointer(record.jointInstanceID));
        if (joint != nullptr && joint->GetGameObjectPtr() != nullptr)
        {
            // The ban on immediate destruction is lifted for this one joint and put back at once,
            // so the receivers of the remaining records run under it again.
            SetDisableImmediateDestruction(false);
            DestroyBrokenJoint(*joint);
            SetDisableImmediateDestruction(true);
        }
    }
    m_RecordedJointBreaks.clear();
}
