/*
 * Forwards the heaps' system-memory policy to MemoryManager's static calls, out of line so the
 * header need not include MemoryManager.h.
 */
#include "Runtime/Allocator/LowLevelAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"

void* LowLevelAllocator::Malloc(size_t size) { return MemoryManager::LowLevelAllocate(size); }
void* LowLevelAllocator::Realloc(void* p, size_t size) { return MemoryManager::LowLevelReallocate(p, size); }
void LowLevelAllocator::Free(void* p) { MemoryManager::LowLevelFree(p); }
