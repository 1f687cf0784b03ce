// The project's own multiplayer services, over the engine's peer layer, for
// tests on this machine: a NAT facilitator, a relay proxy, a connection
// tester and a master server. One process runs one service:
//
//   network_services <facilitator|proxy|tester|master> [--port N] [options]
//
// It prints "READY <port>" once listening and ends by itself after
// --lifetime-ms (default 60000), so a test that dies leaves nothing behind.
// Options: facilitator --drop-target; proxy --password P, --no-ports;
// tester --nat-type N, --refuse; master --malformed-row, --bad-ip,
// --message TEXT, --negative-message, --redirect PORT:FACILITATORPORT,
// --absurd-table, --huge-numbers.

#include "Runtime/Network/Transport/LightweightDatabase.h"
#include "Runtime/Network/Transport/MessageIdentifiers.h"
#include "Runtime/Network/Transport/NatPunchthroughProtocol.h"
#include "Runtime/Network/Transport/RakPeerInterface.h"
#include "Runtime/Network/Transport/StringCompressor.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
// Settings for all four services in one struct. ParseOptions fills it once, and the handlers only
// read it.
struct Options
{
    std::string service;
    // READY reports the port the peer says it bound, not this value, so a test should take the
    // port from that line.
    int port = 0;
    int lifetimeMs = 60000;
    bool dropTarget = false;
    std::string password;
    bool noPorts = false;
    int natType = 0;
    bool refuse = false;
    bool malformedRow = false;
    bool badIP = false;
    std::string message;
    bool negativeMessage = false;
    // Zero means no redirect at all; SendRedirect tests this port only, not the facilitator one.
    int redirectPort = 0;
    int redirectFacilitatorPort = 0;
    bool absurdTable = false;
    bool hugeNumbers = false; // a host whose counts and port no int holds
};

SystemAddress Loopback(int port)
{
    SystemAddress address(0u, uint16_t(port));
    address.SetBinaryAddress("127.0.0.1");
    return address;
}

// Sends to one address, not as a broadcast. Everything sent here shares ordering channel 0, so two
// messages to the same receiver arrive in the order they were sent.
void Send(RakPeerInterface& peer, const RakNet::BitStream& stream, const SystemAddress& to)
{
    peer.Send(&stream, HIGH_PRIORITY, RELIABLE_ORDERED, 0, to, false);
}

// ---- facilitator

void Facilitator(RakPeerInterface& peer, Packet& packet, const Options& options)
{
    // Nine bytes are the message id and the 8-byte guid of the wanted peer. Anything shorter or of
    // another kind is ignored without an answer.
    if (packet.data[0] != kNatMsgOpenRequest || packet.length < 9)
        return;
    RakNet::BitStream in(packet.data, packet.length);
    in.IgnoreBytes(1);
    uint64_t target = 0;
    in.Read(target);
    // The lookup covers peers connected to this facilitator, so both sides must have connected
    // before one asks for the other. The failure answer repeats the guid to tell the initiator
    // which request it belongs to.
    const SystemAddress targetAddress = peer.GetSystemAddressFromGuid(RakNetGUID(target));
    if (targetAddress == UNASSIGNED_SYSTEM_ADDRESS)
    {
        RakNet::BitStream answer;
        answer.Write(uint8_t(kNatMsgTargetNotConnected));
        answer.Write(target);
        Send(peer, answer, packet.systemAddress);
        return;
    }
    const uint16_t delay = 100;
    // Both sides get the same layout: the other peer's guid, its address as seen from here, a byte
    // that is 1 for the initiator and 0 for the target, and the same delay.
    RakNet::BitStream toInitiator;
    toInitiator.Write(uint8_t(kNatMsgConnectAt));
    toInitiator.Write(target);
    toInitiator.Write(targetAddress);
    toInitiator.Write(uint8_t(1));
    toInitiator.Write(delay);
    Send(peer, toInitiator, packet.systemAddress);
    // Told to drop the target: it is sent towards nowhere and its attempt fails.
    RakNet::BitStream toTarget;
    toTarget.Write(uint8_t(kNatMsgConnectAt));
    toTarget.Write(uint64_t(packet.guid.g));
    // Only the target's copy is altered; the initiator has already been sent the real address.
    toTarget.Write(options.dropTarget ? Loopback(1) : packet.systemAddress);
    toTarget.Write(uint8_t(0));
    toTarget.Write(delay);
    Send(peer, toTarget, targetAddress);
}

// ---- relay proxy

struct ProxyState
{
    // Keyed by client address. Request 132 adds or overwrites the entry, 133 looks it up, and the
    // loss of the client removes it.
    std::map<SystemAddress, SystemAddress> serverOfClient;
    uint16_t nextRelayPort = 40000;
};

void Proxy(RakPeerInterface& peer, Packet& packet, const Options& options, ProxyState& state)
{
    // The reader starts behind the id byte. Cases 132 and 134 parse from it, while 133 forwards
    // the raw bytes of the packet instead.
    RakNet::BitStream in(packet.data, packet.length);
    in.IgnoreBytes(1);
    const SystemAddress from = packet.systemAddress;
    switch (packet.data[0])
    {
    case 136: // a server asks for a relay port
    {
        RakNet::BitStream answer;
        answer.Write(uint8_t(136));
        answer.Write(int32_t(1));
        // The first server gets 40000, the next 40001. With --no-ports the answer carries 0 and
        // the counter stays where it is.
        answer.Write(uint16_t(options.noPorts ? 0 : state.nextRelayPort++));
        Send(peer, answer, from);
        break;
    }
    case 132: // a client asks to reach a server
    {
        int32_t version = 0;
        SystemAddress server;
        // The version is read to reach the address behind it; its value decides nothing here.
        // Without a readable address no entry is made and no server is told.
        in.Read(version);
        if (!in.Read(server))
            break;
        state.serverOfClient[from] = server;
        RakNet::BitStream wrapped;
        // The envelope for a server is 135, the client's address, then a complete inner message
        // with its own id, here 131. Cases 133 and the disconnect below build the same envelope,
        // so the server can tell its clients apart although all of them arrive from the proxy.
        wrapped.Write(uint8_t(135));
        wrapped.Write(from);
        wrapped.Write(uint8_t(131));
        wrapped.Write(int32_t(1)); // proxy version
        wrapped.Write(int32_t(1)); // protocol version
        Send(peer, wrapped, server);
        break;
    }
    case 133: // a client's message for its server
    {
        // A client has to send 132 first; without an entry there is no server to forward to, and
        // the message is dropped.
        auto found = state.serverOfClient.find(from);
        if (found == state.serverOfClient.end())
            break;
        RakNet::BitStream wrapped;
        wrapped.Write(uint8_t(135));
        wrapped.Write(from);
        // Strips the id 133 and passes the rest on unchanged, so a 10-byte packet adds 9 bytes
        // behind the envelope.
        wrapped.Write(reinterpret_cast<const char*>(packet.data + 1), packet.length - 1);
        Send(peer, wrapped, found->second);
        break;
    }
    case 134: // a server's message for one of its clients
    {
        SystemAddress destination;
        // The payload starts at offset 7, behind the id byte and the address. A packet of 7 bytes
        // has no payload and is dropped; one of 12 forwards 5.
        if (!in.Read(destination) || packet.length <= 7)
            break;
        // Sent without an envelope, unlike the way to the server: the client sees the server's
        // message as if the proxy had sent it.
        peer.Send(reinterpret_cast<const char*>(packet.data + 7), int(packet.length - 7), HIGH_PRIORITY,
                  RELIABLE_ORDERED, 0, destination, false);
        break;
    }
    case ID_DISCONNECTION_NOTICE:
    case ID_CONNECTION_LOST:
    {
        // A client that leaves and one that times out look the same to the server: both become a
        // wrapped disconnection notice. The entry is erased after the send because it holds the
        // destination.
        auto found = state.serverOfClient.find(from);
        if (found == state.serverOfClient.end())
            break;
        RakNet::BitStream wrapped;
        wrapped.Write(uint8_t(135));
        wrapped.Write(from);
        wrapped.Write(uint8_t(ID_DISCONNECTION_NOTICE));
        Send(peer, wrapped, found->second);
        state.serverOfClient.erase(found);
        break;
    }
    default:
        break;
    }
}

// ---- connection tester

struct TesterState
{
    std::map<SystemAddress, SystemAddress> requesterOfTarget; // game port -> the tester connection that asked
};

void Tester(RakPeerInterface& peer, Packet& packet, const Options& options, TesterState& state)
{
    const SystemAddress from = packet.systemAddress;
    switch (packet.data[0])
    {
    case kTesterMsgDetectNatType:
    {
        RakNet::BitStream answer;
        answer.Write(uint8_t(ID_NAT_TYPE_DETECTION_RESULT));
        // The type comes from --nat-type, cut to one byte; nothing is measured.
        answer.Write(uint8_t(options.natType));
        Send(peer, answer, from);
        break;
    }
    case kTesterMsgPublicAddressTest:
    {
        RakNet::BitStream in(packet.data, packet.length);
        in.IgnoreBytes(1);
        uint16_t port = 0;
        in.Read(port);
        // Port 0 is also the starting value, and it is answered like a refusal, with the same
        // message a failed connection attempt produces later.
        if (options.refuse || port == 0)
        {
            RakNet::BitStream answer;
            answer.Write(uint8_t(kTesterMsgPublicAddressFailed));
            Send(peer, answer, from);
            break;
        }
        SystemAddress target = from;
        target.port = port;
        state.requesterOfTarget[target] = from;
        const std::string ip = target.ToString(false);
        // Does not wait for the outcome, which comes as a later packet to this same function. The
        // last two arguments are the number of attempts and the milliseconds between them, so a
        // silent port is given up after about a second.
        peer.Connect(ip.c_str(), port, nullptr, 0, 0, 4, 250);
        break;
    }
    // The requester gets no message on success. erase returns 0 for a connection that was not
    // opened for a test, and such a connection stays open.
    case ID_CONNECTION_ACCEPTED:
        // Reached the game port: the game peer saw this as its test's success.
        if (state.requesterOfTarget.erase(from))
            peer.CloseConnection(from, true);
        break;
    case ID_CONNECTION_ATTEMPT_FAILED:
    {
        // The event carries the address that was tried, so the map is needed to find who is
        // waiting for the answer.
        auto found = state.requesterOfTarget.find(from);
        if (found == state.requesterOfTarget.end())
            break;
        RakNet::BitStream answer;
        answer.Write(uint8_t(kTesterMsgPublicAddressFailed));
        Send(peer, answer, found->second);
        state.requesterOfTarget.erase(found);
        break;
    }
    default:
        break;
    }
}

// ---- master server

struct MasterState
{
    // Tables appear under a name with the first row update for it. Queries and removals only look
    // names up.
    std::map<std::string, DataStructures::Table> tables;
    // One counter for all tables, so a row id is not repeated from one table to the next, and a
    // removed row's id is not handed out again.
    uint32_t nextRowID = 1;
    // Belongs to the process, not to a client: once one client has been redirected, later ones are
    // served normally.
    bool redirected = false;
};

DataStructures::Table NewHostTable()
{
    static const char* const kColumns[] = {"Row",  "Time",        "Reserved",          "Reserved 2",   "NAT",
                                           "Game name", "Connected players", "Player limit", "Password protected",
                                           "IP address", "Port",       "Comment",           "GUID"};
    // Parallel to the names above: 0 is a number, 1 a string, 2 raw bytes. Master addresses cells
    // by these positions (4 to 11 from the host, 12 for the GUID), so a change of order or count
    // must be carried through there as well.
    static const int kTypes[] = {0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 1, 1};
    DataStructures::Table table;
    for (int i = 0; i < 13; ++i)
        table.columns.push_back({kColumns[i], kTypes[i]});
    return table;
}

bool ReadText(RakNet::BitStream& in, std::string& text)
{
    // Moves the stream on, so calls must follow the order of the strings in the message. Callers
    // stop at the first false, as what follows could not be located.
    return RakNet::StringCompressor::Instance()->DecodeString(&text, 4096, &in);
}

void SendRedirect(RakPeerInterface& peer, const Options& options, MasterState& state, const SystemAddress& to)
{
    if (options.redirectPort == 0 || state.redirected)
        return;
    // Set before sending, so the next update or query gets no second redirect.
    state.redirected = true;
    RakNet::BitStream redirect;
    redirect.Write(uint8_t(201));
    redirect.Write(Loopback(options.redirectPort));
    redirect.Write(Loopback(options.redirectFacilitatorPort));
    Send(peer, redirect, to);
}

void Master(RakPeerInterface& peer, Packet& packet, const Options& options, MasterState& state)
{
    RakNet::BitStream in(packet.data, packet.length);
    in.IgnoreBytes(1);
    const SystemAddress from = packet.systemAddress;
    switch (packet.data[0])
    {
    case ID_NEW_INCOMING_CONNECTION:
        if (!options.message.empty() || options.negativeMessage)
        {
            RakNet::BitStream message;
            message.Write(uint8_t(202));
            // With --negative-message the length is -1 whatever text follows, which lets a test
            // see how the receiver treats a length below zero.
            message.Write(int32_t(options.negativeMessage ? -1 : int32_t(options.message.size())));
            message.Write(options.message.data(), unsigned(options.message.size()));
            Send(peer, message, from);
        }
        break;
    case ID_DATABASE_UPDATE_ROW:
    {
        in.IgnoreBytes(3); // protocol
        std::string table, password;
        uint8_t mode = 0, hasRow = 0;
        uint32_t rowID = 0;
        uint16_t count = 0;
        // Fields are read strictly in wire order. Password and mode are read to get past them and
        // are not used further.
        if (!ReadText(in, table) || !ReadText(in, password) || !in.Read(mode) || !in.Read(hasRow))
            break;
        // The row id is present in the message only when hasRow is not zero; reading it otherwise
        // would swallow the cell count.
        if (hasRow && !in.Read(rowID))
            break;
        if (!in.Read(count))
            break;
        // emplace keeps an existing table and drops the new empty one, so the same line serves the
        // first host and later ones.
        DataStructures::Table& hosts = state.tables.emplace(table, NewHostTable()).first->second;
        DataStructures::Row* row = nullptr;
        // Without a row id nothing matches and a new row is made. An unknown id ends the same way,
        // and the answer then tells the host its new id.
        for (DataStructures::Row& existing : hosts.rows)
            if (hasRow && existing.id == rowID)
                row = &existing;
        if (row == nullptr)
        {
            hosts.rows.push_back(DataStructures::Row());
            // Taken after push_back, which may move the rows. Nothing is added to the vector while
            // the pointer is in use.
            row = &hosts.rows.back();
            row->id = state.nextRowID++;
            row->cells.resize(13);
        }
        // Cells are placed by position, not by the name sent: the first goes to column 4 (NAT),
        // the eighth to column 11 (Comment). The limit of 8 keeps a larger count from reaching the
        // GUID. If a cell cannot be read, the loop ends, but the cells already stored stay and the
        // host is still answered.
        for (uint16_t i = 0; i < count && i < 8; ++i)
        {
            std::string name;
            uint8_t type = 0;
            if (!ReadText(in, name) || !in.Read(type) || !DataStructures::ReadCell(type, in, row->cells[4 + i]))
                break;
        }
        // Row id and GUID come from the server's counter and the connection, not from the cells
        // sent, and are written again on each update.
        row->cells[0].Set(double(row->id));
        row->cells[12].Set(packet.guid.ToString());
        RakNet::BitStream answer;
        answer.Write(uint8_t(200));
        // The host needs this id to update or remove its row later.
        answer.Write(row->id);
        Send(peer, answer, from);
        SendRedirect(peer, options, state, from);
        break;
    }
    case ID_DATABASE_REMOVE_ROW:
    {
        std::string table, password;
        uint32_t rowID = 0;
        if (!ReadText(in, table) || !ReadText(in, password) || !in.Read(rowID))
            break;
        // find, not emplace, so a removal for an unknown name does not create a table. No answer
        // is sent in either case.
        auto found = state.tables.find(table);
        if (found == state.tables.end())
            break;
        std::vector<DataStructures::Row>& rows = found->second.rows;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].id == rowID)
            {
                // The erase shifts the later rows down, so the loop must end here; ids are unique
                // within the table.
                rows.erase(rows.begin() + long(i));
                break;
            }
        break;
    }
    case ID_DATABASE_QUERY_REQUEST:
    {
        in.IgnoreBytes(3);
        std::string table, password;
        if (!ReadText(in, table) || !ReadText(in, password))
            break;
        // Goes out before the reply and even when the table turns out to be unknown. After an
        // update the order is reversed: the row id first, then the redirect.
        SendRedirect(peer, options, state, from);
        auto found = state.tables.find(table);
        // Options that add rows or change the reply must work with no host registered, so with
        // them an unknown name gets a table with columns only.
        if (found == state.tables.end() && !options.malformedRow && !options.badIP && !options.absurdTable &&
            !options.hugeNumbers)
        {
            RakNet::BitStream unknown;
            unknown.Write(uint8_t(ID_DATABASE_UNKNOWN_TABLE));
            Send(peer, unknown, from);
            break;
        }
        // A copy, so the rows added below stay out of the stored table and do not pile up over
        // repeated queries.
        DataStructures::Table reply = found != state.tables.end() ? found->second : NewHostTable();
        if (options.malformedRow || options.badIP)
        {
            DataStructures::Row extra;
            extra.id = 999;
            extra.cells.resize(13);
            extra.cells[5].Set(std::string("Odd host"));
            const char ip[20] = "127.0.0.1";
            // An address cell normally has 16 bytes; --bad-ip sends 20. The array has 20, so both
            // lengths stay inside it. With --malformed-row alone, the GUID cell is left unset.
            extra.cells[9].SetRaw(ip, options.badIP ? 20 : 16);
            extra.cells[10].Set(7777.0);
            if (options.badIP)
                extra.cells[12].Set(std::string("12345"));
            reply.rows.push_back(extra);
        }
        if (options.hugeNumbers)
        {
            DataStructures::Row huge;
            huge.id = 998;
            huge.cells.resize(13);
            // Neither 1e300 nor -3e9 fits a 32-bit int, whose lowest value is -2147483648, and the
            // port is not a number at all. A reader that converts without a range check runs into
            // undefined behaviour.
            huge.cells[4].Set(-1e300);
            huge.cells[5].Set(std::string("Huge host"));
            huge.cells[6].Set(1e300);
            huge.cells[7].Set(-3e9);
            huge.cells[8].Set(0.0);
            const char ip[16] = {};
            huge.cells[9].SetRaw(ip, 16);
            huge.cells[10].Set(std::nan(""));
            huge.cells[12].Set(std::string("67890"));
            reply.rows.push_back(huge);
        }
        RakNet::BitStream answer;
        answer.Write(uint8_t(ID_DATABASE_QUERY_REPLY));
        if (options.absurdTable)
        {
            // A real first row, then a row count no packet could hold.
            RakNet::BitStream table;
            DataStructures::SerializeTable(reply, table);
            // The columns are written by hand so that the row count can be chosen freely. The
            // message ends right after the count of 2147483647, with no row bytes behind it.
            answer.Write(uint16_t(reply.columns.size()));
            RakNet::StringCompressor* text = RakNet::StringCompressor::Instance();
            for (const DataStructures::Column& column : reply.columns)
            {
                text->EncodeString(column.name.c_str(), 4096, &answer);
                answer.Write(uint8_t(column.type));
            }
            answer.Write(uint32_t(0x7FFFFFFF));
        }
        else
            DataStructures::SerializeTable(reply, answer);
        Send(peer, answer, from);
        break;
    }
    default:
        break;
    }
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    if (argc < 2)
        return false;
    options.service = argv[1];
    for (int i = 2; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Moves i past the value so that it is not parsed as an option: in "--message --refuse"
        // the second word becomes the text. A missing value gives an empty string, which atoi
        // turns into 0.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (arg == "--port") options.port = std::atoi(next().c_str());
        else if (arg == "--lifetime-ms") options.lifetimeMs = std::atoi(next().c_str());
        else if (arg == "--drop-target") options.dropTarget = true;
        else if (arg == "--password") options.password = next();
        else if (arg == "--no-ports") options.noPorts = true;
        else if (arg == "--nat-type") options.natType = std::atoi(next().c_str());
        else if (arg == "--refuse") options.refuse = true;
        else if (arg == "--malformed-row") options.malformedRow = true;
        else if (arg == "--bad-ip") options.badIP = true;
        else if (arg == "--message") options.message = next();
        else if (arg == "--negative-message") options.negativeMessage = true;
        else if (arg == "--absurd-table") options.absurdTable = true;
        else if (arg == "--huge-numbers") options.hugeNumbers = true;
        else if (arg == "--redirect")
        {
            const std::string value = next();
            // atoi stops at the colon: "7000:7001" gives 7000 here and 7001 below, while "7000"
            // alone leaves the facilitator port 0.
            options.redirectPort = std::atoi(value.c_str());
            const size_t colon = value.find(':');
            options.redirectFacilitatorPort = colon == std::string::npos ? 0 : std::atoi(value.c_str() + colon + 1);
        }
        else
            return false;
    }
    return options.service == "facilitator" || options.service == "proxy" || options.service == "tester" ||
           options.service == "master";
}
} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options))
    {
        std::fprintf(stderr, "usage: network_services <facilitator|proxy|tester|master> [--port N] [options]\n");
        return 2;
    }
    RakPeerInterface* peer = RakNetworkFactory::GetRakPeerInterface();
    SocketDescriptor socket(uint16_t(options.port), "127.0.0.1");
    if (!peer->Startup(64, 1, &socket, 1))
    {
        std::fprintf(stderr, "network_services: cannot listen on port %d\n", options.port);
        return 1;
    }
    // Four below the 64 given to Startup, which leaves room for connections opened from here, as
    // the tester does.
    peer->SetMaximumIncomingConnections(60);
    // Applies to whichever service runs, not only the proxy. It is set before READY, so the first
    // client already meets it.
    if (!options.password.empty())
        peer->SetIncomingPassword(options.password.data(), int(options.password.size()));
    std::printf("READY %u\n", unsigned(peer->GetBoundPort()));
    // Output into a pipe is buffered, so without the flush a waiting test would not see READY
    // until the process ends.
    std::fflush(stdout);

    ProxyState proxy;
    TesterState tester;
    MasterState master;
    // The steady clock is not affected by changes to the system time. A lifetime of 0 or less
    // skips the loop and ends with exit code 0.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.lifetimeMs);
    while (std::chrono::steady_clock::now() < end)
    {
        Packet* packet = peer->Receive();
        if (packet == nullptr)
        {
            // The wait is bounded, so the deadline is checked again even when no packet arrives.
            peer->WaitForPacket(5);
            continue;
        }
        // The handlers read data[0] without a check of their own and rely on this one.
        if (packet->length > 0)
        {
            if (options.service == "facilitator")
                Facilitator(*peer, *packet, options);
            else if (options.service == "proxy")
                Proxy(*peer, *packet, options, proxy);
            else if (options.service == "tester")
                Tester(*peer, *packet, options, tester);
            else
                Master(*peer, *packet, options, master);
        }
        // Frees each received packet after its handler returns, so a handler must copy what it
        // wants to keep, as the maps do with addresses.
        peer->DeallocatePacket(packet);
    }
    peer->Shutdown(100);
    RakNetworkFactory::DestroyRakPeerInterface(peer);
    return 0;
}
