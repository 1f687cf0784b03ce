/*
 * Holds the process's single event queue, with its creation and destruction registered through a
 * static object.
 */
#include "Runtime/Input/GUIEventManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
GUIEventManager* gGUIEventManager = nullptr;
RegisterRuntimeInitializeAndCleanup gRegistration(&InitGUIEventManager, &CleanupGUIEventManager);
} // namespace

void GUIEventManager::QueueEvent(const InputEvent& event)
{
    if (event.type == InputEvent::kIgnore)
        return;
    m_Events.push_back(event);
}

bool GUIEventManager::PopEvent(InputEvent& out)
{
    if (m_Events.empty())
        return false;
    out = m_Events.front();
    m_Events.pop_front();
    return true;
}

void GUIEventManager::RemoveEventAtIndex(int index)
{
    // An index out of range is ignored. Removal moves later events down by one, so a caller
    // looping forwards must look at the same index again.
    if (index < 0 || index >= GetEventCount())
        return;
    m_Events.erase(m_Events.begin() + index);
}

void InitGUIEventManager()
{
    // A repeated call keeps the existing queue and its events.
    if (gGUIEventManager == nullptr)
        gGUIEventManager = TOVIX_NEW_AS_ROOT(GUIEventManager, kMemInput, "GUIEventManager", "");
}

void CleanupGUIEventManager()
{
    TOVIX_DELETE(gGUIEventManager, kMemInput);
    gGUIEventManager = nullptr;
}

GUIEventManager* GetGUIEventManagerPtr()
{
    return gGUIEventManager;
}

// Needs a queue to exist; where there may be none, use the pointer form.
GUIEventManager& GetGUIEventManager()
{
    return *gGUIEventManager;
}
