/*
 * Makes a single load attempt, remembered in s_LoadState: whichever entry point comes first logs
 * the error, and later calls return without logging again.
 */
#include "Runtime/Profiler/SharkProfiling.h"

#include "Runtime/Utilities/LogAssert.h"

namespace
{
// -1 not tried yet, 1 loaded, 0 failed (never retried).
int s_LoadState = -1;
} // namespace

bool LoadChudFunctionPointers()
{
    if (s_LoadState != -1)
        return s_LoadState == 1;
    ErrorString("Failed loading Shark system library");
    s_LoadState = 0;
    return false;
}

void SharkBeginRemoteProfiling()
{
    LoadChudFunctionPointers();
}

void SharkEndRemoteProfiling()
{
    LoadChudFunctionPointers();
}
