/*
 * Performs queued operations on one background thread and completes them on the main thread. Run
 * takes the operation of highest priority, performs it under the preloading mutex and, if it has a
 * main-thread part, publishes it in m_IntegratingOperation and sleeps until an update step has
 * integrated it. Finished operations pass through m_Finished to the update step, which runs their
 * coroutine callbacks and releases them. Changes to the queue, the current operation and the
 * finished list are made under the queue mutex. The update step also starts the thread, so nothing
 * loads until it is called.
 */
#include "Runtime/Misc/MiscCore/PreloadManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/MiscCore/AsyncOperation.h"
#include "Runtime/Misc/MiscCore/PlayerSubsystemHooks.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptingGCSafeRegion.h"
#include "Runtime/Scripting/ScriptingScopedThreadAttach.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
PreloadManager* gPreloadManager = nullptr;

const ProfilerInformation gIntegrateAssetsInBackground("Application.Integrate Assets in Background", kProfilerLoading);
const ProfilerInformation gWaitForAsyncOperation("Application.WaitForAsyncOperationToComplete", kProfilerLoading);

const size_t kPreloadThreadStackSize = 0x80000;
// Reading objects makes scratch allocations of its own: more than the
// default temporary stack of an engine thread.
const size_t kPreloadThreadTempAllocatorSize = 0x40000;
const int kPreloadThreadProcessor = 1;
const double kWaitIdleSeconds = 0.020;
const double kLockPreloadingIdleSeconds = 0.004;
const double kStopIdleSeconds = 0.010;

}

// The time one update step may spend integrating loaded objects, chosen by the loading thread's
// priority; a value not listed gets the same 4 as below-normal.
int GetPreloadIntegrationBudgetMilliseconds(int threadPriority)
{
    switch (threadPriority)
    {
        case kLowPriority: return 2;
        case kBelowNormalPriority: return 4;
        case kNormalPriority: return 10;
        case kHighPriority: return 50;
        default: return 4;
    }
}

PreloadManager::PreloadManager()
    : m_CurrentOperation(nullptr), m_IntegratingOperation(nullptr), m_ThreadDomain(nullptr), m_QuitRequested(false),
      m_Stopping(false)
{
    m_Thread.SetName("TovixPreload");
    m_IntegrationDoneSemaphore.Create();
    m_QueueSemaphore.Create();
}

PreloadManager::~PreloadManager()
{
    Stop();
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    Mutex::AutoLock lock(m_QueueMutex);
    // The queue's own reference. It travels with the operation into m_Finished and is given up in
    // InvokeAndRelease, or in Stop for an operation that was never started.
    operation->Retain();
    m_Queue.push_back(operation);
    m_QueueSemaphore.Signal();
}

void* PreloadManager::RunThread(void* self)
{
    static_cast<PreloadManager*>(self)->Run();
    return nullptr;
}

// The caller holds the queue mutex and has checked that the queue is not empty, since entry 0 is
// read at once. Priorities 0, 5, 5 select index 1.
PreloadManagerOperation* PreloadManager::TakeHighestPriorityLocked()
{
    // Strictly greater replaces the choice, so equal priorities keep queue order.
    size_t best = 0;
    int bestPriority = m_Queue[0]->GetPriority();
    for (size_t i = 1; i < m_Queue.size(); ++i)
    {
        const int priority = m_Queue[i]->GetPriority();
        if (priority > bestPriority)
        {
            best = i;
            bestPriority = priority;
        }
    }
    PreloadManagerOperation* operation = m_Queue[best];
    m_Queue.erase(m_Queue.begin() + best);
    return operation;
}

void PreloadManager::LockPreloadingGCSafe()
{
    // A thread blocked on the mutex outside such a region could hold up a garbage collection. The
    // region ends on return, with the mutex still held.
    ScriptingGCSafeRegion waiting;
    m_PreloadingMutex.Lock();
}

void PreloadManager::Run()
{
    profiler_initialize_thread("PreloadManager Thread", false);
    GetMemoryManager().SetTempAllocatorSize(kPreloadThreadTempAllocatorSize);
    // Script classes are resolved while loading: the thread joins the runtime.
    const Thread::ThreadID attached = m_ThreadDomain != nullptr ? AttachScriptingThread(m_ThreadDomain) : 0;
    m_ThreadDomain = nullptr;

    // Quit is tested only between operations: one already taken is completed, while those still
    // queued are left for Stop to drop.
    while (!m_QuitRequested.load())
    {
        m_QueueMutex.Lock();
        if (m_Queue.empty())
        {
            // Drop signals that piled up for operations already taken. Done
            // under the lock, so a signaller holding it never meets a
            // destroyed semaphore.
            m_QueueSemaphore.Destroy();
            m_QueueSemaphore.Create();
            // Must come before the wait, as AddToQueue needs this lock to signal. A signal
            // arriving in between is counted by the semaphore and not lost.
            m_QueueMutex.Unlock();
            ScriptingGCSafeRegion idle; // the main thread may collect meanwhile
            m_QueueSemaphore.WaitForSignal();
            continue;
        }
        PreloadManagerOperation* operation = TakeHighestPriorityLocked();
        // Set under the same lock that took it from the queue, so HasWorkLocked never finds the
        // operation in neither place.
        m_CurrentOperation = operation;
        m_QueueMutex.Unlock();

        LockPreloadingGCSafe();
        operation->Perform();
        if (operation->HasIntegrateMainThread())
        {
            m_IntegratingOperation.store(operation, std::memory_order_seq_cst);
            // Given up during the wait so that the main thread can take the mutex while it
            // integrates. It is taken again afterwards, which lets both paths share the unlock at
            // the end.
            m_PreloadingMutex.Unlock();
            {
                // The main thread integrates, and collects after a level load.
                ScriptingGCSafeRegion waiting;
                m_IntegrationDoneSemaphore.WaitForSignal();
            }
            LockPreloadingGCSafe();
        }
        m_QueueMutex.Lock();
        // Listed as finished and cleared as current in one locked step: once no work is reported,
        // the callback is already waiting in m_Finished.
        m_Finished.push_back(operation);
        m_CurrentOperation = nullptr;
        m_QueueMutex.Unlock();
        m_PreloadingMutex.Unlock();
    }
    if (attached != 0)
        DetachScriptingThread(attached);
    profiler_cleanup_thread();
}

void PreloadManager::UpdatePreloadingSingleStep(bool forceIntegrate)
{
    // The queue is read without the lock: a stale answer delays the start a frame.
    if (!m_Stopping && !m_Thread.IsRunning() && !m_Queue.empty())
    {
        // m_Stopping in the condition keeps the update steps that Stop itself runs from starting a
        // new thread for operations left in the queue.
        m_QuitRequested.store(false);
        m_ThreadDomain = scripting_domain_get(); // null while the runtime is not started
        m_Thread.Run(RunThread, this, kPreloadThreadStackSize, kPreloadThreadProcessor);
    }

    PlayerSubsystemHooks& hooks = GetPlayerSubsystemHooks();
    if (hooks.proceduralIntegratingQueuesEmpty != nullptr && hooks.updateProcedural != nullptr &&
        !hooks.proceduralIntegratingQueuesEmpty())
        hooks.updateProcedural(forceIntegrate);

    if (PersistentManager* persistent = GetPersistentManagerPtr())
        persistent->IntegrateThreadedObjects(GetPreloadIntegrationBudgetMilliseconds(m_Thread.GetPriority()) / 1000.0);

    PreloadManagerOperation* integrating = m_IntegratingOperation.load(std::memory_order_seq_cst);
    // An operation whose scene activation is not allowed stays published and is looked at again in
    // the next step, unless the caller forces it.
    if (integrating != nullptr && (forceIntegrate || integrating->GetAllowSceneActivation()))
    {
        // Cleared before integrating, so an update step nested inside the integration does not
        // pick up the same operation again.
        m_IntegratingOperation.store(nullptr, std::memory_order_seq_cst);
        integrating->IntegrateMainThread();
        std::atomic_thread_fence(std::memory_order_seq_cst);
        // Comes last: the loading thread goes on with the operation as soon as it wakes, so the
        // integration must be complete by then.
        m_IntegrationDoneSemaphore.Signal();
    }

    InvokeCoroutineCallbacks();
}

void PreloadManager::InvokeAndRelease(std::vector<PreloadManagerOperation*>& operations)
{
    for (PreloadManagerOperation* operation : operations)
    {
        // The callback runs before the release, which may drop the last reference.
        operation->InvokeCoroutine();
        operation->Release();
    }
    operations.clear();
}

void PreloadManager::InvokeCoroutineCallbacks()
{
    std::vector<PreloadManagerOperation*> finished;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        // Swapped out so that the callbacks run without the lock; one that queues another
        // operation would need it.
        finished.swap(m_Finished);
    }
    InvokeAndRelease(finished);
}

void PreloadManager::UpdatePreloading()
{
    bool mustComplete = false;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        for (PreloadManagerOperation* operation : m_Queue)
            mustComplete = operation->MustCompleteNextFrame() || mustComplete;
        if (m_CurrentOperation != nullptr)
            mustComplete = m_CurrentOperation->MustCompleteNextFrame() || mustComplete;
    }
    if (mustComplete)
    {
        WaitForAllAsyncOperationsToComplete();
        return;
    }
    ProfilerScope sample(gIntegrateAssetsInBackground);
    UpdatePreloadingSingleStep(false);
}

bool PreloadManager::IsHeldBackBySceneActivation()
{
    PreloadManagerOperation* integrating = m_IntegratingOperation.load(std::memory_order_seq_cst);
    return integrating != nullptr && !integrating->GetAllowSceneActivation();
}

// The caller holds the queue mutex.
bool PreloadManager::HasWorkLocked()
{
    return m_CurrentOperation != nullptr || !m_Queue.empty();
}

void PreloadManager::WaitForAllAsyncOperationsToComplete()
{
    ProfilerScope sample(gWaitForAsyncOperation);
    for (;;)
    {
        // A free preloading mutex alone does not mean done, since it is also free while an
        // operation awaits integration; the queue and the current operation decide.
        if (!m_PreloadingMutex.IsLocked())
        {
            Mutex::AutoLock lock(m_QueueMutex);
            if (!HasWorkLocked())
                return;
        }
        UpdatePreloadingSingleStep(false);

        // Only the caller can allow a held-back activation: waiting on would hang.
        PreloadManagerOperation* integrating = m_IntegratingOperation.load(std::memory_order_seq_cst);
        if (integrating != nullptr && !integrating->GetAllowSceneActivation())
            return;

        // Sleeps only when no loaded objects are waiting; otherwise the next step follows at once.
        PersistentManager* persistent = GetPersistentManagerPtr();
        if (persistent == nullptr || !persistent->HasThreadedObjectsToIntegrate())
            Thread::Sleep(kWaitIdleSeconds);
    }
}

void PreloadManager::LockPreloading()
{
    ProfilerScope sample(gIntegrateAssetsInBackground);
    // Tries instead of blocking, so that the main thread keeps integrating what the loading thread
    // may be waiting for. On return the mutex is held and must be given back with
    // UnlockPreloading.
    while (!m_PreloadingMutex.TryLock())
    {
        UpdatePreloadingSingleStep(false);
        Thread::Sleep(kLockPreloadingIdleSeconds);
    }
}

void PreloadManager::UnlockPreloading()
{
    m_PreloadingMutex.Unlock();
}

bool PreloadManager::IsLoading()
{
    // Looks at the mutex alone: true also while a LockPreloading caller holds it, and false while
    // an operation waits for integration. IsLoadingOrQueued covers that wait through the current
    // operation.
    return m_PreloadingMutex.IsLocked();
}

bool PreloadManager::IsLoadingOrQueued()
{
    if (IsLoading())
        return true;
    Mutex::AutoLock lock(m_QueueMutex);
    return HasWorkLocked();
}

void PreloadManager::Stop()
{
    m_Stopping = true;
    m_QuitRequested.store(true);
    {
        ProfilerScope sample(gIntegrateAssetsInBackground);
        while (m_Thread.IsRunning())
        {
            // Forced, because an operation held back by its scene activation would otherwise keep
            // the thread waiting and this loop running.
            UpdatePreloadingSingleStep(true);
            {
                // Under the lock: the idle thread re-creates this semaphore.
                Mutex::AutoLock lock(m_QueueMutex);
                // Repeated on each pass, as the thread may discard a signal when it re-creates the
                // semaphore.
                m_QueueSemaphore.Signal();
            }
            Thread::Sleep(kStopIdleSeconds);
        }
    }
    m_Thread.WaitForExit(true);

    // Delivers the callbacks of operations that finished after the last update step.
    InvokeCoroutineCallbacks();

    std::vector<PreloadManagerOperation*> dropped;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        dropped.swap(m_Queue);
    }
    for (PreloadManagerOperation* operation : dropped)
    {
        // These were never performed, so their coroutines are cleaned up instead of invoked.
        operation->CleanupCoroutine();
        operation->Release();
    }
    m_ThreadDomain = nullptr;
    // Allows a later update step to start the thread again.
    m_Stopping = false;
}

PreloadManager& GetPreloadManager()
{
    if (gPreloadManager == nullptr)
        gPreloadManager = new PreloadManager();
    return *gPreloadManager;
}

PreloadManager* GetPreloadManagerPtr()
{
    return gPreloadManager;
}

void ReleasePreloadManager()
{
    // The destructor runs Stop, and callbacks made from there still find this manager because the
    // pointer is cleared only afterwards.
    delete gPreloadManager;
    gPreloadManager = nullptr;
}

void StopPreloadManager()
{
    if (gPreloadManager != nullptr)
        gPreloadManager->Stop();
}
