#pragma once
// Shared pieces of the thread benchmarks.

#include "Runtime/Allocator/MemoryManager.h"

#include <cstdint>

// Runtime start-up, once: benchmarks measure the engine as it runs.
inline void EnsureEngineMemory()
{
    static bool done = false;
    if (!done)
    {
        GetMemoryManager();
        MemoryManager::StaticInitialize();
        done = true;
    }
}

// About a microsecond of dependent integer work on current x86-64 machines.
inline uint64_t MicrosecondOfWork(uint64_t seed)
{
    uint64_t x = seed;
    for (int i = 0; i < 700; ++i)
        x = x * 6364136223846793005ull + 1442695040888963407ull;
    return x;
}
