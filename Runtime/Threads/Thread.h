#pragma once
// The engine's thread. Every thread the engine starts is a Thread: its entry
// wrapper sets up the thread's memory-manager state (temporary stack included)
// before the entry function and releases it afterwards, binds the processor
// and names the thread.
//
// Thread warnings: a Thread is started, stopped and destroyed by one owning
// thread. IsRunning and IsQuitRequested may be read from anywhere. Destroying
// a Thread does not stop or join it: call WaitForExit first.

#include "Runtime/Threads/PlatformThread.h"

#include <atomic>
#include <cstddef>
#include <pthread.h>

enum ThreadPriority
{
    kLowPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighPriority = 4
};

class Thread
{
public:
    typedef pthread_t ThreadID;
    typedef void* (*EntryFunction)(void* userData);

    Thread();
    ~Thread() {}

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the thread. stackSize in bytes (0: platform default); processor
    // -1 for none. Clears a previous quit request.
    void Run(EntryFunction entry, void* userData, size_t stackSize = 0, int processor = -1);
    // Joins the thread. With signalQuit, a still running thread is first asked
    // to quit (IsQuitRequested turns true).
    void WaitForExit(bool signalQuit = true);

    // False again as soon as the entry function has returned.
    bool IsRunning() const { return m_Running.load(); }
    // Polled by entry functions to end their loop.
    bool IsQuitRequested() const { return m_QuitRequested.load(); }

    // Ignored while the thread is not running (the value is not kept) or when
    // unchanged. On Linux's default time-sharing policy every priority maps
    // to the same level, so applying it changes no scheduling.
    void SetPriority(ThreadPriority priority);
    ThreadPriority GetPriority() const { return m_Priority; }

    // The name is not copied: pass a string that outlives the thread. Applied
    // when the thread starts, cut to 15 characters.
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }

    // True when called on this thread itself.
    bool IsCurrentThread() const;

    static ThreadID GetCurrentThreadID() { return PlatformThread::GetCurrentThreadID(); }
    static bool EqualsCurrentThreadID(ThreadID id) { return pthread_equal(id, GetCurrentThreadID()) != 0; }
    static bool CurrentThreadIsMainThread() { return EqualsCurrentThreadID(mainThreadId); }

    static void Sleep(double seconds);
    static void SetCurrentThreadProcessor(int processor);
    static double GetThreadRunningTime(ThreadID thread);

    // The thread that ran the static initialisers. Set by a static initialiser
    // of this library (code running before it sees 0); runtime start-up
    // records it again.
    static ThreadID mainThreadId;

private:
    friend class PlatformThread;
    static void* RunThreadWrapper(void* thread);

    PlatformThread m_Thread;
    void* m_UserData;
    EntryFunction m_EntryPoint;
    std::atomic<bool> m_Running;
    std::atomic<bool> m_QuitRequested;
    ThreadPriority m_Priority;
    const char* m_Name;
};
