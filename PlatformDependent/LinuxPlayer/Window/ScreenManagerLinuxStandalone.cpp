/*
 * Owns the SDL window and carries out a resolution change on it: old mode released, window shaped,
 * new GL context made, new size published. Full screen is either a real display mode switch or a
 * desktop-sized window, as the project settings choose. When the requested size differs from such
 * a window, or anti-aliasing is wanted, the screen is drawn into an off-screen frame buffer, and
 * PreBlit, hooked in before each flush, copies it to the drawable. Size events from the window
 * lead back into SetResolutionImmediate. GL work here goes through WindowGLWork, so that it also
 * holds when a render thread owns the context.
 */
#include "PlatformDependent/LinuxPlayer/Window/ScreenManagerLinuxStandalone.h"

#include "PlatformDependent/Linux/PlayerPrefs.h"
#include "PlatformDependent/LinuxPlayer/Window/DisplayModeSource.h"
#include "PlatformDependent/LinuxPlayer/Window/PlayerInput.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VramLimits.h"
#include "Runtime/GfxDevice/opengl/GLContextEGL.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/GLWindowSurfaceEGL.h"
#include "Runtime/GfxDevice/opengl/RenderTextureGL.h"
#include "Runtime/Input/InputQuitRequest.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Misc/MiscCore/PlayerSettings.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"
#include "Runtime/Utilities/LogAssert.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

// Read only while a window is being created; changing it later does not alter an existing window.
bool g_PopUpWindow = false;

namespace
{
// The manager whose PreBlit runs before a flush. The last one constructed takes the place, and its
// destructor clears it.
ScreenManagerLinuxStandalone* gPresenting = nullptr;

bool AskQuitInMessageBox(SDL_Window* window)
{
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Quit"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
    };
    SDL_MessageBoxData box = {};
    box.flags = SDL_MESSAGEBOX_WARNING;
    box.window = window;
    box.title = "Do you really want to quit?";
    box.message = "";
    box.numbuttons = 2;
    box.buttons = buttons;
    int pressed = 0;
    // A box that could not be shown counts as Cancel, and so does any result other than button 1,
    // so a failure here does not quit the player.
    return SDL_ShowMessageBox(&box, &pressed) == 0 && pressed == 1;
}

ScreenManagerLinuxStandalone::QuitConfirmation gQuitConfirmation = AskQuitInMessageBox;

void BeforeFlush(GraphicsContextHandle)
{
    if (gPresenting != nullptr)
        gPresenting->PreBlit();
}

// The engine's contexts draw into the window through its X11 handles.
void ShowFramesInWindow(SDL_Window* window)
{
    SDL_SysWMinfo info;
    // SDL requires the version to be filled in before the call; it uses it to tell which layout of
    // the structure the caller was built with.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    {
        ErrorString("The player window is not an X11 window: it cannot show frames.");
        return;
    }
    GLPresentWindow target;
    target.nativeWindow = info.info.x11.window;
    // The visual is optional: if the attributes cannot be read, the target goes on with its
    // default visual and the window handle alone.
    XWindowAttributes attributes;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes))
        target.nativeVisual = uint32_t(XVisualIDFromVisual(attributes.visual));
    SetPresentWindowEGL(&target);
}

// With a render thread the GL context lives there: the window layer's own
// GL and EGL work (new contexts, surfaces, frame buffers) takes the device
// for its duration. Other modes already hold the context on this thread.
struct WindowGLWork
{
    // Decided once and kept, so the destructor gives back exactly what the constructor took, even
    // if the device or threading mode differs by then.
    WindowGLWork() : handOver(IsGfxDevice() && GetGfxThreadingMode() == kGfxThreadingModeThreaded)
    {
        if (handOver)
            GetGfxDevice().AcquireThreadOwnership();
    }
    ~WindowGLWork()
    {
        if (handOver)
            GetGfxDevice().ReleaseThreadOwnership();
    }
    const bool handOver;
};

// The pointer may refer to the settings' own string, so it is meant for immediate use, as in
// CreateAndShowWindow, and not for keeping.
const char* WindowTitle()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings != nullptr && !settings->productName.empty())
        return settings->productName.c_str();
    return "Tovix Player";
}
} // namespace

ScreenManagerLinuxStandalone::ScreenManagerLinuxStandalone(DisplayModeSource* source) : ScreenManagerLinux(source)
{
    gPresenting = this;
    GLPresentHooks hooks;
    hooks.beforeFlush = BeforeFlush;
    SetGLPresentHooks(&hooks);
}

ScreenManagerLinuxStandalone::~ScreenManagerLinuxStandalone()
{
    // The frame buffers go first, while the main context and the window still exist. The hook is
    // removed only if no later manager has taken it over.
    ReleaseMode();
    ReleaseWindow();
    if (gPresenting == this)
    {
        gPresenting = nullptr;
        SetGLPresentHooks(nullptr);
    }
}

void ScreenManagerLinuxStandalone::SetQuitConfirmation(QuitConfirmation confirm)
{
    // Null restores the message box, so HandleWindowEvent can call the pointer without a check.
    gQuitConfirmation = confirm != nullptr ? confirm : AskQuitInMessageBox;
}

bool ScreenManagerLinuxStandalone::MustSwitchResolutionForFullscreenMode() const
{
    // Full-screen windows always exist here; only the project can ask for a mode switch.
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // Without settings this is false, which means full screen as a desktop-sized window.
    return settings != nullptr && settings->macFullscreenMode == 0;
}

bool ScreenManagerLinuxStandalone::AllowResizeableWindow() const
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->resizableWindow;
}

uint32_t ScreenManagerLinuxStandalone::GetWindowID() const
{
    return m_Window != nullptr ? SDL_GetWindowID(m_Window) : 0;
}

std::vector<ScreenManager::Resolution> ScreenManagerLinuxStandalone::GetResolutions(int preferredRefreshRate,
                                                                                    bool limitToDesktop)
{
    // A full-screen window cannot be larger than the desktop, so without mode switching the
    // desktop limit applies whatever the caller passes. With switching, the caller's choice
    // stands.
    return ScreenManagerLinux::GetResolutions(preferredRefreshRate,
                                              limitToDesktop || !MustSwitchResolutionForFullscreenMode());
}

bool ScreenManagerLinuxStandalone::SetResolutionImmediate(int width, int height, bool fullscreen,
                                                          int preferredRefreshRate)
{
    if (width <= 0 || height <= 0)
    {
        ErrorString("Screen size must be positive.");
        return false;
    }
    // Pending rendering is finished before the context is taken over and the buffers it may use
    // are deleted. The ownership taken next lasts until this method returns, through every exit.
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
    WindowGLWork glWork;
    WillChangeMode();
    ReleaseMode();

    // The drawable is the window's content: the mode's size, the display's in a
    // full-screen window, or what the window actually got.
    const bool switchMode = fullscreen && MustSwitchResolutionForFullscreenMode();
    // For 1280 × 720 on a 1920 × 1080 display, a mode switch gives a 1280 × 720 drawable, while a
    // full-screen window gives a 1920 × 1080 drawable with the picture stretched to it. Width and
    // height remain the size the game renders at.
    int drawableWidth = width, drawableHeight = height;
    if (switchMode)
    {
        // The window must exist in windowed state first, since EnterFullscreenDisplayMode fails
        // without one. If no mode can be set, clearing `fullscreen` sends the call on to the
        // windowed branch below.
        CreateAndShowWindow(width, height, false);
        if (SetFullscreenResolutionRobustly(width, height, preferredRefreshRate, false, GraphicsContextHandle()))
        {
            drawableWidth = width;
            drawableHeight = height;
        }
        else
            fullscreen = false;
    }
    if (fullscreen && !switchMode)
    {
        CreateAndShowWindow(width, height, true);
        int x, y;
        GetDisplayBounds(x, y, drawableWidth, drawableHeight);
    }
    if (!fullscreen)
    {
        CreateAndShowWindow(width, height, false);
        // The size is read back because a window manager may grant another one; the rest of the
        // method, and the saved preferences, use what was granted.
        if (m_Window != nullptr)
            SDL_GetWindowSize(m_Window, &width, &height);
        drawableWidth = width;
        drawableHeight = height;
    }

    int antiAlias = -1;
    GraphicsContextHandle context = MakeNewContext(drawableWidth, drawableHeight, fullscreen && switchMode, true,
                                                   false, kDepthFormat24, &antiAlias, true);
    if (!context.IsValid())
        return false;
    const QualitySettings* quality = GetQualitySettingsPtr();
    // The swap interval is set on every new context, since it does not carry over from the one
    // being replaced. Without quality settings it is 0.
    SetSyncToVBL(context, quality != nullptr ? quality->GetCurrent().vSyncCount : 0);

    m_IsFullscreen = fullscreen;
    // The old main context is destroyed only once the new one is known to be valid. Its frame
    // buffers were already deleted in ReleaseMode, which needed it current.
    DestroyMainContextGL();
    // These are the values reached, not those asked for: a mode switch that fell back to a window
    // is stored as windowed.
    PlayerPrefs::SetInt("Screenmanager Resolution Width", width);
    PlayerPrefs::SetInt("Screenmanager Resolution Height", height);
    PlayerPrefs::SetInt("Screenmanager Is Fullscreen mode", fullscreen ? 1 : 0);
    DidChangeScreenMode(width, height, fullscreen, context);

    PublishDefaultFramebuffer(0);
    // Valid only after DidChangeScreenMode has made the new context the main one, because
    // BindDrawable looks up its frame buffer there.
    BindDrawable();
    // The context's own buffers are single-sampled: a down-scaled full screen,
    // or a quality level that asks for anti-aliasing, renders into an
    // off-screen frame buffer (multisampled when asked) resolved at present.
    const bool stretched = fullscreen && !switchMode && (width != drawableWidth || height != drawableHeight);
    if (stretched || WantsMultisampledScreen(width, height))
        SetupDownscaledFullscreenFBO(width, height);
    return true;
}

bool ScreenManagerLinuxStandalone::WantsMultisampledScreen(int width, int height) const
{
    // Checks the entry points a multisampled screen needs before asking for a level. With any of
    // them missing, or without quality settings, the screen stays single-sampled.
    if (TOVIXGL_glGenFramebuffersEXT == nullptr || TOVIXGL_glRenderbufferStorageMultisampleEXT == nullptr ||
        TOVIXGL_glBlitFramebufferEXT == nullptr)
        return false;
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr &&
           ChooseSuitableFSAALevel(width, height, 4, 4, 1, quality->GetCurrent().antiAliasing) > 1;
}

void ScreenManagerLinuxStandalone::CreateAndShowWindow(int width, int height, bool fullscreen)
{
    int dx, dy, dw, dh;
    GetDisplayBounds(dx, dy, dw, dh);
    if (m_Window == nullptr)
    {
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (AllowResizeableWindow())
            flags |= SDL_WINDOW_RESIZABLE;
        if (g_PopUpWindow)
            flags |= SDL_WINDOW_BORDERLESS;
        // Centred across, its top 50 pixels below the display's top when there is room.
        int room = dh - height;
        if (room > 60)
            room -= 50;
        const int x = dx + (dw - width) / 2;
        const int y = dy + (dh - height) - room;
        m_Window = SDL_CreateWindow(WindowTitle(), x, y, width, height, flags);
        if (m_Window == nullptr)
        {
            ErrorString((std::string("Could not create the player window: ") + SDL_GetError()).c_str());
            return;
        }
        SDL_ShowWindow(m_Window);
        SDL_RaiseWindow(m_Window);
        // Done once per window: later calls reshape the same window, so its X11 handle stays the
        // present target.
        ShowFramesInWindow(m_Window);
    }

    // SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit, so the masked value
    // tells three states apart: 0 is windowed, the single bit is a switched mode, and the full
    // mask is a full-screen window.
    const Uint32 state = SDL_GetWindowFlags(m_Window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (!fullscreen)
    {
        // The size first: leaving full screen then restores the window at it,
        // with no resize to an older size in between. Without a window manager
        // nothing restores it, so the size is set again where it differs.
        if (state != 0)
        {
            SDL_SetWindowSize(m_Window, width, height);
            SDL_SetWindowFullscreen(m_Window, 0);
        }
        int w = 0, h = 0;
        SDL_GetWindowSize(m_Window, &w, &h);
        if (w != width || h != height)
            SDL_SetWindowSize(m_Window, width, height);
    }
    else if (state != SDL_WINDOW_FULLSCREEN_DESKTOP)
        SDL_SetWindowFullscreen(m_Window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool ScreenManagerLinuxStandalone::EnterFullscreenDisplayMode(const DisplayModeInfo& mode)
{
    if (m_Window == nullptr)
        return false;
    SDL_DisplayMode sdlMode = {};
    sdlMode.w = mode.width;
    sdlMode.h = mode.height;
    sdlMode.refresh_rate = mode.refreshRate;
    // The display mode is stored on the window first, because entering SDL_WINDOW_FULLSCREEN then
    // switches to it. If either call fails, SetFullscreenMode reports SDL's error and the next
    // closest mode is tried.
    return SDL_SetWindowDisplayMode(m_Window, &sdlMode) == 0 &&
           SDL_SetWindowFullscreen(m_Window, SDL_WINDOW_FULLSCREEN) == 0;
}

void ScreenManagerLinuxStandalone::ReleaseWindow()
{
    // Makes a second call harmless; with m_Window null again, the next CreateAndShowWindow builds
    // a new window.
    if (m_Window == nullptr)
        return;
    // The window's surface goes before the window it draws into.
    {
        WindowGLWork glWork;
        SetPresentWindowEGL(nullptr);
    }
    SDL_DestroyWindow(m_Window);
    m_Window = nullptr;
}

void ScreenManagerLinuxStandalone::BindDrawable()
{
    GraphicsContextHandle main = GetMainGraphicsContext();
    // Binds the frame buffer recorded for the context, not a fixed 0, so drawing reaches whatever
    // that context presents from.
    if (main.IsValid() && TOVIXGL_glBindFramebufferEXT != nullptr)
        TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, GetGraphicsContextGL(main)->framebuffer);
}

void ScreenManagerLinuxStandalone::DeleteDownscaledFramebuffers()
{
    // With nothing created there is no reason to change the current context, and the extension
    // entry points, which may be null, are not called.
    if (m_FullscreenFBO == 0 && m_MultisampledFBO == 0 && m_MultisampledColorRB == 0 && m_DepthStencilRB == 0 &&
        m_FullscreenColorTexture == 0)
        return;
    // Frame buffer objects belong to the context they were made in: the main one.
    GraphicsContextHandle main = GetMainGraphicsContext();
    if (main.IsValid() && GetCurrentContextEGL() != GetGraphicsContextGL(main)->context)
        MakeContextCurrentEGL(GetGraphicsContextGL(main)->context);
    // The drawable is bound before deleting, because GL falls back to frame buffer 0 when the
    // bound one is deleted, and that need not be the context's own.
    BindDrawable();
    if (m_FullscreenFBO != 0)
        TOVIXGL_glDeleteFramebuffersEXT(1, &m_FullscreenFBO);
    if (m_MultisampledFBO != 0)
        TOVIXGL_glDeleteFramebuffersEXT(1, &m_MultisampledFBO);
    if (m_MultisampledColorRB != 0)
        TOVIXGL_glDeleteRenderbuffersEXT(1, &m_MultisampledColorRB);
    if (m_DepthStencilRB != 0)
        TOVIXGL_glDeleteRenderbuffersEXT(1, &m_DepthStencilRB);
    if (m_FullscreenColorTexture != 0)
        glDeleteTextures(1, &m_FullscreenColorTexture);
    m_FullscreenFBO = m_MultisampledFBO = m_MultisampledColorRB = m_DepthStencilRB = 0;
    m_FullscreenColorTexture = 0;
    m_Samples = 0;
}

void ScreenManagerLinuxStandalone::ReleaseMode()
{
    {
        // The inner scope ends the hand-over before the SDL calls below. When
        // SetResolutionImmediate is the caller, this one nests inside the ownership it already
        // holds.
        WindowGLWork glWork;
        DeleteDownscaledFramebuffers();
    }
    // The deleted name must not stay published, or the back-buffer surfaces would go on binding
    // it.
    PublishDefaultFramebuffer(0);
    // Leaving a switched display mode gives the desktop its own mode back.
    if (m_Window != nullptr && (SDL_GetWindowFlags(m_Window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN)
        SDL_SetWindowFullscreen(m_Window, 0);
    ScreenManagerLinux::ReleaseMode();
}

// Cameras that draw to the screen bind the back-buffer surfaces, which bind
// this frame buffer while it is set.
void ScreenManagerLinuxStandalone::PublishDefaultFramebuffer(uint32_t framebuffer)
{
    // The member tells PreBlit whether there is anything to copy, and the global is what the
    // surfaces bind; setting both here keeps them equal.
    m_DefaultFBO = framebuffer;
    gDefaultFBOGL = framebuffer;
}

// Builds the off-screen screen: a colour texture in its own frame buffer and, with more than one
// sample, a multisampled buffer in front of it that PreBlit resolves into the texture. Width and
// height must be those given to DidChangeScreenMode, since PreBlit copies m_Width × m_Height.
void ScreenManagerLinuxStandalone::SetupDownscaledFullscreenFBO(int width, int height)
{
    if (TOVIXGL_glGenFramebuffersEXT == nullptr)
        return;
    const QualitySettings* quality = GetQualitySettingsPtr();
    m_Samples = ChooseSuitableFSAALevel(width, height, 4, 4, 1, quality != nullptr ? quality->GetCurrent().antiAliasing : 0);
    // Both colour buffers share this format, so the resolve copies between equal formats. In
    // linear colour space it is the sRGB one.
    const GLenum format = GetActiveColorSpace() == kLinearColorSpace ? GL_SRGB8_ALPHA8 : GL_RGBA8;

    glGenTextures(1, &m_FullscreenColorTexture);
    glBindTexture(GL_TEXTURE_2D, m_FullscreenColorTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);

    TOVIXGL_glGenFramebuffersEXT(1, &m_FullscreenFBO);
    TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, m_FullscreenFBO);
    TOVIXGL_glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                                      m_FullscreenColorTexture, 0);
    PublishDefaultFramebuffer(m_FullscreenFBO);

    if (m_Samples > 1)
    {
        TOVIXGL_glGenRenderbuffersEXT(1, &m_MultisampledColorRB);
        TOVIXGL_glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, m_MultisampledColorRB);
        TOVIXGL_glRenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, m_Samples, format, width, height);
        TOVIXGL_glGenFramebuffersEXT(1, &m_MultisampledFBO);
        TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, m_MultisampledFBO);
        TOVIXGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT,
                                             m_MultisampledColorRB);
        // Replaces the texture's frame buffer as the one to draw into; that one becomes only the
        // target of the resolve.
        PublishDefaultFramebuffer(m_MultisampledFBO);
    }

    TOVIXGL_glGenRenderbuffersEXT(1, &m_DepthStencilRB);
    TOVIXGL_glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, m_DepthStencilRB);
    // The sample count has to equal that of the colour buffer it is paired with, otherwise the
    // frame buffer is incomplete.
    if (m_Samples >= 2)
        TOVIXGL_glRenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, m_Samples, GL_DEPTH24_STENCIL8, width, height);
    else
        TOVIXGL_glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH24_STENCIL8, width, height);
    TOVIXGL_glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    // Attaches to whichever frame buffer was bound last: the multisampled one if it was made,
    // otherwise the texture's. Binding renderbuffer 0 above does not affect this, so no other
    // frame buffer may be bound in between.
    TOVIXGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                         m_DepthStencilRB);
    TOVIXGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                         m_DepthStencilRB);
    if (TOVIXGL_glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) != GL_FRAMEBUFFER_COMPLETE_EXT)
        ErrorString("The down-scaled full-screen frame buffer is incomplete.");
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        device.SetViewport(0, 0, width, height);
        // The screen statistics count the samples the screen is drawn with.
        device.GetFrameStats().SetScreenParams(width, height, 4, 4, 4, m_Samples > 1 ? m_Samples : 0);
    }
    else
        glViewport(0, 0, width, height);
}

void ScreenManagerLinuxStandalone::PreBlit()
{
    // No frame buffer published means the game drew straight into the drawable, and there is
    // nothing to copy.
    if (m_DefaultFBO == 0)
        return;
    GraphicsContextHandle main = GetMainGraphicsContext();
    if (!main.IsValid())
        return;
    const GraphicsContextGL& drawable = *GetGraphicsContextGL(main);
    // Resolving takes a step of its own at equal size, because GL does not allow a multisampled
    // blit to scale. At 1280 × 720 on a 1920 × 1080 drawable, this copies 1280 × 720 one to one,
    // and the next blit enlarges it.
    if (m_MultisampledFBO != 0)
    {
        TOVIXGL_glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, m_MultisampledFBO);
        TOVIXGL_glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, m_FullscreenFBO);
        TOVIXGL_glBlitFramebufferEXT(0, 0, m_Width, m_Height, 0, 0, m_Width, m_Height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // A filtered stretch of the colour texture's frame buffer over the whole drawable.
    TOVIXGL_glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, m_FullscreenFBO);
    TOVIXGL_glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, drawable.framebuffer);
    TOVIXGL_glBlitFramebufferEXT(0, 0, m_Width, m_Height, 0, 0, drawable.width, drawable.height, GL_COLOR_BUFFER_BIT,
                                 GL_LINEAR);
    // Leaves the drawable bound for both reading and drawing when the flush follows.
    TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, drawable.framebuffer);
}

void ScreenManagerLinuxStandalone::SetLockCursor(bool lock)
{
    // The lock point is refreshed on every call, before the base class warps to it. A window at x
    // 100 and 801 wide gives 500.5, cut to 500; without a window the display's centre serves.
    if (m_Window != nullptr)
    {
        int x, y, w, h;
        SDL_GetWindowPosition(m_Window, &x, &y);
        SDL_GetWindowSize(m_Window, &w, &h);
        SetLockPoint(int(x + w * 0.5f), int(y + h * 0.5f));
    }
    else
    {
        int x, y, w, h;
        GetDisplayBounds(x, y, w, h);
        SetLockPoint(int(x + w * 0.5f), int(y + h * 0.5f));
    }
    ScreenManagerLinux::SetLockCursor(lock);
}

void ScreenManagerLinuxStandalone::GetMouseScale(float& x, float& y) const
{
    // Factor from window pixels to game pixels: 1280 rendered in a 1920 wide full-screen window
    // gives about 0.667. It stays 1 without a window, with mode switching, or for an empty window
    // size.
    x = y = 1.0f;
    if (m_Window == nullptr || MustSwitchResolutionForFullscreenMode())
        return;
    int w = 0, h = 0;
    SDL_GetWindowSize(m_Window, &w, &h);
    if (w > 0 && h > 0)
    {
        x = float(m_Width) / float(w);
        y = float(m_Height) / float(h);
    }
}

void ScreenManagerLinuxStandalone::GetMouseOrigin(float& x, float& y) const
{
    // The window's top-left corner on the desktop, or 0, 0 without a window.
    x = y = 0.0f;
    if (m_Window == nullptr)
        return;
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(m_Window, &wx, &wy);
    x = float(wx);
    y = float(wy);
}

void ScreenManagerLinuxStandalone::HandleWindowEvent(const SDL_WindowEvent& event)
{
    // Events for other windows are ignored, as is anything arriving after the window was released.
    if (m_Window == nullptr || event.windowID != SDL_GetWindowID(m_Window))
        return;
    switch (event.event)
    {
        case SDL_WINDOWEVENT_CLOSE:
        {
            IPlayerInput* input = GetPlayerInput();
            if (input != nullptr)
                input->ResetInputAxes();
            // The quit happens after the current frame.
            if (gQuitConfirmation(m_Window))
                SetInputQuitRequested(true);
            break;
        }
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        {
            // Our own size changes come back here too: only a new size re-runs the mode change.
            if (IsFullScreen() || (event.data1 == m_Width && event.data2 == m_Height))
                break;
            SetResolutionImmediate(event.data1, event.data2, IsFullScreen(), 0);
            break;
        }
        case SDL_WINDOWEVENT_ENTER:
            // SetShowCursor reads this flag: in windowed mode a hidden cursor is hidden only while
            // the pointer is inside.
            SetCursorInsideWindow(true);
            break;
        case SDL_WINDOWEVENT_LEAVE:
            SetCursorInsideWindow(false);
            break;
        default:
            break;
    }
}
