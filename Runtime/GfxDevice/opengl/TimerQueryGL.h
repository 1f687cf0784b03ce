#pragma once
// GPU time of parts of a frame, from GL time-elapsed queries. Queries are
// chained: every mark ends the running query and begins the next, so each GL
// query covers the GPU work between two consecutive marks, and the time
// stored on a query is that of the interval that ended at its mark.
//
// GL query names come from a pool filled and emptied 128 at a time. Results
// are collected in issue order; the end of a frame waits for all of them.
//
// Thread warning: runs only on the thread that owns the GL context; nothing
// is locked.
#include "Runtime/Profiler/ProfilerGfxDevice.h"

#include <cstdint>

class TimerQueryGL;

// An intrusive list of queries in issue order; a query is in one list at most.
struct TimerQueryListGL
{
    TimerQueryGL* head = nullptr;
    TimerQueryGL* tail = nullptr;

    bool IsEmpty() const { return head == nullptr; }
    void PushBack(TimerQueryGL* query);
    void Remove(TimerQueryGL* query);
    // Moves the queries from the front up to and including `last` to the end
    // of `dest`; null moves them all.
    void MoveFrontTo(TimerQueryListGL& dest, TimerQueryGL* last = nullptr);
    void Clear();
};

class TimerQueryGL : public GfxTimerQuery
{
public:
    TimerQueryGL();
    ~TimerQueryGL() override;

    // Ends the running query and begins this one.
    void Measure() override;
    // Begins this one without ending a running query (the first of a frame).
    void MeasureBegin();
    // Nanoseconds, or kNotReady while unknown. With kWaitForResult, waits and
    // answers 0 for a query that was never measured.
    uint64_t GetElapsed(uint32_t flags) override;
    // Reads this query's GL result (without waiting only when available): the
    // query takes lastResult, and lastResult becomes the value read.
    bool PollResult(int64_t& lastResult, bool wait);

    uint32_t GetQueryName() const { return m_Query; }

private:
    friend struct TimerQueryListGL;
    friend class TimerQueriesGL;
    void Begin();

    TimerQueryGL* m_Prev = nullptr;
    TimerQueryGL* m_Next = nullptr;
    TimerQueryListGL* m_List = nullptr;
    uint32_t m_Query;
    int64_t m_Time = -1;
};

class TimerQueriesGL
{
public:
    enum { kQueryPoolSize = 128, kStartQueryCount = 3 };

    uint32_t AllocateQuery();
    void ReleaseQuery(uint32_t query);
    void AddActiveTimerQuery(TimerQueryGL* query);
    // Bracket one frame; the device calls them only when GL has timer queries.
    void BeginTimerQueries();
    void EndTimerQueries();
    // Collect pending results in order: every one that is ready (or all,
    // waiting), or just the next. True when nothing was left uncollected.
    bool PollTimerQueries(bool wait);
    bool PollNextTimerQuery(bool wait);

    bool IsActive() const { return m_Active; }
    int GetFreePoolCount() const { return m_PoolCount; }
    bool HasPendingQueries() const { return !m_PendingQueries.IsEmpty(); }

    // Ends the GL query begun by the last mark, when one is running.
    void EndRunningQuery();
    void OnQueryBegun() { m_QueryRunning = true; }
    // Moves the ended queries up to `query` from the active to the pending list.
    void RetireActiveUpTo(TimerQueryGL* query);
    bool IsInActiveList(const TimerQueryGL* query) const;

    ~TimerQueriesGL();

private:
    uint32_t m_QueryPool[kQueryPoolSize] = {};
    int m_PoolCount = 0;
    int64_t m_LastQueryTime = 0;
    TimerQueryGL* m_StartTimeQueries[kStartQueryCount] = {};
    int m_StartTimeQueryIndex = 0;
    TimerQueryListGL m_ActiveQueries;
    TimerQueryListGL m_PendingQueries;
    bool m_Active = false;
    bool m_QueryRunning = false;
};

extern TimerQueriesGL g_TimerQueriesGL;
