#pragma once
// A connected TCP socket used as a byte stream. A stream starts connected and
// leaves that state by Shutdown or OnSocketError (peer closed, hard error).

#include "Runtime/Network/PlayerCommunicator/Socket.h"

#include <atomic>

class SocketStream : public Socket
{
public:
    SocketStream(int handle, bool blocking);
    virtual ~SocketStream();

    // One socket call; a length of 0 returns 0 at once.
    virtual int Send(const void* data, size_t length);
    virtual int Recv(void* buffer, size_t size);
    virtual bool IsBlocking() const { return m_IsBlocking; }
    virtual bool IsConnected() const { return m_IsConnected.load(); }
    virtual bool IsArtificiallyConnected() const { return false; }
    virtual bool WouldBlockError() { return Socket::WouldBlockError(); }
    virtual bool Shutdown();
    virtual bool CanSendNonblocking(size_t) { return true; }
    virtual bool Poll(uint64_t) { return IsConnected(); }
    virtual void OnSocketError();

    // Loop until every byte is moved; false when the stream fails or closes.
    bool SendAll(const void* data, size_t length);
    bool RecvAll(void* buffer, size_t length);

protected:
    // Shuts the socket down (ENOTCONN tolerated) and clears connected.
    bool ShutdownSocket();

    bool m_IsBlocking;
    std::atomic<bool> m_IsConnected;
};
