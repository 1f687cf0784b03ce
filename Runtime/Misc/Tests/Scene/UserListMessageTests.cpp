/*
 * Registers two listeners as users of one list and checks that a message sent to the list reaches
 * both, the last added first.
 */
#include "Runtime/Misc/MiscCore/UserList.h"

#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include <gtest/gtest.h>

TEST(UserListMessage, EveryUserTargetReceivesTheMessageFromTheLastEntryDown)
{
    Tovix::GameObject& first = NewGameObject("first", nullptr, true);
    Tovix::GameObject& second = NewGameObject("second", nullptr, true);
    // Index 0 holds the Transform, so the listener is at 1.
    Object* firstListener = first.GetComponentPtrAtIndex(1);
    Object* secondListener = second.GetComponentPtrAtIndex(1);
    UserList asset(nullptr);
    UserListNode firstUser(firstListener), secondUser(secondListener);
    asset.AddUser(firstUser);
    asset.AddUser(secondUser);
    ReceivedMessages().clear();
    asset.SendMessage(kLayerChanged);
    ASSERT_EQ(2u, ReceivedMessages().size());
    EXPECT_EQ(second.GetInstanceID(), ReceivedMessages()[0].receiver);
    EXPECT_EQ(first.GetInstanceID(), ReceivedMessages()[1].receiver);
    // Unlinks the users while their target objects still exist.
    asset.Clear();
    DestroyHierarchy(first);
    DestroyHierarchy(second);
}
