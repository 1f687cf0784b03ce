#pragma once
// The memory profiler: attributes every tracked heap block to an owner, an
// allocation root (usually the memory of an engine object).
//
// Each tracking allocator keeps a ProfilerAllocationHeader directly in front
// of every block it hands out, sized by sizeof (GetHeaderSize). A block is
// unowned, a member of one root (linked into the root's list, its size added
// to the root's), or itself a root (its size field holds its own size plus
// every member's). A block is charged to the root its label names (a counted
// AllocationRootReference), or else to the top of the allocating thread's
// root stack. A freed root leaves its members unowned, and labels that
// outlive it charge nothing.
//
// Threads: any thread allocates and frees. Member lists, the root map and the
// related-memory map change under one recursive mutex; root sizes change by
// atomic adds. The root stack and the re-entrancy flag are per thread: the
// flag keeps the profiler's own memory out of the accounting.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Allocator/AllocatorThreadLocal.h"

struct AllocationRootReference;
class BaseAllocator;
struct MemLabelId;

// In front of each tracked block (allocators reserve it, the profiler fills
// it). The owner is pointer-sized: a root header's address does not fit the
// 32-bit word a 32-bit layout would use.
struct ProfilerAllocationHeader
{
    enum : uintptr_t
    {
        kRootFlag = 1,      // the block is a root
        kNamedRootFlag = 2, // ... entered in the root map
        kFlagMask = 3
    };

    // Owner and size first: a free reads them right after the heap's size
    // word in front of the header, so all three mostly share a cache line.
    // Member: owning root header (low two bits 0), or 0 when unowned.
    // Root: kRootFlag, or kRootFlag | kNamedRootFlag.
    std::atomic<uintptr_t> owner;
    // Member: the block's size. Root: own size plus every member's.
    std::atomic<size_t> size;
    // Member: next member of the owner's list. Root: first member.
    ProfilerAllocationHeader* next;
    // Member: previous member, or the root header for the first member.
    // Root: the root's AllocationRootReference.
    void* previous;
};

class MemoryProfiler
{
public:
    struct RootAllocationInfo
    {
        const char* areaName;
        const char* objectName;
        size_t memorySize; // bytes
    };

    static MemoryProfiler* s_MemoryProfiler;

    // Creates the profiler in untracked memory and the calling (main)
    // thread's root stack; called once by the memory manager's main-thread
    // set-up.
    static void StaticInitialize();
    static void StaticDestroy();
    static size_t GetHeaderSize() { return sizeof(ProfilerAllocationHeader); }

    // Resets the header of a block made before the manager was active.
    static void InitAllocation(void* block, BaseAllocator* alloc);

    void RegisterAllocation(void* block, const MemLabelId& label, const char* file, int line, size_t size);
    void RegisterAllocation(void* block, BaseAllocator* alloc, const MemLabelId& label, const char* file, int line,
                            size_t size);
    // Detaches a block that is being freed; the root it was charged to goes
    // to outRoot when given (the block itself for a root).
    void UnregisterAllocation(void* block, BaseAllocator* alloc, size_t size, ProfilerAllocationHeader** outRoot,
                              const MemLabelId& label);
    // The same for a caller that has the block's header and size at hand
    // (the memory manager's main-thread heap path): nothing is looked up,
    // and a block charged to no root is handled inline. The root reference
    // is the label's.
    inline void RegisterAllocationHeader(ProfilerAllocationHeader* header, AllocationRootReference* rootReference,
                                         size_t size);
    inline void UnregisterAllocationHeader(void* block, ProfilerAllocationHeader* header, size_t size,
                                           ProfilerAllocationHeader** outRoot);
    // The tests of their inline cases, for a caller that inlines them too:
    // a block that would be charged to no root (then its header is set up
    // unowned), and a freed block whose header is detached without the lock
    // (then DetachUnownedHeader).
    static inline bool ChargesNoRoot(AllocationRootReference* rootReference);
    static inline bool DetachesWithoutLock(const ProfilerAllocationHeader* header);
    static inline void DetachUnownedHeader(ProfilerAllocationHeader* header, size_t size);
    // Charges the block to another root (null: the default root, which the
    // player does not have, leaving the block unowned).
    void TransferOwnership(void* block, BaseAllocator* alloc, ProfilerAllocationHeader* newRoot);
    ProfilerAllocationHeader* GetAllocationRootHeader(void* block, const MemLabelId& label);

    // Callers pop only when the push returned true.
    bool PushAllocationRoot(const void* block, bool forcePush);
    void PopAllocationRoot();
    static inline ProfilerAllocationHeader* GetCurrentRootHeader();
    // The root's reference with one more count; null for non-roots.
    AllocationRootReference* GetRootReferenceFromHeader(ProfilerAllocationHeader* header);

    // Makes the block a root; named (entered in the root map) with an area name.
    void RegisterRootAllocation(void* block, BaseAllocator* alloc, const char* areaName, const char* objectName);
    void UnregisterRootAllocation(void* block);
    void SetRootAllocationObjectName(void* block, const char* objectName);
    // Appends one entry per named root, in ascending block address.
    void GetRootAllocationInfos(std::vector<RootAllocationInfo>& infos);

    // Frees the calling thread's root stack (threads other than the main one).
    void ThreadCleanup();

    // Memory kept outside the heap (graphics uploads) per instance ID.
    void RegisterMemoryToID(unsigned int id, size_t size);
    void UnregisterMemoryToID(unsigned int id, size_t size);
    size_t GetRelatedIDMemorySize(unsigned int id);
    size_t GetMemoryForID(unsigned int id) { return GetRelatedIDMemorySize(id); }

    // The size field of the tracked block at the pointer (for a root: its
    // own size plus everything charged to it), or 0.
    static size_t GetRelatedMemorySize(const void* pointer);

    // List and header primitives.
    static void SetupAllocationHeader(ProfilerAllocationHeader* header, ProfilerAllocationHeader* root, size_t size)
    {
        header->next = nullptr;
        header->previous = nullptr;
        header->size.store(size, std::memory_order_relaxed);
        header->owner.store(reinterpret_cast<uintptr_t>(root), std::memory_order_relaxed);
    }
    void InsertAfterRoot(ProfilerAllocationHeader* root, ProfilerAllocationHeader* header);
    void UnlinkHeader(ProfilerAllocationHeader* header);
    void UnlinkAllAllocations(ProfilerAllocationHeader* root);
    // Walks the root's list; true when every member names the root as owner.
    bool ValidateRoot(ProfilerAllocationHeader* root);
    const char* GetOverview() const { return ""; }

    MemoryProfiler();
    ~MemoryProfiler();

private:
    // The cases of the two inline paths that charge or leave a root.
    void RegisterChargedHeader(ProfilerAllocationHeader* header, AllocationRootReference* rootReference, size_t size);
    void UnregisterOwnedHeader(void* block, ProfilerAllocationHeader* header, size_t size,
                               ProfilerAllocationHeader** outRoot);

    struct Impl;
    Impl* m_Impl;
    ProfilerAllocationHeader* m_DefaultTransferRoot = nullptr;
};

// The calling thread's root stack; entry 0 is always null (no root).
struct ProfilerRootStack
{
    ProfilerAllocationHeader** entries = nullptr;
    int capacity = 0;
    int top = -1;
};
extern TOVIX_HEAP_TLS constinit thread_local ProfilerRootStack t_ProfilerRootStack;
// Set while the profiler works or allocates for itself: blocks allocated
// meanwhile are charged to nobody.
extern TOVIX_HEAP_TLS constinit thread_local bool t_ProfilerRecordingAllocation;

inline ProfilerAllocationHeader* MemoryProfiler::GetCurrentRootHeader()
{
    return t_ProfilerRootStack.entries ? t_ProfilerRootStack.entries[t_ProfilerRootStack.top] : nullptr;
}

inline bool MemoryProfiler::ChargesNoRoot(AllocationRootReference* rootReference)
{
    return t_ProfilerRecordingAllocation || (rootReference == nullptr && GetCurrentRootHeader() == nullptr);
}

inline bool MemoryProfiler::DetachesWithoutLock(const ProfilerAllocationHeader* header)
{
    // A root freed on another thread clears its members' owners with a
    // release store after their last touch, so seeing 0 here means nobody
    // else writes this header.
    return !t_ProfilerRecordingAllocation && header->owner.load(std::memory_order_acquire) == 0;
}

inline void MemoryProfiler::DetachUnownedHeader(ProfilerAllocationHeader* header, size_t size)
{
    // Nobody else writes an unowned header: no locked instruction.
    header->size.store(header->size.load(std::memory_order_relaxed) - size, std::memory_order_relaxed);
}

inline void MemoryProfiler::RegisterAllocationHeader(ProfilerAllocationHeader* header,
                                                     AllocationRootReference* rootReference, size_t size)
{
    if (header == nullptr)
        return;
    // A block with no root to charge touches nothing shared: its header is
    // its own until the block is handed out, so it is written without the lock.
    if (ChargesNoRoot(rootReference))
        SetupAllocationHeader(header, nullptr, size);
    else
        RegisterChargedHeader(header, rootReference, size);
}

inline void MemoryProfiler::UnregisterAllocationHeader(void* block, ProfilerAllocationHeader* header, size_t size,
                                                       ProfilerAllocationHeader** outRoot)
{
    if (t_ProfilerRecordingAllocation)
        return;
    if (header != nullptr && !DetachesWithoutLock(header))
    {
        UnregisterOwnedHeader(block, header, size, outRoot);
        return;
    }
    if (header != nullptr)
        DetachUnownedHeader(header, size);
    if (outRoot != nullptr)
        *outRoot = nullptr;
}
