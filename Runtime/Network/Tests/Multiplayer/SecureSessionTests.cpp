// Sealed sessions between a server in this process and clients in child
// processes: calls and state travel as they do in the open, and who may join.
#include "Runtime/Network/Tests/Multiplayer/MultiplayerTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/Transport/RakPeerInterface.h"

#include <cstdio>

using namespace net_test;

namespace
{
std::vector<uint32_t> gServerValues;

// The mode is read only to get to the value behind it. Unlike a relaying handler, this one just
// records, so a client's call ends at the server.
void SecureServerTestCall(RPCParameters* parameters)
{
    RakNet::BitStream in(parameters->input, (parameters->numberOfBitsOfData + 7) / 8);
    uint8_t mode = 0;
    uint32_t value = 0;
    in.Read(mode);
    in.Read(value);
    gServerValues.push_back(value);
}

class SecureSession : public testing::Test
{
protected:
    void SetUp() override
    {
        manager = &StartNetworkWorld();
        SetIsWorldPlaying(true);
        gServerValues.clear();
        manager->RegisterRPC("TestCall", &SecureServerTestCall);
    }
    void TearDown() override
    {
        StopNetworkWorld();
        for (const std::string& file : files)
            std::remove(file.c_str());
    }

    // The password is set once the server runs but before a test starts a child, so no client gets
    // in without it. EXPECT is used because ASSERT cannot be used in a function that returns a
    // value.
    int StartServer(bool secured, const char* password)
    {
        if (secured)
            manager->InitializeSecurity();
        EXPECT_EQ(0, manager->InitializeServer(4, 0, false));
        manager->SetIncomingPassword(password);
        return manager->GetPort();
    }

    // A go file for a child, made later with Touch.
    std::string File(const char* name)
    {
        // The name contains the server's port, so call this after StartServer.
        files.push_back(testing::TempDir() + "secure-" + name + "-" + std::to_string(manager->GetPort()));
        // A file left over from an earlier run would make the child call too early.
        std::remove(files.back().c_str());
        return files.back();
    }
    static void Touch(const std::string& path)
    {
        if (std::FILE* file = std::fopen(path.c_str(), "w"))
            std::fclose(file);
    }

    NetworkManager* manager = nullptr;
    std::vector<std::string> files;
};
} // namespace

TEST_F(SecureSession, CallsAndStateTravelSealed)
{
    const int port = StartServer(true, "open sesame");
    Tovix::GameObject& go = CreateGameObject("Synced", "Transform", "NetworkView", nullptr);
    NetworkView& view = *static_cast<NetworkView*>(go.QueryComponentExactTypeImplementation(ClassID(NetworkView)));
    view.SetStateSynchronization(NetworkView::kUnreliableBruteForce);
    view.SetEnabled(false);
    view.SetEnabled(true);
    NetworkViewID id;
    id.SetSceneID(1);
    view.SetViewID(id);

    // The caller holds its call back until this file is made, so the seal is checked before any
    // call travels.
    const std::string go0 = File("go");
    ChildPeer caller("client", {{"PORT", std::to_string(port)}, {"SECURE", "1"}, {"PASSWORD", "open sesame"},
                                {"ACTION", "call"}, {"CALL_FILE0", go0}, {"CALL_MODE0", "0"},
                                {"CALL_VALUE0", "41"}, {"STAY_MS", "3000"}});
    ChildPeer watcher("state-client", {{"PORT", std::to_string(port)}, {"SECURE", "1"},
                                       {"PASSWORD", "open sesame"}, {"SYNC", "2"}, {"WINDOW_MS", "1000"}});
    ASSERT_TRUE(PumpUntil([] { return CountEvents("OnPlayerConnected") == 2; }, 8000));
    // Players count from 1. This asks the server's end of each connection; the SEALED line below
    // is the client's own view.
    for (int player = 1; player <= 2; ++player)
        EXPECT_TRUE(manager->GetPeer()->IsConnectionSealed(manager->GetSystemAddressFromIndex(player))) << player;
    EXPECT_TRUE(PumpUntilChildLine(caller, "SEALED 1", 3000));

    Touch(go0);
    EXPECT_TRUE(PumpUntil([] { return !gServerValues.empty(); }, 4000)) << "the client's call reaches the server";
    // Written by hand in the order the handlers read: a mode byte, then the value.
    RakNet::BitStream toClients;
    toClients.Write(uint8_t(0));
    toClients.Write(uint32_t(42));
    manager->PerformRPC("TestCall", 0, toClients, NetworkViewID(), 0);
    EXPECT_TRUE(PumpUntil([&] {
        for (const std::string& line : caller.Lines())
            if (line.rfind("RPC 42 ", 0) == 0)
                return true;
        return false;
    }, 3000)) << "the server's call reaches the client";

    // Moves the object by 0.01 on each round of the pump, so the watcher keeps getting new
    // positions while it collects states.
    float x = 0;
    ASSERT_TRUE(PumpUntil([&] { return watcher.HasLine("DONE"); }, 9000, [&] {
        x += 0.01f;
        go.GetTransform().SetLocalTRS(Vector3f(x, 0, 0), Quaternionf::identity(), Vector3f(1, 1, 1));
    }));
    EXPECT_TRUE(watcher.HasLine("INITIAL 1"));
    // A missing line gives an empty string, which atoi turns into 0, so this check and the next
    // both fail if the watcher reported nothing.
    EXPECT_GE(std::atoi(watcher.LineValue("STATES ").c_str()), 10);
    EXPECT_GT(std::atoi(watcher.LineValue("X ").c_str()), 0);
}

TEST_F(SecureSession, WhoMayJoin)
{
    struct Case
    {
        const char* what;
        bool serverSecured;
        // Text and not a flag, because it goes straight into the child's environment.
        const char* clientSecure;
        const char* clientPassword;
        const char* expected;
    };
    // The client's setting decides whether a connection is sealed, as the rows with a plain server
    // show; a secured server in addition turns plain clients away.
    const Case cases[] = {
        {"a plain client to a secured server", true, "0", "pw", "EVENT OnFailedToConnect 15"},
        {"a wrong password, checked inside the seal", true, "1", "guess", "EVENT OnFailedToConnect 23"},
        {"the right password", true, "1", "pw", "SEALED 1"},
        {"a secured client seals with a plain server too", false, "1", "pw", "SEALED 1"},
        {"two plain peers stay plain", false, "0", "pw", "SEALED 0"},
    };
    for (const Case& c : cases)
    {
        const int port = StartServer(c.serverSecured, "pw");
        ChildPeer client("client", {{"PORT", std::to_string(port)}, {"SECURE", c.clientSecure},
                                    {"PASSWORD", c.clientPassword}, {"STAY_MS", "200"}});
        EXPECT_TRUE(PumpUntilChildLine(client, c.expected, 8000)) << c.what;
        // A refused client must also leave no connection behind on the server.
        if (std::string(c.expected).rfind("EVENT", 0) == 0)
        {
            EXPECT_EQ(0, manager->GetConnectionCount()) << c.what;
        }
        // The server is not updated during this wait; the child's short stay of 200 ms lets it end
        // by itself.
        client.Wait(3000);
        // Every case uses the same manager, so the server has to be closed before StartServer can
        // open the next one, and the port is read anew each time.
        manager->Disconnect(0, true);
    }
}
