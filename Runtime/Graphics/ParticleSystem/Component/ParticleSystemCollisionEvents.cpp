// Collision events reach scripts: as "OnParticleCollision" message pairs at
// the end of each frame, and as the events of one game object on request.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystemUpdate.h"

namespace
{
// The game object of the component an event names; null when that object
// is not loaded or is no component.
Tovix::GameObject* OwnerOf(int instanceID, bool load)
{
    Object* object = load ? static_cast<Object*>(PPtr<Object>(instanceID)) : Object::IDToPointer(instanceID);
    if (object == nullptr || !object->IsDerivedFrom(ClassID(Component)))
        return nullptr;
    return static_cast<Tovix::Component*>(object)->GetGameObjectPtr();
}
} // namespace

void SendParticleCollisionEvents(ParticleSystem& system)
{
    Tovix::GameObject* own = system.GetGameObjectPtr();
    if (own == nullptr)
        return;
    // A handler may destroy either object of a pair, the system itself or
    // anything else: the walk holds instance IDs, looks both objects up again
    // before each message, and ends once the system's game object is gone.
    const int ownID = own->GetInstanceID();
    const dynamic_array<ParticleCollisionEvent>& events = system.GetParticles().collisionEvents.GetCollisionEventScriptArray();
    int lastSent = -1;
    // A handler may change the events (a script reading them): walk a copy.
    const dynamic_array<ParticleCollisionEvent> copy(events);
    for (const ParticleCollisionEvent& event : copy)
    {
        if (event.rigidBodyOrColliderInstanceID == lastSent)
            continue;
        Tovix::GameObject* ownNow = PPtr<Tovix::GameObject>(ownID);
        if (ownNow == nullptr)
            return;
        Tovix::GameObject* other = OwnerOf(event.rigidBodyOrColliderInstanceID, true);
        if (other == nullptr)
            continue;
        lastSent = event.rigidBodyOrColliderInstanceID;
        const int otherID = other->GetInstanceID();
        ownNow->SendMessage(kParticleCollisionEvent, static_cast<Object*>(other), ClassID(GameObject));
        Tovix::GameObject* otherNow = PPtr<Tovix::GameObject>(otherID);
        ownNow = PPtr<Tovix::GameObject>(ownID);
        if (otherNow != nullptr && ownNow != nullptr)
            otherNow->SendMessage(kParticleCollisionEvent, static_cast<Object*>(ownNow), ClassID(GameObject));
    }
}

int ParticleSystem::GetCollisionEventsExternal(int gameObjectInstanceID, MonoParticleCollisionEvent* events, int size) const
{
    const dynamic_array<ParticleCollisionEvent>& all = m_Particles.collisionEvents.GetCollisionEventScriptArray();
    int copied = 0;
    bool inRun = false;
    for (const ParticleCollisionEvent& event : all)
    {
        const Tovix::GameObject* owner = OwnerOf(event.rigidBodyOrColliderInstanceID, false);
        const int ownerID = owner != nullptr ? owner->GetInstanceID() : 0;
        if (ownerID != gameObjectInstanceID)
        {
            if (inRun)
                break;
            continue;
        }
        inRun = true;
        if (copied >= size)
            break;
        MonoParticleCollisionEvent& out = events[copied++];
        out.intersection = event.intersection;
        out.normal = event.normal;
        out.velocity = event.velocity;
        out.colliderInstanceID = event.colliderInstanceID;
    }
    return copied;
}
