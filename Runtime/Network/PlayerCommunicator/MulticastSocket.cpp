/*
 * Sends datagrams to one stored IPv4 target and can join that target's multicast group to receive.
 * Initialize has to come first, since Send, Join and Disband all use the address it stores.
 * Options such as TTL and loopback are set separately and report failure through CheckError.
 */
#include "Runtime/Network/PlayerCommunicator/MulticastSocket.h"

#include <arpa/inet.h>
#include <cstring>

MulticastSocket::MulticastSocket() : Socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP), m_MulticastAddress(), m_Bound(false)
{
    // Has to precede the bind in Join, because address reuse is taken into account when the port
    // is bound.
    SetReuseAddress(true);
}

bool MulticastSocket::Initialize(const char* ip, uint16_t port, bool blocking)
{
    if (!SetBlocking(blocking))
        return false;
    memset(&m_MulticastAddress, 0, sizeof(m_MulticastAddress));
    m_MulticastAddress.sin_family = AF_INET;
    m_MulticastAddress.sin_port = htons(port);
    inet_pton(AF_INET, ip, &m_MulticastAddress.sin_addr);
    return true;
}

bool MulticastSocket::Join()
{
    // A socket can be bound only once, so m_Bound lets Join be called again after Disband, or
    // after a failed membership request, without a second bind.
    if (!m_Bound)
    {
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_port = m_MulticastAddress.sin_port;
        any.sin_addr.s_addr = htonl(INADDR_ANY);
        if (CheckError(bind(m_SocketHandle, reinterpret_cast<sockaddr*>(&any), sizeof(any)), "bind failed"))
            return false;
        m_Bound = true;
    }
    ip_mreq request{};
    request.imr_multiaddr = m_MulticastAddress.sin_addr;
    request.imr_interface.s_addr = htonl(INADDR_ANY);
    return !CheckError(setsockopt(m_SocketHandle, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof(request)),
                       "unable to join multicast group");
}

bool MulticastSocket::Disband()
{
    ip_mreq request{};
    request.imr_multiaddr = m_MulticastAddress.sin_addr;
    request.imr_interface.s_addr = htonl(INADDR_ANY);
    return !CheckError(setsockopt(m_SocketHandle, IPPROTO_IP, IP_DROP_MEMBERSHIP, &request, sizeof(request)),
                       "unable to disband multicast group");
}

bool MulticastSocket::SetTTL(uint8_t ttl)
{
    const unsigned char value = ttl;
    // SetSocketOption returns a bool while CheckError expects a system-call result, so true
    // becomes 0 and false becomes -1.
    return !CheckError(SetSocketOption(IPPROTO_IP, IP_MULTICAST_TTL, &value, sizeof(value)) ? 0 : -1, "failed to set TTL");
}

bool MulticastSocket::SetLoop(bool loop)
{
    const unsigned char value = loop ? 1 : 0;
    return !CheckError(SetSocketOption(IPPROTO_IP, IP_MULTICAST_LOOP, &value, sizeof(value)) ? 0 : -1,
                       "failed to set loop mode");
}

bool MulticastSocket::SetBroadcast(bool broadcast)
{
    return !CheckError(SetSocketOption(SOL_SOCKET, SO_BROADCAST, broadcast) ? 0 : -1, "failed to set broadcast mode");
}

int MulticastSocket::Send(const void* data, size_t length)
{
    // The socket is not connected to a peer, so each datagram carries its destination.
    SendUserData target;
    target.dstAddr = reinterpret_cast<const sockaddr*>(&m_MulticastAddress);
    target.dstLen = sizeof(m_MulticastAddress);
    return Socket::Send(data, length, &target);
}
