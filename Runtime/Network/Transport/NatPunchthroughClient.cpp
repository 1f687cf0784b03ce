/*
 * Runs NAT punch-through as a plugin of the game peer. OpenNAT sends a request to the facilitator
 * and remembers it; OnReceive turns the facilitator's instruction into an Attempt, and Update,
 * driven by the peer's packet loop, sends raw datagrams until OnRawDatagram marks an answer or the
 * time runs out. Results go back to the game as injected packets. m_Lock guards m_Attempts, which
 * the thread servicing the socket also touches; the request list and the facilitator are used
 * without it and so belong to one thread.
 */
#include "Runtime/Network/Transport/NatPunchthroughClient.h"

#include "Runtime/Network/Transport/NatPunchthroughProtocol.h"
#include "Runtime/Network/Transport/MessageIdentifiers.h"

#include <algorithm>
#include <cstring>

enum
{
    kPunchIntervalMs = 100,
    kPunchAttempts = 20,
    // A request the facilitator never answered is forgotten after this; the
    // list stays short however often a script asks.
    kRequestLifetimeMs = 30000,
    kMaxOpenRequests = 16
};

bool NatPunchthroughClient::OpenNAT(const RakNetGUID& destination, const SystemAddress& facilitator)
{
    if (m_Peer == nullptr || !m_Peer->IsConnected(facilitator))
        return false;
    RakNet::BitStream request;
    request.Write(uint8_t(kNatMsgOpenRequest));
    request.Write(uint64_t(destination.g));
    if (!m_Peer->Send(&request, HIGH_PRIORITY, RELIABLE_ORDERED, 0, facilitator, false))
        return false;
    m_Facilitator = facilitator;
    // At 16 open requests the oldest, at the front, makes room, so a seventeenth is still
    // remembered.
    if (m_Requests.size() >= size_t(kMaxOpenRequests))
        m_Requests.erase(m_Requests.begin());
    m_Requests.push_back({destination, RakNet::GetTime()});
    return true;
}

void NatPunchthroughClient::SetFacilitator(const SystemAddress& facilitator)
{
    m_Facilitator = facilitator;
}

// Erases expired requests on the way and consumes at most one live match, so two requests for one
// target allow two answers. A match older than 30000 ms is erased but does not count. Erasing
// shifts the next entry into slot i, hence no increment after it.
bool NatPunchthroughClient::TakeRequest(const RakNetGUID& target)
{
    const RakNetTime now = RakNet::GetTime();
    bool found = false;
    for (size_t i = 0; i < m_Requests.size();)
    {
        const bool stale = now - m_Requests[i].openedAt > RakNetTime(kRequestLifetimeMs);
        const bool match = !found && m_Requests[i].target == target;
        if (stale || match)
        {
            found = found || (match && !stale);
            m_Requests.erase(m_Requests.begin() + long(i));
            continue;
        }
        ++i;
    }
    return found;
}

void NatPunchthroughClient::InjectTargetFailure(unsigned char id, const RakNetGUID& target, const SystemAddress& facilitator)
{
    RakNet::BitStream notice;
    notice.Write(uint8_t(id));
    notice.Write(uint64_t(target.g));
    Packet* packet = new Packet;
    packet->systemAddress = facilitator;
    packet->guid = target;
    packet->length = notice.GetNumberOfBytesUsed();
    packet->bitSize = packet->length * 8;
    packet->data = new unsigned char[packet->length];
    std::memcpy(packet->data, notice.GetData(), packet->length);
    m_Peer->InjectPacket(packet);
}

bool NatPunchthroughClient::OnReceive(Packet* packet)
{
    if (packet->length < 1)
        return false;
    const unsigned char id = packet->data[0];
    if (id != kNatMsgConnectAt && id != kNatMsgTargetNotConnected && id != kNatMsgConnectionToTargetLost)
        return false;
    // Consumed in every case: the facilitator's messages never reach the game.
    if (packet->systemAddress != m_Facilitator)
        return true;
    RakNet::BitStream message(packet->data, packet->length, false);
    message.IgnoreBytes(1);
    uint64_t guid = 0;
    if (!message.Read(guid))
        return true;
    if (id != kNatMsgConnectAt)
    {
        // Each request pays for one notice: a repeated or unasked one finds nothing to take and is
        // swallowed.
        if (TakeRequest(RakNetGUID(guid)))
            InjectTargetFailure(id == kNatMsgTargetNotConnected ? ID_NAT_TARGET_NOT_CONNECTED : ID_NAT_CONNECTION_TO_TARGET_LOST,
                                RakNetGUID(guid), packet->systemAddress);
        return true;
    }
    SystemAddress remote;
    uint8_t initiator = 0;
    uint16_t delay = 0;
    if (!(message.Read(remote) && message.Read(initiator) && message.Read(delay)))
        return true; // malformed: dropped
    // The side that asked punches only towards the target it asked for.
    if (initiator != 0 && !TakeRequest(RakNetGUID(guid)))
        return true;
    Attempt attempt;
    attempt.target = RakNetGUID(guid);
    attempt.facilitator = packet->systemAddress;
    attempt.remote = remote;
    attempt.initiator = initiator != 0;
    // With a delay of 300 ms the first punch is due at now + 300 and the attempt fails at now +
    // 2300, which leaves room for 20 punches spaced 100 ms apart.
    attempt.sendAt = RakNet::GetTime() + delay;
    attempt.giveUpAt = attempt.sendAt + RakNetTime(kPunchIntervalMs) * kPunchAttempts;
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Attempts.push_back(attempt);
    return true;
}

static void SendPunch(RakPeerInterface* peer, const SystemAddress& to, uint8_t kind)
{
    unsigned char datagram[kNatRawLength];
    std::memcpy(datagram, kNatRawMagic, 4);
    datagram[4] = kind;
    const uint64_t guid = peer->GetMyGUID().g;
    for (int i = 0; i < 8; ++i)
        datagram[5 + i] = (unsigned char)(guid >> (56 - 8 * i));
    peer->SendRawDatagram(to, datagram, sizeof(datagram));
}

// A punch and an acknowledgement both count as an answer, since either shows that the remote's
// datagrams get through. Only a punch is replied to, so the two sides do not acknowledge each
// other endlessly. A datagram with the right length and magic is consumed even when no attempt
// matches its sender.
bool NatPunchthroughClient::OnRawDatagram(const SystemAddress& from, const unsigned char* data, size_t length)
{
    if (length != kNatRawLength || std::memcmp(data, kNatRawMagic, 4) != 0)
        return false;
    std::lock_guard<std::mutex> lock(m_Lock);
    for (Attempt& attempt : m_Attempts)
    {
        if (attempt.remote != from || attempt.reported)
            continue;
        if (data[4] == kNatRawPunch)
            SendPunch(m_Peer, from, kNatRawPunchAck);
        attempt.answered = true;
    }
    return true;
}

// Called with m_Lock held. Success carries the remote's address, the one that answered; failure
// carries the facilitator's.
void NatPunchthroughClient::Report(Attempt& attempt, bool succeeded)
{
    attempt.reported = true;
    Packet* packet = new Packet;
    packet->systemAddress = succeeded ? attempt.remote : attempt.facilitator;
    packet->guid = attempt.target;
    if (succeeded)
    {
        packet->length = 2;
        packet->data = new unsigned char[2]{ID_NAT_PUNCHTHROUGH_SUCCEEDED, (unsigned char)(attempt.initiator ? 1 : 0)};
    }
    else
    {
        // 73, then one bit: set on the side that asked.
        packet->length = 2;
        packet->data = new unsigned char[2]{ID_NAT_PUNCHTHROUGH_FAILED, (unsigned char)(attempt.initiator ? 0x80 : 0)};
    }
    packet->bitSize = packet->length * 8;
    m_Peer->InjectPacket(packet);
}

void NatPunchthroughClient::Update()
{
    if (m_Peer == nullptr)
        return;
    const RakNetTime now = RakNet::GetTime();
    std::lock_guard<std::mutex> lock(m_Lock);
    for (Attempt& attempt : m_Attempts)
    {
        if (attempt.reported)
            continue;
        // The answer is looked at before the deadline, so one that arrived ahead of a late Update
        // still counts as success.
        if (attempt.answered)
        {
            Report(attempt, true);
            continue;
        }
        if (now >= attempt.giveUpAt)
        {
            Report(attempt, false);
            continue;
        }
        if (now >= attempt.sendAt)
        {
            SendPunch(m_Peer, attempt.remote, kNatRawPunch);
            // Counted from now, not from the old due time, so a late call sends one punch instead
            // of a burst to catch up.
            attempt.sendAt = now + kPunchIntervalMs;
            ++attempt.sent;
        }
    }
    // Reported attempts go after the loop, because erasing inside it would invalidate the
    // iteration.
    m_Attempts.erase(std::remove_if(m_Attempts.begin(), m_Attempts.end(), [](const Attempt& a) { return a.reported; }),
                     m_Attempts.end());
}
