/*
 * Runs one transport peer as a server or a client, from start-up through the per-frame pump to
 * shutdown. InitializeServer and the Connect overload that takes one address and a listen port
 * call Disconnect first, so a session begins from the values ResetState leaves. NetworkUpdate then
 * takes packets one at a time into m_Packet, offers each to the master-server link, passes the
 * rest to ProcessPacket and ends with SendStates. Results of connecting arrive later as packets,
 * so the return codes here cover only whether an attempt could begin. Group permissions are 32-bit
 * masks, one for the whole peer and two in each player's row.
 */
#include "Runtime/Network/NetworkManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Input/InputQuitRequest.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/MiscCore/GameObjectQueries.h"
#include "Runtime/Misc/MiscCore/PlayerSubsystemHooks.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/MasterServerLink.h"
#include "Runtime/Network/Transport/NatPunchthroughClient.h"
#include "Runtime/Network/NetworkClock.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/ScriptRPC.h"
#include "Runtime/Network/Transport/MessageIdentifiers.h"
#include "Runtime/Network/Transport/RakPeerInterface.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <arpa/inet.h>

#include <cmath>
#include <cstdio>

enum
{
    kDefaultFacilitatorPort = 50005,
    kDefaultConnTesterPort = 10737,
    kDefaultProxyPort = 10746,
    kViewIDBatchSize = 50,
    // Twelve attempts 500 ms apart give an unanswered connection request about 6 seconds (12 * 500
    // = 6000 ms).
    kConnectAttempts = 12,
    kConnectAttemptIntervalMs = 500,
    // Buffered calls one player may leave for later joiners: far above what
    // a game keeps (the spawn and state calls of its objects), far below what
    // would exhaust the host; settable.
    kDefaultRPCBufferCallsPerPlayer = 4096,
    kDefaultRPCBufferBytesPerPlayer = 4 * 1024 * 1024
};

// One bit per group. Group numbers are reduced modulo 32 wherever a mask is tested or changed, so
// this value covers every group.
static const uint32_t kAllGroups = 0xFFFFFFFFu;
static const ProfilerInformation kNetworkUpdateSample("Network.Update", kProfilerNetwork);

MasterServerLink& GetMasterServerLink()
{
    // Constructed on the first call, so the hooks can be filled whatever the order of static
    // initialisation. Both pointers are null until then, which is why callers test them first.
    static MasterServerLink link;
    return link;
}

// The asset map's key: four unsigned words.
template<>
struct SerializeTraits<TovixGUID>
{
    static const char* GetTypeString(const void* = nullptr) { return "GUID"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(TovixGUID& guid, TransferFunction& transfer)
    {
        transfer.Transfer(guid.data[0], "data[0]");
        transfer.Transfer(guid.data[1], "data[1]");
        transfer.Transfer(guid.data[2], "data[2]");
        transfer.Transfer(guid.data[3], "data[3]");
    }
};

NetworkServiceHosts& GetNetworkServiceHosts()
{
    static NetworkServiceHosts hosts;
    return hosts;
}

void ResolveAddress(SystemAddress& address, const std::string& hostName, const char* errorMessage)
{
    // IPv4 0 marks an unset address. The port plays no part in the test and is never changed here,
    // so a default port given at construction survives resolution.
    if (address.binaryAddress != 0)
        return;
    char ip[16];
    if (!hostName.empty() && DomainNameToIP(hostName.c_str(), ip))
    {
        in_addr parsed;
        if (inet_pton(AF_INET, ip, &parsed) == 1)
        {
            address.binaryAddress = parsed.s_addr;
            return;
        }
    }
    ErrorString(errorMessage);
}

// Log functions.
static void NetworkLogV(int minimumLevel, int mode, const Object* context, const char* format, va_list args)
{
    // Logging can happen while no manager exists. The level then counts as 0, so errors and
    // warnings (minimum 0) still pass and informational messages (minimum 1 or 2) are dropped
    // before any formatting is done.
    const NetworkManager* manager = GetNetworkManagerPtr();
    const int level = manager ? manager->GetDebugLevel() : 0;
    if (level < minimumLevel)
        return;
    const std::string text = VFormat(format, args);
    DebugStringToFile(text.c_str(), 0, __FILE__, __LINE__, mode, context ? context->GetInstanceID() : 0);
}

// Errors and warnings always (as errors), informational from level 1, full from 2.
#define TOVIX_NETWORK_LOG_FUNCTION(name, minimumLevel, mode)                  \
    void name(const Object* context, const char* format, ...)               \
    {                                                                        \
        va_list args;                                                        \
        va_start(args, format);                                              \
        NetworkLogV(minimumLevel, mode, context, format, args);              \
        va_end(args);                                                        \
    }
TOVIX_NETWORK_LOG_FUNCTION(NetworkError, 0, kLogModeError)
TOVIX_NETWORK_LOG_FUNCTION(NetworkWarning, 0, kLogModeError)
TOVIX_NETWORK_LOG_FUNCTION(NetworkInfo, 1, kLogModeLog)
TOVIX_NETWORK_LOG_FUNCTION(NetworkLog, 2, kLogModeLog)
#undef TOVIX_NETWORK_LOG_FUNCTION

NetworkManager& GetNetworkManager()
{
    // For callers that know the manager exists; code that may run without one uses the pointer
    // version below and tests it.
    return static_cast<NetworkManager&>(GetManagerFromContext(ManagerContext::kNetworkManager));
}

NetworkManager* GetNetworkManagerPtr()
{
    return static_cast<NetworkManager*>(GetManagerPtrFromContext(ManagerContext::kNetworkManager));
}

// Either object may be absent at quit. The network manager goes first: its Disconnect calls the
// master-server link, and at that point the interface has not yet handled its own quit.
static void NetworkOnApplicationQuitHook()
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->NetworkOnApplicationQuit();
    if (Object* master = GetManagerPtrFromContext(ManagerContext::kMasterServerInterface))
        static_cast<GameManager*>(master)->NetworkOnApplicationQuit();
}

void NetworkManager::InitializeClass()
{
    RakNet::InitializeTransport();
    GetPlayerSubsystemHooks().networkOnApplicationQuit = &NetworkOnApplicationQuitHook;
}

void NetworkManager::CleanupClass()
{
    // Clears the hook only if it is still this one, so a hook installed by someone else in the
    // meantime stays in place.
    if (GetPlayerSubsystemHooks().networkOnApplicationQuit == &NetworkOnApplicationQuitHook)
        GetPlayerSubsystemHooks().networkOnApplicationQuit = nullptr;
}

// The service addresses start as IPv4 0 with their default ports, the form ResolveAddress expects
// for an address still to be looked up. Session state is given its idle values here and again by
// the Disconnect at the end.
NetworkManager::NetworkManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_DebugLevel(0)
    , m_Sendrate(15.0f)
    , m_Peer(RakNetworkFactory::GetRakPeerInterface())
    , m_PeerType(kDisconnected)
    , m_PlayerID(-1)
    , m_HighestPlayerID(0)
    , m_SendingEnabled(0)
    , m_MessageQueueRunning(true)
    , m_Packet(nullptr)
    , m_LevelPrefix(0)
    , m_LastSendTime(-1.0f)
    , m_MaxConnections(0)
    , m_MinimumAllocatableViewIDs(100)
    , m_RPCBufferCallLimit(kDefaultRPCBufferCallsPerPlayer)
    , m_RPCBufferByteLimit(kDefaultRPCBufferBytesPerPlayer)
    , m_UseNat(false)
    , m_NatPunchthrough(new NatPunchthroughClient())
    , m_FacilitatorAddress(0u, kDefaultFacilitatorPort)
    , m_PingingTargets(false)
    , m_PingStartTime(0.0)
    , m_ConnTester(nullptr)
    , m_ConnStatus(-1)
    , m_ConnTesterAddress(0u, kDefaultConnTesterPort)
    , m_ProxyAddress(0u, kDefaultProxyPort)
    , m_UseProxy(false)
    , m_RelayPort(0)
    , m_AwaitingProxyInit(false)
{
    m_PingThread.SetName("TovixNetPing");
    // Remote calls are found by these strings, so peers that play together must register the same
    // names.
    m_Peer->RegisterAsRemoteProcedureCall("__RPCNetworkInstantiate", &NetworkManager::RPCNetworkInstantiate);
    m_Peer->RegisterAsRemoteProcedureCall("__RPCReceiveViewIDBatch", &NetworkManager::RPCReceiveViewIDBatch);
    m_Peer->RegisterAsRemoteProcedureCall("__RPCRequestViewIDBatch", &NetworkManager::RPCRequestViewIDBatch);
    m_Peer->RegisterAsRemoteProcedureCall("__RPCNetworkDestroy", &NetworkManager::RPCNetworkDestroy);
    m_Peer->SetOccasionalPing(true);
    RegisterKnownScriptRPCs(*this);
    // The peer type is already kDisconnected here, so no disconnect message goes out to game
    // objects; the call only settles the peer, its security settings and the session fields.
    Disconnect(0, true);
}

// Order matters. The ping thread is joined first, and the peer is shut down and lets go of the
// plugin before the plugin is deleted, so the peer never keeps a pointer to freed memory.
NetworkManager::~NetworkManager()
{
    m_PingThread.WaitForExit(true); // joins a finished run too
    m_Peer->Shutdown(0);
    m_Peer->DetachPlugin(m_NatPunchthrough);
    delete m_ConnTester;
    delete m_NatPunchthrough;
    RakNetworkFactory::DestroyRakPeerInterface(m_Peer);
    // The buffer holds raw owning pointers, so dropping the list alone would leak the streams.
    for (BufferedRPC& rpc : m_RPCBuffer)
        delete rpc.stream;
    // Only pings that were never started are still queued, and each carries the reference
    // PingWrapper took.
    for (Ping* ping : m_PingQueue)
        ping->Release();
}

// Only these three settings are stored. m_PrefabToAsset is derived from the asset map and is
// rebuilt after loading instead.
template<class TransferFunction>
void NetworkManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DebugLevel, "m_DebugLevel");
    transfer.Transfer(m_Sendrate, "m_Sendrate");
    transfer.Transfer(m_AssetToPrefab, "m_AssetToPrefab", 1);
}

void NetworkManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    RebuildPrefabToAsset();
}

// Inverts the asset map so that a prefab's instance ID leads to its GUID. It has to run after
// every change to m_AssetToPrefab, or GetAssetGUID answers from the old entries.
void NetworkManager::RebuildPrefabToAsset()
{
    m_PrefabToAsset.clear();
    // In GUID order: the first (smallest) GUID of a prefab listed twice wins.
    for (const auto& entry : m_AssetToPrefab)
        m_PrefabToAsset.insert({entry.second.GetInstanceID(), entry.first});
}

void NetworkManager::SetAssetToPrefab(const AssetToPrefab& map)
{
    // GetAssetToPrefab returns a reference to the member, so a caller may hand the same map back;
    // the copy is then skipped and only the inverse is rebuilt.
    if (&map != &m_AssetToPrefab)
        m_AssetToPrefab = map;
    RebuildPrefabToAsset();
}

// On false the output GUID is left untouched, so the caller must test the result before using it.
bool NetworkManager::GetAssetGUID(int prefabInstanceID, TovixGUID& guid) const
{
    std::map<int, TovixGUID>::const_iterator found = m_PrefabToAsset.find(prefabInstanceID);
    if (found == m_PrefabToAsset.end())
        return false;
    guid = found->second;
    return true;
}

// Opens one socket on the given port without naming a local interface. Callers turn a false result
// into their return code -2.
bool NetworkManager::StartPeer(int peers, int listenPort)
{
    SocketDescriptor socket(uint16_t(listenPort), nullptr);
    return m_Peer->Startup((unsigned short)peers, 1, &socket, 1);
}

// The facilitator address must be resolved before this call, because it is handed to the plugin
// and to the peer as it stands.
bool NetworkManager::ConnectFacilitator()
{
    // The punch-through client follows instructions from this address only.
    m_NatPunchthrough->SetFacilitator(m_FacilitatorAddress);
    return ConnectPeer(m_FacilitatorAddress, std::string());
}

// True means only that the attempt has begun; acceptance or refusal arrives later as a packet. The
// text form leaves the port out because it is passed separately, and an empty password becomes
// null with length 0.
bool NetworkManager::ConnectPeer(const SystemAddress& address, const std::string& password)
{
    const std::string ip = address.ToString(false);
    return m_Peer->Connect(ip.c_str(), address.port, password.empty() ? nullptr : password.data(), int(password.size()),
                           0, kConnectAttempts, kConnectAttemptIntervalMs);
}

void NetworkManager::AttachNatPunchthrough(bool attach)
{
    if (attach)
        m_Peer->AttachPlugin(m_NatPunchthrough);
    else
        m_Peer->DetachPlugin(m_NatPunchthrough);
}

int NetworkManager::InitializeServer(int maxConnections, int listenPort, bool useNat)
{
    // Security and the incoming password are kept (false), because a game sets them before it
    // starts the server. Passing true would wipe them here.
    Disconnect(200, false);
    m_MaxConnections = maxConnections;
    // The plugin is attached or detached only on a change, which keeps m_UseNat in step with the
    // peer and avoids attaching it twice.
    if (useNat != m_UseNat)
    {
        m_UseNat = useNat;
        AttachNatPunchthrough(useNat);
    }
    // With maxConnections 8 the peer gets 10 slots but accepts only 8 incoming connections. The
    // two others leave room for outgoing ones, such as those to the facilitator and the proxy
    // below.
    if (!StartPeer(maxConnections + 2, listenPort))
    {
        ErrorString("Failed to initialize network interface. Is the listen port already in use?");
        return -2;
    }
    // The clamp matters because a negative number would wrap in the conversion: -1 would become
    // 65535 allowed connections.
    m_Peer->SetMaximumIncomingConnections((unsigned short)(maxConnections < 0 ? 0 : maxConnections));
    m_PlayerID = 0;
    m_HighestPlayerID = 0;
    // ResetState left this mask at 0; without this line MaySend would refuse every group and no
    // view state would go out.
    m_SendingEnabled = kAllGroups;
    // The allocator is emptied before it is fed, so no ID range of an earlier session survives.
    // The server grants itself its first batch directly, as player 0, with no request over the
    // network.
    m_ViewIDAllocator.Clear(kViewIDBatchSize, m_MinimumAllocatableViewIDs, 0, -1);
    m_ViewIDAllocator.FeedAvailableBatchOnServer(m_ViewIDAllocator.AllocateBatch(0));
    m_PeerType = kServer;
    NetworkInfo(nullptr, "Running as server. Player ID is 0.");

    // From here on the server is running. A refused connect to the facilitator or the proxy is
    // logged, but the result stays 0 and the server is not taken down.
    if (m_UseNat && !m_Peer->IsConnected(m_FacilitatorAddress))
    {
        ResolveFacilitatorAddress();
        if (!ConnectFacilitator())
            ErrorString("Failed to connect to NAT facilitator\n");
    }
    // Without a proxy the server is ready now and says so. With one, kServerInitialized is not
    // sent from here, since the proxy has only just been asked for a connection.
    if (!m_UseProxy)
    {
        SendToAllNetworkViews(kServerInitialized, m_PlayerID);
        return 0;
    }
    ResolveProxyAddress();
    if (!ConnectPeer(m_ProxyAddress, m_ProxyPassword))
        ErrorString(Format("Failed to connect to proxy server at %s.", m_ProxyAddress.ToString().c_str()).c_str());
    return 0;
}

// With several addresses nothing is connected here: each is pinged, and NetworkUpdate reports a
// failure if the pinging flag is still set 6 seconds later. A list of one goes straight to the
// single-address overload.
int NetworkManager::Connect(const std::vector<std::string>& addresses, int remotePort, int listenPort,
                            const std::string& password)
{
    if (addresses.empty())
    {
        ErrorString("Empty host IP list given in Connect\n");
        return -4;
    }
    if (addresses.size() == 1)
        return Connect(addresses[0], remotePort, listenPort, password);
    // A ping carries no password, so it is kept in m_ServerPassword until a connection is made.
    if (!password.empty())
        m_ServerPassword = password;
    for (const std::string& address : addresses)
    {
        if (address.empty())
            continue;
        // The peer is started at most once, for the first non-empty address; later rounds find it
        // active. A peer that was already active is used as it is, with no Disconnect before it.
        if (!m_Peer->IsActive() && !StartPeer(2, listenPort))
        {
            ErrorString("Failed to initialize network connection before connecting.");
            return -2;
        }
        m_Peer->Ping(address.c_str(), (unsigned short)remotePort, false, 0);
        m_PingingTargets = true;
        // Restarted for each address, so the 6 seconds count from the last ping sent.
        m_PingStartTime = NetworkWallClockSeconds();
    }
    return 0;
}

int NetworkManager::Connect(const std::string& address, int remotePort, int listenPort, const std::string& password)
{
    // A client seals its session when its security layer was initialised
    // before the call: the reset below would otherwise undo it at once.
    const bool secured = m_Peer->IsSecurityRequested();
    Disconnect(200, true);
    if (secured)
        m_Peer->InitializeSecurity(nullptr, nullptr);
    if (!StartPeer(2, listenPort))
    {
        ErrorString("Failed to initialize network connection before connecting.");
        return -2;
    }
    return Connect(address, remotePort, password);
}

// Needs a peer that is already started; the overload above sees to that. It returns -2 when the
// proxy connect is refused and -3 when the direct one is. On 0 the request is under way, and
// neither the peer type nor the player ID has been set here.
int NetworkManager::Connect(const std::string& address, int remotePort, const std::string& password)
{
    if (m_UseNat)
    {
        m_UseNat = false;
        AttachNatPunchthrough(false);
    }
    // The peer connects to the proxy in place of the server, so the real destination and its
    // password are kept in m_ServerAddress and m_ServerPassword. The direct path passes the
    // password to the peer at once and does not store it.
    if (m_UseProxy)
    {
        ResolveProxyAddress();
        if (!ConnectPeer(m_ProxyAddress, m_ProxyPassword))
        {
            ErrorString(Format("Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str()).c_str());
            return -2;
        }
        NetworkInfo(nullptr, "Sent connect request to proxy at %s\n", m_ProxyAddress.ToString().c_str());
        // A port written after the address ("host:port") wins over remotePort.
        m_ServerAddress = SystemAddress(0u, (uint16_t)remotePort);
        m_ServerAddress.SetBinaryAddress(address.c_str());
        if (!password.empty())
            m_ServerPassword = password;
    }
    else if (!m_Peer->Connect(address.c_str(), (unsigned short)remotePort, password.empty() ? nullptr : password.data(),
                              int(password.size()), 0, kConnectAttempts, kConnectAttemptIntervalMs))
    {
        ErrorString("Failed to connect. This is caused by an incorrect parameters, internal error or too many existing connections.");
        return -3;
    }
    NetworkInfo(nullptr, "Running as client. No player ID set yet.");
    return 0;
}

// The order of steps counts. The master-server hook runs while the peer is still up, then the peer
// shuts down, then game objects are told, and only then is the state reset, so a handler of the
// message still sees the old peer type and player table.
void NetworkManager::Disconnect(int timeoutMilliseconds, bool resetSecurity)
{
    if (GetMasterServerLink().disconnect)
        GetMasterServerLink().disconnect();
    // A negative timeout is taken as 0; converted to unsigned as it stands, -1 would become a wait
    // of over four billion milliseconds.
    m_Peer->Shutdown(unsigned(timeoutMilliseconds < 0 ? 0 : timeoutMilliseconds), 0, LOW_PRIORITY);
    // Calls made with no session running, such as the one in the constructor, send nothing.
    if (m_PeerType == kServer || m_PeerType == kClient)
        SendToAllNetworkViews(kDisconnectedFromServer, 19);
    if (resetSecurity)
    {
        m_Peer->DisableSecurity();
        m_Peer->SetIncomingPassword(nullptr, 0);
    }
    ResetState();
}

// Clears what belongs to one session. The connection limit, the NAT and proxy settings, the
// service addresses and the RPC buffer limits are not touched and carry over to the next one.
void NetworkManager::ResetState()
{
    m_Players.clear();
    m_PeerType = kDisconnected;
    m_MessageQueueRunning = true;
    m_SendingEnabled = 0;
    m_LevelPrefix = 0;
    for (BufferedRPC& rpc : m_RPCBuffer)
        delete rpc.stream;
    m_RPCBuffer.clear();
    m_ServerAddress = UNASSIGNED_SYSTEM_ADDRESS;
    m_ServerPassword.clear();
    m_HighestPlayerID = 0;
    m_PlayerID = -1;
    m_LastSendTime = -1.0f;
    m_PingingTargets = false;
    m_UsedInitIndices.clear();
    // Goes together with the buffer: counts left behind would charge players of the next session
    // for calls that no longer exist.
    m_RPCBufferUsage.clear();
    m_BatchRequestsRefused.clear();
    m_AwaitingProxyInit = false;
    // Views outlive the session, so their per-player initial-state marks and their owner must be
    // cleared, or a new player given an old index would look already initialised.
    for (NetworkViewNode* node = m_AllSources.front(); node != m_AllSources.end(); node = node->GetNext())
        node->GetData()->ClearInitStateAndOwner();
}

void NetworkManager::CloseConnection(int player, bool sendDisconnectionNotification)
{
    const PlayerTable* row = GetPlayerEntry(player);
    if (row == nullptr)
    {
        ErrorString("Couldn't close connection because the player is not connected.");
        return;
    }
    // Only asks the peer to close the connection. The player's row is not removed here, so the
    // player is still listed when this returns.
    m_Peer->CloseConnection(row->playerAddress, sendDisconnectionNotification, 0, LOW_PRIORITY);
}

// Hands out the lowest free index and marks it used. With the flags {true, false, true} it returns
// 1; with three used flags it returns 3 and the vector grows to four.
int NetworkManager::GetValidInitIndex()
{
    for (size_t i = 0; i < m_UsedInitIndices.size(); ++i)
    {
        if (m_UsedInitIndices[i])
            continue;
        m_UsedInitIndices[i] = true;
        for (NetworkViewNode* node = m_AllSources.front(); node != m_AllSources.end(); node = node->GetNext())
        {
            // A reused index may still carry the initial-state mark of the player who had it
            // before, so it is cleared on every view. An index added at the end has no earlier
            // holder and needs only the scope set.
            node->GetData()->SetInitState(unsigned(i), false);
            node->GetData()->SetScope(unsigned(i), true);
        }
        return int(i);
    }
    const size_t index = m_UsedInitIndices.size();
    m_UsedInitIndices.push_back(true);
    for (NetworkViewNode* node = m_AllSources.front(); node != m_AllSources.end(); node = node->GetNext())
        node->GetData()->SetScope(unsigned(index), true);
    return int(index);
}

// Called once a frame on the main thread. The time-out, the connection test and the ping queue are
// served even when the message queue is stopped; only the reading of packets waits.
void NetworkManager::NetworkUpdate()
{
    profiler_begin(&kNetworkUpdateSample, nullptr);
    m_Packet = nullptr;
    if (m_MessageQueueRunning)
        m_Packet = m_Peer->ReceiveIgnoreRPC();

    // Elapsed time is cut to whole seconds, so 5.9 counts as 5 and the time-out falls at 6. The
    // flag is cleared before the message is sent, so the failure is reported once and a handler
    // that starts pinging again is not undone.
    if (m_PingingTargets && std::floor(NetworkWallClockSeconds() - m_PingStartTime) >= 6.0)
    {
        m_PingingTargets = false;
        NetworkError(nullptr, "Unable to connect internally to NAT target(s), no response.");
        SendToAllNetworkViews(kConnectionAttemptFailed, -5);
    }
    if (m_ConnTester)
        m_ConnStatus = m_ConnTester->Update();
    // At most one waiting ping is started per update, in the order they were queued, and only once
    // the thread has finished the one before.
    if (!m_PingQueue.empty() && !m_PingThread.IsRunning())
    {
        Ping* ping = m_PingQueue.front();
        m_PingQueue.pop_front();
        StartPingThread(ping);
    }

    while (m_Packet)
    {
        unsigned char id = m_Packet->data[0];
        // A timestamped packet has the marker in byte 0 and the time in bytes 1 to 8, so the real
        // message ID is byte 9 and at least 10 bytes are needed. A shorter packet keeps the marker
        // as its ID.
        if (id == ID_TIMESTAMP && m_Packet->length >= 10)
            id = m_Packet->data[9];
        MasterServerLink& master = GetMasterServerLink();
        if (!(master.handlePacket && master.handlePacket(*m_Packet)))
            ProcessPacket(id);
        // The packet is freed here whoever handled it, so handlers must copy any data they want to
        // keep beyond their own call.
        m_Peer->DeallocatePacket(m_Packet);
        m_Packet = nullptr;
        // A handler may have stopped the queue. Testing before the next receive leaves the
        // remaining packets inside the peer until it runs again, so none is taken out and lost.
        if (!m_MessageQueueRunning)
            break;
        m_Packet = m_Peer->ReceiveIgnoreRPC();
    }
    m_Packet = nullptr;

    // Tested after the loop because handling a packet may have shut the peer down.
    if (m_Peer->IsActive())
    {
        SendStates();
        RakSleep(0);
    }
    profiler_end();
}

void NetworkManager::SendStates()
{
    TimeManager* time = GetTimeManagerPtr();
    const float now = float(time ? time->GetRealtime() : NetworkWallClockSeconds());
    // At the default rate of 15 the interval is about 0.067 s. The starting value of -1 makes the
    // first send due at once, and a rate of 0 gives an infinite interval, so nothing is sent.
    // While there are no players the last send time stays as it was, so the first one to join need
    // not wait.
    if (!(now > 1.0f / m_Sendrate + m_LastSendTime) || m_Players.empty())
        return;
    const SystemAddress own = GetPlayerAddress();
    // A send runs the observing script's OnSerializeNetworkView, which may
    // destroy or disable any view: the views are gathered by ID first and
    // each is looked up again, and passed when it is gone or no longer sends.
    std::vector<int> sources;
    for (NetworkViewNode* node = m_Sources.front(); node != m_Sources.end(); node = node->GetNext())
        sources.push_back(node->GetData()->GetInstanceID());
    for (int id : sources)
    {
        Object* object = Object::IDToPointer(id);
        if (object == nullptr || object->GetClassID() != ClassID(NetworkView))
            continue;
        NetworkView* view = static_cast<NetworkView*>(object);
        if (!view->GetNode().IsInList() || view->GetStateSynchronization() == NetworkView::kNoStateSynch)
            continue;
        if (!MaySend(int(view->GetGroup())))
            continue;
        // The server passes on the state of every eligible view, including those owned by clients,
        // and leaves out the owner. A client sends only the views it owns, and only to the server.
        if (m_PeerType == kServer)
            view->SendToAllButOwner();
        else if (m_PeerType == kClient && view->GetOwnerAddress() == own)
            view->Send(m_ServerAddress, false);
    }
    // Takes the time of this pass, not the previous time plus the interval, so a long frame is
    // followed by a single send and not by a burst to catch up.
    m_LastSendTime = now;
}

// Does nothing unless a quit was really requested. Disconnect leaves settings alone, so those
// listed here are put back to their defaults one by one.
void NetworkManager::NetworkOnApplicationQuit()
{
    if (!GetInputQuitRequested())
        return;
    Disconnect(100, true);
    m_MinimumAllocatableViewIDs = 100;
    if (m_UseNat)
    {
        m_UseNat = false;
        AttachNatPunchthrough(false);
    }
    m_FacilitatorAddress = SystemAddress(0u, kDefaultFacilitatorPort);
    m_ConnTesterAddress = SystemAddress(0u, kDefaultConnTesterPort);
    delete m_ConnTester;
    m_ConnTester = nullptr;
    m_ConnStatus = -1;
    m_MaxConnections = 0;
    m_PingThread.WaitForExit(true);
    m_ProxyAddress = SystemAddress(0u, kDefaultProxyPort);
    m_UseProxy = false;
    m_ProxyPassword.clear();
}

// Runs on the ping thread. It is static and gets only the ping, so it does not reach into the
// manager's state, which belongs to the main thread.
void* NetworkManager::PingThreadEntry(void* ping)
{
    PingImpl(static_cast<Ping*>(ping));
    return nullptr;
}

// The caller must have seen that the thread is not running: there is one thread object, and it
// serves one ping at a time.
void NetworkManager::StartPingThread(Ping* ping)
{
    m_PingThread.WaitForExit(false); // joins the finished run before starting again
    m_PingThread.Run(&NetworkManager::PingThreadEntry, ping);
}

void NetworkManager::PingWrapper(Ping* ping)
{
    // The reference is taken before the ping is handed over, so the object stays alive even if the
    // caller releases its own straight away.
    ping->Retain();
    if (!m_PingThread.IsRunning())
        StartPingThread(ping);
    else
        m_PingQueue.push_back(ping);
}

// Settings and queries.

void NetworkManager::InitializeSecurity()
{
    // Security has to be chosen before the peer starts. The request outlasts the Disconnect inside
    // InitializeServer, and the Connect overload with a listen port renews it after its own.
    if (m_Peer->IsActive())
    {
        ErrorString("You may not be connected when initializing security layer.");
        return;
    }
    m_Peer->InitializeSecurity(nullptr, nullptr);
}

// New limits do not trim calls already in the buffer. A negative call limit is stored as 0.
void NetworkManager::SetRPCBufferLimits(int callsPerPlayer, size_t bytesPerPlayer)
{
    m_RPCBufferCallLimit = callsPerPlayer < 0 ? 0 : callsPerPlayer;
    m_RPCBufferByteLimit = bytesPerPlayer;
}

void NetworkManager::SetIncomingPassword(const std::string& password)
{
    m_Peer->SetIncomingPassword(password.empty() ? nullptr : password.data(), int(password.size()));
}

std::string NetworkManager::GetIncomingPassword() const
{
    return m_Peer->GetIncomingPassword();
}

void NetworkManager::SetMaxConnections(int maxConnections)
{
    // -1 closes the game to newcomers by setting the limit to the number of players now connected:
    // with 3 in the table, the limit becomes 3.
    if (maxConnections == -1)
        maxConnections = int(m_Players.size());
    m_Peer->SetMaximumIncomingConnections((unsigned short)(maxConnections < 0 ? 0 : maxConnections));
    m_MaxConnections = maxConnections;
}

void NetworkManager::SetUseNat(bool enabled)
{
    if (enabled == m_UseNat)
        return;
    m_UseNat = enabled;
    AttachNatPunchthrough(enabled);
}

void NetworkManager::SetMinimumAllocatableViewIDs(int minimum)
{
    // The binding refuses a larger reserve: no player could be granted it.
    minimum = std::min(minimum, kMaxMinimumAllocatableViewIDs);
    // Both copies must change together. The allocator's takes effect now, while the member is what
    // InitializeServer passes when it clears the allocator for a new session.
    m_MinimumAllocatableViewIDs = minimum;
    m_ViewIDAllocator.SetMinimumViewIDs(minimum);
}

void NetworkManager::SetSendingGroupEnabled(int group, bool enabled)
{
    // The unsigned remainder keeps the shift between 0 and 31 for any input: group 33 shares bit 1
    // with group 1, and -1 lands on bit 31.
    const uint32_t bit = 1u << (unsigned(group) % 32u);
    if (enabled)
        m_SendingEnabled |= bit;
    else
        m_SendingEnabled &= ~bit;
}

// Changes the mask of one player's row, which starts with all groups on and is lost with the row.
// The overload above changes the mask of the whole peer.
void NetworkManager::SetSendingGroupEnabled(int player, int group, bool enabled)
{
    PlayerTable* row = GetPlayerEntry(player);
    if (row == nullptr)
    {
        ErrorString("SetSendingEnabled failed because the player is not connected.");
        return;
    }
    const uint32_t bit = 1u << (unsigned(group) % 32u);
    if (enabled)
    {
        row->maySendGroups |= bit;
        NetworkInfo(nullptr, "Enabling sending group %d for player %d", group, player);
    }
    else
    {
        row->maySendGroups &= ~bit;
        NetworkInfo(nullptr, "Disabling sending group %d for player %d", group, player);
    }
}

void NetworkManager::SetReceivingGroupEnabled(int player, int group, bool enabled)
{
    PlayerTable* row = GetPlayerEntry(player);
    if (row == nullptr)
    {
        ErrorString("SetReceivingEnabled failed because the player is not connected.");
        return;
    }
    const uint32_t bit = 1u << (unsigned(group) % 32u);
    if (enabled)
        row->mayReceiveGroups |= bit;
    else
        row->mayReceiveGroups &= ~bit;
}

// Looks only at the peer's own mask. The limits for a single player are a separate test,
// MaySendToPlayer, which does not look at this mask.
bool NetworkManager::MaySend(int group) const
{
    return (m_SendingEnabled & (1u << (unsigned(group) % 32u))) != 0;
}

bool NetworkManager::MaySendToPlayer(const SystemAddress& address, int group)
{
    const PlayerTable* row = GetPlayerEntry(address);
    if (row == nullptr)
    {
        NetworkInfo(nullptr, "NetworkPlayer instance not found for address %s, probably not connected",
                    address.ToString().c_str());
        return false;
    }
    return (row->maySendGroups & (1u << (unsigned(group) % 32u))) != 0;
}

bool NetworkManager::MayReceiveFromPlayer(const SystemAddress& address, int group)
{
    // An address with no row is refused, here without a log message.
    const PlayerTable* row = GetPlayerEntry(address);
    return row && (row->mayReceiveGroups & (1u << (unsigned(group) % 32u))) != 0;
}

// The result points into the m_Players vector, so it holds only until a row is added or removed;
// don't keep it across calls that may do so. Null means no such player.
PlayerTable* NetworkManager::GetPlayerEntry(int playerIndex)
{
    for (PlayerTable& row : m_Players)
        if (row.playerIndex == playerIndex)
            return &row;
    return nullptr;
}

PlayerTable* NetworkManager::GetPlayerEntry(const SystemAddress& address)
{
    for (PlayerTable& row : m_Players)
        if (row.playerAddress == address)
            return &row;
    return nullptr;
}

int NetworkManager::GetIndexFromSystemAddress(const SystemAddress& address)
{
    const PlayerTable* row = GetPlayerEntry(address);
    return row ? row->playerIndex : -1;
}

SystemAddress NetworkManager::GetSystemAddressFromIndex(int player)
{
    const PlayerTable* row = GetPlayerEntry(player);
    return row ? row->playerAddress : UNASSIGNED_SYSTEM_ADDRESS;
}

void NetworkManager::GetConnections(std::vector<int>& players) const
{
    players.clear();
    for (const PlayerTable& row : m_Players)
        players.push_back(row.playerIndex);
}

double NetworkManager::GetTime() const
{
    // The transport counts in milliseconds: 1500 becomes 1.5 seconds.
    return double(RakNet::GetTime()) / 1000.0;
}

RakNetTime NetworkManager::GetTimestamp() const
{
    return RakNet::GetTime();
}

SystemAddress NetworkManager::GetPlayerAddress() const
{
    return m_Peer->GetInternalID();
}

std::string NetworkManager::GetIPAddress() const
{
    return m_Peer->IsActive() ? m_Peer->GetInternalID().ToString(false) : std::string();
}

int NetworkManager::GetPort() const
{
    return m_Peer->IsActive() ? m_Peer->GetInternalID().port : 0;
}

std::string NetworkManager::GetExternalIP() const
{
    return m_Peer->GetExternalID(UNASSIGNED_SYSTEM_ADDRESS).ToString(false);
}

int NetworkManager::GetExternalPort() const
{
    return m_Peer->GetExternalID(UNASSIGNED_SYSTEM_ADDRESS).port;
}

std::string NetworkManager::GetIPAddress(int player)
{
    // On a server using the proxy, -2 selects the proxy's address, and GetPort and GetGUID treat
    // it in the same way. In other cases it is looked up in the table like any number, and a
    // player not found gives an empty string.
    if (player == -2 && IsServer() && m_UseProxy)
        return m_ProxyAddress.ToString(false);
    const PlayerTable* row = GetPlayerEntry(player);
    return row ? row->playerAddress.ToString(false) : std::string();
}

int NetworkManager::GetPort(int player)
{
    if (player == -2 && IsServer() && m_UseProxy)
        return m_RelayPort;
    const PlayerTable* row = GetPlayerEntry(player);
    return row ? row->playerAddress.port : 0;
}

std::string NetworkManager::GetGUID(int player)
{
    if (player == -2 && IsServer() && m_UseProxy)
        return m_Peer->GetGuidFromSystemAddress(m_ProxyAddress).ToString();
    const PlayerTable* row = GetPlayerEntry(player);
    // An unknown player gives the text "0" here, not the empty string that GetIPAddress returns.
    return row ? row->guid : std::string("0");
}

std::string NetworkManager::GetGUID() const
{
    return m_Peer->GetMyGUID().ToString();
}

int NetworkManager::GetLastPing(int player)
{
    // An unknown player is passed on as the unassigned address, so the answer is then whatever the
    // peer reports for that.
    return m_Peer->GetLastPing(GetSystemAddressFromIndex(player));
}

int NetworkManager::GetAveragePing(int player)
{
    return m_Peer->GetLastPing(GetSystemAddressFromIndex(player));
}

std::string NetworkManager::GetStats(int row)
{
    char text[8000];
    text[0] = 0;
    if (IsClient())
    {
        StatisticsToString(m_Peer->GetStatistics(m_ServerAddress), text, 1);
        return text;
    }
    // Here row is a position in the player table, not a player ID; the two part ways once players
    // have left. A client ignores it and reports on its link to the server.
    if (IsServer() && row >= 0 && row < int(m_Players.size()))
    {
        RakNetStatistics* stats = m_Peer->GetStatistics(m_Players[size_t(row)].playerAddress);
        // The peer can have no statistics for an address still listed in the table, for example
        // when the connection has just closed.
        if (stats == nullptr)
            return std::string();
        StatisticsToString(stats, text, 1);
        return Format("Player %d\n", row) + text;
    }
    return std::string();
}

void NetworkManager::SetSimulation(NetworkSimulation simulation)
{
    float maxBPS = 0.0f;
    unsigned short minExtraPing = 0, variance = 0;
    // kNoSimulation and unknown values leave all three at zero, which switches the simulator off.
    // kDialUp is the only one with variance: 150 ms extra plus up to 100 more, so 150 to 250 ms.
    switch (simulation)
    {
    case kBroadband: maxBPS = 1000000.0f; minExtraPing = 20; break;
    case kDSL: maxBPS = 700000.0f; minExtraPing = 40; break;
    case kISDN: maxBPS = 128000.0f; minExtraPing = 60; break;
    case kDialUp: maxBPS = 56000.0f; minExtraPing = 150; variance = 100; break;
    default: break;
    }
    m_Peer->ApplyNetworkSimulator(maxBPS, minExtraPing, variance);
}

// The view lists play no part in this: the message goes through SendMessageToEveryone, so objects
// without a network view can receive it too.
void NetworkManager::SendToAllNetworkViews(const MessageIdentifier& message, int argument)
{
    MessageData data;
    data.SetData(argument, kIntParameter);
    SendMessageToEveryone(message, data);
}

void NetworkManager::SendToAllNetworkViews(const MessageIdentifier& message)
{
    MessageData data;
    SendMessageToEveryone(message, data);
}

IMPLEMENT_OBJECT_SERIALIZE(NetworkManager)
IMPLEMENT_CLASS_HAS_INIT(NetworkManager)
