#include "Runtime/Profiler/MemoryProfiler.h"

#include <map>
#include <new>
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"

MemoryProfiler* MemoryProfiler::s_MemoryProfiler = nullptr;

namespace
{
struct RootStack
{
    ProfilerAllocationHeader** entries;
    int count;
    int capacity;
};

thread_local RootStack* t_RootStack = nullptr;
// Set while the profiler allocates for itself: those blocks are not recorded.
thread_local bool t_InBookkeeping = false;

struct BookkeepingScope
{
    bool previous;
    BookkeepingScope() : previous(t_InBookkeeping) { t_InBookkeeping = true; }
    ~BookkeepingScope() { t_InBookkeeping = previous; }
};

void Charge(AllocationRootReference* owner, long long delta)
{
    if (owner != nullptr)
        __atomic_add_fetch(&owner->accumulatedSize, (unsigned long long)delta, __ATOMIC_RELAXED);
}
}

typedef std::map<unsigned int, size_t, std::less<unsigned int>,
                 stl_allocator<std::pair<const unsigned int, size_t>, kMemProfilerId>>
    IDMemoryMap;

struct MemoryProfiler::Impl
{
    Mutex mutex;
    IDMemoryMap idMemory;
};

MemoryProfiler::MemoryProfiler()
{
    void* mem = MemoryManager::LowLevelAllocate(sizeof(Impl));
    m_Impl = new (mem) Impl();
}

MemoryProfiler::~MemoryProfiler()
{
    BookkeepingScope scope;
    m_Impl->~Impl();
    MemoryManager::LowLevelFree(m_Impl);
}

void MemoryProfiler::StaticInitialize()
{
    if (s_MemoryProfiler != nullptr)
        return;
    void* mem = MemoryManager::LowLevelAllocate(sizeof(MemoryProfiler));
    s_MemoryProfiler = new (mem) MemoryProfiler();
}

void MemoryProfiler::StaticDestroy()
{
    MemoryProfiler* profiler = s_MemoryProfiler;
    if (profiler == nullptr)
        return;
    profiler->ThreadCleanup();
    s_MemoryProfiler = nullptr;
    profiler->~MemoryProfiler();
    MemoryManager::LowLevelFree(profiler);
}

void MemoryProfiler::InitAllocation(void* block, BaseAllocator* alloc)
{
    if (alloc == nullptr)
        return;
    ProfilerAllocationHeader* header = alloc->GetProfilerHeader(block);
    if (header != nullptr)
    {
        header->owner = nullptr;
        header->self = nullptr;
    }
}

void MemoryProfiler::RegisterAllocation(void* block, const MemLabelId& label, const char* file, int line, size_t size)
{
    BaseAllocator* alloc = GetMemoryManager().GetAllocator(label);
    ProfilerAllocationHeader* header = alloc ? alloc->GetProfilerHeader(block) : nullptr;
    if (header == nullptr)
        return;
    header->owner = nullptr;
    header->self = nullptr;
    if (t_InBookkeeping)
        return;
    AllocationRootReference* owner = label.rootReference;
    if (owner == nullptr)
    {
        ProfilerAllocationHeader* current = GetCurrentRootHeader();
        owner = current ? current->self : nullptr;
    }
    header->owner = copy_root_reference(owner);
    Charge(owner, (long long)size);
}

void MemoryProfiler::UnregisterAllocation(void* block, BaseAllocator* alloc, size_t size,
                                          ProfilerAllocationHeader** outRoot, const MemLabelId& label)
{
    if (block == nullptr || t_InBookkeeping || alloc == nullptr)
        return;
    ProfilerAllocationHeader* header = alloc->GetProfilerHeader(block);
    if (header == nullptr)
        return;
    AllocationRootReference* owner = header->owner;
    if (outRoot != nullptr)
        *outRoot = owner ? owner->root : nullptr;
    header->owner = nullptr;
    AllocationRootReference* self = header->self;
    header->self = nullptr;

    BookkeepingScope scope;
    Charge(owner, -(long long)size);
    release_root_reference(owner);
    if (self != nullptr)
    {
        // Blocks still charged to this root keep the record alive through their
        // counts; they no longer reach the freed header.
        __atomic_store_n(&self->root, nullptr, __ATOMIC_RELEASE);
        release_root_reference(self);
    }
}

bool MemoryProfiler::PushAllocationRoot(const void* block, bool forcePush)
{
    ProfilerAllocationHeader* header = nullptr;
    if (block != nullptr)
    {
        BaseAllocator* alloc = GetMemoryManager().GetAllocatorContainingPtr(block);
        header = alloc ? alloc->GetProfilerHeader(block) : nullptr;
    }
    RootStack* stack = t_RootStack;
    if (stack == nullptr && block == nullptr)
        return false;
    if (!forcePush && stack != nullptr && stack->count > 0 && stack->entries[stack->count - 1] == header)
        return false;

    BookkeepingScope scope;
    if (stack == nullptr)
    {
        stack = static_cast<RootStack*>(TOVIX_MALLOC(kMemProfiler, sizeof(RootStack)));
        if (stack == nullptr)
            return false;
        stack->capacity = 10;
        stack->count = 0;
        stack->entries = static_cast<ProfilerAllocationHeader**>(
            TOVIX_MALLOC(kMemProfiler, stack->capacity * sizeof(ProfilerAllocationHeader*)));
        t_RootStack = stack;
    }
    if (stack->count == stack->capacity)
    {
        void* grown = TOVIX_REALLOC(kMemProfiler, stack->entries, stack->capacity * 2 * sizeof(ProfilerAllocationHeader*));
        if (grown == nullptr)
            return false;
        stack->entries = static_cast<ProfilerAllocationHeader**>(grown);
        stack->capacity *= 2;
    }
    stack->entries[stack->count++] = header;
    return true;
}

void MemoryProfiler::PopAllocationRoot()
{
    RootStack* stack = t_RootStack;
    if (stack != nullptr && stack->count > 0)
        stack->count--;
}

ProfilerAllocationHeader* MemoryProfiler::GetCurrentRootHeader()
{
    RootStack* stack = t_RootStack;
    return (stack != nullptr && stack->count > 0) ? stack->entries[stack->count - 1] : nullptr;
}

void MemoryProfiler::RegisterRootAllocation(void* block, BaseAllocator* alloc, const char* areaName,
                                            const char* objectName)
{
    ProfilerAllocationHeader* header = alloc ? alloc->GetProfilerHeader(block) : nullptr;
    if (header == nullptr || header->self != nullptr)
        return;
    BookkeepingScope scope;
    AllocationRootReference* ref =
        static_cast<AllocationRootReference*>(TOVIX_MALLOC(kMemProfiler, sizeof(AllocationRootReference)));
    if (ref == nullptr)
        return;
    ref->refCount = 1;
    ref->root = header;
    ref->accumulatedSize = alloc->GetPtrSize(block);
    header->self = ref;
}

void MemoryProfiler::TransferOwnership(void* block, BaseAllocator* alloc, ProfilerAllocationHeader* newRoot)
{
    ProfilerAllocationHeader* header = alloc ? alloc->GetProfilerHeader(block) : nullptr;
    if (header == nullptr)
        return;
    size_t size = alloc->GetPtrSize(block);
    BookkeepingScope scope;
    AllocationRootReference* oldOwner = header->owner;
    AllocationRootReference* newOwner = newRoot ? newRoot->self : nullptr;
    if (oldOwner == newOwner)
        return;
    Charge(oldOwner, -(long long)size);
    header->owner = copy_root_reference(newOwner);
    Charge(newOwner, (long long)size);
    release_root_reference(oldOwner);
}

AllocationRootReference* MemoryProfiler::GetRootReferenceFromHeader(ProfilerAllocationHeader* header)
{
    if (header == nullptr || t_InBookkeeping)
        return nullptr;
    return copy_root_reference(header->self);
}

void MemoryProfiler::ThreadCleanup()
{
    RootStack* stack = t_RootStack;
    if (stack == nullptr)
        return;
    BookkeepingScope scope;
    t_RootStack = nullptr;
    TOVIX_FREE(kMemProfiler, stack->entries);
    TOVIX_FREE(kMemProfiler, stack);
}

void MemoryProfiler::RegisterMemoryToID(unsigned int id, size_t size)
{
    BookkeepingScope scope;
    Mutex::AutoLock lock(m_Impl->mutex);
    m_Impl->idMemory[id] += size;
}

void MemoryProfiler::UnregisterMemoryToID(unsigned int id, size_t size)
{
    BookkeepingScope scope;
    Mutex::AutoLock lock(m_Impl->mutex);
    IDMemoryMap::iterator it = m_Impl->idMemory.find(id);
    if (it == m_Impl->idMemory.end())
    {
        ErrorString("Id not found in map");
        return;
    }
    it->second -= size;
    if (it->second == 0)
        m_Impl->idMemory.erase(it);
}

size_t MemoryProfiler::GetMemoryForID(unsigned int id)
{
    Mutex::AutoLock lock(m_Impl->mutex);
    IDMemoryMap::iterator it = m_Impl->idMemory.find(id);
    return it == m_Impl->idMemory.end() ? 0 : it->second;
}

size_t MemoryProfiler::GetRelatedMemorySize(const void* object)
{
    BaseAllocator* alloc = GetMemoryManager().GetAllocatorContainingPtr(object);
    ProfilerAllocationHeader* header = alloc ? alloc->GetProfilerHeader(object) : nullptr;
    if (header == nullptr || header->self == nullptr)
        return 0;
    return (size_t)__atomic_load_n(&header->self->accumulatedSize, __ATOMIC_RELAXED);
}
