/*
 * Frames messages over several tool connections and hands incoming ones to one handler per
 * identifier. SendMessage builds a header and queues it with its payload on one connection or on
 * all of them. Poll takes complete messages from the connections in turn, runs the handler, then
 * releases the payload, because a connection gives out no further message before that release.
 * Connections found dead are dropped after the loop. Registering and dropping a connection runs
 * the listener lists, which may themselves change the connection map, so much of the code works on
 * copies and looks entries up again.
 */
#include "Runtime/Network/PlayerCommunicator/GeneralConnection.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Profiler/ProfilerTime.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <cstring>

namespace
{
// Shared by all instances. It is compared once, when a header arrives, so a change does not affect
// a payload that is already pending.
uint32_t s_MaxMessageSize = 64u * 1024u * 1024u;

// Dispatching stops once this much of the frame has gone to messages.
const uint64_t kPollBudgetNS = 20000000;

uint64_t NowNS()
{
    return GetProfileTime(GetProfilerTicks());
}
} // namespace

// ---- Connection ----

GeneralConnection::Connection::Connection(int socketHandle)
    : m_Stream(socketHandle, kStreamBufferMax, kStreamBufferMax)
{
}

// The release must run in the body: an in-place payload points into the stream's receive queue,
// and m_Stream is destroyed as soon as the body ends.
GeneralConnection::Connection::~Connection()
{
    if (m_ReceivedPayload != nullptr)
        ReleaseReceivedMessage();
    if (m_PartialPayload != nullptr)
        TOVIX_FREE(kMemNetwork, m_PartialPayload);
}

// Queues header and payload as one unit. The mutex is held across both SendAll calls so that no
// other message can land between them and break the framing. The room test for profile frames
// counts the 8 header bytes too: a 100-byte payload needs 108 bytes free. Other messages skip that
// test and rely on SendAll.
void GeneralConnection::Connection::SendMessage(const NetworkMessage& header, const void* data)
{
    Mutex::AutoLock lock(m_SendMutex);
    // A slow tool never blocks the player's frame: frames are dropped instead.
    if (header.GetID() == kProfileDataMessage && !m_Stream.CanSendNonblocking(size_t(header.GetDataSize()) + 8))
    {
        WarningString("Skipping profile frame. Reciever can not keep up with the amount of data sent");
        return;
    }
    if (!m_Stream.SendAll(&header, sizeof(header)))
    {
        WarningString("Sending message header failed");
        return;
    }
    if (!m_Stream.SendAll(data, header.GetDataSize()))
        WarningString("Sending message data failed");
}

// Marks the connection unusable without closing it here. IsValid turns false, ReceiveMessage
// returns null from then on, and Poll disconnects it at the end of its pass. Called with
// m_RecvMutex held, after m_PendingHeader has been filled, since the logged line quotes it.
void GeneralConnection::Connection::Reject(const char* reason)
{
    char line[256];
    snprintf(line, sizeof(line), "Player connection: %s (id %u, size %u); dropping the connection", reason,
             unsigned(m_PendingHeader.GetID()), unsigned(m_PendingHeader.GetDataSize()));
    ErrorString(line);
    m_Rejected = true;
    m_HasPendingHeader = false;
}

// Works as a small state machine across calls: read a header, wait for its payload, hand the
// payload out. The pointer returned stays valid until ReleaseReceivedMessage or the destruction of
// the connection. Null means no message for now, or a rejected connection.
const void* GeneralConnection::Connection::ReceiveMessage(NetworkMessage* header)
{
    Mutex::AutoLock lock(m_RecvMutex);
    if (m_Rejected || m_ReceivedPayload != nullptr)
        return nullptr;
    SocketRingbuffer& queue = m_Stream.RecvBuffer();
    if (!m_HasPendingHeader)
    {
        // With fewer than 8 bytes queued nothing is consumed, so a header that arrives in pieces
        // is read whole by a later call.
        if (queue.GetFill() < sizeof(NetworkMessage))
            return nullptr;
        if (!m_Stream.RecvAll(&m_PendingHeader, sizeof(NetworkMessage)))
            return nullptr;
        // Set before the checks and kept across calls: the header bytes have left the queue, and
        // reading again would take payload bytes for a header.
        m_HasPendingHeader = true;
        if (!m_PendingHeader.CheckMessageValidity())
        {
            Reject("bad message header");
            return nullptr;
        }
        if (m_PendingHeader.GetDataSize() > s_MaxMessageSize)
        {
            Reject("message size above the limit");
            return nullptr;
        }
    }
    const uint32_t size = m_PendingHeader.GetDataSize();
    const void* payload = nullptr;
    // A payload can only be awaited in the queue if it fits there. One of 10 MiB would never be
    // fully queued in 8 MiB, so waiting for the fill to reach its size would never end; it takes
    // the other branch.
    if (size <= queue.GetMaxFill())
    {
        if (queue.GetFill() < size)
            return nullptr; // stays pending for a later poll
        // ReadPtr lowers the count to what lies in one run. If a 1000-byte payload has only 600
        // bytes before a break in the queue, contiguous becomes 600 and the payload is copied
        // together instead.
        uint32_t contiguous = size;
        const char* inPlace = queue.ReadPtr(&contiguous);
        if (contiguous == size || size == 0)
        {
            // Nothing is consumed yet. The bytes stay in the queue, and count towards its fill,
            // until ReleaseReceivedMessage advances the read position.
            payload = inPlace;
            m_Copied = false;
        }
        else
        {
            char* copy = static_cast<char*>(TOVIX_MALLOC(kMemNetwork, size));
            // Every byte is queued already: this copies without waiting.
            if (!m_Stream.RecvAll(copy, size))
            {
                TOVIX_FREE(kMemNetwork, copy);
                return nullptr;
            }
            payload = copy;
            m_Copied = true;
        }
    }
    else
    {
        // Larger than the queue: gathered in a block of its own, as much as
        // has arrived per poll, never waiting on the main thread.
        if (m_PartialPayload == nullptr)
        {
            // This allocation may return null, which is handled by dropping the connection; the
            // size was chosen by the peer.
            m_PartialPayload = static_cast<char*>(TOVIX_MALLOC_NULL(kMemNetwork, size));
            m_PartialReceived = 0;
            if (m_PartialPayload == nullptr)
            {
                Reject("message too large to allocate");
                return nullptr;
            }
        }
        // Each run is consumed as soon as it is copied, which makes room for the socket to deliver
        // more. m_PartialReceived carries the progress to the next call.
        while (m_PartialReceived < size)
        {
            uint32_t count = size - m_PartialReceived;
            const char* source = queue.ReadPtr(&count);
            if (count == 0)
                break;
            memcpy(m_PartialPayload + m_PartialReceived, source, count);
            queue.ReadPtrUpdate(source, count);
            m_PartialReceived += count;
        }
        if (m_PartialReceived < size)
            return nullptr;
        // Ownership moves to m_ReceivedPayload, and m_Copied makes the release free it. Clearing
        // the partial pointer keeps the destructor from freeing the same block twice.
        payload = m_PartialPayload;
        m_PartialPayload = nullptr;
        m_Copied = true;
    }
    m_HasPendingHeader = false;
    // An empty message must still yield a non-null pointer, because callers read null as "no
    // message".
    m_ReceivedPayload = payload != nullptr ? payload : "";
    *header = m_PendingHeader;
    return m_ReceivedPayload;
}

// Ends the loan made by ReceiveMessage. It needs m_PendingHeader unchanged since then, as the size
// to consume comes from it; the m_ReceivedPayload check in ReceiveMessage guarantees that. A
// second call does nothing.
void GeneralConnection::Connection::ReleaseReceivedMessage()
{
    Mutex::AutoLock lock(m_RecvMutex);
    if (m_ReceivedPayload == nullptr)
        return;
    if (m_Copied)
        TOVIX_FREE(kMemNetwork, const_cast<void*>(m_ReceivedPayload));
    else if (m_PendingHeader.GetDataSize() > 0)
        m_Stream.RecvBuffer().ReadPtrUpdate(static_cast<const char*>(m_ReceivedPayload), m_PendingHeader.GetDataSize());
    m_ReceivedPayload = nullptr;
    m_Copied = false;
}

// ---- MulticastInfo ----

bool GeneralConnection::MulticastInfo::Parse(const char* text, const sockaddr* sender)
{
    // Widths bound every text field: a datagram is anybody's input.
    char ip[16] = {0};
    // One byte more than the width in the format, for the terminator. An identifier of more than
    // 255 characters leaves text where "[Debug]" is expected, so only seven fields are read and
    // the datagram is refused.
    char identifier[256] = {0};
    unsigned port = 0, flags = 0, guid = 0, editorGuid = 0;
    int version = 0, debug = 0;
    const int read = text == nullptr ? 0 : sscanf(text,
        "[IP] %15s [Port] %u [Flags] %u [Guid] %u [EditorId] %u [Version] %d [Id] %255s [Debug] %d", ip, &port,
        &flags, &guid, &editorGuid, &version, identifier, &debug);
    if (read != 8)
    {
        Clear();
        m_VersionMatches = false;
        m_IsLocalHost = false;
        return false;
    }
    // The sender's address, when given, wins over the one written in the text.
    m_IP = sender != nullptr ? InAddrToIP(sender) : std::string(ip);
    m_Port = port;
    m_Flags = flags;
    m_Guid = guid;
    m_EditorGuid = editorGuid;
    m_Identifier = identifier;
    m_VersionMatches = uint32_t(version) == ms_Version;
    SetLocalhostFlag();
    return true;
}

// Resets the numeric fields only; the strings and the two flags keep their values, so Parse resets
// the flags itself.
void GeneralConnection::MulticastInfo::Clear()
{
    m_Port = m_Flags = m_Guid = m_EditorGuid = 0;
}

// Compares with the first local address only. If none is found the fallback equals the wildcard
// address, which already counts as local.
void GeneralConnection::MulticastInfo::SetLocalhostFlag()
{
    char ips[kMaxIPs][kIPLength];
    const std::string first = GetIPs(ips) > 0 ? std::string(ips[0]) : std::string("0.0.0.0");
    m_IsLocalHost = m_IP == "0.0.0.0" || m_IP == "127.0.0.1" || m_IP == first;
}

// ---- GeneralConnection ----

void GeneralConnection::SetMaxMessageSize(uint32_t bytes) { s_MaxMessageSize = bytes; }
uint32_t GeneralConnection::GetMaxMessageSize() { return s_MaxMessageSize; }

// The low 32 bits wrap about every 4.3 seconds, so seeds are not ordered in time.
uint32_t GeneralConnection::TimeSeed()
{
    return uint32_t(NowNS());
}

// The multiplications wrap modulo 2^32, and the added 1 keeps a seed of 0 from producing an
// all-zero state. y is needed only to reach z and w.
uint32_t GeneralConnection::GenerateGuid(uint32_t seed)
{
    const uint32_t x = seed;
    const uint32_t y = x * 1812433253u + 1u;
    const uint32_t z = y * 1812433253u + 1u;
    const uint32_t w = z * 1812433253u + 1u;
    (void)y;
    const uint32_t t = x ^ (x << 11);
    const uint32_t result = w ^ (w >> 19) ^ t ^ (t >> 8);
    return result == 0 ? 1 : result;
}

GeneralConnection::GeneralConnection()
{
    char ips[kMaxIPs][kIPLength];
    m_LocalIP = GetIPs(ips) > 0 ? std::string(ips[0]) : std::string("0.0.0.0");
    m_LocalGuid = GenerateGuid(TimeSeed());
}

GeneralConnection::~GeneralConnection()
{
    DisconnectAll();
}

void GeneralConnection::Initialize() { NetworkInitialize(); }
void GeneralConnection::Cleanup() { NetworkCleanup(); }

// The connection is in the map before the handlers run, so they can look it up or send to it. An
// existing connection under the same GUID is first dropped, with its disconnection handlers
// called.
void GeneralConnection::RegisterConnection(uint32_t guid, int socketHandle)
{
    if (m_Connections.count(guid) != 0)
        Disconnect(guid);
    m_Connections[guid] = TOVIX_NEW(Connection, kMemNetwork)(socketHandle);
    const std::vector<ConnectionHandler> handlers = m_ConnectionHandlers;
    for (ConnectionHandler handler : handlers)
        handler(guid);
}

// Handlers run while the connection is still registered. One of them may disconnect the same GUID,
// hence the second lookup; the handler list is copied because a handler may change it.
void GeneralConnection::Disconnect(uint32_t guid)
{
    auto found = m_Connections.find(guid);
    if (found == m_Connections.end())
        return;
    const std::vector<ConnectionHandler> handlers = m_DisconnectionHandlers;
    for (ConnectionHandler handler : handlers)
        handler(guid);
    found = m_Connections.find(guid);
    if (found == m_Connections.end())
        return;
    Connection* connection = found->second;
    m_Connections.erase(found);
    TOVIX_DELETE(connection, kMemNetwork);
}

void GeneralConnection::DisconnectAll()
{
    // Disconnect erases from the map, which would invalidate an iterator held here.
    std::vector<uint32_t> guids;
    for (const auto& entry : m_Connections)
        guids.push_back(entry.first);
    for (uint32_t guid : guids)
        Disconnect(guid);
}

GeneralConnection::Connection* GeneralConnection::GetConnection(uint32_t guid)
{
    auto found = m_Connections.find(guid);
    return found == m_Connections.end() ? nullptr : found->second;
}

// Log forwarding is off during the send: a warning logged on the way would otherwise be forwarded
// as a new message and come back into this method. The earlier value is restored, so nested use
// keeps it off.
void GeneralConnection::SendMessage(uint32_t guid, MessageID id, const void* data, uint32_t size)
{
    NetworkMessage header;
    header.InitializeMessage();
    header.SetID(uint16_t(id));
    header.SetDataSize(size);
    const bool forwarding = m_LogForwarding;
    m_LogForwarding = false;
    if (guid != 0)
    {
        if (Connection* connection = GetConnection(guid))
            connection->SendMessage(header, data);
    }
    else
    {
        for (auto& entry : m_Connections)
            entry.second->SendMessage(header, data);
    }
    m_LogForwarding = forwarding;
}

void GeneralConnection::Poll()
{
    // The 20 ms budget is shared by all connections and tested before each message. A slow handler
    // can overrun it, and connections later in the order then wait for the next call.
    const uint64_t start = NowNS();
    std::vector<uint32_t> lost;
    std::vector<uint32_t> guids;
    for (const auto& entry : m_Connections)
        guids.push_back(entry.first);
    for (uint32_t guid : guids)
    {
        Connection* connection = GetConnection(guid);
        if (connection == nullptr)
            continue;
        while (NowNS() - start < kPollBudgetNS)
        {
            NetworkMessage header;
            const void* payload = connection->ReceiveMessage(&header);
            if (payload == nullptr)
                break;
            // A message without a handler is dropped, but still released below so that the next
            // one can be read.
            auto handler = m_HandlerMap.find(MessageID(header.GetID()));
            if (handler != m_HandlerMap.end())
                handler->second(payload, header.GetDataSize(), guid);
            // A handler may have dropped the connection.
            connection = GetConnection(guid);
            // The old pointer must not be used after the handler, since Disconnect deletes the
            // connection; its destructor has then released the payload.
            if (connection == nullptr)
                break;
            connection->ReleaseReceivedMessage();
        }
        if (connection != nullptr && !connection->IsValid())
            lost.push_back(guid);
    }
    for (uint32_t guid : lost)
        Disconnect(guid);
}

// A second registration logs an error and still replaces the first handler.
void GeneralConnection::RegisterMessageHandler(MessageID id, MessageHandler handler)
{
    if (m_HandlerMap.count(id) != 0)
        ErrorString("MessageHandler already registered");
    m_HandlerMap[id] = handler;
}

// The identifier alone decides what is removed; the handler argument is not compared.
void GeneralConnection::UnregisterMessageHandler(MessageID id, MessageHandler)
{
    auto found = m_HandlerMap.find(id);
    if (found == m_HandlerMap.end())
    {
        ErrorString("MessageHandler not registered");
        return;
    }
    m_HandlerMap.erase(found);
}

// The new handler is also told of connections that are already open. It runs inside a loop over
// the map, so it must not add or drop connections there.
void GeneralConnection::RegisterConnectionHandler(ConnectionHandler handler)
{
    m_ConnectionHandlers.push_back(handler);
    for (const auto& entry : m_Connections)
        handler(entry.first);
}

void GeneralConnection::UnregisterConnectionHandler(ConnectionHandler handler)
{
    auto found = std::find(m_ConnectionHandlers.begin(), m_ConnectionHandlers.end(), handler);
    if (found != m_ConnectionHandlers.end())
        m_ConnectionHandlers.erase(found);
}

void GeneralConnection::RegisterDisconnectionHandler(ConnectionHandler handler)
{
    m_DisconnectionHandlers.push_back(handler);
}

// The handler is called for every open connection before it goes, so it sees an end for each of
// them. It must not change the connection map during these calls.
void GeneralConnection::UnregisterDisconnectionHandler(ConnectionHandler handler)
{
    for (const auto& entry : m_Connections)
        handler(entry.first);
    auto found = std::find(m_DisconnectionHandlers.begin(), m_DisconnectionHandlers.end(), handler);
    if (found != m_DisconnectionHandlers.end())
        m_DisconnectionHandlers.erase(found);
}

// Counts only bytes in the send queues, not those already passed to the system.
bool GeneralConnection::HasBytesToSend() const
{
    for (const auto& entry : m_Connections)
        if (entry.second->HasBytesToSend())
            return true;
    return false;
}

void GeneralConnection::WaitForFinish()
{
    // 200 passes of 0.05 s give the bound. The console line appears on passes 0, 61, 122 and 183,
    // about every three seconds.
    int passes = 0;
    // Every connection's queue empties or the connection drops (Poll removes
    // it); the pass count bounds the wait at about ten seconds.
    while (HasBytesToSend() && passes < 200)
    {
        if (passes % 61 == 0)
            printf_console("Waiting for finish\n");
        Poll();
        Thread::Sleep(0.05);
        ++passes;
    }
}
