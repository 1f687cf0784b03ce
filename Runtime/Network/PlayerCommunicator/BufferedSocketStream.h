#pragma once
// A socket stream whose bytes pass through a send queue and a receive queue
// (growing ring buffers with a maximum fill each). The socket itself is always
// non-blocking; Send and Recv only copy into and out of the queues, and
// FillRecvbuffer / FlushSendbuffer move bytes between queues and socket.
//
// After the peer closes with bytes still queued for reading, the stream is
// artificially connected: it stays connected until that data is read, and the
// Recv that finds the queue empty shuts it down and returns 0.

#include "Runtime/Containers/Ringbuffer.h"
#include "Runtime/Network/PlayerCommunicator/SocketStream.h"
#include "Runtime/Threads/Mutex.h"

typedef RingbufferTemplates::RNotificationSupport<GrowingRingbuffer> SocketRingbuffer;

class BufferedSocketStream : public SocketStream
{
public:
    BufferedSocketStream(int handle, uint32_t sendBufferMax, uint32_t recvBufferMax);
    BufferedSocketStream(int handle, uint32_t sendBufferMax, uint32_t recvBufferMax, bool blocking);
    virtual ~BufferedSocketStream();

    int Send(const void* data, size_t length) override;
    int Recv(void* buffer, size_t size) override;
    bool IsBlocking() const override { return false; }
    bool IsConnected() const override;
    bool IsArtificiallyConnected() const override { return m_IsArtificiallyConnected.load(); }
    bool WouldBlockError() override { return IsConnected(); }
    bool Shutdown() override;
    bool CanSendNonblocking(size_t length) override;
    bool Poll(uint64_t timeoutMS) override;
    void OnSocketError() override;

    // Socket to receive queue; true when bytes moved.
    bool FillRecvbuffer();
    // Send queue to socket; true when it made a send call.
    bool FlushSendbuffer();

    SocketRingbuffer& SendBuffer() { return m_SendBuffer; }
    SocketRingbuffer& RecvBuffer() { return m_RecvBuffer; }

protected:
    bool SocketBlocking() const { return m_SocketBlocking; }

    std::atomic<bool> m_IsArtificiallyConnected{false};
    SocketRingbuffer m_SendBuffer;
    SocketRingbuffer m_RecvBuffer;
    Mutex m_PollMutex;
    bool m_SocketBlocking;
    // Socket reads larger than the write block's room land here first.
    enum { kStagingSize = 64 * 1024 };
    char* m_Staging = nullptr;
};
