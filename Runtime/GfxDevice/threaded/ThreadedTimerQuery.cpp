/*
 * Gives the client a GPU timer query whose real query lives where the device is. With a render
 * thread, creation and deletion are written to the main command queue, and on the threaded path so
 * are measuring and reading. Both threads share one record with the query pointer, the last answer
 * and a count of open measurements. Without a render thread, calls go straight to the real query.
 */
#include "Runtime/GfxDevice/threaded/ThreadedTimerQuery.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

ThreadedTimerQuery::ThreadedTimerQuery(GfxDeviceClient& client) : m_Client(client), m_Record(TOVIX_NEW(ClientDeviceTimerQuery, kMemGfxThread))
{
    // Queries travel on the main stream alone: the profiler never records.
    if (!client.IsThreaded())
    {
        m_Record->query = client.GetRealDevice()->CreateTimerQuery();
        return;
    }
    ThreadedStreamBuffer& main = client.GetMainCommandQueue();
    WriteGfxItem(main, GfxCmdInt{kGfxCmd_CreateTimerQuery});
    WriteGfxItem(main, GfxCmdRef{&m_Record->query});
}

ThreadedTimerQuery::~ThreadedTimerQuery()
{
    // With a render thread the record may wait in its queue: it goes there.
    if (!m_Client.IsThreaded())
    {
        if (m_Record->query != nullptr)
            m_Client.GetRealDevice()->DeleteTimerQuery(m_Record->query);
        TOVIX_DELETE(m_Record, kMemGfxThread);
        return;
    }
    // The render thread takes the record out of its queue, deletes the real
    // query and frees the record.
    ThreadedStreamBuffer& main = m_Client.GetMainCommandQueue();
    WriteGfxItem(main, GfxCmdInt{kGfxCmd_DeleteTimerQuery});
    WriteGfxItem(main, GfxCmdRef{m_Record});
}

void ThreadedTimerQuery::Measure()
{
    if (!m_Client.IsThreadedPath())
    {
        if (m_Record->query != nullptr)
            m_Record->query->Measure();
        return;
    }
    // Counted before the command is written, so an early Resolve cannot take the count below zero.
    m_Record->pending.fetch_add(1, std::memory_order_acq_rel);
    ThreadedStreamBuffer& main = m_Client.GetMainCommandQueue();
    WriteGfxItem(main, GfxCmdInt{kGfxCmd_TimerQueryMeasure});
    WriteGfxItem(main, GfxCmdRef{m_Record});
}

uint64_t ThreadedTimerQuery::GetElapsed(uint32_t flags)
{
    if (!m_Client.IsThreadedPath())
        return m_Record->query != nullptr ? m_Record->query->GetElapsed(flags) : m_Record->elapsed.load(std::memory_order_acquire);
    if (!m_Record->IsPending())
    {
        const uint64_t value = m_Record->elapsed.load(std::memory_order_acquire);
        if (value != kNotReady)
            return value;
    }
    ThreadedStreamBuffer& main = m_Client.GetMainCommandQueue();
    WriteGfxItem(main, GfxCmdInt{kGfxCmd_TimerQueryGetElapsed});
    WriteGfxItem(main, GfxCmdRef{m_Record});
    WriteGfxItem(main, GfxCmdUInt{flags});
    if (flags & kWaitClientThread)
    {
        // Submitting comes first: a wait for a command the render thread has not been given might
        // not end.
        main.WriteSubmitData();
        m_Client.WaitForSignal();
    }
    return GetElapsedIfReady();
}

uint64_t ThreadedTimerQuery::GetElapsedIfReady()
{
    // The count is tested before the value is loaded, the reverse of Resolve. With two
    // measurements sent and one resolved, the count is 1 and the answer is still kNotReady.
    if (m_Record->IsPending())
        return kNotReady;
    return m_Record->elapsed.load(std::memory_order_acquire);
}
