/*
 * Checks from a second thread what the mutex's holder cannot observe itself, and that scoped locks
 * keep a plain counter exact.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include "Runtime/Threads/Mutex.h"

TEST(Mutex, IsRecursiveAndTheHolderSeesItUnlocked)
{
    Mutex mutex;
    mutex.Lock();
    EXPECT_TRUE(mutex.TryLock());
    EXPECT_FALSE(mutex.IsLocked());
    bool otherSawLocked = false, otherAcquired = true;
    std::thread other([&] {
        otherSawLocked = mutex.IsLocked();
        otherAcquired = mutex.TryLock();
    });
    other.join();
    EXPECT_TRUE(otherSawLocked);
    EXPECT_FALSE(otherAcquired);
    // One Unlock for Lock and one for the successful TryLock; after only one, the thread below
    // could not acquire it.
    mutex.Unlock();
    mutex.Unlock();
    std::thread again([&] { otherAcquired = mutex.TryLock(); if (otherAcquired) mutex.Unlock(); });
    again.join();
    EXPECT_TRUE(otherAcquired);
}

TEST(Mutex, AutoLockSerialisesCounters)
{
    Mutex mutex;
    int counter = 0;
    std::thread threads[4];
    for (std::thread& t : threads)
        t = std::thread([&] {
            for (int i = 0; i < 10000; i++)
            {
                // Released at the end of each turn, so the threads can interleave and 4 * 10000
                // increments must still add up.
                Mutex::AutoLock lock(mutex);
                counter++;
            }
        });
    for (std::thread& t : threads)
        t.join();
    mutex.BlockUntilUnlocked();
    EXPECT_EQ(40000, counter);
}
