/*
 * Gives each allocator its name and a distinct number from an atomic counter.
 */
#include "Runtime/Allocator/BaseAllocator.h"

// First allocator built gets 17.
static std::atomic<int> g_IncrementIdentifier{16};

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name), m_AllocatorIdentifier(g_IncrementIdentifier.fetch_add(1) + 1)
{
}
