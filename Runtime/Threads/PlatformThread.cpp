/*
 * Starts, prioritises, binds and joins one POSIX thread on behalf of a Thread object. Create
 * stores the processor number and launches Thread::RunThreadWrapper; Enter, run on the new thread,
 * applies that number. The priority read just after creation is kept as the baseline from which
 * PriorityTarget derives later targets. Join clears the handle, so a second Join does nothing.
 */
#include "Runtime/Threads/PlatformThread.h"

#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadHelper.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>
#include <sched.h>

PlatformThread::PlatformThread()
    : m_Thread()
    , m_HasThread(false)
    , m_DefaultPriority(0)
    , m_Processor(-1)
{
}

void PlatformThread::Create(Thread* thread, size_t stackSize, int processor)
{
    m_DefaultPriority = 0;
    // Stored before pthread_create, because the new thread may read it in Enter before Create
    // returns.
    m_Processor = processor;

    pthread_attr_t attributes;
    pthread_attr_t* usedAttributes = nullptr;
    // If the attributes cannot be initialised, the thread still starts, with the default stack
    // size.
    if (stackSize != 0 && pthread_attr_init(&attributes) == 0)
    {
        pthread_attr_setstacksize(&attributes, stackSize);
        usedAttributes = &attributes;
    }

    int error = pthread_create(&m_Thread, usedAttributes, &Thread::RunThreadWrapper, thread);
    m_HasThread = error == 0;
    if (usedAttributes != nullptr)
        pthread_attr_destroy(usedAttributes);
    if (!m_HasThread)
    {
        // The entry never runs, so nothing else would clear the running flag.
        thread->m_Running.store(false);
        char message[128];
        std::snprintf(message, sizeof(message), "Failed to create thread '%s': error %d",
                      thread->m_Name != nullptr ? thread->m_Name : "", error);
        ErrorString(message);
        return;
    }

    int policy;
    sched_param param;
    if (pthread_getschedparam(m_Thread, &policy, &param) == 0)
        m_DefaultPriority = param.sched_priority;

    // A normal priority maps to the one the thread was just created with, so only the others need
    // a call.
    if (thread->m_Priority != kNormalPriority)
        UpdatePriority(thread);
}

int PlatformThread::PriorityTarget(int threadPriority, int creationPriority, int minimum, int maximum)
{
    switch (threadPriority)
    {
        case kHighPriority:
            return maximum;
        case kNormalPriority:
            return creationPriority;
        case kBelowNormalPriority:
            // Halfway between the minimum and the creation priority, rounded down: minimum 1 and
            // creation priority 50 give 1 + 49 / 2 = 25.
            return minimum + (creationPriority - minimum) / 2;
        default:
            return minimum;
    }
}

void PlatformThread::UpdatePriority(Thread* thread)
{
    int policy = SCHED_OTHER;
    sched_param param;
    param.sched_priority = 0;
    if (pthread_getschedparam(m_Thread, &policy, &param) != 0)
        ErrorString("pthread_getschedparam(m_Thread, &policy, &param)");

    int minimum = sched_get_priority_min(policy);
    int maximum = sched_get_priority_max(policy);
    int target = PriorityTarget(thread->m_Priority, m_DefaultPriority, minimum, maximum);
    // Linux's SCHED_OTHER has 0 as both minimum and maximum, so under it the target is 0 and the
    // call ends here.
    if (target == param.sched_priority)
        return;

    param.sched_priority = target;
    if (pthread_setschedparam(m_Thread, policy, &param) != 0)
        ErrorString("pthread_setschedparam(m_Thread, policy, &param)");
}

void PlatformThread::Enter(Thread* thread)
{
    // Runs on the new thread itself; the handle may not be stored yet, so the
    // calling-thread form is used.
    ThreadHelper::SetThreadProcessor(nullptr, m_Processor);
}

void PlatformThread::Join(Thread* thread)
{
    if (m_HasThread && pthread_equal(m_Thread, pthread_self()))
    {
        char message[256];
        std::snprintf(message, sizeof(message), "***Thread '%s' tried to join itself!***",
                      thread->m_Name != nullptr ? thread->m_Name : "");
        ErrorString(message);
    }
    if (m_HasThread)
    {
        int error = pthread_join(m_Thread, nullptr);
        if (error != 0)
        {
            char message[64];
            std::snprintf(message, sizeof(message), "Error joining threads: %d", error);
            ErrorString(message);
        }
    }
    m_HasThread = false;
    m_Thread = pthread_t();
}
