#pragma once
// The peer: one ENet host driven by a network thread of its own, so that it
// keeps servicing its connections (acknowledgements, resends, pings) while the
// main thread is busy, for example in a long level load. The main thread
// reaches it only through locked queues: commands and outgoing messages go
// in, received packets come out through Receive.
//
// Connections: ENet connects, then the client presents {version, password,
// GUID} on the system channel and the server accepts (14 on the client, 17 on
// the server) or refuses with a code the client receives as the disconnect's
// data (23 password, 22 banned, 18 no free connection). A connect that is not
// accepted within its attempts gives 15. Spare ENet peers are kept so that a
// surplus connect still arrives and can be refused (a full ENet host drops it).
//
// Channels: reliability 0 is unsequenced; 1 goes unreliable on a channel of
// its own per ordering channel, so it never waits behind a missing reliable
// packet; 2 and 3 are reliable on the ordering channel's own ENet channel; 4
// is reliable with the layer's sequence numbers, stale arrivals dropped.
// Priorities are queues flushed high to low; priority 0 is flushed at once.
//
// Time stamps: a message whose first byte is 27 carries the sender's clock in
// the next 8 bytes; the receiving thread converts it to the local clock with
// the connection's offset, measured by the layer's own pings.
//
// Notices (connection events, pongs, the tamper notice, NAT results) come
// only from the layer's own events: a peer's data whose ID is one of them,
// plainly or behind a time stamp, is dropped (IsLayerNotice). A pong is taken
// only from an address pinged, echoing the time sent to it.
//
// Sealed sessions: a peer whose security layer is initialised seals every
// connection it makes and accepts only sealed ones; a peer without it seals
// a connection when the connecting side asks. The connecting side sends an
// ephemeral X25519 public key, the accepting side answers with its own, and
// both derive one key per direction (crypto_kx). Every packet after that,
// the handshake with the password included, is sealed with
// XChaCha20-Poly1305: an 8-byte counter (the nonce, one count per direction)
// ahead of the ciphertext, the ENet channel as associated data. A packet that
// does not open, or whose counter was already taken on its channel, is
// dropped and reported as 26. Neither side proves who it is: the session is
// safe from eavesdropping and tampering, not from an impostor answering the
// first connect.
//
// Thread rules: every public call is for the thread that owns the peer (the
// main thread), except the queries, which lock.

#include "Runtime/Network/Transport/BitStream.h"
#include "Runtime/Network/Transport/RakNetTypes.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;
struct _ENetPacket;
class Thread;
class RakPeerInterface;

namespace RakNet
{
// Calls ENet's initialisation once; false when it fails.
bool InitializeTransport();
} // namespace RakNet

// What a call by name hands its handler.
struct RPCParameters
{
    unsigned char* input = nullptr;
    unsigned numberOfBitsOfData = 0;
    SystemAddress sender;
    RakPeerInterface* recipient = nullptr;
    RakNetTime remoteTimestamp = 0; // 0 when the call carried none
    const char* functionName = nullptr;
    RakNet::BitStream* replyToSender = nullptr;
};
typedef void (*RPCFunction)(RPCParameters* parameters);

// Something attached to a peer that sees every packet first (main thread) and
// raw datagrams that are not ENet's (network thread).
class PluginInterface
{
public:
    virtual ~PluginInterface() {}
    virtual void OnAttach(RakPeerInterface* peer) { m_Peer = peer; }
    virtual void OnDetach() { m_Peer = nullptr; }
    // Each Receive, before a packet is taken.
    virtual void Update() {}
    // True when the plugin consumed the packet (it is released, not returned).
    virtual bool OnReceive(Packet* packet) { return false; }
    // Network thread. True when the datagram was the plugin's.
    virtual bool OnRawDatagram(const SystemAddress& from, const unsigned char* data, size_t length) { return false; }

protected:
    RakPeerInterface* m_Peer = nullptr;
};

struct RakNetStatistics
{
    uint64_t messagesSent = 0;
    uint64_t messagesReceived = 0;
    uint64_t bytesSent = 0;
    uint64_t bytesReceived = 0;
    uint32_t packetsLost = 0;
    uint32_t roundTripTime = 0;
    uint32_t roundTripTimeVariance = 0;
    uint32_t packetThrottle = 0;
    uint32_t reliableInFlight = 0;
    RakNetTime connectionStartTime = 0;
};

// Statistics text (at most 8000 characters, terminator included); verbosity 0
// to 2.
void StatisticsToString(const RakNetStatistics* stats, char* buffer, int verbosity);

class RakPeerInterface
{
public:
    RakPeerInterface();
    ~RakPeerInterface();
    RakPeerInterface(const RakPeerInterface&) = delete;
    RakPeerInterface& operator=(const RakPeerInterface&) = delete;

    // maxConnections: peers in all, incoming and outgoing; threadSleepTimer:
    // the network thread's longest idle wait in ms; one socket. threadPriority
    // -99999 is the default.
    bool Startup(unsigned short maxConnections, int threadSleepTimer, const SocketDescriptor* socketDescriptors,
                 unsigned socketDescriptorCount, int threadPriority = -99999);
    // Sends every queued message, then the disconnection notices, and waits up
    // to blockDuration ms for them to be acknowledged; 0 sends the notices once
    // without waiting.
    void Shutdown(unsigned blockDuration, unsigned char orderingChannel = 0,
                  PacketPriority disconnectionNotificationPriority = LOW_PRIORITY);
    bool IsActive() const { return m_Active.load(); }

    // False when the peer is inactive, the host does not resolve or no peer
    // slot is free. Already connected (or connecting) to the address: a 16
    // packet follows and the call succeeds.
    bool Connect(const char* host, unsigned short remotePort, const char* passwordData, int passwordDataLength,
                 unsigned connectionSocketIndex = 0, unsigned sendConnectionAttemptCount = 12,
                 unsigned timeBetweenSendConnectionAttemptsMS = 500, RakNetTime timeoutTime = 0);
    void CloseConnection(const SystemAddress& target, bool sendDisconnectionNotification,
                         unsigned char orderingChannel = 0, PacketPriority disconnectionNotificationPriority = LOW_PRIORITY);

    // The next packet, or null. Receive runs calls by name itself; the other
    // form hands them out (ID 11) for HandleRPCPacket.
    Packet* Receive();
    Packet* ReceiveIgnoreRPC();
    void DeallocatePacket(Packet* packet);
    // Waits until a packet is queued or the time runs out; true when one is.
    // For threads that only wait for traffic (services, benchmarks).
    bool WaitForPacket(unsigned milliseconds);

    // broadcast: every connected system but the address (none when it is
    // unassigned). False when inactive or, not broadcasting, when the target is
    // not connected.
    bool Send(const RakNet::BitStream* bitStream, PacketPriority priority, PacketReliability reliability,
              char orderingChannel, const SystemAddress& systemAddress, bool broadcast);
    bool Send(const char* data, int length, PacketPriority priority, PacketReliability reliability,
              char orderingChannel, const SystemAddress& systemAddress, bool broadcast);

    // An unconnected ping; the answer arrives as 28 with the sender's time.
    // It is answered on the game socket whether or not connections are accepted.
    bool Ping(const char* host, unsigned short remotePort, bool onlyReplyOnAcceptingConnections,
              unsigned connectionSocketIndex = 0);
    void SetOccasionalPing(bool doPing) { m_OccasionalPing.store(doPing); }
    // How long a silent connection lasts before it counts as lost (20); 0
    // keeps ENet's own limits. Open connections take it too.
    void SetTimeoutTime(unsigned milliseconds);
    int GetAveragePing(const SystemAddress& systemAddress) const;
    int GetLastPing(const SystemAddress& systemAddress) const;
    int GetLowestPing(const SystemAddress& systemAddress) const;

    RakNetGUID GetMyGUID() const { return m_Guid; }
    // The connection's GUID; this peer's own for the unassigned address.
    RakNetGUID GetGuidFromSystemAddress(const SystemAddress& systemAddress) const;
    SystemAddress GetSystemAddressFromGuid(const RakNetGUID& guid) const;
    // This peer's own address (first interface address, bound port).
    SystemAddress GetInternalID(const SystemAddress& systemAddress = UNASSIGNED_SYSTEM_ADDRESS) const;
    // This peer's address as the target reported it; unassigned when unknown.
    SystemAddress GetExternalID(const SystemAddress& target) const;

    void SetIncomingPassword(const char* passwordData, int passwordDataLength);
    std::string GetIncomingPassword() const;
    void SetMaximumIncomingConnections(unsigned short numberAllowed);
    unsigned short GetMaximumIncomingConnections() const;
    unsigned short NumberOfConnections() const;
    unsigned short GetMaximumNumberOfPeers() const { return m_MaxPeers; }
    bool GetConnectionList(SystemAddress* remoteSystems, unsigned short* numberOfSystems) const;
    bool IsConnected(const SystemAddress& systemAddress, bool includeInProgress = false,
                     bool includeDisconnecting = false) const;

    void AddToBanList(const char* ip);
    void RemoveFromBanList(const char* ip);
    bool IsBanned(const char* ip) const;

    // Sealed sessions (above) for the connections made or accepted from now
    // on. No keys are given: each connection makes its own pair, so the
    // arguments are ignored.
    void InitializeSecurity(const char* publicKey, const char* privateKey);
    void DisableSecurity() { m_SecurityRequested.store(false); }
    bool IsSecurityRequested() const { return m_SecurityRequested.load(); }
    // Whether the connection to the address is sealed.
    bool IsConnectionSealed(const SystemAddress& systemAddress) const;

    // Null when not connected to the address.
    RakNetStatistics* GetStatistics(const SystemAddress& systemAddress);
    // The peer has no network simulator: accepted, nothing changes.
    void ApplyNetworkSimulator(float maxSendBPS, unsigned short minExtraPing, unsigned short extraPingVariance) {}

    // Calls by name.
    void RegisterAsRemoteProcedureCall(const char* uniqueID, RPCFunction function);
    // The call: [27, time] when includedTimestamp is given, then 11, the name,
    // the parameter bit count and the bits. The relayed form puts the prefix
    // byte ahead (133; or 134 and the destination address) and goes to the
    // target (the relay proxy).
    bool RPC(const char* uniqueID, const RakNet::BitStream* parameters, PacketPriority priority,
             PacketReliability reliability, char orderingChannel, const SystemAddress& systemAddress,
             bool broadcast, const RakNetTime* includedTimestamp, NetworkID networkID,
             RakNet::BitStream* replyFromTarget);
    bool RPC(const char* uniqueID, const RakNet::BitStream* parameters, PacketPriority priority,
             PacketReliability reliability, char orderingChannel, const SystemAddress& systemAddress,
             bool broadcast, const RakNetTime* includedTimestamp, NetworkID networkID,
             RakNet::BitStream* replyFromTarget, unsigned char relayPrefixID, const SystemAddress& relayDestination);
    // Runs one received call (optionally time-stamped). Null on success, else
    // the reason.
    const char* HandleRPCPacket(const char* data, int length, const SystemAddress& sender);

    void AttachPlugin(PluginInterface* plugin);
    void DetachPlugin(PluginInterface* plugin);

    // Sends a datagram outside ENet from the game socket (NAT punch-through).
    bool SendRawDatagram(const SystemAddress& target, const unsigned char* data, unsigned length);

    // Queues a packet as if it had been received (plugins report through it);
    // the peer takes ownership.
    void InjectPacket(Packet* packet) { QueuePacket(packet); }

    // The port of the socket (0 while inactive).
    unsigned short GetBoundPort() const { return m_BoundPort.load(); }

private:
    struct Connection;
    struct Outgoing;
    struct Command;

    static void* NetworkThreadEntry(void* self);
    void NetworkThreadLoop();
    void Wake();
    void ProcessCommands();
    void FlushOutgoing();
    void HandleEvent(_ENetEvent& event);
    void HandleSystemMessage(Connection& connection, const unsigned char* data, size_t length);
    void HandleUserMessage(Connection& connection, unsigned channel, const unsigned char* data, size_t length);
    void HandleSecureHello(Connection& connection, RakNet::BitStream& message);
    void HandleSecureReply(Connection& connection, RakNet::BitStream& message);
    void Refuse(Connection& connection, unsigned reason);
    void FailOwnConnect(Connection& connection);
    void SendHandshake(Connection& connection);
    void CheckTimeouts();
    void ApplyTimeoutToOpenPeers();
    void SendSystem(Connection& connection, const RakNet::BitStream& message);
    // The ENet packet of the bytes, sealed when the connection is.
    _ENetPacket* MakePacket(Connection& connection, unsigned channel, const unsigned char* bytes, size_t length,
                            uint32_t flags);
    // Opens a sealed packet into out; false when it is tampered with or replayed.
    bool OpenPacket(Connection& connection, unsigned channel, const unsigned char* data, size_t length,
                    std::vector<unsigned char>& out);
    // Whether a raw pong from the address answers one of our pings (taken when it does).
    bool TakePendingPing(const SystemAddress& from, uint64_t echoedTime);
    void SendLayerPing(Connection& connection);
    void UpdateStatistics();
    void ShutdownOnThread(unsigned blockDuration);
    bool InterceptDatagram(const SystemAddress& from, const unsigned char* data, size_t length);
    static int InterceptCallback(_ENetHost* host, _ENetEvent* event);

    Connection* FindByAddress(const SystemAddress& address);
    const Connection* FindByAddress(const SystemAddress& address) const;
    Connection* FindByPeer(_ENetPeer* peer);
    void RemoveConnection(Connection* connection);
    void QueuePacket(unsigned char id, const SystemAddress& from, const RakNetGUID& guid);
    void QueuePacket(Packet* packet);
    void PushIncomingLocked(Packet* packet);
    Packet* TakePacket(bool runCalls);
    unsigned CountIncomingLocked() const;

    void FlushFromCaller();
    bool ServiceFromCaller();

    // Lock order: m_HostLock (the ENet host) before m_Lock (the queues and tables).
    std::mutex m_HostLock;
    mutable std::mutex m_Lock;
    std::deque<Command*> m_Commands;
    std::deque<Outgoing*> m_Outgoing[NUMBER_OF_PRIORITIES];
    std::deque<Packet*> m_Incoming;
    int m_IncomingFd = -1; // readable while packets were queued since the last wait
    std::vector<Connection*> m_Connections;
    std::vector<std::string> m_BanList;
    struct PendingPing
    {
        SystemAddress address;
        uint64_t sentTime;
    };
    std::deque<PendingPing> m_PendingPings;
    std::string m_IncomingPassword;
    unsigned short m_MaxIncoming = 0;
    uint64_t m_NextSequence = 0;
    unsigned short m_MaxPeers = 0;

    std::map<std::string, RPCFunction> m_RPCs;
    std::vector<PluginInterface*> m_Plugins;

    _ENetHost* m_Host = nullptr;
    Thread* m_Thread = nullptr;
    int m_WakeFd = -1;
    int m_SleepMs = 1;
    std::atomic<bool> m_Active{false};
    std::atomic<bool> m_QuitThread{false};
    std::atomic<bool> m_OccasionalPing{false};
    std::atomic<unsigned short> m_BoundPort{0};
    std::atomic<unsigned> m_TimeoutMs{0};
    std::atomic<bool> m_TimeoutChanged{false}; // the network thread applies it to open connections
    std::atomic<int> m_Waiters{0};
    unsigned m_ShutdownBlock = 0;
    RakNetGUID m_Guid;
    std::atomic<bool> m_SecurityRequested{false};
    RakNetStatistics m_StatisticsCopy;
};

// Made and destroyed through the factory, as every peer of the engine is.
namespace RakNetworkFactory
{
RakPeerInterface* GetRakPeerInterface();
void DestroyRakPeerInterface(RakPeerInterface* peer);
} // namespace RakNetworkFactory
