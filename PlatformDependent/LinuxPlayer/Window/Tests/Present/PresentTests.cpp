// Frames reach the window from the GPU: what the X server shows is the frame
// presented, and no frame is read back into the process on the way.
#include "PlatformDependent/LinuxPlayer/Window/DisplayModeSource.h"
#include "PlatformDependent/LinuxPlayer/Window/ScreenManagerLinuxStandalone.h"
#include "PlatformDependent/LinuxPlayer/Window/Tests/Present/GLReadPixelsCounter.h"
#include "PlatformDependent/LinuxPlayer/Window/Tests/WindowTestSupport.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/GLWindowSurfaceEGL.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Tests/Support/ConsoleLineCapture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>

namespace
{
// Lies above every 0xRRGGBB value, so a failed read cannot equal an expected colour.
const uint32_t kNoPixel = 0xffffffffu;

// 0xRRGGBB of a pixel as the X server holds it, at (fx, fy) of the window's
// actual size (0 left or top, 1 right or bottom).
uint32_t ServerPixel(SDL_Window* window, float fx, float fy)
{
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo checks the version stored in the struct, so it has to be filled in
    // before the call.
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return kNoPixel;
    Display* display = info.info.x11.display;
    // Waits until the server has processed the requests sent on this connection, so the pixel read
    // below comes after them.
    XSync(display, False);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes) || attributes.width <= 0)
        return kNoPixel;
    // The last pixel is at size - 1: in a window 640 wide, fx 1 gives x 639 and fx 0.5 gives 319.
    // Using the width itself would ask for a pixel outside the window, which XGetImage answers
    // with an X error.
    const int x = int(fx * float(attributes.width - 1));
    const int y = int(fy * float(attributes.height - 1));
    XImage* image = XGetImage(display, info.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return kNoPixel;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    // Moves the mask down to bit 0, counting the steps, then scales the channel to 0..255. A mask
    // of 0xf800 gives shift 11 and mask 31, so a full channel becomes 31 * 255 / 31 = 255. A zero
    // mask gives 0; the divisor 1 is there only to avoid dividing by zero.
    auto channel = [pixel](unsigned long mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0)
        {
            mask >>= 1;
            ++shift;
        }
        return uint32_t((pixel >> shift) & mask) * 255 / uint32_t(mask != 0 ? mask : 1);
    };
    // The masks belong to the image, so the colour is put together before the image is destroyed.
    const uint32_t rgb = (channel(image->red_mask) << 16) | (channel(image->green_mask) << 8) | channel(image->blue_mask);
    XDestroyImage(image);
    return rgb;
}

// Fixture for tests that present frames of one colour and compare them with what ServerPixel
// reads. Each test makes its own screen manager, while the main context is shared through
// GetMainGraphicsContext.
class PresentedFrame : public testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_WINDOW_AND_GL();
        // The contexts live on the window's own connection, not the surfaceless one.
        ASSERT_TRUE(IsWindowSystemDisplayEGL());
        ResetGLReadPixelsCalls();
    }
    // GoogleTest runs this even when SetUp failed or skipped, and only after the locals of the
    // test body, the screen manager among them, are destroyed.
    void TearDown() override { DestroyMainContextGL(); }

    // Clears the frame the engine renders into to 0xRRGGBB and presents it.
    static void PresentClearedFrame(uint32_t rgb)
    {
        // Red is not masked, so rgb must have no bits above the low 24. 0x00ff00 becomes (0, 1, 0,
        // 1).
        glClearColor(float(rgb >> 16) / 255.0f, float((rgb >> 8) & 0xff) / 255.0f, float(rgb & 0xff) / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        PresentContextGL(GetMainGraphicsContext());
    }

    // The centre and the four corners of the window.
    static void ExpectWindowShows(SDL_Window* window, uint32_t rgb, const char* when)
    {
        // The corners matter after a size change: a frame drawn at an older, smaller size could
        // still cover the centre and miss some of them.
        const float points[5][2] = {{0.5f, 0.5f}, {0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (const auto& p : points)
            EXPECT_EQ(rgb, ServerPixel(window, p[0], p[1])) << when << " at (" << p[0] << ", " << p[1] << ")";
    }
};
} // namespace

TEST_F(PresentedFrame, AWindowedFrameIsShownWithoutReadingItBack)
{
    ScreenManagerLinuxStandalone screen;
    ASSERT_TRUE(screen.SetResolutionImmediate(640, 480, false, 0));
    // Restarts the count after the window is set up, so that only the frames below can add to it.
    ResetGLReadPixelsCalls();
    EXPECT_TRUE(GetGraphicsContextGL(GetMainGraphicsContext())->presentsToWindow);
    PresentClearedFrame(0xff0000);
    ExpectWindowShows(screen.GetWindow(), 0xff0000, "first frame");
    // A second colour shows that a later frame replaces the first, which one frame alone could not
    // tell.
    PresentClearedFrame(0x00ff00);
    ExpectWindowShows(screen.GetWindow(), 0x00ff00, "second frame");
    // ServerPixel reads through Xlib and not through glReadPixels, so the checks themselves leave
    // the count alone.
    EXPECT_EQ(0, GetGLReadPixelsCalls());
}

TEST_F(PresentedFrame, ResizesAndFullScreenSwitchesKeepPresenting)
{
    struct Step
    {
        const char* what;
        int width, height;
        bool fullscreen;
        bool byTheUser; // a resize event instead of a mode request
        uint32_t rgb;
    };
    // Each step starts from the state the one before it left, so the order is part of the test. No
    // colour is used twice, so a frame left over from an earlier step fails the check. Every
    // channel is either 0 or 0xff, which survives the trip through the window's pixel format
    // exactly, whatever its channel depth.
    const Step steps[] = {
        {"windowed", 640, 480, false, false, 0xff0000},
        {"larger window", 800, 600, false, false, 0x00ff00},
        {"resized by the user", 700, 500, false, true, 0x0000ff},
        {"full screen below the display size", 640, 480, true, false, 0xffff00},
        {"windowed again", 320, 240, false, false, 0x00ffff},
        {"full screen at the display size", 0, 0, true, false, 0xff00ff},
        {"windowed at last", 640, 480, false, false, 0xffffff},
    };
    ScreenManagerLinuxStandalone screen;
    int x, y, displayWidth, displayHeight;
    ASSERT_TRUE(GetSDLDisplayModeSource().GetBounds(0, x, y, displayWidth, displayHeight));
    for (const Step& step : steps)
    {
        // Zero in the table stands for the display's own size, known only at run time.
        const int width = step.width != 0 ? step.width : displayWidth;
        const int height = step.height != 0 ? step.height : displayHeight;
        if (step.byTheUser)
        {
            // The event is filled in by hand and given straight to the screen manager, without
            // passing through SDL's queue.
            SDL_WindowEvent resize = {};
            resize.type = SDL_WINDOWEVENT;
            resize.event = SDL_WINDOWEVENT_SIZE_CHANGED;
            resize.windowID = screen.GetWindowID();
            resize.data1 = width;
            resize.data2 = height;
            screen.HandleWindowEvent(resize);
        }
        else
        {
            ASSERT_TRUE(screen.SetResolutionImmediate(width, height, step.fullscreen, 0)) << step.what;
        }
        EXPECT_EQ(width, screen.GetWidth()) << step.what;
        EXPECT_EQ(step.fullscreen, screen.IsFullScreen()) << step.what;
        PresentClearedFrame(step.rgb);
        ExpectWindowShows(screen.GetWindow(), step.rgb, step.what);
    }
    // Nothing resets the count between steps, so this covers the mode changes as well as all seven
    // frames.
    EXPECT_EQ(0, GetGLReadPixelsCalls());
}

TEST_F(PresentedFrame, TheVSyncCountIsTheSwapIntervalWithinWhatTheWindowAllows)
{
    ScreenManagerLinuxStandalone screen;
    ASSERT_TRUE(screen.SetResolutionImmediate(320, 240, false, 0));
    GraphicsContextHandle main = GetMainGraphicsContext();
    int lowest = 0, highest = 0;
    GetPresentSwapIntervalRangeEGL(lowest, highest);
    for (int count : {0, 1, 2, 10})
    {
        SetSyncToVBL(main, count);
        // The device allows at most 4; the window's surface may allow less.
        EXPECT_EQ(std::clamp(count, lowest, std::min(highest, 4)), GetGraphicsContextGL(main)->swapInterval) << count;
    }
    PresentClearedFrame(0x00ff00);
    ExpectWindowShows(screen.GetWindow(), 0x00ff00, "after the interval changes");
}

TEST_F(PresentedFrame, AGoneWindowIsALostDeviceUntilThereIsAWindowAgain)
{
    GfxDeviceGL* device = CreateGLGfxDevice();
    ASSERT_NE(nullptr, device);
    ScreenManagerLinuxStandalone screen;
    ASSERT_TRUE(screen.SetResolutionImmediate(320, 240, false, 0));
    PresentClearedFrame(0xff0000);
    EXPECT_TRUE(device->IsValidState());
    {
        ConsoleLineCapture console;
        // The window goes while the main context still presents into it.
        screen.ReleaseWindow();
        PresentClearedFrame(0x00ff00);
        EXPECT_FALSE(device->IsValidState());
        EXPECT_FALSE(device->HandleInvalidState()); // nothing to present into: frames are skipped
        PresentClearedFrame(0x00ff00);
        // Two frames were presented without a window inside this scope, yet the message may appear
        // only once: it is logged for the loss, not for each frame.
        EXPECT_EQ(1, console.CountContaining("The frame could not be shown: the player window is gone"));
    }
    ASSERT_TRUE(screen.SetResolutionImmediate(320, 240, false, 0));
    // The call that returned false without a window must succeed now that there is one; it comes
    // before the next frame is presented.
    EXPECT_TRUE(device->HandleInvalidState());
    EXPECT_TRUE(device->IsValidState());
    PresentClearedFrame(0x0000ff);
    EXPECT_TRUE(device->IsValidState());
    // The window is asked for again because a pointer from before ReleaseWindow would refer to the
    // window that is gone.
    ExpectWindowShows(screen.GetWindow(), 0x0000ff, "in the new window");
    TOVIX_DELETE(device, kMemGfxDevice);
}
