#pragma once
// Peers of the layer on 127.0.0.1 for the transport tests: started on free
// ports, waited for with a bound, connected in pairs.

#include "Runtime/Network/Transport/MessageIdentifiers.h"
#include "Runtime/Network/Transport/RakPeerInterface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace peer_test
{
typedef std::chrono::steady_clock Clock;

struct PeerDeleter
{
    void operator()(RakPeerInterface* peer) const { RakNetworkFactory::DestroyRakPeerInterface(peer); }
};
typedef std::unique_ptr<RakPeerInterface, PeerDeleter> PeerPtr;

inline PeerPtr StartPeer(unsigned short peers, unsigned short maxIncoming)
{
    PeerPtr peer(RakNetworkFactory::GetRakPeerInterface());
    SocketDescriptor socket(0, "127.0.0.1");
    EXPECT_TRUE(peer->Startup(peers, 1, &socket, 1));
    peer->SetMaximumIncomingConnections(maxIncoming);
    return peer;
}

// Received packets, the ID and sender of each; the bytes when asked.
struct Received
{
    unsigned char id;
    SystemAddress from;
    std::vector<unsigned char> bytes;
};

// Takes packets until one with the ID arrives (true) or the time runs out.
inline bool WaitFor(RakPeerInterface& peer, unsigned char id, Received* out = nullptr, int milliseconds = 5000,
             std::vector<Received>* others = nullptr)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (Clock::now() < end)
    {
        Packet* packet = peer.ReceiveIgnoreRPC();
        if (packet == nullptr)
        {
            RakSleep(1);
            continue;
        }
        Received received{packet->data[0], packet->systemAddress,
                          std::vector<unsigned char>(packet->data, packet->data + packet->length)};
        peer.DeallocatePacket(packet);
        if (received.id == id)
        {
            if (out)
                *out = received;
            return true;
        }
        if (others)
            others->push_back(received);
    }
    return false;
}

inline SystemAddress Loopback(unsigned short port)
{
    SystemAddress address(0u, port);
    address.SetBinaryAddress("127.0.0.1");
    return address;
}

inline bool ConnectPair(RakPeerInterface& client, RakPeerInterface& server, const char* password = nullptr)
{
    if (!client.Connect("127.0.0.1", server.GetBoundPort(), password, password ? int(std::strlen(password)) : 0))
        return false;
    return WaitFor(client, ID_CONNECTION_ACCEPTED) && WaitFor(server, ID_NEW_INCOMING_CONNECTION);
}
} // namespace peer_test
