/*
 * Checks the base screen manager through a recording subclass that takes the platform's place.
 * Requests are only stored at first; a switch shows up once SetRequestedResolution runs, as it
 * does at the end of a frame. The recorder writes each switch into the inherited size and
 * full-screen fields, so a later request in the same test starts from the state the earlier one
 * left. Screens are local to a test or to one table row, so nothing pending carries over; only the
 * cursor test touches the process-wide manager, and it releases it again.
 */
#include "Runtime/Graphics/Screen/ScreenManager.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
// Records the immediate switches the base asks for and applies them.
struct RecordingScreen : ScreenManager
{
    struct Switch { int width, height; bool fullscreen; int refreshRate; };
    std::vector<Switch> switches;
    // Starts locked, unlike the base's answer, so that a test can see the lock being taken away.
    bool locked = true;
    // Counts calls and ignores the value: what matters is that the platform is asked to apply
    // visibility again.
    int showCalls = 0;

    // A known size for requests that leave the size out; the base itself starts at 0 x 0.
    RecordingScreen() { m_Width = 800; m_Height = 600; }
    bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate) override
    {
        // Stored as received, so tests see the size after any lowering, not the one requested.
        switches.push_back({width, height, fullscreen, refreshRate});
        m_Width = width;
        m_Height = height;
        m_IsFullscreen = fullscreen;
        return true;
    }
    bool GetLockCursor() const override { return locked; }
    void SetLockCursor(bool lock) override { locked = lock; }
    void SetShowCursor(bool) override { ++showCalls; }
};
} // namespace

TEST(ScreenManager, ASizeRequestIsAppliedAtTheEndOfTheFrame)
{
    RecordingScreen screen;
    screen.RequestResolution(1024, 768, true, 60);
    EXPECT_TRUE(screen.switches.empty());
    EXPECT_TRUE(screen.SetRequestedResolution());
    ASSERT_EQ(1u, screen.switches.size());
    EXPECT_EQ(1024, screen.switches[0].width);
    EXPECT_TRUE(screen.switches[0].fullscreen);
    EXPECT_EQ(60, screen.switches[0].refreshRate);
    EXPECT_FALSE(screen.SetRequestedResolution()); // nothing pending any more
}

TEST(ScreenManager, AHalfSizeRequestSwitchesOnlyFullScreen)
{
    RecordingScreen screen;
    // -1 is also the value that marks no pending width, so this does not count as a size: the
    // switch keeps the width of 800 and changes only the mode.
    screen.RequestResolution(-1, 600, true, 0);
    EXPECT_TRUE(screen.SetRequestedResolution());
    ASSERT_EQ(1u, screen.switches.size());
    EXPECT_EQ(800, screen.switches[0].width);
    EXPECT_TRUE(screen.IsFullScreen());

    // Already in full screen: answered true without a switch.
    screen.RequestSetFullscreen(true);
    EXPECT_TRUE(screen.HasFullscreenRequested());
    EXPECT_TRUE(screen.SetRequestedResolution());
    EXPECT_EQ(1u, screen.switches.size());

    screen.RequestSetFullscreen(false);
    EXPECT_TRUE(screen.SetRequestedResolution());
    ASSERT_EQ(2u, screen.switches.size());
    EXPECT_FALSE(screen.IsFullScreen());
}

TEST(ScreenManager, TheCurrentResolutionAgainKeepsWhatIsPending)
{
    struct RatedScreen : RecordingScreen
    {
        // 75 appears in no request below, so a recorded 75 can only have come from the resolution
        // in use.
        Resolution GetCurrentResolution() const override { return {m_Width, m_Height, 75}; }
    };
    struct Case
    {
        const char* name;
        int width, height, fullscreen, refreshRate; // a request before, width 0: none
        bool fullscreenOnly;
        RecordingScreen::Switch expected;
    };
    // In the second row all four values are the pending ones, 60 rather than 75; in the third only
    // the mode is pending and the rest comes from the screen.
    const Case cases[] = {
        {"nothing pending: the size, mode and rate in use", 0, 0, 0, 0, false, {800, 600, false, 75}},
        {"a pending size wins", 1024, 768, 1, 60, false, {1024, 768, true, 60}},
        {"a pending full-screen switch alone", 0, 0, 1, 0, true, {800, 600, true, 75}},
    };
    for (const Case& c : cases)
    {
        RatedScreen screen;
        if (c.fullscreenOnly)
            screen.RequestSetFullscreen(c.fullscreen == 1);
        else if (c.width != 0)
            screen.RequestResolution(c.width, c.height, c.fullscreen == 1, c.refreshRate);
        // Comes after the pending request on purpose: it has to fill in what is missing without
        // replacing what is there.
        screen.RequestCurrentResolution();
        EXPECT_TRUE(screen.SetRequestedResolution()) << c.name;
        ASSERT_EQ(1u, screen.switches.size()) << c.name;
        const RecordingScreen::Switch& got = screen.switches[0];
        EXPECT_EQ(c.expected.width, got.width) << c.name;
        EXPECT_EQ(c.expected.height, got.height) << c.name;
        EXPECT_EQ(c.expected.fullscreen, got.fullscreen) << c.name;
        EXPECT_EQ(c.expected.refreshRate, got.refreshRate) << c.name;
    }
}

TEST(ScreenManager, ClosestResolutionPrefersTheEarlierOnTies)
{
    const std::vector<ScreenManager::Resolution> modes = {{1024, 768, 0}, {1280, 720, 0}};
    // A tie: 128 + 24 = 152 for both modes, so index 0 is the answer.
    EXPECT_EQ(0, ScreenManager::FindClosestResolution(modes, 1152, 744));
    // 256 + 68 = 324 against 0 + 20 = 20.
    EXPECT_EQ(1, ScreenManager::FindClosestResolution(modes, 1280, 700));
    EXPECT_EQ(-1, ScreenManager::FindClosestResolution({}, 1, 1));
}

TEST(ScreenManager, CursorPermissionsAndState)
{
    RecordingScreen screen;
    screen.SetAllowCursorLock(false);
    EXPECT_FALSE(screen.locked);
    screen.SetAllowCursorHide(false);
    // Exactly one call: withdrawing the lock permission above made none.
    EXPECT_EQ(1, screen.showCalls);
    screen.SetCursorInsideWindow(true);
    EXPECT_TRUE(screen.GetCursorInsideWindow());
    EXPECT_EQ(2, screen.showCalls);

    screen.SetIsOrientationEnabled(1 | 4, true);
    screen.SetIsOrientationEnabled(1, false);
    // 1 | 4 enables two bits; clearing bit 1 must leave the other alone.
    EXPECT_EQ(4, screen.GetEnabledOrientations());
    // Sizes are rounded to the nearest integer; cutting off the fraction would give a height of
    // 479.
    screen.SetupScreenManagerEditor(640.4f, 479.6f);
    EXPECT_EQ(640, screen.GetWidth());
    EXPECT_EQ(480, screen.GetHeight());

    InitScreenManager();
    ASSERT_NE(nullptr, GetScreenManagerPtr());
    EXPECT_EQ(1, GetScreenManager().GetScreenOrientation());
    ReleaseScreenManager();
    EXPECT_EQ(nullptr, GetScreenManagerPtr());
}

// Sizes no display or driver makes are lowered before any switch: a full
// screen or a window to the largest listed mode, and without a mode listed
// to the largest surface side.
TEST(ScreenManager, HugeRequestsAreLoweredToWhatTheDisplayCanShow)
{
    struct ListingScreen : RecordingScreen
    {
        // The largest mode stands in the middle, so taking the first or the last entry would fail.
        std::vector<Resolution> GetResolutions(int, bool) override { return {{640, 480, 60}, {1920, 1080, 60}, {1280, 1024, 75}}; }
    };
    const int huge = 0x7FFFFFFF;
    struct Case
    {
        int width, height;
        bool fullscreen;
        int expectedWidth, expectedHeight;
    };
    // Each side is lowered on its own, so 700 and 1024 survive beside a huge partner. The last row
    // is not a listed mode but fits, and passes unchanged.
    const Case cases[] = {
        {huge, huge, true, 1920, 1080},
        {huge, 700, true, 1920, 700},
        {1024, huge, true, 1024, 1080},
        {huge, huge, false, 1920, 1080},
        {65536, 65536, false, 1920, 1080},
        {1600, 900, false, 1600, 900},
    };
    for (const Case& c : cases)
    {
        ListingScreen screen;
        screen.RequestResolution(c.width, c.height, c.fullscreen, 0);
        EXPECT_TRUE(screen.SetRequestedResolution());
        ASSERT_EQ(1u, screen.switches.size());
        EXPECT_EQ(c.expectedWidth, screen.switches[0].width) << c.width << "x" << c.height;
        EXPECT_EQ(c.expectedHeight, screen.switches[0].height) << c.width << "x" << c.height;
    }
    // No mode listed: the largest surface side.
    RecordingScreen unlisted;
    // RecordingScreen inherits the base's empty mode list, so the limit is kLargestScreenSide.
    unlisted.RequestResolution(huge, huge, false, 0);
    EXPECT_TRUE(unlisted.SetRequestedResolution());
    ASSERT_EQ(1u, unlisted.switches.size());
    EXPECT_EQ(ScreenManager::kLargestScreenSide, unlisted.switches[0].width);
    EXPECT_EQ(ScreenManager::kLargestScreenSide, unlisted.switches[0].height);
}
