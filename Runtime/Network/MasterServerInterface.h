#pragma once
// The master server: a running server lists itself there (a row in the table
// named by its game type, kept up to date) and clients ask it for the hosts of
// a game type. Registration and updates travel over the network manager's
// peer, host-list queries over a peer of this manager's own. Global manager in
// slot 14; no stored fields of its own. Results reach scripts as
// "OnMasterServerEvent" (0 empty game type, 1 empty game name, 2 no server
// running, 3 registered, 4 host list received), "OnFailedToConnectToMasterServer"
// and "OnDisconnectedFromMasterServer".

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Network/Transport/LightweightDatabase.h"
#include "Runtime/Network/Transport/RakNetTypes.h"

#include <string>
#include <vector>

class RakPeerInterface;

// One row of a host list.
struct HostData
{
    int useNat = 0;
    std::string gameType;
    std::string gameName;
    int connectedPlayers = 0;
    int playerLimit = 0;
    std::vector<std::string> IP;
    int port = 0;
    bool passwordProtected = false;
    std::string comment;
    std::string guid;
};

class MasterServerInterface : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(MasterServerInterface, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment);
    void UnregisterHost();
    void SendHostUpdate();
    bool PopulateUpdate();
    void QueryHostList();
    void QueryHostList(const std::string& gameType);
    std::vector<HostData> PollHostList() const { return m_HostList; }
    void ClearHostList() { m_HostList.clear(); }
    void Disconnect();
    // True when the packet came from the master server and was handled.
    bool HandlePacket(Packet& packet);
    void ProcessPacket(Packet& packet);
    void NetworkUpdate() override;
    void NetworkOnApplicationQuit() override;

    SystemAddress& GetMasterServerAddress() { return m_MasterServerAddress; }
    void ResolveMasterServerAddress();
    int GetUpdateRate() const { return m_UpdateRate; }
    void SetUpdateRate(int seconds) { m_UpdateRate = seconds; }
    bool GetDedicatedServer() const { return m_DedicatedServer; }
    void SetDedicatedServer(bool dedicated) { m_DedicatedServer = dedicated; }
    int GetRowID() const { return m_RowID; }
    bool IsRegistered() const { return m_Registered; }
    bool IsQueryPeerActive() const;
    const std::vector<std::pair<std::string, DataStructures::Cell>>& GetHostCells() const { return m_HostCells; }

private:
    void RegisterHostNow(const std::string& gameType, const std::string& gameName, const std::string& comment);
    bool CheckServerConnection();
    void ServerConnect();
    void ClientConnect();
    void SendRowUpdate();
    void ReadHostList(RakNet::BitStream& in);

    RakPeerInterface* m_Peer;
    LightweightDatabaseClient* m_QueryClient;
    LightweightDatabaseClient* m_RegisterClient;
    bool m_PendingRegister;
    bool m_PendingQuery;
    std::string m_GameType;
    std::string m_GameName;
    std::string m_Comment;
    std::vector<HostData> m_HostList;
    int m_RowID;
    bool m_Registered;
    double m_LastUpdateTime;
    SystemAddress m_MasterServerAddress;
    unsigned char m_ProtocolVersion[3];
    int m_UpdateRate;
    std::vector<std::pair<std::string, DataStructures::Cell>> m_HostCells;
    bool m_DedicatedServer;
    double m_LastQueryTime;
};

MasterServerInterface& GetMasterServerInterface();
MasterServerInterface* GetMasterServerInterfacePtr();
