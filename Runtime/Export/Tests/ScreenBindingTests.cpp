// The screen as scripts see it: requests recorded for the end of the frame,
// orientation bits apart, the platform's fixed answers.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"

namespace
{
// Every query has a fixed answer, and the 1024x768 window differs from the 1920x1080 desktop, so a
// binding that reads the wrong one shows up in the probe's text. Requests stay in inherited
// fields, which the two accessors expose to the tests.
class ListedScreen : public ScreenManager
{
public:
    ListedScreen()
    {
        m_Width = 1024;
        m_Height = 768;
        m_IsFullscreen = true;
    }
    std::vector<Resolution> GetResolutions(int, bool) override { return {{1280, 720, 60}, {640, 480, 75}, {1024, 768, 0}}; }
    Resolution GetCurrentResolution() const override { return {1920, 1080, 144}; }
    float GetDPI() const override { return 96.5f; }
    int RequestedWidth() const { return m_ResolutionWidthRequest; }
    int RequestedFullscreen() const { return m_FullscreenRequest; }
};

class ScreenBindings : public testing::Test
{
protected:
    // The global pointer refers to a fixture member, so TearDown must clear it before the member
    // goes. The test without a manager also relies on finding null.
    void SetUp() override { SetScreenManager(&screen); }
    void TearDown() override { SetScreenManager(nullptr); }
    ListedScreen screen;
};
} // namespace

TEST_F(ScreenBindings, SizeModesAndDensityComeFromTheScreenManager)
{
    EXPECT_EQ(CallProbeText("ScreenState", {}), "1024x768|True|1920x1080@144|1280x720@60 640x480@75 1024x768@0|96.5");
}

TEST_F(ScreenBindings, ResolutionAndFullScreenAreRequestsForLater)
{
    int width = 640, height = 480, rate = 60;
    bool windowed = false;
    CallProbe("RequestResolution", {&width, &height, &windowed, &rate});
    EXPECT_EQ(CallProbeText("ScreenState", {}).substr(0, 13), "1024x768|True") << "applied at the end of the frame";
    EXPECT_EQ(screen.RequestedWidth(), 640);
    // Already full screen: asking for it again must not override the windowed request.
    bool fullscreen = true;
    CallProbe("SetFullScreen", {&fullscreen});
    // 0 is a pending request for windowed mode and -1 means none is pending.
    EXPECT_EQ(screen.RequestedFullscreen(), 0);
    CallProbe("SetFullScreen", {&windowed});
    EXPECT_EQ(screen.RequestedFullscreen(), 0);

    // A second manager is needed because the first already holds a request, which would hide
    // whether a call made one.
    ListedScreen fresh;
    SetScreenManager(&fresh);
    CallProbe("SetFullScreen", {&fullscreen});
    EXPECT_EQ(fresh.RequestedFullscreen(), -1) << "no request for the state it is in";
    CallProbe("SetFullScreen", {&windowed});
    EXPECT_EQ(fresh.RequestedFullscreen(), 0);
    // The local manager dies with this body, so the global pointer has to leave it first.
    SetScreenManager(&screen);
}

TEST_F(ScreenBindings, EachAutorotationSetterChangesOnlyItsBit)
{
    struct Case
    {
        int which;
        bool enabled;
        const char* flags;
        EnabledOrientation bits;
    };
    // The cases share one screen and build on each other, so their order matters. Setting 0, 1, 2
    // and 3 gives 1, 3, 7 and 15; clearing 2 leaves 15 - 4 = 11, and clearing 0 leaves 10.
    const Case cases[] = {
        {0, true, "True,False,False,False", 1},  {1, true, "True,True,False,False", 3}, {2, true, "True,True,True,False", 7},
        {3, true, "True,True,True,True", 15},    {2, false, "True,True,False,True", 11}, {0, false, "False,True,False,True", 10},
    };
    for (const Case& c : cases)
    {
        int which = c.which;
        bool enabled = c.enabled;
        EXPECT_EQ(CallProbeText("SetAutorotation", {&which, &enabled}), c.flags) << c.which << " " << c.enabled;
        EXPECT_EQ(screen.GetEnabledOrientations(), c.bits);
    }
}

TEST_F(ScreenBindings, OrientationRequestsAndSleepTimeoutChangeNothingNow)
{
    int landscape = 3;
    EXPECT_EQ(CallProbeText("RequestOrientation", {&landscape}), "1") << "the current orientation until the platform turns";
    EXPECT_EQ(screen.GetRequestedOrientation(), 3);
    for (int timeout : {30, 0, -2})
        EXPECT_EQ(CallProbeValue<int>("SleepTimeoutAfterSetting", {&timeout}), -1) << timeout;
    bool show = false, locked = true;
    EXPECT_EQ(CallProbeText("Cursor", {&show, &locked}), "True|False") << "the base screen has no cursor of its own";
}

// A plain TEST, without the fixture, so that no manager is installed.
TEST(ScreenBindingsWithoutManager, CallsReadNeutralValues)
{
    ASSERT_EQ(GetScreenManagerPtr(), nullptr);
    EXPECT_EQ(CallProbeText("ScreenState", {}), "0x0|False|0x0@0||0");
    int timeout = 5;
    EXPECT_EQ(CallProbeValue<int>("SleepTimeoutAfterSetting", {&timeout}), -1);
}
