// The networking calls as scripts use them: the value rows, the main-thread
// rule (and Ping.DestroyPing's exemption), pings, script calls by name with
// every argument type run locally on a server, their refusals, and script
// state through the BitStream, which is valid only during its callback.
#include <gtest/gtest.h>
#include <cstring>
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
