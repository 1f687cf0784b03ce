#pragma once
// The player's one link to development tools. Listen mode: the player
// announces itself with discovery datagrams (multicast 225.0.0.222:54997, or
// broadcast for a link-local address) and accepts TCP connections from tools
// on a port of 55000-55511. Connect mode: it connects to configured tool
// addresses on port 54999 itself. The mode comes from the file
// "PlayerConnectionConfigFile" in the data folder. It also forwards the log
// (messages 100 and 101) and sends files (200, 201). Main thread only.

#include "Runtime/Network/PlayerCommunicator/GeneralConnection.h"
#include "Runtime/Network/PlayerCommunicator/ServerSocket.h"

#include <atomic>
#include <cstdint>
#include <string>

extern const char* kPlayerConnectionConfigFile;

class PlayerConnection : public GeneralConnection
{
public:
    enum Mode { kPlayerConnectionListenMode = 0, kPlayerConnectionConnectMode = 1 };
    enum
    {
        kMulticastPort = 54997,
        kConnectPort = 54999,
        kListenPortBase = 55000,
        kMaxConnectAddresses = 10,
        kDebuggerPortBase = 56000
    };

    PlayerConnection(const std::string& dataPath, uint16_t multicastPort, bool enableDebugging);
    ~PlayerConnection() override;
    bool IsServer() const override { return true; }

    static void Initialize(const std::string& dataPath, bool enableDebugging = false);
    static void Cleanup();
    static PlayerConnection* Get() { return ms_Instance; }

    void Poll();
    void CreateAndReportConnection(int socketHandle);
    bool InitializeListenSocket(ServerSocket& socket, const std::string& address, uint16_t port);

    int GetMode() const { return m_Mode; }
    bool AllowDebugging() const { return m_AllowDebugging != 0; }
    uint16_t GetListenPort() const { return m_ListenPort; }
    uint32_t GetEditorGuid() const { return m_EditorGuid; }
    bool WaitsOnStartup() const { return m_WaitingForPlayerConnectionBeforeStartingPlayback; }
    const std::string& GetWhoAmI() const { return m_WhoAmI; }
    int GetConnectAddressCount() const { return m_NumIPs; }
    const char* GetConnectAddress(int i) const { return m_ConnectToIPList[i]; }
    // The script debugger's port: 56000 + (local GUID mod 1000).
    uint16_t GetDebuggerPort() const { return uint16_t(kDebuggerPortBase + GetLocalGuid() % 1000); }

    // The platform name of the whoami "Id" field (the player's start-up sets it).
    static void SetRuntimePlatformName(const std::string& name);
    // The local IP the discovery set-up looks at (tests: a link-local one).
    static void SetLocalIPOverrideForTesting(const char* ip);
    // The discovery target chosen (group or broadcast address).
    const sockaddr_in& GetDiscoveryTarget() const { return m_MulticastSocket.GetTarget(); }

private:
    bool ReadConfigFile(const std::string& dataPath);
    void CreateListenSocket();
    void SetupDiscoverySocket(uint16_t multicastPort);
    void PollListenMode();
    void PollConnectMode();

    static PlayerConnection* ms_Instance;

    int m_Mode = kPlayerConnectionListenMode;
    bool m_WaitingForPlayerConnectionBeforeStartingPlayback = false;
    uint16_t m_ListenPort = 0;
    std::string m_HostName;
    std::string m_WhoAmI;
    ServerSocket m_ListenSocket;
    uint32_t m_EditorGuid = 0xFFFFFFFFu;
    int m_AllowDebugging = 0;
    char m_ConnectToIPList[kMaxConnectAddresses][16] = {};
    int m_NumIPs = 0;
    std::string m_ConnectToIP;
    uint64_t m_LastMulticast = 0;
};

// Log forwarding: true installs the handlers (console lines as 100, clean log
// entries as 101); false removes the console-line handler.
void InstallPlayerConnectionLogging(bool install);
// Message 200 to every connection: name length, name, data length (prefix
// plus file), prefix, file. In connect mode it waits until the bytes are out.
void TransferFileOverPlayerConnection(const std::string& name, const void* data, uint32_t length,
                                      const void* prefix = nullptr, uint32_t prefixLength = 0);
// Message 201 with the name to every connection.
void NotifyFileReadyOverPlayerConnection(const std::string& name);
// Application quit: message 301 to every connection, wait for the queues,
// disconnect all, destroy the instance.
void SendApplicationQuitAndCleanupPlayerConnection();
