/*
 * Turns a socket into a listener and hands out accepted connections. The port and text-address
 * overloads of StartListening build an IPv4 address for the third, which sets the blocking mode,
 * binds and listens, and marks the socket as listening only when all three succeed.
 */
#include "Runtime/Network/PlayerCommunicator/ServerSocket.h"

#include "Runtime/Utilities/LogAssert.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>

ServerSocket::ServerSocket(int family, int type, int protocol) : Socket(family, type, protocol), m_IsListening(false) {}

bool ServerSocket::StartListening(uint16_t port, bool blocking)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    return StartListening(reinterpret_cast<sockaddr*>(&address), sizeof(address), blocking);
}

bool ServerSocket::StartListening(const char* ip, uint16_t port, bool blocking)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // Only a dotted IPv4 address is accepted; inet_pton resolves no host names.
    if (ip == nullptr || inet_pton(AF_INET, ip, &address.sin_addr) != 1)
    {
        ErrorString("bind failed");
        return false;
    }
    return StartListening(reinterpret_cast<sockaddr*>(&address), sizeof(address), blocking);
}

bool ServerSocket::StartListening(const sockaddr* address, socklen_t length, bool blocking)
{
    if (m_IsListening)
    {
        ErrorString("already listening");
        return false;
    }
    if (!SetBlocking(blocking))
        return false;
    if (CheckError(bind(m_SocketHandle, address, length), "bind failed"))
        return false;
    if (CheckError(listen(m_SocketHandle, 5), "listen failed"))
        return false;
    m_IsListening = true;
    return true;
}

int ServerSocket::GetPort()
{
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    // An unbound IPv4 socket reports port 0, hence the extra test. After listening on port 0 this
    // returns the port the system picked.
    if (getsockname(m_SocketHandle, reinterpret_cast<sockaddr*>(&address), &length) != 0 || address.sin_port == 0)
        return -1;
    return ntohs(address.sin_port);
}

int ServerSocket::Accept()
{
    return Accept(nullptr, nullptr);
}

int ServerSocket::Accept(sockaddr* address, socklen_t* length)
{
    // The caller owns the returned handle and must close it. On Linux it doesn't inherit
    // O_NONBLOCK from the listener.
    const int handle = accept(m_SocketHandle, address, length);
    CheckError(handle, "accept failed", EAGAIN);
    return handle;
}
