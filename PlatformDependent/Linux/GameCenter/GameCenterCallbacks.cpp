#include "PlatformDependent/Linux/GameCenter/GameCenterCallbacks.h"

#include "Runtime/Threads/Mutex.h"

#include <deque>

namespace GameCenter
{
namespace
{
struct GcCallback
{
    const char* method; // a constant text
    int value;
};

GameCenterScripting* s_Scripting = nullptr;

Mutex& s_callbackQueueMutex()
{
    static Mutex mutex;
    return mutex;
}
std::deque<GcCallback>& s_callbackQueue()
{
    static std::deque<GcCallback> queue;
    return queue;
}
} // namespace

void SetGameCenterScripting(GameCenterScripting* scripting) { s_Scripting = scripting; }
GameCenterScripting* GetGameCenterScripting() { return s_Scripting; }

void TriggerCallbackOnMainThread(const char* method, int value)
{
    Mutex::AutoLock lock(s_callbackQueueMutex());
    s_callbackQueue().push_back(GcCallback{method, value});
}

void TriggerCallbackOnMainThread(const char* method) { TriggerCallbackOnMainThread(method, kNoArgument); }

void ExecuteGameCenterCallbacks()
{
    // Taken off before the call: the callback may queue more, or clear the queue.
    GcCallback callback{nullptr, 0};
    {
        Mutex::AutoLock lock(s_callbackQueueMutex());
        std::deque<GcCallback>& queue = s_callbackQueue();
        if (queue.empty())
            return;
        callback = queue.front();
        queue.pop_front();
    }
    if (callback.method)
        InvokeGameCenterCallback(callback.method, callback.value);
}

void TriggerCallback(const char* method) { InvokeGameCenterCallback(method, kNoArgument); }

void InvokeGameCenterCallback(const char* method, int value)
{
    if (s_Scripting)
        s_Scripting->CallStaticMethod(method, value);
}

void InvokeGameCenterCallbackWithArray(const char* method, const char* recordType, int count)
{
    if (s_Scripting)
        s_Scripting->CallStaticMethodWithArray(method, recordType, count);
}

void ClearGameCenterCallbacks()
{
    Mutex::AutoLock lock(s_callbackQueueMutex());
    s_callbackQueue().clear();
}

int GetQueuedGameCenterCallbackCount()
{
    Mutex::AutoLock lock(s_callbackQueueMutex());
    return int(s_callbackQueue().size());
}
} // namespace GameCenter
