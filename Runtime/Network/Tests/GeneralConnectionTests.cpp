/*
 * Drives GeneralConnection over loopback socket pairs, with the test holding the remote end as a
 * plain descriptor. Raw bytes written there come out of Poll on the main thread as handler calls,
 * which the recorders copy into file-wide lists that the expectations read. Those lists outlive a
 * single test, so the fixture clears them before each of its tests. The last two tests need no
 * connection and check guid generation and discovery text parsing directly.
 */
#include "Runtime/Network/PlayerCommunicator/GeneralConnection.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"
#include "Runtime/Profiler/ProfilerTime.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace
{
class TestConnection : public GeneralConnection
{
public:
    bool IsServer() const override { return true; }
};

// A message as its handler saw it. The payload is copied, so it stays readable after the callback
// returns.
struct Received
{
    // Set by the recorder that ran, not read from the message, so it shows which handler was
    // chosen.
    uint32_t id;
    uint32_t guid;
    std::string payload;
};
// File-wide because the handlers are plain functions without a context argument to carry the
// fixture.
std::vector<Received> s_Received;
std::vector<std::string> s_Events;

void Record32(const void* data, uint32_t size, uint32_t guid)
{
    // Building the string from pointer and size keeps zero bytes inside the payload.
    s_Received.push_back({32, guid, std::string(static_cast<const char*>(data), size)});
}
void Record33(const void* data, uint32_t size, uint32_t guid)
{
    s_Received.push_back({33, guid, std::string(static_cast<const char*>(data), size)});
}
void OnConnect(uint32_t guid) { s_Events.push_back("connect " + std::to_string(guid)); }
void OnDisconnect(uint32_t guid) { s_Events.push_back("disconnect " + std::to_string(guid)); }


// Packs the eight bytes that precede a payload: magic, id, size, in the machine's own byte order.
// On a little-endian machine Header(0x4E8F, 33, 4) gives 8F 4E 21 00 04 00 00 00. The size counts
// the payload only.
std::string Header(uint16_t magic, uint16_t id, uint32_t size)
{
    std::string bytes(8, 0);
    memcpy(&bytes[0], &magic, 2);
    memcpy(&bytes[2], &id, 2);
    memcpy(&bytes[4], &size, 4);
    return bytes;
}

// One send may take only part of the bytes, hence the loop. An error ends it quietly, and the test
// then notices through the message that never arrives.
void SendRaw(int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size())
    {
        // MSG_NOSIGNAL turns a write to a closed socket into an error return; otherwise SIGPIPE
        // could end the whole test binary.
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += size_t(n);
    }
}

// Polls until count messages arrived or the time (at most five seconds) ran out.
bool PollUntil(GeneralConnection& connection, size_t count, double seconds = 5.0)
{
    const uint64_t start = NowNS();
    // The count is the total in s_Received, not the number of new messages, so a test that polls
    // for a second round must clear the list first.
    while (s_Received.size() < count && NowNS() - start < uint64_t(seconds * 1e9))
    {
        connection.Poll();
        Thread::Sleep(0.001);
    }
    return s_Received.size() >= count;
}

// Owns the connection under test and the remote descriptors. The near end of each pair is handed
// to RegisterConnection and is not closed here.
class GeneralConnectionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Received.clear();
        s_Events.clear();
        // The tests write the raw ids 32 and 33 into headers, so these two registrations also pin
        // the wire values of the constants.
        m_Connection.RegisterMessageHandler(GeneralConnection::kProfileDataMessage, &Record32);
        m_Connection.RegisterMessageHandler(GeneralConnection::kProfileSetSupportedStatsMessage, &Record33);
    }
    void TearDown() override
    {
        // A test that closes a peer itself must take it out of m_Peers, or the number is closed
        // twice and may by then belong to another descriptor.
        for (int fd : m_Peers)
            close(fd);
    }
    // A connection under guid; returns the tool's end.
    int Connect(uint32_t guid)
    {
        int mine = -1, peer = -1;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns int.
        EXPECT_TRUE(MakeLoopbackPair(mine, peer));
        m_Connection.RegisterConnection(guid, mine);
        m_Peers.push_back(peer);
        return peer;
    }

    TestConnection m_Connection;
    std::vector<int> m_Peers;
};
} // namespace

TEST_F(GeneralConnectionTest, MessagesAreDispatchedWithTheirSizeAndSender)
{
    const int peer = Connect(7);
    SendRaw(peer, Header(0x4E8F, 33, 0));
    // The explicit length keeps the three zero bytes, which a plain literal would lose at the
    // first one.
    SendRaw(peer, Header(0x4E8F, 33, 4) + std::string("\x01\x00\x00\x00", 4));
    SendRaw(peer, Header(0x4E8F, 999, 3) + "abc"); // no handler: dropped
    SendRaw(peer, Header(0x4E8F, 32, 5) + "frame");
    ASSERT_TRUE(PollUntil(m_Connection, 3));
    // PollUntil only promises at least three; equality also proves that the message with id 999
    // reached neither recorder.
    ASSERT_EQ(3u, s_Received.size());
    EXPECT_EQ(33u, s_Received[0].id);
    EXPECT_EQ("", s_Received[0].payload);
    EXPECT_EQ(7u, s_Received[0].guid);
    EXPECT_EQ(std::string("\x01\x00\x00\x00", 4), s_Received[1].payload);
    EXPECT_EQ("frame", s_Received[2].payload);
}

TEST_F(GeneralConnectionTest, AHeaderWaitsForItsPayloadAcrossPolls)
{
    const int peer = Connect(1);
    // Announces ten bytes but sends four; the remaining six follow only after the polls below have
    // found the message incomplete.
    SendRaw(peer, Header(0x4E8F, 32, 10) + "half");
    for (int i = 0; i < 20; ++i)
    {
        m_Connection.Poll();
        Thread::Sleep(0.002);
    }
    EXPECT_TRUE(s_Received.empty());
    EXPECT_NE(nullptr, m_Connection.GetConnection(1));
    SendRaw(peer, "-whole");
    ASSERT_TRUE(PollUntil(m_Connection, 1));
    EXPECT_EQ("half-whole", s_Received[0].payload);
}

TEST_F(GeneralConnectionTest, APayloadAboveTheQueueMaximumArrivesWhole)
{
    const int peer = Connect(1);
    // 9437197 bytes, more than the 8 MiB a stream queue holds, so the message can never sit in the
    // queue whole.
    std::string payload(9 * 1024 * 1024 + 13, 0);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = char(i * 13 + 1);
    struct Job { int fd; std::string bytes; } job{peer, Header(0x4E8F, 32, uint32_t(payload.size())) + payload};
    // Sending needs its own thread: send can block once the socket buffers are full, and only the
    // polling on this thread empties them.
    Thread sender;
    sender.Run([](void* p) -> void* {
        Job& j = *static_cast<Job*>(p);
        SendRaw(j.fd, j.bytes);
        return nullptr;
    }, &job);
    const bool arrived = PollUntil(m_Connection, 1, 10.0);
    // Joined before the assertion, since a failing ASSERT returns at once and would destroy the
    // job the thread still uses.
    sender.WaitForExit(false);
    ASSERT_TRUE(arrived);
    EXPECT_EQ(payload.size(), s_Received[0].payload.size());
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of payload.
    EXPECT_TRUE(payload == s_Received[0].payload);
}

TEST_F(GeneralConnectionTest, AHostileHeaderDropsOnlyItsConnection)
{
    struct Case { const char* what; uint16_t magic; uint32_t size; };
    // The second case has a valid magic, so only the size limit can reject it; the first shows
    // that a wrong magic is enough to lose the connection.
    const Case cases[] = {
        {"bad magic, huge size", 0x1234, 0xFFFFFFF0u},
        {"good magic, size above the cap", 0x4E8F, 0xFFFFFFF0u},
    };
    uint32_t guid = 10;
    for (const Case& c : cases)
    {
        // A fresh capture per case, so the error logged for the first cannot satisfy the check for
        // the second.
        LogMessageCapture log;
        s_Received.clear();
        const int hostile = Connect(guid);
        const int tool = Connect(guid + 1);
        SendRaw(hostile, Header(c.magic, 32, c.size) + "garbage");
        SendRaw(tool, Header(0x4E8F, 32, 2) + "ok");
        const uint64_t start = NowNS();
        ASSERT_TRUE(PollUntil(m_Connection, 1)) << c.what;
        // The main thread never waited for the announced payload.
        EXPECT_LT(NowNS() - start, 2000000000ull) << c.what;
        // The hostile bytes reach the main thread on their own stream's
        // schedule; the drop follows within a few polls of their arrival.
        for (int i = 0; i < 2500 && m_Connection.GetConnection(guid) != nullptr; ++i)
        {
            m_Connection.Poll();
            Thread::Sleep(0.002);
        }
        EXPECT_EQ(nullptr, m_Connection.GetConnection(guid)) << c.what;
        EXPECT_NE(nullptr, m_Connection.GetConnection(guid + 1)) << c.what;
        EXPECT_EQ("ok", s_Received[0].payload) << c.what;
        EXPECT_EQ(guid + 1, s_Received[0].guid) << c.what;
        EXPECT_TRUE(log.Contains("dropping the connection", kLogTypeError)) << c.what;
        // The cases use guids 10 and 11, then 12 and 13; reusing one would replace the connection
        // that survived the earlier case.
        guid += 2;
    }
}

TEST_F(GeneralConnectionTest, ReplacingAConnectionDisconnectsTheOldOneFirst)
{
    m_Connection.RegisterConnectionHandler(&OnConnect);
    m_Connection.RegisterDisconnectionHandler(&OnDisconnect);
    Connect(3);
    Connect(3);
    // The middle entry comes from the second Connect(3): the old connection is reported gone
    // before the new one under the same guid is announced.
    const std::vector<std::string> expected = {"connect 3", "disconnect 3", "connect 3"};
    EXPECT_EQ(expected, s_Events);
    Connect(4);
    s_Events.clear();
    // Removing a disconnection handler tells it of every connection first.
    m_Connection.UnregisterDisconnectionHandler(&OnDisconnect);
    EXPECT_EQ((std::vector<std::string>{"disconnect 3", "disconnect 4"}), s_Events);
    s_Events.clear();
    // The same recorder now serves as a connection handler, so the "disconnect" texts below stand
    // for connections being announced.
    m_Connection.RegisterConnectionHandler(&OnDisconnect); // told of existing ones
    EXPECT_EQ((std::vector<std::string>{"disconnect 3", "disconnect 4"}), s_Events);
    m_Connection.UnregisterConnectionHandler(&OnDisconnect);
    m_Connection.UnregisterConnectionHandler(&OnConnect);
}

TEST_F(GeneralConnectionTest, APeerThatGoesAwayIsRemovedByThePoll)
{
    m_Connection.RegisterDisconnectionHandler(&OnDisconnect);
    const int peer = Connect(5);
    close(peer);
    // The descriptor is already closed, so TearDown must not see it again.
    m_Peers.clear();
    const uint64_t start = NowNS();
    while (m_Connection.GetConnection(5) != nullptr && NowNS() - start < 5000000000ull)
    {
        m_Connection.Poll();
        Thread::Sleep(0.002);
    }
    EXPECT_EQ(nullptr, m_Connection.GetConnection(5));
    EXPECT_EQ((std::vector<std::string>{"disconnect 5"}), s_Events);
    m_Connection.UnregisterDisconnectionHandler(&OnDisconnect);
}

TEST_F(GeneralConnectionTest, AFrameIsSkippedOnAFullQueueAndStillSentElsewhere)
{
    const int slow = Connect(1);
    const int fast = Connect(2);
    // Small kernel buffers: the slow tool's queue fills at its 8 MiB maximum.
    const int small = 4096;
    // Both kernel buffers on the slow path are shrunk, as either could otherwise absorb frames
    // that should pile up in the queue.
    setsockopt(slow, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
    const int playerSide = m_Connection.GetConnection(1)->GetStream().GetHandle();
    setsockopt(playerSide, SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
    const std::string frame(1024 * 1024, 'f');
    struct Job { int fd; size_t expected; size_t got; } job{fast, 0, 0};
    // Eight frames with their headers take 8388672 bytes, 64 more than 8 MiB, so fourteen cannot
    // all wait for a tool that never reads.
    const int frames = 14;
    // Each frame costs its 1048576 bytes plus an eight-byte header; fourteen make 14680176.
    job.expected = size_t(frames) * (frame.size() + 8);
    Thread reader;
    reader.Run([](void* p) -> void* {
        Job& j = *static_cast<Job*>(p);
        char buffer[65536];
        // recv gives up after a second, so the deadline holds even when bytes stop coming.
        timeval wait{1, 0};
        setsockopt(j.fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
        const uint64_t start = NowNS();
        while (j.got < j.expected && NowNS() - start < 10000000000ull)
        {
            const ssize_t n = recv(j.fd, buffer, sizeof(buffer), 0);
            // Zero means the other side closed. A timeout or an interrupted call is retried until
            // the deadline; other errors end the reader.
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                break;
            if (n > 0)
                j.got += size_t(n);
        }
        return nullptr;
    }, &job);
    LogMessageCapture log;
    GeneralConnection::Connection* fastConnection = m_Connection.GetConnection(2);
    ASSERT_NE(nullptr, fastConnection);
    for (int i = 0; i < frames; ++i)
    {
        // Guid 0 addresses both connections here, so one call must skip the slow tool and still
        // serve the fast one.
        m_Connection.SendMessage(0, GeneralConnection::kProfileDataMessage, frame.data(), uint32_t(frame.size()));
        // The fast tool keeps up: its queue drains before the next frame,
        // however slowly this machine runs its reader.
        const uint64_t start = NowNS();
        while (fastConnection->GetStream().SendBuffer().GetFill() > 0 && NowNS() - start < 5000000000ull)
            Thread::Sleep(0.001);
    }
    // The join also makes job.got readable here, as the reader updates it without a lock.
    reader.WaitForExit(false);
    EXPECT_EQ(job.expected, job.got);
    EXPECT_GT(log.CountContaining("Skipping profile frame. Reciever can not keep up"), 0);
    // The slow tool's queue holds at most 8 MiB: some frames were skipped.
    GeneralConnection::Connection* slowConnection = m_Connection.GetConnection(1);
    ASSERT_NE(nullptr, slowConnection);
    EXPECT_LE(slowConnection->GetStream().SendBuffer().GetFill(), uint32_t(GeneralConnection::kStreamBufferMax));
    EXPECT_TRUE(slowConnection->HasBytesToSend());
}

TEST_F(GeneralConnectionTest, HandlerRegistrationErrorsAreHarmless)
{
    // Registering a second handler for an id replaces the first, and removing one from an id that
    // has none changes nothing for the others.
    m_Connection.RegisterMessageHandler(GeneralConnection::kProfileDataMessage, &Record33); // already there
    m_Connection.UnregisterMessageHandler(GeneralConnection::kLogMessage, &Record33);      // not there
    const int peer = Connect(1);
    SendRaw(peer, Header(0x4E8F, 32, 1) + "z");
    ASSERT_TRUE(PollUntil(m_Connection, 1));
    EXPECT_EQ(33u, s_Received[0].id); // the later registration won
}

TEST(GeneralConnection, GuidComesFromOneXorshiftStepAndIsNeverZero)
{
    // x = 1: y = 1812433254, z = y * 1812433253 + 1, w likewise (mod 2^32).
    const uint32_t x = 1, y = x * 1812433253u + 1u, z = y * 1812433253u + 1u, w = z * 1812433253u + 1u;
    // With x = 1, t is 1 ^ 2048 = 2049 and t >> 8 is 8, so the part that comes from t is 2057.
    const uint32_t t = x ^ (x << 11);
    EXPECT_EQ(w ^ (w >> 19) ^ t ^ (t >> 8), GeneralConnection::GenerateGuid(1));
    // Covers both ends of the seed range. A guid of zero would clash with the 0 that SendMessage
    // takes to reach several connections.
    for (uint32_t seed : {0u, 12345u, 0xFFFFFFFFu})
        EXPECT_NE(0u, GeneralConnection::GenerateGuid(seed)) << seed;
}

TEST(GeneralConnection, DiscoveryDatagramsParseWithBoundedFields)
{
    GeneralConnection::MulticastInfo info;
    EXPECT_TRUE(info.Parse("[IP] 127.0.0.1 [Port] 55123 [Flags] 3 [Guid] 42 [EditorId] 12 [Version] 1048832 "
                           "[Id] OSXPlayer(box) [Debug] 1", nullptr));
    EXPECT_EQ("127.0.0.1", info.m_IP);
    EXPECT_EQ(55123u, info.m_Port);
    EXPECT_EQ(3u, info.m_Flags);
    EXPECT_EQ(42u, info.m_Guid);
    EXPECT_EQ(12u, info.m_EditorGuid);
    EXPECT_EQ("OSXPlayer(box)", info.m_Identifier);
    EXPECT_TRUE(info.m_VersionMatches);
    EXPECT_TRUE(info.m_IsLocalHost);

    // An overlong address cannot overrun the field: the scan stops in it.
    const std::string hostile = "[IP] " + std::string(300, '9') + " [Port] 1 [Flags] 1 [Guid] 1 [EditorId] 1 "
                                "[Version] 1 [Id] x [Debug] 0";
    EXPECT_FALSE(info.Parse(hostile.c_str(), nullptr));
    // The same object held port 55123 from the successful parse, so this shows that a failed one
    // leaves no old value behind.
    EXPECT_EQ(0u, info.m_Port);
    EXPECT_FALSE(info.Parse("nonsense", nullptr));
}
