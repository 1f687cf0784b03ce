#pragma once
// Counting semaphore over a POSIX unnamed semaphore. Create starts it at 0;
// signals beyond kMaxCount are dropped, matching the engine's other platforms.

#include <semaphore.h>

class PlatformSemaphore
{
public:
    enum { kMaxCount = 256 };

    PlatformSemaphore() : m_Created(false) {}
    ~PlatformSemaphore() { Destroy(); }

    PlatformSemaphore(const PlatformSemaphore&) = delete;
    PlatformSemaphore& operator=(const PlatformSemaphore&) = delete;

    void Create();
    void Destroy();

    // Raises the count by one (dropped when it is already at kMaxCount).
    void Signal();
    // Blocks without a time limit until the count is above 0, then lowers it.
    // Interrupted waits (EINTR) are retried.
    void WaitForSignal();

private:
    sem_t m_Semaphore;
    bool m_Created;
};
