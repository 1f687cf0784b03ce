/*
 * Tests the memory manager from outside, through the allocation macros, global new and delete, the
 * STL allocator and the manager's own calls. A label picks the allocator for a request, while a
 * free looks for the block's real owner when the label does not match. The manager is one shared
 * object that keeps its state between tests, so they mostly read a figure first and compare
 * against it afterwards. The last test shuts the manager down and therefore runs in a child
 * process.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Profiler/MemoryProfiler.h"

#if TOVIX_USE_SYSTEM_MALLOC
// GTEST_SKIP returns from the function it stands in, so the macro has to be used directly in
// SetUp, where it also skips the initialisation after it.
#define SKIP_WITH_SYSTEM_MALLOC() GTEST_SKIP() << "engine heaps are bypassed"
#else
#define SKIP_WITH_SYSTEM_MALLOC() (void)0
#endif

// The out-of-memory tests ask the system for absurd sizes: let them fail.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif
#if defined(__SANITIZE_THREAD__)
// The sanitizer's runtime looks this function up by its exact name, hence the C linkage, and calls
// it while starting up.
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace
{
class MemoryManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITH_SYSTEM_MALLOC();
        MemoryManager::StaticInitialize();
    }
    // Bound when the fixture is constructed, which is before SetUp runs, so GetMemoryManager has
    // to work ahead of StaticInitialize.
    MemoryManager& mm = GetMemoryManager();
};

// Turns a missing allocator into a readable name, so the string comparison prints a useful
// message.
const char* AllocatorNameOf(const MemLabelId& label)
{
    BaseAllocator* alloc = GetMemoryManager().GetAllocator(label);
    return alloc ? alloc->GetName() : "(none)";
}
}

TEST_F(MemoryManagerTest, LabelsRouteToTheStartUpLayout)
{
    struct Case { const MemLabelId* label; const char* allocator; };
    const Case cases[] = {
        {&kMemDefault, "ALLOC_DEFAULT"},           {&kMemNewDelete, "ALLOC_DEFAULT"},
        {&kMemTempOverflow, "ALLOC_DEFAULT"},      {&kMemTempAlloc, "ALLOC_TEMP_THREAD"},
        {&kMemStaticString, "ALLOC_FALLBACK"},     {&kMemTexture, "ALLOC_GFX"},
        {&kMemVertexData, "ALLOC_GFX"},            {&kMemThread, "ALLOC_DEFAULT_THREAD"},
        {&kMemGfxThread, "ALLOC_GFX_THREAD"},      {&kMemSerialization, "ALLOC_CACHEOBJECTS"},
        {&kMemFile, "ALLOC_CACHEOBJECTS"},         {&kMemTypeTree, "ALLOC_TYPETREE"},
        {&kMemMemoryProfiler, "ALLOC_PROFILER"},   {&kMemProfiler, "ALLOC_PROFILER"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.allocator, AllocatorNameOf(*c.label)) << MemoryManager::GetMemcatName(*c.label);
    // The count is one past the last built-in label, so it stands for a label that has no
    // allocator.
    EXPECT_EQ(nullptr, mm.GetAllocator(MemLabelId(kMemLabelCount)));
    // The table above mentions nine allocator names, but only five allocators are listed by index.
    // The temporary one is not among them and is added separately in the totals.
    ASSERT_EQ(5, mm.GetAllocatorCount());
    EXPECT_STREQ("ALLOC_PROFILER", mm.GetAllocatorName(4));
    // Index 5 is one past the last entry and yields the general name, not null.
    EXPECT_STREQ("Custom", mm.GetAllocatorName(5));
    EXPECT_NE(nullptr, MemoryProfiler::s_MemoryProfiler);
}

TEST_F(MemoryManagerTest, AlignmentIsRoundedUpToSixteen)
{
    const int alignments[] = {1, 4, 16, 32, 64, 128};
    for (int align : alignments)
    {
        void* p = TOVIX_MALLOC_ALIGNED(kMemDefault, 24, align);
        ASSERT_NE(nullptr, p);
        // Requests for 1 and 4 are raised to 16; from 16 upwards the alignment is kept as asked.
        size_t expected = align < 16 ? 16 : align;
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % expected) << align;
        TOVIX_FREE(kMemDefault, p);
    }
}

TEST_F(MemoryManagerTest, PerLabelStatisticsReturnToZero)
{
    size_t before = mm.GetAllocatedMemory(kMemAnimation);
    int countBefore = mm.GetAllocCount(kMemAnimation);
    void* a = TOVIX_MALLOC(kMemAnimation, 100);
    void* b = TOVIX_MALLOC(kMemAnimation, 3000);
    EXPECT_EQ(before + 3100, mm.GetAllocatedMemory(kMemAnimation));
    EXPECT_EQ(countBefore + 2, mm.GetAllocCount(kMemAnimation));
    // This is a peak that earlier blocks may have pushed higher, so only a lower bound can be
    // checked.
    EXPECT_GE(mm.GetLargestAlloc(kMemAnimation), 3000u);
    b = TOVIX_REALLOC(kMemAnimation, b, 5000);
    // The reallocation replaces 3000 by 5000, giving 100 + 5000 = 5100, and leaves the number of
    // blocks at two.
    EXPECT_EQ(before + 5100, mm.GetAllocatedMemory(kMemAnimation));
    TOVIX_FREE(kMemAnimation, a);
    TOVIX_FREE(kMemAnimation, b);
    EXPECT_EQ(before, mm.GetAllocatedMemory(kMemAnimation));
    EXPECT_EQ(countBefore, mm.GetAllocCount(kMemAnimation));
}

TEST_F(MemoryManagerTest, FreeUnderAnotherLabelFindsTheOwner)
{
    char* p = static_cast<char*>(TOVIX_MALLOC(kMemTexture, 64)); // ALLOC_GFX
    std::memset(p, 1, 64);
    BaseAllocator* gfx = mm.GetAllocator(kMemTexture);
    size_t used = gfx->GetAllocatedMemorySize();
    // The default allocator does not hold this block, so the manager has to find the graphics heap
    // that does and take the 64 bytes off there.
    TOVIX_FREE(kMemDefault, p);
    EXPECT_EQ(used - 64, gfx->GetAllocatedMemorySize());
}

TEST_F(MemoryManagerTest, ReallocateIntoAnotherAllocatorCopiesTheSmallerSize)
{
    char* p = static_cast<char*>(TOVIX_MALLOC(kMemTexture, 100));
    for (int i = 0; i < 100; i++)
        p[i] = char(i);
    // The two labels use different allocators, so the block cannot be resized in place. Only 40 of
    // the 100 bytes are copied, as more would overrun the new block.
    char* q = static_cast<char*>(TOVIX_REALLOC(kMemTypeTree, p, 40));
    ASSERT_NE(nullptr, q);
    EXPECT_TRUE(mm.GetAllocator(kMemTypeTree)->Contains(q));
    for (int i = 0; i < 40; i++)
        ASSERT_EQ(char(i), q[i]);
    TOVIX_FREE(kMemTypeTree, q);
}

TEST_F(MemoryManagerTest, OutOfMemoryReturnsNullAndCarriesOn)
{
    // 2 to the 46th is 64 TiB, a size the system is expected to refuse.
    const size_t huge = size_t(1) << 46;
    EXPECT_EQ(nullptr, TOVIX_MALLOC_NULL(kMemDefault, huge));
    EXPECT_EQ(nullptr, TOVIX_MALLOC(kMemDefault, huge)); // reported, then null
    // An ordinary request right after the failures shows that they left the allocator working.
    void* p = TOVIX_MALLOC(kMemDefault, 32);
    EXPECT_NE(nullptr, p);
    TOVIX_FREE(kMemDefault, p);
}

TEST_F(MemoryManagerTest, FailedReallocateKeepsTheOldBlockRegisteredOnce)
{
    size_t before = mm.GetAllocatedMemory(kMemPhysics);
    int countBefore = mm.GetAllocCount(kMemPhysics);
    char* p = static_cast<char*>(TOVIX_MALLOC(kMemPhysics, 200));
    std::memset(p, 7, 200);
    EXPECT_EQ(nullptr, realloc_internal(p, size_t(1) << 46, 16, kMemPhysics, 1, __FILE__, __LINE__));
    EXPECT_EQ(before + 200, mm.GetAllocatedMemory(kMemPhysics));
    // One more than at the start means that the old block was neither dropped from the statistics
    // nor entered a second time.
    EXPECT_EQ(countBefore + 1, mm.GetAllocCount(kMemPhysics));
    EXPECT_EQ(7, p[199]);
    TOVIX_FREE(kMemPhysics, p);
    EXPECT_EQ(before, mm.GetAllocatedMemory(kMemPhysics));
    EXPECT_EQ(countBefore, mm.GetAllocCount(kMemPhysics));
}

TEST_F(MemoryManagerTest, UnknownPointerIsRefusedNotFreed)
{
    // A stack address and an interior pointer: neither reaches free().
    int local = 0;
    void* stackAddress = &local;
    asm volatile("" : "+r"(stackAddress)); // hide where it points from the compiler's bounds checks
    // The free without a label has to search for an owner, while the one below starts from a
    // label; both must turn the address down.
    free_internal(stackAddress);
    TOVIX_FREE(kMemDefault, stackAddress);
    char* p = static_cast<char*>(TOVIX_MALLOC(kMemDefault, 5 << 20)); // a large block straight from the system
    size_t used = mm.GetAllocator(kMemDefault)->GetAllocatedMemorySize();
    // The pointer lies inside the block but not at its start, so nothing may be released and the
    // total has to stay as it was.
    TOVIX_FREE(kMemDefault, p + 4096);
    EXPECT_EQ(used, mm.GetAllocator(kMemDefault)->GetAllocatedMemorySize());
    TOVIX_FREE(kMemDefault, p);
}

TEST_F(MemoryManagerTest, TempAllocWithoutAStackFallsBackToDefault)
{
    // This thread never calls ThreadInitialize, so it has no stack and its temporary requests go
    // to the default allocator.
    std::thread stackless([] {
        void* p = TOVIX_MALLOC(kMemTempAlloc, 128);
        ASSERT_NE(nullptr, p);
        EXPECT_TRUE(GetMemoryManager().GetAllocator(kMemDefault)->Contains(p));
        // The reallocation has to notice that the block lives in the default heap, although its
        // label names the temporary allocator.
        p = TOVIX_REALLOC(kMemTempAlloc, p, 256);
        ASSERT_NE(nullptr, p);
        TOVIX_FREE(kMemTempAlloc, p);
    });
    stackless.join();

    // On the main thread the stack serves it.
    void* p = TOVIX_MALLOC(kMemTempAlloc, 128);
    EXPECT_TRUE(mm.GetTempAllocator()->Contains(p));
    TOVIX_FREE(kMemTempAlloc, p);
}

TEST_F(MemoryManagerTest, ThreadInitializeGivesAWorkerStack)
{
    std::thread worker([] {
        MemoryManager& m = GetMemoryManager();
        m.ThreadInitialize();
        void* p = TOVIX_MALLOC(kMemTempAlloc, 1000);
        EXPECT_TRUE(m.GetTempAllocator()->GetCurrentAllocator()->Contains(p));
        // A worker's stack has 0x10000 bytes (64 KB), against 0x80000 (512 KB) for the main
        // thread's, checked at the end.
        EXPECT_EQ(0x10000u, m.GetTempAllocator()->GetCurrentAllocator()->GetBlockSize());
        TOVIX_FREE(kMemTempAlloc, p);
        // The clean-up destroys the stack, so the block on it is freed first.
        m.ThreadCleanup();
        EXPECT_EQ(nullptr, m.GetTempAllocator()->GetCurrentAllocator());
    });
    worker.join();
    EXPECT_EQ(0x80000u, mm.GetTempAllocator()->GetCurrentAllocator()->GetBlockSize());
}

TEST_F(MemoryManagerTest, CustomAllocatorsGetLabelsFrom4096)
{
    // The heap is a local that the manager only refers to, so it has to be removed again before
    // the test returns.
    DynamicHeapAllocator<LowLevelAllocator> heap(0x100000, 0, true, "CUSTOM_TEST");
    MemLabelId label = mm.AddCustomAllocator(&heap);
    EXPECT_GE(label.label, kMemFirstCustomLabelId);
    EXPECT_STREQ("Custom", MemoryManager::GetMemcatName(label));
    EXPECT_EQ(&heap, mm.GetAllocator(label));
    void* p = TOVIX_MALLOC(label, 50);
    EXPECT_TRUE(heap.Contains(p));
    EXPECT_EQ(&heap, mm.GetAllocatorContainingPtr(p));
    TOVIX_FREE(label, p);
    EXPECT_EQ(0u, heap.GetAllocatedMemorySize());
    mm.RemoveCustomAllocator(&heap);
    // After the removal the label leads nowhere, so it must not be used for further requests.
    EXPECT_EQ(nullptr, mm.GetAllocator(label));
}

TEST_F(MemoryManagerTest, GraphicsMemoryRegisteredTwiceKeepsTheFirst)
{
    size_t before = MemoryManager::GetRegisteredGfxDriverMemory();
    // Only the address of this variable matters: it serves as the identifier of a pretended driver
    // allocation, and nothing is read from it.
    int texture = 0;
    register_external_gfx_allocation(&texture, 1000, 0, __FILE__, __LINE__);
    register_external_gfx_allocation(&texture, 5000, 0, __FILE__, __LINE__);
    EXPECT_EQ(before + 1000, MemoryManager::GetRegisteredGfxDriverMemory());
    // The profiler files the entry under the low 32 bits of the address, hence the two casts.
    EXPECT_EQ(1000u, MemoryProfiler::s_MemoryProfiler->GetMemoryForID((unsigned)(size_t)&texture));
    register_external_gfx_deallocation(&texture, __FILE__, __LINE__);
    // The second call finds no entry and must change nothing; subtracting again would put the
    // total 1000 bytes below its start.
    register_external_gfx_deallocation(&texture, __FILE__, __LINE__);
    EXPECT_EQ(before, MemoryManager::GetRegisteredGfxDriverMemory());
}

// The graphics device's worker registers and frees driver memory while the
// main thread reads the figure (the shadow maps' budget, the profiler).
TEST_F(MemoryManagerTest, GraphicsMemoryIsReadableWhileAnotherThreadRegistersIt)
{
    const size_t before = MemoryManager::GetRegisteredGfxDriverMemory();
    std::atomic<bool> stop{false};
    std::thread device([&] {
        // Eight separate variables give eight distinct identifiers, so up to 8 * 4096 = 32768
        // bytes are registered at once.
        int textures[8] = {};
        while (!stop.load())
        {
            for (int& texture : textures)
                register_external_gfx_allocation(&texture, 4096, 0, __FILE__, __LINE__);
            for (int& texture : textures)
                register_external_gfx_deallocation(&texture, __FILE__, __LINE__);
        }
    });
    size_t largest = 0;
    for (int i = 0; i < 20000; ++i)
        largest = std::max(largest, MemoryManager::GetRegisteredGfxDriverMemory());
    // The worker loops until it sees this flag, so it has to be set before the join, which would
    // otherwise wait forever.
    stop.store(true);
    device.join();
    // Only an upper limit is checked, because timing decides how many of the eight entries a read
    // happens to see.
    EXPECT_LE(largest, before + 8 * 4096);
    EXPECT_EQ(before, MemoryManager::GetRegisteredGfxDriverMemory());
}

TEST_F(MemoryManagerTest, GlobalNewAndDeleteInEveryForm)
{
    // An alignment of 64 is above the default for new, so the compiler calls the aligned forms of
    // the operators for this type.
    struct alignas(64) Wide { char bytes[64]; };
    size_t before = mm.GetAllocatedMemory(kMemNewDelete);
    int* one = new int(5);
    int* many = new int[100];
    Wide* wide = new Wide;
    Wide* wides = new Wide[3];
    int* quiet = new (std::nothrow) int;
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(wide) % 64);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(wides) % 64);
    EXPECT_GT(mm.GetAllocatedMemory(kMemNewDelete), before);
    EXPECT_TRUE(mm.GetAllocator(kMemNewDelete)->Contains(one));
    delete one;
    delete[] many;
    delete wide;
    delete[] wides;
    // A delete expression does not pick the nothrow form, so the operator is called by name; an
    // int has no destructor that would need to run first.
    operator delete(quiet, std::nothrow);
    // A hundred characters do not fit into a string's internal buffer, so each string takes a
    // block of its own besides the vector's array.
    std::vector<std::string> strings(100, std::string(100, 'x'));
    strings.clear();
    // Clearing destroys the strings but keeps the vector's array, which has to go as well before
    // the total can return to its start.
    strings.shrink_to_fit();
    EXPECT_EQ(before, mm.GetAllocatedMemory(kMemNewDelete));
}

TEST_F(MemoryManagerTest, LabelledNewAndStlAllocatorCountUnderTheirLabels)
{
    struct Thing { int a = 1; double b = 2; };
    size_t before = mm.GetAllocatedMemory(kMemSTL);
    Thing* t = TOVIX_NEW(Thing, kMemAudio);
    EXPECT_EQ(1, t->a);
    EXPECT_GE(mm.GetAllocatedMemory(kMemAudio), sizeof(Thing));
    TOVIX_DELETE(t, kMemAudio);
    {
        std::vector<int, stl_allocator<int, kMemSTLId>> v(1000, 3);
        // 1000 ints of 4 bytes make 4000, so the container takes exactly its elements under this
        // label.
        EXPECT_EQ(before + 4000, mm.GetAllocatedMemory(kMemSTL));
    }
    EXPECT_EQ(before, mm.GetAllocatedMemory(kMemSTL));
}

TEST_F(MemoryManagerTest, StatisticsSumTheRegisteredAllocators)
{
    size_t total = 0, reserved = 0;
    for (int i = 0; i < mm.GetAllocatorCount(); i++)
    {
        total += mm.GetAllocatorAtIndex(i)->GetAllocatedMemorySize();
        reserved += mm.GetAllocatorAtIndex(i)->GetReservedSizeTotal();
    }
    // The temporary allocator is not reachable by index, so the totals match only once its share
    // is added.
    total += mm.GetTempAllocator()->GetAllocatedMemorySize();
    reserved += mm.GetTempAllocator()->GetReservedSizeTotal();
    EXPECT_EQ(total, mm.GetTotalAllocatedMemory());
    EXPECT_EQ(reserved, mm.GetTotalReservedMemory());
    std::string stats;
    mm.PrintShortMemoryStats(stats, kMemDefault);
    EXPECT_EQ(0u, stats.find("Memory overview\n\n"));
    EXPECT_NE(std::string::npos, stats.find("\n[ ALLOC_DEFAULT ] used: "));
    // An allocator that is not listed gets the count as its index, one past the last valid one.
    EXPECT_EQ(mm.GetAllocatorCount(), mm.GetAllocatorIndex(nullptr));
}

// The child reports through its exit code, as failed expectations in there would not reach the
// parent. It exits with 0 only if the manager is inactive, a late free takes exactly 100 bytes off
// the retired heap, and new requests come from the initial heap.
TEST_F(MemoryManagerTest, FreesAfterShutdownAreIgnored)
{
    // In a child process: the main thread's clean-up destroys the heaps.
    EXPECT_EXIT(
        {
            MemoryManager& m = GetMemoryManager();
            void* early = TOVIX_MALLOC(kMemDefault, 100);
            void* temp = TOVIX_MALLOC(kMemTempAlloc, 100);
            int* object = new int(3);
            std::thread late([&] {
                // This worker sets up and gives back its own stack, and is joined, before the main
                // thread's clean-up retires the heaps.
                m.ThreadInitialize();
                void* p = TOVIX_MALLOC(kMemDefault, 10);
                TOVIX_FREE(kMemDefault, p);
                m.ThreadCleanup();
            });
            late.join();
            m.FrameMaintenance(true);
            m.ThreadCleanup();
            bool inactive = !m.IsActive() && m.GetAllocatorCount() == 0;
            // Late frees from static destructors or foreign threads reach
            // the retired heaps.
            BaseAllocator* retired = m.GetAllocatorContainingPtr(early);
            bool found = retired != nullptr && retired != m.GetInitialHeap();
            size_t before = found ? retired->GetAllocatedMemorySize() : 0;
            TOVIX_FREE(kMemDefault, early);
            found = found && retired->GetAllocatedMemorySize() == before - 100;
            TOVIX_FREE(kMemTempAlloc, temp);
            delete object;
            std::thread foreign([] { free_internal(reinterpret_cast<void*>(0x1000)); });
            foreign.join();
            // Allocation goes on through the initial heap.
            void* after = TOVIX_MALLOC(kMemDefault, 64);
            bool served = after != nullptr && m.GetInitialHeap()->Contains(after);
            TOVIX_FREE(kMemDefault, after);
            std::exit(inactive && served && found ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
