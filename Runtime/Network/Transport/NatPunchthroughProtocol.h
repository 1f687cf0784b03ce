#pragma once
// The messages between the punch-through client and the project's
// facilitator (Tools/NetworkServices): IDs the engine's dispatch never sees,
// since the client plugin takes them first.

#include <cstdint>

enum NatMessageID : uint8_t
{
    // Client to facilitator: the target's GUID (u64).
    kNatMsgOpenRequest = 65,
    // Facilitator to both sides: the other's GUID (u64), address, initiator
    // flag (u8) and the delay in ms (u16) before both start sending.
    kNatMsgConnectAt = 66,
    // Facilitator to the side that asked: the target's GUID (u64) is not
    // connected to it (raised as 69), or it lost the target (raised as 71).
    kNatMsgTargetNotConnected = 67,
    kNatMsgConnectionToTargetLost = 68
};

// Raw datagrams between the two sides, on their game sockets: magic, kind, GUID.
static const unsigned char kNatRawMagic[4] = {0xFE, 'T', 'X', 'N'};
enum NatRawKind : uint8_t
{
    kNatRawPunch = 1,
    kNatRawPunchAck = 2
};
enum { kNatRawLength = 4 + 1 + 8 };

// The connection tester's requests on the tester's own connection.
enum TesterMessageID : uint8_t
{
    // Client to tester: detect my NAT type; the answer is 108 with the type.
    kTesterMsgDetectNatType = 64,
    // Client to tester: connect to my game port (u16); 254 when it cannot.
    kTesterMsgPublicAddressTest = 253,
    kTesterMsgPublicAddressFailed = 254
};
