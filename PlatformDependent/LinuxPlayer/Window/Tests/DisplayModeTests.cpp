/*
 * Checks how the screen manager turns a display's mode list into the resolutions it offers, how it
 * picks and switches modes, and how it handles DPI, cursor lock and batch mode. FixedModes plays
 * the display; the manager keeps a pointer to it, so a test can change the modes between calls and
 * declares the source before the screen. SwitchingScreen replaces the real switch with one that
 * records the request and fails on demand, so the display is left alone. The last test reaches
 * into the global RenderManager and puts its state back.
 */
#include "PlatformDependent/LinuxPlayer/Window/DisplayModeSource.h"
#include "PlatformDependent/LinuxPlayer/Window/ScreenManagerLinux.h"
#include "PlatformDependent/LinuxPlayer/Window/Tests/FixedDisplayModes.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"

#include <gtest/gtest.h>

namespace
{
// Fails the switch to the sizes it is told to, records what it was asked.
class SwitchingScreen : public ScreenManagerLinux
{
public:
    using ScreenManagerLinux::ScreenManagerLinux;
    // Holds sizes only, so a listed size fails at any refresh rate.
    std::vector<std::pair<int, int>> failing;
    // Failed attempts are recorded too, and the list is not cleared between calls.
    std::vector<std::pair<int, int>> tried;

protected:
    bool EnterFullscreenDisplayMode(const DisplayModeInfo& mode) override
    {
        tried.push_back({mode.width, mode.height});
        for (auto& f : failing)
            if (f.first == mode.width && f.second == mode.height)
                return false;
        return true;
    }
};

// Puts a space after every entry, the last one included, so the expected strings end in a space as
// well.
std::string Describe(const std::vector<ScreenManager::Resolution>& list)
{
    std::string s;
    for (const auto& r : list)
        s += std::to_string(r.width) + "x" + std::to_string(r.height) + "@" + std::to_string(r.refreshRate) + " ";
    return s;
}
} // namespace

TEST(DisplayModes, EachSizeListedOnceWithTheRefreshRateChosenByThePreferredRate)
{
    struct Case
    {
        std::vector<int> rates; // of two or three 1024x768 modes, in list order
        // With 0 there is no preference and the highest rate wins in either list order. Otherwise
        // a matching rate wins even over a higher one: of 60, 75 and 85 with 75 preferred, 75 is
        // kept.
        int preferred;
        int expected;
    } cases[] = {
        {{60, 75}, 0, 75},
        {{75, 60}, 0, 75},
        {{60, 75, 85}, 75, 75},
        {{60, 85}, 75, 60}, // no 75 Hz mode: the first listed rate stays
    };
    for (const Case& c : cases)
    {
        FixedModes source;
        for (int rate : c.rates)
            source.modes.push_back({1024, 768, rate, 32, true});
        ScreenManagerLinux screen(&source);
        const auto list = screen.GetResolutions(c.preferred, false);
        ASSERT_EQ(2u, list.size()) << Describe(list); // and the desktop's 1280x1024
        // The list is sorted by size, so 1024x768 comes before the desktop's mode and is entry 0.
        EXPECT_EQ(c.expected, list[0].refreshRate) << "preferred " << c.preferred;
    }
}

TEST(DisplayModes, TheCurrentModeKeepsItsOwnRefreshRate)
{
    FixedModes source;
    // With no preferred rate 75 would win for another size, but this is the size of the current
    // mode, which runs at 60.
    source.modes = {{1280, 1024, 60, 32, true}, {1280, 1024, 75, 32, true}};
    ScreenManagerLinux screen(&source);
    EXPECT_EQ("1280x1024@60 ", Describe(screen.GetResolutions(0, false)));
}

TEST(DisplayModes, ThirtyTwoBitSafeModesOnlySortedAndLimitedToTheDesktop)
{
    FixedModes source;
    source.current = {1280, 1024, 60, 32, true};
    source.modes = {
        {1600, 1200, 60, 32, true}, // larger than the desktop
        {800, 600, 60, 16, true},   // 16-bit
        {1024, 768, 60, 32, false}, // not safe
        {640, 480, 60, 32, true},
        {1280, 720, 60, 32, true},
        {1280, 1024, 60, 32, true},
    };
    ScreenManagerLinux screen(&source);
    // 800x600 and 1024x768 are in neither list, one being 16-bit and the other not safe. The
    // second argument decides about sizes above the desktop: 1600x1200 is there with false and
    // gone with true.
    EXPECT_EQ("640x480@60 1280x720@60 1280x1024@60 1600x1200@60 ", Describe(screen.GetResolutions(0, false)));
    EXPECT_EQ("640x480@60 1280x720@60 1280x1024@60 ", Describe(screen.GetResolutions(0, true)));

    // The desktop's own mode is there even when the display does not list it.
    source.modes = {{640, 480, 60, 32, true}};
    EXPECT_EQ("640x480@60 1280x1024@60 ", Describe(screen.GetResolutions(0, true)));
}

TEST(DisplayModes, DisplayWithoutModeListEndsThePlayer)
{
    FixedModes source;
    source.hasList = false;
    ScreenManagerLinux screen(&source);
    // The call runs in a child process, so its exit with code 1 does not end the test run.
    EXPECT_EXIT(screen.GetResolutions(0, false), testing::ExitedWithCode(1), "");
}

TEST(DisplayModes, FailedSwitchTriesTheNextClosestModeAndReportsTheSizeSet)
{
    FixedModes source;
    source.modes = {{800, 600, 60, 32, true}, {1024, 768, 60, 32, true}, {1280, 1024, 60, 32, true}};
    SwitchingScreen screen(&source);
    screen.failing = {{1024, 768}};
    // 1024x768 is closest, 24 and 18 pixels away, but fails. 800x600 is next at 200 and 150, ahead
    // of 1280x1024 at 280 and 274. The call changes both variables to the size that was really
    // set.
    int width = 1000, height = 750;
    ASSERT_TRUE(screen.SetFullscreenResolutionRobustly(width, height, 0, false, GraphicsContextHandle()));
    EXPECT_EQ(2u, screen.tried.size());
    EXPECT_EQ(800, width);
    EXPECT_EQ(600, height);

    // Nothing works: false once the list is used up.
    screen.failing = {{800, 600}, {1024, 768}, {1280, 1024}};
    EXPECT_FALSE(screen.SetFullscreenResolutionRobustly(width, height, 0, false, GraphicsContextHandle()));
}

TEST(DisplayModes, SwitchNeedsAnExactlyMatchingMode)
{
    FixedModes source;
    source.modes = {{1024, 768, 60, 32, true}};
    SwitchingScreen screen(&source);
    // The size is listed, but only at 60 Hz. The request is refused before a switch is tried,
    // hence the empty record.
    EXPECT_FALSE(screen.SetFullscreenMode(GraphicsContextHandle(), 1024, 768, 75));
    EXPECT_TRUE(screen.tried.empty());
    EXPECT_TRUE(screen.SetFullscreenMode(GraphicsContextHandle(), 1024, 768, 60));
}

TEST(DisplayModes, DPIFromThePhysicalWidthAndZeroWithoutOne)
{
    FixedModes source;
    ScreenManagerLinux screen(&source);
    EXPECT_EQ(0.0f, screen.GetDPI());
    // Runs the formula backwards: 1280 pixels at 96 per inch are 13.33 inches, or about 338.67 mm,
    // from which GetDPI has to arrive at 96 again.
    source.widthMM = 1280 / 96.0f * 25.4f;
    EXPECT_NEAR(96.0f, screen.GetDPI(), 1e-3f);
}

TEST(DisplayModes, CursorLockNeedsPermissionAndForbiddingItUnlocks)
{
    FixedModes source;
    ScreenManagerLinux screen(&source);
    screen.SetAllowCursorLock(false);
    screen.SetLockCursor(true);
    EXPECT_FALSE(screen.GetLockCursor());
    screen.SetAllowCursorLock(true);
    screen.SetLockCursor(true);
    EXPECT_TRUE(screen.GetLockCursor());
    // Withdrawing the permission has to release a lock that is already held, with no further
    // SetLockCursor call.
    screen.SetAllowCursorLock(false);
    EXPECT_FALSE(screen.GetLockCursor());
}

TEST(DisplayModes, BatchModeIsAFixedWindowedSize)
{
    FixedModes source;
    ScreenManagerLinux screen(&source);
    // Static because a lambda without captures cannot use an ordinary local variable.
    static int calls = 0;
    screen.RegisterDidSwitchResolutions([] { ++calls; });
    EXPECT_TRUE(screen.SwitchToBatchmode());
    EXPECT_EQ(640, screen.GetWidth());
    EXPECT_EQ(480, screen.GetHeight());
    EXPECT_FALSE(screen.IsFullScreen());
    EXPECT_EQ(1, calls);
}

TEST(DisplayModes, TheRenderManagersWindowFollowsTheScreenMode)
{
    // Remembers whether this test created the manager, so that it destroys only its own and leaves
    // an existing one to its owner.
    const bool made = GetRenderManagerPtr() == nullptr;
    if (made)
        RenderManager::InitializeClass();
    const Rectf saved = GetRenderManager().GetWindowRect();
    // The mode change below is given an empty context handle, so the main context is saved along
    // with the window rectangle. Both are restored before the cleanup, after which there may be no
    // manager to restore into.
    const GraphicsContextHandle savedContext = GetMainGraphicsContext();
    FixedModes source;
    ScreenManagerLinux screen(&source);
    screen.DidChangeScreenMode(800, 600, false, GraphicsContextHandle());
    EXPECT_EQ(Rectf(0, 0, 800, 600), GetRenderManager().GetWindowRect());
    SetMainGraphicsContext(savedContext);
    GetRenderManager().SetWindowRect(saved);
    if (made)
        RenderManager::CleanupClass();
}
