/*
 * Checks that signals sent ahead of a wait are kept, and that a wait broken by a POSIX signal goes
 * back to waiting. The second test blocks another thread in WaitOnce and follows it through the
 * atomics in Waiter, which tell it which thread to interrupt and whether the wait has returned.
 */
#include "Runtime/Threads/PlatformSemaphore.h"
#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <pthread.h>

namespace
{
struct Waiter
{
    PlatformSemaphore semaphore;
    std::atomic<bool> waiting{false};
    std::atomic<bool> woke{false};
    std::atomic<pthread_t> handle{};
};

void* WaitOnce(void* data)
{
    Waiter* waiter = static_cast<Waiter*>(data);
    // Stored before waiting is set, so a test that has seen waiting as true reads a filled-in
    // handle.
    waiter->handle.store(pthread_self());
    waiter->waiting.store(true);
    waiter->semaphore.WaitForSignal();
    waiter->woke.store(true);
    return nullptr;
}

void IgnoreSignal(int) {}
} // namespace

TEST(PlatformSemaphore, SignalsAreCounted)
{
    PlatformSemaphore semaphore;
    semaphore.Create();
    semaphore.Signal();
    semaphore.Signal();
    semaphore.WaitForSignal();
    semaphore.WaitForSignal(); // both return without blocking
    semaphore.Destroy();
    semaphore.Destroy(); // a second destroy does nothing
}

TEST(PlatformSemaphore, InterruptedWaitKeepsWaiting)
{
    // A handler without SA_RESTART makes sem_wait fail with EINTR.
    struct sigaction action = {};
    action.sa_handler = &IgnoreSignal;
    struct sigaction previous;
    sigaction(SIGUSR1, &action, &previous);

    Waiter waiter;
    waiter.semaphore.Create();
    Thread thread;
    thread.Run(&WaitOnce, &waiter);
    while (!waiter.waiting.load())
        Thread::Sleep(0.0005);
    // waiting turns true just before the wait starts, so this pause lets the thread block first.
    Thread::Sleep(0.02);

    for (int i = 0; i < 3; ++i)
    {
        pthread_kill(waiter.handle.load(), SIGUSR1);
        Thread::Sleep(0.01);
    }
    EXPECT_FALSE(waiter.woke.load());

    waiter.semaphore.Signal();
    thread.WaitForExit(false);
    EXPECT_TRUE(waiter.woke.load());
    sigaction(SIGUSR1, &previous, nullptr);
}
