#pragma once
// Completion notifications of the game service. They are queued from any
// thread and delivered on the main thread, one per frame, by
// ExecuteGameCenterCallbacks (the player loop calls it). The queue is guarded
// by a recursive mutex, held while the notification runs, so a callback that
// queues another does not block; the new one arrives in a later frame.

#include "PlatformDependent/Linux/GameCenter/GameCenterScripting.h"
#include "Runtime/Utilities/PlatformServices.h"

namespace GameCenter
{
// Queue a static method of the managed class, with an int or without one.
void TriggerCallbackOnMainThread(const char* method, int value);
void TriggerCallbackOnMainThread(const char* method);

// Delivers at most one queued notification: ExecuteGameCenterCallbacks, with
// the core's platform services (Runtime/Utilities/PlatformServices.h).

// Direct calls (now, on the calling thread).
void TriggerCallback(const char* method);
void InvokeGameCenterCallback(const char* method, int value);
void InvokeGameCenterCallbackWithArray(const char* method, const char* recordType, int count);

// Drops every queued notification; tests and shutdown.
void ClearGameCenterCallbacks();
int GetQueuedGameCenterCallbackCount();
} // namespace GameCenter
