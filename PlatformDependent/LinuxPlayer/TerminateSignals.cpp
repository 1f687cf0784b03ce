#include "PlatformDependent/LinuxPlayer/TerminateSignals.h"

#include "Runtime/Input/InputQuitRequest.h"

#include <atomic>
#include <csignal>

namespace
{
std::atomic<int> s_PendingRequests{0};
static_assert(std::atomic<int>::is_always_lock_free, "used from signal handlers");

// Async-signal-safe: lock-free atomics, signal and raise only.
void OnTerminateSignal(int signalNumber)
{
    if (s_PendingRequests.fetch_add(1) == 0)
    {
        SetInputQuitRequested(true);
        return;
    }
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}
} // namespace

void InstallTerminateSignalHandlers()
{
    struct sigaction action = {};
    action.sa_handler = &OnTerminateSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void ResetTerminateRequest()
{
    s_PendingRequests.store(0);
}
