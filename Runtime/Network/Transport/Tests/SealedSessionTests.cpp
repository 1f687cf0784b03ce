// Sealed sessions between peers on 127.0.0.1, seen through a forwarder on
// the path: what the wire shows, what a changed byte does, who is refused.
#include "Runtime/Network/Transport/Tests/PeerTestSupport.h"
#include "Runtime/Network/Transport/Tests/UdpForwarder.h"

#include "Runtime/Network/Transport/StringCompressor.h"

#include <string>

using namespace peer_test;

namespace
{
// The three strings are looked for byte by byte in the captured datagrams, so each is long enough
// that a chance match in other traffic is very unlikely.
const char kPassword[] = "open-sesame-1234";
const char kCallName[] = "SecretCallName";
const char kText[] = "visible-payload-text";

// Global because the call handler is a plain function and can carry no state of its own; a test
// sets it to 0 before it makes a call.
int gSealedCalls = 0;
void CountCall(RPCParameters*)
{
    ++gSealedCalls;
}

// The ID byte is followed by the bare characters, with no length and no terminating zero: "after"
// makes a message of 6 bytes. A reader gets the text back by taking everything behind the first
// byte.
RakNet::BitStream Message(unsigned char id, const std::string& text)
{
    RakNet::BitStream message;
    message.Write(uint8_t(id));
    message.Write(text.data(), unsigned(text.size()));
    return message;
}

// Runs the server's calls by name while waiting for the ID.
bool ReceiveUntil(RakPeerInterface& peer, unsigned char id, std::vector<Received>* others = nullptr, int milliseconds = 5000)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (Clock::now() < end)
    {
        Packet* packet = peer.Receive();
        if (packet == nullptr)
        {
            peer.WaitForPacket(5);
            continue;
        }
        // Read before the packet is given back, because the ID is still needed for the comparison
        // after that.
        const unsigned char got = packet->data[0];
        if (others && got != id)
            others->push_back({got, packet->systemAddress, std::vector<unsigned char>(packet->data, packet->data + packet->length)});
        peer.DeallocatePacket(packet);
        if (got == id)
            return true;
    }
    return false;
}

// A client and a server, the client reaching the server through the forwarder.
struct Session
{
    explicit Session(bool secureServer, bool secureClient)
    {
        server = StartPeer(4, 4);
        client = StartPeer(2, 0);
        server->SetOccasionalPing(false);
        client->SetOccasionalPing(false);
        // sizeof also counts the terminating zero, so 17 - 1 = 16 bytes are passed, the same
        // length that Connect sends.
        server->SetIncomingPassword(kPassword, int(sizeof(kPassword) - 1));
        server->RegisterAsRemoteProcedureCall(kCallName, &CountCall);
        if (secureServer)
            server->InitializeSecurity(nullptr, nullptr);
        if (secureClient)
            client->InitializeSecurity(nullptr, nullptr);
        // Made after the server has started, since it needs the port the server is bound to. The
        // client knows the server only by the forwarder's address, so toServer holds that one.
        forwarder.reset(new UdpForwarder(server->GetBoundPort()));
        toServer = Loopback(forwarder->Port());
    }
    // The checks stop at the first failure and then leave toClient unset. It is taken from the
    // server's own notice because the server sees the forwarder's back socket as the sender, not
    // the client's port. The comma makes the assignment count as true.
    bool Connect()
    {
        Received incoming;
        return client->Connect("127.0.0.1", forwarder->Port(), kPassword, int(sizeof(kPassword) - 1)) &&
               WaitFor(*client, ID_CONNECTION_ACCEPTED) && WaitFor(*server, ID_NEW_INCOMING_CONNECTION, &incoming) &&
               (toClient = incoming.from, true);
    }

    // Members are destroyed in reverse order, so the forwarder joins its thread and closes its
    // sockets while both peers still exist.
    PeerPtr server, client;
    std::unique_ptr<UdpForwarder> forwarder;
    SystemAddress toServer, toClient;
};
} // namespace

// The plain case is the control: finding the strings there proves that the capture and the search
// work, so not finding them in the sealed case means something.
TEST(SealedSession, TheWireShowsNoPasswordCallNameOrData)
{
    struct Case
    {
        bool secure;
    };
    for (const Case c : {Case{true}, Case{false}})
    {
        Session session(c.secure, c.secure);
        ASSERT_TRUE(session.Connect()) << c.secure;
        // Each side asks with the address it sees for the other, and behind the forwarder these
        // are two different ports.
        EXPECT_EQ(c.secure, session.server->IsConnectionSealed(session.toClient));
        EXPECT_EQ(c.secure, session.client->IsConnectionSealed(session.toServer));
        const RakNet::BitStream message = Message(ID_USER_PACKET_ENUM, kText);
        ASSERT_TRUE(session.client->Send(&message, HIGH_PRIORITY, RELIABLE_ORDERED, 0, session.toServer, false));
        Received received;
        ASSERT_TRUE(WaitFor(*session.server, ID_USER_PACKET_ENUM, &received)) << c.secure;
        EXPECT_EQ(std::string(kText), std::string(received.bytes.begin() + 1, received.bytes.end()));
        // The count outlives a case, so the first case's call would otherwise be taken for the
        // second's.
        gSealedCalls = 0;
        RakNet::BitStream parameters;
        parameters.Write(uint32_t(7));
        ASSERT_TRUE(session.client->RPC(kCallName, &parameters, HIGH_PRIORITY, RELIABLE_ORDERED, 0, session.toServer,
                                        false, nullptr, UNASSIGNED_NETWORK_ID, nullptr));
        const Clock::time_point end = Clock::now() + std::chrono::seconds(5);
        // The call hands out no packet to wait for, so the server is only kept receiving in slices
        // of 10 ms until the handler has run or 5 seconds are over.
        while (gSealedCalls == 0 && Clock::now() < end)
            ReceiveUntil(*session.server, ID_USER_PACKET_ENUM, nullptr, 10);
        EXPECT_EQ(1, gSealedCalls) << c.secure;
        // The plain session shows all three: the capture sees the payloads.
        EXPECT_EQ(!c.secure, session.forwarder->Saw(kPassword)) << c.secure;
        EXPECT_EQ(!c.secure, session.forwarder->Saw(kCallName)) << c.secure;
        EXPECT_EQ(!c.secure, session.forwarder->Saw(kText)) << c.secure;
    }
}

TEST(SealedSession, EveryReliabilityArrivesOnEveryChannel)
{
    Session session(true, true);
    ASSERT_TRUE(session.Connect());
    // Interleaved over channels and reliabilities: each channel keeps its own count.
    const PacketReliability kinds[] = {UNRELIABLE, UNRELIABLE_SEQUENCED, RELIABLE, RELIABLE_ORDERED, RELIABLE_SEQUENCED};
    int reliableSent = 0;
    for (int round = 0; round < 20; ++round)
    {
        for (PacketReliability kind : kinds)
        {
            for (char channel : {char(0), char(3), char(31)})
            {
                RakNet::BitStream message;
                // Unreliable kinds get an ID of their own because they may be lost; only the other
                // three kinds are counted.
                message.Write(uint8_t(kind == UNRELIABLE || kind == UNRELIABLE_SEQUENCED ? ID_USER_PACKET_ENUM + 1
                                                                                          : ID_USER_PACKET_ENUM));
                message.Write(uint32_t(round));
                session.client->Send(&message, HIGH_PRIORITY, kind, channel, session.toServer, false);
                // Ends at 20 rounds * 3 reliable kinds * 3 channels = 180.
                reliableSent += kind == UNRELIABLE || kind == UNRELIABLE_SEQUENCED ? 0 : 1;
            }
        }
    }
    // Marks the end: all that the server hands out before it is gathered in received and then
    // checked.
    RakNet::BitStream last = Message(ID_USER_PACKET_ENUM + 2, "end");
    session.client->Send(&last, HIGH_PRIORITY, RELIABLE_ORDERED, 0, session.toServer, false);
    std::vector<Received> received;
    ASSERT_TRUE(ReceiveUntil(*session.server, ID_USER_PACKET_ENUM + 2, &received));
    int reliable = 0;
    for (const Received& r : received)
    {
        EXPECT_NE(ID_MODIFIED_PACKET, r.id) << "an honest packet was taken for a changed one";
        reliable += r.id == ID_USER_PACKET_ENUM ? 1 : 0;
    }
    EXPECT_EQ(reliableSent, reliable);
}

TEST(SealedSession, AChangedByteIsDroppedAndReported)
{
    Session session(true, true);
    ASSERT_TRUE(session.Connect());
    RakSleep(100); // acknowledgements settle: the next datagram ends with the message's own bytes
    const std::string payload(200, 'p');
    // Set before the send, or the message could pass unchanged. The function runs on the
    // forwarder's thread; returning false keeps it waiting, so short datagrams go by untouched.
    // The message has 1 + 200 = 201 bytes, so its own datagram passes the size check.
    session.forwarder->AlterNextToServer([](std::vector<unsigned char>& datagram) {
        if (datagram.size() < 200)
            return false;
        // One flipped bit in the last byte is the smallest change, and the datagram keeps its
        // length.
        datagram.back() ^= 0x01;
        return true;
    });
    const RakNet::BitStream changed = Message(ID_USER_PACKET_ENUM, payload);
    ASSERT_TRUE(session.client->Send(&changed, HIGH_PRIORITY, RELIABLE_ORDERED, 0, session.toServer, false));
    std::vector<Received> others;
    Received report;
    ASSERT_TRUE(WaitFor(*session.server, ID_MODIFIED_PACKET, &report, 5000, &others));
    EXPECT_TRUE(session.forwarder->Altered());
    EXPECT_EQ(session.toClient, report.from);
    // Goes out on the same ordered channel, so its arrival also shows that the dropped message
    // does not hold up later ones.
    const RakNet::BitStream next = Message(ID_USER_PACKET_ENUM + 1, "after");
    ASSERT_TRUE(session.client->Send(&next, HIGH_PRIORITY, RELIABLE_ORDERED, 0, session.toServer, false));
    ASSERT_TRUE(WaitFor(*session.server, ID_USER_PACKET_ENUM + 1, nullptr, 5000, &others)) << "the session goes on";
    // Both waits add to others, so a delivery before or after the report would be noticed.
    for (const Received& r : others)
        EXPECT_NE(ID_USER_PACKET_ENUM, r.id) << "the changed message was delivered";
}

TEST(SealedSession, ASecuredServerRefusesAPlainClient)
{
    struct Case
    {
        const char* what;
        bool secureServer, secureClient;
        const char* password;
        unsigned char expected;
    };
    const Case cases[] = {
        {"plain client, secured server", true, false, kPassword, ID_CONNECTION_ATTEMPT_FAILED},
        {"secured client, plain server: sealed anyway", false, true, kPassword, ID_CONNECTION_ACCEPTED},
        {"wrong password inside the sealed channel", true, true, "guess", ID_INVALID_PASSWORD},
    };
    for (const Case& c : cases)
    {
        Session session(c.secureServer, c.secureClient);
        // Connects straight to the server's port, not through the forwarder. Session::Connect does
        // not fit here, as it sends the right password and waits for acceptance.
        ASSERT_TRUE(session.client->Connect("127.0.0.1", session.server->GetBoundPort(), c.password,
                                            int(std::strlen(c.password))));
        std::vector<Received> others;
        EXPECT_TRUE(WaitFor(*session.client, c.expected, nullptr, 8000, &others)) << c.what;
        if (c.expected == ID_CONNECTION_ACCEPTED)
        {
            // Asked with the server's real port, because that is where this client connected.
            EXPECT_TRUE(session.client->IsConnectionSealed(Loopback(session.server->GetBoundPort()))) << c.what;
        }
    }
}
