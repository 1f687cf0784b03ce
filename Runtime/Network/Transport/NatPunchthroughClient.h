#pragma once
// The client side of NAT punch-through, attached to the game peer while the
// manager uses NAT: asks the facilitator to open a path to a peer known by
// GUID. The facilitator tells both sides each other's address and a moment;
// both then send raw datagrams from their game sockets, which opens the
// address translators' mappings, and the result arrives as a packet: 74
// succeeded (second byte 1 on the side that asked), 73 failed (the bit after
// the ID 1 on the side that asked), 69 target not connected to the
// facilitator, 71 connection to the target lost.
//
// Only the facilitator instructs: its messages from any other sender are
// dropped, and a report about a target counts only while a request for it
// is open, so no peer can steer the punching or fake its results.

#include "Runtime/Network/Transport/RakPeerInterface.h"

#include <mutex>
#include <vector>

class NatPunchthroughClient : public PluginInterface
{
public:
    // False when the peer is not connected to the facilitator.
    bool OpenNAT(const RakNetGUID& destination, const SystemAddress& facilitator);
    // The facilitator whose instructions a peer that is punched to follows.
    void SetFacilitator(const SystemAddress& facilitator);

    bool OnReceive(Packet* packet) override;
    bool OnRawDatagram(const SystemAddress& from, const unsigned char* data, size_t length) override;
    void Update() override;

private:
    struct Attempt
    {
        RakNetGUID target;
        SystemAddress facilitator;
        SystemAddress remote;
        RakNetTime sendAt = 0;
        RakNetTime giveUpAt = 0;
        unsigned sent = 0;
        bool initiator = false;
        bool answered = false;
        bool reported = false;
    };
    struct Request
    {
        RakNetGUID target;
        RakNetTime openedAt = 0;
    };
    void Report(Attempt& attempt, bool succeeded);
    // Takes the open request for the target; false when there is none.
    bool TakeRequest(const RakNetGUID& target);
    void InjectTargetFailure(unsigned char id, const RakNetGUID& target, const SystemAddress& facilitator);

    std::mutex m_Lock; // the raw datagrams arrive on the network thread
    std::vector<Attempt> m_Attempts;
    SystemAddress m_Facilitator; // main thread
    std::vector<Request> m_Requests; // main thread
};
