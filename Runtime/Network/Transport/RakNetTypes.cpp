/*
 * Implements the transport's small value types and its millisecond clock: text to and from
 * endpoints and GUIDs, IPv4 name lookup, sleeping and the socket descriptor. Address text is
 * parsed in SystemAddress::SetBinaryAddress, which falls back on DomainNameToIP and can therefore
 * block while a name resolves. Text that fails to parse leaves its target as it was, so a caller
 * can preset a value and recognise failure by it.
 */
#include "Runtime/Network/Transport/RakNetTypes.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

const SystemAddress UNASSIGNED_SYSTEM_ADDRESS;
const RakNetGUID UNASSIGNED_RAKNET_GUID;
const NetworkID UNASSIGNED_NETWORK_ID = 0xFFFFFFFFFFFFFFFFull;

namespace RakNet
{
static std::atomic<int64_t> sClockSkew{0};

Time GetTime()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return Time(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() + sClockSkew.load());
}

void SetClockSkewForTests(int64_t skewMilliseconds)
{
    sClockSkew.store(skewMilliseconds);
}
} // namespace RakNet

void RakSleep(unsigned milliseconds)
{
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Starts from 0, not from the unassigned all-ones value, so text that fails to parse gives address
// 0 with the port passed in.
SystemAddress::SystemAddress(const char* text, uint16_t hostOrderPort)
{
    binaryAddress = 0;
    port = hostOrderPort;
    SetBinaryAddress(text);
}

std::string SystemAddress::ToString(bool writePort) const
{
    if (*this == UNASSIGNED_SYSTEM_ADDRESS)
        return "UNASSIGNED_SYSTEM_ADDRESS";
    char text[INET_ADDRSTRLEN] = {};
    in_addr address;
    address.s_addr = binaryAddress;
    inet_ntop(AF_INET, &address, text, sizeof(text));
    if (!writePort)
        return text;
    char withPort[INET_ADDRSTRLEN + 8];
    std::snprintf(withPort, sizeof(withPort), "%s:%u", text, unsigned(port));
    return withPort;
}

void SystemAddress::SetBinaryAddress(const char* text)
{
    if (text == nullptr || text[0] == 0)
        return;
    char host[256];
    std::snprintf(host, sizeof(host), "%s", text);
    char* colon = std::strrchr(host, ':');
    long newPort = -1;
    if (colon)
    {
        char* end = nullptr;
        errno = 0;
        newPort = std::strtol(colon + 1, &end, 10);
        if (end == colon + 1 || *end != 0 || errno != 0 || newPort < 0)
            return; // a port that is not a number: leave everything
        *colon = 0;
    }
    in_addr parsed;
    if (std::strcmp(host, "localhost") == 0)
        parsed.s_addr = htonl(INADDR_LOOPBACK);
    else if (inet_pton(AF_INET, host, &parsed) != 1)
    {
        char resolved[16];
        if (!DomainNameToIP(host, resolved) || inet_pton(AF_INET, resolved, &parsed) != 1)
            return;
    }
    binaryAddress = parsed.s_addr;
    // For example, 70000 is stored as 70000 - 65536 = 4464.
    if (newPort >= 0)
        port = uint16_t(newPort); // ports keep their low 16 bits
}

std::string RakNetGUID::ToString() const
{
    if (*this == UNASSIGNED_RAKNET_GUID)
        return "UNASSIGNED_RAKNET_GUID";
    char text[24];
    std::snprintf(text, sizeof(text), "%llu", (unsigned long long)g);
    return text;
}

bool RakNetGUID::FromString(const char* text)
{
    // strtoull itself accepts leading blanks and a sign and would turn "-1" into the largest
    // value, so the first character must be a digit. Afterwards errno catches numbers beyond 64
    // bits, and the end pointer catches trailing text such as "12ab".
    if (text == nullptr || text[0] < '0' || text[0] > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (*end != 0 || errno != 0)
        return false;
    g = value;
    return true;
}

// Uses the first IPv4 result and blocks until the lookup ends. The output is emptied first, so a
// name that does not resolve leaves an empty string. Sixteen bytes hold the longest dotted text,
// 15 characters and the terminator.
bool DomainNameToIP(const char* domainName, char out[16])
{
    out[0] = 0;
    if (domainName == nullptr || domainName[0] == 0)
        return false;
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(domainName, nullptr, &hints, &result) != 0 || result == nullptr)
        return false;
    const sockaddr_in* address = reinterpret_cast<const sockaddr_in*>(result->ai_addr);
    const bool ok = inet_ntop(AF_INET, &address->sin_addr, out, 16) != nullptr;
    freeaddrinfo(result);
    return ok;
}

SocketDescriptor::SocketDescriptor(uint16_t bindPort, const char* bindHost) : port(bindPort)
{
    if (bindHost)
        std::snprintf(hostAddress, sizeof(hostAddress), "%s", bindHost);
}
