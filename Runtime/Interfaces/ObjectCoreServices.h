#pragma once
// The core runtime services the object model uses, gathered in one place: the
// memory API, the engine's lock, fixed-width integer names and the main-thread
// query.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Mutex.h"
#include <cstddef>
#include <cstdint>

typedef int32_t SInt32;
typedef uint32_t UInt32;
typedef int16_t SInt16;
typedef uint16_t UInt16;

// Aligned allocation under a label; null on failure, without the out-of-memory report.
inline void* BaseObjectAllocate(size_t size, size_t align, const MemLabelId& label)
{
    return malloc_internal(size, int(align), label, 1, __FILE__, __LINE__);
}

inline void BaseObjectFree(void* p, size_t, const MemLabelId& label)
{
    free_alloc_internal(p, label);
}

typedef Mutex BaseObjectMutex;

// Forwards to the thread layer: the thread that ran static initialisation.
bool CurrentThreadIsMainThread();
