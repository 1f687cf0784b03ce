#pragma once
// Memory labels. Every allocation names a label: the label picks the allocator
// (MemoryManager keeps the table) and the heading the bytes are counted under.
// A label value may also carry a counted reference to an allocation root, the
// object that owns the memory as recorded by the memory profiler.

struct ProfilerAllocationHeader;

// Label numbers: 0..86 built in, 87 the count (names no allocator), 4096 and up
// handed out to custom allocators by MemoryManager::AddCustomAllocator.
enum MemLabelIdentifier : int
{
#define TOVIX_MEM_LABEL(name) kMem##name##Id,
#include "Runtime/Allocator/MemoryLabelList.h"
#undef TOVIX_MEM_LABEL
    kMemLabelCount,
    kMemFirstCustomLabelId = 4096
};

// Shared record made by the profiler when a block becomes a root. The count is
// changed only with atomic read-modify-write operations; at zero the record is
// freed with kMemProfiler.
struct AllocationRootReference
{
    int refCount;
    // Null once the root block is gone while labels naming it live on.
    ProfilerAllocationHeader* root;
};

AllocationRootReference* get_root_reference_from_header(ProfilerAllocationHeader* header);
// Adds one count; null passes through.
AllocationRootReference* copy_root_reference(AllocationRootReference* ref);
// Drops one count, freeing the record at zero; null is ignored.
void release_root_reference(AllocationRootReference* ref);
ProfilerAllocationHeader* get_root_header_from_reference(AllocationRootReference* ref);

// The label passed with every allocation. It owns one count of the root
// reference it holds.
struct MemLabelId
{
    MemLabelIdentifier label;
    AllocationRootReference* rootReference;

    constexpr MemLabelId() : label(kMemDefaultId), rootReference(nullptr) {}
    constexpr explicit MemLabelId(MemLabelIdentifier id) : label(id), rootReference(nullptr) {}
    // A label charged to the given root (null: no root).
    MemLabelId(MemLabelIdentifier id, ProfilerAllocationHeader* rootHeader);
    MemLabelId(const MemLabelId& other) : label(other.label), rootReference(copy_root_reference(other.rootReference)) {}
    MemLabelId& operator=(const MemLabelId& other);
    ~MemLabelId() { ReleaseReference(); }

    // Replaces the root with the one the profiler derives from the header.
    void SetRootHeader(ProfilerAllocationHeader* rootHeader);
    void ReleaseReference();
    ProfilerAllocationHeader* GetRootHeader() const { return get_root_header_from_reference(rootReference); }
};

// The global label records kMemDefault .. kMemWinRTTLS, numbered at compile time
// so they are valid in every static initialiser.
#define TOVIX_MEM_LABEL(name) extern MemLabelId kMem##name;
#include "Runtime/Allocator/MemoryLabelList.h"
#undef TOVIX_MEM_LABEL

// Printed names, indexed by label number.
extern const char* const MemLabelName[kMemLabelCount];

// Writes number n and no root into every global record (they are already
// numbered; kept for the start-up call that the memory manager makes).
void InitializeMemoryLabels();

// Allocation roots, forwarded to the memory profiler.
// Pushes the block's root header (or null) on the calling thread's root stack;
// the caller pops only when true came back. False without a profiler.
bool push_allocation_root(const void* block, bool forcePush);
void pop_allocation_root();
ProfilerAllocationHeader* get_current_allocation_root_header_internal();
ProfilerAllocationHeader* get_allocation_header_internal(const void* block, const MemLabelId& label);
// Pops the root stack, then names the block as a root.
void set_root_allocation(void* block, const MemLabelId& label, const char* areaName, const char* objectName);
// Names the block as a root without popping.
void assign_allocation_root(void* block, const MemLabelId& label, const char* areaName, const char* objectName);
void transfer_ownership_root_header(void* block, const MemLabelId& label, ProfilerAllocationHeader* newRoot);
// Charges the block to the root that owns newOwner's block.
void transfer_ownership(void* block, const MemLabelId& label, const void* newOwner);
bool ValidateAllocatorIntegrity(const MemLabelId& label);
