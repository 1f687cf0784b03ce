/*
 * Runs a game peer over one ENet host: connections, handshake, optional sealed sessions, pings,
 * raw datagrams, remote calls and plugins. Callers queue Commands and Outgoing messages under
 * m_Lock; whoever holds m_HostLock, the network thread or a caller that got it with try_lock,
 * carries them out and turns ENet events into Packets in m_Incoming, which Receive hands out. ENet
 * is touched only with m_HostLock held once the thread runs. Where both locks are needed,
 * m_HostLock is taken first. Startup must come before connecting or sending, and Shutdown ends the
 * thread before it frees what is left.
 */
#include "Runtime/Network/Transport/RakPeerInterface.h"

#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/Transport/MessageIdentifiers.h"
#include "Runtime/Network/Transport/StringCompressor.h"
#include "Runtime/Threads/Thread.h"

#include <enet/enet.h>
#include <sodium.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

// ENet channel layout: 0 the layer's own messages, 1 unsequenced, then per
// ordering channel one reliable, one unreliable-sequenced and one
// reliable-sequenced channel.
enum
{
    // With 32 ordering channels the bases come to 2, 34 and 66, and the channel count to 98. Both
    // sides must agree on this layout, as the receiver tells the kind of a message from its
    // channel alone.
    kOrderingChannels = 32,
    kSystemChannel = 0,
    kUnreliableChannel = 1,
    kReliableBase = 2,
    kUnreliableSequencedBase = kReliableBase + kOrderingChannels,
    kReliableSequencedBase = kUnreliableSequencedBase + kOrderingChannels,
    kChannelCount = kReliableSequencedBase + kOrderingChannels,
    // ENet slots beyond the allowed connections. They let a surplus peer get as far as ENet's
    // connected state, so that it can be told why it is refused instead of getting no answer.
    kSpareENetPeers = 4,
    // Sent in the handshake and in the secure hello; a peer with another number is refused, so a
    // change to the wire format needs a new value.
    kLayerVersion = 1,
    kPingIntervalMs = 1000,
    kWaitedSleepMs = 10 // the network thread's tick while a caller services the host
};

// The layer's own messages on the system channel.
enum SystemMessage : uint8_t
{
    kSysHandshake = 1,   // version u32, guid u64, time u64, password length u16, password
    kSysAccept = 2,      // guid u64, observed address, echoed time u64, time u64
    kSysPing = 3,        // time u64
    kSysPong = 4,        // echoed time u64, time u64
    kSysSecureHello = 5, // version u32, the connecting side's public key (plain)
    kSysSecureReply = 6  // the accepting side's public key (plain); all that follows is sealed
};

// A sealed packet: the counter (its nonce), then the ciphertext with its tag.
enum
{
    // The counter takes 8 bytes and the tag 16, so a sealed message is 24 bytes longer than its
    // plain form: 5 bytes travel as 29.
    kSealCounterBytes = 8,
    kSealOverhead = kSealCounterBytes + crypto_aead_xchacha20poly1305_ietf_ABYTES
};

// Unconnected pings waiting for their pong; older or more are forgotten.
enum
{
    kPendingPingLifetimeMs = 10000,
    kMaxPendingPings = 64
};

// Raw datagrams on the game socket outside ENet: the unconnected ping and pong.
static const unsigned char kRawMagic[4] = {0xFE, 'T', 'X', 'P'};
enum RawKind : uint8_t
{
    kRawPing = 1,
    kRawPong = 2
};
// Magic, kind, then the sender's clock as a u64: 13 bytes. The exact length is part of recognising
// such a datagram.
enum { kRawPingLength = 4 + 1 + 8 };

// The code a refused or closed connection carries as ENet's disconnect data.
static const enet_uint32 kGracefulDisconnect = ID_DISCONNECTION_NOTICE;

// One remote peer, from the first connect attempt until removal. m_Connections owns it. Removal
// happens under m_HostLock while the thread runs, so code that holds the host may keep using a
// pointer after it has released m_Lock; other code may use one only while it holds m_Lock.
struct RakPeerInterface::Connection
{
    enum State
    {
        kConnecting,        // our connect: ENet or the handshake still running
        kAwaitingHandshake, // their connect: ENet is up, the handshake has not come
        kConnected,
        kClosing            // closed by us: reports nothing more
    };

    SystemAddress address;
    RakNetGUID guid;
    // Null from Connect until the host's holder has run the kConnect command; every use from the
    // connection list has to allow for that.
    _ENetPeer* peer = nullptr;
    State state = kConnecting;
    bool incoming = false;
    std::string password;
    // Applies while the connection is being set up: 10 seconds for an incoming one to send its
    // handshake, attempts times interval for our own connect.
    RakNetTime deadline = 0;
    RakNetTime lastPingSent = 0;
    // Both pings stay at -1 until a round trip has been measured.
    int lastPing = -1;
    int lowestPing = -1;
    int64_t clockOffset = 0; // local = remote + offset
    SystemAddress externalAddress;
    // Counters for RELIABLE_SEQUENCED, one per ordering channel. sequencedSeen marks that a first
    // number has arrived, because 0 in sequencedIn alone could not be told from a real number.
    uint32_t sequencedOut[kOrderingChannels] = {};
    uint32_t sequencedIn[kOrderingChannels] = {};
    bool sequencedSeen[kOrderingChannels] = {};
    RakNetStatistics stats;

    // Sealed session: set and read by the thread that holds the host. ENet
    // keeps each channel in send order, so a counter must grow on its channel;
    // the unsequenced channel may reorder and keeps a window of 64 instead.
    bool offeredKey = false; // our connect sent a public key
    bool sealed = false;
    unsigned char publicKey[crypto_kx_PUBLICKEYBYTES] = {};
    // Used by the connecting side between its hello and the reply, then wiped. The accepting side
    // keeps its secret in a local variable instead.
    unsigned char secretKey[crypto_kx_SECRETKEYBYTES] = {};
    unsigned char receiveKey[crypto_kx_SESSIONKEYBYTES] = {};
    unsigned char sendKey[crypto_kx_SESSIONKEYBYTES] = {};
    uint64_t sendCounter = 0;
    // For each channel, one more than the highest counter accepted. Counters are shared by all
    // channels of a connection, so gaps within a channel are normal.
    uint64_t nextCounter[kChannelCount] = {};
    uint64_t unsequencedTaken = 0; // bit i: counter nextCounter[kUnreliableChannel] - 1 - i arrived

    // Wipes the key material with sodium_memzero, since the compiler may drop an ordinary memset
    // on memory that is about to be freed.
    ~Connection()
    {
        sodium_memzero(secretKey, sizeof(secretKey));
        sodium_memzero(receiveKey, sizeof(receiveKey));
        sodium_memzero(sendKey, sizeof(sendKey));
    }
};

// A message waiting for FlushOutgoing, with its own copy of the bytes. For a broadcast the target
// is the one address left out; an address that matches no connection leaves nobody out.
struct RakPeerInterface::Outgoing
{
    std::vector<unsigned char> data;
    uint64_t sequence; // send order
    PacketPriority priority;
    PacketReliability reliability;
    unsigned char orderingChannel;
    SystemAddress target;
    bool broadcast;
};

// Work that has to be done by the holder of the host, queued from other threads. ProcessCommands
// deletes it after use.
struct RakPeerInterface::Command
{
    enum Kind
    {
        kConnect,
        kClose,
        kPing,
        kRaw
    };
    Kind kind;
    SystemAddress address;
    std::string password;
    RakNetTime timeout = 0;
    bool notify = false;
    std::vector<unsigned char> raw;
};

// ENet's intercept callback is given just the host, so the peer being serviced on this thread is
// kept here. It has to be set before enet_host_service is called, or raw datagrams fall through to
// ENet.
static thread_local RakPeerInterface* tServicingPeer = nullptr;

namespace RakNet
{
bool InitializeTransport()
{
    // A function-local static runs both initialisers once, even with several threads calling, and
    // remembers a failure. sodium_init returns 1 when it was already done, hence the test for >=
    // 0.
    static const bool initialized = enet_initialize() == 0 && sodium_init() >= 0;
    return initialized;
}
} // namespace RakNet

// ENet also keeps the host in network order and the port in host order, so both fields copy
// straight across.
static ENetAddress ToENet(const SystemAddress& address)
{
    ENetAddress out;
    out.host = address.binaryAddress;
    out.port = address.port;
    return out;
}

static SystemAddress FromENet(const ENetAddress& address)
{
    return SystemAddress(address.host, address.port);
}

// Most significant byte first, whatever the machine's own order; ReadU64 is its inverse. The seal
// counters, the raw pings and the time stamps in user messages go through this pair.
static void WriteU64(unsigned char* out, uint64_t value)
{
    for (int i = 7; i >= 0; --i)
    {
        out[i] = (unsigned char)(value & 0xFF);
        value >>= 8;
    }
}

static uint64_t ReadU64(const unsigned char* in)
{
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | in[i];
    return value;
}

RakPeerInterface::RakPeerInterface()
{
    // An event counter that PushIncomingLocked raises, so that WaitForPacket can poll for queued
    // packets and for the socket together.
    m_IncomingFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    uint64_t random = 0;
    // When the system gives no random bytes, the clock and process ID are mixed instead. The one
    // value that means "unassigned" is replaced by 1, as a peer must not look unassigned.
    if (getrandom(&random, sizeof(random), 0) != ssize_t(sizeof(random)))
        random = uint64_t(RakNet::GetTime()) * 6364136223846793005ull + uint64_t(getpid());
    if (random == UNASSIGNED_RAKNET_GUID.g)
        random = 1;
    m_Guid = RakNetGUID(random);
}

// Shutdown comes first, so that no thread can still push packets while the queue is emptied.
// Packets nobody received belong to the peer until here; Shutdown itself leaves them queued.
RakPeerInterface::~RakPeerInterface()
{
    Shutdown(0);
    if (m_IncomingFd >= 0)
        close(m_IncomingFd);
    std::lock_guard<std::mutex> lock(m_Lock);
    for (Packet* packet : m_Incoming)
    {
        delete[] packet->data;
        delete packet;
    }
    m_Incoming.clear();
}

// Opens the host on the first socket descriptor and starts the network thread; further descriptors
// are ignored. Returns false when already active, when maxConnections is 0, or when the host or
// the wake descriptor cannot be created.
bool RakPeerInterface::Startup(unsigned short maxConnections, int threadSleepTimer,
                               const SocketDescriptor* socketDescriptors, unsigned socketDescriptorCount, int)
{
    if (IsActive())
        return false;
    if (!RakNet::InitializeTransport() || maxConnections == 0)
        return false;
    ENetAddress bind;
    bind.host = ENET_HOST_ANY;
    bind.port = 0;
    if (socketDescriptorCount > 0 && socketDescriptors)
    {
        bind.port = socketDescriptors[0].port;
        if (socketDescriptors[0].hostAddress[0] != 0)
            enet_address_set_host_ip(&bind, socketDescriptors[0].hostAddress);
    }
    _ENetHost* host = enet_host_create(&bind, size_t(maxConnections) + kSpareENetPeers, kChannelCount, 0, 0);
    if (host == nullptr)
        return false;
    // Set before the thread starts, so the first datagram received already passes through
    // InterceptDatagram.
    host->intercept = &RakPeerInterface::InterceptCallback;
    ENetAddress bound;
    // With port 0 the system picks the port, so the real one has to be read back from the socket.
    if (enet_socket_get_address(host->socket, &bound) == 0)
        m_BoundPort.store(bound.port);
    m_WakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_WakeFd < 0)
    {
        enet_host_destroy(host);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Host = host;
        m_MaxPeers = maxConnections;
        if (m_MaxIncoming > maxConnections)
            m_MaxIncoming = maxConnections;
    }
    // Limits the poll time to 1 to 50 ms. At 0 the thread would spin, and a long sleep would delay
    // time-outs and pings.
    m_SleepMs = threadSleepTimer < 1 ? 1 : (threadSleepTimer > 50 ? 50 : threadSleepTimer);
    // Both flags must be set before Run: the loop ends at once if it sees the quit flag left from
    // an earlier Shutdown.
    m_QuitThread.store(false);
    m_Active.store(true);
    m_Thread = new Thread();
    m_Thread->SetName("TovixNetPeer");
    m_Thread->Run(&RakPeerInterface::NetworkThreadEntry, this);
    return true;
}

// Stops the thread, which says goodbye to the peers and destroys the host in ShutdownOnThread,
// then frees what the queues still hold. Does nothing on an inactive peer, so a second call is
// harmless.
void RakPeerInterface::Shutdown(unsigned blockDuration, unsigned char, PacketPriority)
{
    if (!IsActive())
        return;
    // Written before the quit flag, because the thread reads it once it has seen that flag.
    m_ShutdownBlock = blockDuration;
    m_QuitThread.store(true);
    Wake();
    // The connections and queues are freed after the thread has ended; its last round still uses
    // them.
    m_Thread->WaitForExit(false);
    delete m_Thread;
    m_Thread = nullptr;
    std::lock_guard<std::mutex> lock(m_Lock);
    for (Command* command : m_Commands)
        delete command;
    m_Commands.clear();
    for (auto& queue : m_Outgoing)
    {
        for (Outgoing* outgoing : queue)
            delete outgoing;
        queue.clear();
    }
    for (Connection* connection : m_Connections)
        delete connection;
    m_Connections.clear();
    m_PendingPings.clear();
    close(m_WakeFd);
    m_WakeFd = -1;
    m_BoundPort.store(0);
    m_Active.store(false);
}

void* RakPeerInterface::NetworkThreadEntry(void* self)
{
    static_cast<RakPeerInterface*>(self)->NetworkThreadLoop();
    return nullptr;
}

// Ends the network thread's poll early. Several calls add up in the counter and cause one wake-up.
// The write fails only if the counter is full, and then the descriptor is readable anyway, so the
// result can be ignored.
void RakPeerInterface::Wake()
{
    if (m_WakeFd >= 0)
    {
        const uint64_t one = 1;
        ssize_t written = write(m_WakeFd, &one, sizeof(one));
        (void)written;
    }
}

void RakPeerInterface::NetworkThreadLoop()
{
    tServicingPeer = this;
    while (!m_QuitThread.load())
    {
        pollfd fds[2];
        // A caller waiting for packets reads the socket itself: the thread
        // then only keeps the time-outs and pings going, less often, so that
        // it seldom holds the host while the caller wants it.
        const bool callerWaits = m_Waiters.load() > 0;
        // poll skips an entry whose descriptor is negative, which takes the socket out of the wait
        // without changing the array.
        fds[0].fd = callerWaits ? -1 : m_Host->socket;
        fds[0].events = POLLIN;
        fds[1].fd = m_WakeFd;
        fds[1].events = POLLIN;
        poll(fds, 2, callerWaits ? std::max(m_SleepMs, int(kWaitedSleepMs)) : m_SleepMs);
        if (fds[1].revents & POLLIN)
        {
            uint64_t value;
            // Reading resets the counter to zero; otherwise the next poll would return at once,
            // again and again.
            ssize_t got = read(m_WakeFd, &value, sizeof(value));
            (void)got;
        }
        // Taken after the poll, so that callers can service the host themselves while this thread
        // sleeps.
        std::lock_guard<std::mutex> host(m_HostLock);
        if (m_TimeoutChanged.exchange(false))
            ApplyTimeoutToOpenPeers();
        // Commands run before messages, and both before receiving, so connects and sends queued
        // since the last round go out without waiting for another poll.
        ProcessCommands();
        FlushOutgoing();
        ENetEvent event;
        while (enet_host_service(m_Host, &event, 0) > 0)
            HandleEvent(event);
        CheckTimeouts();
        UpdateStatistics();
        enet_host_flush(m_Host);
    }
    std::lock_guard<std::mutex> host(m_HostLock);
    ShutdownOnThread(m_ShutdownBlock);
    tServicingPeer = nullptr;
}

// Runs with m_HostLock held as the thread's last act. Sends what is still queued, then disconnects
// the peers: with a block duration it waits up to that long for them to confirm, with 0 it sends
// one notice and drops them.
void RakPeerInterface::ShutdownOnThread(unsigned blockDuration)
{
    ProcessCommands();
    FlushOutgoing();
    enet_host_flush(m_Host);
    std::vector<_ENetPeer*> peers;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (Connection* connection : m_Connections)
            if (connection->peer)
                peers.push_back(connection->peer);
    }
    for (_ENetPeer* peer : peers)
    {
        if (blockDuration > 0)
            enet_peer_disconnect(peer, kGracefulDisconnect);
        else
            enet_peer_disconnect_now(peer, kGracefulDisconnect);
    }
    if (blockDuration > 0 && !peers.empty())
    {
        const RakNetTime end = RakNet::GetTime() + blockDuration;
        size_t open = peers.size();
        ENetEvent event;
        // Each disconnect event counts one peer as gone, so the wait ends early once all have
        // answered. Messages that still arrive are destroyed, since ENet passes their ownership to
        // the receiver of the event.
        while (open > 0 && RakNet::GetTime() < end)
        {
            if (enet_host_service(m_Host, &event, 1) > 0)
            {
                if (event.type == ENET_EVENT_TYPE_DISCONNECT)
                    --open;
                else if (event.type == ENET_EVENT_TYPE_RECEIVE)
                    enet_packet_destroy(event.packet);
            }
        }
    }
    enet_host_flush(m_Host);
    _ENetHost* host = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        host = m_Host;
        // Cleared before the host is destroyed, so a caller that later gets m_HostLock finds null
        // and leaves ENet alone.
        m_Host = nullptr;
    }
    enet_host_destroy(host);
}

// Call with m_Lock held, and use the result under the rules for Connection pointers. If an address
// has both a closing entry and a new one, the older entry comes first in the list and is returned.
RakPeerInterface::Connection* RakPeerInterface::FindByAddress(const SystemAddress& address)
{
    for (Connection* connection : m_Connections)
        if (connection->address == address)
            return connection;
    return nullptr;
}

const RakPeerInterface::Connection* RakPeerInterface::FindByAddress(const SystemAddress& address) const
{
    for (const Connection* connection : m_Connections)
        if (connection->address == address)
            return connection;
    return nullptr;
}

RakPeerInterface::Connection* RakPeerInterface::FindByPeer(_ENetPeer* peer)
{
    for (Connection* connection : m_Connections)
        if (connection->peer == peer)
            return connection;
    return nullptr;
}

// Call with m_Lock held. The connection is deleted, so the caller has to copy the ENet peer or
// address it still needs beforehand.
void RakPeerInterface::RemoveConnection(Connection* connection)
{
    m_Connections.erase(std::remove(m_Connections.begin(), m_Connections.end(), connection), m_Connections.end());
    delete connection;
}

// Counts incoming connections that have finished the handshake. Those still waiting for it are not
// included, which is why the limit is tested at ENet's connect and again at the handshake.
unsigned RakPeerInterface::CountIncomingLocked() const
{
    unsigned count = 0;
    for (const Connection* connection : m_Connections)
        if (connection->incoming && connection->state == Connection::kConnected)
            ++count;
    return count;
}

// Call with m_Lock held; the queue takes ownership of the packet. The write wakes a caller blocked
// in WaitForPacket.
void RakPeerInterface::PushIncomingLocked(Packet* packet)
{
    m_Incoming.push_back(packet);
    if (m_IncomingFd >= 0)
    {
        const uint64_t one = 1;
        ssize_t written = write(m_IncomingFd, &one, sizeof(one));
        (void)written;
    }
}

// Takes m_Lock, which is not recursive, so code already holding it must use PushIncomingLocked
// instead.
void RakPeerInterface::QueuePacket(Packet* packet)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    PushIncomingLocked(packet);
}

// Returns true when the host lock was obtained, even if nothing had arrived. try_lock keeps the
// caller from blocking behind the network thread, which in that case is doing the same work.
bool RakPeerInterface::ServiceFromCaller()
{
    // While the network thread waits for its socket the caller takes what has
    // arrived itself, which saves the hand-over from that thread.
    if (!IsActive() || !m_HostLock.try_lock())
        return false;
    if (m_Host != nullptr && !m_QuitThread.load())
    {
        // The previous value is restored rather than cleared, so the mark stays right if this
        // thread was already servicing a peer.
        RakPeerInterface* previous = tServicingPeer;
        tServicingPeer = this;
        ENetEvent event;
        while (enet_host_service(m_Host, &event, 0) > 0)
            HandleEvent(event);
        enet_host_flush(m_Host);
        tServicingPeer = previous;
    }
    m_HostLock.unlock();
    return true;
}

// Returns true once a packet is queued, without taking it, and false at the time-out. With 0 ms it
// just looks at the queue: the end is already reached before the socket would be serviced. A true
// result does not promise that Receive returns something, as a plugin or a remote call may consume
// the packet.
bool RakPeerInterface::WaitForPacket(unsigned milliseconds)
{
    // Counts this caller in m_Waiters for as long as it is in scope, so each return path lowers
    // the count again. While it is above zero the network thread leaves the socket to the caller.
    struct Waiting
    {
        std::atomic<int>& count;
        explicit Waiting(std::atomic<int>& c) : count(c) { ++count; }
        ~Waiting() { --count; }
    } waiting(m_Waiters);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;)
    {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            if (!m_Incoming.empty())
                return true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return false;
        if (ServiceFromCaller())
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            if (!m_Incoming.empty())
                return true;
        }
        // Waits for the socket, or for the network thread to queue a packet.
        // The socket lives as long as the host: the waiting thread is the one
        // that shuts its peer down.
        pollfd fds[2];
        {
            std::lock_guard<std::mutex> host(m_HostLock);
            if (m_Host == nullptr)
                return false;
            fds[0].fd = m_Host->socket;
        }
        fds[0].events = POLLIN;
        fds[1].fd = m_IncomingFd;
        fds[1].events = POLLIN;
        // Rounded up by one, because the cast drops fractions: with 0.4 ms left, poll would
        // otherwise get 0 and the loop would spin until the end.
        const int remaining = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count()) + 1;
        // Waits in slices of at most 10 ms. A count left from earlier pushes may end the first
        // poll at once; the loop then simply looks at the queue again.
        if (poll(fds, 2, remaining < 10 ? remaining : 10) > 0 && (fds[1].revents & POLLIN))
        {
            uint64_t value;
            ssize_t got = read(m_IncomingFd, &value, sizeof(value));
            (void)got;
        }
    }
}

// A packet of the bytes (copied), from the sender.
static Packet* NewPacket(const SystemAddress& from, const RakNetGUID& guid, const unsigned char* bytes, size_t length)
{
    Packet* packet = new Packet;
    packet->systemAddress = from;
    packet->guid = guid;
    packet->length = unsigned(length);
    packet->bitSize = unsigned(length * 8);
    packet->data = new unsigned char[length];
    std::memcpy(packet->data, bytes, length);
    return packet;
}

// A packet of its ID alone: connection notices.
static Packet* NewNotice(unsigned char id, const SystemAddress& from, const RakNetGUID& guid = UNASSIGNED_RAKNET_GUID)
{
    return NewPacket(from, guid, &id, 1);
}

void RakPeerInterface::QueuePacket(unsigned char id, const SystemAddress& from, const RakNetGUID& guid)
{
    QueuePacket(NewNotice(id, from, guid));
}

// Puts the counter into the first 8 of the nonce's 24 bytes and zeroes the rest. Sender and
// receiver build it alike, so only the counter has to travel.
static void NonceOf(uint64_t counter, unsigned char nonce[crypto_aead_xchacha20poly1305_ietf_NPUBBYTES])
{
    std::memset(nonce, 0, crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    WriteU64(nonce, counter);
}

// Builds the ENet packet for one connection. Unsealed, it is the bytes as they are; sealed, it is
// counter, ciphertext and tag. Needs the host held, since it advances sendCounter. Returns null
// when ENet cannot allocate; on success the caller owns the packet until enet_peer_send accepts
// it.
ENetPacket* RakPeerInterface::MakePacket(Connection& connection, unsigned channel, const unsigned char* bytes,
                                         size_t length, uint32_t flags)
{
    if (!connection.sealed)
        return enet_packet_create(bytes, length, flags);
    ENetPacket* packet = enet_packet_create(nullptr, length + kSealOverhead, flags);
    if (packet == nullptr)
        return nullptr;
    // Each direction has a key of its own, so one counter per connection never
    // repeats a nonce under a key.
    const uint64_t counter = connection.sendCounter++;
    WriteU64(packet->data, counter);
    unsigned char nonce[crypto_aead_xchacha20poly1305_ietf_NPUBBYTES];
    NonceOf(counter, nonce);
    // The channel is authenticated along with the message, so a packet that turns up on another
    // channel does not open. OpenPacket has to pass the same byte.
    const unsigned char associated = (unsigned char)channel;
    crypto_aead_xchacha20poly1305_ietf_encrypt(packet->data + kSealCounterBytes, nullptr, bytes, length, &associated, 1,
                                               nullptr, nonce, connection.sendKey);
    return packet;
}

// Reverses MakePacket into out and rejects counters already used. On ordered channels a counter
// must exceed the ones before it; the unsequenced channel may also fill gaps among the last 64. A
// message with no plaintext is refused as well.
bool RakPeerInterface::OpenPacket(Connection& connection, unsigned channel, const unsigned char* data, size_t length,
                                  std::vector<unsigned char>& out)
{
    if (length <= size_t(kSealOverhead) || channel >= unsigned(kChannelCount))
        return false;
    const uint64_t counter = ReadU64(data);
    uint64_t& next = connection.nextCounter[channel];
    const bool unsequenced = channel == unsigned(kUnreliableChannel);
    if (counter < next)
    {
        // With next at 10 and a counter of 7, behind is 10 - 1 - 7 = 2, so the packet is taken if
        // bit 2 is still clear.
        const uint64_t behind = next - 1 - counter;
        if (!unsequenced || behind >= 64 || (connection.unsequencedTaken >> behind) & 1u)
            return false; // replayed, or too old to tell
    }
    out.resize(length - kSealOverhead);
    unsigned char nonce[crypto_aead_xchacha20poly1305_ietf_NPUBBYTES];
    NonceOf(counter, nonce);
    const unsigned char associated = (unsigned char)channel;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(out.data(), nullptr, nullptr, data + kSealCounterBytes,
                                                   length - kSealCounterBytes, &associated, 1, nonce,
                                                   connection.receiveKey) != 0)
        return false;
    // The counter state changes only after the tag has been verified, so a corrupted counter
    // cannot push the window forward and make later packets look old.
    if (counter >= next)
    {
        if (unsequenced)
        {
            // From next = 10, counter 12 gives a shift of 3: old bits move up three places, bit 0
            // stands for 12, and next becomes 13. A shift of 64 or more is undefined in C++, so
            // the window is cleared instead.
            const uint64_t shift = counter - next + 1;
            connection.unsequencedTaken = (shift >= 64 ? 0 : connection.unsequencedTaken << shift) | 1u;
        }
        next = counter + 1;
    }
    else
        connection.unsequencedTaken |= uint64_t(1) << (next - 1 - counter);
    return true;
}

// Sends reliably on channel 0, which keeps the layer's messages in order. It takes no lock itself
// and may be called with or without m_Lock, but the host must be held. ENet owns the packet once
// the send succeeds; after a failure it has to be destroyed here.
void RakPeerInterface::SendSystem(Connection& connection, const RakNet::BitStream& message)
{
    ENetPacket* packet = MakePacket(connection, kSystemChannel, message.GetData(), message.GetNumberOfBytesUsed(),
                                    ENET_PACKET_FLAG_RELIABLE);
    if (packet && enet_peer_send(connection.peer, kSystemChannel, packet) != 0)
        enet_packet_destroy(packet);
}

void RakPeerInterface::SendLayerPing(Connection& connection)
{
    RakNet::BitStream ping;
    ping.Write(uint8_t(kSysPing));
    // The same value is stored and sent. The other side echoes it, so the pong yields the round
    // trip without a table of open pings.
    connection.lastPingSent = RakNet::GetTime();
    ping.Write(uint64_t(connection.lastPingSent));
    SendSystem(connection, ping);
}

// Writes the fields in the order in which HandleSystemMessage reads them. On a sealed connection
// SendSystem encrypts it, password included.
void RakPeerInterface::SendHandshake(Connection& connection)
{
    RakNet::BitStream handshake;
    handshake.Write(uint8_t(kSysHandshake));
    handshake.Write(uint32_t(kLayerVersion));
    handshake.Write(uint64_t(m_Guid.g));
    handshake.Write(uint64_t(RakNet::GetTime()));
    handshake.Write(uint16_t(connection.password.size()));
    handshake.Write(connection.password.data(), unsigned(connection.password.size()));
    SendSystem(connection, handshake);
}

void RakPeerInterface::Refuse(Connection& connection, unsigned reason)
{
    // Called with m_Lock held; the connection is gone afterwards.
    _ENetPeer* peer = connection.peer;
    RemoveConnection(&connection);
    // The disconnect event that follows finds no connection any more, so the refusal raises
    // nothing for the local game. The reason reaches the other side as the event's data.
    enet_peer_disconnect(peer, reason);
}

void RakPeerInterface::FailOwnConnect(Connection& connection)
{
    // Called with m_Lock held: our connect ends as an attempt that failed.
    _ENetPeer* peer = connection.peer;
    // The notice is built first, because it reads the address from the connection that the next
    // call deletes.
    PushIncomingLocked(NewNotice(ID_CONNECTION_ATTEMPT_FAILED, connection.address));
    RemoveConnection(&connection);
    enet_peer_disconnect_now(peer, kGracefulDisconnect);
}

// The key arguments are ignored: each connection makes fresh key pairs. Sessions already set up
// keep their state; the flag acts on handshakes that come later.
void RakPeerInterface::InitializeSecurity(const char*, const char*)
{
    RakNet::InitializeTransport(); // the key exchange needs the library started
    m_SecurityRequested.store(true);
}

bool RakPeerInterface::IsConnectionSealed(const SystemAddress& systemAddress) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    const Connection* connection = FindByAddress(systemAddress);
    return connection && connection->sealed;
}

// Carries out the queued commands in order, with the host held. The queue is swapped out first so
// that callers can go on adding to it while ENet works.
void RakPeerInterface::ProcessCommands()
{
    std::deque<Command*> commands;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        commands.swap(m_Commands);
    }
    for (Command* command : commands)
    {
        switch (command->kind)
        {
        case Command::kConnect:
        {
            ENetAddress address = ToENet(command->address);
            _ENetPeer* peer = enet_host_connect(m_Host, &address, kChannelCount, 0);
            std::lock_guard<std::mutex> lock(m_Lock);
            Connection* connection = FindByAddress(command->address);
            // The connection may have been closed between Connect and here. Its state is then
            // kClosing, so the new ENet peer is dropped, and the kClose command that follows
            // removes the entry.
            if (connection == nullptr || connection->state != Connection::kConnecting || connection->peer != nullptr)
            {
                if (peer)
                    enet_peer_reset(peer);
                break;
            }
            // ENet had no free slot: the game is told as for any connect that failed.
            if (peer == nullptr)
            {
                RemoveConnection(connection);
                PushIncomingLocked(NewNotice(ID_CONNECTION_ATTEMPT_FAILED, command->address));
                break;
            }
            connection->peer = peer;
            break;
        }
        case Command::kClose:
        {
            _ENetPeer* peer = nullptr;
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                Connection* connection = FindByAddress(command->address);
                if (connection)
                {
                    peer = connection->peer;
                    // Removed before ENet disconnects, so a connection the game closed itself
                    // raises no notice later.
                    RemoveConnection(connection);
                }
            }
            if (peer)
            {
                // With notify the other side gets a disconnect that it reports as a graceful one.
                // A reset sends nothing, and the other side finds out through its own time-out.
                if (command->notify)
                    enet_peer_disconnect(peer, kGracefulDisconnect);
                else
                    enet_peer_reset(peer);
            }
            break;
        }
        case Command::kPing:
        case Command::kRaw:
        {
            ENetAddress address = ToENet(command->address);
            ENetBuffer buffer;
            buffer.data = command->raw.data();
            buffer.dataLength = command->raw.size();
            // Goes out through the game's own socket, so the remote sees the same address and port
            // as for game traffic. Punch-through depends on this, as the translator's mapping
            // belongs to that port.
            enet_socket_send(m_Host->socket, &address, &buffer, 1);
            break;
        }
        }
        delete command;
    }
}

// The ENet channel a message goes on; UNRELIABLE has no order to keep.
static unsigned ENetChannelOf(PacketReliability reliability, unsigned orderingChannel)
{
    switch (reliability)
    {
    case UNRELIABLE: return kUnreliableChannel;
    case UNRELIABLE_SEQUENCED: return kUnreliableSequencedBase + orderingChannel;
    case RELIABLE_SEQUENCED: return kReliableSequencedBase + orderingChannel;
    default: return kReliableBase + orderingChannel;
    }
}

// Sends everything in m_Outgoing and needs the host held. It takes m_Lock in short stretches, so
// it must be called without that lock.
void RakPeerInterface::FlushOutgoing()
{
    // High priorities first; within one ENet channel the send order stays,
    // so a late urgent message never overtakes an earlier one it is ordered with.
    std::vector<Outgoing*> batch;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (auto& queue : m_Outgoing)
        {
            batch.insert(batch.end(), queue.begin(), queue.end());
            queue.clear();
        }
    }
    if (batch.empty())
        return;
    // Each channel keeps the places its messages have in the batch, and the messages are put into
    // them in send order. If message 1 is low and message 2 immediate on one channel, the batch
    // starts as 2, 1 and becomes 1, 2. Message 1 moves up to the urgent place instead of 2 moving
    // back. UNRELIABLE messages stay where their priority put them.
    std::map<unsigned, std::vector<size_t>> slotsByChannel;
    for (size_t i = 0; i < batch.size(); ++i)
        if (batch[i]->reliability != UNRELIABLE)
            slotsByChannel[ENetChannelOf(batch[i]->reliability, batch[i]->orderingChannel % kOrderingChannels)].push_back(i);
    for (auto& entry : slotsByChannel)
    {
        std::vector<Outgoing*> items;
        for (size_t slot : entry.second)
            items.push_back(batch[slot]);
        std::sort(items.begin(), items.end(), [](const Outgoing* a, const Outgoing* b) { return a->sequence < b->sequence; });
        for (size_t i = 0; i < items.size(); ++i)
            batch[entry.second[i]] = items[i];
    }

    std::vector<std::pair<_ENetPeer*, Connection*>> targets;
    for (Outgoing* outgoing : batch)
    {
        targets.clear();
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            for (Connection* connection : m_Connections)
            {
                if (connection->state != Connection::kConnected || connection->peer == nullptr)
                    continue;
                // A broadcast goes to every connected peer except the target, a normal message to
                // the target alone. If the target is gone by now the message is dropped.
                const bool matches = outgoing->broadcast ? connection->address != outgoing->target
                                                         : connection->address == outgoing->target;
                if (matches)
                    targets.push_back({connection->peer, connection});
            }
        }
        const unsigned channel = outgoing->orderingChannel % kOrderingChannels;
        const enet_uint8 enetChannel = enet_uint8(ENetChannelOf(outgoing->reliability, channel));
        for (auto& target : targets)
        {
            enet_uint32 flags = ENET_PACKET_FLAG_RELIABLE;
            std::vector<unsigned char> sequenced;
            const unsigned char* bytes = outgoing->data.data();
            size_t length = outgoing->data.size();
            if (outgoing->reliability == UNRELIABLE)
                flags = ENET_PACKET_FLAG_UNSEQUENCED | ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
            else if (outgoing->reliability == UNRELIABLE_SEQUENCED)
                flags = ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
            else if (outgoing->reliability == RELIABLE_SEQUENCED)
            {
                // The number is taken per connection and ordering channel and sent in front of the
                // data, highest byte first: 258 becomes 0, 0, 1, 2. HandleUserMessage strips it
                // again.
                uint32_t sequence;
                {
                    std::lock_guard<std::mutex> lock(m_Lock);
                    sequence = target.second->sequencedOut[channel]++;
                }
                sequenced.resize(4 + length);
                sequenced[0] = (unsigned char)(sequence >> 24);
                sequenced[1] = (unsigned char)(sequence >> 16);
                sequenced[2] = (unsigned char)(sequence >> 8);
                sequenced[3] = (unsigned char)sequence;
                std::memcpy(sequenced.data() + 4, bytes, length);
                bytes = sequenced.data();
                length = sequenced.size();
            }
            // Made anew for each target, because a sealed session has its own key and counter and
            // its packet cannot be shared.
            ENetPacket* packet = MakePacket(*target.second, enetChannel, bytes, length, flags);
            if (packet == nullptr)
                continue;
            if (enet_peer_send(target.first, enetChannel, packet) != 0)
                enet_packet_destroy(packet);
            else
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                target.second->stats.messagesSent++;
                // The sequence prefix is included in this length, the overhead of sealing is not.
                target.second->stats.bytesSent += length;
            }
        }
        const bool immediate = outgoing->priority == IMMEDIATE_PRIORITY;
        delete outgoing;
        if (immediate)
            enet_host_flush(m_Host);
    }
}

// Turns one ENet event into connection state and packets for the game. Runs with the host held and
// without m_Lock, which the branches take as they need it.
void RakPeerInterface::HandleEvent(ENetEvent& event)
{
    const SystemAddress from = FromENet(event.peer->address);
    switch (event.type)
    {
    case ENET_EVENT_TYPE_CONNECT:
    {
        // Set for each new connection, as a slot that ENet reuses starts with ENet's default
        // limits again. The 0 keeps the default for the retry limit.
        if (const unsigned timeout = m_TimeoutMs.load())
            enet_peer_timeout(event.peer, 0, timeout, timeout);
        std::unique_lock<std::mutex> lock(m_Lock);
        Connection* connection = FindByPeer(event.peer);
        if (connection)
        {
            // Our own connect reached ENet's connected state: present
            // ourselves, or first offer a key when sessions are to be sealed
            // (the password then goes only inside the sealed channel).
            if (!m_SecurityRequested.load())
            {
                lock.unlock();
                SendHandshake(*connection);
                break;
            }
            // A fresh pair for each connection, so no two sessions share keys.
            crypto_kx_keypair(connection->publicKey, connection->secretKey);
            connection->offeredKey = true;
            lock.unlock();
            RakNet::BitStream hello;
            hello.Write(uint8_t(kSysSecureHello));
            hello.Write(uint32_t(kLayerVersion));
            hello.Write(reinterpret_cast<const char*>(connection->publicKey), unsigned(sizeof(connection->publicKey)));
            SendSystem(*connection, hello);
            break;
        }
        char ip[16] = {};
        enet_address_get_host_ip(&event.peer->address, ip, sizeof(ip));
        bool banned = false;
        // Entries are compared as whole dotted texts; there are no wildcards or ranges.
        for (const std::string& entry : m_BanList)
            banned = banned || entry == ip;
        if (banned)
        {
            lock.unlock();
            enet_peer_disconnect(event.peer, ID_CONNECTION_BANNED);
            break;
        }
        // An early refusal. Several peers can pass here while none has finished its handshake, so
        // the handshake tests the limit again.
        if (CountIncomingLocked() >= m_MaxIncoming)
        {
            lock.unlock();
            enet_peer_disconnect(event.peer, ID_NO_FREE_INCOMING_CONNECTIONS);
            break;
        }
        connection = new Connection;
        connection->address = from;
        connection->peer = event.peer;
        connection->incoming = true;
        connection->state = Connection::kAwaitingHandshake;
        // A peer that connects and then stays silent is dropped by CheckTimeouts after 10 seconds,
        // without a notice, since the game has not heard of it.
        connection->deadline = RakNet::GetTime() + 10000;
        connection->stats.connectionStartTime = RakNet::GetTime();
        m_Connections.push_back(connection);
        break;
    }
    case ENET_EVENT_TYPE_RECEIVE:
    {
        Connection* connection;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            connection = FindByPeer(event.peer);
        }
        if (connection)
        {
            const unsigned char* data = event.packet->data;
            size_t length = event.packet->dataLength;
            std::vector<unsigned char> opened;
            // Once sealed, every packet has to open, system messages included. One that does not
            // is reported to the game and dropped, while the connection stays up.
            if (connection->sealed)
            {
                if (!OpenPacket(*connection, event.channelID, data, length, opened))
                {
                    QueuePacket(ID_MODIFIED_PACKET, connection->address, connection->guid);
                    enet_packet_destroy(event.packet);
                    break;
                }
                data = opened.data();
                length = opened.size();
            }
            if (event.channelID == kSystemChannel)
                HandleSystemMessage(*connection, data, length);
            else
                HandleUserMessage(*connection, event.channelID, data, length);
        }
        enet_packet_destroy(event.packet);
        break;
    }
    case ENET_EVENT_TYPE_DISCONNECT:
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        Connection* connection = FindByPeer(event.peer);
        if (connection == nullptr)
            break;
        // An ID of 0 means no notice. That holds for an incoming peer that leaves before its
        // handshake and for a connection we are closing.
        unsigned char id = 0;
        if (connection->state == Connection::kConnected)
            id = event.data == kGracefulDisconnect ? ID_DISCONNECTION_NOTICE : ID_CONNECTION_LOST;
        else if (connection->state == Connection::kConnecting)
        {
            // Only these four reasons are passed on. Any other data, including the 0 of a
            // time-out, becomes a general failure, so the remote cannot choose an arbitrary ID.
            switch (event.data)
            {
            case ID_INVALID_PASSWORD:
            case ID_CONNECTION_BANNED:
            case ID_NO_FREE_INCOMING_CONNECTIONS:
            case ID_PUBLIC_KEY_MISMATCH:
                id = (unsigned char)event.data;
                break;
            default:
                id = ID_CONNECTION_ATTEMPT_FAILED;
                break;
            }
        }
        const RakNetGUID guid = connection->guid;
        RemoveConnection(connection);
        if (id != 0)
            PushIncomingLocked(NewNotice(id, from, guid));
        break;
    }
    default:
        break;
    }
}

// Handles the layer's own messages. An empty message leaves kind at 0 and is ignored, as is a
// message that does not fit the connection's state. The host is held; m_Lock is not, and
// QueuePacket takes it, so the cases release it before they queue.
void RakPeerInterface::HandleSystemMessage(Connection& connection, const unsigned char* data, size_t length)
{
    RakNet::BitStream message(data, unsigned(length), false);
    uint8_t kind = 0;
    message.Read(kind);
    const RakNetTime now = RakNet::GetTime();
    switch (kind)
    {
    case kSysHandshake:
    {
        uint32_t version = 0;
        uint64_t guid = 0, time = 0;
        uint16_t passwordLength = 0;
        std::string password;
        // The length is checked against what is left before memory is reserved: a claim of 65535
        // bytes needs 524280 bits, so a short message fails here.
        bool ok = message.Read(version) && message.Read(guid) && message.Read(time) && message.Read(passwordLength) &&
                  passwordLength * 8u <= message.GetNumberOfUnreadBits();
        if (ok)
        {
            password.resize(passwordLength);
            if (passwordLength)
                message.Read(&password[0], passwordLength);
        }
        std::unique_lock<std::mutex> lock(m_Lock);
        // A repeated handshake, or one sent by a side we connected to, is ignored instead of
        // resetting the state.
        if (!connection.incoming || connection.state != Connection::kAwaitingHandshake)
            break;
        enet_uint32 refusal = 0;
        if (!ok || version != kLayerVersion)
            refusal = ID_CONNECTION_ATTEMPT_FAILED;
        else if (m_SecurityRequested.load() && !connection.sealed)
            refusal = ID_CONNECTION_ATTEMPT_FAILED; // a secured peer takes sealed sessions only
        else if (password != m_IncomingPassword)
            refusal = ID_INVALID_PASSWORD;
        else if (CountIncomingLocked() >= m_MaxIncoming)
            refusal = ID_NO_FREE_INCOMING_CONNECTIONS;
        if (refusal != 0)
        {
            Refuse(connection, refusal);
            break;
        }
        connection.state = Connection::kConnected;
        connection.guid = RakNetGUID(guid);
        connection.guid.systemIndex = uint16_t(connection.peer->incomingPeerID);
        // Until the first pong: the sender's clock as it was, a round trip ago.
        connection.clockOffset = int64_t(now) - int64_t(connection.peer->roundTripTime / 2) - int64_t(time);
        RakNet::BitStream accept;
        accept.Write(uint8_t(kSysAccept));
        accept.Write(uint64_t(m_Guid.g));
        accept.Write(connection.address);
        // The connecting side gets its own time back and measures its first round trip with it.
        accept.Write(uint64_t(time));
        accept.Write(uint64_t(now));
        const SystemAddress address = connection.address;
        const RakNetGUID connectionGuid = connection.guid;
        SendSystem(connection, accept);
        SendLayerPing(connection);
        lock.unlock();
        QueuePacket(ID_NEW_INCOMING_CONNECTION, address, connectionGuid);
        break;
    }
    case kSysAccept:
    {
        uint64_t guid = 0, echoed = 0, time = 0;
        SystemAddress observed;
        if (!(message.Read(guid) && message.Read(observed) && message.Read(echoed) && message.Read(time)))
            break;
        std::unique_lock<std::mutex> lock(m_Lock);
        if (connection.incoming || connection.state != Connection::kConnecting)
            break;
        if (connection.offeredKey && !connection.sealed)
        {
            // We asked for a sealed session and got a plain answer.
            FailOwnConnect(connection);
            break;
        }
        connection.state = Connection::kConnected;
        connection.guid = RakNetGUID(guid);
        connection.guid.systemIndex = uint16_t(connection.peer->incomingPeerID);
        // Our own address as the accepting side sees it, behind any address translator;
        // GetExternalID returns it.
        connection.externalAddress = observed;
        const int64_t roundTrip = int64_t(now) - int64_t(echoed);
        connection.lastPing = int(roundTrip);
        connection.lowestPing = int(roundTrip);
        // The remote's time is taken to lie halfway through the exchange. Sent at 1000 and
        // answered at 1060 with a remote time of 5020, the offset is 1000 + 30 - 5020 = -3990, so
        // 5020 there is 1030 here.
        connection.clockOffset = int64_t(echoed) + roundTrip / 2 - int64_t(time);
        connection.stats.connectionStartTime = now;
        const SystemAddress address = connection.address;
        const RakNetGUID connectionGuid = connection.guid;
        SendLayerPing(connection);
        lock.unlock();
        QueuePacket(ID_CONNECTION_ACCEPTED, address, connectionGuid);
        break;
    }
    case kSysPing:
    {
        uint64_t time = 0;
        if (!message.Read(time))
            break;
        RakNet::BitStream pong;
        pong.Write(uint8_t(kSysPong));
        pong.Write(uint64_t(time));
        pong.Write(uint64_t(now));
        SendSystem(connection, pong);
        break;
    }
    case kSysPong:
    {
        uint64_t echoed = 0, time = 0;
        // An echo later than our clock cannot be a time we sent; the subtraction below would wrap
        // around to a huge value.
        if (!(message.Read(echoed) && message.Read(time)) || echoed > now)
            break;
        std::lock_guard<std::mutex> lock(m_Lock);
        const int roundTrip = int(now - echoed);
        connection.lastPing = roundTrip;
        // Equal counts as well, so a later exchange that is just as fast refreshes the offset and
        // follows slow clock drift. After a best of 40, a round trip of 55 changes lastPing and
        // nothing else.
        if (connection.lowestPing < 0 || roundTrip <= connection.lowestPing)
        {
            // The fastest exchange measures the clocks best.
            connection.lowestPing = roundTrip;
            connection.clockOffset = int64_t(echoed) + roundTrip / 2 - int64_t(time);
        }
        break;
    }
    case kSysSecureHello:
        HandleSecureHello(connection, message);
        break;
    case kSysSecureReply:
        HandleSecureReply(connection, message);
        break;
    default:
        break;
    }
}

// The accepting side of the key exchange: derives both session keys from a fresh pair and answers
// with its public key. It works once, before the handshake; a second hello is ignored. A bad
// version or an unusable key refuses the connection.
void RakPeerInterface::HandleSecureHello(Connection& connection, RakNet::BitStream& message)
{
    uint32_t version = 0;
    unsigned char theirKey[crypto_kx_PUBLICKEYBYTES];
    const bool ok = message.Read(version) && message.Read(reinterpret_cast<char*>(theirKey), unsigned(sizeof(theirKey)));
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!connection.incoming || connection.state != Connection::kAwaitingHandshake || connection.sealed)
        return;
    unsigned char ourSecret[crypto_kx_SECRETKEYBYTES];
    crypto_kx_keypair(connection.publicKey, ourSecret);
    const bool derived = ok && version == kLayerVersion &&
                         crypto_kx_server_session_keys(connection.receiveKey, connection.sendKey, connection.publicKey,
                                                       ourSecret, theirKey) == 0;
    // Wiped on both paths, before the result is looked at, since the secret is not needed once the
    // keys exist.
    sodium_memzero(ourSecret, sizeof(ourSecret));
    if (!derived)
    {
        Refuse(connection, ID_CONNECTION_ATTEMPT_FAILED);
        return;
    }
    RakNet::BitStream reply;
    reply.Write(uint8_t(kSysSecureReply));
    reply.Write(reinterpret_cast<const char*>(connection.publicKey), unsigned(sizeof(connection.publicKey)));
    SendSystem(connection, reply); // the last plain packet: the handshake follows sealed
    // Must come after the reply. Were it set earlier, MakePacket would encrypt the reply, and the
    // other side could not open it without the key it carries.
    connection.sealed = true;
}

// The connecting side's half: the client call yields the keys crosswise, so our send key is the
// other side's receive key. The reply counts only if we offered a key and are not sealed yet.
void RakPeerInterface::HandleSecureReply(Connection& connection, RakNet::BitStream& message)
{
    unsigned char theirKey[crypto_kx_PUBLICKEYBYTES];
    const bool ok = message.Read(reinterpret_cast<char*>(theirKey), unsigned(sizeof(theirKey)));
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (connection.incoming || connection.state != Connection::kConnecting || !connection.offeredKey ||
            connection.sealed)
            return;
        const bool derived = ok && crypto_kx_client_session_keys(connection.receiveKey, connection.sendKey,
                                                                 connection.publicKey, connection.secretKey,
                                                                 theirKey) == 0;
        sodium_memzero(connection.secretKey, sizeof(connection.secretKey));
        if (!derived)
        {
            FailOwnConnect(connection);
            return;
        }
        connection.sealed = true;
    }
    // Sent after sealed is set, so the password goes out encrypted.
    SendHandshake(connection);
}

// Checks one game message, updates the counters and queues a copy. Messages that arrive before the
// connection is complete, or after we began to close it, are dropped.
void RakPeerInterface::HandleUserMessage(Connection& connection, unsigned channel, const unsigned char* data, size_t length)
{
    int64_t offset;
    SystemAddress address;
    RakNetGUID guid;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (connection.state != Connection::kConnected)
            return;
        if (channel >= unsigned(kReliableSequencedBase) && channel < unsigned(kChannelCount))
        {
            if (length < 4)
                return;
            const unsigned ordering = channel - kReliableSequencedBase;
            const uint32_t sequence = (uint32_t(data[0]) << 24) | (uint32_t(data[1]) << 16) | (uint32_t(data[2]) << 8) | data[3];
            // The signed difference lets the number wrap: after 0xFFFFFFFF a 0 gives 1 and is
            // newer, while an equal number gives 0 and is stale.
            if (connection.sequencedSeen[ordering] && int32_t(sequence - connection.sequencedIn[ordering]) <= 0)
                return; // stale
            connection.sequencedSeen[ordering] = true;
            connection.sequencedIn[ordering] = sequence;
            data += 4;
            length -= 4;
        }
        if (length == 0)
            return;
        // The ID the receiver dispatches on: the first byte, or the one after a time stamp.
        const unsigned char id = data[0] == ID_TIMESTAMP && length >= 10 ? data[9] : data[0];
        if (IsLayerNotice(id))
            return;
        offset = connection.clockOffset;
        address = connection.address;
        guid = connection.guid;
        connection.stats.messagesReceived++;
        connection.stats.bytesReceived += length;
    }
    Packet* packet = NewPacket(address, guid, data, length);
    // Converts the sender's time to our clock: with an offset of 980, a stamp of 4100 reaches the
    // game as 5080. Done on the copy, so ENet's buffer stays as it was.
    if (length >= 9 && packet->data[0] == ID_TIMESTAMP)
        WriteU64(packet->data + 1, uint64_t(int64_t(ReadU64(packet->data + 1)) + offset));
    QueuePacket(packet);
}

// Can be called from another thread, so it records the value and leaves the ENet peers to the
// network thread. The value is stored before the flag, so whoever sees the flag finds the new
// value.
void RakPeerInterface::SetTimeoutTime(unsigned milliseconds)
{
    m_TimeoutMs.store(milliseconds);
    m_TimeoutChanged.store(true);
    Wake();
}

void RakPeerInterface::ApplyTimeoutToOpenPeers()
{
    const unsigned timeout = m_TimeoutMs.load();
    if (timeout == 0)
        return; // ENet's limits stay on what is already open
    for (size_t i = 0; i < m_Host->peerCount; ++i)
    {
        ENetPeer& peer = m_Host->peers[i];
        // Free slots and peers already disconnecting are left out. New connections get the value
        // at their connect event.
        if (peer.state == ENET_PEER_STATE_CONNECTED || peer.state == ENET_PEER_STATE_CONNECTING ||
            peer.state == ENET_PEER_STATE_CONNECTION_PENDING || peer.state == ENET_PEER_STATE_CONNECTION_SUCCEEDED)
            enet_peer_timeout(&peer, 0, timeout, timeout);
    }
}

// Ends connections whose setup took too long and sends the regular pings. The host is held.
void RakPeerInterface::CheckTimeouts()
{
    const RakNetTime now = RakNet::GetTime();
    std::vector<std::pair<_ENetPeer*, SystemAddress>> expired;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (size_t i = 0; i < m_Connections.size();)
        {
            Connection* connection = m_Connections[i];
            const bool pending = connection->state == Connection::kConnecting || connection->state == Connection::kAwaitingHandshake;
            // Without an ENet peer the connect command has not run yet, so the entry waits for it
            // even past its deadline.
            if (pending && connection->peer && now >= connection->deadline)
            {
                if (connection->state == Connection::kConnecting)
                    PushIncomingLocked(NewNotice(ID_CONNECTION_ATTEMPT_FAILED, connection->address));
                expired.push_back({connection->peer, connection->address});
                RemoveConnection(connection);
                // Removal moves the next connection to index i, so i must not advance.
                continue;
            }
            if (connection->state == Connection::kConnected && m_OccasionalPing.load() &&
                now >= connection->lastPingSent + kPingIntervalMs)
                SendLayerPing(*connection);
            ++i;
        }
    }
    // The peers were collected together with the removal; resetting them needs the host but no
    // longer m_Lock.
    for (auto& entry : expired)
        enet_peer_reset(entry.first);
}

// Copies ENet's figures under m_Lock, so that GetStatistics can be read on another thread without
// touching ENet's peers.
void RakPeerInterface::UpdateStatistics()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    for (Connection* connection : m_Connections)
    {
        if (connection->peer == nullptr)
            continue;
        connection->stats.packetsLost = connection->peer->packetsLost;
        connection->stats.roundTripTime = connection->peer->roundTripTime;
        connection->stats.roundTripTimeVariance = connection->peer->roundTripTimeVariance;
        connection->stats.packetThrottle = connection->peer->packetThrottle;
        connection->stats.reliableInFlight = uint32_t(connection->peer->reliableDataInTransit);
    }
}

// Called by ENet for each datagram before it parses it. Returning 1 says that the datagram is
// dealt with, 0 lets ENet go on with it.
int RakPeerInterface::InterceptCallback(_ENetHost* host, _ENetEvent*)
{
    RakPeerInterface* self = tServicingPeer;
    if (self == nullptr)
        return 0;
    return self->InterceptDatagram(FromENet(host->receivedAddress), host->receivedData, host->receivedDataLength) ? 1 : 0;
}

bool RakPeerInterface::InterceptDatagram(const SystemAddress& from, const unsigned char* data, size_t length)
{
    if (length == kRawPingLength && std::memcmp(data, kRawMagic, 4) == 0)
    {
        if (data[4] == kRawPing)
        {
            // The pong is the ping with its kind changed. The asker's time goes back untouched, so
            // this side keeps no state.
            unsigned char pong[kRawPingLength];
            std::memcpy(pong, data, kRawPingLength);
            pong[4] = kRawPong;
            ENetAddress address = ToENet(from);
            ENetBuffer buffer;
            buffer.data = pong;
            buffer.dataLength = sizeof(pong);
            enet_socket_send(m_Host->socket, &address, &buffer, 1);
            return true;
        }
        if (data[4] == kRawPong)
        {
            if (!TakePendingPing(from, ReadU64(data + 5)))
                return true; // nobody asked: dropped
            // The game gets the pong's ID and the eight bytes of the time at which the ping was
            // sent, from which it can work out the round trip.
            unsigned char pong[9];
            pong[0] = ID_PONG;
            std::memcpy(pong + 1, data + 5, 8);
            QueuePacket(NewPacket(from, UNASSIGNED_RAKNET_GUID, pong, sizeof(pong)));
            return true;
        }
    }
    std::vector<PluginInterface*> plugins;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Copied so that the plugins run without m_Lock: the punch-through client answers with
        // SendRawDatagram, which takes that lock and would otherwise deadlock.
        plugins = m_Plugins;
    }
    for (PluginInterface* plugin : plugins)
        if (plugin->OnRawDatagram(from, data, length))
            return true;
    return false;
}

// Registers the connection and queues the ENet connect, so true means that the attempt has begun;
// the outcome arrives as a packet. An address already in use also returns true and raises
// ID_ALREADY_CONNECTED. Resolving a host name can block and is done before the lock is taken.
bool RakPeerInterface::Connect(const char* host, unsigned short remotePort, const char* passwordData,
                               int passwordDataLength, unsigned, unsigned sendConnectionAttemptCount,
                               unsigned timeBetweenSendConnectionAttemptsMS, RakNetTime)
{
    if (!IsActive() || host == nullptr || host[0] == 0)
        return false;
    // A port written after the address ("host:port") replaces remotePort.
    SystemAddress address(0u, remotePort);
    address.SetBinaryAddress(host);
    if (address.binaryAddress == 0)
        return false;
    std::lock_guard<std::mutex> lock(m_Lock);
    const Connection* existing = FindByAddress(address);
    // A closing entry does not stand in the way. Its kClose command is ahead of the new kConnect
    // in the queue, so the old entry is gone by the time the new one is looked up.
    if (existing && existing->state != Connection::kClosing)
    {
        PushIncomingLocked(NewNotice(ID_ALREADY_CONNECTED, address, existing->guid));
        return true;
    }
    if (m_Connections.size() >= m_MaxPeers + size_t(kSpareENetPeers))
        return false;
    unsigned outgoing = 0;
    for (const Connection* connection : m_Connections)
        outgoing += connection->incoming ? 0 : 1;
    if (outgoing >= m_MaxPeers)
        return false;
    Connection* connection = new Connection;
    connection->address = address;
    connection->state = Connection::kConnecting;
    if (passwordData && passwordDataLength > 0)
        connection->password.assign(passwordData, size_t(passwordDataLength));
    const unsigned attempts = sendConnectionAttemptCount == 0 ? 1 : sendConnectionAttemptCount;
    // The whole time allowed for the attempt: 12 attempts 500 ms apart give 6000 ms. A count of 0
    // is treated as 1.
    connection->deadline = RakNet::GetTime() + RakNetTime(attempts) * timeBetweenSendConnectionAttemptsMS;
    m_Connections.push_back(connection);
    Command* command = new Command;
    command->kind = Command::kConnect;
    command->address = address;
    m_Commands.push_back(command);
    Wake();
    return true;
}

// Marks the connection as closing at once, which ends sending and delivery, and leaves its removal
// to the holder of the host. Messages still queued for it are not sent.
void RakPeerInterface::CloseConnection(const SystemAddress& target, bool sendDisconnectionNotification, unsigned char,
                                       PacketPriority)
{
    if (!IsActive())
        return;
    std::lock_guard<std::mutex> lock(m_Lock);
    Connection* connection = FindByAddress(target);
    if (connection == nullptr)
        return;
    connection->state = Connection::kClosing;
    Command* command = new Command;
    command->kind = Command::kClose;
    command->address = target;
    command->notify = sendDisconnectionNotification;
    m_Commands.push_back(command);
    Wake();
}

// Services the socket, lets the plugins do their periodic work, then returns the first packet that
// neither a plugin nor a remote call consumed, or null when the queue is empty. The caller must
// give the packet to DeallocatePacket. Plugins make progress only as often as this is called.
Packet* RakPeerInterface::TakePacket(bool runCalls)
{
    ServiceFromCaller();
    std::vector<PluginInterface*> plugins;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        plugins = m_Plugins;
    }
    for (PluginInterface* plugin : plugins)
        plugin->Update();
    for (;;)
    {
        Packet* packet = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            if (m_Incoming.empty())
                return nullptr;
            packet = m_Incoming.front();
            // Taken out under the lock but handled without it, so plugins and remote calls can use
            // the peer's own methods.
            m_Incoming.pop_front();
        }
        bool consumed = false;
        for (PluginInterface* plugin : plugins)
            if (!consumed && plugin->OnReceive(packet))
                consumed = true;
        if (!consumed && runCalls)
        {
            // A stamped packet has its ID at index 9. One that ends right after the stamp has
            // none, and 0 stands in for it.
            const unsigned char id = packet->length >= 9 && packet->data[0] == ID_TIMESTAMP
                                         ? (packet->length > 9 ? packet->data[9] : 0)
                                         : packet->data[0];
            if (id == ID_LAYER_RPC)
            {
                HandleRPCPacket(reinterpret_cast<const char*>(packet->data), int(packet->length), packet->systemAddress);
                // Consumed even if the call was malformed or is not registered, so such a packet
                // does not reach the game.
                consumed = true;
            }
        }
        if (!consumed)
            return packet;
        DeallocatePacket(packet);
    }
}

Packet* RakPeerInterface::Receive()
{
    return TakePacket(true);
}

Packet* RakPeerInterface::ReceiveIgnoreRPC()
{
    return TakePacket(false);
}

void RakPeerInterface::DeallocatePacket(Packet* packet)
{
    if (packet == nullptr)
        return;
    delete[] packet->data;
    delete packet;
}

bool RakPeerInterface::Send(const RakNet::BitStream* bitStream, PacketPriority priority, PacketReliability reliability,
                            char orderingChannel, const SystemAddress& systemAddress, bool broadcast)
{
    return Send(reinterpret_cast<const char*>(bitStream->GetData()), int(bitStream->GetNumberOfBytesUsed()), priority,
                reliability, orderingChannel, systemAddress, broadcast);
}

// Copies the bytes into the queue and returns true once they are queued, which does not mean
// delivered. An unknown or unfinished connection fails at once; a broadcast succeeds even with
// nobody connected.
bool RakPeerInterface::Send(const char* data, int length, PacketPriority priority, PacketReliability reliability,
                            char orderingChannel, const SystemAddress& systemAddress, bool broadcast)
{
    // The cast to unsigned turns a negative priority into a large number, so one comparison covers
    // both ends of the range.
    if (!IsActive() || data == nullptr || length <= 0 || unsigned(priority) >= unsigned(NUMBER_OF_PRIORITIES))
        return false;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (!broadcast)
        {
            const Connection* connection = FindByAddress(systemAddress);
            if (connection == nullptr || connection->state != Connection::kConnected)
                return false;
        }
        Outgoing* outgoing = new Outgoing;
        outgoing->data.assign(data, data + length);
        outgoing->reliability = reliability;
        outgoing->orderingChannel = (unsigned char)orderingChannel;
        outgoing->target = systemAddress;
        outgoing->broadcast = broadcast;
        outgoing->priority = priority;
        // Numbered under the lock across all priorities; FlushOutgoing restores the send order
        // from it.
        outgoing->sequence = m_NextSequence++;
        m_Outgoing[priority].push_back(outgoing);
    }
    // Called after m_Lock is released, because FlushOutgoing takes it again.
    FlushFromCaller();
    return true;
}

void RakPeerInterface::FlushFromCaller()
{
    // While the network thread waits for its socket the caller sends at once
    // itself, which saves the hand-over to that thread; otherwise the thread
    // is woken to send.
    if (m_HostLock.try_lock())
    {
        if (m_Host != nullptr && !m_QuitThread.load())
        {
            FlushOutgoing();
            enet_host_flush(m_Host);
        }
        m_HostLock.unlock();
    }
    else
        Wake();
}

bool RakPeerInterface::Ping(const char* host, unsigned short remotePort, bool, unsigned)
{
    if (!IsActive() || host == nullptr)
        return false;
    SystemAddress address(0u, remotePort);
    // As in Connect, a port written after the address ("host:port") wins.
    address.SetBinaryAddress(host);
    if (address.binaryAddress == 0)
        return false;
    Command* command = new Command;
    command->kind = Command::kPing;
    command->address = address;
    command->raw.resize(kRawPingLength);
    std::memcpy(command->raw.data(), kRawMagic, 4);
    command->raw[4] = kRawPing;
    const uint64_t now = RakNet::GetTime();
    WriteU64(command->raw.data() + 5, now);
    std::lock_guard<std::mutex> lock(m_Lock);
    // The list is in send order, so the front is the oldest. Entries older than 10 seconds go, and
    // at 64 the oldest makes room.
    while (!m_PendingPings.empty() &&
           (m_PendingPings.size() >= size_t(kMaxPendingPings) || now - m_PendingPings.front().sentTime > kPendingPingLifetimeMs))
        m_PendingPings.pop_front();
    // Recorded under the same lock as the command, so even a very quick pong finds its entry.
    m_PendingPings.push_back({address, now});
    m_Commands.push_back(command);
    Wake();
    return true;
}

// A pong has to match both address and time and uses up its entry, so a duplicate of it is
// dropped.
bool RakPeerInterface::TakePendingPing(const SystemAddress& from, uint64_t echoedTime)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    for (auto it = m_PendingPings.begin(); it != m_PendingPings.end(); ++it)
    {
        if (it->address == from && it->sentTime == echoedTime)
        {
            m_PendingPings.erase(it);
            return true;
        }
    }
    return false;
}

// Copies the data and leaves the sending to the holder of the host. It takes nothing but m_Lock,
// so a plugin may call it while it holds a lock of its own.
bool RakPeerInterface::SendRawDatagram(const SystemAddress& target, const unsigned char* data, unsigned length)
{
    if (!IsActive() || length == 0)
        return false;
    Command* command = new Command;
    command->kind = Command::kRaw;
    command->address = target;
    command->raw.assign(data, data + length);
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Commands.push_back(command);
    Wake();
    return true;
}

int RakPeerInterface::GetAveragePing(const SystemAddress& systemAddress) const
{
    // No average is kept; the latest round trip stands in for it.
    return GetLastPing(systemAddress);
}

int RakPeerInterface::GetLastPing(const SystemAddress& systemAddress) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    const Connection* connection = FindByAddress(systemAddress);
    return connection ? connection->lastPing : -1;
}

int RakPeerInterface::GetLowestPing(const SystemAddress& systemAddress) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    const Connection* connection = FindByAddress(systemAddress);
    return connection ? connection->lowestPing : -1;
}

RakNetGUID RakPeerInterface::GetGuidFromSystemAddress(const SystemAddress& systemAddress) const
{
    // The unassigned address stands for this peer itself.
    if (systemAddress == UNASSIGNED_SYSTEM_ADDRESS)
        return m_Guid;
    std::lock_guard<std::mutex> lock(m_Lock);
    const Connection* connection = FindByAddress(systemAddress);
    return connection ? connection->guid : UNASSIGNED_RAKNET_GUID;
}

SystemAddress RakPeerInterface::GetSystemAddressFromGuid(const RakNetGUID& guid) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    for (const Connection* connection : m_Connections)
        if (connection->guid == guid && connection->state == Connection::kConnected)
            return connection->address;
    return UNASSIGNED_SYSTEM_ADDRESS;
}

// The local address with the port really bound. Loopback is the fallback when GetIPs finds
// nothing.
SystemAddress RakPeerInterface::GetInternalID(const SystemAddress&) const
{
    if (!IsActive())
        return UNASSIGNED_SYSTEM_ADDRESS;
    char ips[kMaxIPs][kIPLength];
    SystemAddress address(htonl(INADDR_LOOPBACK), m_BoundPort.load());
    if (GetIPs(ips) > 0)
        address.SetBinaryAddress(ips[0]);
    return address;
}

// Known for connections we opened, since the address comes with the accept message. The unassigned
// target asks for the first one known on any connection.
SystemAddress RakPeerInterface::GetExternalID(const SystemAddress& target) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (target == UNASSIGNED_SYSTEM_ADDRESS)
    {
        for (const Connection* connection : m_Connections)
            if (connection->externalAddress != UNASSIGNED_SYSTEM_ADDRESS)
                return connection->externalAddress;
        return UNASSIGNED_SYSTEM_ADDRESS;
    }
    const Connection* connection = FindByAddress(target);
    return connection ? connection->externalAddress : UNASSIGNED_SYSTEM_ADDRESS;
}

// A null or empty password clears it. The change affects later handshakes, not peers already
// connected.
void RakPeerInterface::SetIncomingPassword(const char* passwordData, int passwordDataLength)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (passwordData && passwordDataLength > 0)
        m_IncomingPassword.assign(passwordData, size_t(passwordDataLength));
    else
        m_IncomingPassword.clear();
}

std::string RakPeerInterface::GetIncomingPassword() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_IncomingPassword;
}

// Lowering the limit disconnects nobody; it acts on peers that arrive afterwards.
void RakPeerInterface::SetMaximumIncomingConnections(unsigned short numberAllowed)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_MaxIncoming = numberAllowed;
}

unsigned short RakPeerInterface::GetMaximumIncomingConnections() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_MaxIncoming;
}

unsigned short RakPeerInterface::NumberOfConnections() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    unsigned short count = 0;
    for (const Connection* connection : m_Connections)
        count += connection->state == Connection::kConnected ? 1 : 0;
    return count;
}

// On entry numberOfSystems is the room in the array, on return the full count. With room for 2 and
// 3 peers connected, two are written and 3 is returned. A null array just counts.
bool RakPeerInterface::GetConnectionList(SystemAddress* remoteSystems, unsigned short* numberOfSystems) const
{
    if (numberOfSystems == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(m_Lock);
    unsigned short count = 0;
    for (const Connection* connection : m_Connections)
    {
        if (connection->state != Connection::kConnected)
            continue;
        if (remoteSystems && count < *numberOfSystems)
            remoteSystems[count] = connection->address;
        ++count;
    }
    *numberOfSystems = count;
    return true;
}

bool RakPeerInterface::IsConnected(const SystemAddress& systemAddress, bool includeInProgress, bool includeDisconnecting) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    const Connection* connection = FindByAddress(systemAddress);
    if (connection == nullptr)
        return false;
    switch (connection->state)
    {
    case Connection::kConnected: return true;
    case Connection::kClosing: return includeDisconnecting;
    default: return includeInProgress;
    }
}

// Applies to connections that arrive later; a peer already connected stays.
void RakPeerInterface::AddToBanList(const char* ip)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (ip && std::find(m_BanList.begin(), m_BanList.end(), ip) == m_BanList.end())
        m_BanList.push_back(ip);
}

void RakPeerInterface::RemoveFromBanList(const char* ip)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (ip)
        m_BanList.erase(std::remove(m_BanList.begin(), m_BanList.end(), std::string(ip)), m_BanList.end());
}

bool RakPeerInterface::IsBanned(const char* ip) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return ip && std::find(m_BanList.begin(), m_BanList.end(), ip) != m_BanList.end();
}

// The result points to a copy shared by all calls on this peer, so the next call overwrites it.
// Null when the address is not connected.
RakNetStatistics* RakPeerInterface::GetStatistics(const SystemAddress& systemAddress)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    const Connection* connection = FindByAddress(systemAddress);
    if (connection == nullptr || connection->state != Connection::kConnected)
        return nullptr;
    m_StatisticsCopy = connection->stats;
    return &m_StatisticsCopy;
}

// The buffer must have room for 8000 bytes, the bound both writes use. Null statistics give an
// empty text.
void StatisticsToString(const RakNetStatistics* stats, char* buffer, int verbosity)
{
    if (buffer == nullptr)
        return;
    if (stats == nullptr)
    {
        buffer[0] = 0;
        return;
    }
    const RakNetTime connected = RakNet::GetTime() - stats->connectionStartTime;
    int written = std::snprintf(buffer, 8000,
                                "Messages sent: %llu\nMessages received: %llu\nBytes sent: %llu\nBytes received: %llu\n"
                                "Round trip time: %u ms\n",
                                (unsigned long long)stats->messagesSent, (unsigned long long)stats->messagesReceived,
                                (unsigned long long)stats->bytesSent, (unsigned long long)stats->bytesReceived,
                                stats->roundTripTime);
    // snprintf returns the length it wanted to write, so the check makes sure there is room left
    // before the second part is appended.
    if (verbosity >= 1 && written > 0 && written < 8000)
        std::snprintf(buffer + written, size_t(8000 - written),
                      "Round trip variance: %u ms\nPackets lost: %u\nThrottle: %u/32\nReliable bytes in flight: %u\n"
                      "Connected for: %llu s\n",
                      stats->roundTripTimeVariance, stats->packetsLost, stats->packetThrottle, stats->reliableInFlight,
                      (unsigned long long)(connected / 1000));
}

// Registering a name again replaces its function. The table has no lock, so it should be filled on
// the thread that receives, or before calls arrive.
void RakPeerInterface::RegisterAsRemoteProcedureCall(const char* uniqueID, RPCFunction function)
{
    if (uniqueID && uniqueID[0])
        m_RPCs[uniqueID] = function;
}

bool RakPeerInterface::RPC(const char* uniqueID, const RakNet::BitStream* parameters, PacketPriority priority,
                           PacketReliability reliability, char orderingChannel, const SystemAddress& systemAddress,
                           bool broadcast, const RakNetTime* includedTimestamp, NetworkID networkID,
                           RakNet::BitStream* replyFromTarget)
{
    return RPC(uniqueID, parameters, priority, reliability, orderingChannel, systemAddress, broadcast, includedTimestamp,
               networkID, replyFromTarget, 0, UNASSIGNED_SYSTEM_ADDRESS);
}

// Builds the call as an optional relay prefix, an optional time stamp, the call ID, the name, the
// bit count and the parameters. HandleRPCPacket reads the same order from the stamp on. The
// network ID and the reply stream are ignored.
bool RakPeerInterface::RPC(const char* uniqueID, const RakNet::BitStream* parameters, PacketPriority priority,
                           PacketReliability reliability, char orderingChannel, const SystemAddress& systemAddress,
                           bool broadcast, const RakNetTime* includedTimestamp, NetworkID, RakNet::BitStream*,
                           unsigned char relayPrefixID, const SystemAddress& relayDestination)
{
    if (uniqueID == nullptr || uniqueID[0] == 0)
        return false;
    RakNet::BitStream call;
    if (relayPrefixID != 0)
    {
        call.Write(uint8_t(relayPrefixID));
        if (relayPrefixID == 134)
            call.Write(relayDestination);
    }
    if (includedTimestamp)
    {
        call.Write(uint8_t(ID_TIMESTAMP));
        call.Write(uint64_t(*includedTimestamp));
    }
    call.Write(uint8_t(ID_LAYER_RPC));
    RakNet::StringCompressor::Instance()->EncodeString(uniqueID, 256, &call);
    const unsigned bits = parameters ? parameters->GetNumberOfBitsUsed() : 0;
    call.Write(uint32_t(bits));
    if (bits)
        call.WriteBits(parameters->GetData(), bits, false);
    return Send(&call, priority, reliability, orderingChannel, systemAddress, broadcast);
}

// Decodes a call and runs its function on the calling thread. Returns null on success, otherwise a
// text that tells why nothing was run.
const char* RakPeerInterface::HandleRPCPacket(const char* data, int length, const SystemAddress& sender)
{
    if (data == nullptr || length <= 0)
        return "Empty remote procedure call packet";
    RakNet::BitStream call(reinterpret_cast<const unsigned char*>(data), unsigned(length), false);
    uint8_t id = 0;
    call.Read(id);
    RakNetTime timestamp = 0;
    if (id == ID_TIMESTAMP)
    {
        uint64_t time = 0;
        if (!call.Read(time) || !call.Read(id))
            return "Truncated time stamp in remote procedure call packet";
        timestamp = time;
    }
    if (id != ID_LAYER_RPC)
        return "Not a remote procedure call packet";
    char name[256];
    if (!RakNet::StringCompressor::Instance()->DecodeString(name, sizeof(name), &call))
        return "Malformed function name in remote procedure call packet";
    uint32_t bits = 0;
    // The bit count comes from the sender and is checked against what is there before it sets the
    // size of the buffer.
    if (!call.Read(bits) || bits > call.GetNumberOfUnreadBits())
        return "Malformed parameters in remote procedure call packet";
    std::map<std::string, RPCFunction>::const_iterator found = m_RPCs.find(name);
    if (found == m_RPCs.end() || found->second == nullptr)
        return "Remote procedure call function is not registered";
    // Rounded up to whole bytes with one zero byte more: 12 bits need 2 bytes and get 3. The
    // buffer lives until this method returns, so the function must copy what it wants to keep.
    std::vector<unsigned char> input((bits + 7) / 8 + 1, 0);
    call.ReadBits(input.data(), bits, false);
    RPCParameters parameters;
    parameters.input = bits ? input.data() : nullptr;
    parameters.numberOfBitsOfData = bits;
    parameters.sender = sender;
    parameters.recipient = this;
    parameters.remoteTimestamp = timestamp;
    parameters.functionName = found->first.c_str();
    found->second(&parameters);
    return nullptr;
}

void RakPeerInterface::AttachPlugin(PluginInterface* plugin)
{
    if (plugin == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (std::find(m_Plugins.begin(), m_Plugins.end(), plugin) != m_Plugins.end())
            return;
        m_Plugins.push_back(plugin);
    }
    // Called after the lock is released, so the plugin can use the peer from OnAttach. The peer
    // does not own its plugins and does not delete them.
    plugin->OnAttach(this);
}

// OnDetach runs only for a plugin that was attached, and without the lock held.
void RakPeerInterface::DetachPlugin(PluginInterface* plugin)
{
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        auto it = std::find(m_Plugins.begin(), m_Plugins.end(), plugin);
        if (it != m_Plugins.end())
        {
            m_Plugins.erase(it);
            found = true;
        }
    }
    if (found)
        plugin->OnDetach();
}

namespace RakNetworkFactory
{
RakPeerInterface* GetRakPeerInterface()
{
    return new RakPeerInterface();
}

void DestroyRakPeerInterface(RakPeerInterface* peer)
{
    // The destructor shuts the peer down with a block duration of 0, so it does not wait for the
    // other side to confirm.
    delete peer;
}
} // namespace RakNetworkFactory
