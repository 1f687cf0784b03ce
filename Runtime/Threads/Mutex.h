#pragma once
#include "Runtime/Threads/PlatformMutex.h"

// The engine's lock. Recursive: the holding thread may lock again and must
// unlock as often as it locked.
class Mutex
{
public:
    // Holds the lock for the scope.
    class AutoLock
    {
    public:
        explicit AutoLock(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
        ~AutoLock() { m_Mutex.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        Mutex& m_Mutex;
    };

    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock() { m_Mutex.Lock(); }
    void Unlock() { m_Mutex.Unlock(); }
    // True when the lock was acquired.
    bool TryLock() { return m_Mutex.TryLock(); }

    // Whether another thread holds the lock. The holder itself sees false,
    // since its own try-lock succeeds on the recursive mutex.
    bool IsLocked();

    // Waits until no other thread holds the lock.
    void BlockUntilUnlocked();

private:
    PlatformMutex m_Mutex;
};
