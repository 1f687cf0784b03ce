/*
 * Runs the player's end of the tool link through one shared instance. The constructor reads the
 * configuration and then either connects to a listed address or opens a listen socket and prepares
 * the text that announces it. Each Poll first dispatches messages through the base class, then
 * accepts and announces, or reconnects, depending on the mode. Log lines and files go out as
 * messages to all connections. Initialize must run before any of this, and the quit function
 * drains the send queues before it tears the instance down.
 */
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Profiler/ProfilerTime.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <arpa/inet.h>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

const char* kPlayerConnectionConfigFile = "PlayerConnectionConfigFile";
PlayerConnection* PlayerConnection::ms_Instance = nullptr;

namespace
{
const char* kMulticastGroup = "225.0.0.222";
const char* kLinkLocalBroadcast = "169.254.255.255";
const uint64_t kSecondNS = 1000000000ull;
// The configuration is a line of text; anything longer is not one.
const long kMaxConfigFileSize = 4096;
// Each tool connection costs a reader and a writer thread; a developer has a
// few tools open, so more than this is refused rather than served.
const size_t kMaxToolConnections = 8;

// Starts at 1 because SendMessage takes GUID 0 to mean every connection.
std::atomic<uint32_t> s_NextConnectionGuid{1};
// Copied into the announcement by the constructor, so a later change does not reach an existing
// instance.
std::string s_RuntimePlatformName = "OSXPlayer";
std::string s_LocalIPOverride;

uint64_t NowNS()
{
    return GetProfileTime(GetProfilerTicks());
}

// Reads at most kMaxConfigFileSize bytes and ignores the rest. False means only that the file
// could not be opened; an empty file gives true and an empty text.
bool ReadWholeFile(const std::string& path, std::string& text)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    char buffer[kMaxConfigFileSize + 1];
    const size_t read = fread(buffer, 1, kMaxConfigFileSize, file);
    fclose(file);
    text.assign(buffer, read);
    return true;
}

// The addresses after "connect": at most ten tokens of at most 15 characters.
// A longer token is no IPv4 address and is skipped with an error.
int ScanConnectAddresses(const std::string& text, char addresses[][16], int maxCount)
{
    // The casts to unsigned char below matter: isspace is undefined for negative values, which
    // bytes above 127 become where char is signed.
    const char* p = text.c_str();
    while (isspace(static_cast<unsigned char>(*p)))
        ++p;
    if (strncmp(p, "connect", 7) != 0)
        return 0;
    p += 7;
    int count = 0;
    while (count < maxCount)
    {
        while (isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (*p == 0)
            break;
        const char* start = p;
        while (*p != 0 && !isspace(static_cast<unsigned char>(*p)))
            ++p;
        const size_t length = size_t(p - start);
        // The limit leaves room for the terminator in a 16-byte slot. A skipped token does not use
        // up a slot, and p already stands behind it, so the scan goes on with the next one.
        if (length > 15)
        {
            ErrorString("PlayerConnection config: an address longer than 15 characters is ignored");
            continue;
        }
        memcpy(addresses[count], start, length);
        addresses[count][length] = 0;
        ++count;
    }
    return count;
}
} // namespace

void PlayerConnection::SetRuntimePlatformName(const std::string& name)
{
    s_RuntimePlatformName = name;
}

void PlayerConnection::SetLocalIPOverrideForTesting(const char* ip)
{
    s_LocalIPOverride = ip != nullptr ? ip : "";
}

// Connect mode leaves from inside the address loop with no listen socket and no announcement, or
// ends the process when no address answers. Listen mode goes on to the code below it.
PlayerConnection::PlayerConnection(const std::string& dataPath, uint16_t multicastPort, bool enableDebugging)
    : m_ListenSocket(AF_INET, SOCK_STREAM, IPPROTO_TCP)
{
    if (!s_LocalIPOverride.empty())
        m_LocalIP = s_LocalIPOverride;
    m_IsEnabled = false;
    // The argument counts only when there is no usable configuration; otherwise the debugging
    // value set by ReadConfigFile stands.
    if (!ReadConfigFile(dataPath))
        m_AllowDebugging = enableDebugging ? 1 : 0;
    // Must be set before the Poll calls below, because both polling modes return at once while it
    // is false.
    m_IsEnabled = true;

    if (m_Mode == kPlayerConnectionConnectMode)
    {
        for (int i = 0; i < m_NumIPs; ++i)
        {
            // The address that succeeds stays in m_ConnectToIP, and later polls use it again if
            // the connection is lost.
            m_ConnectToIP = m_ConnectToIPList[i];
            printf_console("Connecting directly to [%s]...\n", m_ConnectToIP.c_str());
            Poll();
            if (HasConnections())
                return;
        }
        ErrorString("Connecting to host failed, aborting playback");
        exit(1);
    }

    // Picks m_ListenPort, which the announcement below contains, so it has to come before the text
    // is built.
    CreateListenSocket();
    m_HostName = GetHostName();
    // MulticastInfo::Parse reads the identifier up to the first white space, so a space in the
    // host name would make it fail. The platform name is inserted as it is and must contain no
    // space either.
    for (char& c : m_HostName)
        if (c == ' ')
            c = '_';
    char id[512];
    snprintf(id, sizeof(id), "%s(%s)", s_RuntimePlatformName.c_str(), m_HostName.c_str());
    char whoami[1024];
    // Gives 3 while the player waits for a tool at startup and 2 otherwise.
    const unsigned flags = 2u | (m_WaitingForPlayerConnectionBeforeStartingPlayback ? 1u : 0u);
    // Field order and labels must match the format in MulticastInfo::Parse, which accepts a
    // datagram only if all eight fields are read.
    snprintf(whoami, sizeof(whoami),
             "[IP] %s [Port] %u [Flags] %u [Guid] %u [EditorId] %u [Version] %d [Id] %s [Debug] %d",
             m_LocalIP.c_str(), unsigned(m_ListenPort), flags, unsigned(m_LocalGuid), unsigned(m_EditorGuid),
             int(ms_Version), id, m_AllowDebugging);
    m_WhoAmI = whoami;
    SetupDiscoverySocket(multicastPort);

    if (m_WaitingForPlayerConnectionBeforeStartingPlayback)
    {
        printf_console("Waiting for connection from host on [%s:%i]...\n", m_LocalIP.c_str(), int(m_ListenPort));
        // Waits at most about five seconds, polling every 0.05 s, and ends as soon as a tool has
        // connected. Poll does the accepting and announcing meanwhile.
        const uint64_t start = NowNS();
        while (!HasConnections() && NowNS() - start < 5 * kSecondNS)
        {
            Poll();
            Thread::Sleep(0.05);
        }
        if (!HasConnections())
            printf_console("Timed out. Continuing without host connection.\n");
    }
}

// Done here and not left to the base destructor, so that disconnection handlers still meet a
// complete PlayerConnection. The base destructor then finds an empty map.
PlayerConnection::~PlayerConnection()
{
    DisconnectAll();
}

// Sets listen-mode defaults first, so a missing or malformed file leaves a usable state and
// returns false. True means the file decided the settings, including debugging.
bool PlayerConnection::ReadConfigFile(const std::string& dataPath)
{
    m_Mode = kPlayerConnectionListenMode;
    m_EditorGuid = 0xFFFFFFFFu;
    m_AllowDebugging = 0;
    m_WaitingForPlayerConnectionBeforeStartingPlayback = false;

    std::string text;
    if (!ReadWholeFile(AppendPathName(dataPath, kPlayerConnectionConfigFile), text))
        return false;
    unsigned editorGuid = 0;
    int debugging = 0, waitOnStartup = 0;
    // All three numbers are required. "listen 1234 1 0" sets the editor GUID to 1234, turns
    // debugging on and does not wait; "listen 1234 1" yields only two values, falls through to the
    // address scan and ends in the format error.
    if (sscanf(text.c_str(), "listen %u %d %d", &editorGuid, &debugging, &waitOnStartup) == 3)
    {
        m_EditorGuid = editorGuid;
        m_AllowDebugging = debugging;
        m_WaitingForPlayerConnectionBeforeStartingPlayback = waitOnStartup != 0;
        return true;
    }
    m_NumIPs = ScanConnectAddresses(text, m_ConnectToIPList, kMaxConnectAddresses);
    if (m_NumIPs == 0)
    {
        char message[256];
        snprintf(message, sizeof(message), "PlayerConnection config should be in the format: \"%s\" or \"%s\"",
                 "listen <guid> <debugging> <waitonstartup>", "connect <ip>");
        ErrorString(message);
        return false;
    }
    m_Mode = kPlayerConnectionConnectMode;
    // As true is returned, the constructor does not apply its own argument, and debugging stays 0
    // in connect mode.
    m_AllowDebugging = 0;
    return true;
}

bool PlayerConnection::InitializeListenSocket(ServerSocket& socket, const std::string& address, uint16_t port)
{
    printf_console("PlayerConnection initialized network socket : %s %i\n", address.c_str(), int(port));
    return socket.StartListening(address.c_str(), port, false);
}

void PlayerConnection::CreateListenSocket()
{
    // The mask keeps the low nine bits, so the port lies between kListenPortBase and
    // kListenPortBase + 511. A generated value of 1000 gives an offset of 488.
    m_ListenPort = uint16_t(kListenPortBase + (GenerateGuid(TimeSeed()) & 511));
    InitializeListenSocket(m_ListenSocket, "0.0.0.0", m_ListenPort);
}

// A link-local address, recognised by its first seven characters, announces by broadcast; any
// other address uses the multicast group. The broadcast option must be on before the first send,
// as the system refuses broadcast datagrams without it.
void PlayerConnection::SetupDiscoverySocket(uint16_t multicastPort)
{
    const bool linkLocal = m_LocalIP.compare(0, 7, "169.254") == 0;
    const char* target = linkLocal ? kLinkLocalBroadcast : kMulticastGroup;
    if (!m_MulticastSocket.Initialize(target, multicastPort, false))
        ErrorString("Unable to setup multicast socket for player connection.");
    if (linkLocal)
    {
        if (!m_MulticastSocket.SetBroadcast(true))
            ErrorString("Unable to set broadcast mode for player connection socket.");
        printf_console("Broadcasting \"%s\" to [%s:%i]...\n", m_WhoAmI.c_str(), target, int(multicastPort));
        return;
    }
    printf_console("Multi-casting \"%s\" to [%s:%i]...\n", m_WhoAmI.c_str(), target, int(multicastPort));
    m_MulticastSocket.SetTTL(31);
    // Loopback lets tools on the same machine receive the announcement.
    m_MulticastSocket.SetLoop(true);
}

void PlayerConnection::CreateAndReportConnection(int socketHandle)
{
    RegisterConnection(s_NextConnectionGuid.fetch_add(1), socketHandle);
}

// The base class goes first: it removes dead connections, so the step after it sees the true count
// and can accept or reconnect in the same call. Messages from a new connection are handled from
// the next call on.
void PlayerConnection::Poll()
{
    GeneralConnection::Poll();
    if (m_Mode == kPlayerConnectionListenMode)
        PollListenMode();
    else
        PollConnectMode();
}

void PlayerConnection::PollListenMode()
{
    if (!m_IsEnabled)
        return;
    const uint64_t now = NowNS();
    // With a tool connected, both accepting and announcing happen about once a second. Without
    // one, each poll tries to accept.
    if (HasConnections() && now - m_LastMulticast <= kSecondNS)
        return;
    if (m_ListenSocket.IsListening())
    {
        sockaddr_in peer{};
        socklen_t length = sizeof(peer);
        const int handle = m_ListenSocket.Accept(reinterpret_cast<sockaddr*>(&peer), &length);
        // The connection is accepted before it is refused, so the peer sees it close instead of
        // waiting in the backlog. With eight connections open, the ninth is closed here before any
        // stream or thread exists for it.
        if (handle >= 0 && GetConnectionCount() >= kMaxToolConnections)
        {
            printf_console("PlayerConnection refused [%s]: already %u development-tool connections\n",
                           InAddrToIP(reinterpret_cast<sockaddr*>(&peer)).c_str(), unsigned(kMaxToolConnections));
            Socket::Close(handle);
        }
        else if (handle >= 0)
        {
            printf_console("PlayerConnection accepted from [%s] handle:0x%x\n",
                           InAddrToIP(reinterpret_cast<sockaddr*>(&peer)).c_str(), unsigned(handle));
            CreateAndReportConnection(handle);
        }
    }
    // 10 ms while startup waits for a tool, one second otherwise. The startup loop sleeps 50 ms
    // per pass, so each of its passes announces.
    const uint64_t interval =
        (!HasConnections() && m_WaitingForPlayerConnectionBeforeStartingPlayback) ? kSecondNS / 100 : kSecondNS;
    // A stored time of 0 counts as "not announced yet" and lets the announcement go out at once.
    if (m_LastMulticast != 0 && now - m_LastMulticast <= interval)
        return;
    m_LastMulticast = now;
    // The extra byte is the terminator, so a receiver can parse the datagram as a C string.
    m_MulticastSocket.Send(m_WhoAmI.c_str(), m_WhoAmI.size() + 1);
}

// Does nothing while connected; otherwise each call makes one attempt. A failure is only logged,
// which lets the constructor move on to its next address and later polls try again.
void PlayerConnection::PollConnectMode()
{
    if (!m_IsEnabled || HasConnections())
        return;
    const int handle = Socket::Connect(m_ConnectToIP.c_str(), kConnectPort, 4000, false, true);
    if (handle >= 0)
    {
        CreateAndReportConnection(handle);
        return;
    }
    char message[128];
    snprintf(message, sizeof(message), "Connect failed for direct socket. Ip=%s, port=%d", m_ConnectToIP.c_str(),
             int(kConnectPort));
    ErrorString(message);
}

// Only the first call creates the instance; a later one logs the current state and ignores its
// arguments.
void PlayerConnection::Initialize(const std::string& dataPath, bool enableDebugging)
{
    if (ms_Instance != nullptr)
    {
        if (ms_Instance->m_Mode == kPlayerConnectionListenMode)
            printf_console("PlayerConnection already initialized - listening to [%s:%i]\n",
                           ms_Instance->m_LocalIP.c_str(), int(ms_Instance->m_ListenPort));
        else
            printf_console("PlayerConnection already initialized - connecting to [%s:%i]\n",
                           ms_Instance->m_ConnectToIP.c_str(), int(kConnectPort));
        return;
    }
    // The connection's memory belongs to no allocation root.
    const bool pushed = push_allocation_root(nullptr, true);
    printf_console("PlayerConnection initialized from %s (debug = %i)\n", dataPath.c_str(), enableDebugging ? 1 : 0);
    // Network setup has to come before the instance, whose constructor already opens sockets.
    GeneralConnection::Initialize();
    ms_Instance = TOVIX_NEW(PlayerConnection, kMemNetwork)(dataPath, uint16_t(kMulticastPort), enableDebugging);
    // Popped only if the push took place, so the stack of allocation roots stays balanced.
    if (pushed)
        pop_allocation_root();
}

void PlayerConnection::Cleanup()
{
    if (ms_Instance != nullptr)
    {
        PlayerConnection* instance = ms_Instance;
        // Disconnecting while still reachable lets the handlers find it.
        instance->DisconnectAll();
        // Cleared before the deletion so that nothing can reach the object through it while it is
        // being destroyed.
        ms_Instance = nullptr;
        TOVIX_DELETE(instance, kMemNetwork);
    }
    GeneralConnection::Cleanup();
}

// ---- log forwarding ----

static void LogToPlayerConnectionMessage(GeneralConnection::MessageID id, const char* format, va_list args)
{
    PlayerConnection* connection = PlayerConnection::Get();
    if (connection == nullptr || !connection->HasConnections() || !connection->GetLogForwarding())
        return;
    // Anything logged while this message is formatted and sent would otherwise enter this function
    // again without end. Setting it back to true at the end is right because the check above lets
    // only the enabled state through.
    connection->SetLogForwarding(false);
    // vsnprintf uses up the list it is given, so measuring and formatting each work on a copy and
    // the caller's args stays intact.
    va_list measure;
    va_copy(measure, args);
    const int length = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length > 0)
    {
        // One byte more than the length, for the terminator, which is not sent: "abc" takes 4
        // bytes here and makes a 3-byte payload.
        char* text = static_cast<char*>(TOVIX_MALLOC_ALIGNED(kMemUtility, size_t(length) + 1, 4));
        va_list copy;
        va_copy(copy, args);
        vsnprintf(text, size_t(length) + 1, format, copy);
        va_end(copy);
        connection->SendMessage(0, id, text, uint32_t(length));
        TOVIX_FREE(kMemUtility, text);
    }
    connection->SetLogForwarding(true);
}

static bool ForwardConsoleLine(LogType, const char* format, va_list args)
{
    LogToPlayerConnectionMessage(GeneralConnection::kLogMessage, format, args);
    return true;
}

static bool ForwardCleanLogEntry(LogType, const char* format, va_list args)
{
    LogToPlayerConnectionMessage(GeneralConnection::kCleanLogMessage, format, args);
    return true;
}

void InstallPlayerConnectionLogging(bool install)
{
    static bool s_CleanHandlerAdded = false;
    static bool s_ConsoleHandlerSet = false;
    if (!install)
    {
        // Only our own handler goes. The clean-log handler stays: the channel
        // has no removal, and it forwards nothing once the instance is gone.
        if (s_ConsoleHandlerSet)
            SetLogEntryHandler(nullptr);
        s_ConsoleHandlerSet = false;
        return;
    }
    SetLogEntryHandler(&ForwardConsoleLine);
    s_ConsoleHandlerSet = true;
    // Installing twice must not add the handler twice, or every clean log entry would be sent
    // twice.
    if (!s_CleanHandlerAdded)
    {
        AddCleanLogEntryHandler(&ForwardCleanLogEntry);
        s_CleanHandlerAdded = true;
    }
}

// ---- files ----

static void AppendWord(std::vector<uint8_t>& bytes, uint32_t value)
{
    // Low byte first, whatever the byte order of the machine: 258 is written as 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(value >> (8 * i)));
}

static void AppendBytes(std::vector<uint8_t>& bytes, const void* data, size_t length)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // Lets callers pass a null pointer together with a length of 0, as for a file without a
    // prefix.
    if (length > 0)
        bytes.insert(bytes.end(), p, p + length);
}

void TransferFileOverPlayerConnection(const std::string& name, const void* data, uint32_t length, const void* prefix,
                                      uint32_t prefixLength)
{
    printf_console("about to send file over playerconnection %s  with length %d\n", name.c_str(), int(length));
    PlayerConnection* connection = PlayerConnection::Get();
    if (connection == nullptr)
        return;
    std::vector<uint8_t> payload;
    payload.reserve(12 + name.size() + prefixLength + length);
    AppendWord(payload, uint32_t(name.size()));
    AppendBytes(payload, name.data(), name.size());
    // Prefix and data form one body under a single length. A 5-byte name, a 4-byte prefix and 100
    // data bytes give the words 5 and 104 and a payload of 117 bytes.
    AppendWord(payload, prefixLength + length);
    AppendBytes(payload, prefix, prefixLength);
    AppendBytes(payload, data, length);
    connection->SendMessage(0, GeneralConnection::kFileTransferMessage, payload.data(), uint32_t(payload.size()));
    // In listen mode the message is only queued and later polls send the rest. In connect mode the
    // loop below waits up to 2000 passes of 5 ms, about ten seconds, for the queues to empty.
    if (connection->GetMode() != PlayerConnection::kPlayerConnectionConnectMode)
        return;
    // Bounded: a tool that stops reading cannot hold the player for ever.
    for (int pass = 0; pass < 2000 && connection->HasBytesToSend(); ++pass)
    {
        // Polling here also runs message handlers and removes dead connections, whose unsent bytes
        // would otherwise keep the loop going.
        connection->Poll();
        Thread::Sleep(0.005);
    }
}

// Sends only the name, with the same length-and-name start as a file transfer, and returns without
// waiting for delivery.
void NotifyFileReadyOverPlayerConnection(const std::string& name)
{
    PlayerConnection* connection = PlayerConnection::Get();
    if (connection == nullptr)
        return;
    std::vector<uint8_t> payload;
    AppendWord(payload, uint32_t(name.size()));
    AppendBytes(payload, name.data(), name.size());
    connection->SendMessage(0, GeneralConnection::kFileReadyMessage, payload.data(), uint32_t(payload.size()));
}

// The order matters: the quit message is queued, WaitForFinish gives the queues time to empty, and
// only then are the connections closed. Disconnecting first would discard the message.
void SendApplicationQuitAndCleanupPlayerConnection()
{
    PlayerConnection* connection = PlayerConnection::Get();
    if (connection != nullptr)
    {
        connection->SendMessage(0, GeneralConnection::kApplicationQuitMessage, nullptr, 0);
        connection->WaitForFinish();
        connection->DisconnectAll();
    }
    PlayerConnection::Cleanup();
}
