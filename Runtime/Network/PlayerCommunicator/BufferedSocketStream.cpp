#include "Runtime/Network/PlayerCommunicator/BufferedSocketStream.h"

#include "Runtime/Profiler/ProfilerTime.h"

#include <cerrno>
#include <cstring>

BufferedSocketStream::BufferedSocketStream(int handle, uint32_t sendBufferMax, uint32_t recvBufferMax)
    : BufferedSocketStream(handle, sendBufferMax, recvBufferMax, false)
{
}

BufferedSocketStream::BufferedSocketStream(int handle, uint32_t sendBufferMax, uint32_t recvBufferMax, bool blocking)
    : SocketStream(handle, false), m_SendBuffer(kMemNetwork, sendBufferMax), m_RecvBuffer(kMemNetwork, recvBufferMax),
      m_SocketBlocking(blocking)
{
}

BufferedSocketStream::~BufferedSocketStream() {}

int BufferedSocketStream::Send(const void* data, size_t length)
{
    if (!m_IsConnected.load())
        return -1;
    // A count of 0 asks WritePtr for the whole room; nothing is copied then.
    uint32_t count = length > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(length);
    char* target = m_SendBuffer.WritePtr(&count);
    if (length == 0)
        count = 0;
    if (count > 0)
        memcpy(target, data, count);
    // Published even when 0: a full write block gets its successor once the
    // fill has dropped below the maximum.
    m_SendBuffer.WritePtrUpdate(target, count);
    return int(count);
}

int BufferedSocketStream::Recv(void* buffer, size_t size)
{
    if (!m_IsConnected.load() && !m_IsArtificiallyConnected.load())
        return 0;
    uint32_t count = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(size);
    if (count == 0)
        return 0;
    const char* source = m_RecvBuffer.ReadPtr(&count);
    if (count == 0)
    {
        if (m_IsArtificiallyConnected.load())
        {
            Shutdown();
            return 0;
        }
        Socket::SetError(EAGAIN);
        return -1;
    }
    memcpy(buffer, source, count);
    m_RecvBuffer.ReadPtrUpdate(source, count);
    return int(count);
}

bool BufferedSocketStream::IsConnected() const
{
    return m_IsConnected.load() || (m_IsArtificiallyConnected.load() && !m_RecvBuffer.IsEmpty());
}

bool BufferedSocketStream::Shutdown()
{
    const bool result = ShutdownSocket();
    m_IsArtificiallyConnected.store(false);
    m_SendBuffer.ReleaseWaiters();
    m_RecvBuffer.ReleaseWaiters();
    return result;
}

bool BufferedSocketStream::CanSendNonblocking(size_t length)
{
    const uint32_t fill = m_SendBuffer.GetFill();
    const uint32_t maxFill = m_SendBuffer.GetMaxFill();
    return fill <= maxFill && length <= size_t(maxFill - fill);
}

void BufferedSocketStream::OnSocketError()
{
    if (!m_RecvBuffer.IsEmpty())
        m_IsArtificiallyConnected.store(true);
    ShutdownSocket();
}

bool BufferedSocketStream::FillRecvbuffer()
{
    if (m_RecvBuffer.IsFull())
    {
        if (!m_SocketBlocking)
            return false;
        m_RecvBuffer.WaitForRoom([this] { return m_IsConnected.load(); });
        return false;
    }
    uint32_t room = 0;
    char* target = m_RecvBuffer.WritePtr(&room);
    if (room == 0)
    {
        // A full write block at the maximum: the zero update appends its
        // successor once the reader has made room.
        m_RecvBuffer.WritePtrUpdate(target, 0);
        return false;
    }
    const int received = Socket::Recv(target, room);
    if (received > 0)
    {
        m_RecvBuffer.WritePtrUpdate(target, uint32_t(received));
        return true;
    }
    if (received == 0 || !Socket::WouldBlockError())
        OnSocketError();
    return false;
}

bool BufferedSocketStream::FlushSendbuffer()
{
    if (m_SendBuffer.IsEmpty())
    {
        if (!m_SocketBlocking)
            return false;
        m_SendBuffer.WaitForData([this] { return m_IsConnected.load(); });
    }
    uint32_t count = 0;
    const uint32_t fill = m_SendBuffer.GetFill();
    const char* source = m_SendBuffer.ReadPtr(&count);
    if (count > fill)
        count = fill;
    int sent = 0;
    if (count > 0)
    {
        sent = Socket::Send(source, count);
        if (sent < 0)
        {
            if (!Socket::WouldBlockError())
                OnSocketError();
            return false;
        }
    }
    m_SendBuffer.ReadPtrUpdate(source, uint32_t(sent));
    return true;
}

bool BufferedSocketStream::Poll(uint64_t timeoutMS)
{
    if (!IsConnected())
        return false;
    Mutex::AutoLock lock(m_PollMutex);
    const uint64_t start = GetProfileTime(GetProfilerTicks());
    const uint64_t limit = timeoutMS * 1000000ull;
    while (GetProfileTime(GetProfilerTicks()) - start < limit)
    {
        const bool flushed = FlushSendbuffer();
        const bool filled = FillRecvbuffer();
        if ((!flushed && !filled) || !m_IsConnected.load())
            break;
    }
    return m_IsConnected.load();
}
