/*
 * Checks that links between user lists and nodes stay two-way when entries are added, moved,
 * cleared or removed during a broadcast. Each entry records its partner and its index there, and
 * ExpectReciprocal follows every link back to confirm both. Removal fills the gap with the last
 * entry, so indices change and the tests trace the resulting order.
 */
#include "Runtime/Misc/MiscCore/UserList.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace
{
// Every entry's partner points back at it.
void ExpectReciprocal(const UserList& list)
{
    for (int i = 0; i < list.GetSize(); ++i)
    {
        UserList* back = nullptr;
        // Neither a valid index nor the -1 of an unconnected node, so a call that leaves it unset
        // is noticed.
        int index = -2;
        list.GetEntryInOther(i, back, index);
        EXPECT_EQ(&list, back);
        EXPECT_EQ(i, index);
    }
}

// Stand-ins for objects: only their addresses are used as targets.
Object* Target(int n) { return reinterpret_cast<Object*>(uintptr_t(0x1000 + 16 * n)); }
} // namespace

TEST(UserListTest, AddingALinkedNodeMovesIt)
{
    UserList first(Target(0)), second(Target(1));
    UserListNode a(Target(2)), b(Target(3)), c(Target(4));
    first.AddUser(a);
    first.AddUser(b);
    first.AddUser(c);
    second.AddUser(a);
    EXPECT_EQ(2, first.GetSize());
    EXPECT_EQ(&c, first.GetEntry(0).other) << "the last entry took the freed slot";
    EXPECT_EQ(0, c.GetIndex());
    EXPECT_EQ(&second, a.GetList());
    ExpectReciprocal(first);
    ExpectReciprocal(second);
}

TEST(UserListTest, ClearingALinkedListRemovesTheReciprocalEntries)
{
    UserList asset(Target(0)), userA(Target(1)), userB(Target(2)), other(Target(3));
    UserListNode node(Target(4));
    userA.AddUser(other);
    userA.AddUser(asset);
    userA.AddUser(userB);
    asset.AddUser(userB);
    asset.AddUser(node);
    asset.Clear();
    EXPECT_EQ(0, asset.GetSize());
    EXPECT_FALSE(node.IsConnected());
    EXPECT_EQ(-1, node.GetIndex());
    // Of its three entries only the one for asset goes, wherever it stood; userB likewise keeps
    // just its link to userA.
    EXPECT_EQ(2, userA.GetSize());
    EXPECT_EQ(1, userB.GetSize());
    ExpectReciprocal(userA);
    ExpectReciprocal(userB);
    ExpectReciprocal(other);
}

namespace
{
struct Broadcast
{
    std::vector<Object*> visited;
    UserListNode* clearOnVisit = nullptr; // the receiver that unlinks itself
    Object* clearTarget = nullptr;
    UserList* clearList = nullptr;        // cleared when clearTarget is visited
};

void Visit(Object* target, void* context)
{
    Broadcast& broadcast = *static_cast<Broadcast*>(context);
    // Recorded before unlinking, so the receiver that clears itself or the list is listed too.
    broadcast.visited.push_back(target);
    if (broadcast.clearOnVisit && broadcast.clearOnVisit->GetTarget() == target)
        broadcast.clearOnVisit->Clear();
    if (broadcast.clearList && broadcast.clearTarget == target)
        broadcast.clearList->Clear();
}
} // namespace

TEST(UserListTest, BroadcastSurvivesReceiversThatUnlink)
{
    UserList asset(Target(0));
    UserListNode a(Target(1)), b(Target(2)), c(Target(3)), d(Target(4));
    for (UserListNode* node : {&a, &b, &c, &d})
        asset.AddUser(*node);

    Broadcast selfUnlink;
    selfUnlink.clearOnVisit = &b;
    asset.ForEachPartnerTargetFromBack(&Visit, &selfUnlink);
    // Going from the back makes removal harmless: when b unlinks at slot 1, d, already visited,
    // moves there, and a at slot 0 still follows. No target is skipped or repeated.
    EXPECT_EQ((std::vector<Object*>{Target(4), Target(3), Target(2), Target(1)}), selfUnlink.visited);
    EXPECT_EQ(3, asset.GetSize());

    Broadcast clearAll;
    clearAll.clearList = &asset;
    clearAll.clearTarget = Target(4); // entries are now a, d, c
    asset.ForEachPartnerTargetFromBack(&Visit, &clearAll);
    // c is visited first, then d clears the list, so the walk must end without reaching a.
    EXPECT_EQ((std::vector<Object*>{Target(3), Target(4)}), clearAll.visited);
    EXPECT_EQ(0, asset.GetSize());
}
