#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/Interfaces/ObjectCoreServices.h"

namespace
{
const int kBubbleSize = 4096;
EventManager* gEventManager = nullptr;
}

EventManager& GetEventManager()
{
    if (gEventManager == nullptr)
        EventManager::StaticInitialize();
    return *gEventManager;
}

void EventManager::StaticInitialize()
{
    if (gEventManager == nullptr)
        gEventManager = TOVIX_NEW(EventManager, kMemManager);
}

void EventManager::StaticDestroy()
{
    TOVIX_DELETE(gEventManager, kMemManager);
    gEventManager = nullptr;
}

EventManager::EventManager()
    : m_Pool(false, "EventManager", int(sizeof(EventEntry)), kBubbleSize, kMemPoolAlloc)
{
}

EventEntry* EventManager::AddEvent(EventCallback* callback, void* userData, EventEntry* head)
{
    EventEntry* entry = static_cast<EventEntry*>(m_Pool.Allocate());
    entry->callback = callback;
    entry->userData = userData;
    entry->next = head;
    return entry;
}

EventEntry* EventManager::RemoveEvent(EventEntry* head)
{
    while (head != nullptr)
    {
        EventEntry* next = head->next;
        m_Pool.Deallocate(head);
        head = next;
    }
    return nullptr;
}

EventEntry* EventManager::RemoveEvent(EventEntry* head, EventCallback* callback, void* userData)
{
    EventEntry** link = &head;
    for (EventEntry* entry = head; entry != nullptr; link = &entry->next, entry = entry->next)
    {
        if (entry->callback == callback && entry->userData == userData)
        {
            *link = entry->next;
            m_Pool.Deallocate(entry);
            break;
        }
    }
    return head;
}

bool EventManager::HasEvent(const EventEntry* head, EventCallback* callback, const void* userData) const
{
    for (const EventEntry* entry = head; entry != nullptr; entry = entry->next)
        if (entry->callback == callback && entry->userData == userData)
            return true;
    return false;
}

void EventManager::InvokeEvent(EventEntry* head, void* sender, int eventKind)
{
    for (EventEntry* entry = head; entry != nullptr;)
    {
        EventEntry* next = entry->next;
        entry->callback(entry->userData, sender, eventKind);
        entry = next;
    }
}
