#include "Runtime/Network/PlayerCommunicator/BufferedSocketStream.h"

#include "Runtime/Profiler/ProfilerTime.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/uio.h>

BufferedSocketStream::BufferedSocketStream(int handle, uint32_t sendBufferMax, uint32_t recvBufferMax)
    : BufferedSocketStream(handle, sendBufferMax, recvBufferMax, false)
{
}

BufferedSocketStream::BufferedSocketStream(int handle, uint32_t sendBufferMax, uint32_t recvBufferMax, bool blocking)
    : SocketStream(handle, false), m_SendBuffer(kMemNetwork, sendBufferMax), m_RecvBuffer(kMemNetwork, recvBufferMax),
      m_SocketBlocking(blocking)
{
    m_Staging = static_cast<char*>(TOVIX_MALLOC(kMemNetwork, kStagingSize));
}

BufferedSocketStream::~BufferedSocketStream()
{
    TOVIX_FREE(kMemNetwork, m_Staging);
}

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
    // While the consumer keeps up the write block stays small: a larger read
    // through the staging buffer, bounded by the queue's free room, saves
    // most of the system calls.
    const uint32_t freeRoom = m_RecvBuffer.GetMaxFill() - m_RecvBuffer.GetFill();
    const bool staged = freeRoom > room && room < kStagingSize;
    char* destination = staged ? m_Staging : target;
    const uint32_t wanted = staged ? (freeRoom < uint32_t(kStagingSize) ? freeRoom : uint32_t(kStagingSize)) : room;
    const int received = Socket::Recv(destination, wanted);
    if (received > 0)
    {
        if (!staged)
            m_RecvBuffer.WritePtrUpdate(target, uint32_t(received));
        else
        {
            // Fits: the read was bounded by the free room, and a full write
            // block below the maximum gets its successor on update.
            uint32_t copied = 0;
            while (copied < uint32_t(received))
            {
                uint32_t count = uint32_t(received) - copied;
                char* part = m_RecvBuffer.WritePtr(&count);
                memcpy(part, m_Staging + copied, count);
                m_RecvBuffer.WritePtrUpdate(part, count);
                copied += count;
            }
        }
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
    // Every queued run in one vectored send: a queue that keeps up holds
    // small blocks, and one call per block would cost a call per kilobyte.
    enum { kMaxParts = 16 };
    const char* parts[kMaxParts];
    uint32_t sizes[kMaxParts];
    const int partCount = m_SendBuffer.ReadParts(parts, sizes, kMaxParts);
    iovec vectors[kMaxParts];
    for (int i = 0; i < partCount; ++i)
    {
        vectors[i].iov_base = const_cast<char*>(parts[i]);
        vectors[i].iov_len = sizes[i];
    }
    ssize_t sent = 0;
    if (partCount > 0)
    {
        msghdr message{};
        message.msg_iov = vectors;
        message.msg_iovlen = size_t(partCount);
        sent = sendmsg(m_SocketHandle, &message, MSG_NOSIGNAL | m_SendRecvFlags);
        if (sent < 0)
        {
            if (!Socket::WouldBlockError())
                OnSocketError();
            return false;
        }
        Socket::SetError(0);
    }
    m_SendBuffer.ReleaseBytes(uint32_t(sent));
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
