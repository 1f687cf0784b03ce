/*
 * Schedules callbacks on objects for a later time and runs them from Update. Calls wait in a
 * multiset ordered by due time, so Update walks from the front and stops at the first entry that
 * is not yet due. Callbacks and clean-ups may schedule or cancel calls while this goes on;
 * m_NextIterator, which removal keeps valid, and the time stamp, which holds back new entries,
 * make that possible. User data goes to its clean-up function when a call is finished, cancelled
 * or dropped.
 */
#include "Runtime/GameCode/DelayedCallUtility.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Interfaces/ITimeManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include <cmath>

// One pool serves all callers. The first call's node size fixes the block size, so later requests
// must be no larger, which the assertion checks.
MemoryPool& GetDelayedCallNodePool(int nodeSize)
{
    static MemoryPool* pool = nullptr;
    if (pool == nullptr)
    {
        // Charged to no object: the pool outlives whatever scheduled the first call.
        const bool pushed = push_allocation_root(nullptr, true);
        pool = TOVIX_NEW(MemoryPool(true, "mempoolalloc", nodeSize, 32768, kMemPoolAlloc), kMemPoolAlloc);
        if (pushed)
            pop_allocation_root();
        MemoryPool::RegisterStaticMemoryPool(pool);
    }
    Assert(nodeSize <= pool->GetBlockSize());
    return *pool;
}

DelayedCallManager::DelayedCallManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_NextIterator(m_CallObjects.end())
{
}

// Calls still waiting are not run, but their user data is cleaned up.
DelayedCallManager::~DelayedCallManager()
{
    ClearAll();
}

DelayedCallManager& GetDelayedCallManager()
{
    return static_cast<DelayedCallManager&>(GetManagerFromContext(ManagerContext::kDelayedCallManager));
}

void CallDelayed(DelayedCallManager::CallbackFunction* callback, PPtr<Object> object, float delay, void* userData,
                 float repeatRate, DelayedCallManager::CleanupFunction* cleanup, int mode)
{
    DelayedCallManager& manager = GetDelayedCallManager();
    DelayedCallManager::Callback entry;
    // A NaN time would break the set's order for every entry: it counts as no delay.
    if (std::isnan(delay))
        delay = 0.0f;
    // Due times stay in double precision: a float sum stops moving once the
    // rate falls below half a float step of the time.
    entry.time = GetCurTimeOrZero() + (delay == 0.0f ? -1.0 : double(delay));
    // The value -1 disables the frame test in Update, as no frame count is below it.
    entry.frame = (mode & kWaitForNextFrame) ? GetFrameCountOrZero() + 1 : -1;
    entry.repeatRate = repeatRate;
    entry.repeat = repeatRate != 0.0f;
    entry.userData = userData;
    entry.call = callback;
    entry.cleanup = cleanup;
    entry.object = object;
    entry.mode = mode;
    // Update raises the stamp when it starts. A call scheduled from a callback carries the current
    // stamp and is held back; one scheduled between updates carries the previous stamp and may
    // run.
    entry.timeStamp = manager.m_TimeStamp;
    entry.runsInUpdate = 0;
    entry.runsUpdate = 0;
    // A multiset inserts after every element of equal time. Most calls are
    // due after all that wait already: the hint at the end makes those
    // insertions constant time, and places the others as before.
    manager.m_CallObjects.insert(manager.m_CallObjects.end(), entry);
}

void DelayedCallManager::RemoveNoCleanup(const Callback&, Container::iterator position)
{
    // Update continues from m_NextIterator, so it has to step off an element before that element
    // is erased.
    if (m_NextIterator == position)
        ++m_NextIterator;
    m_CallObjects.erase(position);
}

void DelayedCallManager::Remove(const Callback& entry, Container::iterator position)
{
    // The entry lives in the node about to be erased, so both values are copied out first.
    // Cleaning up after the erase means the clean-up function no longer finds this call in the
    // set.
    CleanupFunction* cleanup = entry.cleanup;
    void* userData = entry.userData;
    RemoveNoCleanup(entry, position);
    if (cleanup != nullptr && userData != nullptr)
        cleanup(userData);
}

template<class Match>
void DelayedCallManager::RemoveMatching(Match match)
{
    for (Container::iterator it = m_CallObjects.begin(); it != m_CallObjects.end();)
    {
        // The iterator moves on before the erase, which invalidates iterators to the erased
        // element alone.
        Container::iterator current = it++;
        if (match(*current))
            Remove(*current, current);
    }
}

void DelayedCallManager::CancelCallDelayed(PPtr<Object> object, CallbackFunction* callback,
                                           ShouldCancelFunction* shouldCancel, void* cancelUserData)
{
    RemoveMatching([&](const Callback& entry) {
        // Without a shouldCancel function, every call with this object and callback matches.
        return entry.object == object && entry.call == callback &&
               (shouldCancel == nullptr || shouldCancel(entry.userData, cancelUserData));
    });
}

void DelayedCallManager::CancelCallDelayed2(PPtr<Object> object, CallbackFunction* callbackA, CallbackFunction* callbackB)
{
    RemoveMatching([&](const Callback& entry) {
        return entry.object == object && (entry.call == callbackA || entry.call == callbackB);
    });
}

void DelayedCallManager::CancelAllCallDelayed(PPtr<Object> object)
{
    RemoveMatching([&](const Callback& entry) { return entry.object == object; });
}

// Asked from inside its own callback, a one-shot call is no longer found, while a repeating one
// is, because its next run has already been queued.
bool DelayedCallManager::HasDelayedCall(PPtr<Object> object, CallbackFunction* callback,
                                        ShouldCancelFunction* shouldCancel, void* cancelUserData)
{
    for (const Callback& entry : m_CallObjects)
        if (entry.object == object && entry.call == callback &&
            (shouldCancel == nullptr || shouldCancel(entry.userData, cancelUserData)))
            return true;
    return false;
}

void DelayedCallManager::Update(int modeMask)
{
    // Time is sampled once, so the cut-off stays put however long the callbacks take.
    const double time = GetCurTimeOrZero();
    const int frame = GetFrameCountOrZero();
    ++m_TimeStamp;

    m_NextIterator = m_CallObjects.begin();
    while (m_NextIterator != m_CallObjects.end() && m_NextIterator->time <= time)
    {
        Container::iterator current = m_NextIterator++;
        const Callback& entry = *current;
        // Entries scheduled during this Update wait for a later one.
        if ((entry.mode & modeMask) == 0 || entry.timeStamp == m_TimeStamp || frame < entry.frame)
            continue;

        const int instanceID = entry.object.GetInstanceID();
        Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
        if (object == nullptr)
        {
            // The target is gone: the callback is dropped, but its user data is still cleaned up.
            Remove(entry, current);
            continue;
        }

        // A copy, because entry refers to a node that is erased before the callback runs.
        Callback call = entry;
        if (call.repeat)
        {
            Callback next = call;
            // Counted from the old due time, not from now, so lateness does not add up: due at 4.0
            // with rate 0.5 and run at 4.2, the next run is due at 4.5.
            next.time += double(next.repeatRate);
            if (next.mode & kWaitForNextFrame)
                next.frame = frame + 1;
            if (next.runsUpdate != m_TimeStamp)
            {
                next.runsUpdate = m_TimeStamp;
                next.runsInUpdate = 0;
            }
            if (++next.runsInUpdate >= kMaxRunsOfOneEntryPerUpdate)
                next.timeStamp = m_TimeStamp; // bounded: the rest waits for the next Update
            // Queued before the callback runs, so a callback that cancels its own repetition finds
            // this entry.
            m_CallObjects.insert(next);
            RemoveNoCleanup(entry, current);
            call.call(object, call.userData);
        }
        else
        {
            // Removed first, so a cancel from within the callback cannot find it and clean up the
            // user data too early; the clean-up follows once the callback has returned.
            RemoveNoCleanup(entry, current);
            call.call(object, call.userData);
            if (call.cleanup != nullptr && call.userData != nullptr)
                call.cleanup(call.userData);
        }
    }
    m_NextIterator = m_CallObjects.end();
}

void DelayedCallManager::ClearAll()
{
    // Taken out first: a clean-up may schedule or cancel calls.
    Container entries;
    entries.swap(m_CallObjects);
    // If a callback inside Update led here, this also ends Update's loop.
    m_NextIterator = m_CallObjects.end();
    for (const Callback& entry : entries)
        if (entry.cleanup != nullptr && entry.userData != nullptr)
            entry.cleanup(entry.userData);
}

IMPLEMENT_CLASS(DelayedCallManager)
