/*
 * Keeps one copied table of calls and a flag; the getter gives null until a table is set or once
 * null is passed.
 */
#include "Runtime/Mono/ManagedLivenessCalls.h"

namespace
{
ManagedLivenessCalls gLivenessCalls;
bool gHasLivenessCalls = false;
} // namespace

void SetManagedLivenessCalls(const ManagedLivenessCalls* calls)
{
    gHasLivenessCalls = calls != nullptr;
    gLivenessCalls = calls != nullptr ? *calls : ManagedLivenessCalls();
}

const ManagedLivenessCalls* GetManagedLivenessCalls()
{
    return gHasLivenessCalls ? &gLivenessCalls : nullptr;
}
