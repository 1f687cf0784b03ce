/*
 * Moves bytes over one connected TCP handle, either one socket call at a time or in loops that
 * finish a whole block. Send and Recv pass a hard error or a closed peer to OnSocketError, which
 * shuts the socket down and clears m_IsConnected; the loops test the connected state before each
 * call and so come to an end. A would-block result leaves the stream connected.
 */
#include "Runtime/Network/PlayerCommunicator/SocketStream.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cerrno>

SocketStream::SocketStream(int handle, bool blocking) : Socket(handle), m_IsBlocking(blocking), m_IsConnected(true)
{
    if (!SetBlocking(blocking))
    {
        ErrorString("Unable to set blocking mode for socket stream, shutting down socket!");
        Shutdown();
    }
}

SocketStream::~SocketStream() {}

int SocketStream::Send(const void* data, size_t length)
{
    if (length == 0)
        return 0;
    const int result = Socket::Send(data, length);
    if (result < 0 && !Socket::WouldBlockError())
        OnSocketError();
    return result;
}

int SocketStream::Recv(void* buffer, size_t size)
{
    if (size == 0)
        return 0;
    const int result = Socket::Recv(buffer, size);
    // On a stream socket a result of 0 means the peer has closed. The early return for size 0
    // keeps an empty read from being taken for that.
    if (result == 0 || (result < 0 && !Socket::WouldBlockError()))
        OnSocketError();
    return result;
}

bool SocketStream::ShutdownSocket()
{
    if (!m_IsConnected.load())
        return true;
    const bool failed = CheckError(shutdown(m_SocketHandle, SHUT_RDWR), "failed to shutdown stream", ENOTCONN);
    m_IsConnected.store(false);
    return !failed;
}

bool SocketStream::Shutdown()
{
    return ShutdownSocket();
}

void SocketStream::OnSocketError()
{
    Shutdown();
}

bool SocketStream::SendAll(const void* data, size_t length)
{
    const char* bytes = static_cast<const char*>(data);
    while (length > 0)
    {
        if (!IsConnected() || IsArtificiallyConnected())
            return false;
        const int sent = Send(bytes, length);
        if (sent > 0)
        {
            bytes += sent;
            length -= size_t(sent);
            continue;
        }
        if (!WouldBlockError())
        {
            if (sent < 0)
                return false;
            continue;
        }
        if (!Poll(1) || IsArtificiallyConnected())
            return false;
    }
    return true;
}

bool SocketStream::RecvAll(void* buffer, size_t length)
{
    char* bytes = static_cast<char*>(buffer);
    while (length > 0)
    {
        if (!IsConnected())
            return false;
        const int received = Recv(bytes, length);
        // After a 0 this class's Recv has already disconnected, so nothing is added and the test
        // at the top of the next pass returns false.
        if (received >= 0)
        {
            bytes += received;
            length -= size_t(received);
            continue;
        }
        if (!(WouldBlockError() && Poll(1)))
            return false;
    }
    return true;
}
