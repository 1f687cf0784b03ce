/*
 * Asks the system for this machine's addresses and name, resolves host names, and times ICMP
 * echoes. The address functions lean on each other: GetHostName falls back to GetLocalIP, which
 * falls back to the first entry of GetIPs, and CheckForPublicAddress passes the GetIPs entries
 * through CompareToPrivateRange. A ping runs from PingImpl to MeasurePing, which sends what
 * BuildEchoRequest made and waits for the answer. The Ping object carries the result between
 * threads under its mutex, and PingImpl gives up one reference at the end.
 */
#include "Runtime/Network/NetworkUtility.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Profiler/ProfilerTime.h"
#include "Runtime/Utilities/LogAssert.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace
{
// A documentation address (RFC 5737): connecting a UDP socket to it only
// picks the outgoing interface; nothing is ever sent there.
char s_ProbeAddress[kIPLength] = "198.51.100.1";

// The system error printer: the text, a colon and the error's description.
void PrintSystemError(const char* text)
{
    const int error = errno;
    printf_console("%s: %s\n", text, strerror(error));
}

uint64_t NowMilliseconds()
{
    return GetProfileTime(GetProfilerTicks()) / 1000000;
}
} // namespace

void NetworkInitialize() {}
void NetworkCleanup() {}

void SetLocalIPProbeAddress(const char* dottedAddress)
{
    strncpy(s_ProbeAddress, dottedAddress, kIPLength - 1);
    s_ProbeAddress[kIPLength - 1] = 0;
}

// Hands out the buffer itself: a later SetLocalIPProbeAddress changes the text behind the pointer.
const char* GetLocalIPProbeAddress()
{
    return s_ProbeAddress;
}

static std::string FirstIPOrNone()
{
    char ips[kMaxIPs][kIPLength];
    return GetIPs(ips) > 0 ? std::string(ips[0]) : std::string("0.0.0.0");
}

std::string GetLocalIP()
{
    const int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (fd < 0)
    {
        PrintSystemError("GetLocalIP: Error setting socket");
        return "0.0.0.0";
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(80);
    std::string result;
    if (inet_pton(AF_INET, s_ProbeAddress, &target.sin_addr) != 1 ||
        connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof(target)) != 0)
    {
        PrintSystemError("GetLocalIP: Error during connect");
        result = FirstIPOrNone();
    }
    else
    {
        sockaddr_in local{};
        socklen_t length = sizeof(local);
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        {
            PrintSystemError("GetLocalIP: Error using getsockname");
            result = FirstIPOrNone();
        }
        else
            result = InAddrToIP(reinterpret_cast<sockaddr*>(&local));
    }
    // Each path after the socket was opened ends here, so the descriptor is not leaked when
    // connect or getsockname fails.
    close(fd);
    return result;
}

int GetIPs(char ips[kMaxIPs][kIPLength])
{
    memset(ips, 0, kMaxIPs * kIPLength);
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
    {
        PrintSystemError("Error getting interface addresses");
        return 0;
    }
    int count = 0;
    for (ifaddrs* entry = list; entry != nullptr && count < kMaxIPs; entry = entry->ifa_next)
    {
        // An interface can be listed without an address, so the null test must come before the
        // family is read.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_UP) == 0)
            continue;
        char text[kIPLength] = {}; // the whole field is copied: zero padding, not stack bytes
        const in_addr address = reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr;
        if (inet_ntop(AF_INET, &address, text, sizeof(text)) == nullptr)
        {
            printf_console("%s: inet_ntop failed!\n", entry->ifa_name);
            continue;
        }
        if (strcmp(text, "127.0.0.1") == 0)
            continue;
        memcpy(ips[count++], text, kIPLength);
    }
    freeifaddrs(list);
    return count;
}

std::string GetHostName()
{
    char name[128];
    if (gethostname(name, sizeof(name)) != 0)
    {
        printf_console("Failed to get host name - returning IP\n");
        return GetLocalIP();
    }
    // A name too long for the buffer may come back without its zero.
    name[sizeof(name) - 1] = 0;
    return name;
}

std::string InAddrToIP(const sockaddr* address)
{
    char text[INET_ADDRSTRLEN] = "0.0.0.0";
    if (address != nullptr && address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof(text));
    return text;
}

bool CompareToPrivateRange(uint32_t networkOrderAddress)
{
    const uint32_t a = ntohl(networkOrderAddress);
    // Each range without its first and last address.
    struct Range { uint32_t first, last; };
    static const Range kPrivate[] = {
        {0x0A000000u, 0x0AFFFFFFu}, // 10/8
        {0xA9FE0000u, 0xA9FEFFFFu}, // 169.254/16
        {0xAC100000u, 0xAC1FFFFFu}, // 172.16/12
        {0xC0A80000u, 0xC0A8FFFFu}, // 192.168/16
    };
    for (const Range& range : kPrivate)
        if (a > range.first && a < range.last)
            return false;
    return a != 0x7F000001u;
}

bool CheckForPublicAddress()
{
    char ips[kMaxIPs][kIPLength];
    const int count = GetIPs(ips);
    for (int i = 0; i < count; ++i)
    {
        in_addr address{};
        if (inet_pton(AF_INET, ips[i], &address) == 1 && CompareToPrivateRange(address.s_addr))
            return true;
    }
    return false;
}

std::string DNSLookup(const char* hostName)
{
    if (hostName == nullptr || *hostName == 0)
        return "";
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(hostName, nullptr, &hints, &found) != 0 || found == nullptr)
        return "";
    const std::string text = InAddrToIP(found->ai_addr);
    freeaddrinfo(found);
    return text;
}

uint16_t makeChecksum(const uint16_t* words, int count)
{
    uint32_t sum = 0;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(words);
    int i = 0;
    for (; i + 1 < count; i += 2)
    {
        uint16_t word;
        memcpy(&word, bytes + i, 2);
        sum += word;
    }
    if (i < count)
    {
        uint16_t last = 0;
        memcpy(&last, bytes + i, 1);
        sum += last;
    }
    // The carries above 16 bits are added back until none is left; one pass may not do. 0x2FFFE
    // folds to 0x10000, which folds again to 1, and the result is 0xFFFE.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return uint16_t(~sum);
}

void BuildEchoRequest(uint8_t request[64])
{
    memset(request, 0, 64);
    request[0] = 8; // echo request; code, identifier and sequence stay 0
    memset(request + 8, 'X', 56); // bytes 8 to 63, the last one included
    // The checksum field must still be zero while it is summed. On a little-endian machine the
    // words are 0x0008 and 28 times 0x5858, in all 0x9A9A8, folded to 0xA9B1, so 0x564E is stored.
    const uint16_t checksum = makeChecksum(reinterpret_cast<const uint16_t*>(request), 64);
    memcpy(request + 2, &checksum, 2);
}

// The first reference belongs to the creator. PingImpl drops one of its own, so the thread needs a
// Retain before it starts.
Ping::Ping(const std::string& ip) : m_Time(-1), m_IsDone(false), m_IP(ip), m_RefCount(1) {}

void Ping::Retain()
{
    Mutex::AutoLock lock(m_Mutex);
    ++m_RefCount;
}

void Ping::Release()
{
    // The mutex is a member, so it is unlocked before the object is deleted; a scoped lock would
    // unlock it after its destruction. Whether this was the last reference is decided under the
    // lock, so only one caller deletes.
    m_Mutex.Lock();
    const bool last = --m_RefCount == 0;
    m_Mutex.Unlock();
    if (last)
        TOVIX_DELETE(this, kMemNetwork);
}

int Ping::GetTime() { Mutex::AutoLock lock(m_Mutex); return m_Time; }
bool Ping::GetIsDone() { Mutex::AutoLock lock(m_Mutex); return m_IsDone; }
std::string Ping::GetIP() { Mutex::AutoLock lock(m_Mutex); return m_IP; }
void Ping::SetTime(int time) { Mutex::AutoLock lock(m_Mutex); m_Time = time; }
void Ping::SetIsDone(bool done) { Mutex::AutoLock lock(m_Mutex); m_IsDone = done; }
int Ping::GetRefCount() { Mutex::AutoLock lock(m_Mutex); return m_RefCount; }

// One measurement; returns false when the ping must stay not done.
static bool MeasurePing(const std::string& ip, int& time)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (fd < 0)
    {
        PrintSystemError("Ping: Error creating socket");
        return false;
    }
    bool finished = false;
    // Without this limit recv could block the thread forever when no answer comes.
    timeval timeout{1, 0};
    sockaddr_in target{};
    target.sin_family = AF_INET;
    if (setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout)) != 0)
        PrintSystemError("Ping: Error setting socket options");
    else if (inet_pton(AF_INET, ip.c_str(), &target.sin_addr) != 1 ||
             connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof(target)) != 0)
        PrintSystemError("Ping: Error during connect");
    else
    {
        uint8_t request[64];
        BuildEchoRequest(request);
        const uint64_t start = NowMilliseconds();
        if (send(fd, request, sizeof(request), MSG_NOSIGNAL) != ssize_t(sizeof(request)))
            PrintSystemError("Ping: Error sending ICMP packet");
        else
        {
            uint8_t reply[64];
            const ssize_t received = recv(fd, reply, sizeof(reply), 0);
            if (received < 0)
            {
                PrintSystemError("Ping: Error receiving ICMP packet response. Possibly a timeout.");
                // A failed receive, such as a time-out, counts as a finished measurement: the
                // poller sees done with a time of -1. The other failures leave the ping not done.
                time = -1;
                finished = true;
            }
            else if (received == 0)
                printf_console("Ping: Nothing to receive\n");
            else
            {
                // Whole milliseconds: an answer in less than one can give 0, which is a valid
                // time.
                time = int(NowMilliseconds() - start);
                finished = true;
            }
        }
    }
    if (close(fd) != 0)
        PrintSystemError("Ping: Error closing socket");
    return finished;
}

void PingImpl(Ping* ping)
{
    ping->SetTime(-1);
    ping->SetIsDone(false);
    const std::string ip = ping->GetIP();
    if (ip.empty())
        ErrorString("No IP present in PingTime structure.");
    else
    {
        int time = -1;
        if (MeasurePing(ip, time))
        {
            // The time goes in before the done flag: each setter locks on its own, so a poller
            // could otherwise see done with the time still -1.
            ping->SetTime(time);
            ping->SetIsDone(true);
        }
    }
    // The ping may be destroyed here, so nothing may use it afterwards.
    ping->Release();
}
