/*
 * Returns seconds from a replaceable function when one is set, and from the monotonic steady clock
 * otherwise.
 */
#include "Runtime/Network/NetworkClock.h"

#include <chrono>

static NetworkClockFunction sClock = nullptr;

double NetworkWallClockSeconds()
{
    if (sClock)
        return sClock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SetNetworkWallClockForTests(NetworkClockFunction clock)
{
    sClock = clock;
}
