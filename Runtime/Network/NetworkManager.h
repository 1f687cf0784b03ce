#pragma once
// The player's multiplayer state: one peer, the peer type (disconnected,
// server, client), the table of connected players, the send and receive
// groups, the view-ID allocator, the buffer of remote procedure calls, the
// lists of network views and the settings of the NAT facilitator, the
// connection tester and the relay proxy. A global manager in slot 13 of the
// manager context; the player loop calls NetworkUpdate every frame.
//
// Everything here belongs to the main thread. The peer runs its own network
// thread; the ping thread works only on the ping it was started with.
//
// Results reach scripts as engine messages sent to every active game object,
// or as the codes of InitializeServer and Connect: 0 success, -2 the peer did
// not start (or the facilitator or proxy connect was refused), -3 the connect
// was refused, -4 an empty address list.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/IntrusiveList.h"
#include "Runtime/Network/NetworkViewIDAllocator.h"
#include "Runtime/Network/Transport/BitStream.h"
#include "Runtime/Network/Transport/RakNetTypes.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/GUID.h"

#include <cstdarg>
#include <deque>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

class RakPeerInterface;
class NetworkView;
class ConnectionTester;
class Ping;
struct RPCParameters;
struct MessageIdentifier;
struct Vector3f;
struct Quaternionf;
namespace Tovix
{
class GameObject;
}
class Transform;

// One row of the player table.
struct PlayerTable
{
    int playerIndex = -1;
    int initIndex = -1;
    SystemAddress playerAddress;
    uint32_t mayReceiveGroups = 0xFFFFFFFFu;
    uint32_t maySendGroups = 0xFFFFFFFFu;
    bool isDisconnected = false;
    bool relayed = false;
    std::string guid;
};

// Operator< of the asset map: word by word, unsigned.
struct TovixGUIDLess
{
    bool operator()(const TovixGUID& a, const TovixGUID& b) const
    {
        for (int i = 0; i < 4; ++i)
            if (a.data[i] != b.data[i])
                return a.data[i] < b.data[i];
        return false;
    }
};

// An RPC kept for players that join later.
struct BufferedRPC
{
    std::string name;
    NetworkViewID viewID;
    int sender = -1;
    uint32_t group = 0;
    RakNet::BitStream* stream = nullptr; // owned
};

// The argument of SetSimulation.
enum NetworkSimulation
{
    kNoSimulation = 0,
    kBroadband = 1,
    kDSL = 2,
    kISDN = 3,
    kDialUp = 4
};

enum NetworkPeerType
{
    kDisconnected = 0,
    kServer = 1,
    kClient = 2
};

class NetworkManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(NetworkManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::vector<PlayerTable> PlayerAddresses;
    typedef std::map<TovixGUID, PPtr<Tovix::GameObject>, TovixGUIDLess> AssetToPrefab;
    typedef List<NetworkView> NetworkViewList;
    typedef ListNode<NetworkView> NetworkViewNode;

    static void InitializeClass();
    static void CleanupClass();
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    // Connections.
    int InitializeServer(int maxConnections, int listenPort, bool useNat);
    int Connect(const std::vector<std::string>& addresses, int remotePort, int listenPort, const std::string& password);
    int Connect(const std::string& address, int remotePort, int listenPort, const std::string& password);
    int Connect(const std::string& address, int remotePort, const std::string& password);
    int Connect(const RakNetGUID& serverGUID, int listenPort, const std::string& password);
    void Disconnect(int timeoutMilliseconds, bool resetSecurity = true);
    void CloseConnection(int player, bool sendDisconnectionNotification);
    void NetworkUpdate() override;
    void NetworkOnApplicationQuit() override;

    // Settings and queries.
    void InitializeSecurity();
    void SetIncomingPassword(const std::string& password);
    std::string GetIncomingPassword() const;
    bool IsPasswordProtected() const { return !GetIncomingPassword().empty(); }
    void SetMaxConnections(int maxConnections);
    int GetMaxConnections() const { return m_MaxConnections; }
    void SetUseNat(bool enabled);
    bool GetUseNat() const { return m_UseNat; }
    void SetMessageQueueRunning(bool running) { m_MessageQueueRunning = running; }
    bool GetMessageQueueRunning() const { return m_MessageQueueRunning; }
    void SetSendingGroupEnabled(int group, bool enabled);
    void SetSendingGroupEnabled(int player, int group, bool enabled);
    void SetReceivingGroupEnabled(int player, int group, bool enabled);
    bool MaySend(int group) const;
    bool MaySendToPlayer(const SystemAddress& address, int group);
    bool MayReceiveFromPlayer(const SystemAddress& address, int group);
    PlayerTable* GetPlayerEntry(int playerIndex);
    PlayerTable* GetPlayerEntry(const SystemAddress& address);
    int GetIndexFromSystemAddress(const SystemAddress& address);
    SystemAddress GetSystemAddressFromIndex(int player);
    int GetConnectionCount() const { return int(m_Players.size()); }
    void GetConnections(std::vector<int>& players) const;
    PlayerAddresses GetPlayerAddresses() const { return m_Players; }
    int GetPeerType() const { return m_PeerType; }
    bool IsServer() const { return m_PeerType == kServer; }
    bool IsClient() const { return m_PeerType == kClient; }
    int GetPlayerID() const { return m_PlayerID; }
    void SetLevelPrefix(int prefix) { m_LevelPrefix = prefix; }
    int GetLevelPrefix() const { return m_LevelPrefix; }
    int GetDebugLevel() const { return m_DebugLevel; }
    void SetDebugLevel(int level) { m_DebugLevel = level; }
    float GetSendRate() const { return m_Sendrate; }
    void SetSendRate(float rate) { m_Sendrate = rate; }
    double GetTime() const;
    RakNetTime GetTimestamp() const;
    RakPeerInterface* GetPeer() { return m_Peer; }
    SystemAddress GetPlayerAddress() const;
    std::string GetIPAddress() const;
    int GetPort() const;
    std::string GetExternalIP() const;
    int GetExternalPort() const;
    std::string GetIPAddress(int player);
    int GetPort(int player);
    std::string GetGUID(int player);
    std::string GetGUID() const;
    int GetLastPing(int player);
    int GetAveragePing(int player);
    std::string GetStats(int row);
    void SetSimulation(NetworkSimulation simulation);
    int GetInternetReachability() const { return 2; }
    // Takes a reference: the ping thread measures it, now or after the queued ones.
    void PingWrapper(Ping* ping);
    void SetMinimumAllocatableViewIDs(int minimum);
    int GetMinimumAllocatableViewIDs() const { return m_MinimumAllocatableViewIDs; }
    NetworkViewIDAllocator& GetViewIDAllocator() { return m_ViewIDAllocator; }

    // The lists of views (Part of the view's own enable and load).
    void AddNetworkView(NetworkViewNode& node) { m_Sources.push_back(node); }
    void AddNonSyncNetworkView(NetworkViewNode& node) { m_NonSyncSources.push_back(node); }
    void AddAllNetworkView(NetworkViewNode& node) { m_AllSources.push_back(node); }
    // Sends an engine message to every active game object, with the int when given.
    void SendToAllNetworkViews(const MessageIdentifier& message, int argument);
    void SendToAllNetworkViews(const MessageIdentifier& message);

    // The facilitator, proxy and tester.
    SystemAddress& GetFacilitatorAddress(bool resolve = true);
    void ResolveFacilitatorAddress();
    void ResolveProxyAddress();
    SystemAddress& GetConnTesterAddress() { return m_ConnTesterAddress; }
    void SetConnTesterAddress(const SystemAddress& address);
    int TestConnection(bool forceNATType, bool forceTest);
    void SwapFacilitatorID(const SystemAddress& newAddress);
    void SetOldMasterServerAddress(const SystemAddress& address) { m_OldMasterServerAddress = address; }
    SystemAddress& GetProxyAddress() { return m_ProxyAddress; }
    bool GetUseProxy() const { return m_UseProxy; }
    void SetUseProxy(bool useProxy) { m_UseProxy = useProxy; }
    std::string GetProxyPassword() const { return m_ProxyPassword; }
    void SetProxyPassword(const std::string& password) { m_ProxyPassword = password; }
    int GetConnStatus() const { return m_ConnStatus; }

    // Remote procedure calls.
    void RegisterRPC(const char* name, void (*handler)(RPCParameters*));
    void PerformRPC(const std::string& name, int mode, RakNet::BitStream& parameters, const NetworkViewID& viewID,
                    uint32_t group);
    void PerformRPCSpecificTarget(const char* name, const PlayerTable& player, RakNet::BitStream& parameters,
                                  uint32_t group);
    void BroadcastRPC(const char* name, const RakNet::BitStream* parameters, PacketPriority priority,
                      const SystemAddress& exclude, const RakNetTime* timestamp, uint32_t group);
    void PeformRPCRelayAll(const char* name, int mode, const NetworkViewID& viewID, uint32_t group,
                           RakNetTime timestamp, const SystemAddress& sender, RakNet::BitStream& parameters);
    void PerformRPCRelaySpecific(const char* name, RakNet::BitStream& parameters, int player);
    void AddRPC(const std::string& name, int sender, const NetworkViewID& viewID, uint32_t group,
                RakNet::BitStream& parameters);
    void SendRPCBuffer(const PlayerTable& player);
    void RemoveRPCs(int player, const NetworkViewID& viewID, uint32_t groupMask);
    // Server side of a client's remove request: only calls that client buffered.
    void RemoveRPCsFromClient(int requestingPlayer, int player, const NetworkViewID& viewID, uint32_t groupMask);
    const std::list<BufferedRPC>& GetRPCBuffer() const { return m_RPCBuffer; }
    // What one player may keep in the buffer (its name and parameter bytes
    // counted); a call beyond either is relayed but not kept, and logged.
    void SetRPCBufferLimits(int callsPerPlayer, size_t bytesPerPlayer);
    int GetRPCBufferCallLimit() const { return m_RPCBufferCallLimit; }
    size_t GetRPCBufferByteLimit() const { return m_RPCBufferByteLimit; }

    // Instantiation, destruction and view IDs.
    Object* Instantiate(Object& prefab, const Vector3f& position, const Quaternionf& rotation, uint32_t group);
    Object* NetworkInstantiateImpl(RakNet::BitStream& parameters, const SystemAddress& sender, RakNetTime timestamp);
    void DestroyDelayed(const NetworkViewID& viewID);
    void DestroyPlayerObjects(int player);
    NetworkViewID AllocateViewID();
    NetworkViewID AllocateSceneViewID();
    NetworkViewID ValidateSceneViewID(NetworkView* view, const NetworkViewID& viewID);
    NetworkView* ViewIDToNetworkView(const NetworkViewID& viewID);
    NetworkViewID NetworkViewToViewID(NetworkView* view);
    bool WasViewIdAllocatedByMe(const NetworkViewID& viewID) { return m_ViewIDAllocator.FindOwner(viewID) == m_PlayerID; }
    bool WasViewIdAllocatedByPlayer(const NetworkViewID& viewID, int player) { return m_ViewIDAllocator.FindOwner(viewID) == player; }
    int GetNetworkViewIDOwner(const NetworkViewID& viewID) { return m_ViewIDAllocator.FindOwner(viewID); }
    // Server: a player's view ID in use here, which lets that player be given further batches.
    void NoteViewIDInUse(const NetworkViewID& viewID) { m_ViewIDAllocator.NoteInUse(viewID); }
    void SetAssetToPrefab(const AssetToPrefab& map);
    const AssetToPrefab& GetAssetToPrefab() const { return m_AssetToPrefab; }
    // The highest player initialisation index handed out, plus one.
    int GetUsedInitIndexCount() const { return int(m_UsedInitIndices.size()); }

    // Packet handling (main thread, inside NetworkUpdate).
    void ProcessPacket(unsigned char messageID);
    void MsgNewConnection(const SystemAddress& relayedClient);
    void MsgClientInit();
    void MsgStateUpdate(const SystemAddress& sender);
    void MsgRemoveRPCs();
    void MsgClientDidDisconnect();
    void MsgClientDidDisconnect(const SystemAddress& client);
    void ClientConnectionDisconnected(int reason);
    int GetValidInitIndex();
    Packet* GetCurrentPacket() { return m_Packet; }

    // The asset GUID a prefab is sent under, if any.
    bool GetAssetGUID(int prefabInstanceID, TovixGUID& guid) const;

private:
    // What one player has in the RPC buffer.
    struct BufferUsage
    {
        int calls = 0;
        size_t bytes = 0;
        bool refusalLogged = false;
    };

    void ResetState();
    void LogUnhandled();
    bool IsFromProxy() const;
    bool ConnectFacilitator();
    void ForgetBufferedRPC(const BufferedRPC& rpc);
    bool StartPeer(int peers, int listenPort);
    bool ConnectPeer(const SystemAddress& address, const std::string& password);
    void AttachNatPunchthrough(bool attach);
    void RebuildPrefabToAsset();
    void ProcessConnectionAccepted();
    void ProcessDisconnected(unsigned char messageID);
    void ProcessRelayWrapper();
    void ProcessProxyServerInit();
    void ProcessNatResult(unsigned char messageID);
    void SendStates();
    bool SendToPlayerRelayed(const RakNet::BitStream& message, const SystemAddress& destination, PacketPriority priority,
                             PacketReliability reliability);
    bool SendRPCTo(const char* name, const RakNet::BitStream* parameters, PacketPriority priority,
                   const PlayerTable& row, const RakNetTime* timestamp);
    static void* PingThreadEntry(void* ping);
    void StartPingThread(Ping* ping);

    static void RPCNetworkInstantiate(RPCParameters* parameters);
    static void RPCNetworkDestroy(RPCParameters* parameters);
    static void RPCRequestViewIDBatch(RPCParameters* parameters);
    static void RPCReceiveViewIDBatch(RPCParameters* parameters);

    // Stored.
    int m_DebugLevel;
    float m_Sendrate;
    AssetToPrefab m_AssetToPrefab;

    // Run time.
    RakPeerInterface* m_Peer;
    int m_PeerType;
    int m_PlayerID;
    int m_HighestPlayerID;
    PlayerAddresses m_Players;
    std::vector<bool> m_UsedInitIndices;
    uint32_t m_SendingEnabled;
    bool m_MessageQueueRunning;
    Packet* m_Packet;
    RakNet::BitStream m_MessageStream;
    SystemAddress m_ServerAddress;
    std::string m_ServerPassword;
    RakNetGUID m_TargetGUID;
    int m_LevelPrefix;
    float m_LastSendTime;
    int m_MaxConnections;
    int m_MinimumAllocatableViewIDs;
    NetworkViewIDAllocator m_ViewIDAllocator;
    std::list<BufferedRPC> m_RPCBuffer;
    std::map<int, BufferUsage> m_RPCBufferUsage; // by sender
    int m_RPCBufferCallLimit;
    size_t m_RPCBufferByteLimit;
    std::set<int> m_BatchRequestsRefused; // players whose view-ID batch requests are refused (logged once)
    NetworkViewList m_Sources;
    NetworkViewList m_NonSyncSources;
    NetworkViewList m_AllSources;
    std::map<int, TovixGUID> m_PrefabToAsset;
    bool m_UseNat;
    class NatPunchthroughClient* m_NatPunchthrough;
    SystemAddress m_FacilitatorAddress;
    SystemAddress m_OldFacilitatorAddress;
    SystemAddress m_OldMasterServerAddress;
    bool m_PingingTargets;
    double m_PingStartTime;
    ConnectionTester* m_ConnTester;
    int m_ConnStatus;
    SystemAddress m_ConnTesterAddress;
    SystemAddress m_ProxyAddress;
    bool m_UseProxy;
    std::string m_ProxyPassword;
    uint16_t m_RelayPort;
    bool m_AwaitingProxyInit; // the proxy has our relay request and has not answered
    Thread m_PingThread;
    std::deque<Ping*> m_PingQueue;

    friend class NetworkManagerTestAccess;
};

NetworkManager& GetNetworkManager();
NetworkManager* GetNetworkManagerPtr();

// Logging through the manager's debug level: errors and warnings always (as
// errors), NetworkInfo from level 1, NetworkLog from level 2, each against the
// context object's instance ID (0 without one).
void NetworkError(const Object* context, const char* format, ...) __attribute__((format(printf, 2, 3)));
void NetworkWarning(const Object* context, const char* format, ...) __attribute__((format(printf, 2, 3)));
void NetworkInfo(const Object* context, const char* format, ...) __attribute__((format(printf, 2, 3)));
void NetworkLog(const Object* context, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The host settings that unset service addresses are resolved from; empty by
// default, so nothing is contacted until a game sets an address or a host.
struct NetworkServiceHosts
{
    std::string facilitator;
    std::string proxy;
    std::string connectionTester;
    std::string masterServer;
};
NetworkServiceHosts& GetNetworkServiceHosts();

// Resolves an unset address (IPv4 0) from the host name, keeping its port; an
// address already set is left alone. A name that does not resolve (an empty
// one included) logs the message as an error and leaves the address unset.
void ResolveAddress(SystemAddress& address, const std::string& hostName, const char* errorMessage);
