#pragma once
// Freed blocks filled with a pattern, for runs that must see a use of freed
// memory in the default build, where the heaps keep a freed block's bytes
// (and hand the block out again of the same size): a pointer read from a
// freed block is not canonical, so its first use crashes; a float reads
// about -2e18, an int -572662307. Off unless the environment holds
// "TOVIX_POISON_FREED_MEMORY=1" when the memory manager starts (the chaos
// stage's test turns it on). Off, the hot paths pay nothing: a heap made
// while it is on keeps no freed blocks for reuse, so every free takes the
// heap's full path, which fills the block (the fixed-size record pools are
// not filled). The system-malloc build leaves freed memory to its checker.
#include <cstddef>
#include <cstring>

namespace FreedBlockPoison
{
const unsigned char kPattern = 0xDD;
extern bool g_Enabled;

inline void Fill(void* p, size_t size)
{
    if (__builtin_expect(g_Enabled, false))
        std::memset(p, kPattern, size);
}

// Reads the environment once; called by the memory manager as it starts.
void ConfigureFromEnvironment();
void SetEnabledForTesting(bool enabled);
} // namespace FreedBlockPoison
