#pragma once
// The POSIX half of Thread: creation, scheduling priority, processor binding
// and join. Thread owns one and is its only user.

#include <cstddef>
#include <pthread.h>

class Thread;

class PlatformThread
{
public:
    PlatformThread();
    // Does not join: the owner waits for the thread before destroying it.
    ~PlatformThread() {}

    // Starts `thread` running Thread::RunThreadWrapper. stackSize 0 uses the
    // platform default; processor -1 leaves the thread unbound. A failed
    // creation is not reported.
    void Create(Thread* thread, size_t stackSize, int processor);
    // Applies thread's stored priority to the running thread.
    void UpdatePriority(Thread* thread);
    // On the new thread, before its entry function: binds it to its processor.
    void Enter(Thread* thread);
    // On the new thread, after its entry function; nothing to do on Linux.
    // Must not touch the Thread, which its owner may already have destroyed.
    static void Exit(Thread* thread, void* result) {}
    // Joins the thread (logging a self-join and join errors) and detaches the
    // handle in every case.
    void Join(Thread* thread);

    bool HasThread() const { return m_HasThread; }
    pthread_t GetHandle() const { return m_Thread; }
    int GetCreationPriority() const { return m_DefaultPriority; }

    static pthread_t GetCurrentThreadID() { return pthread_self(); }

    // The scheduling priority a ThreadPriority maps to within the policy's
    // range [minimum, maximum], given the priority the thread was created with.
    static int PriorityTarget(int threadPriority, int creationPriority, int minimum, int maximum);

private:
    pthread_t m_Thread;
    bool m_HasThread;
    int m_DefaultPriority;
    int m_Processor;
};
