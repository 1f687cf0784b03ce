#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/Interfaces/ObjectCoreServices.h"

namespace
{
const size_t kBubbleSize = 4096;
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
        gEventManager = new EventManager();
}

void EventManager::StaticDestroy()
{
    delete gEventManager;
    gEventManager = nullptr;
}

EventManager::~EventManager()
{
    for (void* bubble : m_Bubbles)
        BaseObjectFree(bubble, 16, kMemPoolAlloc);
}

EventEntry* EventManager::AllocateEntry()
{
    if (m_FreeList == nullptr)
    {
        char* bubble = static_cast<char*>(BaseObjectAllocate(kBubbleSize, 16, kMemPoolAlloc));
        m_Bubbles.push_back(bubble);
        for (size_t offset = 0; offset + sizeof(EventEntry) <= kBubbleSize; offset += sizeof(EventEntry))
        {
            EventEntry* entry = reinterpret_cast<EventEntry*>(bubble + offset);
            entry->next = m_FreeList;
            m_FreeList = entry;
        }
    }
    EventEntry* entry = m_FreeList;
    m_FreeList = entry->next;
    return entry;
}

void EventManager::FreeEntry(EventEntry* entry)
{
    entry->next = m_FreeList;
    m_FreeList = entry;
}

EventEntry* EventManager::AddEvent(EventCallback* callback, void* userData, EventEntry* head)
{
    EventEntry* entry = AllocateEntry();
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
        FreeEntry(head);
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
            FreeEntry(entry);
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
