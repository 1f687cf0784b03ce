#pragma once
// A listening TCP socket. No address or port reuse: two players on one
// machine must never share a listen port.

#include "Runtime/Network/PlayerCommunicator/Socket.h"

#include <netinet/in.h>

class ServerSocket : public Socket
{
public:
    ServerSocket(int family = AF_INET, int type = SOCK_STREAM, int protocol = IPPROTO_TCP);

    // False (and "already listening") when listening already.
    bool StartListening(uint16_t port, bool blocking);
    bool StartListening(const char* ip, uint16_t port, bool blocking);
    bool StartListening(const sockaddr* address, socklen_t length, bool blocking);
    bool IsListening() const { return m_IsListening; }

    // The bound local port, -1 when unbound (nothing logged).
    int GetPort();
    // The accepted handle or -1 (EAGAIN is not reported).
    int Accept();
    int Accept(sockaddr* address, socklen_t* length);

private:
    bool m_IsListening;
};
