/*
 * Defines the label records and keeps the counts that tie a label to its root allocation. A
 * MemLabelId owns one count on its rootReference: the constructor and SetRootHeader get it from
 * the profiler, assignment adds one, ReleaseReference gives it back, and the last release frees
 * the record. The free functions after these forward to the profiler or to a label's allocator,
 * and do nothing or return a neutral value when there is none.
 */
#include "Runtime/Allocator/MemoryLabels.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Profiler/MemoryProfiler.h"

// constinit: numbered before any dynamic initialiser can allocate.
#define TOVIX_MEM_LABEL(name) constinit MemLabelId kMem##name(kMem##name##Id);
#include "Runtime/Allocator/MemoryLabelList.h"
#undef TOVIX_MEM_LABEL

// Expanded from the same list as s_LabelRecords, so index i means the same label in both tables.
const char* const MemLabelName[kMemLabelCount] = {
#define TOVIX_MEM_LABEL(name) #name,
#include "Runtime/Allocator/MemoryLabelList.h"
#undef TOVIX_MEM_LABEL
};

static MemLabelId* const s_LabelRecords[kMemLabelCount] = {
#define TOVIX_MEM_LABEL(name) &kMem##name,
#include "Runtime/Allocator/MemoryLabelList.h"
#undef TOVIX_MEM_LABEL
};

void InitializeMemoryLabels()
{
    for (int i = 0; i < kMemLabelCount; i++)
    {
        s_LabelRecords[i]->label = static_cast<MemLabelIdentifier>(i);
        // Overwrites the reference without releasing it, so this must run before a label is given
        // a root, or that count is lost.
        s_LabelRecords[i]->rootReference = nullptr;
    }
}

MemLabelId::MemLabelId(MemLabelIdentifier id, ProfilerAllocationHeader* rootHeader)
    : label(id), rootReference(get_root_reference_from_header(rootHeader))
{
}

MemLabelId& MemLabelId::operator=(const MemLabelId& other)
{
    // Take the new count first: assigning a label to itself keeps the count.
    AllocationRootReference* newRef = copy_root_reference(other.rootReference);
    release_root_reference(rootReference);
    label = other.label;
    rootReference = newRef;
    return *this;
}

void MemLabelId::SetRootHeader(ProfilerAllocationHeader* rootHeader)
{
    // Fetched before the old one is released, so setting the same root again cannot drop its count
    // to zero in between. It is stored without a further increment, so it must arrive already
    // counted.
    AllocationRootReference* newRef = get_root_reference_from_header(rootHeader);
    release_root_reference(rootReference);
    rootReference = newRef;
}

void MemLabelId::ReleaseReference()
{
    AllocationRootReference* ref = rootReference;
    // Cleared before the release, so a second call finds null and does nothing.
    rootReference = nullptr;
    release_root_reference(ref);
}

AllocationRootReference* get_root_reference_from_header(ProfilerAllocationHeader* header)
{
    MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler;
    return profiler ? profiler->GetRootReferenceFromHeader(header) : nullptr;
}

AllocationRootReference* copy_root_reference(AllocationRootReference* ref)
{
    // The caller must already hold a count, since an increment cannot revive a record that reached
    // zero.
    if (ref != nullptr)
        __atomic_add_fetch(&ref->refCount, 1, __ATOMIC_SEQ_CST);
    return ref;
}

void release_root_reference(AllocationRootReference* ref)
{
    if (ref == nullptr)
        return;
    // With two holders the first decrement yields 1 and the second 0, so exactly one of them frees
    // the record, even on different threads.
    if (__atomic_sub_fetch(&ref->refCount, 1, __ATOMIC_SEQ_CST) == 0)
        free_alloc_internal(ref, kMemProfiler);
}

ProfilerAllocationHeader* get_root_header_from_reference(AllocationRootReference* ref)
{
    return ref ? ref->root : nullptr;
}

bool push_allocation_root(const void* block, bool forcePush)
{
    MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler;
    return profiler ? profiler->PushAllocationRoot(block, forcePush) : false;
}

void pop_allocation_root()
{
    if (MemoryProfiler::s_MemoryProfiler)
        MemoryProfiler::s_MemoryProfiler->PopAllocationRoot();
}

ProfilerAllocationHeader* get_current_allocation_root_header_internal()
{
    MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler;
    return profiler ? profiler->GetCurrentRootHeader() : nullptr;
}

// The label must be the one the block was allocated under, because its allocator's layout locates
// the header.
ProfilerAllocationHeader* get_allocation_header_internal(const void* block, const MemLabelId& label)
{
    BaseAllocator* alloc = GetMemoryManager().GetAllocator(label);
    return alloc ? alloc->GetProfilerHeader(block) : nullptr;
}

void assign_allocation_root(void* block, const MemLabelId& label, const char* areaName, const char* objectName)
{
    MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler;
    if (profiler)
        profiler->RegisterRootAllocation(block, GetMemoryManager().GetAllocator(label), areaName, objectName);
}

void set_root_allocation(void* block, const MemLabelId& label, const char* areaName, const char* objectName)
{
    pop_allocation_root();
    assign_allocation_root(block, label, areaName, objectName);
}

void transfer_ownership_root_header(void* block, const MemLabelId& label, ProfilerAllocationHeader* newRoot)
{
    // Temporary blocks carry no profiler header.
    if (label.label == kMemTempAllocId)
        return;
    MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler;
    if (profiler)
        profiler->TransferOwnership(block, GetMemoryManager().GetAllocator(label), newRoot);
}

void transfer_ownership(void* block, const MemLabelId& label, const void* newOwner)
{
    // Tested here too, before the search for the owner's allocator, which would be wasted on a
    // temporary block.
    if (label.label == kMemTempAllocId)
        return;
    // The owner comes without a label, so its allocator is found by address; an owner in none of
    // them passes a null root on.
    BaseAllocator* ownerAlloc = GetMemoryManager().GetAllocatorContainingPtr(newOwner);
    ProfilerAllocationHeader* ownerHeader = ownerAlloc ? ownerAlloc->GetProfilerHeader(newOwner) : nullptr;
    transfer_ownership_root_header(block, label, ownerHeader);
}

bool ValidateAllocatorIntegrity(const MemLabelId& label)
{
    BaseAllocator* alloc = GetMemoryManager().GetAllocator(label);
    // A label without an allocator has nothing to check and counts as intact.
    return alloc ? alloc->CheckIntegrity() : true;
}
