#pragma once
// A buffered socket stream whose socket work runs on two threads of its own,
// "TovixSocketReader" and "TovixSocketWriter": the main thread only copies
// bytes into the send queue and out of the receive queue. The threads notice
// a shutdown within one 10 ms wait.

#include "Runtime/Network/PlayerCommunicator/BufferedSocketStream.h"
#include "Runtime/Threads/Thread.h"

class ThreadedSocketStream : public BufferedSocketStream
{
public:
    ThreadedSocketStream(int handle, uint32_t sendBufferMax, uint32_t recvBufferMax);
    // Shuts down, joins both threads, then releases queues and handle.
    ~ThreadedSocketStream() override;

    // The threads move the bytes: only the connected state is reported.
    bool Poll(uint64_t) override { return IsConnected(); }

private:
    static void* ReaderLoop(void* self);
    static void* WriterLoop(void* self);

    Thread m_Reader;
    Thread m_Writer;
};
