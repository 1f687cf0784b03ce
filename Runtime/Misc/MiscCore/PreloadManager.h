#pragma once
// The player's one background loading thread ("TovixPreload") and its queue of
// operations. The thread performs the highest-priority queued operation; the
// main thread integrates what it loaded a little every frame, within a budget
// chosen by the background-loading priority.
//
// Thread warnings: AddToQueue from any thread; everything else main thread.

#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/PlatformSemaphore.h"
#include "Runtime/Threads/Thread.h"

#include <atomic>
#include <vector>

class PreloadManagerOperation;

// Milliseconds of main-thread integration per frame for a thread priority.
int GetPreloadIntegrationBudgetMilliseconds(int threadPriority);

class PreloadManager
{
public:
    PreloadManager();
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Takes a queue reference, released once the operation's coroutine has
    // been invoked (or the operation was dropped by Stop).
    void AddToQueue(PreloadManagerOperation* operation);

    // Once per frame.
    void UpdatePreloading();
    // One main-thread step; forceIntegrate integrates an operation even when
    // its scene activation is not allowed.
    void UpdatePreloadingSingleStep(bool forceIntegrate);
    // Returns when nothing is queued, taken or performed, or when the only
    // thing left is an operation held back by its scene-activation permission
    // (waiting for it would never end, since only the caller can allow it).
    void WaitForAllAsyncOperationsToComplete();
    void InvokeCoroutineCallbacks();

    // Keeps the loading thread out while held; integration goes on meanwhile.
    void LockPreloading();
    void UnlockPreloading();

    bool IsLoading();
    bool IsLoadingOrQueued();
    // An operation waits for its scene-activation permission and, until a
    // script gives it, holds back everything queued after it.
    bool IsHeldBackBySceneActivation();

    void SetThreadPriority(ThreadPriority priority) { m_Thread.SetPriority(priority); }
    ThreadPriority GetThreadPriority() const { return m_Thread.GetPriority(); }

    // Finishes the running operation (integrating it even when its activation
    // is held back), drops the queued ones and joins the thread. A later
    // queued operation starts the thread again.
    void Stop();

private:
    static void* RunThread(void* self);
    void Run();
    // Waits for the preloading lock as a thread a collection need not wait for.
    void LockPreloadingGCSafe();
    PreloadManagerOperation* TakeHighestPriorityLocked();
    bool HasWorkLocked();
    void InvokeAndRelease(std::vector<PreloadManagerOperation*>& operations);

    Thread m_Thread;
    PlatformSemaphore m_IntegrationDoneSemaphore;
    PlatformSemaphore m_QueueSemaphore;
    Mutex m_QueueMutex;
    Mutex m_PreloadingMutex;
    std::vector<PreloadManagerOperation*> m_Queue;
    std::vector<PreloadManagerOperation*> m_Finished;
    PreloadManagerOperation* m_CurrentOperation;
    std::atomic<PreloadManagerOperation*> m_IntegratingOperation;
    // Taken on the main thread just before the thread starts; the thread
    // attaches to it and clears it.
    ScriptingDomainPtr m_ThreadDomain;
    // Our own quit request: Stop sets it without joining yet.
    std::atomic<bool> m_QuitRequested;
    // Keeps a single step inside Stop from starting the thread again.
    bool m_Stopping;
};

PreloadManager& GetPreloadManager();
PreloadManager* GetPreloadManagerPtr();
void ReleasePreloadManager();
void StopPreloadManager();
