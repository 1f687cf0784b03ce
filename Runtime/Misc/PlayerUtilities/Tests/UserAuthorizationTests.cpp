#include "Runtime/Misc/PlayerUtilities/UserAuthorizationManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/MiscCore/AsyncOperation.h"

#include <gtest/gtest.h>

namespace
{
class UserAuthorization : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        GetUserAuthorizationManager().Reset();
    }
    void TearDown() override
    {
        GetUserAuthorizationManager().Reset();
        GetUserAuthorizationManager().GetAuthorizationDialog(); // destroys a dialog left over
        DestroyAllObjectsForTests();
    }
    UserAuthorizationManager& manager = GetUserAuthorizationManager();
};

TEST_F(UserAuthorization, CameraAndMicrophoneAreGrantedAtOnce)
{
    for (int mode : {1, 2, 3}) // web camera, microphone, both
    {
        AsyncOperation* operation = manager.RequestUserAuthorization(mode);
        EXPECT_TRUE(operation->IsDone()) << mode;
        EXPECT_EQ(0.0f, operation->GetProgress());
        EXPECT_EQ(nullptr, manager.GetAuthorizationDialog()) << "no dialog";
        operation->Release();
    }
}

TEST_F(UserAuthorization, OtherPermissionsWaitForTheDialogsAnswer)
{
    AsyncOperation* first = manager.RequestUserAuthorization(4);
    EXPECT_FALSE(first->IsDone());
    EXPECT_EQ(2, first->GetRefCount()); // the caller's and the manager's

    // A second request while one is pending fails at once; the first stays.
    LogCapture log;
    AsyncOperation* second = manager.RequestUserAuthorization(8);
    EXPECT_NE(std::string::npos, log.Stop().find("A RequestUserAuthorization is already pending."));
    EXPECT_TRUE(second->IsDone());
    EXPECT_FALSE(first->IsDone());
    EXPECT_EQ(4, manager.GetRequestedMode());
    second->Release();

    // Refused: nothing granted, but the waiting operation completes.
    manager.ReplyToUserAuthorizationRequest(false);
    EXPECT_TRUE(first->IsDone());
    EXPECT_EQ(1, first->GetRefCount());
    EXPECT_FALSE(manager.HasUserAuthorization(4));
    EXPECT_EQ(3, manager.GetAuthorizationMode());
    first->Release();

    // Granted: the bit joins the set, and later requests complete at once.
    AsyncOperation* third = manager.RequestUserAuthorization(4);
    manager.ReplyToUserAuthorizationRequest(true);
    EXPECT_TRUE(third->IsDone());
    EXPECT_EQ(7, manager.GetAuthorizationMode());
    third->Release();
    AsyncOperation* again = manager.RequestUserAuthorization(4);
    EXPECT_TRUE(again->IsDone());
    again->Release();
}

Tovix::Component* gDialogScript = nullptr;
int gDialogsMade = 0;
// Stands in for the script runtime: a bare script behaviour.
Tovix::Component* MakeDialog(Tovix::GameObject& go)
{
    ++gDialogsMade;
    AddComponents(go, "DazuRavodorud", nullptr);
    gDialogScript = nullptr;
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (go.GetComponentClassIDAtIndex(i) == 114)
            gDialogScript = go.GetComponentPtrAtIndex(i);
    return gDialogScript;
}

TEST_F(UserAuthorization, TheDialogLivesWhileARequestIsOutstanding)
{
    SetUserAuthorizationDialogFactory(&MakeDialog);
    gDialogsMade = 0;
    AsyncOperation* operation = manager.RequestUserAuthorization(16);
    Tovix::Component* shown = manager.GetAuthorizationDialog();
    EXPECT_EQ(shown, manager.GetAuthorizationDialog());
    EXPECT_EQ(1, gDialogsMade) << "one dialog for the request";
    ASSERT_NE(nullptr, gDialogScript);
    EXPECT_EQ(gDialogScript, shown);
    EXPECT_EQ(114, shown->GetClassID());
    Tovix::GameObject& go = gDialogScript->GetGameObject();
    EXPECT_EQ(1, go.GetHideFlags());
    EXPECT_STREQ("", go.GetName());
    const int dialogID = go.GetInstanceID();

    manager.ReplyToUserAuthorizationRequest(true);
    EXPECT_EQ(nullptr, manager.GetAuthorizationDialog());
    EXPECT_EQ(nullptr, Object::IDToPointer(dialogID));
    operation->Release();
    SetUserAuthorizationDialogFactory(nullptr);
}
} // namespace
