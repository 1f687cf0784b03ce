#pragma once
// The message layer of the development-tool link: a set of TCP connections
// keyed by connection GUID, messages framed by an 8-byte header (magic 0x4E8F,
// identifier, payload size; little-endian), handlers per identifier, and
// listeners told when connections come and go. Main thread only; each
// connection's socket work runs on its stream's two threads.
//
// What a peer sends is untrusted: a header with a wrong magic number or a
// payload size above the cap drops that connection with a logged error, and
// a payload still on its way stays pending across polls, so a peer can never
// stall the main thread or make it allocate without bound.

#include "Runtime/Network/PlayerCommunicator/MulticastSocket.h"
#include "Runtime/Network/PlayerCommunicator/ThreadedSocketStream.h"
#include "Runtime/Threads/Mutex.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class GeneralConnection
{
public:
    enum MessageID
    {
        kProfileDataMessage = 32,
        kProfileSetSupportedStatsMessage = 33, // enable or disable the profiler
        kObjectMemoryProfileSnapshot = 40,
        kObjectMemoryProfileDataMessage = 41,
        kLogMessage = 100,
        kCleanLogMessage = 101,
        kFileTransferMessage = 200,
        kFileReadyMessage = 201,
        kCaptureHeaphshotMessage = 202,
        kApplicationQuitMessage = 301
    };

    enum
    {
        kMessageMagic = 0x4E8F,
        kStreamBufferMax = 0x800000 // 8 MiB send and receive queues
    };

    struct NetworkMessage
    {
        void InitializeMessage() { m_MagicNumber = kMessageMagic; }
        void SetID(uint16_t id) { m_ID = id; }
        void SetDataSize(uint32_t size) { m_Size = size; }
        uint16_t GetID() const { return m_ID; }
        uint32_t GetDataSize() const { return m_Size; }
        bool CheckMessageValidity() const { return m_MagicNumber == kMessageMagic; }

        uint16_t m_MagicNumber = 0;
        uint16_t m_ID = 0;
        uint32_t m_Size = 0;
    };
    static_assert(sizeof(NetworkMessage) == 8, "the wire header is 8 bytes");

    // The parsed form of a discovery datagram (for tools that look for players).
    struct MulticastInfo
    {
        std::string m_IP;
        uint32_t m_Port = 0;
        uint32_t m_Flags = 0;
        uint32_t m_Guid = 0;
        uint32_t m_EditorGuid = 0;
        std::string m_Identifier;
        bool m_VersionMatches = false;
        bool m_IsLocalHost = false;

        bool Parse(const char* text, const sockaddr* sender);
        void Clear();
        void SetLocalhostFlag();
    };

    class Connection
    {
    public:
        explicit Connection(int socketHandle);
        ~Connection();

        void SendMessage(const NetworkMessage& header, const void* data);
        // The payload of the next complete message (header copied out), or
        // null while none is complete. One message is handed out at a time.
        const void* ReceiveMessage(NetworkMessage* header);
        void ReleaseReceivedMessage();

        bool IsValid() const { return m_Stream.IsConnected() && !m_Rejected; }
        bool HasBytesToSend() const { return !const_cast<ThreadedSocketStream&>(m_Stream).SendBuffer().IsEmpty(); }
        ThreadedSocketStream& GetStream() { return m_Stream; }

    private:
        void Reject(const char* reason);

        Mutex m_SendMutex;
        Mutex m_RecvMutex;
        NetworkMessage m_PendingHeader;
        bool m_HasPendingHeader = false;
        // A payload above the receive queue's maximum fills across polls.
        char* m_PartialPayload = nullptr;
        uint32_t m_PartialReceived = 0;
        const void* m_ReceivedPayload = nullptr;
        bool m_Copied = false;
        bool m_Rejected = false;
        ThreadedSocketStream m_Stream;
    };

    typedef void (*MessageHandler)(const void* data, uint32_t size, uint32_t guid);
    typedef void (*ConnectionHandler)(uint32_t guid);

    static constexpr uint32_t ms_Version = 0x00100100;

    GeneralConnection();
    virtual ~GeneralConnection();
    virtual void WaitForFinish();
    virtual bool IsServer() const = 0;

    static void Initialize();
    static void Cleanup();

    uint32_t GetLocalGuid() const { return m_LocalGuid; }
    const std::string& GetLocalIP() const { return m_LocalIP; }

    void RegisterConnection(uint32_t guid, int socketHandle);
    void Disconnect(uint32_t guid);
    void DisconnectAll();
    Connection* GetConnection(uint32_t guid);
    bool HasConnections() const { return !m_Connections.empty(); }
    size_t GetConnectionCount() const { return m_Connections.size(); }

    // To one connection, or every connection for guid 0.
    void SendMessage(uint32_t guid, MessageID id, const void* data, uint32_t size);
    void Poll();

    void RegisterMessageHandler(MessageID id, MessageHandler handler);
    void UnregisterMessageHandler(MessageID id, MessageHandler handler);
    void RegisterConnectionHandler(ConnectionHandler handler);
    void UnregisterConnectionHandler(ConnectionHandler handler);
    void RegisterDisconnectionHandler(ConnectionHandler handler);
    void UnregisterDisconnectionHandler(ConnectionHandler handler);

    bool HasBytesToSend() const;
    bool GetLogForwarding() const { return m_LogForwarding; }
    void SetLogForwarding(bool enabled) { m_LogForwarding = enabled; }

    // The largest payload a peer may announce (64 MiB by default); a larger
    // one drops the connection.
    static void SetMaxMessageSize(uint32_t bytes);
    static uint32_t GetMaxMessageSize();

    // One xorshift128 step seeded with seed (the local GUID and the listen
    // port come from it); never 0.
    static uint32_t GenerateGuid(uint32_t seed);
    // The low 32 bits of the monotonic clock in nanoseconds.
    static uint32_t TimeSeed();

protected:
    std::string m_LocalIP;
    MulticastSocket m_MulticastSocket;
    std::map<uint32_t, Connection*> m_Connections;
    std::map<uint32_t, MessageHandler> m_HandlerMap;
    std::vector<ConnectionHandler> m_ConnectionHandlers;
    std::vector<ConnectionHandler> m_DisconnectionHandlers;
    uint32_t m_LocalGuid;
    bool m_LogForwarding = true;
    bool m_IsEnabled = false;
};
