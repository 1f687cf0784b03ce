/*
 * Charges memory blocks to root blocks, so that a root's size covers itself and what was allocated
 * on its behalf. The state sits in a header per block: the owner word says whether the block is
 * unowned, a member or a root, and members hang on a doubly linked list that starts at the root's
 * header. A per-thread stack supplies the current root when a label names none. One mutex guards
 * the lists, the root names and the per-ID totals, and a thread-local flag marks the profiler's
 * own allocations.
 */
#include "Runtime/Profiler/MemoryProfiler.h"

#include <map>
#include <new>
#include <string>
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"

MemoryProfiler* MemoryProfiler::s_MemoryProfiler = nullptr;
TOVIX_HEAP_TLS constinit thread_local ProfilerRootStack t_ProfilerRootStack;
// While this is set, UnregisterAllocation ignores frees on this thread, so the profiler's own
// bookkeeping does not recurse into itself.
TOVIX_HEAP_TLS constinit thread_local bool t_ProfilerRecordingAllocation = false;

namespace
{
// These are starting capacities; PushAllocationRoot doubles a full stack.
const int kMainThreadRootStackSize = 20;
const int kThreadRootStackSize = 10;


// Restores the earlier value instead of false, so that leaving a nested scope does not switch the
// flag off for the outer one.
struct RecordingScope
{
    bool previous;
    RecordingScope() : previous(t_ProfilerRecordingAllocation) { t_ProfilerRecordingAllocation = true; }
    ~RecordingScope() { t_ProfilerRecordingAllocation = previous; }
};

void CreateRootStack(int capacity)
{
    RecordingScope scope;
    void* entries = TOVIX_MALLOC_NULL(kMemProfiler, sizeof(ProfilerAllocationHeader*) * size_t(capacity));
    // On failure entries stays null, which callers take to mean that this thread has no stack.
    if (entries == nullptr)
        return;
    t_ProfilerRootStack.entries = static_cast<ProfilerAllocationHeader**>(entries);
    t_ProfilerRootStack.capacity = capacity;
    t_ProfilerRootStack.top = 0;
    // The bottom entry is a permanent "no root", so the top can be read without an emptiness test.
    t_ProfilerRootStack.entries[0] = nullptr;
}

void FreeRootStack()
{
    if (t_ProfilerRootStack.entries == nullptr)
        return;
    RecordingScope scope;
    TOVIX_FREE(kMemProfiler, t_ProfilerRootStack.entries);
    t_ProfilerRootStack = ProfilerRootStack();
}

ProfilerAllocationHeader* HeaderOf(const void* block, BaseAllocator* alloc)
{
    return (block != nullptr && alloc != nullptr) ? alloc->GetProfilerHeader(block) : nullptr;
}

// Gives null for a root as well as for an unowned block, so callers that must tell the two apart
// ask IsRoot too. Otherwise the word is the owner's address once the flag bits are masked off.
ProfilerAllocationHeader* OwnerOf(const ProfilerAllocationHeader* header)
{
    uintptr_t word = header->owner.load(std::memory_order_relaxed);
    if (word & ProfilerAllocationHeader::kRootFlag)
        return nullptr;
    return reinterpret_cast<ProfilerAllocationHeader*>(word & ~uintptr_t(ProfilerAllocationHeader::kFlagMask));
}

bool IsRoot(const ProfilerAllocationHeader* header)
{
    return (header->owner.load(std::memory_order_relaxed) & ProfilerAllocationHeader::kRootFlag) != 0;
}

// Valid for roots only. A root's previous field holds its reference, while a member's holds the
// header before it in the list.
AllocationRootReference* ReferenceOf(const ProfilerAllocationHeader* root)
{
    return static_cast<AllocationRootReference*>(root->previous);
}

ProfilerAllocationHeader* RootOfReference(AllocationRootReference* ref)
{
    // Pairs with the release store that clears the reference when its root is freed.
    return __atomic_load_n(&ref->root, __ATOMIC_ACQUIRE);
}
}

namespace
{
typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemMemoryProfilerStringId>>
    ProfilerString;

struct RootNames
{
    const char* areaName; // static text, not copied
    ProfilerString objectName;
};

typedef std::map<const void*, RootNames, std::less<const void*>,
                 stl_allocator<std::pair<const void* const, RootNames>, kMemMemoryProfilerId>>
    RootMap;
typedef std::map<unsigned long, unsigned long, std::less<unsigned long>,
                 stl_allocator<std::pair<const unsigned long, unsigned long>, kMemMemoryProfilerId>>
    RelatedMemoryMap;
}

struct MemoryProfiler::Impl
{
    Mutex mutex;
    RelatedMemoryMap relatedMemory;
    RootMap roots;
};

MemoryProfiler::MemoryProfiler()
{
    // The memory comes from the low-level allocator through placement new, so the destructor has
    // to be called by hand before LowLevelFree.
    m_Impl = new (MemoryManager::LowLevelAllocate(sizeof(Impl))) Impl();
}

MemoryProfiler::~MemoryProfiler()
{
    // Destroying the maps frees their nodes and strings, and the scope marks those frees as the
    // profiler's own.
    RecordingScope scope;
    m_Impl->~Impl();
    MemoryManager::LowLevelFree(m_Impl);
}

// A second call does nothing. The calling thread gets the larger root stack; other threads get
// theirs on their first push of a block.
void MemoryProfiler::StaticInitialize()
{
    if (s_MemoryProfiler != nullptr)
        return;
    void* memory = MemoryManager::LowLevelAllocate(sizeof(MemoryProfiler));
    s_MemoryProfiler = new (memory) MemoryProfiler();
    CreateRootStack(kMainThreadRootStackSize);
}

void MemoryProfiler::StaticDestroy()
{
    MemoryProfiler* profiler = s_MemoryProfiler;
    if (profiler == nullptr)
        return;
    // Frees the calling thread's stack only; other threads release theirs through ThreadCleanup.
    FreeRootStack();
    // Cleared before the destructor runs, so code that tests the pointer finds no profiler while
    // the maps are torn down.
    s_MemoryProfiler = nullptr;
    profiler->~MemoryProfiler();
    MemoryManager::LowLevelFree(profiler);
}

void MemoryProfiler::InitAllocation(void* block, BaseAllocator* alloc)
{
    if (ProfilerAllocationHeader* header = HeaderOf(block, alloc))
        SetupAllocationHeader(header, nullptr, alloc->GetPtrSize(block));
}

// Puts the header at the front of the root's list, which takes constant time.
// RegisterChargedHeader and TransferOwnership call this with the mutex already held, so the code
// depends on Mutex allowing the same thread to lock it again.
void MemoryProfiler::InsertAfterRoot(ProfilerAllocationHeader* root, ProfilerAllocationHeader* header)
{
    Mutex::AutoLock lock(m_Impl->mutex);
    header->previous = root;
    header->next = root->next;
    if (root->next != nullptr)
        root->next->previous = header;
    root->next = header;
}

void MemoryProfiler::UnlinkHeader(ProfilerAllocationHeader* header)
{
    Mutex::AutoLock lock(m_Impl->mutex);
    // The first member's previous is the root, whose next is the first member,
    // so one rule unlinks every member.
    ProfilerAllocationHeader* previous = static_cast<ProfilerAllocationHeader*>(header->previous);
    if (previous != nullptr)
        previous->next = header->next;
    // For the first member, previous is the root itself, so the second member then points back at
    // the root as the new first one.
    if (header->next != nullptr)
        header->next->previous = previous;
    header->next = nullptr;
    header->previous = nullptr;
}

void MemoryProfiler::UnlinkAllAllocations(ProfilerAllocationHeader* root)
{
    Mutex::AutoLock lock(m_Impl->mutex);
    ProfilerAllocationHeader* member = root->next;
    while (member != nullptr)
    {
        // Read before the owner is cleared, because from then on another thread may free the
        // member and its header with it.
        ProfilerAllocationHeader* next = member->next;
        member->next = nullptr;
        member->previous = nullptr;
        // Last touch of the member: a free that sees the 0 takes no lock.
        member->owner.store(0, std::memory_order_release);
        member = next;
    }
    root->next = nullptr;
}

// Walks the list and checks that each member names this root as owner and points back at the
// header before it. An empty list is valid.
bool MemoryProfiler::ValidateRoot(ProfilerAllocationHeader* root)
{
    Mutex::AutoLock lock(m_Impl->mutex);
    ProfilerAllocationHeader* previous = root;
    for (ProfilerAllocationHeader* m = root->next; m != nullptr; previous = m, m = m->next)
    {
        if (OwnerOf(m) != root || m->previous != previous)
            return false;
    }
    return true;
}

void MemoryProfiler::RegisterAllocation(void* block, const MemLabelId& label, const char* file, int line,
                                        size_t size)
{
    RegisterAllocation(block, GetMemoryManager().GetAllocator(label), label, file, line, size);
}

void MemoryProfiler::RegisterAllocation(void* block, BaseAllocator* alloc, const MemLabelId& label, const char*,
                                        int, size_t size)
{
    // The allocator's own figure replaces the requested size. UnregisterAllocation asks for the
    // same figure, so a free takes off what the allocation added.
    if (alloc != nullptr)
        size = alloc->GetPtrSize(block);
    RegisterAllocationHeader(HeaderOf(block, alloc), label.rootReference, size);
}

// A null ref charges the block to the thread's current root. A ref whose root is gone leaves the
// block unowned instead of falling back to the current root.
void MemoryProfiler::RegisterChargedHeader(ProfilerAllocationHeader* header, AllocationRootReference* ref,
                                           size_t size)
{
    // A cleared reference stays cleared, so a null root read here is final.
    if (ref != nullptr && RootOfReference(ref) == nullptr)
    {
        SetupAllocationHeader(header, nullptr, size);
        return;
    }
    RecordingScope scope;
    // The root is resolved under the lock: a root freed on another thread
    // clears its reference under the same lock, so it is never charged after
    // it is gone.
    Mutex::AutoLock lock(m_Impl->mutex);
    // Read a second time, since the root may have been freed between the first look and the lock.
    ProfilerAllocationHeader* root = ref != nullptr ? RootOfReference(ref) : GetCurrentRootHeader();
    SetupAllocationHeader(header, root, size);
    if (root != nullptr)
    {
        root->size.fetch_add(size, std::memory_order_relaxed);
        InsertAfterRoot(root, header);
    }
}

void MemoryProfiler::UnregisterAllocation(void* block, BaseAllocator* alloc, size_t size,
                                          ProfilerAllocationHeader** outRoot, const MemLabelId&)
{
    // On this early return outRoot is left untouched.
    if (block == nullptr || t_ProfilerRecordingAllocation)
        return;
    ProfilerAllocationHeader* header = nullptr;
    if (alloc != nullptr)
    {
        size = alloc->GetPtrSize(block);
        header = alloc->GetProfilerHeader(block);
    }
    UnregisterAllocationHeader(block, header, size, outRoot);
}

// Handles the three states of the owner word. An unowned block only lowers its own size, a root
// lets go of its members and its reference, and a member is taken off its root's size and list.
// outRoot receives the root that was charged, which for a root is the block itself, or null for an
// unowned block.
void MemoryProfiler::UnregisterOwnedHeader(void* block, ProfilerAllocationHeader* header, size_t size,
                                           ProfilerAllocationHeader** outRoot)
{
    ProfilerAllocationHeader* root = nullptr;
    RecordingScope scope;
    {
        Mutex::AutoLock lock(m_Impl->mutex);
        // Read again: the owner may have been freed since the look above.
        uintptr_t word = header->owner.load(std::memory_order_relaxed);
        if (word == 0)
            header->size.fetch_sub(size, std::memory_order_relaxed);
        else if (word & ProfilerAllocationHeader::kRootFlag)
        {
            root = header;
            // fetch_sub returns the old value, so the size is taken off once more to get what is
            // left. A root of 64 bytes with 100 charged to it holds 164 and leaves 100, which
            // means members remain.
            size_t remainder = header->size.fetch_sub(size, std::memory_order_relaxed) - size;
            // Blocks still charged to the root outlive it as unowned blocks.
            if (remainder != 0)
                UnlinkAllAllocations(header);
            header->next = nullptr;
            if (AllocationRootReference* ref = ReferenceOf(header))
            {
                // Cleared under the lock and before the reference is released, so other holders of
                // the reference find a null root instead of a freed header.
                __atomic_store_n(&ref->root, nullptr, __ATOMIC_RELEASE);
                header->previous = nullptr;
                release_root_reference(ref);
            }
            header->owner.store(0, std::memory_order_relaxed);
            if (word & ProfilerAllocationHeader::kNamedRootFlag)
                UnregisterRootAllocation(block);
        }
        else
        {
            root = OwnerOf(header);
            root->size.fetch_sub(size, std::memory_order_relaxed);
            UnlinkHeader(header);
            header->owner.store(0, std::memory_order_relaxed);
        }
    }
    if (outRoot != nullptr)
        *outRoot = root;
}

// Moves a block and its size from its present owner to newRoot. A null newRoot means the default
// transfer root, and if that is null too, the block ends up unowned.
void MemoryProfiler::TransferOwnership(void* block, BaseAllocator* alloc, ProfilerAllocationHeader* newRoot)
{
    ProfilerAllocationHeader* header = HeaderOf(block, alloc);
    if (header == nullptr)
        return;
    size_t size = alloc->GetPtrSize(block);
    RecordingScope scope;
    Mutex::AutoLock lock(m_Impl->mutex);
    if (IsRoot(header))
        return; // a root is owned by nobody
    if (ProfilerAllocationHeader* oldRoot = OwnerOf(header))
    {
        UnlinkHeader(header);
        oldRoot->size.fetch_sub(size, std::memory_order_relaxed);
        header->owner.store(0, std::memory_order_relaxed);
    }
    if (newRoot == nullptr)
        newRoot = m_DefaultTransferRoot;
    // By now the block has left its old owner, so naming the block itself as the new root also
    // leaves it unowned.
    if (newRoot == nullptr || newRoot == header)
        return;
    newRoot->size.fetch_add(size, std::memory_order_relaxed);
    InsertAfterRoot(newRoot, header);
    header->owner.store(reinterpret_cast<uintptr_t>(newRoot), std::memory_order_relaxed);
}

// Null when the block has no header, has no owner or is itself a root.
ProfilerAllocationHeader* MemoryProfiler::GetAllocationRootHeader(void* block, const MemLabelId& label)
{
    ProfilerAllocationHeader* header = HeaderOf(block, GetMemoryManager().GetAllocator(label));
    return header ? OwnerOf(header) : nullptr;
}

// Returns true only when an entry was added, and only then is a PopAllocationRoot due. Without
// forcePush, a root that is already on top is not pushed again.
bool MemoryProfiler::PushAllocationRoot(const void* block, bool forcePush)
{
    if (t_ProfilerRootStack.entries == nullptr)
    {
        // Without a stack there is no current root anyway, so pushing null needs none.
        if (block == nullptr)
            return false;
        CreateRootStack(kThreadRootStackSize);
        if (t_ProfilerRootStack.entries == nullptr)
            return false;
    }
    ProfilerAllocationHeader* header = nullptr;
    if (block != nullptr)
        header = HeaderOf(block, GetMemoryManager().GetAllocatorContainingPtr(block));
    if (!forcePush && header == t_ProfilerRootStack.entries[t_ProfilerRootStack.top])
        return false;
    // top is an index, so a stack of 10 is full at top 9 and grows to 20 before the next entry is
    // written.
    if (t_ProfilerRootStack.top + 1 == t_ProfilerRootStack.capacity)
    {
        RecordingScope scope;
        int capacity = t_ProfilerRootStack.capacity * 2;
        void* grown = TOVIX_REALLOC(kMemProfiler, t_ProfilerRootStack.entries, sizeof(ProfilerAllocationHeader*) * size_t(capacity));
        if (grown == nullptr)
            return false;
        t_ProfilerRootStack.entries = static_cast<ProfilerAllocationHeader**>(grown);
        t_ProfilerRootStack.capacity = capacity;
    }
    t_ProfilerRootStack.entries[++t_ProfilerRootStack.top] = header;
    return true;
}

void MemoryProfiler::PopAllocationRoot()
{
    // The bottom entry (no root) stays.
    if (t_ProfilerRootStack.entries != nullptr && t_ProfilerRootStack.top > 0)
        t_ProfilerRootStack.top--;
}

AllocationRootReference* MemoryProfiler::GetRootReferenceFromHeader(ProfilerAllocationHeader* header)
{
    // The root test must come before ReferenceOf, since a member's previous field is not a
    // reference.
    if (header == nullptr || t_ProfilerRecordingAllocation || !IsRoot(header))
        return nullptr;
    return copy_root_reference(ReferenceOf(header));
}

// Makes a block a root. With an areaName it also gets an entry in the names map; without one it is
// an anonymous root that GetRootAllocationInfos does not list. areaName must outlive the entry
// because only the pointer is kept, while objectName is copied.
void MemoryProfiler::RegisterRootAllocation(void* block, BaseAllocator* alloc, const char* areaName,
                                            const char* objectName)
{
    if (areaName != nullptr)
    {
        RecordingScope scope;
        Mutex::AutoLock lock(m_Impl->mutex);
        RootNames names{areaName, ProfilerString(objectName ? objectName : "")};
        // emplace leaves an existing entry alone, so a second registration of the same address
        // reports an error and changes nothing.
        if (!m_Impl->roots.emplace(block, std::move(names)).second)
        {
            ErrorString("Registered allocation root already exists");
            return;
        }
    }
    ProfilerAllocationHeader* header = HeaderOf(block, alloc);
    if (header == nullptr)
        return;

    RecordingScope scope;
    Mutex::AutoLock lock(m_Impl->mutex);
    if (!IsRoot(header))
    {
        // A member that becomes a root leaves its owner first; otherwise the
        // owner's list would keep a block whose links now mean something else.
        if (ProfilerAllocationHeader* owner = OwnerOf(header))
        {
            UnlinkHeader(header);
            owner->size.fetch_sub(header->size.load(std::memory_order_relaxed), std::memory_order_relaxed);
        }
        header->next = nullptr;
        header->previous = nullptr;
    }
    // A block that is already a root keeps its reference, so references handed out earlier stay
    // valid.
    if (header->previous == nullptr)
    {
        void* memory = TOVIX_MALLOC_NULL(kMemProfiler, sizeof(AllocationRootReference));
        if (memory == nullptr)
            return;
        AllocationRootReference* ref = static_cast<AllocationRootReference*>(memory);
        ref->refCount = 1;
        ref->root = header;
        header->previous = ref;
    }
    // Stored last, once previous holds the reference, because the root flag is what makes
    // ReferenceOf read that field as one. The named flag tells the free to erase the map entry as
    // well.
    header->owner.store(areaName != nullptr ? ProfilerAllocationHeader::kRootFlag |
                                                  ProfilerAllocationHeader::kNamedRootFlag
                                            : uintptr_t(ProfilerAllocationHeader::kRootFlag),
                        std::memory_order_relaxed);
}

void MemoryProfiler::UnregisterRootAllocation(void* block)
{
    bool erased;
    {
        RecordingScope scope;
        Mutex::AutoLock lock(m_Impl->mutex);
        erased = m_Impl->roots.erase(block) != 0;
    }
    if (!erased)
        ErrorString("Allocation root has already been deleted");
}

void MemoryProfiler::SetRootAllocationObjectName(void* block, const char* objectName)
{
    RecordingScope scope;
    Mutex::AutoLock lock(m_Impl->mutex);
    RootMap::iterator it = m_Impl->roots.find(block);
    // An address that is not a named root is ignored without an error.
    if (it != m_Impl->roots.end())
        it->second.objectName = objectName ? objectName : "";
}

void MemoryProfiler::GetRootAllocationInfos(std::vector<RootAllocationInfo>& infos)
{
    RecordingScope scope;
    Mutex::AutoLock lock(m_Impl->mutex);
    for (const RootMap::value_type& entry : m_Impl->roots)
    {
        ProfilerAllocationHeader* header =
            HeaderOf(entry.first, GetMemoryManager().GetAllocatorContainingPtr(entry.first));
        // Entries are appended to infos in address order. The size includes what is charged to the
        // root, and is 0 for a block without a header.
        infos.push_back(RootAllocationInfo{entry.second.areaName, entry.second.objectName.c_str(),
                                           header ? header->size.load(std::memory_order_relaxed) : 0});
    }
}

void MemoryProfiler::ThreadCleanup()
{
    FreeRootStack();
}

void MemoryProfiler::RegisterMemoryToID(unsigned int id, size_t size)
{
    RecordingScope scope;
    Mutex::AutoLock lock(m_Impl->mutex);
    // A new ID starts at 0, so repeated calls add up.
    m_Impl->relatedMemory[id] += size;
}

void MemoryProfiler::UnregisterMemoryToID(unsigned int id, size_t size)
{
    bool found;
    {
        RecordingScope scope;
        Mutex::AutoLock lock(m_Impl->mutex);
        RelatedMemoryMap::iterator it = m_Impl->relatedMemory.find(id);
        found = it != m_Impl->relatedMemory.end();
        // More than the ID holds (registered before the profiler was
        // recording) ends at 0 instead of wrapping to a huge figure.
        if (found)
        {
            // With 100 held, taking off 40 leaves 60, while 100 or more erases the ID, and the
            // next call for it reports an error.
            if (size >= it->second)
                m_Impl->relatedMemory.erase(it);
            else
                it->second -= size;
        }
    }
    if (!found)
        ErrorString("Id not found in map");
}

size_t MemoryProfiler::GetRelatedIDMemorySize(unsigned int id)
{
    // Only looks up and allocates nothing, so the lock is enough without a recording scope.
    Mutex::AutoLock lock(m_Impl->mutex);
    RelatedMemoryMap::iterator it = m_Impl->relatedMemory.find(id);
    return it == m_Impl->relatedMemory.end() ? 0 : size_t(it->second);
}

size_t MemoryProfiler::GetRelatedMemorySize(const void* pointer)
{
    if (pointer == nullptr || s_MemoryProfiler == nullptr)
        return 0;
    ProfilerAllocationHeader* header = HeaderOf(pointer, GetMemoryManager().GetAllocatorContainingPtr(pointer));
    // For a root this includes the blocks charged to it.
    return header ? header->size.load(std::memory_order_relaxed) : 0;
}
