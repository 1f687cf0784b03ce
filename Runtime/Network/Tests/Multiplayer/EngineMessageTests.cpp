// Engine messages handed to the manager as if they had arrived: dispatch by
// ID, the client initialisation and registration requests with their checks.
#include "Runtime/Network/Tests/Multiplayer/MultiplayerTestSupport.h"

#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/Transport/MessageIdentifiers.h"
#include "Runtime/Network/Transport/RakPeerInterface.h"
#include "Tests/Support/LogMessageCapture.h"

#include <cstring>

using namespace net_test;

namespace
{
class EngineMessages : public testing::Test
{
protected:
    void SetUp() override { manager = &StartNetworkWorld(); }
    void TearDown() override { StopNetworkWorld(); }



    static RakNet::BitStream ClientInit(int player, uint32_t count, std::initializer_list<uint32_t> batches)
    {
        RakNet::BitStream stream;
        stream.Write(uint8_t(kMsgClientInit));
        stream.Write(int32_t(1));
        stream.Write(int32_t(0));
        stream.Write(int32_t(player));
        stream.Write(uint32_t(50));
        stream.Write(count);
        for (uint32_t batch : batches)
            stream.Write(batch);
        return stream;
    }

    // A client that the server at the address accepted (the request it answers is refused: no real link).
    void BecomeConnecting(const SystemAddress& server)
    {
        DeliverBytes({ID_CONNECTION_ACCEPTED}, server);
    }

    NetworkManager* manager = nullptr;
};
} // namespace

TEST_F(EngineMessages, TimeStampedPacketsDispatchOnTheirInnerID)
{
    LogMessageCapture log;
    const SystemAddress from = Address("127.0.0.9:5000");
    DeliverBytes({ID_TIMESTAMP, 0, 0, 0, 0, 0, 0, 0, 1, ID_LAYER_PING}, from);
    EXPECT_EQ(0u, log.Count()) << "ten bytes: dispatched on byte 9, a ping, nothing to do";
    DeliverBytes({ID_TIMESTAMP, 0, 0, 0, 0, 0, 0, 0, 1}, from);
    EXPECT_TRUE(log.Contains("Unhandled message 27 from 127.0.0.9:5000"));
    log.Clear();
    DeliverBytes({ID_TIMESTAMP, 0, 0, 0, 0, 0, 0, 0, 1, 99}, from);
    EXPECT_TRUE(log.Contains("Unhandled message 27 from")) << "reported with its first byte";
    log.Clear();
    DeliverBytes({ID_MODIFIED_PACKET}, from);
    EXPECT_TRUE(log.Contains("A packet has been tampered with in transit."));
}

TEST_F(EngineMessages, FailureCodesReachScripts)
{
    LogMessageCapture log;
    const SystemAddress from = Address("127.0.0.9:5000");
    for (unsigned char id : {ID_CONNECTION_ATTEMPT_FAILED, ID_ALREADY_CONNECTED, ID_NO_FREE_INCOMING_CONNECTIONS,
                             ID_PUBLIC_KEY_MISMATCH, ID_CONNECTION_BANNED, ID_INVALID_PASSWORD})
        DeliverBytes({id}, from);
    ASSERT_EQ(6, CountEvents("OnFailedToConnect"));
    const int expected[] = {15, 16, 18, 21, 22, 23};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], Events()[size_t(i)].argument);
    EXPECT_TRUE(log.Contains("The remote system is using a password and has refused our connection because we did not set the correct password."));
}

TEST_F(EngineMessages, ConnectingClientTakesItsInitialisationFromItsServerOnly)
{
    LogMessageCapture log;
    const SystemAddress server = Address("127.0.0.9:5000");
    Deliver(ClientInit(4, 2, {7, 8}), server);
    EXPECT_EQ(-1, manager->GetPlayerID()) << "not connecting to anyone";
    EXPECT_TRUE(log.Contains("Ignored a client initialization from 127.0.0.9:5000"));

    BecomeConnecting(server);
    log.Clear();
    Deliver(ClientInit(5, 2, {7, 8}), Address("127.0.0.10:5000"));
    EXPECT_EQ(-1, manager->GetPlayerID()) << "not from the server being connected to";
    EXPECT_EQ(1u, log.Count());

    Deliver(ClientInit(4, 2, {7, 8}), server);
    EXPECT_EQ(4, manager->GetPlayerID());
    EXPECT_TRUE(manager->IsClient());
    EXPECT_EQ(1, CountEvents("OnConnectedToServer"));
    EXPECT_EQ(4, manager->GetNetworkViewIDOwner([] {
        NetworkViewID id;
        id.SetAllocatedID(8 * 50 + 3);
        return id;
    }()));
    ASSERT_NE(nullptr, manager->GetPlayerEntry(0));
    EXPECT_EQ(server, manager->GetPlayerEntry(0)->playerAddress);

    log.Clear();
    Deliver(ClientInit(6, 1, {9}), server);
    EXPECT_EQ(4, manager->GetPlayerID()) << "a second initialisation is ignored";
    EXPECT_FALSE(log.Empty());
}

TEST_F(EngineMessages, BatchCountBeyondTheMessageIsRefused)
{
    LogMessageCapture log;
    const SystemAddress server = Address("127.0.0.9:5000");
    BecomeConnecting(server);
    Deliver(ClientInit(4, 100000000u, {7, 8}), server);
    EXPECT_EQ(-1, manager->GetPlayerID());
    EXPECT_FALSE(manager->IsClient());
    EXPECT_TRUE(log.Contains("holds fewer"));
}

TEST_F(EngineMessages, OnlyAServerRegistersAndEachAddressOnce)
{
    LogMessageCapture log;
    RakNet::BitStream request;
    request.Write(uint8_t(kMsgRequestInit));
    request.Write(int32_t(1));
    const SystemAddress client = Address("127.0.0.9:5000");
    Deliver(request, client);
    EXPECT_EQ(0, manager->GetConnectionCount());
    EXPECT_TRUE(log.Contains("this peer is not a server"));

    ASSERT_EQ(0, manager->InitializeServer(4, 0, false));
    Deliver(request, client);
    EXPECT_EQ(1, manager->GetConnectionCount());
    EXPECT_EQ(1, FirstArgument("OnPlayerConnected"));
    log.Clear();
    Deliver(request, client);
    EXPECT_EQ(1, manager->GetConnectionCount()) << "the same address again registers nobody";
    EXPECT_TRUE(log.Contains("already registered"));
    Deliver(request, Address("127.0.0.10:5000"));
    EXPECT_EQ(2, manager->GetConnectionCount());
    EXPECT_EQ(2, manager->GetPlayerEntry(Address("127.0.0.10:5000"))->playerIndex);
}

TEST_F(EngineMessages, ServerIgnoresClientInitialisation)
{
    LogMessageCapture log;
    ASSERT_EQ(0, manager->InitializeServer(4, 0, false));
    Deliver(ClientInit(4, 1, {3}), Address("127.0.0.9:5000"));
    EXPECT_EQ(0, manager->GetPlayerID());
    EXPECT_TRUE(manager->IsServer());
    EXPECT_TRUE(log.Contains("this peer is a server"));
}

TEST_F(EngineMessages, DisconnectionOfAClientFreesItsRow)
{
    ASSERT_EQ(0, manager->InitializeServer(4, 0, false));
    RakNet::BitStream request;
    request.Write(uint8_t(kMsgRequestInit));
    request.Write(int32_t(1));
    Deliver(request, Address("127.0.0.9:5000"));
    Deliver(request, Address("127.0.0.10:5000"));
    DeliverBytes({ID_DISCONNECTION_NOTICE}, Address("127.0.0.9:5000"));
    EXPECT_EQ(1, FirstArgument("OnPlayerDisconnected"));
    EXPECT_EQ(1, manager->GetConnectionCount());
    Deliver(request, Address("127.0.0.11:5000"));
    EXPECT_EQ(0, manager->GetPlayerEntry(3)->initIndex);
    LogMessageCapture log;
    DeliverBytes({ID_CONNECTION_LOST}, Address("127.0.0.12:5000"));
    EXPECT_TRUE(log.Contains("A client which was not in the connected player list disconnected. ???"));
}

TEST_F(EngineMessages, LosingTheProxyTellsScriptsAndKeepsTheClient)
{
    LogMessageCapture log;
    const SystemAddress proxy = Address("127.0.0.9:10746");
    manager->GetProxyAddress() = proxy;
    manager->SetUseProxy(true);
    BecomeConnecting(proxy);
    Deliver(ClientInit(4, 1, {7}), proxy);
    ASSERT_TRUE(manager->IsClient()) << "initialised through the proxy";
    DeliverBytes({ID_CONNECTION_LOST}, proxy);
    EXPECT_EQ(1, CountEvents("OnDisconnectedFromServer"));
    EXPECT_EQ(ID_CONNECTION_LOST, FirstArgument("OnDisconnectedFromServer"));
    EXPECT_TRUE(manager->IsClient()) << "the peer type stays";
    EXPECT_EQ(4, manager->GetPlayerID());
}
