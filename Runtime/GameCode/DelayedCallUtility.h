#pragma once
// Delayed calls: plain callbacks for an object at or after a game time, once
// or repeatedly, run at fixed places of the frame chosen by a mode mask.
//
// The player loop calls Update with one mode at each place: 4 after input,
// 1 inside every fixed step, 2 after the script Update pass and again after
// LateUpdate, 32 at the end of the frame. An entry runs in a pass when its mode
// shares a bit with the pass's mask. Bit 8 is not a pass: it holds the entry
// back until the next frame. Entries whose object is gone are dropped at their
// due time, with their clean-up.
//
// Main thread only; callbacks run synchronously inside Update and may schedule
// or cancel any entry, the next one in line included.

#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include <set>

enum DelayedCallMode
{
    kRunFixedFrameRate = 1,      // in every fixed step
    kRunDynamicFrameRate = 2,    // after Update and after LateUpdate
    kRunStartupFrame = 4,        // once per frame after input
    kWaitForNextFrame = 8,       // not before the next frame
    kAfterLoadingCompleted = 16, // after a level or the main data finished loading
    kEndOfFrame = 32             // after rendering
};

// Nodes of the delayed-call set come from one process-wide pool of fixed-size
// records, never from the general heap. The pool lives until runtime clean-up.
MemoryPool& GetDelayedCallNodePool(int nodeSize);

template<class T>
struct memory_pool_impl
{
    typedef T value_type;
    template<class U> struct rebind { typedef memory_pool_impl<U> other; };
    memory_pool_impl() = default;
    template<class U> memory_pool_impl(const memory_pool_impl<U>&) {}

    T* allocate(size_t n)
    {
        if (n != 1) // the set allocates one node at a time; anything else goes to the heap
            return stl_allocator<T, kMemPoolAllocId>().allocate(n);
        return static_cast<T*>(GetDelayedCallNodePool(int(sizeof(T))).Allocate());
    }
    void deallocate(T* p, size_t n)
    {
        if (n != 1)
            stl_allocator<T, kMemPoolAllocId>().deallocate(p, n);
        else
            GetDelayedCallNodePool(int(sizeof(T))).Deallocate(p);
    }
    template<class U> bool operator==(const memory_pool_impl<U>&) const { return true; }
    template<class U> bool operator!=(const memory_pool_impl<U>&) const { return false; }
};

class DelayedCallManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(DelayedCallManager, GlobalGameManager)
public:
    typedef void CallbackFunction(Object* object, void* userData);
    typedef void CleanupFunction(void* userData);
    typedef bool ShouldCancelFunction(void* callbackUserData, void* cancelUserData);

    // A repeating entry runs at most this often within one Update; further runs
    // that are already due wait for the next Update, so a rate too small to
    // move the due time can never keep a frame from ending.
    enum { kMaxRunsOfOneEntryPerUpdate = 1000 };

    struct Callback
    {
        double time;        // game time at or after which the call is due
        int frame;          // not before this frame count; -1 when not restricted
        float repeatRate;   // added to time after each call of a repeating entry
        bool repeat;
        void* userData;
        CallbackFunction* call;
        CleanupFunction* cleanup;
        PPtr<Object> object;
        int mode;
        int timeStamp;      // the update counter when the entry was scheduled
        int runsInUpdate;   // runs within the Update numbered runsUpdate
        int runsUpdate;

        bool operator<(const Callback& other) const { return time < other.time; }
    };
    typedef std::multiset<Callback, std::less<Callback>, memory_pool_impl<Callback>> Container;

    void CancelCallDelayed(PPtr<Object> object, CallbackFunction* callback, ShouldCancelFunction* shouldCancel, void* cancelUserData);
    void CancelCallDelayed2(PPtr<Object> object, CallbackFunction* callbackA, CallbackFunction* callbackB);
    void CancelAllCallDelayed(PPtr<Object> object);
    bool HasDelayedCall(PPtr<Object> object, CallbackFunction* callback, ShouldCancelFunction* shouldCancel, void* cancelUserData);

    // Runs every due entry whose mode shares a bit with modeMask.
    virtual void Update(int modeMask);
    // Runs each entry's clean-up (where it has one and user data) and empties the set.
    void ClearAll();

    size_t GetEntryCount() const { return m_CallObjects.size(); }

private:
    friend void CallDelayed(CallbackFunction*, PPtr<Object>, float, void*, float, CleanupFunction*, int);
    void Remove(const Callback& entry, Container::iterator position);
    void RemoveNoCleanup(const Callback& entry, Container::iterator position);
    template<class Match> void RemoveMatching(Match match);

    Container m_CallObjects;
    Container::iterator m_NextIterator;
    int m_TimeStamp = 0;
};

DelayedCallManager& GetDelayedCallManager();

// Schedules `callback(object, userData)` at the current time plus `delay`
// seconds (a delay of exactly 0 is due one second in the past, so it sorts
// before everything already due). A repeat rate other than 0 makes the entry
// repeat. `cleanup(userData)` runs when the entry goes away for good.
void CallDelayed(DelayedCallManager::CallbackFunction* callback, PPtr<Object> object, float delay = 0.0f,
                 void* userData = nullptr, float repeatRate = 0.0f,
                 DelayedCallManager::CleanupFunction* cleanup = nullptr,
                 int mode = kRunFixedFrameRate | kRunDynamicFrameRate);
