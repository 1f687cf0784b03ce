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
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        delete this;
}

void AsyncOperation::SetCoroutineCallback(CoroutineCallback* callback, Object* owner, void* userData,
                                          CoroutineCleanup* cleanup)
{
    m_CoroutineCallback = callback;
    m_CoroutineCleanup = cleanup;
    m_CoroutineUserData = userData;
    m_CoroutineOwner = owner != nullptr ? owner->GetInstanceID() : 0;
}

void AsyncOperation::InvokeCoroutine()
{
    if (m_CoroutineCallback == nullptr)
        return;
    if (m_CoroutineOwner != 0)
    {
        Object* owner = Object::IDToPointer(m_CoroutineOwner);
        if (owner == nullptr)
            owner = ReadObjectFromPersistentManager(m_CoroutineOwner);
        if (owner != nullptr)
            m_CoroutineCallback(owner, m_CoroutineUserData);
    }
    if (m_CoroutineCleanup != nullptr)
        m_CoroutineCleanup(m_CoroutineUserData);
    m_CoroutineCallback = nullptr;
}

void AsyncOperation::CleanupCoroutine()
{
    if (m_CoroutineCallback == nullptr)
        return;
    if (m_CoroutineCleanup != nullptr)
        m_CoroutineCleanup(m_CoroutineUserData);
    m_CoroutineCallback = nullptr;
}

void PreloadManagerOperation::Complete(float finalProgress)
{
    m_Progress.store(finalProgress, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    m_Complete.store(true, std::memory_order_release);
}
