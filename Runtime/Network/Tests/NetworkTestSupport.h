#pragma once
// Shared helpers of the network tests: loopback TCP pairs and the namespace
// test (NetworkTestMain.cpp).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/Profiler/ProfilerTime.h"

// True when the tests run in their own namespace with only loopback: only
// then may a test send discovery datagrams or change network settings.
inline bool InPrivateNetworkNamespace()
{
    const char* value = getenv("TOVIX_TEST_NETNS");
    return value != nullptr && strcmp(value, "1") == 0;
}

#define REQUIRE_PRIVATE_NETWORK_NAMESPACE()                                                         \
    do                                                                                              \
    {                                                                                               \
        if (!InPrivateNetworkNamespace())                                                           \
            GTEST_SKIP() << "needs a network namespace with only loopback (unshare -rn)";           \
    } while (0)

// A connected pair of TCP handles over 127.0.0.1; false when it cannot be made.
bool MakeLoopbackPair(int& a, int& b);
// Writes a sysctl file; false when the machine does not allow it.
bool WriteSysctl(const char* path, const char* value);

// The profiler clock in nanoseconds: what the network layer times itself with.
inline uint64_t NowNS()
{
    return GetProfileTime(GetProfilerTicks());
}
