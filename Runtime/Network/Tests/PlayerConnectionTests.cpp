// The player connection in listen and connect mode. Everything that sends
// discovery datagrams runs only in the tests' own network namespace.
#include "Runtime/Network/PlayerCommunicator/MulticastSocket.h"
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"
#include "Runtime/Network/PlayerCommunicator/ProfilerConnection.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"
#include "Runtime/Profiler/ProfilerFrameData.h"
#include "Runtime/Profiler/ProfilerTime.h"
#include "Runtime/Profiler/TovixProfiler.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Support/LogMessageCapture.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace
{

// A data folder with an optional configuration file; removed afterwards.
class DataFolder
{
public:
    // Without a config no file is written at all, which the player treats differently from a file
    // it cannot parse. mkdtemp fills in the X letters in place, so the pattern has to be a
    // writable array.
    explicit DataFolder(const char* config = nullptr)
    {
        char pattern[] = "/tmp/tovix-playerconnection-XXXXXX";
        m_Path = mkdtemp(pattern);
        if (config != nullptr)
        {
            FILE* file = fopen((m_Path + "/PlayerConnectionConfigFile").c_str(), "w");
            fputs(config, file);
            fclose(file);
        }
    }
    // The file goes first because rmdir removes only an empty folder. Without a config the unlink
    // simply finds nothing.
    ~DataFolder()
    {
        unlink((m_Path + "/PlayerConnectionConfigFile").c_str());
        rmdir(m_Path.c_str());
    }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

// A tool's end of the link: a TCP client and a reader of framed messages.
struct Tool
{
    // -1 means no socket. Code that closes the handle itself must set it back to -1, or the
    // destructor closes that number a second time.
    int fd = -1;
    // Bytes received but not yet used. It starts at a message header, since Next removes only
    // whole messages.
    std::string buffer;

    bool Connect(uint16_t port)
    {
        fd = Socket::Connect("127.0.0.1", port, 2000, true);
        // Send relies on a blocking socket to write its message in full; Next asks for
        // non-blocking reads call by call instead.
        if (fd >= 0)
            Socket::SetBlocking(fd, true);
        return fd >= 0;
    }
    ~Tool()
    {
        if (fd >= 0)
            close(fd);
    }
    // A message is an eight-byte header and then the payload: two bytes of magic, two of id and
    // four of payload size, in the machine's byte order. A four-byte payload therefore makes 12
    // bytes. MSG_NOSIGNAL keeps a link the player has closed from ending the test process with
    // SIGPIPE.
    void Send(uint16_t id, const void* data, uint32_t size)
    {
        char header[8];
        const uint16_t magic = 0x4E8F;
        memcpy(header, &magic, 2);
        memcpy(header + 2, &id, 2);
        memcpy(header + 4, &size, 4);
        send(fd, header, 8, MSG_NOSIGNAL);
        if (size > 0)
            send(fd, data, size, MSG_NOSIGNAL);
    }
    // The next message with the id, polling the player meanwhile (five seconds at most).
    bool Next(PlayerConnection& player, uint16_t id, std::string& payload)
    {
        const uint64_t start = NowNS();
        while (NowNS() - start < 5000000000ull)
        {
            // Takes every complete message out of the buffer before reading more. With a size of
            // 13 it needs 21 bytes and otherwise waits for the rest. Messages with another id are
            // thrown away, so a test must ask for its messages in the order they were sent.
            while (buffer.size() >= 8)
            {
                uint16_t got;
                uint32_t size;
                memcpy(&got, &buffer[2], 2);
                memcpy(&size, &buffer[4], 4);
                if (buffer.size() < 8 + size)
                    break;
                std::string body = buffer.substr(8, size);
                buffer.erase(0, 8 + size);
                if (got == id)
                {
                    payload = body;
                    return true;
                }
            }
            // The player has no thread of its own here, so it gets its turn between two reads.
            player.Poll();
            char chunk[65536];
            const ssize_t n = recv(fd, chunk, sizeof(chunk), MSG_DONTWAIT);
            if (n > 0)
                buffer.append(chunk, size_t(n));
            else
                Thread::Sleep(0.002);
        }
        return false;
    }
};

// Gives 0 when the datagram does not parse.
uint16_t ParseListenPort(const std::string& whoami)
{
    GeneralConnection::MulticastInfo info;
    return info.Parse(whoami.c_str(), nullptr) ? uint16_t(info.m_Port) : 0;
}

// The kernel completes the connect before the player accepts, so the player is polled until it
// knows the link. Any connection ends the wait, which makes this fit for the first tool only; a
// test with more tools has to wait for the connection count.
bool AcceptTool(PlayerConnection& player, Tool& tool)
{
    if (!tool.Connect(player.GetListenPort()))
        return false;
    const uint64_t start = NowNS();
    while (!player.HasConnections() && NowNS() - start < 5000000000ull)
    {
        player.Poll();
        Thread::Sleep(0.002);
    }
    return player.HasConnections();
}
} // namespace

TEST(PlayerConnection, TheListenConfigurationShowsInTheDiscoveryDatagram)
{
    REQUIRE_PRIVATE_NETWORK_NAMESPACE();
    DataFolder data("listen 12 1 0");
    // The listener joins the group before the player exists, because a multicast datagram sent
    // earlier would not be kept for it.
    MulticastSocket listener;
    ASSERT_TRUE(listener.Initialize("225.0.0.222", PlayerConnection::kMulticastPort, false));
    ASSERT_TRUE(listener.Join());

    PlayerConnection player(data.Path(), PlayerConnection::kMulticastPort, false);
    // The configuration gives guid 12, debugging on and no waiting at startup. The caller's
    // debugging flag is false, so AllowDebugging can only be true through the file.
    EXPECT_EQ(PlayerConnection::kPlayerConnectionListenMode, player.GetMode());
    EXPECT_EQ(12u, player.GetEditorGuid());
    EXPECT_TRUE(player.AllowDebugging());
    EXPECT_FALSE(player.WaitsOnStartup());
    EXPECT_GE(player.GetListenPort(), 55000);
    EXPECT_LE(player.GetListenPort(), 55511);
    // With a local guid of 1234567, for example, the port would be 56000 + 567 = 56567.
    EXPECT_EQ(56000u + player.GetLocalGuid() % 1000, player.GetDebuggerPort());

    player.Poll();
    char datagram[2048] = {0};
    int received = -1;
    // Tries for about a second: 500 rounds of 2 ms.
    for (int i = 0; i < 500 && received <= 0; ++i)
    {
        // One byte less than the zeroed buffer is offered, so the text stays terminated whatever
        // arrives.
        received = listener.Recv(datagram, sizeof(datagram) - 1);
        if (received <= 0)
            Thread::Sleep(0.002);
    }
    ASSERT_GT(received, 0);
    EXPECT_EQ(0, datagram[received - 1]); // sent with its terminating zero
    EXPECT_EQ(player.GetWhoAmI(), std::string(datagram));
    GeneralConnection::MulticastInfo info;
    ASSERT_TRUE(info.Parse(datagram, nullptr));
    EXPECT_EQ(2u, info.m_Flags);
    EXPECT_EQ(12u, info.m_EditorGuid);
    EXPECT_EQ(player.GetLocalGuid(), info.m_Guid);
    EXPECT_EQ(player.GetListenPort(), info.m_Port);
    EXPECT_TRUE(info.m_VersionMatches);
    EXPECT_EQ(0u, info.m_Identifier.find("OSXPlayer("));
    EXPECT_NE(std::string::npos, std::string(datagram).find("[Debug] 1"));
    EXPECT_EQ("0.0.0.0", info.m_IP); // only loopback here

    // The announced port must also take a connection, not just appear in the text.
    Tool tool;
    EXPECT_TRUE(AcceptTool(player, tool));
}

// With waiting switched on, the constructor returns only after a tool connects or its time limit
// ends. The tool therefore has to run on a second thread, started before the player is made.
TEST(PlayerConnection, WaitingOnStartupAnnouncesEvery10msUntilAToolConnects)
{
    REQUIRE_PRIVATE_NETWORK_NAMESPACE();
    // 4294967295 is 0xFFFFFFFF, the same editor guid the player uses when it has no configuration.
    DataFolder data("listen 4294967295 0 1");
    struct Watch
    {
        int datagrams = 0;
        bool connected = false;
        Tool tool;
    } watch;
    Thread watcher;
    watcher.Run([](void* p) -> void* {
        Watch& w = *static_cast<Watch*>(p);
        MulticastSocket listener;
        listener.Initialize("225.0.0.222", PlayerConnection::kMulticastPort, false);
        listener.Join();
        const uint64_t start = NowNS();
        // The four-second limit ends this thread even if no datagram comes, so the WaitForExit
        // below cannot wait forever.
        while (NowNS() - start < 4000000000ull && !w.connected)
        {
            char datagram[2048] = {0};
            if (listener.Recv(datagram, sizeof(datagram) - 1) > 0)
            {
                ++w.datagrams;
                // After a few announcements the tool connects to the port it read.
                if (w.datagrams == 10)
                    w.connected = w.tool.Connect(ParseListenPort(datagram));
            }
            else
                Thread::Sleep(0.001);
        }
        return nullptr;
    }, &watch);
    Thread::Sleep(0.05); // the watcher has joined the group
    const uint64_t start = NowNS();
    PlayerConnection player(data.Path(), PlayerConnection::kMulticastPort, false);
    const double waited = double(NowNS() - start) / 1e9;
    // The counters are read only after the watcher has ended. The tool lives in watch and not on
    // the thread, so its connection is still open for the checks that follow.
    watcher.WaitForExit(false);
    EXPECT_TRUE(player.WaitsOnStartup());
    EXPECT_TRUE(watch.connected);
    EXPECT_TRUE(player.HasConnections());
    EXPECT_GE(watch.datagrams, 10);
    // Ten datagrams at 10 ms (with the 50 ms poll sleeps) well before the 5 s limit.
    EXPECT_LT(waited, 3.0);
    EXPECT_NE(std::string::npos, player.GetWhoAmI().find("[Flags] 3"));
}

TEST(PlayerConnection, ALinkLocalAddressBroadcastsInstead)
{
    REQUIRE_PRIVATE_NETWORK_NAMESPACE();
    DataFolder data;
    // The constructor reads the override, so it is set before the player is made and cleared
    // straight after, or later players in this process would use it too.
    PlayerConnection::SetLocalIPOverrideForTesting("169.254.3.4");
    PlayerConnection player(data.Path(), PlayerConnection::kMulticastPort, false);
    PlayerConnection::SetLocalIPOverrideForTesting(nullptr);
    char target[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &player.GetDiscoveryTarget().sin_addr, target, sizeof(target));
    EXPECT_STREQ("169.254.255.255", target);
    EXPECT_EQ(htons(54997), player.GetDiscoveryTarget().sin_port);
}

// The player falls back to listen mode with the default guid whenever the file is missing or does
// not parse. Only a file that is there but malformed logs the format error: "listen twelve" has no
// number and "connect" has no address.
TEST(PlayerConnection, ConfigurationFilesThatFitNeitherFormListen)
{
    REQUIRE_PRIVATE_NETWORK_NAMESPACE();
    struct Case { const char* text; bool error; };
    const Case cases[] = {{nullptr, false}, {"listen twelve", true}, {"connect", true}, {"", true}};
    for (const Case& c : cases)
    {
        // The capture starts before the player is made because the constructor reads the file and
        // logs the error.
        LogMessageCapture log;
        DataFolder data(c.text);
        PlayerConnection player(data.Path(), PlayerConnection::kMulticastPort, true);
        EXPECT_EQ(PlayerConnection::kPlayerConnectionListenMode, player.GetMode()) << (c.text ? c.text : "none");
        EXPECT_EQ(0xFFFFFFFFu, player.GetEditorGuid());
        EXPECT_TRUE(player.AllowDebugging()); // the caller's flag without a configuration
        // Compared both ways, so the case without a file also proves that no error is logged.
        EXPECT_EQ(c.error, log.Contains("PlayerConnection config should be in the format")) << (c.text ? c.text : "none");
    }
}

TEST(PlayerConnection, ConnectModeWithoutAToolEndsTheProcessAtOnce)
{
    REQUIRE_PRIVATE_NETWORK_NAMESPACE();
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The second address is too long for an IPv4 address and is skipped. The
    // death test's child runs this body again and ends by exit(): a static
    // folder is removed then too.
    static DataFolder data("connect 127.0.0.1 127.000.000.0001 127.0.0.1");
    const uint64_t start = NowNS();
    // No tool listens on the connect port, so the constructor itself must end the process with
    // code 1. If it returned, exit(0) would give the wrong code and fail the test.
    EXPECT_EXIT(
        {
            PlayerConnection player(data.Path(), PlayerConnection::kMulticastPort, false);
            exit(0);
        },
        testing::ExitedWithCode(1), "");
    EXPECT_LT(double(NowNS() - start) / 1e9, 3.0);
}

TEST(PlayerConnection, ConnectModeReachesAToolOnPort54999)
{
    REQUIRE_PRIVATE_NETWORK_NAMESPACE();
    ServerSocket tool;
    // The tool listens before the player is made, since the constructor connects and ends the
    // process when it reaches no tool.
    ASSERT_TRUE(tool.StartListening("127.0.0.1", PlayerConnection::kConnectPort, false));
    DataFolder data("connect 127.0.0.1");
    PlayerConnection player(data.Path(), PlayerConnection::kMulticastPort, true);
    EXPECT_EQ(PlayerConnection::kPlayerConnectionConnectMode, player.GetMode());
    EXPECT_EQ(1, player.GetConnectAddressCount());
    EXPECT_FALSE(player.AllowDebugging()); // never with a connect configuration
    // No accept is needed on the tool's side: the kernel completes the connection while it waits
    // in the listen queue.
    EXPECT_TRUE(player.HasConnections());
}

// Runs the process-wide player connection, profiler and profiler connection together, as the tests
// below reach them through their static accessors. Each test gets a fresh set and its own data
// folder.
class PlayerConnectionLinkTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!InPrivateNetworkNamespace())
        {
            GTEST_SKIP() << "needs a network namespace with only loopback (unshare -rn)";
        }
        // The last number is 0 so that Initialize does not stop to wait for a tool, which each
        // test connects only later.
        m_Data = new DataFolder("listen 4294967295 0 0");
        PlayerConnection::Initialize(m_Data->Path(), false);
        TovixProfiler::Initialize();
        ProfilerConnection::Initialize();
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after SetUp has skipped. A null folder means nothing was
        // initialized, so there is nothing to clean up.
        if (m_Data == nullptr)
            return;
        // Cleaned up in the reverse order of SetUp, and the folder goes only after the player that
        // was given its path.
        ProfilerConnection::Cleanup();
        TovixProfiler::Cleanup();
        PlayerConnection::Cleanup();
        delete m_Data;
    }
    PlayerConnection& Player() { return *PlayerConnection::Get(); }

    DataFolder* m_Data = nullptr;
};

TEST_F(PlayerConnectionLinkTest, LogLinesReachTheToolAsTheyArePrinted)
{
    Tool tool;
    ASSERT_TRUE(AcceptTool(Player(), tool));
    // Installed after the tool is accepted, so that there is a link to carry the lines, and
    // removed before reading starts.
    InstallPlayerConnectionLogging(true);
    printf_console("hello tool %d\n", 7);
    printf_console("%s", ""); // an empty line is not sent
    LogString("a clean entry");
    InstallPlayerConnectionLogging(false);
    std::string line;
    // The printed line is asked for first because Next would drop it while looking for the clean
    // entry.
    ASSERT_TRUE(tool.Next(Player(), GeneralConnection::kLogMessage, line));
    EXPECT_EQ("hello tool 7\n", line);
    std::string clean;
    ASSERT_TRUE(tool.Next(Player(), GeneralConnection::kCleanLogMessage, clean));
    EXPECT_NE(std::string::npos, clean.find("a clean entry"));
}

TEST_F(PlayerConnectionLinkTest, AFileTransferCarriesNamePrefixAndData)
{
    Tool tool;
    ASSERT_TRUE(AcceptTool(Player(), tool));
    TransferFileOverPlayerConnection("shot.png", "PNGDATA", 7, "pre", 3);
    NotifyFileReadyOverPlayerConnection("shot.png");
    std::string payload;
    ASSERT_TRUE(tool.Next(Player(), GeneralConnection::kFileTransferMessage, payload));
    // The name and the content each follow a four-byte length. The name has 8 bytes; the second
    // length covers prefix and data together, 3 + 7 = 10 or 0x0A. The explicit 4 keeps the zero
    // bytes that a plain C string would cut off.
    const std::string expected = std::string("\x08\0\0\0", 4) + "shot.png" + std::string("\x0A\0\0\0", 4) + "prePNGDATA";
    EXPECT_EQ(expected, payload);
    ASSERT_TRUE(tool.Next(Player(), GeneralConnection::kFileReadyMessage, payload));
    EXPECT_EQ(std::string("\x08\0\0\0", 4) + "shot.png", payload);
}

TEST_F(PlayerConnectionLinkTest, TheEnableMessageSwitchesTheProfilerForItsTool)
{
    TovixProfiler& profiler = *TovixProfiler::GetPtr();
    Tool first, second;
    ASSERT_TRUE(AcceptTool(Player(), first));
    // A tool becomes the profiler's target on connecting, so this guid has to be read before the
    // second tool arrives.
    const uint32_t firstGuid = ProfilerConnection::Get()->GetTargetGuid();
    // Accepting goes on at most once a second while connected.
    const uint64_t start = NowNS();
    ASSERT_TRUE(second.Connect(Player().GetListenPort()));
    // AcceptTool would return at once here, as the first tool already counts as a connection.
    while (Player().GetConnectionCount() < 2 && NowNS() - start < 5000000000ull)
    {
        Player().Poll();
        Thread::Sleep(0.01);
    }
    ASSERT_EQ(2u, Player().GetConnectionCount());
    const uint32_t secondGuid = ProfilerConnection::Get()->GetTargetGuid();
    EXPECT_NE(firstGuid, secondGuid); // the later tool is the target

    struct Case { Tool* tool; std::string payload; bool enabledAfter; uint32_t targetAfter; };
    const int32_t on = 1, off = 0;
    // Each case starts from the state the one before left, so their order matters. The second tool
    // switches the profiler on; the first tool's off is ignored as it is not the target; its on
    // makes it the target; and then the same off message takes effect.
    const Case cases[] = {
        {&second, std::string("\x01\x00", 2), false, secondGuid},                   // too short: ignored
        {&second, std::string(reinterpret_cast<const char*>(&on), 4), true, secondGuid},
        {&first, std::string(reinterpret_cast<const char*>(&off), 4), true, secondGuid}, // not the target
        {&first, std::string(reinterpret_cast<const char*>(&on), 4), true, firstGuid},   // becomes the target
        {&first, std::string(reinterpret_cast<const char*>(&off), 4), false, firstGuid},
    };
    int step = 0;
    for (const Case& c : cases)
    {
        LogMessageCapture log;
        c.tool->Send(GeneralConnection::kProfileSetSupportedStatsMessage, c.payload.data(), uint32_t(c.payload.size()));
        // Polls for a fixed 100 ms or so instead of waiting for a change, because some cases
        // expect that nothing changes.
        for (int i = 0; i < 50; ++i)
        {
            Player().Poll();
            Thread::Sleep(0.002);
        }
        EXPECT_EQ(c.enabledAfter, profiler.GetEnabled()) << step;
        EXPECT_EQ(c.targetAfter, ProfilerConnection::Get()->GetTargetGuid()) << step;
        if (c.payload.size() < 4)
        {
            EXPECT_TRUE(log.Contains("Profiler enable message", kLogTypeError)) << step;
        }
        ++step;
    }
}

TEST_F(PlayerConnectionLinkTest, FramesOfAtLeast131072WordsAreNotSent)
{
    Tool tool;
    ASSERT_TRUE(AcceptTool(Player(), tool));
    ProfilerFrameData frame(1, 1);
    ProfilerWordArray words;
    TovixProfiler::SerializeFrameData(frame, words);
    // The size of a frame without samples is measured, not assumed, so the test keeps hitting the
    // limit when the frame layout changes.
    const size_t base = words.size();
    // The largest size that is sent and the smallest that is dropped.
    for (size_t total : {size_t(131071), size_t(131072)})
    {
        // Each warning sample adds one word, so total - base of them bring the frame to exactly
        // the wanted size; the ASSERT_EQ below checks this.
        frame.m_ThreadData[0].m_WarningSamples.assign(total - base, 0);
        words.clear();
        TovixProfiler::SerializeFrameData(frame, words);
        ASSERT_EQ(total, words.size());
        ProfilerConnection::SendFrameDataToEditor(frame);
    }
    // A dropped frame leaves nothing to wait for, so a small frame sent after it serves as the
    // marker.
    ProfilerFrameData small(1, 3);
    ProfilerConnection::SendFrameDataToEditor(small);
    std::string payload;
    ASSERT_TRUE(tool.Next(Player(), GeneralConnection::kProfileDataMessage, payload));
    // Words are four bytes each: 131071 words arrive as 524284 bytes.
    EXPECT_EQ(131071u * 4, payload.size());
    // The next frame that arrives is the small one: the large one was dropped.
    ASSERT_TRUE(tool.Next(Player(), GeneralConnection::kProfileDataMessage, payload));
    EXPECT_EQ(base * 4, payload.size());
}

// Accepting goes at one tool a second, so this takes about nine seconds.
TEST_F(PlayerConnectionLinkTest, ANinthToolIsTurnedAwayUntilAPlaceFrees)
{
    Tool tools[9];
    // Checks the condition once more after the loop, so a change made by the very last poll still
    // counts.
    auto pollUntil = [&](const std::function<bool()>& done) {
        const uint64_t start = NowNS();
        while (!done() && NowNS() - start < 5000000000ull)
        {
            Player().Poll();
            Thread::Sleep(0.01);
        }
        return done();
    };
    // Each tool is accepted before the next one connects, so a failure names the tool that was not
    // taken.
    for (size_t i = 0; i < 8; ++i)
    {
        ASSERT_TRUE(tools[i].Connect(Player().GetListenPort())) << i;
        ASSERT_TRUE(pollUntil([&] { return Player().GetConnectionCount() == i + 1; })) << i;
    }
    // This connect succeeds although all eight places are taken, because the kernel completes it
    // before the player decides.
    ASSERT_TRUE(tools[8].Connect(Player().GetListenPort()));
    char byte;
    // recv gives 0 only once the player has closed the link; while it is open and silent the
    // result is -1. Not blocking matters, as the player must be polled for the close to happen.
    EXPECT_TRUE(pollUntil([&] { return recv(tools[8].fd, &byte, 1, MSG_DONTWAIT) == 0; })) << "closed by the player";
    EXPECT_EQ(8u, Player().GetConnectionCount());

    close(tools[0].fd);
    // Keeps the destructor from closing this number again, which by then may belong to the late
    // tool.
    tools[0].fd = -1;
    // The player has to notice the closed link first. With eight still counted, the late tool
    // could be turned away like the ninth.
    ASSERT_TRUE(pollUntil([&] { return Player().GetConnectionCount() == 7; }));
    Tool late;
    EXPECT_TRUE(late.Connect(Player().GetListenPort()));
    EXPECT_TRUE(pollUntil([&] { return Player().GetConnectionCount() == 8; })) << "a freed place is served again";
}
