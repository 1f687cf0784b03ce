// Calls into user code made without the graph lock, and the releases that
// wait for them (see SystemImpl.h).

#include "External/FMOD/SystemImpl.h"

#include "External/FMOD/KitTestHooks.h"

namespace FMOD
{
namespace
{
// The object whose user call this thread is running, if any.
thread_local const UserCallCount* tRunning = nullptr;
} // namespace

const UserCallCount* SystemImpl::BeginCall(UserCallCount& object)
{
    ++object.calls;
    const UserCallCount* previous = tRunning;
    tRunning = &object;
    return previous;
}

bool SystemImpl::EndCall(UserCallCount& object, const UserCallCount* previous)
{
    tRunning = previous;
    --object.calls;
    m_CallEnded.notify_all();
    return object.calls == 0 && object.releasePending;
}

bool SystemImpl::WaitForCalls(UserCallCount& object, std::unique_lock<GraphLock>& hold)
{
    if (object.calls == 0)
        return true;
    if (tRunning == &object)
    {
        // Released from inside its own call: waiting would never end.
        object.releasePending = true;
        return false;
    }
    // Every level of the lock goes while waiting, or the call could not end.
    WholeGraphLock whole{*hold.mutex()};
    m_CallEnded.wait(whole, [&object] { return object.calls == 0; });
    return true;
}
} // namespace FMOD

bool FMOD_Test_GraphLockHeld()
{
    return FMOD::GraphLock::HeldByThisThread();
}
