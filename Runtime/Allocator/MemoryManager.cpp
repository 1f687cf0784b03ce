/*
 * Finds the allocator behind a memory label, takes or returns the block there and keeps counts and
 * profiler records in step. GetMemoryManager builds the manager in a static arena with all labels
 * on a fallback heap; the main thread's first ThreadInitialize adds the heap pairs and reroutes
 * the labels, and its ThreadCleanup undoes the routing. In between, Allocate and Deallocate try
 * the main thread's own heap first, then the label's allocator, and a free under the wrong label
 * searches by address. With kSystemMalloc set, blocks go to the C library instead.
 */
#include "Runtime/Allocator/MemoryManager.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <map>
#include <new>
#include "Runtime/Threads/Thread.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/AllocatorThreadLocal.h"
#include "Runtime/Allocator/DualThreadAllocator.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/FreedBlockPoison.h"
#include "Runtime/Allocator/HeapBlockHeader.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Profiler/MemoryProfiler.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"

typedef DynamicHeapAllocator<LowLevelAllocator> HeapAllocator;
typedef DualThreadAllocator<HeapAllocator> PairAllocator;
typedef TLSAllocator<StackAllocator> TempAllocator;

namespace
{
#if TOVIX_USE_SYSTEM_MALLOC
// A constant rather than an #if in each function, so both branches are compiled in both builds.
const bool kSystemMalloc = true;
#else
const bool kSystemMalloc = false;
#endif

const size_t kMainThreadTempStackSize = 0x80000;  // 512 KB
const size_t kWorkerThreadTempStackSize = 0x10000; // 64 KB

// The manager and every allocator object of the start-up layout live here:
// allocation works before any heap exists, and these objects are never freed.
const size_t kArenaSize = sizeof(MemoryManager) + sizeof(TempAllocator) + 11 * sizeof(HeapAllocator) +
                          5 * sizeof(PairAllocator) + 18 * 16;
// The size covers 18 objects: the manager, the temp allocator, 11 heaps (the fallback and two for
// each of five pairs) and 5 pairs. Each may lose up to 15 bytes to rounding, hence 18 * 16. A
// further arena object must be added to the sum, or GetPreallocatedMemory may abort during
// start-up.
alignas(16) unsigned char g_MemoryBlockForMemoryManager[kArenaSize];
size_t g_ArenaUsed = 0;

void* GetPreallocatedMemory(size_t size)
{
    // A request of 40 bytes takes 48, so the offset stays a multiple of 16 and, with the array
    // itself aligned, so does each address handed out.
    size = (size + 15) & ~size_t(15);
    if (g_ArenaUsed + size > kArenaSize)
    {
        // Cannot happen with the fixed layout; there is no way on.
        std::fputs("Memory manager arena exhausted\n", stderr);
        std::abort();
    }
    void* p = g_MemoryBlockForMemoryManager + g_ArenaUsed;
    g_ArenaUsed += size;
    return p;
}

// The arena aligns to 16 bytes, so T must not need more.
template <class T, class... Args>
T* NewInArena(Args... args)
{
    return new (GetPreallocatedMemory(sizeof(T))) T(args...);
}

// Null until the first GetMemoryManager call. It is constant-initialised, so an allocation made by
// another static initialiser finds either null or the finished manager.
MemoryManager* g_MemoryManager = nullptr;

// The main-thread test of the hot paths, without a call: the answer is kept
// per thread with the main thread's id it was found for (start-up may record
// the main thread again). Before anything is recorded both ids are 0, and the
// answer, false, is the one the full test gives then.
struct MainThreadCache
{
    Thread::ThreadID mainId;
    bool isMain;
};
// constinit rejects an initialiser that would have to run at thread start, so reading the cache
// never sets one off.
TOVIX_HEAP_TLS constinit thread_local MainThreadCache t_MainThreadCache = {};

// Without the refresh: false also when the answer is not known yet.
inline bool IsKnownMainThread()
{
    // Callers take false as "use the longer path"; that path asks IsMainThread, which fills the
    // cache for the next call.
    const MainThreadCache& cache = t_MainThreadCache;
    return cache.isMain && pthread_equal(cache.mainId, Thread::mainThreadId);
}

bool IsMainThread()
{
    MainThreadCache& cache = t_MainThreadCache;
    // Thread is asked only when the recorded main thread id differs from the one the answer was
    // found for.
    if (!pthread_equal(cache.mainId, Thread::mainThreadId))
    {
        cache.mainId = Thread::mainThreadId;
        cache.isMain = Thread::CurrentThreadIsMainThread();
    }
    return cache.isMain;
}

int RoundAlignment(int align)
{
    // Setting the low four bits of align - 1 and adding one gives the next multiple of 16: 1 and
    // 16 give 16, 17 gives 32. align must be at least 1.
    return ((align - 1) | 15) + 1;
}

typedef std::map<int, BaseAllocator*, std::less<int>, stl_allocator<std::pair<const int, BaseAllocator*>, kMemDefaultId>>
    CustomAllocatorMap;
// Null means that no custom allocator is registered: the first AddCustomAllocator creates the map,
// and RemoveCustomAllocator deletes it with its last entry.
CustomAllocatorMap* g_CustomAllocators = nullptr;
// Only counts up, so the label of a removed allocator is not handed out again and a stale label
// finds nothing instead of someone else's allocator.
int g_NextCustomAllocatorIndex = kMemFirstCustomLabelId;

struct ExternalAllocInfo
{
    size_t size;
    size_t relatedID;
    // Kept as the caller's pointer, not as a copy, so the text must outlive the entry, as a
    // __FILE__ literal does.
    const char* file;
    int line;
};
typedef std::map<void*, ExternalAllocInfo, std::less<void*>,
                 stl_allocator<std::pair<void* const, ExternalAllocInfo>, kMemNewDeleteId>>
    ExternalAllocationMap;
ExternalAllocationMap* g_ExternalAllocations = nullptr;
// Held while the map allocates its nodes through the memory manager, so it comes before any lock
// taken inside the allocators.
Mutex g_ExternalAllocationLock;
// Written under the lock above; read without it (relaxed: a figure).
std::atomic<size_t> g_RegisteredGfxDriverMemory{0};

// Engine allocations straight to the C library (sanitizer and valgrind runs).
void* SystemAllocate(size_t size, int align)
{
    void* p = nullptr;
    // Zero bytes are asked for as one, so that success gives a real block and null is left to mean
    // failure. posix_memalign takes only powers of two, so align must be one.
    return posix_memalign(&p, size_t(align), size ? size : 1) == 0 ? p : nullptr;
}

void* SystemReallocate(void* p, size_t size, int align)
{
    // No size is recorded for these blocks, so the usable size, which may exceed what was asked
    // for, bounds the copy below. It has to be read before the block is released.
    size_t oldSize = malloc_usable_size(p);
    // realloc promises no more than the C library's ordinary alignment, so a stricter one needs a
    // new block and a copy.
    if (align <= 16)
        return std::realloc(p, size ? size : 1);
    void* moved = SystemAllocate(size, align);
    // On failure the old block is left alone and stays valid, as with realloc.
    if (moved != nullptr)
    {
        std::memcpy(moved, p, oldSize < size ? oldSize : size);
        std::free(p);
    }
    return moved;
}
}

MemoryManager& GetMemoryManager()
{
    // The pointer is set only after the constructor returns, so nothing reached from the
    // constructor may call here: it would start a second manager. The first call takes no lock and
    // belongs to the time when a single thread runs.
    if (g_MemoryManager == nullptr)
    {
        InitializeMemoryLabels();
        g_MemoryManager = NewInArena<MemoryManager>();
    }
    return *g_MemoryManager;
}

// The macros' way in (Runtime/Allocator/MemoryMacros.h), here so that the
// manager is reached without another call.
namespace
{
// Kept out of line so that the body of the full Allocate does not swell malloc_internal_slow,
// which holds just the quick attempt.
__attribute__((noinline)) void* AllocateThroughManager(size_t size, int align, const MemLabelId& label, int options,
                                                       const char* file, int line)
{
    return GetMemoryManager().Allocate(size, align, label, options, file, line);
}
}

void* malloc_internal_slow(size_t size, int align, const MemLabelId& label, int options, const char* file, int line)
{
    if (g_MemoryManager != nullptr)
    {
        // Null here means "not handled", not "out of memory": the call below goes the full way and
        // is the one that acts on the options.
        if (void* p = g_MemoryManager->AllocateCachedOnMainHeap(size, align, label))
            return p;
    }
    return AllocateThroughManager(size, align, label, options, file, line);
}

void free_alloc_internal_slow(void* p, const MemLabelId& label)
{
    // False leaves the block untouched, so the full path can still free it; a null p also ends
    // there and is ignored.
    if (g_MemoryManager != nullptr && g_MemoryManager->DeallocateCachedOnMainHeap(p, label))
        return;
    GetMemoryManager().Deallocate(p, label);
}

MemoryManager::MemoryManager()
{
    FreedBlockPoison::ConfigureFromEnvironment();
    // This heap is not entered in m_Allocators, so the totals leave it out and ThreadCleanup does
    // not retire it. It serves allocations before set-up and after shutdown.
    m_InitialFallbackAllocator = NewInArena<HeapAllocator>(size_t(0x100000), size_t(0), true, "ALLOC_FALLBACK");
    for (LabelInfo& info : m_AllocatorMap)
        info.alloc = m_InitialFallbackAllocator;
}

MemoryManager::~MemoryManager()
{
    // On the main thread this retires the heaps and sets the count to 0, so the loop below finds
    // nothing to destroy. Destructors are called by hand because arena objects cannot be deleted.
    ThreadCleanup();
    for (int i = 0; i < m_NumAllocators; i++)
        m_Allocators[i]->~BaseAllocator();
}

void MemoryManager::InitializeMemory()
{
    InitializeMemoryLabels();
}

BaseAllocator* MemoryManager::GetInitialHeap() const
{
    return m_InitialFallbackAllocator;
}

void MemoryManager::InitializeMainThreadAllocators()
{
    m_FrameTempAllocator = NewInArena<TempAllocator>("ALLOC_TEMP_THREAD");

    struct PairLayout
    {
        const char* mainName;
        const char* threadName;
        const char* pairName;
        size_t mainPool;
        size_t threadPool;
        size_t splitLimit;
    };
    // The row order fixes the indices used for routing below: 0 default, 1 graphics, 2 cache
    // objects, 3 type trees, 4 profiler. A row put in between would shift the labels that follow
    // onto the wrong heaps.
    const PairLayout layout[] = {
        {"ALLOC_DEFAULT_MAIN", "ALLOC_DEFAULT_THREAD", "ALLOC_DEFAULT", 0x400000, 0x100000, 1024},
        {"ALLOC_GFX_MAIN", "ALLOC_GFX_THREAD", "ALLOC_GFX", 0x400000, 0x100000, 0},
        {"ALLOC_CACHEOBJECTS_MAIN", "ALLOC_CACHEOBJECTS_THREAD", "ALLOC_CACHEOBJECTS", 0x800000, 0x200000, 0},
        {"ALLOC_TYPETREE_MAIN", "ALLOC_TYPETREE_THREAD", "ALLOC_TYPETREE", 0x400000, 0x100000, 0},
        {"ALLOC_PROFILER_MAIN", "ALLOC_PROFILER_THREAD", "ALLOC_PROFILER", 0x400000, 0x400000, 0},
    };
    for (const PairLayout& pair : layout)
    {
        BaseAllocator* mainHeap = NewInArena<HeapAllocator>(pair.mainPool, pair.splitLimit, false, pair.mainName);
        BaseAllocator* threadHeap = NewInArena<HeapAllocator>(pair.threadPool, pair.splitLimit, true, pair.threadName);
        BaseAllocator* both = NewInArena<PairAllocator>(pair.pairName, mainHeap, threadHeap);
        // The three arrays stay parallel: RouteLabel finds the pair in m_Allocators and takes its
        // main heap from m_MainAllocators at the same index.
        m_MainAllocators[m_NumAllocators] = mainHeap;
        m_ThreadAllocators[m_NumAllocators] = threadHeap;
        m_Allocators[m_NumAllocators++] = both;
    }
    BaseAllocator* defaultPair = m_Allocators[0];
    BaseAllocator* gfxPair = m_Allocators[1];

    // The default goes to all built-in labels first, and the calls below then override single
    // ones; run later, this loop would wipe them out. The pairs must already be in m_Allocators,
    // or RouteLabel would not recognise them.
    for (int i = 0; i < kMemLabelCount; i++)
        RouteLabel(MemLabelIdentifier(i), defaultPair);
    RouteLabel(kMemTempAllocId, m_FrameTempAllocator);
    // The fallback heap is also where ThreadCleanup sends the labels, so this label keeps its
    // allocator through shutdown.
    RouteLabel(kMemStaticStringId, m_InitialFallbackAllocator);
    const MemLabelIdentifier gfxLabels[] = {kMemDynamicGeometryId, kMemVertexDataId, kMemImmediateGeometryId,
                                            kMemGeometryId, kMemBatchedGeometryId, kMemTextureId};
    for (MemLabelIdentifier label : gfxLabels)
        RouteLabel(label, gfxPair);
    // These two labels go to the thread heap itself, not to the pair. RouteLabel then leaves
    // mainHeap null, so even the main thread skips its short path for them.
    RouteLabel(kMemThreadId, m_ThreadAllocators[0]);
    RouteLabel(kMemGfxThreadId, m_ThreadAllocators[1]);
    RouteLabel(kMemTextureCacheId, m_Allocators[2]);
    RouteLabel(kMemSerializationId, m_Allocators[2]);
    RouteLabel(kMemFileId, m_Allocators[2]);
    RouteLabel(kMemTypeTreeId, m_Allocators[3]);
    RouteLabel(kMemProfilerId, m_Allocators[4]);
    RouteLabel(kMemMemoryProfilerId, m_Allocators[4]);
    RouteLabel(kMemMemoryProfilerStringId, m_Allocators[4]);

    // Both flags are set before the profiler starts, so whatever it allocates already goes through
    // the routed heaps and not the fallback.
    m_IsInitialized = true;
    m_IsActive = true;
    MemoryProfiler::StaticInitialize();
}

void MemoryManager::StaticInitialize()
{
    // On the main thread this builds the heap layout; 0 asks for the default stack size.
    GetMemoryManager().ThreadInitialize(0);
}

void MemoryManager::ThreadInitialize(size_t tempStackSize)
{
    if (kSystemMalloc)
    {
        m_IsActive = true;
        return;
    }
    size_t defaultSize = kWorkerThreadTempStackSize;
    // m_IsInitialized is not cleared by ThreadCleanup, so the layout is built at most once; the
    // arena has room for just one.
    if (Thread::CurrentThreadIsMainThread() && !m_IsInitialized)
    {
        InitializeMainThreadAllocators();
        defaultSize = kMainThreadTempStackSize;
    }
    // Before set-up, and on a thread that has its stack already, there is nothing to do.
    if (m_FrameTempAllocator == nullptr || m_FrameTempAllocator->GetCurrentAllocator() != nullptr)
        return;
    // A size of 0 gives the main thread 512 KB during set-up and a worker 64 KB.
    size_t size = tempStackSize != 0 ? tempStackSize : defaultSize;
    // The stack object comes from the heap under kMemManager, not from the arena, since the number
    // of threads is not known beforehand.
    StackAllocator* stack = TOVIX_NEW_ALIGNED(StackAllocator(size, "ALLOC_TEMP_THREAD"), kMemManager, 16);
    if (stack != nullptr)
        m_FrameTempAllocator->ThreadInitialize(stack);
}

void MemoryManager::ThreadCleanup()
{
    if (kSystemMalloc)
        return;
    // The allocators are told first, while they are still listed and routed, that this thread is
    // leaving.
    for (int i = 0; i < m_NumAllocators; i++)
        m_Allocators[i]->ThreadCleanup();

    // A worker gives up only its own state; the heaps stay in service for the other threads.
    if (!Thread::CurrentThreadIsMainThread())
    {
        if (MemoryProfiler::s_MemoryProfiler)
            MemoryProfiler::s_MemoryProfiler->ThreadCleanup();
        if (m_FrameTempAllocator)
            m_FrameTempAllocator->ThreadCleanup();
        return;
    }

    if (m_FrameTempAllocator)
        m_FrameTempAllocator->ThreadCleanup();
    m_FrameTempAllocator = nullptr;
    // From here on Allocate turns to the fallback heap, and Deallocate finds the owner by address.
    m_IsActive = false;
    // The heaps are retired, not destroyed: blocks may still be freed into them.
    for (int i = m_NumAllocators - 1; i >= 0; i--)
    {
        // The retired list keeps these heaps within reach of GetAllocatorContainingPtr, so a block
        // that outlives shutdown still finds its owner.
        if (m_NumRetiredAllocators < kMaxAllocators)
            m_RetiredAllocators[m_NumRetiredAllocators++] = m_Allocators[i];
        m_Allocators[i] = m_MainAllocators[i] = m_ThreadAllocators[i] = nullptr;
    }
    m_NumAllocators = 0;
    // The main-heap paths do not test m_IsActive; clearing mainHeap is what turns them off.
    // Without it they would go on using retired heaps.
    for (LabelInfo& info : m_AllocatorMap)
    {
        info.alloc = m_InitialFallbackAllocator;
        info.pair = nullptr;
        info.mainHeap = nullptr;
    }
}

void MemoryManager::RouteLabel(MemLabelIdentifier label, BaseAllocator* alloc)
{
    LabelInfo& info = m_AllocatorMap[label];
    info.alloc = alloc;
    info.pair = nullptr;
    info.mainHeap = nullptr;
    // Only a pair gets a main heap. The casts hold because InitializeMainThreadAllocators alone
    // fills both arrays, with PairAllocator objects in one and HeapAllocator objects in the other.
    // An allocator that is not a pair, such as the temp allocator, leaves both pointers null.
    for (int i = 0; i < m_NumAllocators; i++)
    {
        if (m_Allocators[i] == alloc)
        {
            info.pair = static_cast<PairAllocator*>(alloc);
            info.mainHeap = static_cast<HeapAllocator*>(m_MainAllocators[i]);
        }
    }
}

void MemoryManager::SetTempAllocatorSize(size_t size)
{
    if (m_FrameTempAllocator == nullptr)
        return;
    m_FrameTempAllocator->SetCurrentBlockSize(size);
}

void MemoryManager::FrameMaintenance(bool cleanup)
{
    if (m_FrameTempAllocator)
        m_FrameTempAllocator->FrameMaintenance(cleanup);
    for (int i = 0; i < m_NumAllocators; i++)
        m_Allocators[i]->FrameMaintenance(cleanup);
}

BaseAllocator* MemoryManager::GetAllocator(const MemLabelId& label)
{
    // Negative numbers pass this test as well and are turned away here, before they can index the
    // table. So -1 gives null, 86 the table entry, 87 null and 4096 a lookup in the custom map.
    if (label.label < kMemLabelCount)
        return label.label >= 0 ? m_AllocatorMap[label.label].alloc : nullptr;
    if (label.label == kMemLabelCount || g_CustomAllocators == nullptr)
        return nullptr;
    // find, unlike the index operator, does not add an empty entry for an unknown label.
    CustomAllocatorMap::iterator it = g_CustomAllocators->find(label.label);
    return it == g_CustomAllocators->end() ? nullptr : it->second;
}

BaseAllocator* MemoryManager::GetAllocatorContainingPtr(const void* p)
{
    // Asks one allocator after another, so the cost grows with their number; it serves frees and
    // moves where the label does not lead to the block.
    for (int i = 0; i < m_NumAllocators; i++)
        if (m_Allocators[i]->IsAssigned() && m_Allocators[i]->Contains(p))
            return m_Allocators[i];
    if (m_InitialFallbackAllocator->Contains(p))
        return m_InitialFallbackAllocator;
    if (g_CustomAllocators != nullptr)
        for (CustomAllocatorMap::value_type& entry : *g_CustomAllocators)
            if (entry.second->Contains(p))
                return entry.second;
    if (m_FrameTempAllocator != nullptr && m_FrameTempAllocator->Contains(p))
        return m_FrameTempAllocator;
    // Retired heaps come last: they matter only for blocks left over from before the main thread's
    // cleanup.
    for (int i = 0; i < m_NumRetiredAllocators; i++)
        if (m_RetiredAllocators[i]->Contains(p))
            return m_RetiredAllocators[i];
    return nullptr;
}

inline void MemoryManager::CountLabel(LabelInfo& info, size_t size, int sign, bool isMain)
{
    // Subtraction is done by adding the unsigned complement, which wraps: 100 + (0 - 40) is 60,
    // and adding ~0 to the count takes one off.
    size_t bytes = sign > 0 ? size : size_t(0) - size;
    size_t count = sign > 0 ? 1 : ~size_t(0);
    // The main thread is the sole writer of the main counters, so a plain load and store is enough
    // and the costlier atomic addition is left to the counters that other threads share. isMain
    // must therefore be true on no other thread, or updates would be lost. A block counted on one
    // side and freed on the other makes one counter wrap, and the sum still comes out right.
    if (isMain)
    {
        info.mainAllocatedMemory.store(info.mainAllocatedMemory.load(std::memory_order_relaxed) + bytes,
                                       std::memory_order_relaxed);
        info.mainNumAllocs.store(info.mainNumAllocs.load(std::memory_order_relaxed) + count, std::memory_order_relaxed);
    }
    else
    {
        info.allocatedMemory.fetch_add(bytes, std::memory_order_relaxed);
        info.numAllocs.fetch_add(count, std::memory_order_relaxed);
    }
}

inline void MemoryManager::CountLabelAllocation(LabelInfo& info, size_t size, bool isMain)
{
    CountLabel(info, size, 1, isMain);
    size_t largest = info.largestAlloc.load(std::memory_order_relaxed);
    // A failed exchange reloads largest, so the loop ends either with this size stored or as soon
    // as another thread has recorded one at least as big.
    while (size > largest && !info.largestAlloc.compare_exchange_weak(largest, size, std::memory_order_relaxed))
    {
    }
}

void MemoryManager::LogAllocation(const char* function, void* p, size_t size, const char* file, int line)
{
    size_t total = GetTotalAllocatedMemory();
    printf_console("%s (%p): %11zu\tTotal: %.2fMB (%zu) in %s:%d\n", function, p, size, total / 1048576.0, total,
                   file ? file : "", line);
}

void MemoryManager::LogDeallocation(const char* function, void* p, size_t size)
{
    // Callers log before the block goes back to its heap, so the total still includes it and size
    // is taken off for the printed figure.
    size_t total = GetTotalAllocatedMemory();
    printf_console("%s (%p): %11d\tTotal: %.2fMB (%zu)\n", function, p, -(int)size, (total - size) / 1048576.0,
                   total - size);
}

void* MemoryManager::AllocateWithAllocator(BaseAllocator* alloc, size_t size, int align, const MemLabelId& label,
                                           int options, const char* file, int line)
{
    // A label without an allocator, such as an unregistered custom one, is treated just like an
    // exhausted heap.
    void* p = alloc ? alloc->Allocate(size, align) : nullptr;
    if (p == nullptr)
    {
        if ((options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
            OutOfMemoryError(size, align, label, line, file);
        return nullptr;
    }
    RegisterAllocation(p, size, alloc, label, "Allocate", file, line, Thread::CurrentThreadIsMainThread());
    return p;
}

inline void* MemoryManager::AllocateCachedOnMainHeap(size_t size, int align, const MemLabelId& label)
{
    // Only heap-pair labels of an active manager have a main heap (none in
    // the system-malloc build).
    if (align > 16 || label.label < 0 || label.label >= kMemLabelCount || m_LogAllocations)
        return nullptr;
    LabelInfo& info = m_AllocatorMap[label.label];
    // Waiting frees from other threads send the call the long way, where AllocateOnMainHeap runs
    // them; if the short path went on serving, they would be left waiting.
    if (info.mainHeap == nullptr || !IsKnownMainThread() || info.pair->HasPendingMainThreadFrees())
        return nullptr;
    MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler;
    // A block that must be charged to a root needs the profiler's full registration; this path can
    // only write a header without one.
    if (profiler != nullptr && !MemoryProfiler::ChargesNoRoot(label.rootReference))
        return nullptr;
    void* p = info.mainHeap->AllocateCached(size);
    if (p != nullptr && profiler != nullptr)
    {
        // Counters move only while a profiler exists, here as on the longer paths, so allocations
        // and frees are counted under the same condition.
        CountLabelAllocation(info, size, true);
        MemoryProfiler::SetupAllocationHeader(HeapBlock::GetProfilerHeader(p), nullptr, size);
    }
    return p;
}

void* MemoryManager::Allocate(size_t size, int align, const MemLabelId& label, int options, const char* file, int line)
{
    // Tried before align is rounded, since the short path itself turns away anything above 16.
    if (void* p = AllocateCachedOnMainHeap(size, align, label))
        return p;
    align = RoundAlignment(align);
    if (kSystemMalloc)
    {
        void* p = SystemAllocate(size, align);
        if (p == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
            OutOfMemoryError(size, align, label, line, file);
        return p;
    }
    // Before set-up and after shutdown the label plays no part, and a failure comes back as null
    // without a report, whatever the options say.
    if (!m_IsActive)
    {
        void* p = m_InitialFallbackAllocator->Allocate(size, align);
        if (p != nullptr)
            MemoryProfiler::InitAllocation(p, m_InitialFallbackAllocator);
        return p;
    }
    if (label.label == kMemTempAllocId)
    {
        // Blocks from the temporary stack are neither counted under the label nor registered with
        // the profiler.
        if (void* p = m_FrameTempAllocator->Allocate(size, align))
            return p;
        // A request the stack cannot serve becomes an ordinary kMemDefault block. The caller still
        // frees it as kMemTempAlloc, which Deallocate allows for.
        return AllocateWithAllocator(GetAllocator(kMemDefault), size, align, kMemDefault, options, file, line);
    }
    if (label.label >= 0 && label.label < kMemLabelCount)
    {
        LabelInfo& info = m_AllocatorMap[label.label];
        // Other threads, custom labels and labels without a pair go on to the general path below.
        if (info.mainHeap != nullptr && IsMainThread())
            return AllocateOnMainHeap(info, size, align, label, options, file, line);
    }
    return AllocateWithAllocator(GetAllocator(label), size, align, label, options, file, line);
}

void* MemoryManager::AllocateOnMainHeap(LabelInfo& info, size_t size, int align, const MemLabelId& label,
                                        int options, const char* file, int line)
{
    // What the pair would do on the main thread, without finding its way there.
    info.pair->RunPendingMainThreadFrees();
    // The cached blocks serve 16-byte alignment only; a stricter one goes straight to the full
    // heap allocation.
    void* p = align == 16 ? info.mainHeap->AllocateCached(size) : nullptr;
    // Naming the class in the call binds it at compile time and skips the virtual dispatch.
    if (p == nullptr)
        p = info.mainHeap->HeapAllocator::Allocate(size, align);
    if (p == nullptr)
    {
        if ((options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
            OutOfMemoryError(size, align, label, line, file);
        return nullptr;
    }
    if (MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler)
    {
        CountLabelAllocation(info, size, true);
        profiler->RegisterAllocationHeader(HeapBlock::GetProfilerHeader(p), label.rootReference, size);
        if (m_LogAllocations && size >= m_LogAllocationsThreshold)
            LogAllocation("Allocate", p, size, file, line);
    }
    return p;
}

bool MemoryManager::DeallocateOnMainHeap(LabelInfo& info, void* p, const MemLabelId& label)
{
    // Only the main heap's own pooled blocks; anything else takes the full way.
    void* pool = info.mainHeap->FindPoolOfBlock(p);
    // False means that nothing has been done yet: the block may come from the thread heap, or be
    // one that the main heap does not keep in a pool.
    if (pool == nullptr)
        return false;
    if (MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler)
    {
        // Size and header are read while the block is still allocated; once it is back in its pool
        // they may no longer describe it.
        size_t size = HeapBlock::GetSize(p);
        profiler->UnregisterAllocationHeader(p, HeapBlock::GetProfilerHeader(p), size, nullptr);
        CountLabel(info, size, -1, true);
        if (m_LogAllocations && size >= m_LogAllocationsThreshold)
            LogDeallocation("Deallocate", p, size);
    }
    info.mainHeap->DeallocateInPool(p, pool);
    return true;
}

inline __attribute__((always_inline)) bool MemoryManager::DeallocateCachedOnMainHeap(void* p, const MemLabelId& label)
{
    // With logging on, the quick path steps aside so that the free is logged by the full one.
    if (p == nullptr || label.label < 0 || label.label >= kMemLabelCount || m_LogAllocations)
        return false;
    LabelInfo& info = m_AllocatorMap[label.label];
    if (info.mainHeap == nullptr || !IsKnownMainThread())
        return false;
    void* pool = info.mainHeap->FindPoolOfBlock(p);
    if (pool == nullptr)
        return false;
    ProfilerAllocationHeader* header = HeapBlock::GetProfilerHeader(p);
    MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler;
    // A header whose removal needs the profiler's lock is left to the full path.
    if (profiler != nullptr && !MemoryProfiler::DetachesWithoutLock(header))
        return false;
    // Read before KeepFreedBlock takes the block over, because the counting below still needs the
    // size.
    size_t size = HeapBlock::GetSize(p);
    // The records are changed only after the block has been accepted. A refused block goes on to
    // Deallocate, which unregisters it itself; doing it here first would count the free twice.
    if (!info.mainHeap->KeepFreedBlock(p, pool))
        return false;
    if (profiler != nullptr)
    {
        MemoryProfiler::DetachUnownedHeader(header, size);
        CountLabel(info, size, -1, true);
    }
    return true;
}

void MemoryManager::RegisterAllocation(void* p, size_t size, BaseAllocator* alloc, const MemLabelId& label,
                                       const char* function, const char* file, int line, bool isMain)
{
    MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler;
    if (profiler == nullptr)
        return;
    // Custom labels have no row in the table, so they are not counted here, but the profiler still
    // hears of the block.
    if (label.label >= 0 && label.label < kMemLabelCount)
        CountLabelAllocation(m_AllocatorMap[label.label], size, isMain);
    profiler->RegisterAllocation(p, alloc, label, file, line, size);
    if (m_LogAllocations && size >= m_LogAllocationsThreshold)
        LogAllocation(function, p, size, file, line);
}

ProfilerAllocationHeader* MemoryManager::RegisterDeallocation(void* p, BaseAllocator* alloc, const MemLabelId& label,
                                                              const char* function, bool isMain)
{
    MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler;
    if (p == nullptr || profiler == nullptr)
        return nullptr;
    // Needs p to be still allocated, which is why callers unregister first and free afterwards.
    size_t size = alloc->GetPtrSize(p);
    ProfilerAllocationHeader* root = nullptr;
    profiler->UnregisterAllocation(p, alloc, size, &root, label);
    if (label.label >= 0 && label.label < kMemLabelCount)
        CountLabel(m_AllocatorMap[label.label], size, -1, isMain);
    if (m_LogAllocations && size >= m_LogAllocationsThreshold)
        LogDeallocation(function, p, size);
    // The root the block was charged to; Reallocate uses it to keep the moved block with the same
    // owner.
    return root;
}

void MemoryManager::Deallocate(void* p, const MemLabelId& label)
{
    if (p == nullptr || DeallocateCachedOnMainHeap(p, label))
        return;
    if (kSystemMalloc)
    {
        std::free(p);
        return;
    }
    if (!m_IsActive)
    {
        Deallocate(p);
        return;
    }
    if (label.label == kMemTempAllocId)
    {
        // False means that the block is not the stack's: it was an overflow that Allocate took
        // from kMemDefault, so it is freed under that label.
        if (m_FrameTempAllocator->TryDeallocate(p))
            return;
        Deallocate(p, kMemDefault);
        return;
    }
    if (label.label >= 0 && label.label < kMemLabelCount)
    {
        LabelInfo& info = m_AllocatorMap[label.label];
        // False from DeallocateOnMainHeap leaves the block untouched, and the general path below
        // takes over.
        if (info.mainHeap != nullptr && IsMainThread() && DeallocateOnMainHeap(info, p, label))
            return;
    }
    BaseAllocator* alloc = GetAllocator(label);
    // Contains guards the heap against a foreign block, for example one allocated under
    // kMemTexture and freed under kMemFile. The search frees it properly but leaves the per-label
    // counters alone, because the label it was counted under is not known there.
    if (alloc == nullptr || !alloc->Contains(p))
    {
        // Allocated under another label: find its owner.
        Deallocate(p);
        return;
    }
    RegisterDeallocation(p, alloc, label, "Deallocate", Thread::CurrentThreadIsMainThread());
    alloc->Deallocate(p);
}

void MemoryManager::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    if (kSystemMalloc)
    {
        std::free(p);
        return;
    }
    BaseAllocator* alloc = GetAllocatorContainingPtr(p);
    if (alloc == nullptr)
    {
        // Never hand an unknown block to free(): it may be a heap's interior,
        // a double free or another allocator's memory. After shutdown, late
        // frees of blocks from the destroyed heaps are expected and ignored.
        if (m_IsActive)
            ErrorString("Could not free a block that no allocator owns (invalid or already freed pointer)");
        return;
    }
    MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler;
    // Blocks that the fallback heap gave out while the manager was inactive got a bare header from
    // InitAllocation and were not registered, so there is nothing to take back.
    if (profiler != nullptr && alloc != m_InitialFallbackAllocator)
    {
        size_t size = alloc->GetPtrSize(p);
        profiler->UnregisterAllocation(p, alloc, size, nullptr, kMemDefault);
        if (m_LogAllocations)
        {
            size_t total = GetTotalAllocatedMemory();
            printf_console("Deallocate (%p): %11d\tTotal: %.2fMB (%zu)\n", p, -(int)size, total / 1048576.0, total);
        }
    }
    alloc->Deallocate(p);
}

void* MemoryManager::Reallocate(void* p, size_t size, int align, const MemLabelId& label, int options,
                                const char* file, int line)
{
    if (p == nullptr)
        return Allocate(size, align, label, options, file, line);
    align = RoundAlignment(align);
    if (kSystemMalloc)
    {
        void* moved = SystemReallocate(p, size, align);
        if (moved == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
            OutOfMemoryError(size, align, label, line, file);
        return moved;
    }
    if (!m_IsActive)
        return m_InitialFallbackAllocator->Reallocate(p, size, align);
    if (label.label == kMemTempAllocId)
    {
        // Null leads to a second try as kMemDefault. A block that had overflowed to that heap is
        // resized there; one still on the stack belongs to another allocator and is copied over by
        // the last part of this function.
        if (void* moved = m_FrameTempAllocator->Reallocate(p, size, align))
            return moved;
        return Reallocate(p, size, align, kMemDefault, options, file, line);
    }

    BaseAllocator* alloc = GetAllocator(label);
    if (alloc != nullptr && alloc->Contains(p))
    {
        // Kept for the failure case, where the old block has to be registered again with its old
        // size.
        size_t oldSize = alloc->GetPtrSize(p);
        bool isMain = Thread::CurrentThreadIsMainThread();
        // Unregistering must come before the move, since afterwards the old block and its header
        // may be gone.
        ProfilerAllocationHeader* oldRoot = RegisterDeallocation(p, alloc, label, "Reallocate", isMain);
        // Holds a counted reference to the old root, so the resized block stays charged to its
        // first owner rather than to the root current at this call.
        MemLabelId ownerLabel(label.label, oldRoot);
        void* moved = alloc->Reallocate(p, size, align);
        if (moved == nullptr)
        {
            // The old block stays valid: register it again, exactly once.
            RegisterAllocation(p, oldSize, alloc, ownerLabel, "Reallocate", file, line, isMain);
            if ((options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
                OutOfMemoryError(size, align, label, line, file);
            return nullptr;
        }
        RegisterAllocation(moved, size, alloc, ownerLabel, "Reallocate", file, line, isMain);
        return moved;
    }

    // Another allocator holds the block: move it into this label's.
    BaseAllocator* owner = GetAllocatorContainingPtr(p);
    if (owner == nullptr)
    {
        ErrorString("Could not reallocate a block that no allocator owns (invalid or already freed pointer)");
        return nullptr;
    }
    // The new block is obtained first, so a failure leaves p and its contents as they were.
    void* moved = Allocate(size, align, label, options, file, line);
    if (moved == nullptr)
        return nullptr;
    size_t oldSize = owner->GetPtrSize(p);
    // Copies the smaller of the two sizes: growing from 64 to 100 bytes copies 64, shrinking to 40
    // copies 40.
    std::memcpy(moved, p, oldSize < size ? oldSize : size);
    Deallocate(p);
    return moved;
}

void MemoryManager::OutOfMemoryError(size_t size, int align, const MemLabelId& label, int line, const char* file)
{
    typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemTempAllocId>> TempString;
    TempString text;
    // One reservation up front spares the appends below further requests while memory is short, as
    // long as the text stays under 30720 characters.
    text.reserve(30720);
    char line1[256];
    text += "Could not allocate memory: System out of memory!\n";
    std::snprintf(line1, sizeof(line1), "Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n", size, align,
                  GetMemcatName(label));
    text += line1;
    std::snprintf(line1, sizeof(line1), "Allocation happend at: Line:%d in %s\n", line, file ? file : "");
    text += line1;
    std::string stats;
    PrintShortMemoryStats(stats, label);
    text += stats.c_str();
    printf_console("%s", text.c_str());
    // Logged with the fatal flags. Should the call return, the allocation functions still give
    // their caller null.
    DebugStringToFile(text.c_str(), 0, __FILE__, __LINE__, kLogModeError | kLogModeFatal | kLogModeFatalCheck);
}

void* MemoryManager::AllocateFrom(BaseAllocator* allocator, size_t size, int align, const MemLabelId& label,
                                  int options, const char* file, int line)
{
    // The allocator is used as given; the label serves only for counting, the profiler and the
    // error text.
    return AllocateWithAllocator(allocator, size, RoundAlignment(align), label, options, file, line);
}

void MemoryManager::DeallocateFrom(BaseAllocator* allocator, void* p, const MemLabelId& label)
{
    if (p == nullptr)
        return;
    // The allocator must be the one that p came from: unlike Deallocate, this neither checks
    // Contains nor searches.
    RegisterDeallocation(p, allocator, label, "Deallocate", Thread::CurrentThreadIsMainThread());
    allocator->Deallocate(p);
}

MemLabelId MemoryManager::AddCustomAllocator(BaseAllocator* allocator)
{
    if (g_CustomAllocators == nullptr)
        g_CustomAllocators = TOVIX_NEW(CustomAllocatorMap, kMemDefault);
    // The map stores the bare pointer and does not own the allocator, which must stay alive until
    // RemoveCustomAllocator has been called.
    int label = g_NextCustomAllocatorIndex++;
    (*g_CustomAllocators)[label] = allocator;
    return MemLabelId(static_cast<MemLabelIdentifier>(label));
}

void MemoryManager::RemoveCustomAllocator(BaseAllocator* allocator)
{
    if (g_CustomAllocators == nullptr)
        return;
    // Takes out the first entry for the allocator and does not destroy it. One that was added
    // twice keeps its second label. The loop must stop after erase, because the iterator is no
    // longer valid.
    for (CustomAllocatorMap::iterator it = g_CustomAllocators->begin(); it != g_CustomAllocators->end(); ++it)
    {
        if (it->second == allocator)
        {
            g_CustomAllocators->erase(it);
            break;
        }
    }
    if (g_CustomAllocators->empty())
    {
        TOVIX_DELETE(g_CustomAllocators, kMemDefault);
        g_CustomAllocators = nullptr;
    }
}

size_t MemoryManager::GetAllocatedMemory(const MemLabelId& label) const
{
    if (label.label < 0 || label.label >= kMemLabelCount)
        return 0;
    const LabelInfo& info = m_AllocatorMap[label.label];
    // Only the sum means something. If a worker allocates 100 bytes and the main thread frees
    // them, the shared counter holds 100 and the main one 2^64 - 100; the unsigned addition wraps
    // to 0.
    return info.mainAllocatedMemory.load(std::memory_order_relaxed) + info.allocatedMemory.load(std::memory_order_relaxed);
}

int MemoryManager::GetAllocCount(const MemLabelId& label) const
{
    if (label.label < 0 || label.label >= kMemLabelCount)
        return 0;
    const LabelInfo& info = m_AllocatorMap[label.label];
    return int(info.mainNumAllocs.load(std::memory_order_relaxed) + info.numAllocs.load(std::memory_order_relaxed));
}

size_t MemoryManager::GetLargestAlloc(const MemLabelId& label) const
{
    return label.label >= 0 && label.label < kMemLabelCount
               ? m_AllocatorMap[label.label].largestAlloc.load(std::memory_order_relaxed)
               : 0;
}

size_t MemoryManager::GetTotalAllocatedMemory()
{
    // Adds up the temporary stacks and the heap pairs; the fallback, custom and retired allocators
    // are not included.
    size_t total = m_FrameTempAllocator ? m_FrameTempAllocator->GetAllocatedMemorySize() : 0;
    for (int i = 0; i < m_NumAllocators; i++)
        total += m_Allocators[i]->GetAllocatedMemorySize();
    return total;
}

size_t MemoryManager::GetTotalReservedMemory()
{
    size_t total = m_FrameTempAllocator ? m_FrameTempAllocator->GetReservedSizeTotal() : 0;
    for (int i = 0; i < m_NumAllocators; i++)
        total += m_Allocators[i]->GetReservedSizeTotal();
    return total;
}

size_t MemoryManager::GetTotalUnusedReservedMemory()
{
    return GetTotalReservedMemory() - GetTotalAllocatedMemory();
}

size_t MemoryManager::GetTotalProfilerMemory()
{
    // The figure is that of the whole allocator behind kMemProfiler, so while the manager is
    // active it also holds the bytes of the memory profiler's own labels, which share that pair.
    BaseAllocator* alloc = GetAllocator(kMemProfiler);
    return alloc ? alloc->GetAllocatedMemorySize() : 0;
}

BaseAllocator* MemoryManager::GetAllocatorAtIndex(int index) const
{
    return index >= 0 && index < m_NumAllocators ? m_Allocators[index] : nullptr;
}

int MemoryManager::GetAllocatorIndex(BaseAllocator* allocator) const
{
    for (int i = 0; i < m_NumAllocators; i++)
        if (m_Allocators[i] == allocator)
            return i;
    // "Not found" is the count, one past the last index, which GetAllocatorName turns into
    // "Custom".
    return m_NumAllocators;
}

const char* MemoryManager::GetAllocatorName(int index) const
{
    return index >= 0 && index < m_NumAllocators ? m_Allocators[index]->GetName() : "Custom";
}

const char* MemoryManager::GetMemcatName(const MemLabelId& label)
{
    return label.label >= 0 && label.label < kMemLabelCount ? MemLabelName[label.label] : "Custom";
}

void MemoryManager::PrintShortMemoryStats(std::string& out, const MemLabelId&)
{
    out += "Memory overview\n\n";
    char line[256];
    for (int i = 0; i < m_NumAllocators; i++)
    {
        BaseAllocator* alloc = m_Allocators[i];
        std::snprintf(line, sizeof(line), "\n[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n", alloc->GetName(),
                      alloc->GetAllocatedMemorySize(), alloc->GetPeakAllocatedMemorySize(),
                      alloc->GetReservedSizeTotal());
        out += line;
    }
}

void MemoryManager::StartLoggingAllocations(size_t threshold)
{
    // The threshold is written before the flag, so that logging does not begin with the old limit.
    // Raising the flag also closes the short paths, which do not log.
    m_LogAllocationsThreshold = threshold;
    m_LogAllocations = true;
}

void* MemoryManager::LowLevelAllocate(size_t size)
{
    // Without this test size + 16 could wrap to a tiny request that malloc would grant.
    if (size > ~size_t(0) - 16)
        return nullptr;
    size_t* p = static_cast<size_t*>(std::malloc(size + 16));
    if (p == nullptr)
        return nullptr;
    *p = size;
    // The first 16 bytes hold the size; stepping over all 16, not just the 8 in use, keeps
    // malloc's 16-byte alignment for the caller. Such a block must go back through LowLevelFree.
    return reinterpret_cast<char*>(p) + 16;
}

void* MemoryManager::LowLevelCAllocate(size_t count, size_t size)
{
    size_t total;
    if (__builtin_mul_overflow(count, size, &total) || total > ~size_t(0) - 16)
        return nullptr;
    // Asked for as one element, because the 16-byte prefix is needed once and not per item: 10
    // items of 8 bytes make a request of 96.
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
    if (size > ~size_t(0) - 16)
        return nullptr;
    // realloc must get the address malloc returned, 16 bytes before p. If it fails, the old block
    // and its stored size are unchanged.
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

size_t MemoryManager::GetRegisteredGfxDriverMemory()
{
    return g_RegisteredGfxDriverMemory.load(std::memory_order_relaxed);
}

void register_external_gfx_allocation(void* p, size_t size, size_t relatedID, const char* file, int line)
{
    Mutex::AutoLock lock(g_ExternalAllocationLock);
    if (g_ExternalAllocations == nullptr)
    {
        // A null root is pushed around the creation, so that this lasting map is not charged to
        // whichever object happens to register first.
        bool pushed = push_allocation_root(nullptr, false);
        g_ExternalAllocations = TOVIX_NEW(ExternalAllocationMap, kMemNewDelete);
        if (pushed)
            pop_allocation_root();
    }
    ExternalAllocationMap::iterator it = g_ExternalAllocations->find(p);
    // The first registration stands: a second one for the same address is reported and changes
    // neither the entry nor the total.
    if (it != g_ExternalAllocations->end())
    {
        char message[512];
        std::snprintf(message, sizeof(message),
                      "allocation 0x%p already registered @ %s:l%d size %d; now calling from %s:l%d size %d?", p,
                      it->second.file ? it->second.file : "", it->second.line, (int)it->second.size, file ? file : "",
                      line, (int)size);
        DebugStringToFile(message, 0, __FILE__, __LINE__, kLogModeError);
        return;
    }
    // Without an id the address serves as one. The profiler gets its low 32 bits, so
    // 0x7f0012345678 becomes 0x12345678; the stored id is cut the same way on removal, so the two
    // calls agree.
    if (relatedID == 0)
        relatedID = reinterpret_cast<size_t>(p);
    ExternalAllocInfo info = {size, relatedID, file, line};
    g_ExternalAllocations->insert(std::make_pair(p, info));
    g_RegisteredGfxDriverMemory.fetch_add(size, std::memory_order_relaxed);
    if (MemoryProfiler::s_MemoryProfiler)
        MemoryProfiler::s_MemoryProfiler->RegisterMemoryToID((unsigned)relatedID, size);
}

void register_external_gfx_deallocation(void* p, const char* file, int line)
{
    if (p == nullptr)
        return;
    Mutex::AutoLock lock(g_ExternalAllocationLock);
    if (g_ExternalAllocations == nullptr)
        return;
    ExternalAllocationMap::iterator it = g_ExternalAllocations->find(p);
    // An address that was not registered is ignored without a message.
    if (it == g_ExternalAllocations->end())
        return;
    // The size comes from the entry, so exactly what was added is taken off again. The entry is
    // erased last because its fields are read until then.
    g_RegisteredGfxDriverMemory.fetch_sub(it->second.size, std::memory_order_relaxed);
    if (MemoryProfiler::s_MemoryProfiler)
        MemoryProfiler::s_MemoryProfiler->UnregisterMemoryToID((unsigned)it->second.relatedID, it->second.size);
    g_ExternalAllocations->erase(it);
}
