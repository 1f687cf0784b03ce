#include "Runtime/Allocator/MemoryManager.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>
#include "Runtime/Allocator/BaseAllocator.h"

// First landing: every request goes straight to the C library.

size_t MemoryManager::m_RegisteredGfxDriverMemory = 0;

alignas(16) static unsigned char g_MemoryManagerStorage[sizeof(MemoryManager)];

MemoryManager& GetMemoryManager()
{
    static MemoryManager* s_Manager = nullptr;
    if (s_Manager == nullptr)
    {
        InitializeMemoryLabels();
        s_Manager = new (g_MemoryManagerStorage) MemoryManager();
    }
    return *s_Manager;
}

MemoryManager::MemoryManager() {}
MemoryManager::~MemoryManager() {}

static int RoundAlign(int align)
{
    return ((align - 1) | 15) + 1;
}

void* MemoryManager::Allocate(size_t size, int align, const MemLabelId& label, int options, const char* file, int line)
{
    align = RoundAlign(align);
    void* p = nullptr;
    if (posix_memalign(&p, align, size ? size : 1) != 0)
        p = nullptr;
    return p;
}

void* MemoryManager::Reallocate(void* p, size_t size, int align, const MemLabelId& label, int options,
                                const char* file, int line)
{
    if (p == nullptr)
        return Allocate(size, align, label, options, file, line);
    align = RoundAlign(align);
    size_t oldSize = malloc_usable_size(p);
    void* n = std::realloc(p, size ? size : 1);
    if (n == nullptr || ((uintptr_t)n & (align - 1)) == 0)
        return n;
    void* aligned = Allocate(size, align, label, options, file, line);
    if (aligned != nullptr)
        std::memcpy(aligned, n, size < oldSize ? size : oldSize);
    std::free(n);
    return aligned;
}

void MemoryManager::Deallocate(void* p, const MemLabelId&) { std::free(p); }
void MemoryManager::Deallocate(void* p) { std::free(p); }

BaseAllocator* MemoryManager::GetAllocator(const MemLabelId&) { return nullptr; }
BaseAllocator* MemoryManager::GetAllocatorContainingPtr(const void*) { return nullptr; }
void MemoryManager::StaticInitialize() {}
void MemoryManager::ThreadInitialize(size_t) {}
void MemoryManager::ThreadCleanup() {}
void MemoryManager::InitializeMainThreadAllocators() {}
void MemoryManager::SetTempAllocatorSize(size_t) {}
void MemoryManager::FrameMaintenance(bool) {}
MemLabelId MemoryManager::AddCustomAllocator(BaseAllocator*) { return MemLabelId(kMemFirstCustomLabelId); }
void MemoryManager::RemoveCustomAllocator(BaseAllocator*) {}
void MemoryManager::InitializeMemory() { InitializeMemoryLabels(); }
size_t MemoryManager::GetAllocatedMemory(const MemLabelId&) const { return 0; }
int MemoryManager::GetAllocCount(const MemLabelId&) const { return 0; }
size_t MemoryManager::GetLargestAlloc(const MemLabelId&) const { return 0; }
size_t MemoryManager::GetTotalAllocatedMemory() { return 0; }
size_t MemoryManager::GetTotalReservedMemory() { return 0; }
size_t MemoryManager::GetTotalUnusedReservedMemory() { return 0; }
size_t MemoryManager::GetTotalProfilerMemory() { return 0; }
BaseAllocator* MemoryManager::GetAllocatorAtIndex(int) const { return nullptr; }
int MemoryManager::GetAllocatorIndex(BaseAllocator*) const { return m_NumAllocators; }
const char* MemoryManager::GetAllocatorName(int) const { return "Custom"; }
const char* MemoryManager::GetMemcatName(const MemLabelId& label)
{
    return (label.label >= 0 && label.label < kMemLabelCount) ? MemLabelName[label.label] : "Custom";
}
void MemoryManager::PrintShortMemoryStats(std::string& out, const MemLabelId&) { out += "Memory overview\n\n"; }
void MemoryManager::StartLoggingAllocations(size_t threshold)
{
    m_LogAllocations = true;
    m_LogAllocationsThreshold = threshold;
}
BaseAllocator* MemoryManager::GetInitialHeap() const { return m_InitialFallbackAllocator; }

void* MemoryManager::LowLevelAllocate(size_t size)
{
    size_t* p = static_cast<size_t*>(std::malloc(size + 16));
    if (p == nullptr)
        return nullptr;
    *p = size;
    return reinterpret_cast<char*>(p) + 16;
}

void* MemoryManager::LowLevelCAllocate(size_t count, size_t size)
{
    size_t total = count * size;
    size_t* p = static_cast<size_t*>(std::calloc(1, total + 16));
    if (p == nullptr)
        return nullptr;
    *p = total;
    return reinterpret_cast<char*>(p) + 16;
}

void* MemoryManager::LowLevelReallocate(void* p, size_t size)
{
    if (p == nullptr)
        return LowLevelAllocate(size);
    size_t* raw = static_cast<size_t*>(std::realloc(static_cast<char*>(p) - 16, size + 16));
    if (raw == nullptr)
        return nullptr;
    *raw = size;
    return reinterpret_cast<char*>(raw) + 16;
}

void MemoryManager::LowLevelFree(void* p)
{
    if (p != nullptr)
        std::free(static_cast<char*>(p) - 16);
}
