#include "Runtime/Network/PlayerCommunicator/ThreadedSocketStream.h"

ThreadedSocketStream::ThreadedSocketStream(int handle, uint32_t sendBufferMax, uint32_t recvBufferMax)
    : BufferedSocketStream(handle, sendBufferMax, recvBufferMax)
{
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
        if (stream.WaitForAvailableRecvData(10))
            stream.FillRecvbuffer();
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
            stream.FlushSendbuffer();
    }
    return nullptr;
}
