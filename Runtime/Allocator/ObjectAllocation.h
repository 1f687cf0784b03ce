#pragma once
// The allocation calls and fixed-width integer names of the object model's
// core types (objects, shared strings): below the object model, so that the
// containers use them too.

#include "Runtime/Allocator/MemoryMacros.h"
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
