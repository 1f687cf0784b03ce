// Canvas groups: the clamped alpha, announcements only for real changes of
// an active group, re-announcement after re-parenting, and the repair of a
// loaded alpha.
#include "Runtime/UI/Tests/UITestSupport.h"

#include <cmath>

using namespace ui_test;

namespace
{
class CanvasGroupTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        owner = &MakeRect("group", nullptr, true);
        below = &MakeRect("below", &owner->GetTransform(), true);
        group = &Add<UI::CanvasGroup>(*owner);
        ReceivedMessages().clear();
    }

    int Announced() const { return CountReceived(*below, "OnCanvasGroupChanged"); }

    Tovix::GameObject* owner = nullptr;
    Tovix::GameObject* below = nullptr;
    UI::CanvasGroup* group = nullptr;
};
} // namespace

TEST_F(CanvasGroupTest, AlphaIsClampedAndOnlyChangesAnnounce)
{
    const struct
    {
        float set;
        float stored;
        int announced;
    } steps[] = {
        {1.5f, 1.0f, 1},  // differs from the stored 1 before clamping: still announced
        {1.0f, 1.0f, 0},  // unchanged
        {-0.5f, 0.0f, 1},
        {0.25f, 0.25f, 1},
        {NAN, 0.25f, 0}, // not a value: the current alpha stays and nothing is announced
    };
    for (const auto& step : steps)
    {
        ReceivedMessages().clear();
        group->SetAlpha(step.set);
        EXPECT_EQ(step.stored, group->GetAlpha()) << step.set;
        EXPECT_EQ(step.announced, Announced()) << step.set;
        EXPECT_EQ(step.announced, CountReceived(*owner, "OnCanvasGroupChanged")) << "the group's own game object too";
    }
    ReceivedMessages().clear();
    group->SetInteractable(true);
    group->SetBlocksRaycasts(true);
    group->SetIgnoreParentGroups(false);
    EXPECT_EQ(0, Announced()) << "the switches' current values";
    group->SetInteractable(false);
    group->SetBlocksRaycasts(false);
    group->SetIgnoreParentGroups(true);
    EXPECT_EQ(3, Announced());
}

TEST_F(CanvasGroupTest, InactiveGameObjectStoresAndAnnouncesNothing)
{
    owner->Deactivate(kNormalDeactivate);
    ReceivedMessages().clear();
    group->SetAlpha(0.5f);
    group->SetInteractable(false);
    EXPECT_EQ(0.5f, group->GetAlpha());
    EXPECT_FALSE(group->GetInteractable());
    EXPECT_TRUE(ReceivedMessages().empty());
}

TEST_F(CanvasGroupTest, EnablingAndReparentingReAnnounce)
{
    group->SetEnabled(false);
    EXPECT_EQ(1, Announced());
    group->SetEnabled(true);
    EXPECT_EQ(2, Announced());
    Tovix::GameObject& other = MakeRect("other");
    ReceivedMessages().clear();
    owner->GetTransform().SetParent(&other.GetTransform(), kWorldPositionStays);
    EXPECT_EQ(1, Announced());
}

TEST_F(CanvasGroupTest, ConsistencyClampsAStoredAlpha)
{
    group->SetEnabled(false);
    group->SetAlpha(0.0f);
    // A loaded value is stored as read: the repair clamps it.
    std::vector<std::uint8_t> bytes = WriteStreamedObject(*group);
    const float three = 3.0f;
    std::memcpy(bytes.data() + bytes.size() - 8, &three, 4);
    ReadStreamedObject(*group, bytes);
    EXPECT_EQ(1.0f, group->GetAlpha());

    // A loaded NaN takes the default, fully opaque.
    group->SetAlpha(0.0f);
    const float nan = NAN;
    std::memcpy(bytes.data() + bytes.size() - 8, &nan, 4);
    ReadStreamedObject(*group, bytes);
    EXPECT_EQ(1.0f, group->GetAlpha());
}
