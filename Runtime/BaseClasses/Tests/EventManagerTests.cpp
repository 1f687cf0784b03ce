/*
 * Tests the event lists of EventManager: call order, removal during a call, matching, and reuse of
 * freed entries. Callbacks log into one shared string, and the list head is a global so that a
 * callback can update it.
 */
#include "Runtime/BaseClasses/EventManager.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace
{
std::string gCalls;
EventManager* gManager = nullptr;
EventEntry* gHead = nullptr;

void Record(void* userData, void*, int kind) { gCalls += std::string(static_cast<const char*>(userData)) + std::to_string(kind); }
void RemoveSelf(void* userData, void*, int kind)
{
    gCalls += "self";
    // The head is stored back because removing the first entry changes it.
    gHead = gManager->RemoveEvent(gHead, RemoveSelf, userData);
}
char a[] = "A", b[] = "B", c[] = "C";
} // namespace

TEST(EventManager, NewestFirstAndSelfRemovalDuringInvoke)
{
    EventManager manager;
    gManager = &manager;
    gHead = nullptr;
    gHead = manager.AddEvent(Record, a, gHead);
    gHead = manager.AddEvent(RemoveSelf, c, gHead);
    gHead = manager.AddEvent(Record, b, gHead);
    gCalls.clear();
    // Entries run newest first: b logs "B2", the second removes itself and logs "self", and a
    // still has to be reached and log "A2".
    manager.InvokeEvent(gHead, nullptr, 2);
    EXPECT_EQ("B2selfA2", gCalls);
    EXPECT_FALSE(manager.HasEvent(gHead, RemoveSelf, c));

    EventEntry* before = gHead;
    // Callback and user data both have to match; Record is in the list, but not with c.
    EXPECT_EQ(before, manager.RemoveEvent(gHead, Record, c)) << "no match: same head";
    EXPECT_TRUE(manager.HasEvent(gHead, Record, a));
    gHead = manager.RemoveEvent(gHead, Record, b);
    EXPECT_FALSE(manager.HasEvent(gHead, Record, b));
    EXPECT_EQ(nullptr, manager.RemoveEvent(gHead));
}

TEST(EventManager, EntriesAreReused)
{
    EventManager manager;
    EventEntry* head = manager.AddEvent(Record, a, nullptr);
    EventEntry* removed = manager.AddEvent(Record, b, head);
    head = manager.RemoveEvent(removed, Record, b);
    EXPECT_EQ(removed, manager.AddEvent(Record, c, head)) << "the freed entry's storage comes back first";
    manager.RemoveEvent(removed);

    // A whole freed list is taken again before any new storage.
    std::set<EventEntry*> first, second;
    head = nullptr;
    for (int i = 0; i < 1000; ++i)
        first.insert(head = manager.AddEvent(Record, a, head));
    head = manager.RemoveEvent(head);
    for (int i = 0; i < 1000; ++i)
        second.insert(head = manager.AddEvent(Record, b, head));
    // Sets compare addresses regardless of the order in which they were handed out.
    EXPECT_EQ(first, second);
    manager.RemoveEvent(head);
}
