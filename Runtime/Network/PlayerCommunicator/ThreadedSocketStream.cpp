#include "Runtime/Network/PlayerCommunicator/ThreadedSocketStream.h"

#include <netinet/in.h>
#include <netinet/tcp.h>

ThreadedSocketStream::ThreadedSocketStream(int handle, uint32_t sendBufferMax, uint32_t recvBufferMax)
    : BufferedSocketStream(handle, sendBufferMax, recvBufferMax)
{
    // The writer hands the socket whatever a queue block holds, often less
    // than a segment: without this, Nagle's algorithm holds each such send
    // back until the peer's (delayed) acknowledgement.
    SetSocketOption(IPPROTO_TCP, TCP_NODELAY, true);
    m_Reader.SetName("TovixSocketReader");
    m_Writer.SetName("TovixSocketWriter");
    m_Reader.Run(&ReaderLoop, this);
    m_Writer.Run(&WriterLoop, this);
}

ThreadedSocketStream::~ThreadedSocketStream()
{
    Shutdown();
    m_Reader.WaitForExit();
    m_Writer.WaitForExit();
}

void* ThreadedSocketStream::ReaderLoop(void* self)
{
    ThreadedSocketStream& stream = *static_cast<ThreadedSocketStream*>(self);
    while (stream.m_IsConnected.load())
    {
        if (stream.m_RecvBuffer.IsFull())
        {
            // The main thread reads; sleep until it has made room.
            stream.m_RecvBuffer.WaitForRoom([&stream] { return stream.m_IsConnected.load(); });
            // A write block that filled at the maximum gets its successor now.
            uint32_t room = 0;
            char* target = stream.m_RecvBuffer.WritePtr(&room);
            if (room == 0)
                stream.m_RecvBuffer.WritePtrUpdate(target, 0);
            continue;
        }
        // Drain what the socket holds before waiting again: one wait per burst.
        if (stream.WaitForAvailableRecvData(10))
            while (stream.FillRecvbuffer())
            {
            }
    }
    return nullptr;
}

void* ThreadedSocketStream::WriterLoop(void* self)
{
    ThreadedSocketStream& stream = *static_cast<ThreadedSocketStream*>(self);
    while (stream.m_IsConnected.load())
    {
        if (stream.m_SendBuffer.IsEmpty())
            stream.m_SendBuffer.WaitForData([&stream] { return stream.m_IsConnected.load(); });
        if (stream.WaitForAvailableSendBuffer(10))
            while (!stream.SendBuffer().IsEmpty() && stream.FlushSendbuffer())
            {
            }
    }
    return nullptr;
}
