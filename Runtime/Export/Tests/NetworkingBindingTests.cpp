// The networking calls as scripts use them: the value rows, the main-thread
// rule (and Ping.DestroyPing's exemption), pings, script calls by name with
// every argument type run locally on a server, their refusals, and script
// state through the BitStream, which is valid only during its callback.
#include <gtest/gtest.h>
#include <cstring>
#include <algorithm>
#include <functional>
#include <string>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/Transport/BitStream.h"
#include "Runtime/Network/Transport/LightweightDatabase.h"
#include "Runtime/Network/Transport/MessageIdentifiers.h"
#include "Runtime/Network/Transport/RakNetTypes.h"
#include "Runtime/Scripting/Scripting_Mono.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

// Runs managed networking probes against a network manager and a master server object that each
// test puts into the manager context, then compares the probes' text with native state. Most tests
// stay in one process, either hosting a local server or building the incoming data by hand. The
// Session tests host and then start this same program again, filtered to Session.JoinAsChild, with
// the port and role passed in environment variables. Such a child prints its session log on
// standard output, where the parent finds it by its prefix. Traffic moves when NetworkUpdate is
// called, so both sides must keep pumping while they wait for each other.
extern char** environ;

namespace
{
class NetworkingBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        // Kept for TearDown: the context is shared by the whole process and must not be left
        // pointing at this test's managers.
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
        // Objects with network views go first, while the manager still exists. The connection is
        // then closed, the old pointers are put back, and the two managers are destroyed once the
        // context no longer names them.
        for (Tovix::GameObject* go : objects)
            DestroyObjectHighLevel(go);
        manager->Disconnect(0, true);
        SetManagerPtrInContext(ManagerContext::kMasterServerInterface, m_OldMaster);
        SetManagerPtrInContext(ManagerContext::kNetworkManager, m_OldManager);
        DestroySingleObject(master);
        DestroySingleObject(manager);
    }

    // Lists the object for TearDown. A child object must not be listed as well, because it is
    // destroyed with its parent.
    Tovix::GameObject& Made(const char* name)
    {
        Tovix::GameObject& go = CreateTestGameObject(name);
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

// A copy of this test program that joins the session on the port in a role,
// its output collected while the caller pumps.
class JoiningProcess
{
public:
    // Starts the child with its standard output on a pipe. If the pipe or the spawn fails, m_Pid
    // is left at -1, Done answers true at once and the test fails on the missing log instead of
    // waiting.
    JoiningProcess(int port, const char* role)
    {
        int fds[2];
        // Close-on-exec keeps both pipe ends out of the child. The duplicate made on descriptor 1
        // does not inherit the flag, so the child's standard output survives.
        if (pipe2(fds, O_CLOEXEC) != 0)
            return;
        std::vector<std::string> environment;
        // GTEST_ variables could give the child the parent's sharding, repeat or report settings,
        // and with sharding it might not run its one test at all. Old TOVIX_NET_ values are
        // dropped so that the pair added below is the one that counts.
        for (char** entry = environ; *entry; ++entry)
            if (std::strncmp(*entry, "GTEST_", 6) != 0 && std::strncmp(*entry, "TOVIX_NET_", 10) != 0)
                environment.push_back(*entry);
        environment.push_back("TOVIX_NET_JOIN_PORT=" + std::to_string(port));
        environment.push_back(std::string("TOVIX_NET_JOIN_ROLE=") + role);
        // These are pointers into the strings above, so they are collected after the last
        // push_back: a growing vector moves its strings and would leave them dangling.
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(&entry[0]);
        envp.push_back(nullptr);
        // Before it executes the new image the child is still this program, so the link leads to
        // the same executable whatever the working directory or the name it was started by.
        std::string self = "/proc/self/exe", filter = "--gtest_filter=Session.JoinAsChild";
        char* argv[] = {&self[0], &filter[0], nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        // posix_spawn returns an error number, and the pid is unspecified when it fails. It is set
        // back to -1 so that the destructor does not signal some unrelated process.
        if (posix_spawn(&m_Pid, self.c_str(), &actions, nullptr, argv, envp.data()) != 0)
            m_Pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent's copy of the write end must go, or the read end would not report end of file
        // after the child exits.
        close(fds[1]);
        m_Output = fds[0];
        // Done is called between network updates. A blocking read would stop the host from pumping
        // while the child waits for the host, and neither would get further.
        fcntl(m_Output, F_SETFL, fcntl(m_Output, F_GETFL) | O_NONBLOCK);
    }
    ~JoiningProcess()
    {
        // Covers a test that ends early on a failed assertion: the child is killed and then
        // reaped, so no process or zombie stays behind. The check on the sign is essential, since
        // kill with -1 would signal every process this user may signal.
        if (m_Pid > 0)
        {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
        }
        if (m_Output >= 0)
            close(m_Output);
    }
    // Reads what is there; true once the process has ended.
    bool Done()
    {
        char buffer[4096];
        ssize_t got;
        // The loop ends on 0 at end of file, or on -1 when nothing is waiting. Emptying the pipe
        // on every call also keeps a child with much to print from blocking on a full pipe.
        while (m_Output >= 0 && (got = read(m_Output, buffer, sizeof(buffer))) > 0)
            m_Text.append(buffer, size_t(got));
        int status = 0;
        // WNOHANG gives 0 while the child runs. Once it gives the pid the child is reaped, and -1
        // keeps later calls and the destructor from using a number the system may hand out again.
        if (m_Pid > 0 && waitpid(m_Pid, &status, WNOHANG) == m_Pid)
            m_Pid = -1;
        return m_Pid <= 0;
    }
    const std::string& Output()
    {
        // Reads once more, because the child may have written between the last read and the moment
        // its end was noticed.
        Done();
        return m_Text;
    }
    // The session log the process printed, or "".
    std::string Log()
    {
        const std::string& text = Output();
        const size_t at = text.find("CHILD LOG ");
        // The prefix is 10 characters long. For \"CHILD LOG met 2;\" at position 0 the newline is
        // at 16, so 16 - 0 - 10 = 6 characters are taken from position 10: \"met 2;\".
        return at == std::string::npos ? std::string() : text.substr(at + 10, text.find('\n', at) - at - 10);
    }

private:
    // -1 stands both for a child that was not started and for one already reaped.
    pid_t m_Pid = -1;
    int m_Output = -1;
    std::string m_Text;
};

// The views of the joining peer's instance, on every peer of the session.
const std::string kSpawnedIDs = "AllocatedID: 50,AllocatedID: 51,AllocatedID: 52";

// A session object (scene view 1, the session script) and a prefab registered
// under one GUID: the same in every process of the session.
class Session : public NetworkingBindings
{
protected:
    // Host and child both run this before they connect. The scene ID and the GUID have to be the
    // same on each side, since messages refer to the objects through them and not through local
    // pointers.
    void MakeWorld()
    {
        SetIsWorldPlaying(true);
        Tovix::GameObject& session = Made("Session");
        std::string error;
        NetworkView* view = static_cast<NetworkView*>(AddComponent(session, ClassID(NetworkView), &error));
        ASSERT_NE(nullptr, view) << error;
        NetworkViewID id;
        // A fixed scene ID lets every process know this view without an ID having been allocated
        // and exchanged first.
        id.SetSceneID(1);
        view->SetViewID(id);
        // Three views, parent, child and grandchild: their IDs go depth first.
        Tovix::GameObject& prefab = Made("Prefab");
        ASSERT_NE(nullptr, AddComponent(prefab, ClassID(NetworkView), &error)) << error;
        Tovix::GameObject* parent = &prefab;
        // Each pass hangs the new object under the one before, giving a chain and not two
        // siblings. With the prefab's own view that makes three, hence the three IDs in
        // kSpawnedIDs.
        for (const char* name : {"PrefabChild", "PrefabGrandchild"})
        {
            Tovix::GameObject& child = CreateTestGameObject(name); // destroyed with its parent
            ASSERT_NE(nullptr, AddComponent(child, ClassID(NetworkView), &error)) << error;
            child.GetTransform().SetParent(&parent->GetTransform());
            parent = &child;
        }
        NetworkManager::AssetToPrefab map;
        map[TovixGUID(1, 2, 3, 4)] = PPtr<Tovix::GameObject>(&prefab);
        manager->SetAssetToPrefab(map);
        CallProbe("MakeSession", {WrapperOf(&session), WrapperOf(&prefab)});
    }

    // Updates the network until the condition holds or the time runs out, and returns which it
    // was. The condition is tested after each update, so it sees what that update delivered. The
    // steady clock keeps a change of system time from stretching or cutting the wait.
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

// The unnamed namespace keeps this local to the file, so a helper of the same name in another test
// file does not clash at link time.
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
    // The port is read from the manager and not written as a literal. It is compared again at the
    // end to show that the refused assignment left it alone.
    const int testerPort = manager->GetConnTesterAddress().port;
    EXPECT_EQ("True|AllocatedID: 0|0|-4|6000|10.0.0.1:6000|refused " + std::to_string(testerPort) + "|UNASSIGNED_SYSTEM_ADDRESS|0|" +
                  std::to_string(sizeof(NetworkMessageInfo)) + "," + std::to_string(offsetof(NetworkMessageInfo, sender)) + "," +
                  std::to_string(offsetof(NetworkMessageInfo, viewID)),
              CallProbeText("ValueRows", {}));
    EXPECT_NE(std::string::npos, log.Text().find("Empty host IP list given in Connect"));
    EXPECT_EQ("10.0.0.1:6000", manager->GetFacilitatorAddress(false).ToString());
    EXPECT_EQ(testerPort, manager->GetConnTesterAddress().port);
}

// Two rows of a host-list reply, as the master server writes them: scripts
// read every field, both addresses of the first row and none of the second.
TEST_F(NetworkingBindings, HostListRowsReachScripts)
{
    DataStructures::Table table;
    // The second member follows the kind of cell: 1 for the text columns 5, 11 and 12, 2 for the
    // raw bytes in column 9, and 0 for the numbers.
    for (int i = 0; i < 13; ++i)
        table.columns.push_back({"c" + std::to_string(i), i == 5 || i == 11 || i == 12 ? 1 : (i == 9 ? 2 : 0)});
    const char addresses[32] = "10.0.0.7\0\0\0\0\0\0\0\0" "192.168.1.20"; // 16-byte fields
    for (int r = 0; r < 2; ++r)
    {
        DataStructures::Row row;
        row.id = unsigned(r + 1);
        // Cells are addressed by column index, so all 13 must exist even where a row leaves one
        // unset.
        row.cells.resize(13);
        row.cells[4].Set(double(r == 0));
        row.cells[5].Set(std::string(r == 0 ? "Arena" : "Lobby"));
        // Numbers travel as doubles and reach the script as integers: 3.0 + r gives 3 and then 4,
        // just as column 10 gives 25000 and 25001.
        row.cells[6].Set(3.0 + r);
        row.cells[7].Set(9.0);
        row.cells[8].Set(double(r));
        // The length of this cell tells how many addresses there are: 32 bytes hold two, while the
        // second row's single empty field reaches the script as none, seen as the two adjoining
        // commas after its 9.
        if (r == 0)
            row.cells[9].SetRaw(addresses, sizeof(addresses));
        else
            row.cells[9].SetRaw("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16);
        row.cells[10].Set(25000.0 + r);
        // The second row leaves this cell unset to show that a missing comment arrives as an empty
        // string.
        if (r == 0)
            row.cells[11].Set(std::string("come in"));
        row.cells[12].Set(std::string(r == 0 ? "1234" : "5678"));
        table.rows.push_back(row);
    }
    // The message identifier comes first, then the table. The packet borrows this stream's buffer,
    // so the stream must live until ProcessPacket has returned.
    RakNet::BitStream reply;
    reply.Write(uint8_t(ID_DATABASE_QUERY_REPLY));
    DataStructures::SerializeTable(table, reply);
    Packet packet;
    packet.data = reply.GetData();
    packet.length = reply.GetNumberOfBytesUsed();
    packet.bitSize = packet.length * 8;
    master->QueryHostList("Duel"); // names the game type of the rows; nothing is contacted without an address
    master->ProcessPacket(packet);
    EXPECT_EQ("True,Duel,Arena,3,9,10.0.0.7+192.168.1.20,25000,False,come in,1234;"
              "False,Duel,Lobby,4,9,,25001,True,,5678;",
              CallProbeText("HostRows", {}));
}

TEST_F(NetworkingBindings, MainThreadRuleAndPings)
{
    EXPECT_EQ(NotOnMainThread("get_peerType"), CallProbeText("PeerTypeOnOtherThread", {}));
    EXPECT_EQ("ok", CallProbeText("DestroyPingOnOtherThread", {})) << "the finaliser's call is exempt";
    // A destroyed ping still gives its address and answers False instead of raising an exception.
    EXPECT_EQ("127.0.0.1|False", CallProbeText("PingAfterDestroy", {}));
}

TEST_F(NetworkingBindings, ScriptCallsCarryEveryArgumentType)
{
    // Script calls are refused until a connection has been started, so the server comes first; 0
    // means it started.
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
        // This refusal has to be tested before InitializeServer below, because having no
        // connection is its whole condition.
        LogCollector log;
        CallProbeText("CallShared", {view, &withoutThrower});
        EXPECT_NE(std::string::npos, log.Text().find("Can't send RPC function since no connection was started."));
    }
    ASSERT_EQ(0, manager->InitializeServer(2, 0, false));
    {
        LogCollector log;
        // The empty answer shows that the receiver did not run: an int is not converted to the
        // declared float. The message counts parameters from 0.
        EXPECT_EQ("", CallProbeText("CallWithIntForFloat", {view}));
        EXPECT_NE(std::string::npos,
                  log.Text().find("Sending RPC failed because 'Float' parameter 0 didn't match the RPC declaration. Expected 'Single' but got 'Int32'"))
            << log.Text();
    }
    {
        LogCollector log;
        // The text that is too long is not dropped. It arrives cut to 4095 characters, one below
        // the limit named in the message, and the error is logged as well.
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
    // The thrower comes before the receiver. With false it takes the call and the receiver gets
    // nothing, so the log holds one entry; with true its exception passes the same call on to the
    // receiver.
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
    // The probe has just added the state script, so it is the last component. Adding another
    // component in between would make the view observe the wrong one.
    view->SetObserved(&go.GetComponentAtIndex(go.GetComponentCount() - 1));
    view->SetStateSynchronization(NetworkView::kUnreliableBruteForce);

    RakNet::BitStream written;
    EXPECT_TRUE(view->Pack(written, nullptr, nullptr, 0, kMsgStateUpdate));
    EXPECT_EQ("writing b=1 c=321", CallProbeText("StateWriterLog", {}));
    // The read offset is counted in bits, so these 10 bytes become 80. The view ID after them is
    // read and dropped rather than counted, which leaves its length to its own Read.
    const unsigned header = 1 + 8 + 1;
    written.SetReadOffset(header * 8);
    NetworkViewID skipped;
    skipped.Read(written);
    bool flag = false;
    uint8_t character = 0;
    // The values are read in the order the script wrote them, a single bit and then a byte. The
    // byte therefore does not start on a byte boundary of its own.
    written.ReadBit(flag);
    written.Read(character);
    EXPECT_TRUE(flag) << "5 goes as true";
    EXPECT_EQ(0x41, character) << "the low byte of U+0141";

    RakNet::BitStream incoming;
    incoming.Write1();
    // The script's character was 321, which is 0x141. The stream carries its low byte alone, so
    // the incoming 0x42 replaces 0x41 and gives 0x142, which is 322.
    incoming.Write(uint8_t(0x42));
    NetworkMessageInfo info;
    view->Unpack(incoming, info, kMsgStateUpdate);
    EXPECT_EQ("reading b=1 c=322", CallProbeText("StateWriterLog", {})) << "reading keeps the high byte";
    // The script kept the stream object after its callback. Using it now must raise an exception
    // and not touch a native stream that belonged to that call.
    EXPECT_EQ("System.NullReferenceException: CHECK_PTR", CallProbeText("UseKeptStream", {}));
}

// Two processes running the session script: this one hosts, a second copy of
// this test program joins, calls a buffered RPC with a Vector3 and
// instantiates the prefab; both log what arrived.
TEST_F(Session, HostAndJoinRunningScripts)
{
    MakeWorld();
    ASSERT_EQ(0, CallProbeValue<int>("Host", {}));
    // The port comes from the running server, so the child is told the one really in use.
    const int port = manager->GetPort();
    JoiningProcess child(port, "plain");
    // 20 seconds is more than the child needs at worst: up to 10 for its awaited entry, 1 more of
    // pumping and a short disconnect. A child that times out can thus still print its log.
    const bool finished = Pump([&] { return child.Done(); }, 20000);
    const std::string output = child.Output();
    EXPECT_TRUE(finished);
    // The host names the joining peer 1 as the sender, while that peer sees its own actions as
    // coming from -1. The view IDs must be equal in both logs.
    EXPECT_EQ("server initialized 0;player connected 1;greet 1,2,3 from 1;spawned " + kSpawnedIDs + " by 1;", CallProbeText("SessionLog", {}));
    const size_t at = output.find("CHILD LOG ");
    ASSERT_NE(std::string::npos, at) << output;
    EXPECT_EQ("connected as 1;greet 1,2,3 from -1;spawned " + kSpawnedIDs + " by -1;", output.substr(at + 10, output.find('\n', at) - at - 10))
        << "the joining peer runs its own call and instantiation at once";
}

// A third peer meets the second through the server: the second answers with a
// call for the third alone, which the server relays; the third also receives
// the second's buffered instantiation, with the same view ID.
TEST_F(Session, CallForOnePlayerIsRelayedByTheServer)
{
    MakeWorld();
    ASSERT_EQ(0, CallProbeValue<int>("Host", {}));
    const int port = manager->GetPort();
    JoiningProcess second(port, "answer");
    // The third peer is started once the second's instantiation has arrived here. Started earlier,
    // it could receive that instantiation live, and the buffered delivery would go untested.
    ASSERT_TRUE(Pump([&] { return manager->GetConnectionCount() == 1 && CallProbeText("SessionLog", {}).find("spawned") != std::string::npos; }, 10000));
    JoiningProcess third(port, "announce");
    const bool finished = Pump([&] { return second.Done() && third.Done(); }, 20000);
    EXPECT_TRUE(finished);
    // Both logs are taken after the pumping has ended, and each is added to its failure message to
    // show what did arrive.
    const std::string secondLog = second.Log(), thirdLog = third.Log();
    EXPECT_NE(std::string::npos, secondLog.find("met 2;")) << secondLog;
    EXPECT_NE(std::string::npos, thirdLog.find("spawned " + kSpawnedIDs + " by 0;")) << "the buffered instantiation, same IDs: " << thirdLog;
    EXPECT_NE(std::string::npos, thirdLog.find("direct hello from 0;")) << "relayed with the relay bit cleared: " << thirdLog;
    EXPECT_EQ(std::string::npos, CallProbeText("SessionLog", {}).find("direct")) << "the server only relays it";
}

TEST_F(Session, JoinAsChild)
{
    // In an ordinary run of the suite the variable is absent and there is no host to join, so the
    // test skips at once.
    const char* port = getenv("TOVIX_NET_JOIN_PORT");
    if (port == nullptr)
    {
        GTEST_SKIP() << "the joining process of the session tests";
    }
    const std::string role = getenv("TOVIX_NET_JOIN_ROLE") ? getenv("TOVIX_NET_JOIN_ROLE") : "plain";
    MakeWorld();
    // The announcing peer is also the quiet one; the plain role leaves all three flags false.
    bool announce = role == "announce", answer = role == "answer", quiet = role == "announce";
    CallProbe("SetRole", {&announce, &answer, &quiet});
    int portNumber = std::atoi(port);
    ASSERT_EQ(0, CallProbeValue<int>("Join", {&portNumber}));
    // Each role waits for the last thing it should see: the third peer for the direct call, the
    // second for having met the third, and a plain one for its own instantiation.
    const char* awaited = role == "announce" ? "direct" : (role == "answer" ? "met" : "spawned");
    // The result is not checked. After a timeout the log is still printed, and the parent's
    // comparison shows which entry is lacking.
    Pump([&] { return CallProbeText("SessionLog", {}).find(awaited) != std::string::npos; }, 10000);
    Pump([] { return false; }, 1000); // the others hear the rest
    // The parent depends on this form: the prefix, then the whole log on one line ended by a
    // newline. It is flushed before the disconnect so that the text is already in the pipe.
    std::printf("CHILD LOG %s\n", CallProbeText("SessionLog", {}).c_str());
    std::fflush(stdout);
    manager->Disconnect(200, true);
}

// The send interval is the rate's inverse: a rate that is not a number or is
// A reserve larger than a player can ever be granted is refused and the old
// one kept: int.MaxValue had the next allocation ask for 43 million batches.
TEST_F(NetworkingBindings, AViewIDReserveNoPlayerCanBeGrantedIsRefused)
{
    const std::string tooMany = "System.ArgumentOutOfRangeException: Network.minimumAllocatableViewIDs: ";
    const struct
    {
        // The limit itself is allowed: 51200 passes and 51201 is the first value refused.
        int minimum;
        std::string expected;
    } cases[] = {
        {100, "ok | 100"},
        {51200, "ok | 51200"},
        {51201, tooMany + "51201 is more than 51200"},
        {2147483647, tooMany + "2147483647 is more than 51200"},
    };
    for (const auto& c : cases)
    {
        // Each row starts from 100, so a refused value such as 51201 must leave 100 behind, while
        // an accepted 51200 must be found in the manager.
        manager->SetMinimumAllocatableViewIDs(100);
        int minimum = c.minimum;
        const std::string answer = CallProbeText("SetMinimumViewIDs", {&minimum});
        // Only the start of the answer is compared, which allows further text after the expected
        // part.
        EXPECT_EQ(0u, answer.find(c.expected)) << c.minimum << ": " << answer;
        EXPECT_EQ(c.expected.find("ok") == 0 ? c.minimum : 100, manager->GetMinimumAllocatableViewIDs()) << c.minimum;
    }
}

// A port is 16 bits and a server's connections are bounded by the
// transport: a larger value named another port or count without a word.
TEST_F(NetworkingBindings, PortsAndConnectionCountsOutsideTheTransportAreRefused)
{
    const std::string answer = CallProbeText("PortsOutOfRange", {});
    std::vector<std::string> rows;
    // Splits the answer at its newlines. Running up to and including size() keeps the last piece,
    // which has no newline after it: for \"a\\nb\" the pieces start at 0 and 2, and the next
    // start, 4, ends the loop.
    for (size_t start = 0; start <= answer.size();)
    {
        const size_t end = std::min(answer.find('\n', start), answer.size());
        rows.push_back(answer.substr(start, end - start));
        start = end + 1;
    }
    ASSERT_EQ(11u, rows.size()) << answer;
    EXPECT_EQ("ok 65535", rows[0]);
    EXPECT_EQ("ok 65535", rows[1]);
    for (size_t i = 2; i < rows.size(); ++i)
    {
        EXPECT_EQ(0u, rows[i].find("System.ArgumentOutOfRangeException: ")) << rows[i];
        // Rows 2 to 7 are ports and must end in the 6 characters \" 65535\", the value accepted
        // before them. Searching from the right and comparing the position with size minus 6 makes
        // this a test of the ending; the last three rows need the exception alone.
        if (i < 8)
        {
            EXPECT_EQ(rows[i].size() - 6, rows[i].rfind(" 65535")) << "a refused port keeps the one before: " << rows[i];
        }
    }
}

// infinite is refused and the old rate kept; finite rates still go through.
TEST_F(NetworkingBindings, SendRatesThatAreNotFiniteAreRefused)
{
    // The number after the bar is the rate read back, here the 15 that was set before the call.
    const char* const notFinite = "System.ArgumentException: Network.sendRate: the value must be finite (not NaN or infinite) | 15";
    const struct
    {
        const char* row;
        const char* expected;
    } cases[] = {
        {"NaN", notFinite},
        {"-inf", notFinite},
        {"30", "ok | 30"},
    };
    for (const auto& c : cases)
    {
        // Set again for every row, so that a refusal is measured against 15 and not against what
        // an earlier row stored.
        manager->SetSendRate(15);
        EXPECT_EQ(c.expected, CallProbeText("SetSendRate", {ManagedString(c.row)})) << c.row;
    }
}
