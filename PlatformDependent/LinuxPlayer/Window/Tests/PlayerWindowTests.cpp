/*
 * Drives ScreenManagerLinuxStandalone on a real SDL window with a GL context, and compares what
 * the manager reports with the window itself, the GL frame buffer binding and the values kept in
 * PlayerPrefs. A mode is set at once, through a request taken up at the end of the frame, or by a
 * window event. Window events are built by hand and passed straight to HandleWindowEvent, so
 * nobody has to touch the window. Each test holds its manager as a local, which is gone before the
 * fixture destroys the main GL context. Settings such as the pop-up flag, the graphics caps and
 * the quit confirmation are global, so the tests that change them set them back.
 */
#include "PlatformDependent/Linux/PlayerPrefs.h"
#include "PlatformDependent/LinuxPlayer/Window/DisplayModeSource.h"
#include "PlatformDependent/LinuxPlayer/Window/PlayerInput.h"
#include "PlatformDependent/LinuxPlayer/Window/ScreenManagerLinuxStandalone.h"
#include "Runtime/GfxDevice/opengl/RenderTextureGL.h"
#include "PlatformDependent/LinuxPlayer/Window/Tests/WindowTestSupport.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/Input/InputQuitRequest.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"

#include <algorithm>
#include <SDL2/SDL.h>

namespace
{
// Counts axis resets and leaves the rest of IPlayerInput at its defaults, which is enough to see
// whether a window event reset the input.
class AxisResetCounter : public IPlayerInput
{
public:
    int axisResets = 0;
    void ResetInputAxes() override { ++axisResets; }
};

// Takes down the main GL context after each test. TearDown runs when the test's locals are already
// gone, so no screen manager outlives its context.
class PlayerWindow : public testing::Test
{
protected:
    void SetUp() override { REQUIRE_WINDOW_AND_GL(); }
    void TearDown() override { DestroyMainContextGL(); }

    // Asks SDL and not the screen manager, so a test can tell a window that really changed from a
    // manager that only reports the new size.
    static int WindowWidth(ScreenManagerLinuxStandalone& screen)
    {
        int w = 0, h = 0;
        SDL_GetWindowSize(screen.GetWindow(), &w, &h);
        return w;
    }

    // Clears the frame the engine renders into and presents it.
    static void PresentClearedFrame(float r, float g, float b)
    {
        // Binds no frame buffer itself: the clear goes to the one the screen manager left bound,
        // which is the off-screen one when the frame is stretched or multisampled.
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        PresentContextGL(GetMainGraphicsContext());
    }

    // The event starts zeroed and carries the manager's own window ID. An event that needs data1
    // and data2, such as a resize, has them filled in by the test.
    static SDL_WindowEvent WindowEvent(ScreenManagerLinuxStandalone& screen, uint8_t what)
    {
        SDL_WindowEvent event = {};
        event.type = SDL_WINDOWEVENT;
        event.event = what;
        event.windowID = screen.GetWindowID();
        return event;
    }
};
} // namespace

TEST_F(PlayerWindow, OpensAt640By480AndShowsThePresentedFrame)
{
    ScreenManagerLinuxStandalone screen;
    ASSERT_TRUE(screen.SetResolutionImmediate(640, 480, false, 0));
    ASSERT_NE(nullptr, screen.GetWindow());
    EXPECT_EQ(640, WindowWidth(screen));
    EXPECT_EQ(640, screen.GetWidth());
    EXPECT_EQ(480, screen.GetHeight());
    EXPECT_FALSE(screen.IsFullScreen());
    // Centred across the display, its top 50 pixels below the display's top.
    int x, y, displayWidth, displayHeight, windowX = 0, windowY = 0;
    ASSERT_TRUE(GetSDLDisplayModeSource().GetBounds(0, x, y, displayWidth, displayHeight));
    SDL_GetWindowPosition(screen.GetWindow(), &windowX, &windowY);
    // x and y are the display's own origin, so this also holds for a display that does not start
    // at 0. On one 1920 wide starting at 0 the window sits at (1920 - 640) / 2 = 640.
    EXPECT_EQ(x + (displayWidth - 640) / 2, windowX);
    EXPECT_EQ(y + 50, windowY);
    const GraphicsContextGL* main = GetGraphicsContextGL(GetMainGraphicsContext());
    EXPECT_EQ(640, main->width);
    EXPECT_EQ(480, main->height);

    // The window's own buffers are the drawable (what it shows: PresentTests).
    EXPECT_TRUE(main->presentsToWindow);
    EXPECT_EQ(0u, main->framebuffer);
    EXPECT_EQ(640, PlayerPrefs::GetInt("Screenmanager Resolution Width", 0));
    EXPECT_EQ(480, PlayerPrefs::GetInt("Screenmanager Resolution Height", 0));
    // Windowed mode is stored as 0, so the fallback is -1: a value that was never written cannot
    // pass for it.
    EXPECT_EQ(0, PlayerPrefs::GetInt("Screenmanager Is Fullscreen mode", -1));
}

TEST_F(PlayerWindow, APopUpWindowHasNoTitleBar)
{
    for (bool popUp : {false, true})
    {
        // Set before the manager opens its window. Each pass makes a new manager, so the second
        // window is not the first one with changed flags.
        g_PopUpWindow = popUp;
        ScreenManagerLinuxStandalone screen;
        ASSERT_TRUE(screen.SetResolutionImmediate(320, 240, false, 0));
        EXPECT_EQ(popUp, (SDL_GetWindowFlags(screen.GetWindow()) & SDL_WINDOW_BORDERLESS) != 0);
    }
    g_PopUpWindow = false;
}

TEST_F(PlayerWindow, RequestedResolutionTakesEffectAtTheEndOfTheFrame)
{
    ScreenManagerLinuxStandalone screen;
    ASSERT_TRUE(screen.SetResolutionImmediate(640, 480, false, 0));
    screen.RequestResolution(800, 600, false, 0);
    EXPECT_EQ(640, screen.GetWidth()); // nothing changes during the frame
    EXPECT_TRUE(screen.SetRequestedResolution());
    EXPECT_EQ(800, screen.GetWidth());
    EXPECT_EQ(600, screen.GetHeight());
    EXPECT_EQ(800, WindowWidth(screen));
    EXPECT_EQ(800, PlayerPrefs::GetInt("Screenmanager Resolution Width", 0));
    EXPECT_EQ(600, PlayerPrefs::GetInt("Screenmanager Resolution Height", 0));
    // The request was used up by the first call, and without a waiting request the call returns
    // false.
    EXPECT_FALSE(screen.SetRequestedResolution());

    // A size that is no size is refused; the window keeps its mode.
    screen.RequestResolution(-5, 10, false, 0);
    // True says that a request was waiting, not that the mode changed: the refused -5 by 10 still
    // counts. SetResolutionImmediate, in contrast, reports a refused size by returning false.
    EXPECT_TRUE(screen.SetRequestedResolution());
    EXPECT_EQ(800, screen.GetWidth());
    EXPECT_EQ(800, WindowWidth(screen));
    EXPECT_FALSE(screen.SetResolutionImmediate(0, 480, false, 0));

    // A window larger than every display is brought down to the largest mode
    // (its frame buffers would otherwise pass a gigabyte).
    int widest = 0, tallest = 0;
    for (const ScreenManager::Resolution& mode : screen.GetResolutions(0, false))
    {
        widest = std::max(widest, mode.width);
        tallest = std::max(tallest, mode.height);
    }
    // Too large is treated differently from no size at all: the request is cut down to the largest
    // mode and carried out, not refused.
    screen.RequestResolution(65536, 65536, false, 0);
    EXPECT_TRUE(screen.SetRequestedResolution());
    EXPECT_EQ(widest, screen.GetWidth());
    EXPECT_EQ(tallest, screen.GetHeight());
}

TEST_F(PlayerWindow, FullScreenBelowTheDisplaySizeRendersOffScreenAndIsStretched)
{
    ScreenManagerLinuxStandalone screen;
    int x, y, displayWidth, displayHeight;
    ASSERT_TRUE(GetSDLDisplayModeSource().GetBounds(0, x, y, displayWidth, displayHeight));
    ASSERT_TRUE(screen.SetResolutionImmediate(640, 480, true, 0));
    EXPECT_TRUE(screen.IsFullScreen());
    EXPECT_EQ(640, screen.GetWidth());
    EXPECT_EQ(1, PlayerPrefs::GetInt("Screenmanager Is Fullscreen mode", -1));
    ASSERT_TRUE(screen.HasDownscaledFramebuffer());
    const GraphicsContextGL* main = GetGraphicsContextGL(GetMainGraphicsContext());
    // Two sizes exist side by side: the manager reports the 640 by 480 the game asked for, while
    // the context keeps the size of the display that the frame is stretched to.
    EXPECT_EQ(displayWidth, main->width);
    EXPECT_EQ(displayHeight, main->height);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(GLint(screen.GetDefaultFramebuffer()), bound);
    EXPECT_EQ(screen.GetDefaultFramebuffer(), gDefaultFBOGL) << "screen cameras bind the down-scaled frame buffer";

    // Presenting stretches the frame over the window and renders off screen again.
    PresentClearedFrame(0, 0, 1);
    // Showing the frame needs the window's own buffer as the target, so the off-screen one has to
    // be bound again afterwards; otherwise the next frame would be drawn straight into the window.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(GLint(screen.GetDefaultFramebuffer()), bound);

    // At the display's own size there is nothing to stretch.
    ASSERT_TRUE(screen.SetResolutionImmediate(displayWidth, displayHeight, true, 0));
    EXPECT_FALSE(screen.HasDownscaledFramebuffer());
    // Frame buffer 0 is the window's own in OpenGL, so cameras now draw into it directly.
    EXPECT_EQ(0u, screen.GetDefaultFramebuffer());
    EXPECT_EQ(0u, gDefaultFBOGL);

    // Back to a window: the window survives and takes the size.
    ASSERT_TRUE(screen.SetResolutionImmediate(640, 480, false, 0));
    EXPECT_FALSE(screen.IsFullScreen());
    EXPECT_EQ(640, WindowWidth(screen));
}

// A window (or full screen at the display's size) is drawn multisampled when
// the quality level asks for it: screen cameras bind a frame buffer of that
// many samples, resolved into the window at present.
TEST_F(PlayerWindow, AWindowAtAntiAliasingFourIsDrawnWithFourSamples)
{
    StartObjectModelForTests();
    QualitySettings* quality =
        static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings), 0, kMemBaseObject, kCreateObjectDefault));
    quality->Reset();
    quality->GetLevels()[size_t(quality->GetCurrentIndex())].antiAliasing = 4;
    // The previous pointer is kept, as the context is shared with the other tests of the process.
    Object* savedQuality = GetManagerPtrFromContext(ManagerContext::kQualitySettings);
    SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
    const GraphicsCaps savedCaps = gGraphicsCaps;
    // The caps are set by hand, so that the outcome does not hang on what they held before; the
    // whole structure is put back at the end.
    gGraphicsCaps.hasMultiSample = true;
    gGraphicsCaps.videoMemoryMB = 256.0f;
    {
        // The inner scope ends the screen manager while the changed caps and the quality settings
        // are still in place.
        ScreenManagerLinuxStandalone screen;
        ASSERT_TRUE(screen.SetResolutionImmediate(320, 240, false, 0));
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES_EXT, &maxSamples);
        // A driver may offer fewer than four samples. The checks for four are then left out, but
        // the part without anti-aliasing below still runs.
        if (maxSamples >= 4)
        {
            EXPECT_EQ(4, screen.GetDownscaledSamples());
            ASSERT_NE(0u, screen.GetDefaultFramebuffer());
            EXPECT_EQ(screen.GetDefaultFramebuffer(), gDefaultFBOGL);
            GLint samples = 0;
            // GL_SAMPLES describes the frame buffer bound at this moment, so it shows that the
            // off-screen one is bound and really has four samples.
            glGetIntegerv(GL_SAMPLES, &samples);
            EXPECT_EQ(4, samples) << "the frame buffer screen cameras draw into";
            // Presenting resolves into the window and draws off screen again.
            PresentClearedFrame(0, 1, 0);
            GLint bound = 0;
            glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
            EXPECT_EQ(GLint(screen.GetDefaultFramebuffer()), bound);
        }

        // Without anti-aliasing the window is drawn into directly.
        quality->GetLevels()[size_t(quality->GetCurrentIndex())].antiAliasing = 0;
        // The quality level is taken up by a mode change, so the same size is set once more to
        // make the new value count.
        ASSERT_TRUE(screen.SetResolutionImmediate(320, 240, false, 0));
        EXPECT_FALSE(screen.HasDownscaledFramebuffer());
        EXPECT_EQ(0u, screen.GetDefaultFramebuffer());
    }
    gGraphicsCaps = savedCaps;
    SetManagerPtrInContext(ManagerContext::kQualitySettings, savedQuality);
    // Destroyed only after the context has its old pointer back, so the context does not point to
    // a dead object.
    DestroySingleObject(quality);
}

TEST_F(PlayerWindow, ClosingTheWindowAsksAndQuitsOnlyOnQuit)
{
    AxisResetCounter input;
    SetPlayerInput(&input);
    SetInputQuitRequested(false);
    ScreenManagerLinuxStandalone screen;
    ASSERT_TRUE(screen.SetResolutionImmediate(320, 240, false, 0));
    const SDL_WindowEvent close = WindowEvent(screen, SDL_WINDOWEVENT_CLOSE);

    // The confirmation replaces the question to the user, so the test does not wait for an answer.
    // Here the answer is no.
    ScreenManagerLinuxStandalone::SetQuitConfirmation([](SDL_Window*) { return false; });
    screen.HandleWindowEvent(close);
    EXPECT_FALSE(GetInputQuitRequested());
    // The axes are reset even though the player goes on, so that keys held when the question came
    // up do not stay held.
    EXPECT_EQ(1, input.axisResets);

    ScreenManagerLinuxStandalone::SetQuitConfirmation([](SDL_Window*) { return true; });
    screen.HandleWindowEvent(close);
    EXPECT_TRUE(GetInputQuitRequested());
    // The quit request is a global flag and is cleared by hand, as are the confirmation and the
    // input target, which is a local of this test.
    SetInputQuitRequested(false);
    ScreenManagerLinuxStandalone::SetQuitConfirmation(nullptr);
    SetPlayerInput(nullptr);
}

TEST_F(PlayerWindow, AUserResizeRerunsTheModeChange)
{
    ScreenManagerLinuxStandalone screen;
    ASSERT_TRUE(screen.SetResolutionImmediate(640, 480, false, 0));
    SDL_WindowEvent resize = WindowEvent(screen, SDL_WINDOWEVENT_SIZE_CHANGED);
    // SDL passes the new width in data1 and the new height in data2 of this event.
    resize.data1 = 700;
    resize.data2 = 500;
    screen.HandleWindowEvent(resize);
    EXPECT_EQ(700, screen.GetWidth());
    EXPECT_EQ(500, screen.GetHeight());
    // The size from the event is stored like one the game asked for, so a user's resize is kept in
    // the preferences as well.
    EXPECT_EQ(500, PlayerPrefs::GetInt("Screenmanager Resolution Height", 0));
}
