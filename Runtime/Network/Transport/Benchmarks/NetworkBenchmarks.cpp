// BM_ReliableRoundTrip64_Layer against BM_ReliableRoundTrip64_RawENet: one
// reliable 64-byte message to a peer that echoes it, over 127.0.0.1. The
// layer's side goes through both network threads and the queues, its waiting
// threads blocked until a packet is queued; the raw side services its hosts
// directly, blocked in ENet's own wait. BM_ReliableRoundTrip64_Secure is the
// layer's with both peers sealing every packet.
#include "Runtime/Network/Transport/MessageIdentifiers.h"
#include "Runtime/Network/Transport/RakPeerInterface.h"

#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace
{
enum { kPayload = 64 };

bool WaitForPacket(RakPeerInterface& peer, unsigned char id, int spins)
{
    for (int i = 0; i < spins; ++i)
    {
        if (Packet* packet = peer.Receive())
        {
            const bool match = packet->data[0] == id;
            peer.DeallocatePacket(packet);
            if (match)
                return true;
        }
        else
            peer.WaitForPacket(5);
    }
    return false;
}

void LayerRoundTrip(benchmark::State& state, bool secure)
{
    RakPeerInterface* server = RakNetworkFactory::GetRakPeerInterface();
    RakPeerInterface* client = RakNetworkFactory::GetRakPeerInterface();
    if (secure)
    {
        server->InitializeSecurity(nullptr, nullptr);
        client->InitializeSecurity(nullptr, nullptr);
    }
    SocketDescriptor socket(0, "127.0.0.1");
    if (!server->Startup(2, 1, &socket, 1) || !client->Startup(2, 1, &socket, 1))
    {
        state.SkipWithError("peers did not start");
        return;
    }
    server->SetMaximumIncomingConnections(2);
    client->Connect("127.0.0.1", server->GetBoundPort(), nullptr, 0);
    if (!WaitForPacket(*client, ID_CONNECTION_ACCEPTED, 5000))
    {
        state.SkipWithError("no connection");
        return;
    }
    std::atomic<bool> stop{false};
    std::thread echo([&] {
        while (!stop.load())
        {
            Packet* packet = server->Receive();
            if (packet == nullptr)
            {
                server->WaitForPacket(5);
                continue;
            }
            if (packet->data[0] == ID_USER_PACKET_ENUM)
                server->Send(reinterpret_cast<const char*>(packet->data), int(packet->length), HIGH_PRIORITY,
                             RELIABLE_ORDERED, 0, packet->systemAddress, false);
            server->DeallocatePacket(packet);
        }
    });
    char message[kPayload] = {};
    message[0] = char(ID_USER_PACKET_ENUM);
    SystemAddress to(0u, server->GetBoundPort());
    to.SetBinaryAddress("127.0.0.1");
    for (auto _ : state)
    {
        client->Send(message, kPayload, HIGH_PRIORITY, RELIABLE_ORDERED, 0, to, false);
        if (!WaitForPacket(*client, ID_USER_PACKET_ENUM, 5000))
        {
            state.SkipWithError("no echo");
            break;
        }
    }
    stop.store(true);
    echo.join();
    client->Shutdown(0);
    server->Shutdown(0);
    RakNetworkFactory::DestroyRakPeerInterface(client);
    RakNetworkFactory::DestroyRakPeerInterface(server);
}

void BM_ReliableRoundTrip64_Layer(benchmark::State& state) { LayerRoundTrip(state, false); }
BENCHMARK(BM_ReliableRoundTrip64_Layer)->UseRealTime();

void BM_ReliableRoundTrip64_Secure(benchmark::State& state) { LayerRoundTrip(state, true); }
BENCHMARK(BM_ReliableRoundTrip64_Secure)->UseRealTime();

void BM_ReliableRoundTrip64_RawENet(benchmark::State& state)
{
    RakNet::InitializeTransport();
    ENetAddress bind;
    enet_address_set_host_ip(&bind, "127.0.0.1");
    bind.port = 0;
    ENetHost* server = enet_host_create(&bind, 2, 2, 0, 0);
    ENetAddress clientBind = bind;
    ENetHost* client = enet_host_create(&clientBind, 2, 2, 0, 0);
    if (server == nullptr || client == nullptr)
    {
        state.SkipWithError("hosts not created");
        return;
    }
    ENetAddress serverAddress;
    enet_socket_get_address(server->socket, &serverAddress);
    ENetPeer* peer = enet_host_connect(client, &serverAddress, 2, 0);
    std::atomic<bool> stop{false};
    std::thread echo([&] {
        ENetEvent event;
        while (!stop.load())
        {
            if (enet_host_service(server, &event, 1) <= 0)
                continue;
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
            {
                ENetPacket* answer = enet_packet_create(event.packet->data, event.packet->dataLength, ENET_PACKET_FLAG_RELIABLE);
                enet_peer_send(event.peer, 1, answer);
                enet_host_flush(server);
                enet_packet_destroy(event.packet);
            }
        }
    });
    ENetEvent event;
    bool connected = false;
    for (int i = 0; i < 5000 && !connected; ++i)
        connected = enet_host_service(client, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_CONNECT;
    if (!connected)
    {
        stop.store(true);
        echo.join();
        state.SkipWithError("no connection");
        return;
    }
    unsigned char message[kPayload] = {};
    for (auto _ : state)
    {
        enet_peer_send(peer, 1, enet_packet_create(message, kPayload, ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(client);
        bool answered = false;
        while (!answered)
        {
            if (enet_host_service(client, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
            {
                enet_packet_destroy(event.packet);
                answered = true;
            }
        }
    }
    stop.store(true);
    echo.join();
    enet_host_destroy(client);
    enet_host_destroy(server);
}
BENCHMARK(BM_ReliableRoundTrip64_RawENet)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
