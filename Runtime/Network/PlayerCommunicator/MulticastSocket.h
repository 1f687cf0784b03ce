#pragma once
// The discovery datagram socket: sends to (and optionally joins) one IPv4
// multicast group or broadcast address. Address and port reuse are on, so
// several players and tools on one machine share the discovery port.

#include "Runtime/Network/PlayerCommunicator/Socket.h"

#include <netinet/in.h>

class MulticastSocket : public Socket
{
public:
    MulticastSocket();

    // Applies the blocking mode (false on failure) and stores the target.
    bool Initialize(const char* ip, uint16_t port, bool blocking = false);
    // Binds to the target's port on any address (once), then joins the group.
    bool Join();
    bool Disband();
    bool SetTTL(uint8_t ttl);
    bool SetLoop(bool loop);
    bool SetBroadcast(bool broadcast);

    // One datagram to the target.
    int Send(const void* data, size_t length);
    using Socket::Recv;

    const sockaddr_in& GetTarget() const { return m_MulticastAddress; }

private:
    sockaddr_in m_MulticastAddress;
    bool m_Bound;
};
