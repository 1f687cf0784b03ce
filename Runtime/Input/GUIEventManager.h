#pragma once
// The first-in, first-out queue of GUI events: the platform layer queues
// events as they arrive, the GUI reads them by index once per frame and
// removes the ones it used, scripts may pop them one by one, and the player
// loop empties the queue at the end of every frame. One queue per process,
// created at runtime initialisation. Main thread only.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Input/InputEvent.h"
#include <deque>

class GUIEventManager
{
public:
    // Keeps a copy; kIgnore events are dropped.
    void QueueEvent(const InputEvent& event);
    // False, with `out` untouched, when the queue is empty.
    bool PopEvent(InputEvent& out);
    int GetEventCount() const { return int(m_Events.size()); }
    // Valid for 0 <= index < count, until the queue changes.
    InputEvent& GetEventAtIndex(int index) { return m_Events[size_t(index)]; }
    void RemoveEventAtIndex(int index);
    void ClearEvents() { m_Events.clear(); }

private:
    std::deque<InputEvent, stl_allocator<InputEvent, kMemInputId>> m_Events;
};

// Registered with the runtime's initialise-and-clean-up list.
void InitGUIEventManager();
void CleanupGUIEventManager();
// Null outside initialisation and clean-up.
GUIEventManager* GetGUIEventManagerPtr();
GUIEventManager& GetGUIEventManager();
