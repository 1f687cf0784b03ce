#pragma once
#include <pthread.h>

// One recursive POSIX mutex. Constructible during static initialisation: the
// memory manager takes locks before main() runs.
class PlatformMutex
{
public:
    PlatformMutex();
    ~PlatformMutex();

    PlatformMutex(const PlatformMutex&) = delete;
    PlatformMutex& operator=(const PlatformMutex&) = delete;

    void Lock();
    void Unlock();
    // True when the lock was acquired.
    bool TryLock();

private:
    pthread_mutex_t m_Mutex;
};
