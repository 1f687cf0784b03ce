#pragma once
// The memory profiler's part of every heap block: a 16-byte header in front of
// the user block, allocation roots and the per-thread root stack. This is the
// least the allocators need; the full profiler (root map browsing, object
// lists, related-memory reports) builds on it.
#include <cstddef>

struct AllocationRootReference;
class BaseAllocator;
struct MemLabelId;

// Directly in front of each heap block (allocators reserve it, the profiler
// fills it).
struct ProfilerAllocationHeader
{
    // The root this block is charged to; holds one count. Null: no owner.
    AllocationRootReference* owner;
    // Set when the block is itself a root; holds the root's own count.
    AllocationRootReference* self;
};
static_assert(sizeof(ProfilerAllocationHeader) == 16, "heap block layouts reserve 16 bytes");

class MemoryProfiler
{
public:
    static MemoryProfiler* s_MemoryProfiler;

    // Creates the profiler in system memory; called once by the memory
    // manager's main-thread set-up.
    static void StaticInitialize();
    static void StaticDestroy();
    static size_t GetHeaderSize() { return sizeof(ProfilerAllocationHeader); }

    // A block of a heap made before the manager was active: no size, no root.
    static void InitAllocation(void* block, BaseAllocator* alloc);

    void RegisterAllocation(void* block, const MemLabelId& label, const char* file, int line, size_t size);
    void UnregisterAllocation(void* block, BaseAllocator* alloc, size_t size, ProfilerAllocationHeader** outRoot,
                              const MemLabelId& label);

    bool PushAllocationRoot(const void* block, bool forcePush);
    void PopAllocationRoot();
    ProfilerAllocationHeader* GetCurrentRootHeader();

    void RegisterRootAllocation(void* block, BaseAllocator* alloc, const char* areaName, const char* objectName);
    void TransferOwnership(void* block, BaseAllocator* alloc, ProfilerAllocationHeader* newRoot);
    AllocationRootReference* GetRootReferenceFromHeader(ProfilerAllocationHeader* header);

    // Frees the calling thread's root stack.
    void ThreadCleanup();

    // Graphics-driver memory attributed to an identifier.
    void RegisterMemoryToID(unsigned int id, size_t size);
    void UnregisterMemoryToID(unsigned int id, size_t size);
    size_t GetMemoryForID(unsigned int id);

    // Bytes charged to the root that the object's block is.
    static size_t GetRelatedMemorySize(const void* object);

private:
    MemoryProfiler();
    ~MemoryProfiler();
    struct Impl;
    Impl* m_Impl;
};
