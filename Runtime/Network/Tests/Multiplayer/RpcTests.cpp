// Routing of calls by name between a server in this process and clients in
// child processes, and the buffer of calls for later joiners.
#include "Runtime/Network/Tests/Multiplayer/MultiplayerTestSupport.h"

#include "Runtime/Network/Transport/RakPeerInterface.h"
#include "Tests/Support/LogMessageCapture.h"

#include <cstdio>

using namespace net_test;

namespace
{
// One call as the server's handler saw it. The sender is the manager's index for the calling
// address; the first client to join has 1.
struct ServerCall
{
    int mode;
    uint32_t value;
    int sender;
};
std::vector<ServerCall> gServerCalls;

// The server's side of the test call: it records and relays as script calls do.
void ServerTestCall(RPCParameters* parameters)
{
    NetworkManager& manager = GetNetworkManager();
    // Rounds the bits up to whole bytes: the 8-bit mode and the 32-bit value make 40 bits, and (40
    // + 7) / 8 gives 5. The write offset set next brings the length back to the exact bit count,
    // so padding is not relayed as data.
    RakNet::BitStream in(parameters->input, (parameters->numberOfBitsOfData + 7) / 8);
    in.SetWriteOffset(parameters->numberOfBitsOfData);
    uint8_t mode = 0;
    uint32_t value = 0;
    in.Read(mode);
    in.Read(value);
    gServerCalls.push_back({mode, value, manager.GetIndexFromSystemAddress(parameters->sender)});
    // The two reads moved the read position past the parameters; rewinding lets the relay start
    // from the first of them again.
    in.ResetReadPointer();
    // The mode comes from the payload, so the caller's own choice decides who gets the relay and
    // whether it is buffered. The sender goes along so that the relay can leave it out and the
    // buffer can name it.
    manager.PeformRPCRelayAll("TestCall", mode, NetworkViewID(), 0, parameters->remoteTimestamp, parameters->sender, in);
}

// ServerTestCall reads the mode first and then the value, so this order is fixed. The cast makes
// the mode one byte; written as an int it would shift the value.
RakNet::BitStream Call(int mode, uint32_t value)
{
    RakNet::BitStream parameters;
    parameters.Write(uint8_t(mode));
    parameters.Write(value);
    return parameters;
}

// The child holds a call back until this file exists, which lets a test choose the moment.
std::string Touch(const std::string& path)
{
    if (std::FILE* file = std::fopen(path.c_str(), "w"))
        std::fclose(file);
    return path;
}

bool HasRPC(ChildPeer& child, uint32_t value)
{
    // The space at the end keeps value 1 from matching a line such as "RPC 12 ...".
    const std::string prefix = "RPC " + std::to_string(value) + " ";
    for (const std::string& line : child.Lines())
        if (line.compare(0, prefix.size(), prefix) == 0)
            return true;
    return false;
}

class Rpc : public testing::Test
{
protected:
    // The handler is registered before the server opens, so no call can arrive without it. If the
    // server does not start, the assertion keeps the test body from running.
    void SetUp() override
    {
        manager = &StartNetworkWorld();
        gServerCalls.clear();
        manager->RegisterRPC("TestCall", &ServerTestCall);
        ASSERT_EQ(0, manager->InitializeServer(4, 0, false));
        // Port 0 was asked for, so the real number is known only once the server is running.
        port = manager->GetPort();
    }
    void TearDown() override
    {
        StopNetworkWorld();
        for (const std::string& file : files)
            std::remove(file.c_str());
    }

    std::map<std::string, std::string> Client(int stayMs)
    {
        // ChildPeer puts TOVIX_NET_ in front of these names.
        return {{"PORT", std::to_string(port)}, {"STAY_MS", std::to_string(stayMs)}};
    }
    // Returns a path without creating the file. The port in the name keeps runs at the same time
    // apart, and TearDown removes each path handed out, made or not.
    std::string File(const char* name)
    {
        files.push_back(testing::TempDir() + "rpc-" + name + "-" + std::to_string(port));
        return files.back();
    }

    NetworkManager* manager = nullptr;
    int port = 0;
    std::vector<std::string> files;
};
} // namespace

TEST_F(Rpc, ServerCallsReachEveryClientAndBufferedOnesLaterJoiners)
{
    ChildPeer a("client", Client(4000));
    ChildPeer b("client", Client(4000));
    // Both clients must be in before the first call: it is not buffered, and a client that joined
    // afterwards would never get it.
    ASSERT_TRUE(PumpUntil([] { return CountEvents("OnPlayerConnected") == 2; }, 8000));
    RakNet::BitStream toServer = Call(0, 1);
    manager->PerformRPC("TestCall", 0, toServer, NetworkViewID(), 0);
    EXPECT_TRUE(PumpUntil([&] { return HasRPC(a, 1) && HasRPC(b, 1); }, 3000)) << "mode 0 from a server reaches every client";
    EXPECT_TRUE(manager->GetRPCBuffer().empty());

    RakNet::BitStream buffered = Call(6, 2);
    manager->PerformRPC("TestCall", 6, buffered, NetworkViewID(), 0);
    ASSERT_EQ(1u, manager->GetRPCBuffer().size());
    // Index 0 is the server itself.
    EXPECT_EQ(0, manager->GetRPCBuffer().front().sender);
    EXPECT_TRUE(PumpUntil([&] { return HasRPC(a, 2) && HasRPC(b, 2); }, 3000));

    // Joins after both calls went out, so only the buffered value 2 may reach it. The missing
    // value 1 is checked after DONE, when the child has finished its run.
    ChildPeer late("client", Client(300));
    ASSERT_TRUE(PumpUntilChildLine(late, "DONE", 8000));
    EXPECT_TRUE(late.HasLine("RPC 2 connected=1")) << "right after its initialisation";
    EXPECT_FALSE(HasRPC(late, 1));
}

TEST_F(Rpc, ServerRelaysAndBuffersClientCallsByMode)
{
    std::map<std::string, std::string> settings = Client(4000);
    settings["ACTION"] = "call";
    settings["CALL_FILE0"] = File("first");
    settings["CALL_MODE0"] = "5";
    settings["CALL_VALUE0"] = "3";
    settings["CALL_FILE1"] = File("second");
    settings["CALL_MODE1"] = "0";
    settings["CALL_VALUE1"] = "4";
    ChildPeer caller("client", settings);
    // The caller joins alone first and so becomes player 1, which the sender checks below rely on.
    ASSERT_TRUE(PumpUntil([] { return CountEvents("OnPlayerConnected") == 1; }, 8000));
    ChildPeer other("client", Client(4000));
    ASSERT_TRUE(PumpUntil([] { return CountEvents("OnPlayerConnected") == 2; }, 8000));
    // Only now, with both clients connected, is the mode 5 call let go. It must reach the server,
    // the other client and the buffer, but not come back to the caller.
    Touch(settings["CALL_FILE0"]);
    ASSERT_TRUE(PumpUntil([&] { return HasRPC(other, 3); }, 4000));
    ASSERT_EQ(1u, gServerCalls.size());
    EXPECT_EQ(1, gServerCalls[0].sender);
    ASSERT_EQ(1u, manager->GetRPCBuffer().size());
    EXPECT_EQ(1, manager->GetRPCBuffer().front().sender) << "buffered under the caller";
    Touch(settings["CALL_FILE1"]);
    ASSERT_TRUE(PumpUntil([] { return gServerCalls.size() == 2; }, 4000));
    // That a call does not arrive cannot be waited for, so a wrong relay gets 300 ms to show
    // itself.
    PumpFor(300);
    EXPECT_FALSE(HasRPC(other, 4)) << "mode 0 goes to the server only";
    EXPECT_FALSE(HasRPC(caller, 3)) << "the caller is left out of its own relay";
    EXPECT_EQ(1u, manager->GetRPCBuffer().size());
}

TEST_F(Rpc, BroadcastsSkipPlayersBeingDisconnected)
{
    // Joining one after the other makes this client player 1 and the next one player 2.
    ChildPeer a("client", Client(4000));
    ASSERT_TRUE(PumpUntil([] { return CountEvents("OnPlayerConnected") == 1; }, 8000));
    ChildPeer b("client", Client(4000));
    ASSERT_TRUE(PumpUntil([] { return CountEvents("OnPlayerConnected") == 2; }, 8000));
    // Only the flag is set and the connection stays up, so a missing broadcast is due to the flag.
    // The specific call at the end proves that the line to the client still works.
    manager->GetPlayerEntry(2)->isDisconnected = true;
    RakNet::BitStream call = Call(0, 5);
    manager->PerformRPC("TestCall", 0, call, NetworkViewID(), 0);
    EXPECT_TRUE(PumpUntil([&] { return HasRPC(a, 5); }, 3000));
    PumpFor(300);
    EXPECT_FALSE(HasRPC(b, 5));
    RakNet::BitStream specific = Call(3, 6);
    manager->PerformRPCSpecificTarget("TestCall", *manager->GetPlayerEntry(2), specific, 0);
    EXPECT_TRUE(PumpUntil([&] { return HasRPC(b, 6); }, 3000)) << "a specific call still reaches it";
}

TEST(RpcBuffer, RemoveFiltersAndTheClientRule)
{
    StartNetworkWorld();
    NetworkManager& manager = GetNetworkManager();
    NetworkViewID view;
    view.SetAllocatedID(60);
    // Four calls that differ in sender (0, 1, 1, 2), view (only B has the zero view) and group (0,
    // 1, 2, 31), so every filter below picks a different set.
    auto fill = [&] {
        RakNet::BitStream parameters = Call(6, 0);
        manager.AddRPC("A", 0, view, 0, parameters);
        manager.AddRPC("B", 1, NetworkViewID(), 1, parameters);
        manager.AddRPC("C", 1, view, 2, parameters);
        manager.AddRPC("D", 2, view, 31, parameters);
    };
    // In a removal, player -1 matches every sender, the zero view matches every view, and each
    // mask bit stands for one group.
    struct Case
    {
        const char* what;
        int player;
        bool zeroView;
        uint32_t mask;
        size_t left;
    };
    // Player 1 takes out B and C and leaves 2. View 60 takes out A, C and D and leaves 1.
    // 0x80000000 has only bit 31 set, takes out D and leaves 3.
    const Case cases[] = {
        {"everything", -1, true, 0xFFFFFFFFu, 0},
        {"mask 0 removes nothing", -1, true, 0, 4},
        {"a sender with the zero view", 1, true, 0xFFFFFFFFu, 2},
        {"a particular view leaves zero-view calls", -1, false, 0xFFFFFFFFu, 1},
        {"group 31 only", -1, true, 0x80000000u, 3},
    };
    for (const Case& c : cases)
    {
        // Empties the buffer before refilling it; otherwise the calls left by the previous case
        // would add to the count. The log capture starts after this, so this removal is not in it.
        manager.RemoveRPCs(-1, NetworkViewID(), 0xFFFFFFFFu);
        fill();
        LogMessageCapture log;
        manager.SetDebugLevel(1);
        manager.RemoveRPCs(c.player, c.zeroView ? NetworkViewID() : view, c.mask);
        EXPECT_EQ(c.left, manager.GetRPCBuffer().size()) << c.what;
        // For the case that leaves 2, the message must report 4 - 2 = 2 removed calls.
        EXPECT_TRUE(log.Contains(std::to_string(4 - c.left) + " RPC function were removed with RemoveRPC")) << c.what;
    }
    // A client's request trims only what that client buffered.
    manager.RemoveRPCs(-1, NetworkViewID(), 0xFFFFFFFFu);
    fill();
    LogMessageCapture log;
    // For a client, -1 means its own calls and not everyone's: B and C go, A and D stay.
    manager.RemoveRPCsFromClient(1, -1, NetworkViewID(), 0xFFFFFFFFu);
    EXPECT_EQ(2u, manager.GetRPCBuffer().size());
    for (const BufferedRPC& rpc : manager.GetRPCBuffer())
        EXPECT_NE(1, rpc.sender);
    manager.RemoveRPCsFromClient(1, 2, NetworkViewID(), 0xFFFFFFFFu);
    EXPECT_EQ(2u, manager.GetRPCBuffer().size()) << "another player's calls are not the client's to remove";
    EXPECT_TRUE(log.Contains("a client may only remove its own"));
    // Here -1 is the sender itself, an address without a player. It must not be read as "every
    // sender", which would empty the buffer.
    manager.RemoveRPCsFromClient(-1, -1, NetworkViewID(), 0xFFFFFFFFu);
    EXPECT_EQ(2u, manager.GetRPCBuffer().size()) << "a sender without a row removes nothing";
    StopNetworkWorld();
}
