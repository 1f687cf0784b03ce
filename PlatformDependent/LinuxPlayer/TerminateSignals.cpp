/*
 * The signal handler and ordinary code share two lock-free atomics, a request count that tells a
 * first signal from a repeat, and the first one's arrival time.
 */
#include "PlatformDependent/LinuxPlayer/TerminateSignals.h"

#include "Runtime/Input/InputQuitRequest.h"

#include <atomic>
#include <csignal>
#include <ctime>

namespace
{
std::atomic<int> s_PendingRequests{0};
std::atomic<long long> s_RequestTime{0};
static_assert(std::atomic<int>::is_always_lock_free, "used from signal handlers");
static_assert(std::atomic<long long>::is_always_lock_free, "used from signal handlers");

// Async-signal-safe: lock-free atomics, clock_gettime, signal and raise only.
void OnTerminateSignal(int signalNumber)
{
    if (s_PendingRequests.fetch_add(1) == 0)
    {
        timespec now = {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Never 0, which means no request.
        s_RequestTime.store((long long)now.tv_sec * 1000000000LL + now.tv_nsec + 1);
        SetInputQuitRequested(true);
        return;
    }
    // The signal stays blocked while its handler runs, so the raised one takes the default action
    // once this returns.
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}
} // namespace

void InstallTerminateSignalHandlers()
{
    struct sigaction action = {};
    action.sa_handler = &OnTerminateSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls that can be restarted resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signalNumber, &action, nullptr);
}

void ResetTerminateRequest()
{
    // Time goes first: after the count, this store could erase a new request's time.
    s_RequestTime.store(0);
    s_PendingRequests.store(0);
}

long long GetTerminateRequestTime()
{
    return s_RequestTime.load();
}
