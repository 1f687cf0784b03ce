/*
 * Lists a running server on the master server and fetches host lists for clients, over two
 * separate peers. Registration and row updates use the network manager's peer, whose packets enter
 * through HandlePacket; queries use m_Peer, which NetworkUpdate drains. Both routes end in
 * ProcessPacket. Work that finds no connection starts one, sets m_PendingRegister or
 * m_PendingQuery and returns; the accepted connection then resumes it from the stored game type,
 * name and comment. A redirect replaces the master server address and repeats the registration or
 * the query there.
 */
#include "Runtime/Network/MasterServerInterface.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Misc/MiscCore/GameObjectQueries.h"
#include "Runtime/Network/MasterServerLink.h"
#include "Runtime/Network/NetworkClock.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/Transport/MessageIdentifiers.h"
#include "Runtime/Network/Transport/RakPeerInterface.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>

// The three message ids are case labels in the same switch as the transport's ID_ values, so they
// must differ from those handled there.
enum
{
    kDefaultMasterServerPort = 23466,
    kMsgRowIdentifier = 200,
    kMsgRedirect = 201,
    kMsgServerMessage = 202
};
// Counted from the last QueryHostList call, including calls that were dropped because a query was
// already pending.
static const double kQueryPeerIdleSeconds = 20.0;

static const char* const kCannotResolveMasterServer =
    "Cannot resolve master server address, you must be connected to the internet before using it or set the address to something accessible to you.";

static void SendEvent(const MessageIdentifier& message, int value)
{
    MessageData data;
    data.SetData(value, kIntParameter);
    SendMessageToEveryone(message, data);
}

MasterServerInterface& GetMasterServerInterface()
{
    return static_cast<MasterServerInterface&>(GetManagerFromContext(ManagerContext::kMasterServerInterface));
}

// Gives a pointer for callers that may run when the manager does not exist and have to test for
// null, as the link functions below do.
MasterServerInterface* GetMasterServerInterfacePtr()
{
    return static_cast<MasterServerInterface*>(GetManagerPtrFromContext(ManagerContext::kMasterServerInterface));
}

// The link stores plain functions that look the manager up on each call, so it holds no pointer
// that could outlive the object. Without a manager the packet counts as not handled.
static bool LinkHandlePacket(Packet& packet)
{
    MasterServerInterface* master = GetMasterServerInterfacePtr();
    return master && master->HandlePacket(packet);
}

// UnregisterHost sends the row removal over the network manager's peer, so this has to run while
// that peer is still connected.
static void LinkDisconnect()
{
    if (MasterServerInterface* master = GetMasterServerInterfacePtr())
    {
        master->UnregisterHost();
        master->Disconnect();
    }
}

// The last update time of -1000 lets the first RegisterHost pass its 2 s rule even when the clock
// starts near 0: at 0.5 the difference is 1000.5. A row id of -1 means the master server has not
// assigned one.
MasterServerInterface::MasterServerInterface(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Peer(RakNetworkFactory::GetRakPeerInterface())
    , m_QueryClient(new LightweightDatabaseClient())
    , m_RegisterClient(new LightweightDatabaseClient())
    , m_PendingRegister(false)
    , m_PendingQuery(false)
    , m_RowID(-1)
    , m_Registered(false)
    , m_LastUpdateTime(-1000.0)
    , m_MasterServerAddress(0u, kDefaultMasterServerPort)
    , m_ProtocolVersion{2, 0, 0}
    , m_UpdateRate(10)
    , m_DedicatedServer(false)
    , m_LastQueryTime(NetworkWallClockSeconds())
{
    MasterServerLink& link = GetMasterServerLink();
    link.handlePacket = &LinkHandlePacket;
    link.disconnect = &LinkDisconnect;
}

// The register client may be attached to the network manager's peer, which this object does not
// own, so it is detached there before being deleted. The query client is detached from m_Peer for
// the same reason.
MasterServerInterface::~MasterServerInterface()
{
    m_Peer->Shutdown(0);
    m_Peer->DetachPlugin(m_QueryClient);
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->GetPeer()->DetachPlugin(m_RegisterClient);
    delete m_QueryClient;
    delete m_RegisterClient;
    RakNetworkFactory::DestroyRakPeerInterface(m_Peer);
}

template<class TransferFunction>
void MasterServerInterface::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

void MasterServerInterface::ResolveMasterServerAddress()
{
    ResolveAddress(m_MasterServerAddress, GetNetworkServiceHosts().masterServer, kCannotResolveMasterServer);
}

bool MasterServerInterface::IsQueryPeerActive() const
{
    return m_Peer->IsActive();
}

// The entry point with a rate limit. A call is dropped without an event while a registration waits
// for its connection or within 2 s of the last row sent, periodic updates included: after a row at
// 100.0, a call at 101.5 is ignored and one at 102.0 goes on.
void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName,
                                         const std::string& comment)
{
    if (m_PendingRegister || NetworkWallClockSeconds() - m_LastUpdateTime < 2.0)
        return;
    RegisterHostNow(gameType, gameName, comment);
}

// Does the registration without the time limit, so that ProcessPacket can finish one that was
// waiting for a connection. It may run twice for one request: the first pass stores the names and
// starts connecting, the second sends the row. Each failed check sends its own event and leaves
// the stored names untouched.
void MasterServerInterface::RegisterHostNow(const std::string& gameType, const std::string& gameName,
                                            const std::string& comment)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (gameType.empty())
    {
        ErrorString("Empty game type given during host registration, aborting");
        SendEvent(kMasterServerEvent, 0);
        return;
    }
    if (gameName.empty())
    {
        ErrorString("Empty game name given during host registration, aborting");
        SendEvent(kMasterServerEvent, 1);
        return;
    }
    if (manager == nullptr || !manager->IsServer() || manager->GetPort() == 0)
    {
        ErrorString("It's not possible to register a host until it is running.");
        SendEvent(kMasterServerEvent, 2);
        return;
    }
    // Stored before the connection check, because when that check fails the accepted connection
    // registers from these fields.
    m_GameType = gameType;
    m_GameName = gameName;
    m_Comment = comment;
    manager->GetPeer()->AttachPlugin(m_RegisterClient);
    if (!CheckServerConnection())
        return;
    // The result is ignored on purpose: a registration sends its row even when the cells equal the
    // last ones, for instance after a reconnect.
    PopulateUpdate();
    m_LastUpdateTime = NetworkWallClockSeconds();
    SendRowUpdate();
    m_Registered = true;
    // Cells are read by their position in PopulateUpdate: 0 NAT, 2 players, 3 limit, 4 password.
    // Changing the order there changes this log.
    const bool nat = m_HostCells[0].second.number != 0;
    NetworkLog(nullptr, "Sent host registration to master server, registering a %sNAT assisted game as\n \"%s\", %d, %d, %s, \"%s\"",
               nat ? "" : "non-", m_GameName.c_str(), int(m_HostCells[2].second.number), int(m_HostCells[3].second.number),
               m_HostCells[4].second.number != 0 ? "password protected" : "not password protected", m_Comment.c_str());
}

// Sends the cells as PopulateUpdate last left them, so that must run first. The row id is -1 until
// the master server's kMsgRowIdentifier message supplies one; later updates then name that row.
void MasterServerInterface::SendRowUpdate()
{
    NetworkManager& manager = GetNetworkManager();
    m_RegisterClient->UpdateRow(m_GameType.c_str(), "", 1, m_RowID, m_HostCells, m_ProtocolVersion, m_MasterServerAddress);
    (void)manager;
}

// More than a test: when there is no connection it starts one, so on false the caller must simply
// return. ProcessPacket takes the work up again once the connection is accepted.
bool MasterServerInterface::CheckServerConnection()
{
    ResolveMasterServerAddress();
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager && manager->GetPeer()->IsActive() && manager->GetPeer()->IsConnected(m_MasterServerAddress))
        return true;
    ServerConnect();
    return false;
}

void MasterServerInterface::ServerConnect()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    const std::string ip = m_MasterServerAddress.ToString(false);
    if (!manager->GetPeer()->Connect(ip.c_str(), m_MasterServerAddress.port, nullptr, 0, 0, 12, 500))
    {
        ErrorString("Internal error while attempting to connect to master server\n");
        SendEvent(kMasterServerConnectionAttemptFailed, -5);
    }
    NetworkInfo(nullptr, "Attempting to connect to master server at %s:%d", ip.c_str(), int(m_MasterServerAddress.port));
    // Makes ID_CONNECTION_ACCEPTED register with the stored names. While it is set, RegisterHost
    // drops calls and NetworkUpdate sends no periodic updates, so no second attempt is started
    // meanwhile.
    m_PendingRegister = true;
}

// Sends a row only when connected and when some cell has changed. Unchanged cells leave
// m_LastUpdateTime alone, so once the interval has passed, each NetworkUpdate compares again and
// the next change goes out without a further wait.
void MasterServerInterface::SendHostUpdate()
{
    if (!CheckServerConnection() || !PopulateUpdate())
        return;
    m_LastUpdateTime = NetworkWallClockSeconds();
    SendRowUpdate();
    if (m_RowID == -1)
        NetworkInfo(nullptr, "Sent new host update to master server");
    else
        NetworkInfo(nullptr, "Sent host update to master server with identifier %d", m_RowID);
    m_Registered = true;
}

// Rebuilds the row from the network manager's state and returns true only if it differs from the
// stored one, which it then replaces. The cell order is a contract with ReadHostList, where each
// of these cells is read four places later: the player count is cell 2 here and cell 6 there.
bool MasterServerInterface::PopulateUpdate()
{
    NetworkManager& manager = GetNetworkManager();
    char ips[kMaxIPs][kIPLength] = {}; // whole zero-padded fields go to the master server
    const int count = GetIPs(ips);
    if (count == 0)
        ErrorString("Could not retrieve internal IP address. Host registration failed.");
    // A server that is not dedicated counts itself as a player, in both the count and the limit: 3
    // connections of at most 7 are listed as 4 of 8, or as 3 of 7 when dedicated.
    const int self = m_DedicatedServer ? 0 : 1;
    std::vector<std::pair<std::string, DataStructures::Cell>> cells(8);
    cells[0].first = "NAT";
    cells[0].second.Set(manager.GetUseNat() ? 1.0 : 0.0);
    cells[1].first = "Game name";
    cells[1].second.Set(m_GameName);
    cells[2].first = "Connected players";
    cells[2].second.Set(double(manager.GetConnectionCount() + self));
    cells[3].first = "Player limit";
    cells[3].second.Set(double(manager.GetMaxConnections() + self));
    cells[4].first = "Password protected";
    cells[4].second.Set(manager.IsPasswordProtected() ? 1.0 : 0.0);
    cells[5].first = "IP address";
    // Only the fields in use are sent, each kIPLength bytes wide; the reader relies on that fixed
    // width to split them.
    cells[5].second.SetRaw(ips, size_t(count) * kIPLength);
    cells[6].first = "Port";
    cells[6].second.Set(double(manager.GetPort()));
    cells[7].first = "Comment";
    cells[7].second.Set(m_Comment);
    // Before the first call the stored cells are empty, so the sizes differ and the row counts as
    // changed. Names are not compared because they are the same on each call.
    bool same = m_HostCells.size() == cells.size();
    for (size_t i = 0; same && i < cells.size(); ++i)
    {
        const DataStructures::Cell& a = m_HostCells[i].second;
        const DataStructures::Cell& b = cells[i].second;
        same = a.type == b.type && a.number == b.number && a.text == b.text && a.raw == b.raw;
    }
    if (same)
        return false;
    m_HostCells = cells;
    return true;
}

void MasterServerInterface::QueryHostList()
{
    QueryHostList(m_GameType);
}

// Either sends the query at once or connects first and leaves it pending; the result comes later
// as event 4. The time is taken before the checks, so a repeated request also keeps the query peer
// from being closed as idle.
void MasterServerInterface::QueryHostList(const std::string& gameType)
{
    m_LastQueryTime = NetworkWallClockSeconds();
    if (m_PendingQuery)
        return;
    if (gameType.empty())
    {
        ErrorString("Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    // Kept for two later uses: the pending query is repeated with it, and ReadHostList copies it
    // into each host, as it takes no game type from the row.
    m_GameType = gameType;
    ResolveMasterServerAddress();
    if (m_Peer->IsActive() && m_Peer->IsConnected(m_MasterServerAddress))
        m_QueryClient->QueryTable(gameType.c_str(), "", m_ProtocolVersion, m_MasterServerAddress);
    else
    {
        ClientConnect();
        m_PendingQuery = true;
    }
}

// The query peer may be running or not, since idling, Disconnect and a redirect each shut it down;
// it is started only when inactive. The query client is attached before connecting, so it is in
// place when the query is sent.
void MasterServerInterface::ClientConnect()
{
    ResolveMasterServerAddress();
    if (!m_Peer->IsActive())
    {
        SocketDescriptor socket(0, nullptr);
        if (!m_Peer->Startup(1, 30, &socket, 1))
        {
            SendEvent(kMasterServerConnectionAttemptFailed, -2);
            return;
        }
    }
    m_Peer->AttachPlugin(m_QueryClient);
    const std::string ip = m_MasterServerAddress.ToString(false);
    if (!m_Peer->Connect(ip.c_str(), m_MasterServerAddress.port, nullptr, 0, 0, 12, 500))
    {
        if (m_Peer->NumberOfConnections() >= m_Peer->GetMaximumNumberOfPeers())
            ErrorString("Internal error while connecting to master server. Too many connected peers.");
        else
        {
            ErrorString("Internal error while attempting to connect to master server.");
            SendEvent(kMasterServerConnectionAttemptFailed, -3);
        }
    }
}

// Ends host-list queries only; the registration lives on the network manager's peer. ClientConnect
// attaches the query client again.
void MasterServerInterface::Disconnect()
{
    m_Peer->Shutdown(200, 0, LOW_PRIORITY);
    m_Peer->DetachPlugin(m_QueryClient);
}

void MasterServerInterface::UnregisterHost()
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
    {
        // Row 0 is valid, hence the test for 0 or more. The removal needs the game type and row
        // id, so it must come before they are reset below.
        if (manager->GetPeer()->IsConnected(m_MasterServerAddress) && m_RowID >= 0)
            m_RegisterClient->RemoveRow(m_GameType.c_str(), "", uint32_t(m_RowID), m_MasterServerAddress);
        if (manager->IsServer())
            manager->GetPeer()->DetachPlugin(m_RegisterClient);
    }
    m_RowID = -1;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_Registered = false;
}

// Runs the timed work and then drains the query peer. With a rate of 10 and the last row sent at
// 100.0, an update at 110.0 does nothing yet and one at 110.1 calls SendHostUpdate. A rate of 0 or
// less turns periodic updates off.
void MasterServerInterface::NetworkUpdate()
{
    const double now = NetworkWallClockSeconds();
    if (m_UpdateRate > 0 && m_Registered && now - m_LastUpdateTime > m_UpdateRate && m_GameName.size() >= 2 &&
        !m_PendingRegister)
        SendHostUpdate();
    // A query peer with no recent request is closed; the next query starts it again through
    // ClientConnect.
    if (m_Peer->IsActive() && !m_Registered && !m_PendingRegister && now - m_LastQueryTime > kQueryPeerIdleSeconds)
        m_Peer->Shutdown(50, 0, LOW_PRIORITY);
    while (Packet* packet = m_Peer->Receive())
    {
        ProcessPacket(*packet);
        // ProcessPacket reads straight from the packet's data, so the packet is given back only
        // afterwards.
        m_Peer->DeallocatePacket(packet);
    }
}

// Filters the packets of the network manager's peer by sender, so game traffic is left to the
// caller. After a redirect the stored address is the new one, and packets from the former server
// no longer match. The packet is not deallocated here.
bool MasterServerInterface::HandlePacket(Packet& packet)
{
    if (packet.systemAddress != m_MasterServerAddress)
        return false;
    ProcessPacket(packet);
    return true;
}

// Replaces the whole host list with the rows of one reply. A malformed row is logged and skipped
// while the others are kept, so the list may be shorter than the table.
void MasterServerInterface::ReadHostList(RakNet::BitStream& in)
{
    DataStructures::Table table;
    DataStructures::DeserializeTable(in, table); // a cut table keeps the rows read so far
    m_HostList.clear();
    for (const DataStructures::Row& row : table.rows)
    {
        const std::vector<DataStructures::Cell>& cells = row.cells;
        // Thirteen cells are needed because the highest index read is 12, the guid. Name,
        // addresses and guid must also have the expected type, and port 0 is refused as nobody can
        // connect to it. An empty comment is allowed.
        const bool wellFormed = cells.size() >= 13 && !cells[5].isEmpty && cells[5].type == DataStructures::Cell::kText &&
                                !cells[9].isEmpty && cells[9].type == DataStructures::Cell::kRaw && !cells[10].isEmpty &&
                                cells[10].number != 0 && !cells[12].isEmpty && cells[12].type == DataStructures::Cell::kText;
        if (!wellFormed)
        {
            ErrorString("Received malformed data in the host list from the master server\n");
            continue;
        }
        // The numbers come from the master server: a huge one has no int.
        HostData host;
        host.useNat = DoubleToIntSaturated(cells[4].number);
        host.gameType = m_GameType;
        host.gameName = cells[5].text;
        host.connectedPlayers = DoubleToIntSaturated(cells[6].number);
        host.playerLimit = DoubleToIntSaturated(cells[7].number);
        host.passwordProtected = cells[8].number != 0;
        host.port = DoubleToIntSaturated(cells[10].number);
        host.comment = cells[11].isEmpty ? std::string() : cells[11].text;
        host.guid = cells[12].text;
        const std::vector<unsigned char>& address = cells[9].raw;
        // A size that is no multiple of the field width cannot be split; the host is then still
        // listed, but without addresses.
        if (address.size() % kIPLength != 0)
            ErrorString(Format("Malformed data inside IP information packet. Size was %f", double(address.size())).c_str());
        else
        {
            // Stops at the first field that starts with a zero byte. strnlen keeps to one field
            // even if its text fills it with no terminator, and the size check above guarantees
            // that the last field is complete.
            for (size_t at = 0; at < address.size() && address[at] != 0; at += kIPLength)
                host.IP.push_back(std::string(reinterpret_cast<const char*>(&address[at]),
                                              strnlen(reinterpret_cast<const char*>(&address[at]), kIPLength)));
        }
        m_HostList.push_back(host);
    }
}

// Handles packets from both peers, so a case may concern the registration, the query or both, and
// the pending flags tell which work to resume. The first byte is the message id; it is skipped in
// the stream, so the cases read from the body onwards.
void MasterServerInterface::ProcessPacket(Packet& packet)
{
    const std::string sender = packet.systemAddress.ToString();
    RakNet::BitStream in(packet.data, packet.length);
    in.IgnoreBytes(1);
    NetworkManager* manager = GetNetworkManagerPtr();
    switch (packet.data[0])
    {
    case ID_CONNECTION_ACCEPTED:
        NetworkInfo(nullptr, "Connected to master server at %s", sender.c_str());
        if (m_PendingRegister)
        {
            // Cleared before registering, because RegisterHostNow may find the connection gone and
            // set the flag again; clearing it afterwards would lose that.
            m_PendingRegister = false;
            const std::string type = m_GameType, name = m_GameName, comment = m_Comment;
            // The registration the connection was made for: a redirect may
            // have come within 2 s of the last update, so the script rule of
            // one registration per 2 s does not apply here.
            RegisterHostNow(type, name, comment);
        }
        if (m_PendingQuery)
        {
            // Must be cleared first, as QueryHostList returns early while a query is pending.
            m_PendingQuery = false;
            QueryHostList(m_GameType);
        }
        break;
    case ID_CONNECTION_ATTEMPT_FAILED:
        ErrorString(Format("Failed to connect to master server at %s", sender.c_str()).c_str());
        SendEvent(kMasterServerConnectionAttemptFailed, 15);
        m_PendingRegister = false;
        m_Registered = false;
        break;
    case ID_ALREADY_CONNECTED:
        NetworkError(nullptr, "Already connected to the master server, the server probably hasn't cleaned up because of an abrupt disconnection.");
        SendEvent(kMasterServerConnectionAttemptFailed, 16);
        m_PendingQuery = false;
        break;
    case ID_DISCONNECTION_NOTICE:
        NetworkInfo(nullptr, "Disconnected from master server");
        SendEvent(kDisconnectedFromMasterServer, 19);
        m_PendingQuery = false;
        break;
    case ID_CONNECTION_LOST:
        // A server reconnects without telling scripts: SendHostUpdate finds no connection and
        // starts one, and its acceptance registers again with the stored names. A client gets the
        // event instead.
        if (manager && manager->IsServer())
        {
            NetworkInfo(nullptr, "Lost connection to master server, reconnecting and resending host info");
            m_PendingRegister = false;
            m_Registered = false;
            SendHostUpdate();
        }
        else
        {
            ErrorString("Connection with master server lost");
            SendEvent(kDisconnectedFromMasterServer, 20);
            m_PendingQuery = false;
        }
        break;
    case ID_CONNECTION_BANNED:
        ErrorString("Temporarily banned from the master server");
        SendEvent(kMasterServerConnectionAttemptFailed, 22);
        break;
    case ID_DATABASE_QUERY_REPLY:
        NetworkInfo(nullptr, "Incoming host list query response from master server.");
        // The list is filled before the event goes out, so a script that polls it in its handler
        // sees the new hosts.
        ReadHostList(in);
        SendEvent(kMasterServerEvent, 4);
        break;
    case ID_DATABASE_UNKNOWN_TABLE:
        ErrorString("Unkown game type");
        break;
    case ID_DATABASE_INCORRECT_PASSWORD:
        ErrorString("Incorrect master server password");
        break;
    case kMsgRowIdentifier:
    {
        uint32_t id = 0;
        in.Read(id);
        NetworkInfo(nullptr, "Received identifier %u from master server", id);
        SendEvent(kMasterServerEvent, 3);
        m_RowID = int(id);
        break;
    }
    case kMsgRedirect:
    {
        SystemAddress masterServer, facilitator;
        // Both addresses are read before anything changes, so a cut message leaves the current
        // master server in use.
        if (!in.Read(masterServer) || !in.Read(facilitator))
        {
            NetworkError(nullptr, "Unknown message from master server (%s) %d", sender.c_str(), int(packet.data[0]));
            break;
        }
        // Saved because the member is overwritten below, while the network manager and
        // CloseConnection still need the former address.
        const SystemAddress old = m_MasterServerAddress;
        if (manager)
        {
            manager->SwapFacilitatorID(facilitator);
            manager->SetOldMasterServerAddress(old);
        }
        // Has to change before SendHostUpdate or QueryHostList runs, since both connect to
        // whatever address is stored.
        m_MasterServerAddress = masterServer;
        m_PendingRegister = false;
        m_Registered = false;
        if (manager && manager->IsServer())
        {
            manager->GetPeer()->CloseConnection(old, true, 0, LOW_PRIORITY);
            NetworkInfo(nullptr, "Redirecting master server host updates to %s", masterServer.ToString().c_str());
            NetworkInfo(nullptr, "Changing facilitator location to %s", facilitator.ToString().c_str());
            SendHostUpdate();
        }
        else
        {
            NetworkInfo(nullptr, "Redirecting master server host list queries to %s", masterServer.ToString().c_str());
            NetworkInfo(nullptr, "Changing facilitator location to %s", facilitator.ToString().c_str());
            // The query peer is started for a single connection, so it is shut down to free that
            // place for the new server. The pending flag is cleared too, or QueryHostList would
            // return without asking again.
            m_Peer->Shutdown(200, 0, LOW_PRIORITY);
            m_Peer->DetachPlugin(m_QueryClient);
            m_PendingQuery = false;
            QueryHostList();
        }
        break;
    }
    case kMsgServerMessage:
    {
        int32_t length = 0;
        // The length is the sender's word: it must be positive and held by the packet.
        if (!in.Read(length) || length < 0 || uint64_t(length) * 8 > in.GetNumberOfUnreadBits())
        {
            ErrorString("Malformed message from master server: its length does not match the data.");
            break;
        }
        if (length > 0)
        {
            std::string text(size_t(length), '\0');
            in.Read(&text[0], unsigned(length));
            LogString(Format("Message from master server: %s", text.c_str()).c_str());
        }
        break;
    }
    default:
        NetworkError(nullptr, "Unknown message from master server (%s) %d", sender.c_str(), int(packet.data[0]));
        break;
    }
}

// Closes the query peer and puts the address, names, flags, row id and rate back to their
// constructor values, so settings made by scripts do not carry over if the object is used again.
// m_LastUpdateTime is kept, so the 2 s rule of RegisterHost still counts from the last row sent.
void MasterServerInterface::NetworkOnApplicationQuit()
{
    m_Peer->Shutdown(100, 0, LOW_PRIORITY);
    m_HostList.clear();
    m_MasterServerAddress = SystemAddress(0u, kDefaultMasterServerPort);
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_PendingRegister = false;
    m_PendingQuery = false;
    m_Registered = false;
    m_RowID = -1;
    m_UpdateRate = 10;
    m_DedicatedServer = false;
}

IMPLEMENT_OBJECT_SERIALIZE(MasterServerInterface)
IMPLEMENT_CLASS(MasterServerInterface)
