// Routing of remote procedure calls (to the server, to all clients, to one
// player, through the relay proxy), the server's relay of client calls, and
// the buffer of calls that players joining later also receive.
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/Transport/RakPeerInterface.h"
#include "Runtime/Utilities/LogAssert.h"

// A call leaves by one of three routes: straight to an address, from the server through the proxy
// with the player's address attached, or from a client through the proxy to its server. PerformRPC
// and PeformRPCRelayAll broadcast on the server and, if the mode has bit 4, store a copy with
// AddRPC, which SendRPCBuffer replays to a new player. m_RPCBuffer owns the copied streams, and
// m_RPCBufferUsage counts them per sender, so adding and removing must keep both in step. The
// sends are reliable and share one ordered channel, which preserves the order of calls.
static RakNet::BitStream* CopyWholeBytes(const RakNet::BitStream& parameters)
{
    return new RakNet::BitStream(parameters.GetData(), parameters.GetNumberOfBytesUsed());
}

void NetworkManager::RegisterRPC(const char* name, void (*handler)(RPCParameters*))
{
    m_Peer->RegisterAsRemoteProcedureCall(name, handler);
}

// Picks the route for one player on the server. A relayed player is reached at the proxy's
// address, with the prefix and the player's own address telling the proxy where to deliver. Group
// masks and isDisconnected are not looked at here; that is left to the caller.
bool NetworkManager::SendRPCTo(const char* name, const RakNet::BitStream* parameters, PacketPriority priority,
                               const PlayerTable& row, const RakNetTime* timestamp)
{
    if (row.relayed)
        return m_Peer->RPC(name, parameters, priority, RELIABLE_ORDERED, 0, m_ProxyAddress, false, timestamp,
                           UNASSIGNED_NETWORK_ID, nullptr, kMsgProxyRelayPrefix, row.playerAddress);
    return m_Peer->RPC(name, parameters, priority, RELIABLE_ORDERED, 0, row.playerAddress, false, timestamp,
                       UNASSIGNED_NETWORK_ID, nullptr);
}

// Starts a call on this peer. A server sends it to its players itself, while a client hands it to
// the server without passing the mode on. A peer that is neither does nothing.
void NetworkManager::PerformRPC(const std::string& name, int mode, RakNet::BitStream& parameters,
                                const NetworkViewID& viewID, uint32_t group)
{
    const RakNetTime timestamp = GetTimestamp();
    if (IsServer())
    {
        // The unassigned address excludes nobody, since the server's own call has no player to
        // leave out.
        BroadcastRPC(name.c_str(), &parameters, HIGH_PRIORITY, UNASSIGNED_SYSTEM_ADDRESS, &timestamp, group);
        NetworkInfo(nullptr, "Sent RPC call '%s' to all connected clients\n", name.c_str());
        // Stored under the server's own player ID, so its calls count against a share of their
        // own.
        if (mode & 4)
            AddRPC(name, m_PlayerID, viewID, group, parameters);
        return;
    }
    if (!IsClient())
        return;
    if (m_UseProxy && MaySendToPlayer(m_ServerAddress, int(group)))
    {
        NetworkLog(nullptr, "Performing proxied RPC '%s' to server %s", name.c_str(), m_ServerAddress.ToString().c_str());
        if (!m_Peer->RPC(name.c_str(), &parameters, HIGH_PRIORITY, RELIABLE_ORDERED, 0, m_ProxyAddress, false,
                         &timestamp, UNASSIGNED_NETWORK_ID, nullptr, kMsgProxiedClientMessage, UNASSIGNED_SYSTEM_ADDRESS))
            NetworkError(nullptr, "Couldn't send proxied RPC function '%s' to proxy server\n", name.c_str());
        return;
    }
    if (!m_Peer->RPC(name.c_str(), &parameters, HIGH_PRIORITY, RELIABLE_ORDERED, 0, m_ServerAddress, false, &timestamp,
                     UNASSIGNED_NETWORK_ID, nullptr))
        NetworkError(nullptr, "Couldn't send RPC function '%s' to server\n", name.c_str());
}

void NetworkManager::BroadcastRPC(const char* name, const RakNet::BitStream* parameters, PacketPriority priority,
                                  const SystemAddress& exclude, const RakNetTime* timestamp, uint32_t group)
{
    // A copy: a receiver of a failed send's log must not change the walk.
    const PlayerAddresses rows = m_Players;
    for (const PlayerTable& row : rows)
    {
        // For a relayed call this is the player who made it, so it does not get its own call back.
        if (row.playerAddress == exclude)
            continue;
        if (!MaySendToPlayer(row.playerAddress, int(group)))
            continue;
        // The row of a leaving player stays in the table while the views hear of the departure;
        // calls made during that time pass it over.
        if (row.isDisconnected)
            continue;
        if (!SendRPCTo(name, parameters, priority, row, timestamp))
        {
            if (row.relayed)
                NetworkError(nullptr, "Couldn't send RPC function '%s' through proxy\n", name);
            else
                NetworkError(nullptr, "Couldn't send RPC function '%s'\n", name);
        }
    }
}

void NetworkManager::PerformRPCSpecificTarget(const char* name, const PlayerTable& player, RakNet::BitStream& parameters,
                                              uint32_t group)
{
    const RakNetTime timestamp = GetTimestamp();
    // The caller's row may be an old copy, so only its address is used and the current row
    // supplies the group mask and the route.
    const PlayerTable* row = GetPlayerEntry(player.playerAddress);
    if (row == nullptr)
    {
        NetworkInfo(nullptr, "NetworkPlayer instance not found for address %s, probably not connected",
                    player.playerAddress.ToString().c_str());
        return;
    }
    // A closed group drops the call without a log entry. The group is taken modulo 32, so group 35
    // is governed by bit 3.
    if ((row->maySendGroups & (1u << (group % 32u))) == 0)
        return;
    bool sent;
    if (IsServer() && row->relayed)
    {
        NetworkLog(nullptr, "Server sending specific target RPC '%s' to %s", name, row->playerAddress.ToString().c_str());
        sent = m_Peer->RPC(name, &parameters, HIGH_PRIORITY, RELIABLE_ORDERED, 0, m_ProxyAddress, false, &timestamp,
                           UNASSIGNED_NETWORK_ID, nullptr, kMsgProxyRelayPrefix, row->playerAddress);
    }
    else if (IsClient() && m_UseProxy)
    {
        NetworkLog(nullptr, "Client sending specific target RPC '%s' to %s", name, row->playerAddress.ToString().c_str());
        sent = m_Peer->RPC(name, &parameters, HIGH_PRIORITY, RELIABLE_ORDERED, 0, m_ProxyAddress, false, &timestamp,
                           UNASSIGNED_NETWORK_ID, nullptr, kMsgProxiedClientMessage, UNASSIGNED_SYSTEM_ADDRESS);
    }
    else
        sent = m_Peer->RPC(name, &parameters, HIGH_PRIORITY, RELIABLE_ORDERED, 0, row->playerAddress, false, &timestamp,
                           UNASSIGNED_NETWORK_ID, nullptr);
    if (!sent)
        NetworkError(nullptr, "Couldn't send RPC function '%s'\n", name);
}

// The low two bits of mode choose the audience and bit 4 asks for buffering. Mode 6 is 4 + 2: it
// goes to everyone but the sender and is buffered. Mode 4 has audience 0 and is buffered without a
// broadcast. The timestamp is handed on as given, so receivers see the time of the original call.
void NetworkManager::PeformRPCRelayAll(const char* name, int mode, const NetworkViewID& viewID, uint32_t group,
                                       RakNetTime timestamp, const SystemAddress& sender, RakNet::BitStream& parameters)
{
    NetworkLog(nullptr, "Relay RPC - name: %s - mode %d - sender %s", name, mode & 3, sender.ToString().c_str());
    if (!IsServer())
        return;
    const int audience = mode & 3;
    if (audience == 1 || audience == 2)
        BroadcastRPC(name, &parameters, HIGH_PRIORITY, sender, &timestamp, group);
    // Stored under the calling player and not the server, which charges the right share and lets
    // that player remove it later through RemoveRPCsFromClient.
    if (mode & 4)
        AddRPC(name, GetIndexFromSystemAddress(sender), viewID, group, parameters);
}

void NetworkManager::PerformRPCRelaySpecific(const char* name, RakNet::BitStream& parameters, int player)
{
    const RakNetTime timestamp = GetTimestamp();
    // The target may have left while the call was on its way, so a missing row is reported and the
    // call dropped.
    const PlayerTable* row = GetPlayerEntry(player);
    if (row == nullptr)
    {
        NetworkError(nullptr, "Couldn't relay RPC call '%s' because the player %d is not connected", name, player);
        return;
    }
    if (row->relayed)
        NetworkLog(nullptr, "Server sending proxied relay specific target RPC '%s' to %s", name,
                   row->playerAddress.ToString().c_str());
    if (!SendRPCTo(name, &parameters, HIGH_PRIORITY, *row, &timestamp))
        NetworkError(nullptr, "Couldn't relay RPC call '%s'", name);
}

// AddRPC and ForgetBufferedRPC must arrive at the same figure, or the running total would drift.
// They do, because the copy is made in whole bytes: 13 bits of parameters count as 2 bytes before
// the copy and as 2 after it, so a call named "Fire" counts 6 both times.
static size_t BufferedBytes(const std::string& name, size_t parameterBytes)
{
    return name.size() + parameterBytes;
}

void NetworkManager::AddRPC(const std::string& name, int sender, const NetworkViewID& viewID, uint32_t group,
                            RakNet::BitStream& parameters)
{
    // The buffer lives until the server disconnects: each player's share is
    // bounded, so that no client can grow the host without end.
    BufferUsage& usage = m_RPCBufferUsage[sender];
    const size_t bytes = BufferedBytes(name, parameters.GetNumberOfBytesUsed());
    // The byte limit itself may be reached: with a limit of 1000 and 900 in use, a call of 100
    // bytes fits and one of 101 does not. A refused call has already gone to the connected players
    // where its mode asked for that; it is the later joiners who will not receive it.
    if (usage.calls >= m_RPCBufferCallLimit || usage.bytes + bytes > m_RPCBufferByteLimit)
    {
        if (!usage.refusalLogged)
            NetworkError(nullptr, "RPC '%s' of player %d was not buffered: the player's buffered calls reached the limit of %d calls or %zu bytes.",
                         name.c_str(), sender, m_RPCBufferCallLimit, m_RPCBufferByteLimit);
        usage.refusalLogged = true; // once, until the player's share shrinks
        return;
    }
    BufferedRPC rpc;
    rpc.name = name;
    rpc.viewID = viewID;
    rpc.sender = sender;
    rpc.group = group;
    // The caller keeps its own stream. The buffer entry owns this copy until RemoveRPCs deletes
    // it.
    rpc.stream = CopyWholeBytes(parameters);
    m_RPCBuffer.push_back(rpc);
    usage.calls += 1;
    usage.bytes += bytes;
    NetworkInfo(nullptr, "Added RPC '%s' to buffer.", name.c_str());
}

// Takes one call off its sender's share. It reads the size of the stream, so it has to run before
// the stream is deleted.
void NetworkManager::ForgetBufferedRPC(const BufferedRPC& rpc)
{
    std::map<int, BufferUsage>::iterator usage = m_RPCBufferUsage.find(rpc.sender);
    if (usage == m_RPCBufferUsage.end())
        return;
    usage->second.calls -= 1;
    usage->second.bytes -= BufferedBytes(rpc.name, rpc.stream->GetNumberOfBytesUsed());
    // There is room again, so the next refusal is worth a new log entry.
    usage->second.refusalLogged = false;
    if (usage->second.calls <= 0)
        m_RPCBufferUsage.erase(usage);
}

// Replays the buffer in the order in which the calls were added. They carry the time of this
// sending, not of the original call, and a failed send does not stop the rest.
void NetworkManager::SendRPCBuffer(const PlayerTable& player)
{
    const RakNetTime timestamp = GetTimestamp();
    for (const BufferedRPC& rpc : m_RPCBuffer)
    {
        if (!SendRPCTo(rpc.name.c_str(), rpc.stream, HIGH_PRIORITY, player, &timestamp))
            ErrorString(player.relayed ? "Couldn't send buffered RPCs to proxied client" : "Couldn't send buffered RPCs to client");
    }
}

// The three conditions must hold together. A default view ID matches any view and player -1 any
// sender, but the mask has no such wildcard value: 5 (binary 101) selects groups 0 and 2 as well
// as 32 and 34, which share their bits.
static bool MatchesFilter(const BufferedRPC& rpc, int player, const NetworkViewID& viewID, uint32_t groupMask)
{
    if ((groupMask & (1u << (rpc.group % 32u))) == 0)
        return false;
    if (!(rpc.viewID == viewID || viewID == NetworkViewID()))
        return false;
    return player == -1 || rpc.sender == player;
}

void NetworkManager::RemoveRPCs(int player, const NetworkViewID& viewID, uint32_t groupMask)
{
    // The buffer is kept by the server, so a client sends the request there. The order of the
    // fields is the one in which MsgRemoveRPCs reads them.
    if (IsClient())
    {
        m_MessageStream.Reset();
        m_MessageStream.Write(uint8_t(kMsgRemoveRPCs));
        m_MessageStream.Write(int32_t(player));
        viewID.Write(m_MessageStream);
        m_MessageStream.Write(groupMask);
        if (!m_Peer->Send(&m_MessageStream, HIGH_PRIORITY, RELIABLE_ORDERED, 0, m_ServerAddress, false))
            NetworkError(nullptr, "Failed to send remove RPCs command to network");
        else
            NetworkInfo(nullptr, "Sent remove RPCs player command to server");
        return;
    }
    int removed = 0;
    for (std::list<BufferedRPC>::iterator it = m_RPCBuffer.begin(); it != m_RPCBuffer.end();)
    {
        if (!MatchesFilter(*it, player, viewID, groupMask))
        {
            ++it;
            continue;
        }
        NetworkInfo(nullptr, "RPC %s with %s, player ID %d and group %d, removed from RPC buffer.", it->name.c_str(),
                    it->viewID.ToString().c_str(), it->sender, int(it->group));
        // The share is corrected while the entry and its stream still exist; then the stream is
        // deleted and the entry erased. erase returns the next entry, which is why the loop header
        // has no increment.
        ForgetBufferedRPC(*it);
        delete it->stream;
        it = m_RPCBuffer.erase(it);
        ++removed;
    }
    NetworkInfo(nullptr, "%d RPC function were removed with RemoveRPC", removed);
}

void NetworkManager::RemoveRPCsFromClient(int requestingPlayer, int player, const NetworkViewID& viewID,
                                          uint32_t groupMask)
{
    // A client may only trim what it buffered itself.
    if (requestingPlayer < 0 || (player != -1 && player != requestingPlayer))
    {
        NetworkError(nullptr, "Ignored a request to remove buffered RPCs of player %d from player %d: a client may only remove its own.",
                     player, requestingPlayer);
        return;
    }
    // The requester's ID replaces the one asked for, which narrows the wildcard: player 3 asking
    // for -1 removes its own calls, and asking for 5 is refused above.
    RemoveRPCs(requestingPlayer, viewID, groupMask);
}
