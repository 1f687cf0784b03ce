#pragma once
// A recorded list of device calls that the device can replay; shared by
// the main and the render thread.

#include <atomic>

// The base of display lists: reference counted across the two threads.
struct GfxDisplayList
{
    GfxDisplayList() : m_RefCount(1) {}
    virtual ~GfxDisplayList() {}
    virtual void Call() = 0;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_acq_rel); }
    // Deletes the list on the last release.
    void Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

private:
    std::atomic<int> m_RefCount;
};
