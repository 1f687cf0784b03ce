/*
 * Runs peers against each other over loopback and checks connecting, refusals, lost connections,
 * delivery guarantees and calls by name. A test starts its own peers on free ports, usually joins
 * them with ConnectPair, sends from one side and polls the other until an expected ID arrives or a
 * deadline passes. WaitFor discards packets with other IDs unless it is given a list for them, so
 * waits on one peer must follow the order in which the packets arrive. The tests of calls by name
 * share the global gCalls, which each clears before it dispatches anything.
 */
#include "Runtime/Network/Transport/Tests/PeerTestSupport.h"

#include "Runtime/Network/Transport/MessageIdentifiers.h"
#include "Runtime/Network/Transport/RakPeerInterface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace peer_test;

// Waits for both notices itself instead of using ConnectPair, because the sender addresses inside
// them are what the identity checks compare.
TEST(Peer, ConnectsAndExchangesIdentities)
{
    PeerPtr server = StartPeer(4, 4);
    PeerPtr client = StartPeer(2, 0);
    ASSERT_TRUE(client->Connect("127.0.0.1", server->GetBoundPort(), nullptr, 0));
    Received accepted, incoming;
    ASSERT_TRUE(WaitFor(*client, ID_CONNECTION_ACCEPTED, &accepted));
    ASSERT_TRUE(WaitFor(*server, ID_NEW_INCOMING_CONNECTION, &incoming));
    EXPECT_EQ(Loopback(server->GetBoundPort()), accepted.from);
    // The client's traffic leaves from the port it is bound to, so the server knows it by that
    // port.
    EXPECT_EQ(client->GetBoundPort(), incoming.from.port);
    EXPECT_EQ(client->GetMyGUID(), server->GetGuidFromSystemAddress(incoming.from));
    EXPECT_EQ(server->GetMyGUID(), client->GetGuidFromSystemAddress(accepted.from));
    EXPECT_EQ(incoming.from, client->GetExternalID(accepted.from)) << "the address the server saw";
    EXPECT_TRUE(client->IsConnected(accepted.from));
    EXPECT_EQ(1, server->NumberOfConnections());
}

TEST(Peer, RefusalsArriveWithTheirCodes)
{
    // One way to be refused: prepare sets up a fresh server, with a spare peer to occupy it,
    // before the client connects. A null password means that none is sent.
    struct Case
    {
        const char* what;
        std::function<void(RakPeerInterface& server, RakPeerInterface& occupant)> prepare;
        const char* password;
        unsigned char expected;
    };
    const Case cases[] = {
        {"wrong password", [](RakPeerInterface& s, RakPeerInterface&) { s.SetIncomingPassword("secret", 6); }, "guess",
         ID_INVALID_PASSWORD},
        {"banned", [](RakPeerInterface& s, RakPeerInterface&) { s.AddToBanList("127.0.0.1"); }, nullptr, ID_CONNECTION_BANNED},
        {"no free connection",
         [](RakPeerInterface& s, RakPeerInterface& occupant) {
             // One place, taken at once by the occupant, leaves none for the client. An ASSERT
             // inside this lambda ends the lambda only, not the test around it.
             s.SetMaximumIncomingConnections(1);
             ASSERT_TRUE(ConnectPair(occupant, s));
         },
         nullptr, ID_NO_FREE_INCOMING_CONNECTIONS},
    };
    for (const Case& c : cases)
    {
        PeerPtr server = StartPeer(1, 4);
        PeerPtr occupant = StartPeer(2, 0);
        PeerPtr client = StartPeer(2, 0);
        c.prepare(*server, *occupant);
        ASSERT_TRUE(client->Connect("127.0.0.1", server->GetBoundPort(), c.password, c.password ? int(std::strlen(c.password)) : 0));
        Received refused;
        // Keeps what arrives ahead of the refusal, so that an acceptance sent first would be
        // noticed and not silently dropped by WaitFor.
        std::vector<Received> others;
        EXPECT_TRUE(WaitFor(*client, c.expected, &refused, 5000, &others)) << c.what;
        for (const Received& other : others)
            EXPECT_NE(ID_CONNECTION_ACCEPTED, other.id) << c.what;
        EXPECT_FALSE(client->IsConnected(Loopback(server->GetBoundPort()))) << c.what;
    }
}

TEST(Peer, RightPasswordIsAccepted)
{
    PeerPtr server = StartPeer(2, 2);
    server->SetIncomingPassword("secret", 6);
    PeerPtr client = StartPeer(2, 0);
    EXPECT_TRUE(ConnectPair(*client, *server, "secret"));
}

TEST(Peer, SecondConnectIsReportedAsAlreadyConnected)
{
    PeerPtr server = StartPeer(2, 2);
    PeerPtr client = StartPeer(2, 0);
    ASSERT_TRUE(ConnectPair(*client, *server));
    // Connect still returns true on an existing connection; the outcome arrives later as a packet.
    EXPECT_TRUE(client->Connect("127.0.0.1", server->GetBoundPort(), nullptr, 0));
    EXPECT_TRUE(WaitFor(*client, ID_ALREADY_CONNECTED, nullptr, 1000));
}

TEST(Peer, ConnectWithoutAnswerFailsAfterItsAttempts)
{
    // A bound socket that never answers.
    PeerPtr silent = StartPeer(1, 0);
    // Read before the shutdown, while the peer still has a port to report.
    const unsigned short port = silent->GetBoundPort();
    silent->Shutdown(0);
    PeerPtr client = StartPeer(2, 0);
    const Clock::time_point start = Clock::now();
    // Four attempts 100 ms apart take about 400 ms. The bounds below allow a little timer slack
    // downwards and much more upwards for a busy machine.
    ASSERT_TRUE(client->Connect("127.0.0.1", port, nullptr, 0, 0, 4, 100));
    ASSERT_TRUE(WaitFor(*client, ID_CONNECTION_ATTEMPT_FAILED, nullptr, 3000));
    const long elapsed = long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    EXPECT_GE(elapsed, 380);
    EXPECT_LE(elapsed, 1500);
}

TEST(Peer, DisconnectNoticeAndLoss)
{
    PeerPtr server = StartPeer(4, 4);
    PeerPtr first = StartPeer(2, 0);
    PeerPtr second = StartPeer(2, 0);
    ASSERT_TRUE(ConnectPair(*first, *server));
    ASSERT_TRUE(ConnectPair(*second, *server));
    // With true the other side is told, so it gets a disconnection notice and need not wait for a
    // time-out.
    server->CloseConnection(Loopback(first->GetBoundPort()), true);
    EXPECT_TRUE(WaitFor(*first, ID_DISCONNECTION_NOTICE));
    // Closed without a notice: the other side finds the connection lost, by
    // the time-out set after it connected (ENet's own limit is 5 s or more).
    second->SetTimeoutTime(600);
    server->CloseConnection(Loopback(second->GetBoundPort()), false);
    // The wait of 4 s is shorter than ENet's own limit, so it can only succeed through the 600 ms
    // set above.
    EXPECT_TRUE(WaitFor(*second, ID_CONNECTION_LOST, nullptr, 4000));
}

TEST(Peer, ShutdownSendsItsNotices)
{
    PeerPtr server = StartPeer(2, 2);
    PeerPtr client = StartPeer(2, 0);
    ASSERT_TRUE(ConnectPair(*client, *server));
    // The server is not polled until this returns, and the client is inactive by then, so the
    // notice has to leave during the shutdown.
    client->Shutdown(300);
    EXPECT_FALSE(client->IsActive());
    EXPECT_TRUE(WaitFor(*server, ID_DISCONNECTION_NOTICE));
}

TEST(Peer, UnconnectedPingIsAnsweredEvenWhenFull)
{
    PeerPtr server = StartPeer(1, 0); // accepts no connection at all
    PeerPtr client = StartPeer(2, 0);
    // Ping needs no connection: the server has room for none, and the pong still comes back with
    // its address as the sender.
    ASSERT_TRUE(client->Ping("127.0.0.1", server->GetBoundPort(), false));
    Received pong;
    ASSERT_TRUE(WaitFor(*client, ID_PONG, &pong, 2000));
    EXPECT_EQ(Loopback(server->GetBoundPort()), pong.from);
    EXPECT_EQ(9u, pong.bytes.size());
}

// "host:port" names the port; the port argument is only the default.
TEST(Peer, APortWrittenAfterTheAddressIsTheOneReached)
{
    PeerPtr server = StartPeer(4, 4);
    PeerPtr client = StartPeer(2, 0);
    const std::string written = "127.0.0.1:" + std::to_string(server->GetBoundPort());
    // Must differ from the real port, or the test would pass even if the number in the text were
    // ignored. Hence 2 in the one case where the server itself has port 1.
    const unsigned short wrongDefault = server->GetBoundPort() == 1 ? 2 : 1;
    ASSERT_TRUE(client->Ping(written.c_str(), wrongDefault, false));
    Received pong;
    ASSERT_TRUE(WaitFor(*client, ID_PONG, &pong, 2000));
    EXPECT_EQ(Loopback(server->GetBoundPort()), pong.from);
    ASSERT_TRUE(client->Connect(written.c_str(), wrongDefault, nullptr, 0));
    Received accepted;
    ASSERT_TRUE(WaitFor(*client, ID_CONNECTION_ACCEPTED, &accepted));
    EXPECT_EQ(Loopback(server->GetBoundPort()), accepted.from);
}

// Sends 10000 numbered messages on one ordering channel and expects each number exactly once and
// in sequence.
TEST(Peer, ReliableOrderedArrivesCompleteAndInOrder)
{
    PeerPtr server = StartPeer(2, 2);
    PeerPtr client = StartPeer(2, 0);
    ASSERT_TRUE(ConnectPair(*client, *server));
    const SystemAddress to = Loopback(server->GetBoundPort());
    const uint32_t count = 10000;
    for (uint32_t i = 0; i < count; ++i)
    {
        RakNet::BitStream message;
        message.Write(uint8_t(ID_USER_PACKET_ENUM));
        message.Write(i);
        // The priority cycles through four values while the channel stays 3, so messages of
        // different priority must still not overtake each other within a channel.
        ASSERT_TRUE(client->Send(&message, PacketPriority(i % 4), RELIABLE_ORDERED, 3, to, false));
    }
    uint32_t next = 0;
    // One deadline covers the whole loop, so a missing message ends in a failed count and not in a
    // hang.
    const Clock::time_point end = Clock::now() + std::chrono::seconds(8);
    while (next < count && Clock::now() < end)
    {
        Packet* packet = server->Receive();
        if (!packet)
        {
            RakSleep(1);
            continue;
        }
        if (packet->data[0] == ID_USER_PACKET_ENUM)
        {
            RakNet::BitStream in(packet->data, packet->length);
            // Skips the ID byte, which puts the read position at the number.
            in.IgnoreBytes(1);
            uint32_t value = 0;
            in.Read(value);
            EXPECT_EQ(next, value);
            // Continues from the value received, so a single gap is reported once and not again
            // for each message after it.
            next = value + 1;
        }
        server->DeallocatePacket(packet);
    }
    EXPECT_EQ(count, next);
}

// Sequenced messages may go missing but must never step back, so this test checks rising numbers
// and not a full count.
TEST(Peer, UnreliableSequencedNeverDeliversAnOlderAfterANewer)
{
    PeerPtr server = StartPeer(2, 2);
    PeerPtr client = StartPeer(2, 0);
    ASSERT_TRUE(ConnectPair(*client, *server));
    const SystemAddress to = Loopback(server->GetBoundPort());
    const uint32_t count = 2000;
    for (uint32_t i = 0; i < count; ++i)
    {
        RakNet::BitStream message;
        message.Write(uint8_t(ID_USER_PACKET_ENUM));
        message.Write(i);
        client->Send(&message, HIGH_PRIORITY, UNRELIABLE_SEQUENCED, 0, to, false);
        if (i % 50 == 0)
        {
            // A reliable message in between must not hold the sequenced ones.
            RakNet::BitStream reliable;
            reliable.Write(uint8_t(ID_USER_PACKET_ENUM + 1));
            client->Send(&reliable, LOW_PRIORITY, RELIABLE_ORDERED, 0, to, false);
        }
    }
    // The end marker is reliable, so the receiving loop can finish however many of the sequenced
    // messages were lost.
    RakNet::BitStream last;
    last.Write(uint8_t(ID_USER_PACKET_ENUM + 2));
    client->Send(&last, LOW_PRIORITY, RELIABLE_ORDERED, 0, to, false);
    // Signed and wider than the 32-bit number, so that -1 lies below the first value, 0.
    int64_t previous = -1;
    unsigned delivered = 0;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(5);
    bool done = false;
    while (!done && Clock::now() < end)
    {
        Packet* packet = server->Receive();
        if (!packet)
        {
            RakSleep(1);
            continue;
        }
        if (packet->data[0] == ID_USER_PACKET_ENUM)
        {
            RakNet::BitStream in(packet->data, packet->length);
            in.IgnoreBytes(1);
            uint32_t value = 0;
            in.Read(value);
            // Strictly greater, so a duplicate fails as well as an older message.
            EXPECT_GT(int64_t(value), previous);
            previous = value;
            ++delivered;
        }
        // The ID has to be read before the packet is handed back on the next line.
        done = packet->data[0] == ID_USER_PACKET_ENUM + 2;
        server->DeallocatePacket(packet);
    }
    EXPECT_TRUE(done);
    // Guards against a run in which nothing was delivered and the order check above never ran.
    EXPECT_GT(delivered, 0u);
}

// With reliable sequencing, messages sent in order must all arrive: 0 to 99 without a gap.
TEST(Peer, ReliableSequencedDropsNothingInOrder)
{
    PeerPtr server = StartPeer(2, 2);
    PeerPtr client = StartPeer(2, 0);
    ASSERT_TRUE(ConnectPair(*client, *server));
    const SystemAddress to = Loopback(server->GetBoundPort());
    for (uint32_t i = 0; i < 100; ++i)
    {
        RakNet::BitStream message;
        message.Write(uint8_t(ID_USER_PACKET_ENUM));
        message.Write(i);
        client->Send(&message, HIGH_PRIORITY, RELIABLE_SEQUENCED, 5, to, false);
    }
    uint32_t next = 0;
    Received received;
    // The 3 s apply to each message anew. A time-out ends the loop and leaves next below 100 for
    // the last check.
    while (next < 100 && WaitFor(*server, ID_USER_PACKET_ENUM, &received, 3000))
    {
        // One ID byte and the four bytes of the number.
        ASSERT_EQ(5u, received.bytes.size()) << "the layer's sequence number is stripped";
        // Puts the number together by hand from network order, highest byte first: 00 00 00 63 is
        // 99.
        const uint32_t value = (uint32_t(received.bytes[1]) << 24) | (uint32_t(received.bytes[2]) << 16) |
                               (uint32_t(received.bytes[3]) << 8) | received.bytes[4];
        EXPECT_EQ(next, value);
        next = value + 1;
    }
    EXPECT_EQ(100u, next);
}

TEST(Peer, BroadcastReachesEveryoneButTheExcluded)
{
    PeerPtr server = StartPeer(4, 4);
    PeerPtr a = StartPeer(2, 0);
    PeerPtr b = StartPeer(2, 0);
    ASSERT_TRUE(ConnectPair(*a, *server));
    ASSERT_TRUE(ConnectPair(*b, *server));
    RakNet::BitStream message;
    message.Write(uint8_t(ID_USER_PACKET_ENUM));
    // With the last argument true the address names the one system to leave out; with false, as in
    // the send below, it names the only receiver.
    ASSERT_TRUE(server->Send(&message, IMMEDIATE_PRIORITY, RELIABLE_ORDERED, 0, Loopback(a->GetBoundPort()), true));
    EXPECT_TRUE(WaitFor(*b, ID_USER_PACKET_ENUM, nullptr, 2000));
    // Checked after b has its copy, so a wrongly sent one has had that time and another 300 ms to
    // reach a.
    EXPECT_FALSE(WaitFor(*a, ID_USER_PACKET_ENUM, nullptr, 300));
    EXPECT_FALSE(server->Send(&message, HIGH_PRIORITY, RELIABLE_ORDERED, 0, Loopback(1), false))
        << "a send to a system that is not connected is refused";
}

// What RecordCall saw: the text "name:value:bits" and the time stamp. RecordCall is a plain
// function with no object of its own, so the tests read its results from here.
static std::vector<std::pair<std::string, RakNetTime>> gCalls;
static void RecordCall(RPCParameters* parameters)
{
    // The size arrives in bits and is rounded up to whole bytes: 17 bits give (17 + 7) / 8 = 3.
    RakNet::BitStream in(parameters->input, (parameters->numberOfBitsOfData + 7) / 8);
    uint16_t value = 0;
    in.Read(value);
    gCalls.push_back({std::string(parameters->functionName) + ":" + std::to_string(value) + ":" +
                          std::to_string(parameters->numberOfBitsOfData),
                      parameters->remoteTimestamp});
}

TEST(Peer, CallsByNameCarryTheirParametersAndTimeStamp)
{
    gCalls.clear();
    PeerPtr server = StartPeer(2, 2);
    PeerPtr client = StartPeer(2, 0);
    server->RegisterAsRemoteProcedureCall("Hello", &RecordCall);
    ASSERT_TRUE(ConnectPair(*client, *server));
    const SystemAddress to = Loopback(server->GetBoundPort());
    RakNet::BitStream parameters;
    parameters.Write(uint16_t(4242));
    parameters.Write1(); // 17 bits
    const RakNetTime stamp = RakNet::GetTime();
    ASSERT_TRUE(client->RPC("Hello", &parameters, HIGH_PRIORITY, RELIABLE_ORDERED, 0, to, false, &stamp,
                            UNASSIGNED_NETWORK_ID, nullptr));
    // No function is registered under this name on the server, so this call must not add an entry
    // to gCalls.
    ASSERT_TRUE(client->RPC("Unknown", &parameters, HIGH_PRIORITY, RELIABLE_ORDERED, 0, to, false, nullptr,
                            UNASSIGNED_NETWORK_ID, nullptr));
    const Clock::time_point end = Clock::now() + std::chrono::seconds(3);
    while (gCalls.empty() && Clock::now() < end)
    {
        if (Packet* packet = server->Receive()) // runs calls itself
            server->DeallocatePacket(packet);
        RakSleep(1);
    }
    ASSERT_EQ(1u, gCalls.size());
    // The count stays at 17 bits and is not padded to the 24 that three whole bytes would hold.
    EXPECT_EQ("Hello:4242:17", gCalls[0].first);
    EXPECT_NEAR(double(stamp), double(gCalls[0].second), 50.0);
}

// Sends the same call with two prefixes: 134, followed by a destination address, and 133 alone.
// Both are taken as ordinary packets, since WaitFor receives without running calls.
TEST(Peer, RelayedCallsCarryTheirPrefix)
{
    PeerPtr server = StartPeer(2, 2);
    PeerPtr client = StartPeer(2, 0);
    ASSERT_TRUE(ConnectPair(*client, *server));
    const SystemAddress to = Loopback(server->GetBoundPort());
    SystemAddress destination(0u, 7777);
    destination.SetBinaryAddress("10.0.0.9");
    ASSERT_TRUE(client->RPC("Relayed", nullptr, HIGH_PRIORITY, RELIABLE_ORDERED, 0, to, false, nullptr,
                            UNASSIGNED_NETWORK_ID, nullptr, 134, destination));
    ASSERT_TRUE(client->RPC("Relayed", nullptr, HIGH_PRIORITY, RELIABLE_ORDERED, 0, to, false, nullptr,
                            UNASSIGNED_NETWORK_ID, nullptr, 133, UNASSIGNED_SYSTEM_ADDRESS));
    Received relayed, proxied;
    // 134 was sent first and has to be awaited first; a wait for 133 would discard it.
    ASSERT_TRUE(WaitFor(*server, 134, &relayed));
    ASSERT_TRUE(WaitFor(*server, 133, &proxied));
    RakNet::BitStream in(relayed.bytes.data(), unsigned(relayed.bytes.size()));
    in.IgnoreBytes(1);
    SystemAddress read;
    ASSERT_TRUE(in.Read(read));
    EXPECT_EQ(destination, read);
    // The prefix takes 1 byte of ID, 4 of address and 2 of port, so the call starts at index 7.
    // Behind 133 no address is written and it starts at index 1.
    EXPECT_EQ(ID_LAYER_RPC, relayed.bytes[7]);
    EXPECT_EQ(ID_LAYER_RPC, proxied.bytes[1]);
    // Passes the bytes from index 1 on, so that the data begins with the call's own ID.
    EXPECT_NE(nullptr, server->HandleRPCPacket(reinterpret_cast<const char*>(proxied.bytes.data() + 1),
                                                int(proxied.bytes.size() - 1), to))
        << "an unregistered name is reported, not run";
}

// Hands damaged bytes straight to HandleRPCPacket without a connection. A result other than null
// means that the call was refused.
TEST(Peer, MalformedCallsAreRefused)
{
    PeerPtr peer = StartPeer(1, 0);
    // Registered so that a damaged call to "Hello" which got through would leave an entry in
    // gCalls.
    peer->RegisterAsRemoteProcedureCall("Hello", &RecordCall);
    // In turn: no bytes at all, a time stamp cut short, a name length cut after one byte, a
    // complete "Hello" followed by four 0xFF bytes and no parameters, and a name length of 0x7FFF
    // (32767) with a single character behind it.
    const std::vector<std::vector<unsigned char>> bad = {
        {},
        {ID_TIMESTAMP, 0, 0},
        {ID_LAYER_RPC, 0x00},
        {ID_LAYER_RPC, 0x00, 0x05, 'H', 'e', 'l', 'l', 'o', 0xFF, 0xFF, 0xFF, 0xFF},
        {ID_LAYER_RPC, 0x7F, 0xFF, 'H'},
    };
    gCalls.clear();
    for (const std::vector<unsigned char>& bytes : bad)
        EXPECT_NE(nullptr, peer->HandleRPCPacket(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()),
                                                 UNASSIGNED_SYSTEM_ADDRESS));
    EXPECT_TRUE(gCalls.empty());
}

TEST(Peer, StatisticsTextIsBounded)
{
    PeerPtr server = StartPeer(2, 2);
    PeerPtr client = StartPeer(2, 0);
    ASSERT_TRUE(ConnectPair(*client, *server));
    RakNetStatistics* stats = client->GetStatistics(Loopback(server->GetBoundPort()));
    ASSERT_NE(nullptr, stats);
    char text[8000];
    StatisticsToString(stats, text, 2);
    EXPECT_LT(std::strlen(text), 8000u);
    EXPECT_NE(nullptr, std::strstr(text, "Bytes sent"));
    // Nothing is connected at port 1, and a system without a connection gives null and not an
    // empty record, so callers have to test the pointer.
    EXPECT_EQ(nullptr, client->GetStatistics(Loopback(1)));
}
