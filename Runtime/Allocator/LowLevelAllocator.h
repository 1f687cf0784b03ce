#pragma once
// System-memory policy of the heaps: MemoryManager's low-level calls (malloc
// with a 16-byte size header).
#include <cstddef>

struct LowLevelAllocator
{
    static void* Malloc(size_t size);
    static void* Realloc(void* p, size_t size);
    static void Free(void* p);
};
