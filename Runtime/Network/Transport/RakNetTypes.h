#pragma once
// The peer layer's value types: endpoints, peer identifiers, packets, send
// priorities and reliabilities, and the layer's millisecond clock. The layer
// runs over ENet; its wire is its own (no other library speaks it).

#include <cstdint>
#include <string>

namespace RakNet
{
typedef uint64_t Time; // milliseconds

// The layer's clock in milliseconds (monotonic), plus the skew that tests may
// inject to stand for a machine whose clock differs.
Time GetTime();
void SetClockSkewForTests(int64_t skewMilliseconds);
} // namespace RakNet

typedef uint64_t RakNetTime;

// Sleeps the calling thread; 0 yields the processor.
void RakSleep(unsigned milliseconds);

// An IPv4 endpoint. binaryAddress holds the address bytes in network order
// (as in sockaddr_in); an all-ones address with port 0xFFFF is unassigned.
struct SystemAddress
{
    uint32_t binaryAddress = 0xFFFFFFFFu;
    uint16_t port = 0xFFFF;

    SystemAddress() = default;
    SystemAddress(uint32_t networkOrderAddress, uint16_t hostOrderPort)
        : binaryAddress(networkOrderAddress), port(hostOrderPort) {}
    SystemAddress(const char* text, uint16_t hostOrderPort);

    // Dotted text, with ":port" when writePort is set; "UNASSIGNED_SYSTEM_ADDRESS"
    // for the unassigned address.
    std::string ToString(bool writePort = true) const;
    // A dotted address or "localhost", optionally followed by ":port" (which
    // then replaces the port); or a host name resolved at once. Text that does
    // not parse or resolve leaves the address unchanged.
    void SetBinaryAddress(const char* text);

    bool operator==(const SystemAddress& other) const
    {
        return binaryAddress == other.binaryAddress && port == other.port;
    }
    bool operator!=(const SystemAddress& other) const { return !(*this == other); }
    bool operator<(const SystemAddress& other) const
    {
        return binaryAddress < other.binaryAddress || (binaryAddress == other.binaryAddress && port < other.port);
    }
};

extern const SystemAddress UNASSIGNED_SYSTEM_ADDRESS;

// A peer's identifier, random for each peer started; systemIndex is the
// connection's slot on the peer that reports it.
struct RakNetGUID
{
    uint64_t g = 0xFFFFFFFFFFFFFFFFull;
    uint16_t systemIndex = 0xFFFF;

    RakNetGUID() = default;
    explicit RakNetGUID(uint64_t value) : g(value) {}

    // Decimal text of g; "UNASSIGNED_RAKNET_GUID" for the unassigned value.
    std::string ToString() const;
    // Decimal text; false (value unchanged) when the text is not a number.
    bool FromString(const char* text);

    bool operator==(const RakNetGUID& other) const { return g == other.g; }
    bool operator!=(const RakNetGUID& other) const { return g != other.g; }
    bool operator<(const RakNetGUID& other) const { return g < other.g; }
};

extern const RakNetGUID UNASSIGNED_RAKNET_GUID;

// The dotted IPv4 text of a host name into out (at least 16 bytes); false
// when it does not resolve.
bool DomainNameToIP(const char* domainName, char out[16]);

// A received message: the sender, its GUID and the bytes (first byte the ID).
struct Packet
{
    SystemAddress systemAddress;
    RakNetGUID guid;
    unsigned length = 0;
    unsigned bitSize = 0;
    unsigned char* data = nullptr;
};

enum PacketPriority
{
    IMMEDIATE_PRIORITY = 0,
    HIGH_PRIORITY = 1,
    MEDIUM_PRIORITY = 2,
    LOW_PRIORITY = 3,
    NUMBER_OF_PRIORITIES = 4
};

enum PacketReliability
{
    UNRELIABLE = 0,
    UNRELIABLE_SEQUENCED = 1,
    RELIABLE = 2,
    RELIABLE_ORDERED = 3,
    RELIABLE_SEQUENCED = 4
};

// A socket to open: port 0 picks a free one; an empty host binds every interface.
struct SocketDescriptor
{
    uint16_t port = 0;
    char hostAddress[32] = {};

    SocketDescriptor() = default;
    SocketDescriptor(uint16_t bindPort, const char* bindHost);
};

typedef uint64_t NetworkID;
extern const NetworkID UNASSIGNED_NETWORK_ID;
