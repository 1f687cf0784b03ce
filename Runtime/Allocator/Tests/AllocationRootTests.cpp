/*
 * Checks that memory is charged to the object that is the current allocation root when it is
 * taken, and that the charge ends when the block is moved to another owner. A root is made with
 * TOVIX_NEW_AS_ROOT or pushed by hand, and a MemLabelId built from its header carries the link
 * into later allocations. Labels count their reference to the root, so the tests pair label copies
 * and root pushes with releases and pops.
 */
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Profiler/MemoryProfiler.h"

namespace
{
class AllocationRootTest : public testing::Test
{
protected:
    void SetUp() override
    {
#if TOVIX_USE_SYSTEM_MALLOC
        GTEST_SKIP() << "no profiler headers without the engine heaps";
#endif
        MemoryManager::StaticInitialize();
    }
};

// Allocates in its constructor: charged to it while it is the current root.
struct Owner
{
    void* buffer;
    Owner() : buffer(TOVIX_MALLOC(kMemDefault, 1000)) {}
    ~Owner() { TOVIX_FREE(kMemDefault, buffer); }
};
}

TEST_F(AllocationRootTest, ARootIsChargedWithWhatItsConstructorAllocates)
{
    Owner* owner = TOVIX_NEW_AS_ROOT(Owner, kMemManager, "Managers", "Owner");
    EXPECT_EQ(nullptr, get_current_allocation_root_header_internal()); // popped again
    // The root's own block counts too: with one 8-byte pointer as its member, that gives 8 + 1000
    // = 1008 bytes.
    EXPECT_EQ(sizeof(Owner) + 1000, MemoryProfiler::GetRelatedMemorySize(owner));

    // A container made later charges its blocks to the owner through its label.
    MemLabelId ownerLabel(kMemDefaultId, get_allocation_header_internal(owner, kMemManager));
    ASSERT_NE(nullptr, ownerLabel.rootReference);
    void* later = TOVIX_MALLOC(ownerLabel, 500);
    EXPECT_EQ(sizeof(Owner) + 1500, MemoryProfiler::GetRelatedMemorySize(owner));

    // Blocks moved to another owner leave this one.
    void* moved = TOVIX_MALLOC(ownerLabel, 100);
    transfer_ownership(moved, kMemDefault, nullptr);
    EXPECT_EQ(sizeof(Owner) + 1500, MemoryProfiler::GetRelatedMemorySize(owner));
    TOVIX_FREE(kMemDefault, moved);

    // A block outliving its root stays freeable.
    TOVIX_DELETE(owner, kMemManager);
    // The label still holds its reference to the deleted root here, so the free can go through it;
    // the reference is given up only afterwards.
    TOVIX_FREE(ownerLabel, later);
    ownerLabel.ReleaseReference();
}

TEST_F(AllocationRootTest, LabelCopiesCountTheirReference)
{
    Owner* owner = TOVIX_NEW_AS_ROOT(Owner, kMemManager, "Managers", "Owner");
    MemLabelId label(kMemDefaultId, get_allocation_header_internal(owner, kMemManager));
    AllocationRootReference* ref = label.rootReference;
    ASSERT_NE(nullptr, ref);
    // Later counts are compared with this start value, because the label need not be the only
    // holder of a reference.
    int base = ref->refCount;
    {
        MemLabelId copy(label);
        EXPECT_EQ(base + 1, ref->refCount);
        MemLabelId assigned;
        assigned = copy;
        EXPECT_EQ(base + 2, ref->refCount);
        assigned = assigned; // self-assignment keeps the count
        EXPECT_EQ(base + 2, ref->refCount);
        EXPECT_EQ(get_allocation_header_internal(owner, kMemManager), assigned.GetRootHeader());
    }
    // Both copies ended with the scope above and gave back their counts.
    EXPECT_EQ(base, ref->refCount);
    label.ReleaseReference();
    EXPECT_EQ(nullptr, label.rootReference);
    TOVIX_DELETE(owner, kMemManager);
}

TEST_F(AllocationRootTest, TempBlocksAreNeverTransferred)
{
    void* temp = TOVIX_MALLOC(kMemTempAlloc, 64);
    transfer_ownership(temp, kMemTempAlloc, temp); // nothing to do, nothing touched
    TOVIX_FREE(kMemTempAlloc, temp);
}

TEST_F(AllocationRootTest, RootStackPushesAndPops)
{
    void* block = TOVIX_MALLOC(kMemDefault, 32);
    ProfilerAllocationHeader* header = get_allocation_header_internal(block, kMemDefault);
    ASSERT_TRUE(push_allocation_root(block, false));
    EXPECT_EQ(header, get_current_allocation_root_header_internal());
    EXPECT_FALSE(push_allocation_root(block, false)); // already current
    EXPECT_TRUE(push_allocation_root(block, true));
    for (int i = 0; i < 30; i++) // grows past its first 10 entries
        ASSERT_TRUE(push_allocation_root(nullptr, true));
    // 31 pops undo the 30 null entries and the forced second push of the block, which leaves the
    // first push on top.
    for (int i = 0; i < 31; i++)
        pop_allocation_root();
    EXPECT_EQ(header, get_current_allocation_root_header_internal());
    pop_allocation_root();
    EXPECT_EQ(nullptr, get_current_allocation_root_header_internal());
    TOVIX_FREE(kMemDefault, block);
}
