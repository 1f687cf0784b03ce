// Allocation roots: attribution, the root stack, named roots, per-ID memory
// and concurrent charging of one root.
#include <gtest/gtest.h>

#include <thread>
#include <vector>
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Profiler/MemoryProfiler.h"
#include "Runtime/Profiler/Tests/ProfilerTestSupport.h"
#include "Tests/Support/LogMessageCapture.h"

namespace
{
// Gives each test the global profiler. A skip or a failed assertion in SetUp keeps the test body
// from running, so the bodies use the pointer without checking it.
class MemoryProfilerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
#if TOVIX_USE_SYSTEM_MALLOC
        GTEST_SKIP() << "no profiler headers without the engine heaps";
#endif
        // Has to come first: the profiler pointer is read and required to be set right after it.
        MemoryManager::StaticInitialize();
        profiler = MemoryProfiler::s_MemoryProfiler;
        ASSERT_NE(nullptr, profiler);
    }
    // Finds the header through the allocator that holds the block, and gives null when no
    // allocator claims it.
    static ProfilerAllocationHeader* Header(const void* block)
    {
        BaseAllocator* alloc = GetMemoryManager().GetAllocatorContainingPtr(block);
        return alloc ? alloc->GetProfilerHeader(block) : nullptr;
    }
    MemoryProfiler* profiler = nullptr;
};

// Allocates while it is being constructed, so under TOVIX_NEW_AS_ROOT the 1000 bytes are charged
// to the new object. It has no destructor that frees the buffer; each test does that itself and so
// chooses the order.
struct Owner
{
    void* buffer;
    Owner() : buffer(TOVIX_MALLOC(kMemDefault, 1000)) {}
};
}

TEST_F(MemoryProfilerTest, HeaderIsPointerSizedAndSitsInFrontOfTheBlock)
{
    // At least, not exactly: the header may hold more than two links, a size and an owner.
    static_assert(sizeof(ProfilerAllocationHeader) >= 2 * sizeof(void*) + sizeof(size_t) + sizeof(uintptr_t),
                  "links, size and a pointer-sized owner");
    EXPECT_EQ(sizeof(ProfilerAllocationHeader), MemoryProfiler::GetHeaderSize());
    void* block = TOVIX_MALLOC(kMemDefault, 48);
    ProfilerAllocationHeader* header = Header(block);
    ASSERT_NE(nullptr, header);
    EXPECT_EQ(static_cast<char*>(block) - sizeof(ProfilerAllocationHeader), reinterpret_cast<char*>(header));
    // A block that is no root reports its own 48 bytes, without the header.
    EXPECT_EQ(48u, MemoryProfiler::GetRelatedMemorySize(block));
    TOVIX_FREE(kMemDefault, block);
}

TEST_F(MemoryProfilerTest, FreedRootLeavesItsMembersUnowned)
{
    Owner* owner = TOVIX_NEW_AS_ROOT(Owner, kMemManager, "Managers", "Owner");
    ProfilerAllocationHeader* root = Header(owner);
    // The constructor's allocation named no root, yet it belongs to the owner.
    EXPECT_EQ(root, profiler->GetAllocationRootHeader(owner->buffer, kMemDefault));
    EXPECT_TRUE(profiler->ValidateRoot(root));
    EXPECT_EQ(sizeof(Owner) + 1000, MemoryProfiler::GetRelatedMemorySize(owner));

    // Names the root explicitly, so the 200 bytes reach the owner although it is no longer under
    // construction: 1000 + 200 = 1200 on top of its own size.
    MemLabelId label(kMemDefaultId, root);
    void* member = TOVIX_MALLOC(label, 200);
    EXPECT_EQ(sizeof(Owner) + 1200, MemoryProfiler::GetRelatedMemorySize(owner));

    // Fetched now, because the owner's memory may not be read after the free.
    void* buffer = owner->buffer;
    TOVIX_FREE(kMemManager, owner); // the root goes first
    EXPECT_EQ(nullptr, profiler->GetAllocationRootHeader(buffer, kMemDefault));
    EXPECT_EQ(nullptr, profiler->GetAllocationRootHeader(member, kMemDefault));
    // The label notices that its root is gone, and so gives null instead of a stale header.
    EXPECT_EQ(nullptr, label.GetRootHeader());

    // A label naming the freed root charges nobody, not the current root.
    void* current = TOVIX_MALLOC(kMemDefault, 16);
    ASSERT_TRUE(push_allocation_root(current, false));
    assign_allocation_root(current, kMemDefault, nullptr, nullptr);
    void* late = TOVIX_MALLOC(label, 64);
    EXPECT_EQ(nullptr, profiler->GetAllocationRootHeader(late, kMemDefault));
    // Still 16 and not 16 + 64 = 80: the late block did not fall back to the root on top of the
    // stack.
    EXPECT_EQ(16u, MemoryProfiler::GetRelatedMemorySize(current));
    pop_allocation_root();

    TOVIX_FREE(kMemDefault, member); // changes no root
    EXPECT_EQ(16u, MemoryProfiler::GetRelatedMemorySize(current));
    TOVIX_FREE(kMemDefault, late);
    TOVIX_FREE(kMemDefault, buffer);
    TOVIX_FREE(kMemDefault, current);
    // Released last, after the final allocation made through the label.
    label.ReleaseReference();
}

TEST_F(MemoryProfilerTest, RootStackRefusesTheSameRootUnlessForced)
{
    void* a = TOVIX_MALLOC(kMemDefault, 32);
    assign_allocation_root(a, kMemDefault, nullptr, nullptr);
    // Remembered so that the end of the test can show that pushes and pops were balanced.
    ProfilerAllocationHeader* top = get_current_allocation_root_header_internal();
    ASSERT_TRUE(push_allocation_root(a, false));
    // A refused push adds no entry and must not be matched by a pop. With the forced push that
    // follows, the stack holds the root twice.
    EXPECT_FALSE(push_allocation_root(a, false));
    EXPECT_TRUE(push_allocation_root(a, true));
    // Past the main thread's 20 entries and back through the same ones.
    for (int i = 0; i < 45; i++)
        ASSERT_TRUE(push_allocation_root(i % 2 ? a : nullptr, true));
    // Unwinds in reverse and looks at the top before each pop. Odd steps pushed the root and even
    // ones null, so step 44 must show null and step 43 the root.
    for (int i = 44; i >= 0; i--)
    {
        EXPECT_EQ(i % 2 ? Header(a) : nullptr, get_current_allocation_root_header_internal());
        pop_allocation_root();
    }
    // Removes the forced entry; the first push of the root is still below it.
    pop_allocation_root();
    EXPECT_EQ(Header(a), get_current_allocation_root_header_internal());
    void* charged = TOVIX_MALLOC(kMemDefault, 10);
    // 32 of its own and 10 charged while it was on top.
    EXPECT_EQ(42u, MemoryProfiler::GetRelatedMemorySize(a));
    pop_allocation_root();
    EXPECT_EQ(top, get_current_allocation_root_header_internal());
    TOVIX_FREE(kMemDefault, charged);
    // The charge is taken back although the root has left the stack, so the free goes by the
    // block's owner and not by the current root.
    EXPECT_EQ(32u, MemoryProfiler::GetRelatedMemorySize(a));
    TOVIX_FREE(kMemDefault, a);
}

TEST_F(MemoryProfilerTest, NamedRootsAreListedOnceWithTheirFirstNames)
{
    void* block = TOVIX_MALLOC(kMemDefault, 100);
    LogMessageCapture log;
    assign_allocation_root(block, kMemDefault, "Area", "First");
    // Logs a message and leaves the first names in place, as the list below shows.
    assign_allocation_root(block, kMemDefault, "Other", "Second");
    EXPECT_EQ(1, log.CountContaining("Registered allocation root already exists"));
    std::vector<MemoryProfiler::RootAllocationInfo> infos;
    profiler->GetRootAllocationInfos(infos);
    bool found = false;
    for (const MemoryProfiler::RootAllocationInfo& info : infos)
    {
        if (std::string(info.objectName) == "First")
        {
            found = true;
            EXPECT_STREQ("Area", info.areaName);
            EXPECT_EQ(100u, info.memorySize);
        }
        EXPECT_STRNE("Second", info.objectName);
    }
    EXPECT_TRUE(found);
    profiler->SetRootAllocationObjectName(block, "Renamed");
    TOVIX_FREE(kMemDefault, block); // also leaves the root map
    // Without this, entries of the first listing could be mistaken for roots that still exist.
    infos.clear();
    profiler->GetRootAllocationInfos(infos);
    for (const MemoryProfiler::RootAllocationInfo& info : infos)
        EXPECT_STRNE("Renamed", info.objectName);
    // The free removed the root by itself and without complaint; only the explicit second removal
    // below is reported.
    EXPECT_EQ(0, log.CountContaining("Allocation root has already been deleted"));
    profiler->UnregisterRootAllocation(block);
    EXPECT_EQ(1, log.CountContaining("Allocation root has already been deleted"));
}

TEST_F(MemoryProfilerTest, MemberBecomingARootLeavesItsOwner)
{
    Owner* owner = TOVIX_NEW_AS_ROOT(Owner, kMemManager, "Managers", "Owner");
    // The buffer turns from a member into a root, which takes its 1000 bytes off the owner and
    // leaves sizeof(Owner).
    assign_allocation_root(owner->buffer, kMemDefault, nullptr, nullptr);
    EXPECT_EQ(sizeof(Owner), MemoryProfiler::GetRelatedMemorySize(owner));
    EXPECT_TRUE(profiler->ValidateRoot(Header(owner)));
    TOVIX_FREE(kMemDefault, owner->buffer);
    TOVIX_FREE(kMemManager, owner);
}

TEST_F(MemoryProfilerTest, MemoryPerInstanceID)
{
    LogMessageCapture log;
    profiler->UnregisterMemoryToID(4242, 10);
    EXPECT_EQ(1, log.CountContaining("Id not found in map"));
    profiler->RegisterMemoryToID(4244, 300);
    profiler->RegisterMemoryToID(4244, 200);
    EXPECT_EQ(500u, profiler->GetRelatedIDMemorySize(4244));
    // Taking back exactly 300 + 200 drops the ID itself: the next call for it is reported as not
    // found, which makes the second message.
    profiler->UnregisterMemoryToID(4244, 500);
    EXPECT_EQ(0u, profiler->GetRelatedIDMemorySize(4244));
    profiler->UnregisterMemoryToID(4244, 1);
    EXPECT_EQ(2, log.CountContaining("Id not found in map"));

    // Taking back more than the ID holds leaves it at 0, not wrapped around.
    profiler->RegisterMemoryToID(4245, 100);
    // 100 - 300 would wrap in an unsigned size. The ID is known here, so the message count stays
    // at 2.
    profiler->UnregisterMemoryToID(4245, 300);
    EXPECT_EQ(0u, profiler->GetRelatedIDMemorySize(4245));
    EXPECT_EQ(2, log.CountContaining("Id not found in map"));
}

TEST_F(MemoryProfilerTest, FourThreadsChargeOneRootExactly)
{
    void* root = TOVIX_MALLOC(kMemDefault, 64);
    assign_allocation_root(root, kMemDefault, nullptr, nullptr);
    const int kBlocks = 2000;
    // Runs on each of the four threads. Sizes go from 8 to 71 bytes, shifted by the seed. Of 2000
    // blocks, the 667 whose index is divisible by 3 are freed at once and 1333 stay charged to the
    // shared root.
    auto work = [root](int seed) {
        MemLabelId label(kMemDefaultId, Header(root));
        std::vector<void*> kept;
        for (int i = 0; i < kBlocks; i++)
        {
            void* p = TOVIX_MALLOC(label, size_t(8 + (i + seed) % 64));
            if (i % 3 == 0)
                TOVIX_FREE(label, p); // frees interleave with other threads' inserts
            else
                kept.push_back(p);
        }
        label.ReleaseReference();
        // Called after this thread's last allocation through the label.
        GetMemoryManager().ThreadCleanup();
        return kept;
    };
    // Sized before the threads start, so each one writes its own slot and the vector never moves.
    std::vector<std::vector<void*>> kept(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++)
        threads.emplace_back([&, t]() { kept[t] = work(t); });
    for (std::thread& thread : threads)
        thread.join();

    // Repeats the size formula of the worker for the blocks it kept, with t as the seed, on top of
    // the root's own 64 bytes.
    size_t expected = 64;
    for (int t = 0; t < 4; t++)
        for (int i = 0; i < kBlocks; i++)
            if (i % 3 != 0)
                expected += size_t(8 + (i + t) % 64);
    EXPECT_EQ(expected, MemoryProfiler::GetRelatedMemorySize(root));
    EXPECT_TRUE(profiler->ValidateRoot(Header(root)));
    // Frees on the main thread what other threads allocated, and under the plain label; the
    // charges must still leave the root.
    for (const std::vector<void*>& blocks : kept)
        for (void* p : blocks)
            TOVIX_FREE(kMemDefault, p);
    EXPECT_EQ(64u, MemoryProfiler::GetRelatedMemorySize(root));
    TOVIX_FREE(kMemDefault, root);
}

// Shared name strings are counted under the string manager's own root.
TEST_F(MemoryProfilerTest, SharedStringsAreChargedToTheirManagersRoot)
{
    ConstantStringManager& manager = GetConstantStringManager();
    ASSERT_NE(nullptr, Header(&manager));
    bool listed = false;
    std::vector<MemoryProfiler::RootAllocationInfo> infos;
    profiler->GetRootAllocationInfos(infos);
    // An area name can be null, as for roots assigned without names, and must be tested before a
    // std::string is made from it.
    for (const MemoryProfiler::RootAllocationInfo& info : infos)
        listed = listed || (info.areaName != nullptr && std::string(info.areaName) == "SharedStrings");
    EXPECT_TRUE(listed) << "the manager is a root of its own";

    const size_t before = MemoryProfiler::GetRelatedMemorySize(&manager);
    {
        ConstantString name;
        name.assign("a name no common string has", kMemDefault);
        EXPECT_EQ(kMemDefault.label, name.GetLabel().label) << "still counted under the caller's label";
        EXPECT_GT(MemoryProfiler::GetRelatedMemorySize(&manager), before);
    }
    // The string's scope has ended, so its memory has to be off the manager's account again.
    EXPECT_EQ(before, MemoryProfiler::GetRelatedMemorySize(&manager));
}
