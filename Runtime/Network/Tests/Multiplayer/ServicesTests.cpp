// NAT punch-through, the relay proxy, the connection tester and the master
// server, against the project's own services (Tools/NetworkServices) run as
// processes on 127.0.0.1.
#include "Runtime/Network/Tests/Multiplayer/MultiplayerTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkClock.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/Transport/MessageIdentifiers.h"
#include "Runtime/Network/Transport/RakPeerInterface.h"
#include "Tests/Support/LogMessageCapture.h"

#include <climits>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

// Starts real service processes and checks how the network manager and the master server interface
// behave against them. A Service object spawns one process, learns its port from the first line it
// prints and kills it when the object goes out of scope. The tests that use one put its address on
// the manager or the master first, then make the call under test and pump the network until an
// event, a status, a log line or a child's output shows the result. Events gather in one shared
// list, so tests clear it before they count again. Two tests swap the wall clock for gNow to step
// through time limits without waiting.
extern char** environ;

using namespace net_test;

namespace
{
// One service process; its port once it listens.
class Service
{
public:
    // Blocks until the process reports its port, for at most 5 seconds. On failure nothing is
    // thrown and Port() stays 0, which a test can check before going on.
    explicit Service(std::vector<std::string> arguments)
    {
        // The first argument is the program's own path, as argv requires. The lifetime of 30000 ms
        // makes the service end by itself if this process dies before it can call Stop().
        arguments.insert(arguments.begin(), TOVIX_NETWORK_SERVICES);
        arguments.push_back("--lifetime-ms");
        arguments.push_back("30000");
        std::vector<char*> argv;
        // The pointers lead into the strings of arguments, so that vector must have its final size
        // before this loop and stay unchanged until the spawn.
        for (std::string& argument : arguments)
            argv.push_back(&argument[0]);
        // posix_spawn finds the end of the list by this null pointer.
        argv.push_back(nullptr);
        int fds[2];
        // O_CLOEXEC keeps both pipe ends out of the started program and out of processes spawned
        // later. If the pipe fails, m_Pid stays -1 and the destructor has nothing to kill.
        if (pipe2(fds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The copy on descriptor 1 does not inherit the close-on-exec flag, so the service's
        // standard output goes into the pipe while the original descriptors vanish at exec.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        if (posix_spawn(&m_Pid, TOVIX_NETWORK_SERVICES, &actions, nullptr, argv.data(), environ) != 0)
            m_Pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent gives up its write end, which leaves the child as the only writer on the
        // pipe.
        close(fds[1]);
        std::string line;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Without O_NONBLOCK a silent service would hold the read below for good, and the deadline
        // in the loop condition would never be looked at.
        fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
        while (m_Pid > 0 && std::chrono::steady_clock::now() < end && line.find('\n') == std::string::npos)
        {
            char c;
            // One byte at a time, so nothing past the newline is consumed. No data yet (-1) and
            // end of file (0) both lead to the short sleep; the loop ends by a newline or the
            // deadline.
            if (read(fds[0], &c, 1) == 1)
                line += c;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        close(fds[0]);
        // With "READY 41234" the number starts at offset 6, and atoi stops at the newline, giving
        // 41234. A line that is empty or starts differently leaves the port at 0.
        if (line.compare(0, 6, "READY ") == 0)
            m_Port = std::atoi(line.c_str() + 6);
    }
    ~Service() { Stop(); }
    // May be called early by a test to simulate a crash; the destructor calls it again.
    void Stop()
    {
        if (m_Pid > 0)
        {
            // SIGKILL gives the service no chance to say goodbye, so its peers can notice the loss
            // only by timeout.
            kill(m_Pid, SIGKILL);
            // Collects the exit status so no zombie remains. Setting m_Pid to -1 afterwards makes
            // a second call do nothing, instead of signalling a process number the system may have
            // reused.
            waitpid(m_Pid, nullptr, 0);
            m_Pid = -1;
        }
    }
    int Port() const { return m_Port; }
    SystemAddress Address() const
    {
        // Built with the port alone; the next line fills in the loopback address. Before the
        // service is ready the port in it is 0.
        SystemAddress address(0u, uint16_t(m_Port));
        address.SetBinaryAddress("127.0.0.1");
        return address;
    }

private:
    pid_t m_Pid = -1;
    int m_Port = 0;
};

// Read through FakeClock and kept between tests, so a test that installs the clock sets its own
// start value first.
double gNow = 5000.0;
double FakeClock()
{
    return gNow;
}

class Services : public testing::Test
{
protected:
    void SetUp() override
    {
        manager = &StartNetworkWorld();
        master = static_cast<MasterServerInterface*>(
            Object::Produce(ClassID(MasterServerInterface), 0, kMemBaseObject, kCreateObjectDefault));
        // The interface is registered in the manager context as well as kept here, so code that
        // looks it up there gets the same object the tests use.
        SetManagerPtrInContext(ManagerContext::kMasterServerInterface, master);
    }
    void TearDown() override
    {
        // Undoes what single tests may have overridden, the forced public address and the fake
        // clock, so that neither leaks into the next test.
        ConnectionTester::SetPublicAddressForTests(-1);
        SetNetworkWallClockForTests(nullptr);
        // The manager disconnects while the context still holds the master server interface; only
        // then is the entry cleared and the world taken down.
        manager->Disconnect(0, true);
        SetManagerPtrInContext(ManagerContext::kMasterServerInterface, nullptr);
        StopNetworkWorld();
    }

    NetworkManager* manager = nullptr;
    MasterServerInterface* master = nullptr;
};
} // namespace

TEST_F(Services, UnsetAddressWithoutHostNameStaysUnset)
{
    LogMessageCapture log;
    SystemAddress address(0u, 50005);
    ResolveAddress(address, "", "Cannot resolve facilitator address");
    EXPECT_EQ(0u, address.binaryAddress);
    EXPECT_TRUE(log.Contains("Cannot resolve facilitator address"));
    SystemAddress set(0u, 1);
    set.SetBinaryAddress("127.0.0.5");
    ResolveAddress(set, "localhost", "unused");
    EXPECT_EQ("127.0.0.5:1", set.ToString()) << "a set address is left alone";
}

TEST_F(Services, ConnectionTesterMapsTheNatTypes)
{
    struct Case
    {
        int natType;
        int status;
    };
    // Pairs of the NAT type the service is told to report and the status the manager must end
    // with. Type 9 lies outside the known ones and must give the error status -2.
    const Case cases[] = {{0, 2}, {1, 7}, {2, 8}, {3, 5}, {4, 6}, {9, -2}};
    for (const Case& c : cases)
    {
        // A new process for each case; it is killed at the end of the loop body, before the next
        // one starts.
        Service tester({"tester", "--nat-type", std::to_string(c.natType)});
        ASSERT_GT(tester.Port(), 0);
        LogMessageCapture log;
        manager->SetConnTesterAddress(tester.Address());
        // -1 stands for a test still running, which is why the wait below ends on any other value.
        EXPECT_EQ(-1, manager->TestConnection(true, true));
        int status = -1;
        // The lambda stores what it polls, so the value that ended the wait is the same one
        // compared afterwards.
        ASSERT_TRUE(PumpUntil([&] { return (status = manager->GetConnStatus()) != -1; }, 5000)) << c.natType;
        EXPECT_EQ(c.status, status) << c.natType;
        if (c.status == -2)
        {
            EXPECT_TRUE(log.Contains("Connection Tester returned invalid NAT type.")) << c.natType;
        }
    }
}

TEST_F(Services, PublicAddressTestReachesTheGamePort)
{
    // Makes the tester code treat this machine as having a public address whatever its real one
    // is; TearDown passes -1 again.
    ConnectionTester::SetPublicAddressForTests(1);
    {
        // Not a server: result 4 at once.
        Service tester({"tester"});
        manager->SetConnTesterAddress(tester.Address());
        EXPECT_EQ(4, manager->TestConnection(false, true));
    }
    // The server must run before the two blocks below. Without it the same call returns 4
    // immediately, as the block above shows.
    ASSERT_EQ(0, manager->InitializeServer(4, 0, false));
    {
        Service tester({"tester"});
        manager->SetConnTesterAddress(tester.Address());
        EXPECT_EQ(-1, manager->TestConnection(false, true));
        EXPECT_TRUE(PumpUntil([&] { return manager->GetConnStatus() == 2; }, 5000)) << "the tester connected to the game port";
    }
    {
        // With --refuse the service reports failure, so the same call that gave 2 above must now
        // end in 3.
        Service tester({"tester", "--refuse"});
        manager->SetConnTesterAddress(tester.Address());
        EXPECT_EQ(-1, manager->TestConnection(false, true));
        EXPECT_TRUE(PumpUntil([&] { return manager->GetConnStatus() == 3; }, 5000)) << "the tester answered 254";
    }
}

TEST_F(Services, FailedTestIsRepeatedOnlyAfterAMinute)
{
    SetNetworkWallClockForTests(&FakeClock);
    // The fake clock stands still at 5000 while the first test fails, so the later times are exact
    // distances from it.
    gNow = 5000.0;
    Service tester({"tester", "--nat-type", "9"});
    manager->SetConnTesterAddress(tester.Address());
    manager->TestConnection(true, true);
    ASSERT_TRUE(PumpUntil([&] { return manager->GetConnStatus() == -2; }, 5000));
    // Set before either check of the connecting message. Since the message does appear at the
    // second check, its absence at the first cannot come from the debug level.
    manager->SetDebugLevel(1);
    LogMessageCapture log;
    // 30 seconds after the failure the old result -2 is returned and nothing restarts. At 5061, 61
    // seconds after it, the call starts a new test and returns -1.
    gNow = 5030.0;
    EXPECT_EQ(-2, manager->TestConnection(true, true));
    EXPECT_FALSE(log.Contains("Connecting to connection tester")) << "nothing goes out within the minute";
    gNow = 5061.0;
    EXPECT_EQ(-1, manager->TestConnection(true, true));
    EXPECT_TRUE(log.Contains("Connecting to connection tester"));
    manager->SetConnTesterAddress(tester.Address());
    EXPECT_EQ(-1, manager->GetConnStatus()) << "a new address cancels the test";
}

TEST_F(Services, PunchThroughJoinsAServerKnownByGUID)
{
    Service facilitator({"facilitator"});
    ASSERT_GT(facilitator.Port(), 0);
    // The server is a child: this process connects to it by GUID.
    ChildPeer serverChild("nat-server", {{"FACILITATOR", std::to_string(facilitator.Port())}, {"STAY_MS", "8000"}});
    std::string guid;
    // The assignment inside the condition keeps the GUID for later; an empty value means the child
    // has not printed the line yet.
    ASSERT_TRUE(PumpUntil([&] { return !(guid = serverChild.LineValue("GUID ")).empty(); }, 8000));
    // The facilitator has to know the server before anyone asks for it. Connecting earlier could
    // fail with 69, the code for an unknown GUID checked in the failure test.
    ASSERT_TRUE(PumpUntilChildLine(serverChild, "FACILITATED", 8000));
    // GetFacilitatorAddress returns a reference, so assigning to the call's result replaces the
    // manager's stored address.
    manager->GetFacilitatorAddress(false) = facilitator.Address();
    RakNetGUID target;
    ASSERT_TRUE(target.FromString(guid.c_str()));
    LogMessageCapture log;
    manager->SetDebugLevel(1);
    ASSERT_EQ(0, manager->Connect(target, 0, ""));
    EXPECT_TRUE(PumpUntil([] { return CountEvents("OnConnectedToServer") == 1; }, 8000));
    EXPECT_TRUE(log.Contains("Successfully performed NAT punchthrough to"));
    // Both ends are checked: the local event shows that this side connected, the child's line that
    // the server accepted it as player 1.
    EXPECT_TRUE(PumpUntilChildLine(serverChild, "EVENT OnPlayerConnected 1", 3000));
}

// Covers two different failures: 69 when the facilitator has no such GUID, and 73 when the target
// is known but the punch-through gets no result.
TEST_F(Services, PunchThroughFailures)
{
    Service facilitator({"facilitator"});
    manager->GetFacilitatorAddress(false) = facilitator.Address();
    // An arbitrary GUID that no peer registered with this facilitator, which was started just
    // above.
    RakNetGUID unknown(424242);
    ASSERT_EQ(0, manager->Connect(unknown, 0, ""));
    EXPECT_TRUE(PumpUntil([] { return CountEvents("OnFailedToConnect") == 1; }, 5000));
    EXPECT_EQ(69, FirstArgument("OnFailedToConnect")) << "a GUID the facilitator does not know";

    Service dropping({"facilitator", "--drop-target"});
    ChildPeer serverChild("nat-server", {{"FACILITATOR", std::to_string(dropping.Port())}, {"STAY_MS", "8000"}});
    std::string guid;
    ASSERT_TRUE(PumpUntil([&] { return !(guid = serverChild.LineValue("GUID ")).empty(); }, 8000));
    ASSERT_TRUE(PumpUntilChildLine(serverChild, "FACILITATED", 8000));
    // The first half left an OnFailedToConnect event behind. Without clearing, the wait for a
    // count of 1 would succeed at once and read the old code 69.
    Events().clear();
    manager->GetFacilitatorAddress(false) = dropping.Address();
    RakNetGUID target;
    target.FromString(guid.c_str());
    LogMessageCapture log;
    ASSERT_EQ(0, manager->Connect(target, 0, ""));
    EXPECT_TRUE(PumpUntil([] { return CountEvents("OnFailedToConnect") == 1; }, 6000));
    EXPECT_EQ(73, FirstArgument("OnFailedToConnect"));
    EXPECT_TRUE(log.Contains("Initiating NAT punchthrough attempt to target"));
    EXPECT_TRUE(PumpUntil([&] { return !serverChild.LineValue("LOGGED Receiving NAT punchthrough attempt").empty(); }, 6000))
        << "the other side only logs";
    // Checked only after the child's log line has arrived, when its own attempt has been handled;
    // earlier the missing event would prove nothing.
    EXPECT_FALSE(serverChild.HasLine("EVENT OnFailedToConnect 73"));
}

TEST_F(Services, ServerReconnectsToALostFacilitator)
{
    Service facilitator({"facilitator"});
    manager->GetFacilitatorAddress(false) = facilitator.Address();
    // Stop() kills the process without notice, so the peer finds out by timeout. 800 ms keeps that
    // well inside the 8 second wait.
    manager->GetPeer()->SetTimeoutTime(800);
    ASSERT_EQ(0, manager->InitializeServer(4, 0, true));
    // The link must be up before it is cut, or there would be no connection to lose.
    ASSERT_TRUE(PumpUntil([&] { return manager->GetPeer()->IsConnected(facilitator.Address()); }, 5000));
    LogMessageCapture log;
    facilitator.Stop();
    EXPECT_TRUE(PumpUntil([&] { return log.Contains("Connection lost to NAT facilitator, reconnecting."); }, 8000));
}

TEST_F(Services, ProxyRelaysAServerAndItsClients)
{
    Service proxy({"proxy"});
    ASSERT_GT(proxy.Port(), 0);
    // The proxy address and the flag are set before InitializeServer, because that call is what
    // asks the proxy for a relay port.
    manager->GetProxyAddress() = proxy.Address();
    manager->SetUseProxy(true);
    ASSERT_EQ(0, manager->InitializeServer(4, 0, false));
    EXPECT_EQ(0, CountEvents("OnServerInitialized")) << "it waits for the proxy's answer";
    ASSERT_TRUE(PumpUntil([] { return CountEvents("OnServerInitialized") == 1; }, 5000));
    EXPECT_EQ(-2, FirstArgument("OnServerInitialized")) << "a relay port was granted";
    // Index -2, the same value the event carried, selects the relayed identity: port 40000 at the
    // proxy's address, not the local port the server listens on.
    EXPECT_EQ(40000, manager->GetPort(-2));
    EXPECT_EQ("127.0.0.1", manager->GetIPAddress(-2));
    EXPECT_NE("0", manager->GetGUID(-2));

    // The client is given the server's own local port and the proxy's port separately, as it
    // reaches the first only through the second.
    ChildPeer client("proxy-client", {{"PORT", std::to_string(manager->GetPort())},
                                      {"PROXY", std::to_string(proxy.Port())},
                                      {"STAY_MS", "1500"}});
    ASSERT_TRUE(PumpUntil([] { return CountEvents("OnPlayerConnected") == 1; }, 8000));
    const PlayerTable* row = manager->GetPlayerEntry(1);
    ASSERT_NE(nullptr, row);
    EXPECT_TRUE(row->relayed);
    EXPECT_TRUE(PumpUntilChildLine(client, "PLAYER 1", 5000));
    EXPECT_TRUE(client.HasLine("SERVER 127.0.0.1:" + std::to_string(proxy.Port()))) << "its server is the proxy";
    // The client leaves by itself after its 1500 ms stay, and the server must hear of that through
    // the relay too.
    EXPECT_TRUE(PumpUntil([] { return CountEvents("OnPlayerDisconnected") == 1; }, 6000));
}

TEST_F(Services, ProxyWithoutPortsAndWithAPassword)
{
    Service proxy({"proxy", "--no-ports"});
    manager->GetProxyAddress() = proxy.Address();
    manager->SetUseProxy(true);
    ASSERT_EQ(0, manager->InitializeServer(4, 0, false));
    ASSERT_TRUE(PumpUntil([] { return CountEvents("OnServerInitialized") == 1; }, 5000));
    // Start-up still completes when the proxy grants no port; -1 in place of -2 tells scripts that
    // there is no relay.
    EXPECT_EQ(-1, FirstArgument("OnServerInitialized"));
    // Ends the server so that the same manager can connect as a client below. The proxy flag stays
    // on, so that connection goes through the second proxy.
    manager->Disconnect(0, true);

    Service guarded({"proxy", "--password", "door"});
    manager->GetProxyAddress() = guarded.Address();
    Events().clear();
    LogMessageCapture log;
    // No proxy password was set, so the refusal comes from the proxy before the target on port 9
    // matters. Code 23 is the one a wrong server password gives as well.
    ASSERT_EQ(0, manager->Connect("127.0.0.1", 9, 0, ""));
    ASSERT_TRUE(PumpUntil([] { return CountEvents("OnFailedToConnect") == 1; }, 5000));
    EXPECT_EQ(23, FirstArgument("OnFailedToConnect"));
    EXPECT_TRUE(log.Contains("The proxy server is using a password and has refused our connection because we did not set it correctly."));
    EXPECT_FALSE(log.Contains("door")) << "passwords are never logged";
}

TEST_F(Services, MasterServerRegistrationAndHostList)
{
    Service masterService({"master"});
    master->GetMasterServerAddress() = masterService.Address();
    LogMessageCapture log;
    master->RegisterHost("", "name", "");
    master->RegisterHost("type", "", "");
    master->RegisterHost("type", "name", "");
    // No pumping happens before this count: rejected registrations raise their events inside the
    // call, in call order. The third has both type and name and fails because no server runs.
    ASSERT_EQ(3, CountEvents("OnMasterServerEvent"));
    EXPECT_EQ(0, Events()[0].argument);
    EXPECT_EQ(1, Events()[1].argument);
    EXPECT_EQ(2, Events()[2].argument);
    EXPECT_TRUE(log.Contains("It's not possible to register a host until it is running."));

    Events().clear();
    ASSERT_EQ(0, manager->InitializeServer(8, 0, false));
    // Starting the server adds an event of its own; clearing leaves only master server events for
    // the counts below.
    Events().clear();
    master->RegisterHost("TovixTest", "First game", "a comment");
    ASSERT_TRUE(PumpUntil([] { return CountEvents("OnMasterServerEvent") == 1; }, 5000));
    EXPECT_EQ(3, FirstArgument("OnMasterServerEvent")) << "registration confirmed";
    EXPECT_EQ(1, master->GetRowID());
    master->RegisterHost("TovixTest", "Second", "");
    // Gives a second confirmation time to arrive if the call had been sent. The host list below
    // confirms it too, as its one row still has the first name.
    PumpFor(300);
    EXPECT_EQ(1, CountEvents("OnMasterServerEvent")) << "a second registration within 2 s is ignored";

    Events().clear();
    master->QueryHostList("TovixTest");
    ASSERT_TRUE(PumpUntil([&] { return CountEvents("OnMasterServerEvent") == 1; }, 5000));
    EXPECT_EQ(4, FirstArgument("OnMasterServerEvent"));
    const std::vector<HostData> hosts = master->PollHostList();
    ASSERT_EQ(1u, hosts.size());
    EXPECT_EQ("First game", hosts[0].gameName);
    EXPECT_EQ("TovixTest", hosts[0].gameType);
    // The server counts itself as a player: 1 with no clients, and a limit of 8 + 1 = 9.
    EXPECT_EQ(1, hosts[0].connectedPlayers);
    EXPECT_EQ(9, hosts[0].playerLimit);
    EXPECT_EQ(manager->GetPort(), hosts[0].port);
    EXPECT_EQ("a comment", hosts[0].comment);
    EXPECT_EQ(manager->GetGUID(), hosts[0].guid);
}

TEST_F(Services, HostCellsCountTheServerUnlessDedicated)
{
    ASSERT_EQ(0, manager->InitializeServer(8, 0, false));
    // Delivers three initialisation requests straight to the message handling under made-up
    // addresses, so three clients exist without processes or sockets.
    for (const char* client : {"127.0.0.21:1", "127.0.0.22:1", "127.0.0.23:1"})
    {
        RakNet::BitStream request;
        request.Write(uint8_t(kMsgRequestInit));
        request.Write(int32_t(1));
        Deliver(request, Address(client));
    }
    ASSERT_EQ(3, manager->GetConnectionCount());
    EXPECT_TRUE(master->PopulateUpdate());
    // Cell 2 holds the players, 3 clients + 1 server = 4, and cell 3 the limit, 8 + 1 = 9. A
    // dedicated server is left out of both, giving 3 and 8 below.
    EXPECT_EQ(4.0, master->GetHostCells()[2].second.number);
    EXPECT_EQ(9.0, master->GetHostCells()[3].second.number);
    // PopulateUpdate returns whether any cell changed since the previous call, so an immediate
    // repeat gives false.
    EXPECT_FALSE(master->PopulateUpdate()) << "nothing changed";
    const std::vector<unsigned char>& addresses = master->GetHostCells()[5].second.raw;
    ASSERT_EQ(0u, addresses.size() % 16);
    for (size_t at = 0; at < addresses.size(); at += 16)
        for (size_t i = strnlen(reinterpret_cast<const char*>(&addresses[at]), 16); i < 16; ++i)
            EXPECT_EQ(0, addresses[at + i]) << "address fields are padded with zero bytes";
    master->SetDedicatedServer(true);
    EXPECT_TRUE(master->PopulateUpdate());
    EXPECT_EQ(3.0, master->GetHostCells()[2].second.number);
    EXPECT_EQ(8.0, master->GetHostCells()[3].second.number);
}

TEST_F(Services, MalformedHostListsAndMessages)
{
    // A null logged means that no log text is checked; hosts is the number of rows that must
    // survive. Each row needs a second option, since the loop reads options[1].
    struct Case
    {
        std::vector<std::string> options;
        const char* logged;
        size_t hosts;
    };
    const Case cases[] = {
        {{"master", "--malformed-row"}, "Received malformed data in the host list from the master server", 0},
        {{"master", "--bad-ip"}, "Malformed data inside IP information packet. Size was 20.000000", 1},
        {{"master", "--absurd-table"}, nullptr, 0},
        {{"master", "--huge-numbers"}, nullptr, 1},
        {{"master", "--message", "hello players"}, "Message from master server: hello players", 0},
        {{"master", "--negative-message"}, "Malformed message from master server", 0},
    };
    for (const Case& c : cases)
    {
        Service masterService(c.options);
        master->GetMasterServerAddress() = masterService.Address();
        Events().clear();
        LogMessageCapture log;
        master->QueryHostList("TovixTest");
        const bool answered = PumpUntil([&] { return CountEvents("OnMasterServerEvent") == 1; }, 5000);
        // The two message cases send text instead of a table, so neither the event nor the host
        // list is judged for them, only the log.
        if (c.options[1] != "--message" && c.options[1] != "--negative-message")
        {
            EXPECT_TRUE(answered) << c.options[1] << ": event 4 comes whatever the table held";
            EXPECT_EQ(c.hosts, master->PollHostList().size()) << c.options[1];
            if (c.hosts == 1)
            {
                EXPECT_TRUE(master->PollHostList()[0].IP.empty()) << "no addresses from a malformed cell";
            }
            // EXPECT_EQ above does not stop the test, so the size is tested again before element 0
            // is read.
            if (c.options[1] == "--huge-numbers" && master->PollHostList().size() == 1)
            {
                // Numbers no int holds take its nearest end, NaN 0.
                const HostData& host = master->PollHostList()[0];
                EXPECT_EQ(INT_MIN, host.useNat);
                EXPECT_EQ(INT_MAX, host.connectedPlayers);
                EXPECT_EQ(INT_MIN, host.playerLimit);
                EXPECT_EQ(0, host.port);
            }
        }
        else
            PumpFor(300);
        if (c.logged)
        {
            EXPECT_TRUE(log.Contains(c.logged)) << c.options[1];
        }
        // Drops this case's connections while its service still runs, so the next case starts with
        // its own address and process.
        master->Disconnect();
    }
}

TEST_F(Services, IdleQueryPeerShutsDown)
{
    SetNetworkWallClockForTests(&FakeClock);
    gNow = 9000.0;
    Service masterService({"master", "--malformed-row"});
    master->GetMasterServerAddress() = masterService.Address();
    master->QueryHostList("TovixTest");
    ASSERT_TRUE(PumpUntil([&] { return CountEvents("OnMasterServerEvent") == 1; }, 5000));
    EXPECT_TRUE(master->IsQueryPeerActive());
    // The clock has stood at 9000 since the query. At 9019 the peer must still be active, and at
    // 9021 it must be gone, which brackets the 20 second limit.
    gNow += 19.0;
    PumpFor(50);
    EXPECT_TRUE(master->IsQueryPeerActive());
    gNow += 2.0;
    PumpFor(50);
    EXPECT_FALSE(master->IsQueryPeerActive()) << "20 idle seconds";
}

TEST_F(Services, RedirectMovesRegistrationQueriesAndTheFacilitator)
{
    Service second({"master"});
    Service facilitator({"facilitator"});
    // Started last because its option needs the ports of the other two, joined as for example
    // "41001:41002".
    Service first({"master", "--redirect", std::to_string(second.Port()) + ":" + std::to_string(facilitator.Port())});
    master->GetMasterServerAddress() = first.Address();
    ASSERT_EQ(0, manager->InitializeServer(4, 0, false));
    Events().clear();
    master->RegisterHost("TovixTest", "Moved game", "");
    // Confirmed by the first, redirected, then confirmed again by the second.
    ASSERT_TRUE(PumpUntil([] { return CountEvents("OnMasterServerEvent") == 2; }, 8000));
    // The redirect rewrites the stored addresses themselves, so the query below reaches the second
    // server without the test setting anything.
    EXPECT_EQ(second.Address(), master->GetMasterServerAddress());
    EXPECT_EQ(facilitator.Address(), manager->GetFacilitatorAddress(false));
    EXPECT_TRUE(master->IsRegistered());
    Events().clear();
    master->QueryHostList("TovixTest");
    ASSERT_TRUE(PumpUntil([] { return CountEvents("OnMasterServerEvent") == 1; }, 5000));
    ASSERT_EQ(1u, master->PollHostList().size()) << "the second master server holds the row";
    EXPECT_EQ("Moved game", master->PollHostList()[0].gameName);
}

TEST_F(Services, SwappedFacilitatorsLossIsIgnored)
{
    Service old({"facilitator"});
    Service replacement({"facilitator"});
    manager->GetFacilitatorAddress(false) = old.Address();
    manager->GetPeer()->SetTimeoutTime(800);
    ASSERT_EQ(0, manager->InitializeServer(4, 0, true));
    ASSERT_TRUE(PumpUntil([&] { return manager->GetPeer()->IsConnected(old.Address()); }, 5000));
    manager->SwapFacilitatorID(replacement.Address());
    // The replacement must be connected before the old process is killed; from then on only its
    // loss should count.
    EXPECT_TRUE(PumpUntil([&] { return manager->GetPeer()->IsConnected(replacement.Address()); }, 5000));
    LogMessageCapture log;
    old.Stop();
    // 2000 ms is well past the 800 ms timeout, so the loss is noticed within this window and a
    // wrong message would be in the log.
    PumpFor(2000);
    EXPECT_FALSE(log.Contains("Connection lost to NAT facilitator")) << "the old one's loss is not the facilitator's";
}
