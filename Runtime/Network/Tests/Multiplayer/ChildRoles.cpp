// The roles a child peer plays (MultiplayerTestSupport.h): skipped unless the
// test binary was started as a child. Each prints "CHILD ..." lines.
#include "Runtime/Network/Tests/Multiplayer/MultiplayerTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/Transport/MessageIdentifiers.h"
#include "Runtime/Network/Transport/RakPeerInterface.h"
#include "Tests/Support/LogMessageCapture.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace
{
// Reads a setting from the environment under a common prefix: "PORT" looks up TOVIX_NET_PORT. The
// fallback applies only when the variable is unset; one set to nothing yields an empty string.
std::string Setting(const char* name, const char* fallback = "")
{
    const char* value = getenv((std::string("TOVIX_NET_") + name).c_str());
    return value ? value : fallback;
}

// Here an empty value counts as unset too. Text that is not a number becomes 0 through atoi, not
// the fallback.
int IntSetting(const char* name, int fallback)
{
    const std::string value = Setting(name);
    return value.empty() ? fallback : std::atoi(value.c_str());
}

// Flushed line by line because stdout is normally buffered when it goes to a pipe, and a parent
// waiting for a line would not see it in time.
void Say(const std::string& line)
{
    std::printf("CHILD %s\n", line.c_str());
    std::fflush(stdout);
}

// Prints the events recorded since the last call.
void ReportEvents(size_t& reported)
{
    // The caller keeps the index, so nothing is printed twice: with reported at 2 and five events,
    // entries 2 to 4 are printed and it becomes 5. This relies on the event list only growing.
    const std::vector<net_test::Event>& events = net_test::Events();
    for (; reported < events.size(); ++reported)
        Say("EVENT " + events[reported].message + " " + std::to_string(events[reported].argument));
}

// Puts a time stamp ahead of the real message id: one byte of ID_TIMESTAMP, eight bytes of time,
// then the id as the tenth byte. RakNet expects this order at the start of a stamped message.
void SendStamped(NetworkManager& manager, unsigned char id)
{
    RakNet::BitStream message;
    message.Write(uint8_t(ID_TIMESTAMP));
    message.Write(uint64_t(RakNet::GetTime()));
    message.Write(uint8_t(id));
    manager.GetPeer()->Send(&message, HIGH_PRIORITY, RELIABLE_ORDERED, 0,
                            manager.GetSystemAddressFromIndex(0), false);
}

// Calls by name that a child logs: mode then value in the parameters.
void LogTestCall(RPCParameters* parameters)
{
    // The length arrives in bits and is rounded up to whole bytes: the 40 bits that RunClient
    // writes give 5, and 33 bits would as well.
    RakNet::BitStream in(parameters->input, (parameters->numberOfBitsOfData + 7) / 8);
    uint8_t mode = 0;
    uint32_t value = 0;
    // Must be read even though it is not printed, since the value lies behind it. Both reads
    // mirror the order in which RunClient writes them.
    in.Read(mode);
    in.Read(value);
    // The count of OnConnectedToServer events shows whether the call ran before or after the
    // scripts were told of the connection.
    Say("RPC " + std::to_string(value) + " connected=" + std::to_string(net_test::CountEvents("OnConnectedToServer")));
}

// An empty path counts as missing, so a wait on an unset LEAVE_FILE simply runs to its time limit.
bool FileExists(const std::string& path)
{
    return !path.empty() && access(path.c_str(), F_OK) == 0;
}

// Connects to the server on PORT, reports the outcome, plays the script named by ACTION and then
// stays until told to leave. Events are printed from inside the pump conditions, so they appear in
// the output while the role is still waiting.
void RunClient()
{
    RakNet::SetClockSkewForTests(IntSetting("SKEW_MS", 0));
    NetworkManager& manager = net_test::StartNetworkWorld();
    const std::string action = Setting("ACTION");
    const int port = IntSetting("PORT", 0);
    const std::string password = Setting("PASSWORD");
    size_t reported = 0;
    // Registered before connecting, so that a call arriving together with the connection already
    // finds its handler.
    manager.RegisterRPC("TestCall", &LogTestCall);
    if (IntSetting("SECURE", 0))
        manager.InitializeSecurity();
    const int code = manager.Connect("127.0.0.1", port, 0, password);
    Say("CONNECT " + std::to_string(code));
    const bool connected = net_test::PumpUntil(
        [&] {
            ReportEvents(reported);
            return manager.IsClient() || net_test::CountEvents("OnFailedToConnect") > 0;
        },
        IntSetting("CONNECT_MS", 8000));
    // The wait above also ends on a failed attempt, so its result alone does not mean there is a
    // connection.
    if (connected && manager.IsClient())
    {
        Say("PLAYER " + std::to_string(manager.GetPlayerID()));
        Say(std::string("SEALED ") + (manager.GetPeer()->IsConnectionSealed(manager.GetSystemAddressFromIndex(0)) ? "1" : "0"));
        int available = 0;
        // Adds up the view IDs left over all batches; batches of 50 and 30 would print 80.
        for (const NetworkViewIDAllocator::AvailableBatch& batch : manager.GetViewIDAllocator().GetAvailableBatches())
            available += int(batch.count);
        Say("AVAILABLE " + std::to_string(available));
        if (action == "burst")
        {
            // Three one-byte messages go out back to back, with no pumping in between.
            for (int i = 0; i < 3; ++i)
            {
                RakNet::BitStream message;
                message.Write(uint8_t(200));
                manager.GetPeer()->Send(&message, HIGH_PRIORITY, RELIABLE_ORDERED, 0,
                                        manager.GetSystemAddressFromIndex(0), false);
            }
        }
        else if (action == "connect-twice")
            Say("SECOND " + std::to_string(manager.Connect("127.0.0.1", port, password)));
        else if (action == "call")
        {
            // Each call waits for its go file: CALL_FILE0, CALL_FILE1, ...
            for (int i = 0; !Setting(("CALL_FILE" + std::to_string(i)).c_str()).empty(); ++i)
            {
                const std::string go = Setting(("CALL_FILE" + std::to_string(i)).c_str());
                // The result is ignored: if the go file has not appeared after eight seconds, the
                // call is made anyway.
                net_test::PumpUntil([&] { ReportEvents(reported); return FileExists(go); }, 8000);
                const int mode = IntSetting(("CALL_MODE" + std::to_string(i)).c_str(), 0);
                RakNet::BitStream parameters;
                // The mode travels inside the parameters as well as being passed to PerformRPC;
                // the handler skips over this copy.
                parameters.Write(uint8_t(mode));
                parameters.Write(uint32_t(IntSetting(("CALL_VALUE" + std::to_string(i)).c_str(), 0)));
                manager.PerformRPC("TestCall", mode, parameters, NetworkViewID(), 0);
                Say("CALLED " + std::to_string(i));
            }
        }
        else if (action == "stamp")
        {
            net_test::PumpFor(1500);
            for (int i = 0; i < 5; ++i)
            {
                SendStamped(manager, 200);
                net_test::PumpFor(100);
            }
        }
    }
    // Stays its time, or until the test creates the leave file.
    const std::string leaveFile = Setting("LEAVE_FILE");
    // Reached after a failed connection too. With neither STAY_MS nor LEAVE_FILE set, the time
    // limit is zero.
    net_test::PumpUntil(
        [&] {
            ReportEvents(reported);
            return FileExists(leaveFile);
        },
        IntSetting("STAY_MS", 0));
    // Catches events recorded after the last check inside the pump, before disconnecting.
    ReportEvents(reported);
    manager.Disconnect(200, true);
    Say("DONE");
    net_test::StopNetworkWorld();
}

// Holds a scene view (scene ID 1) observing its transform and counts the
// states that arrive in a window after the first.
void RunStateClient()
{
    NetworkManager& manager = net_test::StartNetworkWorld();
    SetIsWorldPlaying(true);
    size_t reported = 0;
    // The view exists before the first state can arrive.
    Tovix::GameObject& go = CreateGameObject("Synced", "Transform", "NetworkView", nullptr);
    NetworkView& view = *static_cast<NetworkView*>(go.QueryComponentExactTypeImplementation(ClassID(NetworkView)));
    view.SetStateSynchronization(IntSetting("SYNC", 2));
    // Switching the view off and on makes it go through enabling again, now with the chosen
    // synchronization mode in place.
    view.SetEnabled(false);
    view.SetEnabled(true);
    NetworkViewID id;
    // Must agree with the "SceneID: 1" in the log text counted below.
    id.SetSceneID(1);
    view.SetViewID(id);
    // Arriving states are counted through the log, so the level is raised and the capture started
    // before connecting; otherwise the first ones could be missed.
    manager.SetDebugLevel(2);
    LogMessageCapture log;
    if (IntSetting("SECURE", 0))
        manager.InitializeSecurity();
    Say("CONNECT " + std::to_string(manager.Connect("127.0.0.1", IntSetting("PORT", 0), 0, Setting("PASSWORD"))));
    if (!net_test::PumpUntil([&] { return manager.IsClient(); }, 8000))
    {
        ReportEvents(reported);
        Say("DONE");
        return;
    }
    Say("READY");
    const char* kReceived = "Received state update for view ID SceneID: 1";
    const bool first = net_test::PumpUntil([&] { return log.CountContaining(kReceived) > 0; }, 5000);
    // Prints 1 only if a state was logged within five seconds and the view itself also reports
    // having its initial state.
    Say(std::string("INITIAL ") + (first && view.HasReceivedInitialState() ? "1" : "0"));
    // States up to this point are left out of the result: with 1 logged here and 21 after the
    // window, the line reads STATES 20.
    const int atStart = log.CountContaining(kReceived);
    net_test::PumpFor(IntSetting("WINDOW_MS", 2000));
    Say("STATES " + std::to_string(log.CountContaining(kReceived) - atStart));
    // The conversion drops the fraction, so a position of 2.9 is printed as 2.
    Say("X " + std::to_string(int(go.GetTransform().GetLocalPosition().x)));
    manager.SetDebugLevel(0);
    manager.Disconnect(200, true);
    Say("DONE");
    net_test::StopNetworkWorld();
}
// A server that uses NAT punch-through through the facilitator on FACILITATOR.
void RunNatServer()
{
    NetworkManager& manager = net_test::StartNetworkWorld();
    SystemAddress facilitator(0u, uint16_t(IntSetting("FACILITATOR", 0)));
    facilitator.SetBinaryAddress("127.0.0.1");
    // The getter hands out a reference, and the address is stored through it before
    // InitializeServer starts the server with NAT in use.
    manager.GetFacilitatorAddress(false) = facilitator;
    LogMessageCapture log;
    Say("INIT " + std::to_string(manager.InitializeServer(4, 0, true)));
    Say("GUID " + manager.GetGUID());
    size_t reported = 0;
    bool facilitated = false;
    size_t logged = 0;
    // The condition never becomes true, so the pump lasts the full STAY_MS and serves only to
    // report events, the facilitator connection and log lines as they come.
    net_test::PumpUntil(
        [&] {
            ReportEvents(reported);
            // The flag keeps the line to a single appearance, although the connection is checked
            // on each pass.
            if (!facilitated && manager.GetPeer()->IsConnected(facilitator))
            {
                facilitated = true;
                Say("FACILITATED");
            }
            // The capture returns its messages from the start each time; the logged index picks
            // out those not examined yet.
            const std::vector<std::string> messages = log.Messages();
            for (; logged < messages.size(); ++logged)
                if (messages[logged].find("NAT punchthrough") != std::string::npos)
                    Say("LOGGED " + messages[logged]);
            return false;
        },
        IntSetting("STAY_MS", 0));
    manager.Disconnect(200, true);
    Say("DONE");
    net_test::StopNetworkWorld();
}

// A client that reaches the server on PORT through the relay proxy on PROXY.
void RunProxyClient()
{
    NetworkManager& manager = net_test::StartNetworkWorld();
    SystemAddress proxy(0u, uint16_t(IntSetting("PROXY", 0)));
    proxy.SetBinaryAddress("127.0.0.1");
    // Address and switch are both set before Connect, so the attempt already goes by way of the
    // proxy.
    manager.GetProxyAddress() = proxy;
    manager.SetUseProxy(true);
    Say("CONNECT " + std::to_string(manager.Connect("127.0.0.1", IntSetting("PORT", 0), 0, "")));
    size_t reported = 0;
    if (net_test::PumpUntil([&] { ReportEvents(reported); return manager.IsClient(); }, 8000))
    {
        Say("PLAYER " + std::to_string(manager.GetPlayerID()));
        // Prints the address this peer holds for its server, so the parent can compare it with the
        // proxy's.
        Say("SERVER " + manager.GetSystemAddressFromIndex(0).ToString());
    }
    net_test::PumpUntil([&] { ReportEvents(reported); return false; }, IntSetting("STAY_MS", 0));
    manager.Disconnect(200, true);
    Say("DONE");
    net_test::StopNetworkWorld();
}
} // namespace

// Entry point of a child process: the parent picks the role through the environment, and an
// ordinary run of the binary has none and skips. An unknown role fails, so a misspelt name cannot
// pass as a quiet success.
TEST(NetworkChildRole, Run)
{
    const std::string role = Setting("ROLE");
    if (role.empty())
    {
        GTEST_SKIP() << "runs only as a child peer of another test";
    }
    if (role == "client")
        RunClient();
    else if (role == "state-client")
        RunStateClient();
    else if (role == "nat-server")
        RunNatServer();
    else if (role == "proxy-client")
        RunProxyClient();
    else
    {
        FAIL() << "unknown role " << role;
    }
}
