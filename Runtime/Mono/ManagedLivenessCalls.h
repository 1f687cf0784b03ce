#pragma once
// The managed heap's reachability walk, as the unused-asset collection uses
// it: objects of the filter class (and derived) that the walk reaches are
// reported to the callback in batches. The script host installs its walk
// when the runtime starts; until then (and without a runtime) only engine
// references count.

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

struct ManagedLivenessCalls
{
    typedef void ReachedCallback(MonoObject** objects, int count, void* userData);
    void* (*begin)(MonoClass* filterClass, int maxCount, ReachedCallback* callback, void* userData) = nullptr;
    void (*fromRoot)(MonoObject* root, void* state) = nullptr;
    void (*fromStatics)(void* state) = nullptr;
    void (*end)(void* state) = nullptr;
};

// Null, or all four set. The calls are copied.
void SetManagedLivenessCalls(const ManagedLivenessCalls* calls);
const ManagedLivenessCalls* GetManagedLivenessCalls();
