/*
 * Forwards the navigation core's memory calls to the engine allocator. Long-lived and temporary
 * blocks carry different labels, so a block from dtAllocTemp must go back through dtFreeTemp and
 * one from dtAlloc or dtRealloc through dtFree.
 */
#include "External/Recast/Detour/DetourAlloc.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"

void* dtAlloc(size_t size)
{
    return malloc_internal(size, 16, kMemNavigation, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void* dtRealloc(void* ptr, size_t size)
{
    return realloc_internal(ptr, size, 16, kMemNavigation, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void dtFree(void* ptr)
{
    free_alloc_internal(ptr, kMemNavigation);
}

void* dtAllocTemp(size_t size)
{
    return malloc_internal(size, 16, kMemTempAlloc, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void dtFreeTemp(void* ptr)
{
    free_alloc_internal(ptr, kMemTempAlloc);
}
