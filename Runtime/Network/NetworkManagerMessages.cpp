// Packet dispatch by message ID and the engine's own messages 127 to 136:
// registering a client on the server, initialising a client, state updates,
// remove requests for the RPC buffer and a client's departure.
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/Transport/NatPunchthroughClient.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/Transport/MessageIdentifiers.h"
#include "Runtime/Network/Transport/RakPeerInterface.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

// ProcessPacket sorts a received packet by ID, and the handlers work on m_Packet and often on the
// shared m_MessageStream, whose read position one method leaves for the next. A client joins in
// steps: an accepted connection leads to an init request, the server's MsgNewConnection adds a row
// to m_Players and answers, and MsgClientInit turns the peer into a client. Packets relayed by the
// proxy are unwrapped in ProcessRelayWrapper and end in the same handlers, under the client's own
// address. Connection changes are reported to the network views, whose receivers may alter the
// player table meanwhile.
enum { kProtocolVersion = 1 };

static void LogError(const std::string& text)
{
    ErrorString(text.c_str());
}

// The refusals that call this leave the packet unprocessed. The number printed is data[0], so for
// a packet that opens with a timestamp it is ID_TIMESTAMP and not the messageID given to
// ProcessPacket. The packet must hold at least one byte.
void NetworkManager::LogUnhandled()
{
    NetworkError(nullptr, "Unhandled message %d from %s", int(m_Packet->data[0]), m_Packet->systemAddress.ToString().c_str());
}

// Guards the two messages that only a proxy may send, the relay wrapper and the answer to the
// server's init request. It is false on a client, even for packets from the client's own proxy.
bool NetworkManager::IsFromProxy() const
{
    // The proxy's own connection, which this server opened: a client cannot
    // share its address and port.
    return IsServer() && m_UseProxy && m_Packet->systemAddress == m_ProxyAddress && m_Peer->IsConnected(m_ProxyAddress);
}

// The switch goes by messageID as the caller passes it, while the handlers parse the packet again
// from its first byte. That is why they skip the ID byte themselves and why MsgStateUpdate steps
// over a leading timestamp.
void NetworkManager::ProcessPacket(unsigned char messageID)
{
    const std::string sender = m_Packet->systemAddress.ToString();
    switch (messageID)
    {
    case ID_LAYER_PING:
        break;
    case ID_LAYER_RPC:
        // A null result means there is nothing to report. The error text goes in as an argument of
        // "%s" and not as the format itself, so a percent sign inside it is printed and not
        // interpreted.
        if (const char* error = m_Peer->HandleRPCPacket(reinterpret_cast<const char*>(m_Packet->data),
                                                        int(m_Packet->length), m_Packet->systemAddress))
            NetworkError(nullptr, "%s", error);
        break;
    case ID_CONNECTION_ACCEPTED:
        ProcessConnectionAccepted();
        break;
    case ID_CONNECTION_ATTEMPT_FAILED:
        LogError(Format("The connection request to %s failed. Are you sure the server can be connected to?", sender.c_str()));
        // The failed attempts here and below raise the same event on the views. The message ID
        // travels along as the reason, which lets a receiver tell a refused password from a full
        // server.
        SendToAllNetworkViews(kConnectionAttemptFailed, ID_CONNECTION_ATTEMPT_FAILED);
        break;
    case ID_ALREADY_CONNECTED:
        NetworkError(nullptr,
                     "Failed to connect to %s because this system is already connected. This can occur when the network connection is disconnected too quickly for the remote system to receive the disconnect notification, for example when using Network.Disconnect(0).",
                     sender.c_str());
        SendToAllNetworkViews(kConnectionAttemptFailed, ID_ALREADY_CONNECTED);
        break;
    // A connection alone does not make a player. The server merely logs it here; the row in
    // m_Players is added when the client's kMsgRequestInit reaches MsgNewConnection. The tester's
    // address is compared first, so that its connection is taken as a test result even on a peer
    // that is not a server.
    case ID_NEW_INCOMING_CONNECTION:
        if (m_Packet->systemAddress == m_ConnTesterAddress)
        {
            // The address can match while m_ConnTester is null; the connection is then passed over
            // without a log entry.
            if (m_ConnTester)
            {
                m_ConnStatus = 2;
                m_ConnTester->ReportTestSucceeded();
            }
        }
        else if (IsServer())
            NetworkInfo(nullptr, "New connection established (%s)", sender.c_str());
        else
        {
            // A peer that is not a server has no use for incoming connections. It closes this one,
            // and the true argument has the remote side notified, so that it need not wait for a
            // timeout.
            m_Peer->CloseConnection(m_Packet->systemAddress, true, 0, LOW_PRIORITY);
            NetworkError(nullptr, "New incoming connection but not a server.");
        }
        break;
    case ID_NO_FREE_INCOMING_CONNECTIONS:
        ErrorString("The system we attempted to connect to is not accepting new connections.");
        SendToAllNetworkViews(kConnectionAttemptFailed, ID_NO_FREE_INCOMING_CONNECTIONS);
        break;
    case ID_DISCONNECTION_NOTICE:
    case ID_CONNECTION_LOST:
        ProcessDisconnected(messageID);
        break;
    case ID_PUBLIC_KEY_MISMATCH:
        ErrorString("We preset an RSA public key which does not match what the system we connected to is using.");
        SendToAllNetworkViews(kConnectionAttemptFailed, ID_PUBLIC_KEY_MISMATCH);
        break;
    case ID_CONNECTION_BANNED:
        ErrorString("We are banned from the system we attempted to connect to.");
        SendToAllNetworkViews(kConnectionAttemptFailed, ID_CONNECTION_BANNED);
        break;
    case ID_INVALID_PASSWORD:
        if (m_Packet->systemAddress == m_ProxyAddress)
            ErrorString("The proxy server is using a password and has refused our connection because we did not set it correctly.");
        else
            ErrorString("The remote system is using a password and has refused our connection because we did not set the correct password.");
        SendToAllNetworkViews(kConnectionAttemptFailed, ID_INVALID_PASSWORD);
        break;
    case ID_MODIFIED_PACKET:
        ErrorString("A packet has been tampered with in transit.");
        break;
    case ID_PONG:
        LogString(Format("Received pong from %s", sender.c_str()).c_str());
        // The first pong picks the target. The flag is cleared before Connect, so pongs from
        // further targets are logged and start no second attempt. ToString(false) leaves out the
        // port, which is passed as an argument of its own.
        if (m_PingingTargets)
        {
            m_PingingTargets = false;
            Connect(m_Packet->systemAddress.ToString(false), m_Packet->systemAddress.port, m_ServerPassword);
        }
        break;
    case ID_NAT_TARGET_NOT_CONNECTED:
    case ID_NAT_CONNECTION_TO_TARGET_LOST:
    case ID_NAT_PUNCHTHROUGH_FAILED:
    case ID_NAT_PUNCHTHROUGH_SUCCEEDED:
        ProcessNatResult(messageID);
        break;
    case kMsgStateUpdate:
    case kMsgInitialState:
        // The stream starts at the first byte with the ID still unread, because MsgStateUpdate
        // reads the ID itself. A relayed update reaches it in the same state, positioned behind
        // the wrapper's address.
        m_MessageStream = RakNet::BitStream(m_Packet->data, m_Packet->length);
        MsgStateUpdate(m_Packet->systemAddress);
        break;
    case kMsgClientInit:
        MsgClientInit();
        break;
    case kMsgRemoveRPCs:
        MsgRemoveRPCs();
        break;
    case kMsgRequestInit:
        // The unassigned address tells MsgNewConnection that the request came directly, so it
        // takes the client's address from the packet.
        m_MessageStream = RakNet::BitStream(m_Packet->data, m_Packet->length);
        MsgNewConnection(UNASSIGNED_SYSTEM_ADDRESS);
        break;
    case kMsgProxyRelayWrapper:
        ProcessRelayWrapper();
        break;
    case kMsgProxyServerInit:
        ProcessProxyServerInit();
        break;
    default:
        LogUnhandled();
        break;
    }
}

// What an accepted connection means depends on who accepted it, so the special peers are tested
// before the general case. The facilitator leads to a NAT punchthrough or, on a server, to nothing
// further; the proxy leads a server to ask for a relay port; what remains on a client is its
// server or its proxy, which gets the init request.
void NetworkManager::ProcessConnectionAccepted()
{
    const SystemAddress& sender = m_Packet->systemAddress;
    const std::string senderText = sender.ToString();
    if (m_UseNat && sender == m_FacilitatorAddress && !IsServer())
    {
        NetworkInfo(nullptr, "Connected to facilitator at %s\n", senderText.c_str());
        NetworkInfo(nullptr, "Doing NAT punch through to %s using %s\n", m_TargetGUID.ToString().c_str(),
                    m_FacilitatorAddress.ToString().c_str());
        // The client is not connected to its server yet. If the punchthrough succeeds,
        // ProcessNatResult connects to the opened address, and the acceptance of that connection
        // comes back to this method, this time with the server as sender.
        m_NatPunchthrough->OpenNAT(m_TargetGUID, m_FacilitatorAddress);
        return;
    }
    if (sender == m_FacilitatorAddress && IsServer())
    {
        NetworkInfo(nullptr, "Connected to facilitator at %s\n", senderText.c_str());
        return;
    }
    if (sender == m_ProxyAddress && IsServer())
    {
        if (!m_UseProxy)
        {
            ErrorString("Connected to proxy server but proxy support not enabled.");
            return;
        }
        m_MessageStream.Reset();
        m_MessageStream.Write(uint8_t(kMsgProxyServerInit));
        m_MessageStream.Write(int32_t(1));
        if (!m_Peer->Send(&m_MessageStream, HIGH_PRIORITY, RELIABLE_ORDERED, 0, m_ProxyAddress, false))
            ErrorString("Failed to send server init to proxy server.");
        else
        {
            // Set only once the request is on its way: ProcessProxyServerInit refuses an answer
            // while this flag is false.
            m_AwaitingProxyInit = true;
            NetworkInfo(nullptr, "Sending init req. to proxy server at %s", m_ProxyAddress.ToString().c_str());
        }
        return;
    }
    // Only a client is accepted by a server: on a server, anyone else's
    // notice would make them this server's "server", whose view-ID batches
    // it would then take.
    if (IsServer())
    {
        LogUnhandled();
        return;
    }
    m_MessageStream.Reset();
    if (!m_UseProxy)
    {
        m_MessageStream.Write(uint8_t(kMsgRequestInit));
        m_MessageStream.Write(int32_t(kProtocolVersion));
        // MsgClientInit later compares its sender with this address. In the proxied branch the
        // sender is the proxy, so m_ServerAddress is left alone: it still names the target that
        // the proxy needs to know.
        m_ServerAddress = sender;
    }
    else
    {
        // The proxy has to reach the server on the client's behalf, so this form also carries the
        // server's address, its password and the NAT setting. The first number is followed by
        // these fields, and kProtocolVersion comes last, whereas the direct request has it right
        // behind the ID.
        m_MessageStream.Write(uint8_t(kMsgProxiedRequestInit));
        m_MessageStream.Write(int32_t(1));
        m_MessageStream.Write(m_ServerAddress);
        if (!m_ServerPassword.empty())
        {
            // One bit says whether a password follows, and the length goes before the characters
            // so that the reader knows where they end. From this bit on the fields are no longer
            // byte-aligned and must be read in the same order and widths.
            m_MessageStream.Write1();
            m_MessageStream.Write(uint32_t(m_ServerPassword.size()));
            m_MessageStream.Write(m_ServerPassword.data(), unsigned(m_ServerPassword.size()));
        }
        else
            m_MessageStream.Write0();
        m_MessageStream.Write(m_UseNat);
        m_MessageStream.Write(int32_t(kProtocolVersion));
        NetworkInfo(nullptr, "Sending init req. to %s, relayed through proxy", m_ServerAddress.ToString().c_str());
    }
    if (!m_Peer->Send(&m_MessageStream, HIGH_PRIORITY, RELIABLE_ORDERED, 0, sender, false))
        ErrorString("Failed to send client init to server.");
    NetworkInfo(nullptr, "Connected to %s\n", senderText.c_str());
}

// Sorts out whose connection ended before it is treated as a player's or the server's. The order
// matters on a server: a notice from a service peer that fell through to MsgClientDidDisconnect
// would be reported as an unknown client.
void NetworkManager::ProcessDisconnected(unsigned char messageID)
{
    const SystemAddress sender = m_Packet->systemAddress;
    // Addresses of a master server or facilitator that was in use before: losing them calls for no
    // reconnect.
    if (sender == m_OldMasterServerAddress && IsServer())
        return;
    if (sender == m_OldFacilitatorAddress && IsServer())
        return;
    if (sender == m_ConnTesterAddress)
        return;
    if (sender == m_FacilitatorAddress && IsServer())
    {
        // The server tries to get the facilitator back at once, and its players stay registered
        // meanwhile.
        if (ConnectFacilitator())
            LogString("Connection lost to NAT facilitator, reconnecting.\n");
        else
            ErrorString(Format("Failed to reconnect to NAT facilitator at %s\n", m_FacilitatorAddress.ToString().c_str()).c_str());
        return;
    }
    // Tested before IsServer() because the proxy has no row in a server's player table; proxied
    // clients are listed there under their own addresses.
    if (sender == m_ProxyAddress)
    {
        NetworkLog(nullptr, "Lost connection to proxy server at %s", sender.ToString().c_str());
        if (IsClient())
            SendToAllNetworkViews(kDisconnectedFromServer, messageID);
        return;
    }
    if (IsServer())
    {
        NetworkInfo(nullptr, "A client has disconnected from this server. Player ID %d, IP %s",
                    GetIndexFromSystemAddress(sender), sender.ToString().c_str());
        MsgClientDidDisconnect(sender);
        return;
    }
    LogString("The server has disconnected from the client. Most likely the server has shut down.");
    ClientConnectionDisconnected(messageID);
}

// The views are told first, while m_PeerType and m_Players still describe the connection, so a
// receiver can look at both. The state kDisconnected afterwards is what lets MsgClientInit accept
// a new initialisation.
void NetworkManager::ClientConnectionDisconnected(int reason)
{
    SendToAllNetworkViews(kDisconnectedFromServer, reason);
    m_PeerType = kDisconnected;
    m_Players.clear();
}

// A wrapper holds one ID byte, six bytes of client address and then the client's own message from
// byte 7 on. The inner message is handled much like a direct one, except that the address from the
// wrapper stands in for the packet's sender, which is the proxy.
void NetworkManager::ProcessRelayWrapper()
{
    // Only the proxy speaks for its clients: from anyone else a wrapper would
    // let one client act as any other, or invent players.
    if (!IsFromProxy())
    {
        LogUnhandled();
        return;
    }
    m_MessageStream = RakNet::BitStream(m_Packet->data, m_Packet->length);
    m_MessageStream.IgnoreBytes(1);
    SystemAddress client;
    // Eight bytes are the least that can work: 1 for the ID, 6 for the address and 1 for the inner
    // ID, which makes data[7] readable. Read also leaves the stream at the inner ID, where
    // MsgStateUpdate expects it.
    if (!m_MessageStream.Read(client) || m_Packet->length < 8)
    {
        NetworkError(nullptr, "Unhandled relayed message %d from %s", 0, m_Packet->systemAddress.ToString().c_str());
        return;
    }
    unsigned char inner = m_Packet->data[7];
    // A timestamp puts its own ID at byte 7 and eight bytes of time at 8 to 15, so the real ID
    // sits at byte 16. The packet must therefore be at least 17 bytes long; a shorter one yields 0
    // instead of a read past its end.
    if (inner == ID_TIMESTAMP)
        inner = m_Packet->length > 16 ? m_Packet->data[16] : 0;
    switch (inner)
    {
    case ID_LAYER_RPC:
        // This works on the raw bytes and not on the stream. The pointer and the length both move
        // by 7, so a leading timestamp stays part of what the RPC layer receives.
        if (const char* error = m_Peer->HandleRPCPacket(reinterpret_cast<const char*>(m_Packet->data + 7),
                                                        int(m_Packet->length - 7), client))
            NetworkError(nullptr, "Error receiving proxy RPC: %s", error);
        break;
    case ID_DISCONNECTION_NOTICE:
        NetworkInfo(nullptr, "A proxied client has disconnected from this server. Player ID %d, IP %s",
                    GetIndexFromSystemAddress(client), client.ToString().c_str());
        // The proxy stays connected when one of its clients leaves, so the departure arrives as a
        // wrapped notice and is handled under the client's address.
        MsgClientDidDisconnect(client);
        break;
    case kMsgStateUpdate:
    case kMsgInitialState:
        NetworkLog(nullptr, "State update from client %s, through proxy", client.ToString().c_str());
        MsgStateUpdate(client);
        break;
    case kMsgRequestInit:
    {
        // Skips the inner ID and reads the proxy's version. The stream then stands at the client's
        // protocol version, which is where MsgNewConnection starts reading for a relayed client;
        // for a direct one it skips the ID byte itself.
        m_MessageStream.IgnoreBytes(1);
        int32_t proxyVersion = 0;
        m_MessageStream.Read(proxyVersion);
        NetworkLog(nullptr, "Proxy version %d", int(proxyVersion));
        MsgNewConnection(client);
        break;
    }
    default:
        NetworkError(nullptr, "Unhandled relayed message %d from %s", int(inner), m_Packet->systemAddress.ToString().c_str());
        break;
    }
}

void NetworkManager::ProcessProxyServerInit()
{
    // The proxy's answer to our own request, once.
    if (!m_AwaitingProxyInit || !IsFromProxy())
    {
        LogUnhandled();
        return;
    }
    // Cleared before the views are told, so a repeated answer is refused and the server is not
    // announced twice.
    m_AwaitingProxyInit = false;
    RakNet::BitStream message(m_Packet->data, m_Packet->length);
    message.IgnoreBytes(1);
    int32_t version = 0;
    uint16_t port = 0;
    message.Read(version);
    message.Read(port);
    NetworkLog(nullptr, "Proxy version %d", int(version));
    // Port 0 is the proxy's way of saying that it has none to give, and m_RelayPort then keeps its
    // value. Both outcomes raise kServerInitialized; the number tells them apart, -2 for a working
    // relay and -1 for none.
    if (port != 0)
    {
        m_RelayPort = port;
        NetworkLog(nullptr, "Successfully initialized relay service from proxy server. Using port %u.", unsigned(port));
        SendToAllNetworkViews(kServerInitialized, -2);
    }
    else
    {
        NetworkLog(nullptr, "Failed to initialize relay service from proxy server. No available ports reported.");
        SendToAllNetworkViews(kServerInitialized, -1);
    }
}

// Handles the facilitator's reports on a punchthrough. The two sides of an attempt get the same
// message IDs, and a flag behind the ID tells the initiator from the target: the initiator goes on
// to connect or reports the failure to its views, while the target just logs.
void NetworkManager::ProcessNatResult(unsigned char messageID)
{
    RakNet::BitStream message(m_Packet->data, m_Packet->length);
    message.IgnoreBytes(1);
    const std::string sender = m_Packet->systemAddress.ToString();
    switch (messageID)
    {
    case ID_NAT_TARGET_NOT_CONNECTED:
    {
        uint64_t guid = 0;
        message.Read(guid);
        ErrorString(Format("NAT target %s not connected to NAT facilitator %s\n", RakNetGUID(guid).ToString().c_str(),
                           sender.c_str()).c_str());
        SendToAllNetworkViews(kConnectionAttemptFailed, ID_NAT_TARGET_NOT_CONNECTED);
        break;
    }
    case ID_NAT_CONNECTION_TO_TARGET_LOST:
    {
        uint64_t guid = 0;
        message.Read(guid);
        ErrorString(Format("Connection to target %s lost\n", RakNetGUID(guid).ToString().c_str()).c_str());
        SendToAllNetworkViews(kConnectionAttemptFailed, ID_NAT_CONNECTION_TO_TARGET_LOST);
        break;
    }
    case ID_NAT_PUNCHTHROUGH_FAILED:
    {
        bool initiator = false;
        // If the bit is missing or false, this peer counts as the target. It was not trying to
        // connect, so its views hear nothing of the failure.
        if (message.ReadBit(initiator) && initiator)
        {
            ErrorString(Format("Initiating NAT punchthrough attempt to target %s failed\n", m_Packet->guid.ToString().c_str()).c_str());
            SendToAllNetworkViews(kConnectionAttemptFailed, ID_NAT_PUNCHTHROUGH_FAILED);
        }
        else
            ErrorString(Format("Receiving NAT punchthrough attempt from target %s failed\n", m_Packet->guid.ToString().c_str()).c_str());
        break;
    }
    case ID_NAT_PUNCHTHROUGH_SUCCEEDED:
        // The length is checked first because data[1] exists only from two bytes on. A non-zero
        // flag marks the initiator; connecting from that side alone avoids two crossing
        // connections.
        if (m_Packet->length >= 2 && m_Packet->data[1] != 0)
        {
            NetworkInfo(nullptr, "Successfully performed NAT punchthrough to %s\n", sender.c_str());
            // The punched address replaces the earlier one and is stored before connecting, as
            // ConnectPeer and later checks on the sender go by it.
            m_ServerAddress = m_Packet->systemAddress;
            if (!ConnectPeer(m_ServerAddress, m_ServerPassword))
                ErrorString("Failed to connect. This is caused by an incorrect parameters, internal error or too many existing connections.");
        }
        else
            NetworkInfo(nullptr, "Successfully accepted NAT punchthrough connection from %s\n", sender.c_str());
        break;
    default:
        break;
    }
}

// Registers one client and answers it. On entry m_MessageStream holds the request, at its first
// byte for a direct client and at the protocol version for a relayed one; the same stream is then
// reset and reused for the answer.
void NetworkManager::MsgNewConnection(const SystemAddress& relayedClient)
{
    const bool relayed = relayedClient != UNASSIGNED_SYSTEM_ADDRESS;
    const SystemAddress clientAddress = relayed ? relayedClient : m_Packet->systemAddress;
    // Only a server registers players, and each address once.
    if (!IsServer())
    {
        NetworkError(nullptr, "Ignored an initialization request from %s: this peer is not a server.",
                     clientAddress.ToString().c_str());
        return;
    }
    if (GetPlayerEntry(clientAddress) != nullptr)
    {
        NetworkError(nullptr, "Ignored a second initialization request from %s: the player is already registered.",
                     clientAddress.ToString().c_str());
        return;
    }
    // Counted up only after both refusals, so an ignored request uses up no ID. IDs rise and are
    // not handed out again on a departure here, which lets MsgClientDidDisconnect find a row by
    // its player ID.
    const int player = ++m_HighestPlayerID;
    if (!relayed)
        m_MessageStream.IgnoreBytes(1);
    int32_t version = 0;
    m_MessageStream.Read(version);
    // The version is logged and takes no part in deciding whether the client is registered.
    NetworkLog(nullptr, "Network protocol version %d connected", int(version));
    m_MessageStream.Reset();

    PlayerTable row;
    row.playerIndex = player;
    // Unlike the player ID, this index is given back when the client leaves, through
    // m_UsedInitIndices in MsgClientDidDisconnect.
    row.initIndex = GetValidInitIndex();
    // All 32 group bits are set, so a new player starts with sending and receiving enabled for
    // every group.
    row.mayReceiveGroups = 0xFFFFFFFFu;
    row.maySendGroups = 0xFFFFFFFFu;
    row.isDisconnected = false;
    row.guid = m_Packet->guid.ToString();
    if (relayed)
    {
        row.playerAddress = relayedClient;
        row.relayed = true;
        NetworkInfo(nullptr, "Registering new proxied client %s", relayedClient.ToString().c_str());
        // The prefix and the client's address go in front of the message, since the answer is sent
        // to the proxy, which needs to know whom it is for.
        m_MessageStream.Write(uint8_t(kMsgProxyRelayPrefix));
        m_MessageStream.Write(relayedClient);
    }
    else
    {
        row.playerAddress = m_Packet->systemAddress;
        row.relayed = false;
    }
    m_Players.push_back(row);

    const int batchSize = m_ViewIDAllocator.GetBatchSize();
    const int minimum = std::clamp(m_MinimumAllocatableViewIDs, 1, kMaxMinimumAllocatableViewIDs);
    // Rounds up to whole batches. With batches of 50, a minimum of 100 gives 99 / 50 + 1 = 2 and a
    // minimum of 101 gives 100 / 50 + 1 = 3. The clamp keeps the minimum at 1 or more, so a
    // positive batch size yields at least one batch, and a size of 0 yields none instead of a
    // division by zero.
    const int batches = batchSize > 0 ? (minimum - 1) / batchSize + 1 : 0;
    // MsgClientInit reads these fields in the same order and widths: version, the server's player
    // ID, the client's player ID, batch size, batch count and then the batches. A change here
    // needs the same change there.
    m_MessageStream.Write(uint8_t(kMsgClientInit));
    m_MessageStream.Write(int32_t(1));
    m_MessageStream.Write(int32_t(m_PlayerID));
    m_MessageStream.Write(int32_t(player));
    m_MessageStream.Write(uint32_t(batchSize));
    m_MessageStream.Write(uint32_t(batches));
    for (int i = 0; i < batches; ++i)
        m_MessageStream.Write(uint32_t(m_ViewIDAllocator.AllocateBatch(player)));
    NetworkLog(nullptr, "Allocated %d batches of size %d for player %d", batches, batchSize, player);

    // m_Packet->systemAddress is the proxy for a relayed client and the client itself otherwise,
    // so one call serves both.
    if (m_Peer->Send(&m_MessageStream, HIGH_PRIORITY, RELIABLE_ORDERED, 0, m_Packet->systemAddress, false))
        NetworkInfo(nullptr, "Sent initalization to player %d", player);
    else
        ErrorString("Failed to send initialization message to new client");
    // The buffered calls follow the initialisation on the same ordered channel, so the client has
    // its player ID and view IDs before they arrive. This also comes before the views are told,
    // because a receiver could change m_Players and back() would then be another row.
    SendRPCBuffer(m_Players.back());
    SendToAllNetworkViews(kPlayerConnected, player);
}

// Completes the join on the client. The checks come before any member other than the stream is
// changed, so a refused message leaves the player ID, the allocator and the player table as they
// were.
void NetworkManager::MsgClientInit()
{
    const SystemAddress sender = m_Packet->systemAddress;
    // Only a connecting client takes its initialisation, and only from its server.
    const SystemAddress expected = m_UseProxy ? m_ProxyAddress : m_ServerAddress;
    // The state must still be kDisconnected, so a second initialisation is refused once the first
    // has made this peer a client.
    if (m_PeerType != kDisconnected || sender != expected)
    {
        NetworkError(nullptr, "Ignored a client initialization from %s: %s", sender.ToString().c_str(),
                     m_PeerType == kServer ? "this peer is a server." : "it is not the server being connected to.");
        return;
    }
    m_MessageStream = RakNet::BitStream(m_Packet->data, m_Packet->length);
    m_MessageStream.IgnoreBytes(1);
    int32_t version = 0, serverPlayer = 0, ownPlayer = m_PlayerID;
    uint32_t batchSize = 0, batches = 0;
    m_MessageStream.Read(version);
    m_MessageStream.Read(serverPlayer);
    m_MessageStream.Read(ownPlayer);
    m_MessageStream.Read(batchSize);
    m_MessageStream.Read(batches);
    // Each batch takes 32 bits, so the count must fit what is left of the message. The product is
    // formed in 64 bits: in 32 bits, 0x08000000 batches times 32 would wrap to 0 and pass.
    if (uint64_t(batches) * 32u > m_MessageStream.GetNumberOfUnreadBits())
    {
        NetworkError(nullptr, "Ignored a client initialization from %s: it names %u view ID batches but holds fewer.",
                     sender.ToString().c_str(), batches);
        return;
    }
    m_PlayerID = ownPlayer;
    // The allocator is emptied and given both player IDs before the batches are fed to it, so that
    // no IDs from an earlier connection remain.
    m_ViewIDAllocator.Clear(int(batchSize), m_MinimumAllocatableViewIDs, serverPlayer, m_PlayerID);
    for (uint32_t i = 0; i < batches; ++i)
    {
        uint32_t batch = 0;
        m_MessageStream.Read(batch);
        m_ViewIDAllocator.FeedAvailableBatchOnClient(batch);
    }
    // A client's table gets a row for the server, so lookups by sender, such as the one in
    // MsgStateUpdate, work on both sides.
    PlayerTable row;
    row.playerIndex = serverPlayer;
    row.initIndex = 0;
    row.playerAddress = sender;
    m_Players.push_back(row);
    m_PeerType = kClient;
    m_SendingEnabled = 0xFFFFFFFFu;
    // The row above carries the proxy's address, so m_ServerAddress has to name it as well, or
    // later lookups and sends by that address would miss the row. The real server address was
    // needed up to the init request.
    if (m_UseProxy)
        m_ServerAddress = m_ProxyAddress;
    SendToAllNetworkViews(kConnectedToServer);
    NetworkInfo(nullptr, "Set player ID to %d\n", m_PlayerID);
}

// Expects m_MessageStream to stand at the update's ID or at a timestamp in front of it. The sender
// is passed in because a relayed packet comes from the proxy. What passes the checks is handed to
// the view with the stream at the first byte of state.
void NetworkManager::MsgStateUpdate(const SystemAddress& sender)
{
    uint8_t id = 0;
    m_MessageStream.Read(id);
    NetworkMessageInfo info;
    info.timestamp = -1.0;
    if (id == ID_TIMESTAMP)
    {
        uint64_t time = 0;
        // The time arrives in milliseconds and is kept in seconds, so 2500 becomes 2.5. An update
        // without a timestamp keeps -1.0.
        if (m_MessageStream.Read(time))
            info.timestamp = double(time) / 1000.0;
        m_MessageStream.Read(id);
    }
    NetworkViewID viewID;
    viewID.Read(m_MessageStream);
    info.viewID = viewID;
    info.sender = GetIndexFromSystemAddress(sender);
    NetworkView* view = ViewIDToNetworkView(viewID);
    if (view == nullptr)
    {
        NetworkWarning(nullptr, "Received state update for view id' %s' but the NetworkView doesn't exist",
                       viewID.ToString().c_str());
        return;
    }
    const PlayerTable* row = GetPlayerEntry(sender);
    // The remainder keeps the shift below 32, where it is defined, and folds higher groups onto
    // the same bits: group 33 is governed by bit 1. A sender without a row is turned away here
    // too, which makes row usable below.
    if (row == nullptr || (row->mayReceiveGroups & (1u << (view->GetGroup() % 32u))) == 0)
    {
        NetworkInfo(view, "Received state update for view '%s' and ignored it because the channel %d is disabled.\n",
                    viewID.ToString().c_str(), int(view->GetGroup()));
        return;
    }
    if (IsServer())
    {
        // A client moves only what it owns: the views from its own batches.
        // Scene views and the server's own belong to the server, which never
        // sends itself state.
        const int owner = m_ViewIDAllocator.FindOwner(viewID);
        if (owner != row->playerIndex)
        {
            NetworkError(view, "State update for view '%s' from player %d was ignored: the view belongs to player %d.",
                         viewID.ToString().c_str(), row->playerIndex, owner);
            return;
        }
        // Reached only by updates from the view's owner, so a refused update marks no ID as in
        // use.
        m_ViewIDAllocator.NoteInUse(viewID);
    }
    else if (IsClient())
    {
        if (view->GetOwnerAddress().binaryAddress != 0)
        {
            NetworkError(view, "State update for an object this players owns has been received. Packet was ignored.");
            return;
        }
        const SystemAddress server = m_UseProxy ? m_ProxyAddress : m_ServerAddress;
        // The packet's own address is compared here, not the sender argument: a client accepts
        // state from its server or, when proxied, from the proxy.
        if (m_Packet->systemAddress != server)
        {
            NetworkError(view, "State update was received from someone else than the server. Packet was ignored. Sender was %s",
                         m_Packet->systemAddress.ToString().c_str());
            return;
        }
    }
    view->Unpack(m_MessageStream, info, id);
}

// Reads what RemoveRPCs writes on a client: player, view ID and group mask. The mask starts at 0,
// which matches no group in MatchesFilter. On a server the requester is identified by the packet's
// address, not by the player named in the message, which may be someone else.
void NetworkManager::MsgRemoveRPCs()
{
    m_MessageStream = RakNet::BitStream(m_Packet->data, m_Packet->length);
    m_MessageStream.IgnoreBytes(1);
    int32_t player = -1;
    NetworkViewID viewID;
    uint32_t groupMask = 0;
    m_MessageStream.Read(player);
    viewID.Read(m_MessageStream);
    m_MessageStream.Read(groupMask);
    if (IsServer())
        RemoveRPCsFromClient(GetIndexFromSystemAddress(m_Packet->systemAddress), player, viewID, groupMask);
    else
        RemoveRPCs(player, viewID, groupMask);
}

void NetworkManager::MsgClientDidDisconnect()
{
    MsgClientDidDisconnect(m_Packet->systemAddress);
}

void NetworkManager::MsgClientDidDisconnect(const SystemAddress& client)
{
    for (size_t i = 0; i < m_Players.size(); ++i)
    {
        PlayerTable& row = m_Players[i];
        // A row with player index -1 stands for no player and is passed over.
        if (row.playerAddress != client || row.playerIndex == -1)
            continue;
        // The row stays in the table while the views are told, so receivers can still look the
        // player up, but BroadcastRPC skips it from here on. The player ID is copied first, since
        // the reference may be stale after the call.
        row.isDisconnected = true;
        const int player = row.playerIndex;
        SendToAllNetworkViews(kPlayerDisconnected, player);
        // A receiver may have changed the table: find the row again.
        for (size_t j = 0; j < m_Players.size(); ++j)
        {
            if (m_Players[j].playerIndex != player)
                continue;
            const int initIndex = m_Players[j].initIndex;
            // The index is checked against the table's size before its slot is freed. If a
            // receiver already removed the row, the loop finds nothing and the method ends
            // quietly.
            if (initIndex >= 0 && size_t(initIndex) < m_UsedInitIndices.size())
                m_UsedInitIndices[size_t(initIndex)] = false;
            m_Players.erase(m_Players.begin() + long(j));
            break;
        }
        return;
    }
    ErrorString("A client which was not in the connected player list disconnected. ???");
}
