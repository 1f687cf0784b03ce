#pragma once
// Per-object event lists: other objects subscribe a callback to an object and
// are told when it raises an event (kind 2: about to be destroyed). An object
// keeps only the head of its own list; entries come from one pool, so
// subscribing never reaches the general allocator. Main thread only.

#include "Runtime/Allocator/MemoryPool.h"

enum ObjectEventKind
{
    kRendererBecameVisible = 0,
    kRendererBecameInvisible = 1,
    kWillDestroyEvent = 2,
    kAnimatorClearEvent = 3
};

struct EventEntry
{
    typedef void Callback(void* userData, void* sender, int eventKind);
    void* userData;
    EventEntry* next;
    Callback* callback;
};

class EventManager
{
public:
    typedef EventEntry::Callback EventCallback;

    // Links a new entry in front: lists are invoked newest first. Returns the new head.
    EventEntry* AddEvent(EventCallback* callback, void* userData, EventEntry* head);
    // Frees the whole list; returns null.
    EventEntry* RemoveEvent(EventEntry* head);
    // Unlinks the first entry matching both; returns the new head.
    EventEntry* RemoveEvent(EventEntry* head, EventCallback* callback, void* userData);
    bool HasEvent(const EventEntry* head, EventCallback* callback, const void* userData) const;
    // Reads each next link before the call, so a callback may remove its own entry.
    void InvokeEvent(EventEntry* head, void* sender, int eventKind);

    static void StaticInitialize();
    static void StaticDestroy();

    EventManager();

private:
    // One entry per block, carved from 4096-byte bubbles; no locking.
    MemoryPool m_Pool;
};

// Created on first use when StaticInitialize has not run.
EventManager& GetEventManager();
