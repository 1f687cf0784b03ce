#include "Runtime/Threads/PlatformSemaphore.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

void PlatformSemaphore::Create()
{
    if (m_Created)
        Destroy();
    if (sem_init(&m_Semaphore, 0, 0) != 0)
    {
        char message[128];
        std::snprintf(message, sizeof(message), "Failed to create semaphore: %s", std::strerror(errno));
        ErrorString(message);
        return;
    }
    m_Created = true;
}

void PlatformSemaphore::Destroy()
{
    if (!m_Created)
        return;
    sem_destroy(&m_Semaphore);
    m_Created = false;
}

void PlatformSemaphore::Signal()
{
    // The check and the post are not one step: under a race the count may pass
    // the maximum by a few, which only means fewer signals are dropped.
    int value = 0;
    if (sem_getvalue(&m_Semaphore, &value) == 0 && value >= kMaxCount)
        return;
    sem_post(&m_Semaphore);
}

void PlatformSemaphore::WaitForSignal()
{
    while (sem_wait(&m_Semaphore) != 0)
    {
        if (errno == EINTR)
            continue;
        char message[128];
        std::snprintf(message, sizeof(message), "Failed to wait on semaphore: %s", std::strerror(errno));
        ErrorString(message);
        return;
    }
}
