/*
 * Runs a networking test world in this process and starts the test binary again for the remote
 * peers. StartNetworkWorld installs a network manager and a listener object whose handler, Record,
 * appends to one shared event list; StopNetworkWorld takes both down and clears the list and the
 * hook. Traffic moves while PumpUntil loops over the managers' updates, and PumpFor and
 * PumpUntilChildLine are built on that loop. ChildPeer passes its settings through the environment
 * and collects the child's output from a non-blocking pipe. The manager pointer, the listener ID
 * and the events are static, so one world exists at a time.
 */
#include "Runtime/Network/Tests/Multiplayer/MultiplayerTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Network/Transport/RakPeerInterface.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace net_test
{
// A class with no message handlers: nothing of its own answers the recorded messages.
static const int kListenerClassID = ClassID(WorldParticleCollider);
// An instance ID, not a pointer: StopNetworkWorld looks the object up again and skips the
// destruction when a test has already destroyed it.
static int sListener = 0;
static NetworkManager* sManager = nullptr;

std::vector<Event>& Events()
{
    static std::vector<Event> events;
    return events;
}

std::function<void(const Event&)>& EventHook()
{
    static std::function<void(const Event&)> hook;
    return hook;
}

int CountEvents(const std::string& message)
{
    int count = 0;
    for (const Event& event : Events())
        count += event.message == message ? 1 : 0;
    return count;
}

int FirstArgument(const std::string& message)
{
    for (const Event& event : Events())
        if (event.message == message)
            return event.argument;
    return -999;
}

// Stores the event before calling the hook, so a hook that counts events already sees the current
// one. The hook gets a reference into the vector, which stops being valid if the hook clears or
// extends the list. A message without an int parameter is recorded with argument 0.
static void Record(void*, int messageID, MessageData& data)
{
    const int argument = data.type == kIntParameter ? int(data.data) : 0;
    Events().push_back({Tovix::GameObject::GetMessageHandler().MessageIDToName(messageID), argument});
    if (EventHook())
        EventHook()(Events().back());
}

// Only messages listed here reach Events(); for another name CountEvents stays 0 and FirstArgument
// gives -999.
static const MessageIdentifier* const kRecorded[] = {
    &kServerInitialized,      &kPlayerConnected,         &kConnectedToServer,
    &kPlayerDisconnected,     &kDisconnectedFromServer,  &kConnectionAttemptFailed,
    &kMasterServerEvent,      &kMasterServerConnectionAttemptFailed, &kDisconnectedFromMasterServer};

SystemAddress Address(const char* text)
{
    SystemAddress address(0u, 0);
    address.SetBinaryAddress(text);
    return address;
}

// Copies the bytes into a packet of its own, so the caller's vector need not outlive the call. The
// update that follows lets the manager handle the packet before this returns, and tests can check
// the result at once.
void DeliverBytes(const std::vector<unsigned char>& bytes, const SystemAddress& from)
{
    Packet* packet = new Packet;
    packet->systemAddress = from;
    packet->length = unsigned(bytes.size());
    packet->bitSize = packet->length * 8;
    packet->data = new unsigned char[bytes.size()];
    std::memcpy(packet->data, bytes.data(), bytes.size());
    GetNetworkManager().GetPeer()->InjectPacket(packet);
    GetNetworkManager().NetworkUpdate();
}

void Deliver(const RakNet::BitStream& stream, const SystemAddress& from)
{
    // Whole bytes are delivered: a stream of 10 bits goes out as 2 bytes, and the packet then says
    // 16 bits, padding included.
    DeliverBytes(std::vector<unsigned char>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed()), from);
}

NetworkManager& StartNetworkWorld()
{
    StartObjectModelWithMessagesForTests([] {
        for (const MessageIdentifier* message : kRecorded)
            Tovix::GameObject::RegisterMessageHandler(kListenerClassID, *message, &Record,
                                                      message->parameterClassId == 0 ? kNoParameter : kIntParameter);
    });
    // The manager is reset and awake before it goes into the context slot, so code that fetches it
    // from there gets one that is ready.
    sManager = static_cast<NetworkManager*>(Object::Produce(ClassID(NetworkManager), 0, kMemBaseObject, kCreateObjectDefault));
    sManager->Reset();
    sManager->AwakeFromLoad(kDefaultAwakeFromLoad);
    SetManagerPtrInContext(ManagerContext::kNetworkManager, sManager);
    Tovix::GameObject& go = CreateGameObject("Listener", "Transform", nullptr);
    go.AddComponentInternal(
        static_cast<Tovix::Component*>(Object::Produce(kListenerClassID, 0, kMemBaseObject, kCreateObjectDefault)));
    sListener = go.GetInstanceID();
    // Drops whatever the set-up itself caused to be recorded; a test starts from an empty list.
    Events().clear();
    return *sManager;
}

// The order matters: the disconnect runs while the manager is still in its slot and the listener
// still exists, and the slot is emptied before all objects are destroyed, so it is not left
// pointing at a dead manager. With no world started, the disconnect is skipped.
void StopNetworkWorld()
{
    if (sManager)
        sManager->Disconnect(0, true);
    if (Tovix::GameObject* go = PPtr<Tovix::GameObject>(sListener))
        DestroyObjectHighLevel(go);
    SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
    DestroyAllObjectsForTests();
    sManager = nullptr;
    Events().clear();
    // A hook usually captures locals of the test that set it, so it must not survive into the next
    // one.
    EventHook() = nullptr;
}

// Updates at least once, even with a limit of 0. The condition is tested before the clock, so one
// that comes true in the last round still counts as held.
bool PumpUntil(const std::function<bool()>& condition, int milliseconds, const std::function<void()>& everyFrame)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;)
    {
        // As the player loop does: the network manager, then the master server.
        for (int slot : {int(ManagerContext::kNetworkManager), int(ManagerContext::kMasterServerInterface)})
            if (Object* manager = GetManagerPtrFromContext(slot))
                static_cast<GameManager*>(manager)->NetworkUpdate();
        if (everyFrame)
            everyFrame();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void PumpFor(int milliseconds)
{
    // The condition never holds, so this runs for the whole time; use it to give an unwanted
    // message the chance to arrive.
    PumpUntil([] { return false; }, milliseconds);
}

ChildPeer::ChildPeer(const std::string& role, const std::map<std::string, std::string>& settings)
{
    int pipeFds[2];
    // When no pipe can be made, the pid and the descriptor stay -1: the object then has no lines
    // and Wait gives -1. Close-on-exec keeps both ends out of every spawned child; the copy made
    // onto descriptor 1 does not inherit that flag.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return;
    // The parent's own role settings and its GTEST_ variables are left out, since a filter or
    // shard setting could keep the child from running its role. A role "client" with PORT 5000
    // becomes TOVIX_NET_ROLE=client and TOVIX_NET_PORT=5000.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "TOVIX_NET_", 10) != 0 && std::strncmp(*entry, "GTEST_", 6) != 0)
            environment.push_back(*entry);
    environment.push_back("TOVIX_NET_ROLE=" + role);
    for (const auto& setting : settings)
        environment.push_back("TOVIX_NET_" + setting.first + "=" + setting.second);
    // These pointers lead into the strings of the vector above, which must not change again before
    // the spawn. The list has to end with a null pointer.
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(&entry[0]);
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=NetworkChildRole.Run";
    std::string self = "/proc/self/exe";
    char* argv[] = {&self[0], &filter[0], nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    pid_t pid = -1;
    if (posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, envp.data()) == 0)
        m_Pid = pid;
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, the child holds the last one, and reading reports the
    // end once the child is gone.
    close(pipeFds[1]);
    m_Output = pipeFds[0];
    fcntl(m_Output, F_SETFL, fcntl(m_Output, F_GETFL) | O_NONBLOCK);
}

ChildPeer::~ChildPeer()
{
    if (m_Pid > 0 && Wait(0) == -1)
    {
        kill(m_Pid, SIGKILL);
        waitpid(m_Pid, nullptr, 0);
    }
    if (m_Output >= 0)
        close(m_Output);
}

// Reading stops on 0 (the end) as well as on -1 (nothing there yet). Text without a newline waits
// in m_Partial for the next call, and lines without the "CHILD " mark, such as the test
// framework's own, are dropped: "CHILD DONE\n[ OK" adds "DONE" and keeps "[ OK".
void ChildPeer::ReadAvailable()
{
    if (m_Output < 0)
        return;
    char buffer[4096];
    for (;;)
    {
        const ssize_t got = read(m_Output, buffer, sizeof(buffer));
        if (got <= 0)
            break;
        m_Partial.append(buffer, size_t(got));
    }
    size_t newline;
    while ((newline = m_Partial.find('\n')) != std::string::npos)
    {
        const std::string line = m_Partial.substr(0, newline);
        if (line.compare(0, 6, "CHILD ") == 0)
            m_Lines.push_back(line.substr(6));
        m_Partial.erase(0, newline + 1);
    }
}

const std::vector<std::string>& ChildPeer::Lines()
{
    ReadAvailable();
    return m_Lines;
}

bool ChildPeer::HasLine(const std::string& line)
{
    for (const std::string& l : Lines())
        if (l == line)
            return true;
    return false;
}

// An empty result can also mean a line that equals the prefix.
std::string ChildPeer::LineValue(const std::string& prefix)
{
    for (const std::string& l : Lines())
        if (l.compare(0, prefix.size(), prefix) == 0)
            return l.substr(prefix.size());
    return std::string();
}

// Does not update this process's managers, so a child that still needs answers from the server
// here gets none meanwhile. -1 stands for a time-out, an end by signal, or a child already
// collected by an earlier call.
int ChildPeer::Wait(int milliseconds)
{
    if (m_Pid <= 0)
        return -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;)
    {
        int status = 0;
        const pid_t done = waitpid(m_Pid, &status, WNOHANG);
        if (done == m_Pid)
        {
            // Picks up what the child printed between the last read and its end.
            ReadAvailable();
            m_Pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (std::chrono::steady_clock::now() >= end)
            return -1;
        // Keeps the pipe from filling up; a child blocked on its output would never end.
        ReadAvailable();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool PumpUntilChildLine(ChildPeer& child, const std::string& line, int milliseconds)
{
    return PumpUntil([&] { return child.HasLine(line); }, milliseconds);
}
} // namespace net_test
