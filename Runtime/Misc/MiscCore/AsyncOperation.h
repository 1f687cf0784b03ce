#pragma once
// Shared handle of every background operation a script can poll or wait on.
// Reference counted: the creator holds the first reference, the preload queue
// one while queued, a waiting coroutine one more. The last Release deletes.
//
// Thread warnings: Retain/Release on any thread. The coroutine fields and
// InvokeCoroutine/CleanupCoroutine are main thread only.

#include <atomic>
#include <string>

class Object;

class AsyncOperation
{
public:
    typedef void CoroutineCallback(Object* owner, void* userData);
    typedef void CoroutineCleanup(void* userData);

    AsyncOperation();
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    virtual bool IsDone() = 0;
    virtual float GetProgress() = 0;
    virtual int GetPriority() { return 0; }
    virtual void SetPriority(int) {}
    virtual bool GetAllowSceneActivation() { return true; }
    virtual void SetAllowSceneActivation(bool) {}

    void Retain();
    void Release();
    int GetRefCount() const { return m_RefCount.load(); }

    // A null owner is stored as instance ID 0 (the callback is then skipped).
    void SetCoroutineCallback(CoroutineCallback* callback, Object* owner, void* userData, CoroutineCleanup* cleanup);
    // Set while a coroutine waits on this operation: a second one must not.
    bool HasCoroutineCallback() const { return m_CoroutineCallback != nullptr; }

    // Resumes the waiting coroutine once (when its owner still exists), then
    // runs the cleanup and forgets the callback.
    void InvokeCoroutine();
    // Drops the waiting coroutine without resuming it.
    void CleanupCoroutine();

protected:
    virtual ~AsyncOperation();

private:
    std::atomic<int> m_RefCount;
    CoroutineCallback* m_CoroutineCallback;
    CoroutineCleanup* m_CoroutineCleanup;
    void* m_CoroutineUserData;
    int m_CoroutineOwner;
};

// Base of every operation the preload manager's loading thread performs.
class PreloadManagerOperation : public AsyncOperation
{
public:
    PreloadManagerOperation() : m_Priority(0), m_Complete(false), m_Progress(0.0f) {}

    bool IsDone() override { return m_Complete.load(std::memory_order_acquire); }
    float GetProgress() override { return m_Progress.load(std::memory_order_acquire); }
    int GetPriority() override { return m_Priority.load(std::memory_order_relaxed); }
    void SetPriority(int priority) override { m_Priority.store(priority, std::memory_order_relaxed); }

    // Loading thread.
    virtual void Perform() = 0;
    // Main thread, after Perform, when HasIntegrateMainThread answers true.
    virtual void IntegrateMainThread() {}
    virtual bool HasIntegrateMainThread() { return false; }
    // When any queued or running operation answers true, the next frame waits
    // for every operation to finish.
    virtual bool MustCompleteNextFrame() { return false; }
    virtual std::string GetDebugName() = 0;

protected:
    void SetProgress(float progress) { m_Progress.store(progress, std::memory_order_release); }
    // Stores the final progress before the completion flag, so a reader that
    // sees the operation done sees its final progress.
    void Complete(float finalProgress = 1.0f);

private:
    std::atomic<int> m_Priority;
    std::atomic<bool> m_Complete;
    std::atomic<float> m_Progress;
};
