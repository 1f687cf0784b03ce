/*
 * Times GPU work by chaining GL elapsed-time queries: a mark ends the running query, begins its
 * own and joins the active list. Ended queries move to the pending list, which is read strictly
 * from the front, because each result read is handed on to the next query through m_LastQueryTime.
 * A frame opens with BeginTimerQueries, takes its marks through Measure and closes with
 * EndTimerQueries, which waits until the pending list is empty.
 */
#include "Runtime/GfxDevice/opengl/TimerQueryGL.h"

#include "Runtime/GfxDevice/opengl/GLExtensions.h"

TimerQueriesGL g_TimerQueriesGL;

void TimerQueryListGL::PushBack(TimerQueryGL* query)
{
    // Unlinking must come before tail is read; otherwise a query already at the end of this list
    // would be linked to itself.
    if (query->m_List != nullptr)
        query->m_List->Remove(query);
    query->m_Prev = tail;
    query->m_Next = nullptr;
    if (tail != nullptr)
        tail->m_Next = query;
    else
        head = query;
    tail = query;
    query->m_List = this;
}

void TimerQueryListGL::Remove(TimerQueryGL* query)
{
    if (query->m_List != this)
        return;
    if (query->m_Prev != nullptr)
        query->m_Prev->m_Next = query->m_Next;
    else
        head = query->m_Next;
    if (query->m_Next != nullptr)
        query->m_Next->m_Prev = query->m_Prev;
    else
        tail = query->m_Prev;
    query->m_Prev = query->m_Next = nullptr;
    query->m_List = nullptr;
}

void TimerQueryListGL::MoveFrontTo(TimerQueryListGL& dest, TimerQueryGL* last)
{
    // PushBack unlinks the query from this list, so head advances by itself. If last is not in the
    // list, everything moves.
    while (head != nullptr)
    {
        TimerQueryGL* query = head;
        dest.PushBack(query);
        if (query == last)
            break;
    }
}

void TimerQueryListGL::Clear()
{
    while (head != nullptr)
        Remove(head);
}

TimerQueryGL::TimerQueryGL() : m_Query(g_TimerQueriesGL.AllocateQuery())
{
}

TimerQueryGL::~TimerQueryGL()
{
    if (m_List != nullptr)
        m_List->Remove(this);
    g_TimerQueriesGL.ReleaseQuery(m_Query);
}

void TimerQueryGL::Begin()
{
    TOVIXGL_glBeginQueryARB(GL_TIME_ELAPSED_EXT, m_Query);
    g_TimerQueriesGL.OnQueryBegun();
    g_TimerQueriesGL.AddActiveTimerQuery(this);
    m_Time = -1;
}

void TimerQueryGL::Measure()
{
    // GL gives no result for a query that is still running, so the running one is ended before any
    // wait.
    g_TimerQueriesGL.EndRunningQuery();
    // Measured again before the frame ended: its name is reused, so its
    // first result must be read before the name begins a new query.
    if (g_TimerQueriesGL.IsInActiveList(this))
        g_TimerQueriesGL.RetireActiveUpTo(this);
    GetElapsed(kWaitForResult);
    Begin();
}

void TimerQueryGL::MeasureBegin()
{
    GetElapsed(kWaitForResult);
    Begin();
}

uint64_t TimerQueryGL::GetElapsed(uint32_t flags)
{
    const bool wait = (flags & kWaitForResult) != 0;
    if (wait && m_Time == -1)
        m_Time = 0;
    // Results come in issue order: collect up to this query. One still in
    // the active list has no result yet.
    while (m_List != nullptr && !g_TimerQueriesGL.IsInActiveList(this))
        if (!g_TimerQueriesGL.PollNextTimerQuery(wait))
            break;
    return uint64_t(m_Time);
}

bool TimerQueryGL::PollResult(int64_t& lastResult, bool wait)
{
    if (!wait)
    {
        GLuint available = 0;
        TOVIXGL_glGetQueryObjectuivARB(m_Query, GL_QUERY_RESULT_AVAILABLE_ARB, &available);
        if (available == 0)
            return false;
    }
    GLint64 result = 0;
    TOVIXGL_glGetQueryObjecti64vEXT(m_Query, GL_QUERY_RESULT_ARB, &result);
    // The value just read covers the time from this mark to the next, so it belongs to the next
    // query. With lastResult 4 and reads of 5 for A and then 7 for B, A gets 4, B gets 5, and 7 is
    // kept for whichever query is read next.
    m_Time = lastResult;
    lastResult = result;
    return true;
}

TimerQueriesGL::~TimerQueriesGL()
{
    // GL may be gone at exit: the pooled names are left to the driver.
    m_ActiveQueries.Clear();
    m_PendingQueries.Clear();
}

uint32_t TimerQueriesGL::AllocateQuery()
{
    if (m_PoolCount == 0)
    {
        TOVIXGL_glGenQueriesARB(kQueryPoolSize, m_QueryPool);
        m_PoolCount = kQueryPoolSize;
    }
    return m_QueryPool[--m_PoolCount];
}

void TimerQueriesGL::ReleaseQuery(uint32_t query)
{
    // A full pool is deleted as a block before the name is stored, so a release that finds 128
    // names leaves a count of 1.
    if (m_PoolCount == kQueryPoolSize)
    {
        TOVIXGL_glDeleteQueriesARB(kQueryPoolSize, m_QueryPool);
        m_PoolCount = 0;
    }
    m_QueryPool[m_PoolCount++] = query;
}

void TimerQueriesGL::AddActiveTimerQuery(TimerQueryGL* query)
{
    m_ActiveQueries.PushBack(query);
}

bool TimerQueriesGL::IsInActiveList(const TimerQueryGL* query) const
{
    return query->m_List == &m_ActiveQueries;
}

void TimerQueriesGL::RetireActiveUpTo(TimerQueryGL* query)
{
    m_ActiveQueries.MoveFrontTo(m_PendingQueries, query);
}

void TimerQueriesGL::EndRunningQuery()
{
    if (!m_QueryRunning)
        return;
    TOVIXGL_glEndQueryARB(GL_TIME_ELAPSED_EXT);
    m_QueryRunning = false;
}

void TimerQueriesGL::BeginTimerQueries()
{
    TimerQueryGL*& start = m_StartTimeQueries[m_StartTimeQueryIndex];
    if (start == nullptr)
        start = new TimerQueryGL();
    start->MeasureBegin();
    m_StartTimeQueryIndex = (m_StartTimeQueryIndex + 1) % kStartQueryCount;
    m_Active = true;
}

void TimerQueriesGL::EndTimerQueries()
{
    // The last query must end before its result can be waited for, and the move must precede the
    // polling, which looks only at the pending list.
    EndRunningQuery();
    glFlush();
    m_ActiveQueries.MoveFrontTo(m_PendingQueries);
    PollTimerQueries(true);
    m_Active = false;
}

bool TimerQueriesGL::PollNextTimerQuery(bool wait)
{
    TimerQueryGL* query = m_PendingQueries.head;
    if (query == nullptr || !query->PollResult(m_LastQueryTime, wait))
        return false;
    // Removed only after a successful read: a query whose result is not ready stays in front, so
    // later ones cannot overtake it.
    m_PendingQueries.Remove(query);
    return true;
}

bool TimerQueriesGL::PollTimerQueries(bool wait)
{
    while (!m_PendingQueries.IsEmpty())
        if (!PollNextTimerQuery(wait))
            return false;
    return true;
}
