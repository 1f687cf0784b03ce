// The networking calls as scripts use them: the value rows, the main-thread
// rule (and Ping.DestroyPing's exemption), pings, script calls by name with
// every argument type run locally on a server, their refusals, and script
// state through the BitStream, which is valid only during its callback.
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <string>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/BindingFrame.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/Transport/BitStream.h"
#include "Runtime/Scripting/Scripting_Mono.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace
{
class NetworkingBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        m_OldManager = GetManagerPtrFromContext(ManagerContext::kNetworkManager);
        m_OldMaster = GetManagerPtrFromContext(ManagerContext::kMasterServerInterface);
        manager = static_cast<NetworkManager*>(Object::Produce(ClassID(NetworkManager), 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kNetworkManager, manager);
        master = static_cast<MasterServerInterface*>(
            Object::Produce(ClassID(MasterServerInterface), 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kMasterServerInterface, master);
    }
    void TearDown() override
    {
        for (Tovix::GameObject* go : objects)
            DestroyObjectHighLevel(go);
        manager->Disconnect(0, true);
        SetManagerPtrInContext(ManagerContext::kMasterServerInterface, m_OldMaster);
        SetManagerPtrInContext(ManagerContext::kNetworkManager, m_OldManager);
        DestroySingleObject(master);
        DestroySingleObject(manager);
    }

    Tovix::GameObject& Made(const char* name)
    {
        Tovix::GameObject& go = NewGameObject(name);
        objects.push_back(&go);
        return go;
    }

    NetworkManager* manager = nullptr;
    MasterServerInterface* master = nullptr;
    std::vector<Tovix::GameObject*> objects;

private:
    Object* m_OldManager = nullptr;
    Object* m_OldMaster = nullptr;
};

// A session object (scene view 1, the session script) and a prefab registered
// under one GUID: the same in every process of the session.
class Session : public NetworkingBindings
{
protected:
    void MakeWorld()
    {
        SetIsWorldPlaying(true);
        Tovix::GameObject& session = Made("Session");
        std::string error;
        NetworkView* view = static_cast<NetworkView*>(AddComponent(session, ClassID(NetworkView), &error));
        ASSERT_NE(nullptr, view) << error;
        NetworkViewID id;
        id.SetSceneID(1);
        view->SetViewID(id);
        Tovix::GameObject& prefab = Made("Prefab");
        ASSERT_NE(nullptr, AddComponent(prefab, ClassID(NetworkView), &error)) << error;
        NetworkManager::AssetToPrefab map;
        map[TovixGUID(1, 2, 3, 4)] = PPtr<Tovix::GameObject>(&prefab);
        manager->SetAssetToPrefab(map);
        CallProbe("MakeSession", {WrapperOf(&session), WrapperOf(&prefab)});
    }

    bool Pump(const std::function<bool()>& done, int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end)
        {
            manager->NetworkUpdate();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
};

std::string NotOnMainThread(const char* member)
{
    char message[1024];
    FormatNotOnMainThreadMessage(member, message, sizeof(message));
    return std::string("System.ArgumentException: ") + message;
}
} // namespace

TEST_F(NetworkingBindings, ValueRows)
{
    LogCollector log;
    EXPECT_EQ("True|AllocatedID: 0|0|-4|6000|10.0.0.1:6000|4464|UNASSIGNED_SYSTEM_ADDRESS|0|" +
                  std::to_string(sizeof(NetworkMessageInfo)) + "," + std::to_string(offsetof(NetworkMessageInfo, sender)) + "," +
                  std::to_string(offsetof(NetworkMessageInfo, viewID)),
              CallProbeText("ValueRows", {}));
    EXPECT_NE(std::string::npos, log.Text().find("Empty host IP list given in Connect"));
    EXPECT_EQ("10.0.0.1:6000", manager->GetFacilitatorAddress(false).ToString());
    EXPECT_EQ(4464, manager->GetConnTesterAddress().port);
}

TEST_F(NetworkingBindings, MainThreadRuleAndPings)
{
    EXPECT_EQ(NotOnMainThread("get_peerType"), CallProbeText("PeerTypeOnOtherThread", {}));
    EXPECT_EQ("ok", CallProbeText("DestroyPingOnOtherThread", {})) << "the finaliser's call is exempt";
    EXPECT_EQ("127.0.0.1|False", CallProbeText("PingAfterDestroy", {}));
}

TEST_F(NetworkingBindings, ScriptCallsCarryEveryArgumentType)
{
    ASSERT_EQ(0, manager->InitializeServer(2, 0, false));
    Tovix::GameObject& go = Made("Receiver");
    bool withoutThrower = false;
    MonoObject* view = CallProbe("AddReceivers", {WrapperOf(&go), &withoutThrower});
    ASSERT_NE(nullptr, view);
    EXPECT_EQ("ok|7|2.5|hi|True|1,2,3|1|0|True|1,2,3|2:1.5|1:2|3:7|2:True|-1|True", CallProbeText("CallEverything", {view}))
        << "the call runs here before it is sent; the sender is not in this server's table";
}

TEST_F(NetworkingBindings, ScriptCallsAreRefusedWhenTheyDoNotMatch)
{
    Tovix::GameObject& go = Made("Receiver");
    bool withoutThrower = false;
    MonoObject* view = CallProbe("AddReceivers", {WrapperOf(&go), &withoutThrower});
    {
        LogCollector log;
        CallProbeText("CallShared", {view, &withoutThrower});
        EXPECT_NE(std::string::npos, log.Text().find("Can't send RPC function since no connection was started."));
    }
    ASSERT_EQ(0, manager->InitializeServer(2, 0, false));
    {
        LogCollector log;
        EXPECT_EQ("", CallProbeText("CallWithIntForFloat", {view}));
        EXPECT_NE(std::string::npos,
                  log.Text().find("Sending RPC failed because 'Float' parameter 0 didn't match the RPC declaration. Expected 'Single' but got 'Int32'"))
            << log.Text();
    }
    {
        LogCollector log;
        EXPECT_EQ("length 4095", CallProbeText("CallLongText", {view}));
        EXPECT_NE(std::string::npos, log.Text().find("Strings sent via RPC calls may not be larger than 4096 UTF8 characters"));
    }
    {
        LogCollector log;
        CallProbeText("CallNotAnRpc", {view});
        EXPECT_NE(std::string::npos, log.Text().find("does not have the RPC attribute"));
    }
}

TEST_F(NetworkingBindings, TheFirstScriptThatRunsCleanlyReceives)
{
    ASSERT_EQ(0, manager->InitializeServer(2, 0, false));
    Tovix::GameObject& go = Made("Both");
    bool withThrower = true;
    MonoObject* view = CallProbe("AddReceivers", {WrapperOf(&go), &withThrower});
    bool throws = false;
    EXPECT_EQ("thrower:4;", CallProbeText("CallShared", {view, &throws})) << "written once, received once";
    throws = true;
    LogCollector log;
    EXPECT_EQ("receiver:4;", CallProbeText("CallShared", {view, &throws})) << "the next script takes it";
}

TEST_F(NetworkingBindings, ScriptStateThroughTheBitStream)
{
    ASSERT_EQ(0, manager->InitializeServer(2, 0, false));
    Tovix::GameObject& go = Made("Writer");
    std::string error;
    NetworkView* view = static_cast<NetworkView*>(AddComponent(go, ClassID(NetworkView), &error));
    ASSERT_NE(nullptr, view) << error;
    ASSERT_NE(nullptr, CallProbe("AddStateWriter", {WrapperOf(&go)}));
    view->SetObserved(&go.GetComponentAtIndex(go.GetComponentCount() - 1));
    view->SetStateSynchronization(NetworkView::kUnreliableBruteForce);

    RakNet::BitStream written;
    EXPECT_TRUE(view->Pack(written, nullptr, nullptr, 0, kMsgStateUpdate));
    EXPECT_EQ("writing b=1 c=321", CallProbeText("StateWriterLog", {}));
    const unsigned header = 1 + 8 + 1;
    written.SetReadOffset(header * 8);
    NetworkViewID skipped;
    skipped.Read(written);
    bool flag = false;
    uint8_t character = 0;
    written.ReadBit(flag);
    written.Read(character);
    EXPECT_TRUE(flag) << "5 goes as true";
    EXPECT_EQ(0x41, character) << "the low byte of U+0141";

    RakNet::BitStream incoming;
    incoming.Write1();
    incoming.Write(uint8_t(0x42));
    NetworkMessageInfo info;
    view->Unpack(incoming, info, kMsgStateUpdate);
    EXPECT_EQ("reading b=1 c=322", CallProbeText("StateWriterLog", {})) << "reading keeps the high byte";
    EXPECT_EQ("System.NullReferenceException: CHECK_PTR", CallProbeText("UseKeptStream", {}));
}

// Two processes running the session script: this one hosts, a second copy of
// this test program joins, calls a buffered RPC with a Vector3 and
// instantiates the prefab; both log what arrived.
TEST_F(Session, HostAndJoinRunningScripts)
{
    MakeWorld();
    ASSERT_EQ(0, CallProbeValue<int>("Host", {}));
    const int port = manager->GetPort();
    int fds[2];
    ASSERT_EQ(0, pipe2(fds, O_CLOEXEC));
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "GTEST_", 6) != 0)
            environment.push_back(*entry);
    environment.push_back("TOVIX_NET_JOIN_PORT=" + std::to_string(port));
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(&entry[0]);
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe", filter = "--gtest_filter=Session.JoinAsChild";
    char* argv[] = {&self[0], &filter[0], nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    pid_t child = -1;
    ASSERT_EQ(0, posix_spawn(&child, self.c_str(), &actions, nullptr, argv, envp.data()));
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    std::string output;
    int status = -1;
    const bool finished = Pump(
        [&] {
            char buffer[4096];
            ssize_t got;
            while ((got = read(fds[0], buffer, sizeof(buffer))) > 0)
                output.append(buffer, size_t(got));
            return waitpid(child, &status, WNOHANG) == child;
        },
        20000);
    if (!finished)
    {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    close(fds[0]);
    Pump([] { return false; }, 200);
    EXPECT_TRUE(finished);
    EXPECT_EQ("server initialized 0;player connected 1;greet 1,2,3 from 1;spawned by 1;", CallProbeText("SessionLog", {}));
    const size_t at = output.find("CHILD LOG ");
    ASSERT_NE(std::string::npos, at) << output;
    EXPECT_EQ("connected as 1;greet 1,2,3 from -1;spawned by -1;", output.substr(at + 10, output.find('\n', at) - at - 10))
        << "the joining peer runs its own call and instantiation at once";
}

TEST_F(Session, JoinAsChild)
{
    const char* port = getenv("TOVIX_NET_JOIN_PORT");
    if (port == nullptr)
        GTEST_SKIP() << "the joining process of HostAndJoinRunningScripts";
    MakeWorld();
    int portNumber = std::atoi(port);
    ASSERT_EQ(0, CallProbeValue<int>("Join", {&portNumber}));
    Pump([] { return CallProbeText("SessionLog", {}).find("spawned by") != std::string::npos; }, 10000);
    Pump([] { return false; }, 1000); // the server hears the rest
    std::printf("CHILD LOG %s\n", CallProbeText("SessionLog", {}).c_str());
    std::fflush(stdout);
    manager->Disconnect(200, true);
}
