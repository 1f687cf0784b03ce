/*
 * Checks the address helpers, the ICMP echo message and the Ping object against loopback. Tests
 * that need a known set of interfaces or a kernel setting run only in the private namespace and
 * skip elsewhere. Ping tests go through RunPing, which takes a reference that PingImpl drops, so a
 * test still owns its own reference afterwards and must release it.
 */
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"
#include "Runtime/Profiler/ProfilerTime.h"
#include "Runtime/Threads/Thread.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// The result is in network byte order, as s_addr holds it.
uint32_t Address(const char* text)
{
    in_addr address{};
    inet_pton(AF_INET, text, &address);
    return address.s_addr;
}

// Runs the ping on a thread of its own, as the network manager's ping thread
// does, and waits at most five seconds for the thread.
void RunPing(Ping* ping)
{
    Thread thread;
    ping->Retain(); // the thread's reference
    thread.Run([](void* p) -> void* { PingImpl(static_cast<Ping*>(p)); return nullptr; }, ping);
    const uint64_t start = GetProfileTime(GetProfilerTicks());
    while (thread.IsRunning() && GetProfileTime(GetProfilerTicks()) - start < 5000000000ull)
        Thread::Sleep(0.01);
    thread.WaitForExit(false);
}

// Opens the same unprivileged ICMP socket a ping would need, so a test can tell which result to
// expect on this machine.
bool CanOpenPingSocket()
{
    const int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}
} // namespace

TEST(NetworkUtility, PrivateRangesLeaveOutTheirFirstAndLastAddress)
{
    struct Case { const char* address; bool isPublic; };
    const Case cases[] = {
        {"10.0.0.0", true},        {"10.0.0.1", false},       {"10.255.255.254", false}, {"10.255.255.255", true},
        {"169.254.0.0", true},     {"169.254.0.1", false},    {"172.16.0.1", false},     {"172.31.255.254", false},
        {"172.32.0.1", true},      {"192.168.1.20", false},   {"192.168.255.255", true}, {"127.0.0.1", false},
        {"127.0.0.2", true},       {"8.8.8.8", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.isPublic, CompareToPrivateRange(Address(c.address))) << c.address;
}

TEST(NetworkUtility, EchoRequestCarriesItsChecksum)
{
    uint8_t request[64];
    BuildEchoRequest(request);
    EXPECT_EQ(8, request[0]);
    EXPECT_EQ(0, request[1]);
    // Bytes 2 and 3 hold the checksum and are tested below; the identifier and sequence number in
    // bytes 4 to 7 stay zero.
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(0, request[i]) << i;
    for (int i = 8; i < 64; ++i)
        EXPECT_EQ(0x58, request[i]) << i;
    // The checksum over the whole message, checksum included, folds to zero.
    EXPECT_EQ(0, makeChecksum(reinterpret_cast<const uint16_t*>(request), 64));
    // RFC 1071's example words 0001 f203 f4f5 f6f7 (sum ddf2, complement 220d).
    const uint8_t example[] = {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
    const uint16_t sum = makeChecksum(reinterpret_cast<const uint16_t*>(example), 8);
    // The words are summed as they lie in memory, so on a little-endian machine the result is
    // byte-swapped until ntohs turns it into 0x220d.
    EXPECT_EQ(0x220d, ntohs(sum));
}

TEST(NetworkUtility, AMachineWithOnlyLoopbackHasNoAddresses)
{
    REQUIRE_PRIVATE_NETWORK_NAMESPACE();
    char ips[kMaxIPs][kIPLength];
    // The filler shows that GetIPs clears the whole table even when it finds no address.
    memset(ips, 0x7F, sizeof(ips));
    EXPECT_EQ(0, GetIPs(ips));
    for (int i = 0; i < kMaxIPs; ++i)
        for (int j = 0; j < kIPLength; ++j)
            ASSERT_EQ(0, ips[i][j]);
    EXPECT_FALSE(CheckForPublicAddress());
    // Without a route the probe connect fails: the fallback answers.
    EXPECT_EQ("0.0.0.0", GetLocalIP());
    EXPECT_FALSE(GetHostName().empty());
}

TEST(NetworkUtility, InAddrToIPReadsTheSocketAddress)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = Address("192.168.3.4");
    EXPECT_EQ("192.168.3.4", InAddrToIP(reinterpret_cast<sockaddr*>(&address)));
    EXPECT_EQ("127.0.0.1", DNSLookup("127.0.0.1"));
    EXPECT_EQ("", DNSLookup(""));
}

TEST(Ping, LoopbackAnswersOrTheSocketFailureLeavesItNotDone)
{
    REQUIRE_PRIVATE_NETWORK_NAMESPACE();
    Ping* ping = TOVIX_NEW(Ping, kMemNetwork)("127.0.0.1");
    EXPECT_EQ(-1, ping->GetTime());
    EXPECT_FALSE(ping->GetIsDone());
    RunPing(ping);
    if (CanOpenPingSocket())
    {
        EXPECT_TRUE(ping->GetIsDone());
        EXPECT_GE(ping->GetTime(), 0);
        EXPECT_LT(ping->GetTime(), 1000);
    }
    else
    {
        // ping_group_range leaves this process's group out: "Ping: Error
        // creating socket" and the ping stays pending.
        EXPECT_FALSE(ping->GetIsDone());
        EXPECT_EQ(-1, ping->GetTime());
    }
    // The thread's reference is gone, so the Release below is the last one.
    EXPECT_EQ(1, ping->GetRefCount());
    ping->Release();
}

TEST(Ping, AnIgnoredEchoTimesOutAfterAboutOneSecond)
{
    REQUIRE_PRIVATE_NETWORK_NAMESPACE();
    if (!CanOpenPingSocket())
    {
        GTEST_SKIP() << "ICMP datagram sockets are not allowed for this group";
    }
    if (!WriteSysctl("/proc/sys/net/ipv4/icmp_echo_ignore_all", "1"))
    {
        GTEST_SKIP() << "icmp_echo_ignore_all cannot be set here";
    }
    Ping* ping = TOVIX_NEW(Ping, kMemNetwork)("127.0.0.1");
    const uint64_t start = GetProfileTime(GetProfilerTicks());
    RunPing(ping);
    const double seconds = double(GetProfileTime(GetProfilerTicks()) - start) / 1e9;
    // Put back at once, because later pings in this namespace need their answer.
    WriteSysctl("/proc/sys/net/ipv4/icmp_echo_ignore_all", "0");
    EXPECT_TRUE(ping->GetIsDone());
    // A time-out marks the ping done but leaves the time at -1, so done alone does not mean that
    // an answer came.
    EXPECT_EQ(-1, ping->GetTime());
    EXPECT_GT(seconds, 0.9);
    EXPECT_LT(seconds, 3.0);
    ping->Release();
}

TEST(Ping, AnEmptyAddressEndsAtOnceAndTheLastReleaseDestroys)
{
    Ping* ping = TOVIX_NEW(Ping, kMemNetwork)("");
    // Stands in for the thread's reference, as PingImpl is called directly here: the count goes
    // from 2 to 1, and the final Release takes it to zero.
    ping->Retain();
    EXPECT_EQ(2, ping->GetRefCount());
    PingImpl(ping); // drops one reference
    EXPECT_EQ(1, ping->GetRefCount());
    EXPECT_FALSE(ping->GetIsDone());
    EXPECT_EQ("", ping->GetIP());
    ping->Release();
}
