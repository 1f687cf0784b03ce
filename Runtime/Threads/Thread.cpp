/*
 * Carries a thread from Run to WaitForExit. Run stores the entry, its data and the flags and
 * creates the platform thread; RunThreadWrapper then sets up memory and the name around the entry,
 * and WaitForExit joins. Quitting is cooperative: the request is just a flag that the entry has to
 * poll.
 */
#include "Runtime/Threads/Thread.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/ThreadHelper.h"

// Set during static initialisation, so the thread that runs the initialisers counts as the main
// one.
Thread::ThreadID Thread::mainThreadId = Thread::GetCurrentThreadID();

Thread::Thread()
    : m_UserData(nullptr)
    , m_EntryPoint(nullptr)
    , m_Running(false)
    , m_QuitRequested(false)
    , m_Priority(kNormalPriority)
    , m_Name(nullptr)
{
}

void* Thread::RunThreadWrapper(void* argument)
{
    Thread* thread = static_cast<Thread*>(argument);

    GetMemoryManager().ThreadInitialize(0);
    thread->m_Thread.Enter(thread);
    ThreadHelper::SetThreadName(thread);

    void* result = thread->m_EntryPoint(thread->m_UserData);

    // Sequentially consistent: orders the clear after every write of the
    // entry function. From here on the owner may destroy the Thread.
    thread->m_Running.store(false);

    GetMemoryManager().ThreadCleanup();
    PlatformThread::Exit(thread, result);
    return result;
}

void Thread::Run(EntryFunction entry, void* userData, size_t stackSize, int processor)
{
    m_QuitRequested.store(false);
    m_EntryPoint = entry;
    m_UserData = userData;
    // Stored before Create, because the new thread may finish and clear the flag before Create
    // returns.
    m_Running.store(true);
    m_Thread.Create(this, stackSize, processor);
}

void Thread::WaitForExit(bool signalQuit)
{
    if (IsRunning() && signalQuit)
        m_QuitRequested.store(true);
    m_Thread.Join(this);
    m_Running.store(false);
}

void Thread::SetPriority(ThreadPriority priority)
{
    if (!IsRunning() || priority == m_Priority)
        return;
    m_Priority = priority;
    m_Thread.UpdatePriority(this);
}

bool Thread::IsCurrentThread() const
{
    // HasThread comes first, so a handle is compared only when there is a thread behind it.
    return m_Thread.HasThread() && EqualsCurrentThreadID(m_Thread.GetHandle());
}

void Thread::Sleep(double seconds)
{
    ThreadHelper::Sleep(seconds);
}

void Thread::SetCurrentThreadProcessor(int processor)
{
    ThreadHelper::SetThreadProcessor(nullptr, processor);
}

double Thread::GetThreadRunningTime(ThreadID thread)
{
    return ThreadHelper::GetThreadRunningTime(thread);
}
