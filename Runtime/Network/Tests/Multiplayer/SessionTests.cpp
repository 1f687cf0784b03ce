// Sessions between this process (the server, mostly) and client peers in
// child processes on 127.0.0.1.
#include "Runtime/Network/Tests/Multiplayer/MultiplayerTestSupport.h"

#include "Runtime/Network/NetworkClock.h"
#include "Runtime/Network/Transport/MessageIdentifiers.h"
#include "Runtime/Network/Transport/RakPeerInterface.h"
#include "Tests/Support/LogMessageCapture.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace net_test;

namespace
{
// Runs one network manager in this process and checks it against client peers in child processes.
// A test usually starts a server, launches a child with the server's port among its settings and
// pumps until a local event arrives or the child prints an expected line. Three tests connect from
// this process instead, to ports without an answer or to a plain transport peer. Each test gets a
// fresh world from SetUp, and TearDown removes the fake clock before taking the world down. Events
// collect in order in a shared list, so positions and counts in it matter.
class Session : public testing::Test
{
protected:
    void SetUp() override { manager = &StartNetworkWorld(); }
    void TearDown() override
    {
        SetNetworkWallClockForTests(nullptr);
        StopNetworkWorld();
    }

    // A server on a free port; its port.
    int StartServer(int connections)
    {
        // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot stand in a
        // function that returns int. Port 0 lets the system choose, so the real one has to be
        // asked for.
        EXPECT_EQ(0, manager->InitializeServer(connections, 0, false));
        return manager->GetPort();
    }

    // Returned by value so that a test can add settings such as ACTION or PASSWORD before it
    // launches the child.
    std::map<std::string, std::string> ClientOf(int port, int stayMs = 0)
    {
        return {{"PORT", std::to_string(port)}, {"STAY_MS", std::to_string(stayMs)}};
    }

    NetworkManager* manager = nullptr;
};

// Outlives a single test, so the test that installs FakeClock sets it to a known start itself.
double gFakeNow = 1000.0;
double FakeClock()
{
    return gFakeNow;
}
} // namespace

TEST_F(Session, ServerRegistersClientsWithIndexesAndReusesInitIndexes)
{
    const int port = StartServer(4);
    ASSERT_GT(port, 0);
    EXPECT_EQ(1, CountEvents("OnServerInitialized"));
    EXPECT_EQ(0, FirstArgument("OnServerInitialized"));

    std::map<std::string, std::string> leaving = ClientOf(port, 6000);
    // The port in the name keeps test runs going on at the same time from sharing a file.
    leaving["LEAVE_FILE"] = testing::TempDir() + "leave-" + std::to_string(port);
    ChildPeer first("client", leaving);
    ASSERT_TRUE(PumpUntil([&] { return CountEvents("OnPlayerConnected") == 1; }, 8000));
    ChildPeer second("client", ClientOf(port, 6000));
    ASSERT_TRUE(PumpUntil([&] { return CountEvents("OnPlayerConnected") == 2; }, 8000));
    // Element 0 is OnServerInitialized, so the two connections are elements 1 and 2. Player
    // indexes start at 1 because 0 is the server.
    EXPECT_EQ(1, Events()[1].argument);
    EXPECT_EQ(2, Events()[2].argument);
    // The file's existence is the signal, so it is closed without writing anything.
    std::FILE* leave = std::fopen(leaving["LEAVE_FILE"].c_str(), "w"); // tells the first to go
    ASSERT_NE(nullptr, leave);
    std::fclose(leave);
    ASSERT_TRUE(PumpUntilChildLine(first, "PLAYER 1", 3000));
    ASSERT_TRUE(PumpUntilChildLine(second, "PLAYER 2", 3000));
    EXPECT_TRUE(first.HasLine("EVENT OnConnectedToServer 0"));
    EXPECT_EQ("100", first.LineValue("AVAILABLE ")) << "two batches of 50 for a reserve of 100";

    // The first leaves; the one who comes next gets a new index and the freed init index.
    ASSERT_TRUE(PumpUntil([&] { return CountEvents("OnPlayerDisconnected") == 1; }, 5000));
    EXPECT_EQ(1, FirstArgument("OnPlayerDisconnected"));
    EXPECT_EQ(1, manager->GetConnectionCount());
    ChildPeer third("client", ClientOf(port, 200));
    ASSERT_TRUE(PumpUntil([&] { return CountEvents("OnPlayerConnected") == 3; }, 8000));
    // Player indexes go on counting while init indexes are reused: the first client had 1 and init
    // index 0, and the newcomer gets player 3 with init index 0. The second keeps its init index
    // 1.
    const PlayerTable* row = manager->GetPlayerEntry(3);
    ASSERT_NE(nullptr, row);
    EXPECT_EQ(0, row->initIndex) << "the lowest free init index";
    EXPECT_EQ(1, manager->GetPlayerEntry(2)->initIndex);
    EXPECT_EQ(0, first.Wait(3000));
    std::remove(leaving["LEAVE_FILE"].c_str());
}

TEST_F(Session, ClientInitialisationCarriesEnoughBatchesForTheReserve)
{
    // Batches hold 50 IDs and the count is rounded up: 100 needs two, 101 needs three and yields
    // 150. The reserve must be set before the client connects, as its batches come with the
    // initialisation.
    manager->SetMinimumAllocatableViewIDs(101);
    const int port = StartServer(2);
    ChildPeer client("client", ClientOf(port));
    ASSERT_TRUE(PumpUntilChildLine(client, "DONE", 8000));
    EXPECT_EQ("150", client.LineValue("AVAILABLE ")) << "three batches for a reserve of 101";
}

TEST_F(Session, RefusedConnectionsReportTheirCodes)
{
    struct Case
    {
        const char* what;
        int connections;
        const char* serverPassword;
        const char* clientPassword;
        const char* expected;
    };
    // The first case has room but a wrong password, the second allows no connections at all, so
    // each can fail for one reason only.
    const Case cases[] = {
        {"wrong password", 2, "secret", "guess", "EVENT OnFailedToConnect 23"},
        {"no free connection", 0, "", "", "EVENT OnFailedToConnect 18"},
    };
    for (const Case& c : cases)
    {
        const int port = StartServer(c.connections);
        manager->SetIncomingPassword(c.serverPassword);
        std::map<std::string, std::string> settings = ClientOf(port);
        settings["PASSWORD"] = c.clientPassword;
        ChildPeer client("client", settings);
        EXPECT_TRUE(PumpUntilChildLine(client, c.expected, 8000)) << c.what;
        EXPECT_EQ(0, manager->GetConnectionCount()) << c.what;
        client.Wait(3000);
        // Stops this case's server; the next round calls InitializeServer again on the same
        // manager and expects 0.
        manager->Disconnect(0, true);
    }
}

TEST_F(Session, SecondConnectToTheSameServerIsAlreadyConnected)
{
    const int port = StartServer(2);
    std::map<std::string, std::string> settings = ClientOf(port, 300);
    settings["ACTION"] = "connect-twice";
    ChildPeer client("client", settings);
    ASSERT_TRUE(PumpUntilChildLine(client, "DONE", 8000));
    // The second call itself returns 0; that the client is already connected is reported later, by
    // the event with code 16.
    EXPECT_TRUE(client.HasLine("SECOND 0"));
    EXPECT_TRUE(client.HasLine("EVENT OnFailedToConnect 16"));
}

TEST_F(Session, ConnectWithoutServerFailsAfterTwelveAttempts)
{
    // A port that nothing answers on.
    RakPeerInterface* silent = RakNetworkFactory::GetRakPeerInterface();
    SocketDescriptor socket(0, "127.0.0.1");
    ASSERT_TRUE(silent->Startup(1, 1, &socket, 1));
    const int port = silent->GetBoundPort();
    // The peer was started only to learn a port the system considered free. Once it is shut down,
    // the port has no listener.
    silent->Shutdown(0);
    RakNetworkFactory::DestroyRakPeerInterface(silent);

    LogMessageCapture log;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(0, manager->Connect("127.0.0.1", port, 0, ""));
    ASSERT_TRUE(PumpUntil([] { return CountEvents("OnFailedToConnect") > 0; }, 9000));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(15, FirstArgument("OnFailedToConnect"));
    // Twelve attempts in about 6 seconds come to roughly half a second each. The lower bound
    // catches giving up early, the upper one leaves slack for a busy machine.
    EXPECT_GE(seconds, 5.9);
    EXPECT_LE(seconds, 7.5);
    EXPECT_TRUE(log.Contains("failed. Are you sure the server can be connected to?"));
}

TEST_F(Session, MultiAddressConnectWithoutAnswerFailsSixSecondsAfterThePings)
{
    LogMessageCapture log;
    SetNetworkWallClockForTests(&FakeClock);
    gFakeNow = 1000.0;
    // An empty list is refused in the call itself with -4, before any ping goes out.
    EXPECT_EQ(-4, manager->Connect(std::vector<std::string>(), 9, 0, ""));
    EXPECT_TRUE(log.Contains("Empty host IP list given in Connect"));
    // Ports on loopback that nobody answers.
    ASSERT_EQ(0, manager->Connect(std::vector<std::string>{"127.0.0.1", "", "127.0.0.1"}, 9, 0, "pw"));
    // 5.9 seconds after the start nothing may have failed yet. At 1006.0 exactly 6 seconds have
    // passed, and that must already be enough.
    gFakeNow = 1005.9;
    PumpFor(50);
    EXPECT_EQ(0, CountEvents("OnFailedToConnect"));
    gFakeNow = 1006.0;
    PumpFor(20);
    EXPECT_EQ(-5, FirstArgument("OnFailedToConnect"));
    EXPECT_TRUE(log.Contains("Unable to connect internally to NAT target(s), no response."));
}

TEST_F(Session, MultiAddressConnectJoinsTheFirstThatAnswers)
{
    // This process is the client pinging two addresses of a plain peer.
    RakPeerInterface* server = RakNetworkFactory::GetRakPeerInterface();
    SocketDescriptor socket(0, "127.0.0.1");
    ASSERT_TRUE(server->Startup(2, 1, &socket, 1));
    server->SetMaximumIncomingConnections(2);
    const int port = server->GetBoundPort();
    ASSERT_EQ(0, manager->Connect(std::vector<std::string>{"127.0.0.1", "127.0.0.1"}, port, 0, ""));
    bool incoming = false;
    // The plain peer is not part of the manager's world, so the extra callback empties its queue
    // during pumping. The flag is only ever set, so a later packet of another kind cannot clear
    // it.
    EXPECT_TRUE(PumpUntil([&] { return incoming; }, 5000, [&] {
        while (Packet* packet = server->Receive())
        {
            incoming = incoming || packet->data[0] == ID_NEW_INCOMING_CONNECTION;
            // Each received packet belongs to the peer and has to be handed back to it.
            server->DeallocatePacket(packet);
        }
    }));
    server->Shutdown(0);
    RakNetworkFactory::DestroyRakPeerInterface(server);
}

TEST_F(Session, TimeStampsConvertToTheReceiversClock)
{
    const int port = StartServer(2);
    std::map<std::string, std::string> settings = ClientOf(port, 200);
    settings["ACTION"] = "stamp";
    settings["SKEW_MS"] = "5000";
    ChildPeer client("client", settings);
    ASSERT_TRUE(PumpUntil([] { return CountEvents("OnPlayerConnected") == 1; }, 8000));
    // The stamped messages are unhandled engine IDs: read them before dispatch.
    int64_t best = 1 << 30;
    int seen = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (seen < 5 && std::chrono::steady_clock::now() < end)
    {
        // Reads the peer directly instead of pumping, because dispatch would consume these
        // messages before the test saw them.
        Packet* packet = manager->GetPeer()->ReceiveIgnoreRPC();
        if (packet == nullptr)
        {
            RakSleep(0);
            continue;
        }
        // Ten bytes: the timestamp ID, an 8 byte stamp and, at index 9, the message's own ID 200.
        if (packet->length == 10 && packet->data[0] == ID_TIMESTAMP && packet->data[9] == 200)
        {
            uint64_t stamp = 0;
            // The stamp is sent with its highest byte first: bytes 1 and 2 build up as 0x01, then
            // 0x0102.
            for (int i = 1; i <= 8; ++i)
                stamp = (stamp << 8) | packet->data[i];
            // Both values become signed before subtracting, so a stamp slightly ahead of the local
            // clock gives a small negative number, not a huge one.
            const int64_t error = int64_t(RakNet::GetTime()) - int64_t(stamp);
            // The smallest of five errors is kept, since a delay in delivery or scheduling can
            // only spoil single samples.
            best = std::min(best, std::abs(error));
            ++seen;
        }
        manager->GetPeer()->DeallocatePacket(packet);
    }
    EXPECT_EQ(5, seen);
    EXPECT_LE(best, 2) << "a 5 s skew between the clocks is taken out";
}

TEST_F(Session, MessageQueueSwitchedOffMidUpdateLeavesTheRestInThePeer)
{
    const int port = StartServer(2);
    std::map<std::string, std::string> settings = ClientOf(port, 1500);
    settings["ACTION"] = "burst";
    ChildPeer client("client", settings);
    LogMessageCapture log;
    // The hook runs while the connect event is being dispatched, so the queue is switched off in
    // the middle of an update with the client's burst still to come.
    EventHook() = [&](const Event& event) {
        if (event.message == "OnPlayerConnected")
            manager->SetMessageQueueRunning(false);
    };
    ASSERT_TRUE(PumpUntil([] { return CountEvents("OnPlayerConnected") == 1; }, 8000));
    PumpFor(600);
    EXPECT_EQ(0, log.CountContaining("Unhandled message 200")) << "nothing is taken while the queue is off";
    manager->SetMessageQueueRunning(true);
    // All three messages must come out after the restart, which shows that they were held back and
    // not dropped.
    EXPECT_TRUE(PumpUntil([&] { return log.CountContaining("Unhandled message 200") == 3; }, 3000));
}

TEST_F(Session, DisconnectTellsTheServersOwnScripts)
{
    StartServer(2);
    manager->Disconnect(100, true);
    EXPECT_EQ(19, FirstArgument("OnDisconnectedFromServer"));
    EXPECT_EQ(0, manager->GetPeerType());
    EXPECT_EQ(-1, manager->GetPlayerID());
    Events().clear();
    // The first call already left the server role, peer type 0 and player -1, so a repeat has no
    // session to end and raises no event.
    manager->Disconnect(100, true);
    EXPECT_EQ(0, CountEvents("OnDisconnectedFromServer")) << "only a server or client hears of it";
}

TEST_F(Session, ClientSeesTheServerLeave)
{
    // The server is the child this time: a client peer of this process.
    const int port = StartServer(2);
    ChildPeer client("client", ClientOf(port, 4000));
    // Waits until the client is fully registered; the event it prints later then belongs to an
    // established session and not to a failed connect.
    ASSERT_TRUE(PumpUntilChildLine(client, "PLAYER 1", 8000));
    manager->Disconnect(200, true);
    EXPECT_TRUE(PumpUntilChildLine(client, "EVENT OnDisconnectedFromServer 19", 5000));
}

TEST_F(Session, SecurityIsInitialisedOnlyWhileNotConnected)
{
    LogMessageCapture log;
    StartServer(2);
    manager->InitializeSecurity();
    EXPECT_TRUE(log.Contains("You may not be connected when initializing security layer."));
    manager->Disconnect(0, true);
    // Removes the refusal logged above, so the check for an empty log covers only the second call.
    log.Clear();
    manager->InitializeSecurity();
    EXPECT_TRUE(log.Empty());
    EXPECT_TRUE(manager->GetPeer()->IsSecurityRequested());
    manager->Disconnect(0, true);
    EXPECT_FALSE(manager->GetPeer()->IsSecurityRequested()) << "a disconnect that resets security clears it";
}
