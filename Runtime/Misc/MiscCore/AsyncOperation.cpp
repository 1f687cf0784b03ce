/*
 * Implements the shared reference count, the single coroutine registration and the completion
 * signal of background operations. A registration ends through InvokeCoroutine or
 * CleanupCoroutine, and both empty the slot before running foreign code.
 */
#include "Runtime/Misc/MiscCore/AsyncOperation.h"

#include "Runtime/BaseClasses/BaseObject.h"

AsyncOperation::AsyncOperation()
    : m_RefCount(1), m_CoroutineCallback(nullptr), m_CoroutineCleanup(nullptr), m_CoroutineUserData(nullptr),
      m_CoroutineOwner(0)
{
}

AsyncOperation::~AsyncOperation()
{
}

void AsyncOperation::Retain()
{
    m_RefCount.fetch_add(1, std::memory_order_seq_cst);
}

void AsyncOperation::Release()
{
    // fetch_sub returns the count before the subtraction, so exactly one caller sees 1 and
    // deletes; going from 2 to 1 returns 2 and keeps the object.
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        delete this;
}

void AsyncOperation::SetCoroutineCallback(CoroutineCallback* callback, Object* owner, void* userData,
                                          CoroutineCleanup* cleanup)
{
    m_CoroutineCallback = callback;
    m_CoroutineCleanup = cleanup;
    m_CoroutineUserData = userData;
    // The owner is held by ID, so its destruction while the coroutine waits is noticed at lookup
    // and leaves no dangling pointer.
    m_CoroutineOwner = owner != nullptr ? owner->GetInstanceID() : 0;
}

// Both take the registration and clear it before calling out: the callback
// resumes the coroutine, which may register it on another operation (and
// clear this one) before it returns; the cleanup must still run, once.
void AsyncOperation::InvokeCoroutine()
{
    CoroutineCallback* callback = m_CoroutineCallback;
    if (callback == nullptr)
        return;
    CoroutineCleanup* cleanup = m_CoroutineCleanup;
    void* userData = m_CoroutineUserData;
    const int ownerID = m_CoroutineOwner;
    SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
    if (ownerID != 0)
    {
        Object* owner = Object::IDToPointer(ownerID);
        // An owner not in memory may still be loadable. If that fails too, the callback is
        // skipped, but the cleanup below still receives userData.
        if (owner == nullptr)
            owner = ReadObjectFromPersistentManager(ownerID);
        if (owner != nullptr)
            callback(owner, userData);
    }
    if (cleanup != nullptr)
        cleanup(userData);
}

void AsyncOperation::CleanupCoroutine()
{
    if (m_CoroutineCallback == nullptr)
        return;
    CoroutineCleanup* cleanup = m_CoroutineCleanup;
    void* userData = m_CoroutineUserData;
    SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
    if (cleanup != nullptr)
        cleanup(userData);
}

void PreloadManagerOperation::Complete(float finalProgress)
{
    // A relaxed store is enough here because the fence and the release store of the flag order it
    // for readers that acquire the flag.
    m_Progress.store(finalProgress, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    m_Complete.store(true, std::memory_order_release);
}
