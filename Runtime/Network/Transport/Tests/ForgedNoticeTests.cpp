// What the layer takes as its own notices: pongs only for its pings, NAT
// instructions and results only from the facilitator it was given.
#include "Runtime/Network/Transport/Tests/PeerTestSupport.h"

#include "Runtime/Network/Transport/NatPunchthroughClient.h"
#include "Runtime/Network/Transport/NatPunchthroughProtocol.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace peer_test;

namespace
{
// A plain UDP socket on 127.0.0.1.
class RawSocket
{
public:
    RawSocket()
    {
        m_Fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_Fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    }
    ~RawSocket() { close(m_Fd); }
    unsigned short Port() const
    {
        sockaddr_in address{};
        socklen_t length = sizeof(address);
        getsockname(m_Fd, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }
    void SendTo(unsigned short port, const std::vector<unsigned char>& bytes) const
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sendto(m_Fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    }
    // The next datagram within the time, or empty.
    std::vector<unsigned char> Receive(int milliseconds) const
    {
        pollfd fd{m_Fd, POLLIN, 0};
        if (poll(&fd, 1, milliseconds) <= 0)
            return {};
        unsigned char buffer[2048];
        const ssize_t got = recv(m_Fd, buffer, sizeof(buffer), 0);
        return got > 0 ? std::vector<unsigned char>(buffer, buffer + got) : std::vector<unsigned char>();
    }

private:
    int m_Fd = -1;
};

// The unconnected pong as the layer answers a ping: magic, kind 2, the echoed time.
std::vector<unsigned char> Pong(const std::vector<unsigned char>& ping, bool echoTime)
{
    std::vector<unsigned char> pong = ping;
    pong[4] = 2;
    if (!echoTime)
        pong[12] ^= 0x5A;
    return pong;
}

// Takes packets (running the plugins) for the time; whether one had the ID.
bool Arrives(RakPeerInterface& peer, unsigned char id, int milliseconds)
{
    return WaitFor(peer, id, nullptr, milliseconds);
}
} // namespace

TEST(ForgedNotice, PongCountsOnlyAsTheAnswerOfAPing)
{
    PeerPtr pinger = StartPeer(2, 0);
    RawSocket target, stranger;
    ASSERT_TRUE(pinger->Ping("127.0.0.1", target.Port(), false));
    const std::vector<unsigned char> ping = target.Receive(2000);
    ASSERT_EQ(13u, ping.size());
    struct Case
    {
        const char* what;
        const RawSocket& from;
        bool echoTime;
        bool counts;
    };
    const Case cases[] = {
        {"a stranger's pong", stranger, true, false},
        {"the target's pong with another time", target, false, false},
        {"the target's answer", target, true, true},
        {"the same answer again", target, true, false},
    };
    for (const Case& c : cases)
    {
        c.from.SendTo(pinger->GetBoundPort(), Pong(ping, c.echoTime));
        EXPECT_EQ(c.counts, Arrives(*pinger, ID_PONG, 300)) << c.what;
    }
}

TEST(ForgedNotice, OnlyTheFacilitatorSteersPunchThrough)
{
    // The NAT client sits on its peer, connected to the facilitator and
    // reached by a hostile peer; a raw socket stands for the address that a
    // punch would be sent to.
    PeerPtr natPeer = StartPeer(4, 4);
    PeerPtr facilitator = StartPeer(4, 4);
    PeerPtr hostile = StartPeer(2, 0);
    NatPunchthroughClient nat;
    natPeer->AttachPlugin(&nat);
    ASSERT_TRUE(ConnectPair(*natPeer, *facilitator));
    Received incoming;
    ASSERT_TRUE(hostile->Connect("127.0.0.1", natPeer->GetBoundPort(), nullptr, 0));
    ASSERT_TRUE(WaitFor(*natPeer, ID_NEW_INCOMING_CONNECTION, &incoming));
    const SystemAddress facilitatorAddress = Loopback(facilitator->GetBoundPort());
    const SystemAddress natAddress = Loopback(natPeer->GetBoundPort());
    nat.SetFacilitator(facilitatorAddress);
    RawSocket punched;
    const RakNetGUID target(0x1234);

    auto connectAt = [&](RakPeerInterface& from, unsigned char initiator) {
        RakNet::BitStream message;
        message.Write(uint8_t(kNatMsgConnectAt));
        message.Write(uint64_t(target.g));
        message.Write(Loopback(punched.Port()));
        message.Write(uint8_t(initiator));
        message.Write(uint16_t(0));
        from.Send(&message, HIGH_PRIORITY, RELIABLE_ORDERED, 0, natAddress, false);
    };
    auto notConnected = [&](RakPeerInterface& from) {
        RakNet::BitStream message;
        message.Write(uint8_t(kNatMsgTargetNotConnected));
        message.Write(uint64_t(target.g));
        from.Send(&message, HIGH_PRIORITY, RELIABLE_ORDERED, 0, natAddress, false);
    };

    // From the hostile peer nothing is followed or raised.
    connectAt(*hostile, 0);
    notConnected(*hostile);
    EXPECT_FALSE(Arrives(*natPeer, ID_NAT_TARGET_NOT_CONNECTED, 500));
    EXPECT_TRUE(punched.Receive(100).empty()) << "punched towards an address a peer named";
    // The facilitator's report about a target nobody asked for is not raised either.
    notConnected(*facilitator);
    EXPECT_FALSE(Arrives(*natPeer, ID_NAT_TARGET_NOT_CONNECTED, 300));
    // Asked for, it is; and the facilitator's instruction is followed.
    ASSERT_TRUE(nat.OpenNAT(target, facilitatorAddress));
    notConnected(*facilitator);
    Received report;
    ASSERT_TRUE(WaitFor(*natPeer, ID_NAT_TARGET_NOT_CONNECTED, &report, 3000));
    EXPECT_EQ(facilitatorAddress, report.from);
    connectAt(*facilitator, 0);
    const Clock::time_point end = Clock::now() + std::chrono::seconds(3);
    std::vector<unsigned char> punch;
    while (punch.empty() && Clock::now() < end)
    {
        Arrives(*natPeer, ID_USER_PACKET_ENUM, 20); // runs the plugin's update
        punch = punched.Receive(5);
    }
    EXPECT_FALSE(punch.empty()) << "the facilitator's instruction was not followed";
    natPeer->DetachPlugin(&nat);
}
