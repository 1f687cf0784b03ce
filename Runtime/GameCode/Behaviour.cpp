/*
 * Keeps each behaviour registered with its manager exactly while it is enabled on an active game
 * object. Loading, enabling and deactivation all compare that wish with m_IsAdded and call
 * AddToManager or RemoveFromManager only on a change. The flag is set before each such call.
 */
#include "Runtime/GameCode/Behaviour.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectHooks.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/GameCode/BehaviourManager.h"

// A game object restarts its enabled behaviours through this after reordering
// its components (the object model sits below).
static void RestartEnabledBehaviour(Tovix::Component& component)
{
    // The cast is unchecked, so the caller must pass only components that are behaviours.
    Behaviour& behaviour = static_cast<Behaviour&>(component);
    if (behaviour.GetEnabled())
    {
        // SetEnabled ignores an unchanged value, so switching off and on is what makes the
        // behaviour leave its manager and join again.
        behaviour.SetEnabled(false);
        behaviour.SetEnabled(true);
    }
}

// The comma expression installs the hook during static initialization; the constant exists only to
// run it.
static const bool sRestartBehaviourCallInstalled = (SetRestartBehaviourCall(&RestartEnabledBehaviour), true);

Behaviour::Behaviour(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode), m_Enabled(1), m_IsAdded(false)
{
}

Behaviour::~Behaviour() {}

void Behaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Tovix::GameObject* go = GetGameObjectPtr();
    if (go && go->IsActive())
        UpdateEnabledState(true);
    else if (m_IsAdded)
    {
        // Reached without an active game object, where even an enabled behaviour must leave its
        // manager.
        m_IsAdded = false;
        RemoveFromManager();
    }
}

void Behaviour::UpdateEnabledState(bool active)
{
    if (active)
    {
        if (m_IsAdded == GetEnabled())
            return;
        if (GetEnabled())
        {
            m_IsAdded = true;
            AddToManager();
        }
        else
        {
            m_IsAdded = false;
            RemoveFromManager();
        }
    }
    else if (m_IsAdded)
    {
        m_IsAdded = false;
        RemoveFromManager();
    }
}

void Behaviour::Deactivate(DeactivateOperation)
{
    // m_Enabled stays as it is, so a later awake on an active object adds the behaviour again.
    if (m_IsAdded)
    {
        m_IsAdded = false;
        RemoveFromManager();
    }
}

void Behaviour::SetEnabled(bool enabled)
{
    if (GetEnabled() == enabled)
        return;
    // Stored even while the game object is inactive; AwakeFromLoad acts on it later.
    m_Enabled = enabled ? 1 : 0;
    Tovix::GameObject* go = GetGameObjectPtr();
    // The flag changes before the manager call, so a re-entrant call sees it.
    if (go && go->IsActive())
    {
        if (m_IsAdded == enabled)
            return;
        m_IsAdded = enabled;
        if (enabled)
            AddToManager();
        else
            RemoveFromManager();
    }
    else if (m_IsAdded)
    {
        m_IsAdded = false;
        RemoveFromManager();
    }
}

void Behaviour::InitializeClass()
{
    CreateInstanceBehaviourManager();
    CreateInstanceFixedBehaviourManager();
    CreateInstanceLateBehaviourManager();
    CreateInstanceUpdateManager();
}

void Behaviour::CleanupClass()
{
    // Releases the same four managers that InitializeClass creates, so the two lists must stay
    // matched.
    ReleaseInstanceBehaviourManager();
    ReleaseInstanceFixedBehaviourManager();
    ReleaseInstanceLateBehaviourManager();
    ReleaseInstanceUpdateManager();
}

IMPLEMENT_OBJECT_SERIALIZE(Behaviour)
IMPLEMENT_ABSTRACT_CLASS_FULL(Behaviour, &Behaviour::InitializeClass, nullptr, &Behaviour::CleanupClass)
