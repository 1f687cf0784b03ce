/*
 * Turns the display's modes into a filtered resolution list, drives a full-screen switch from that
 * list, and keeps the engine's screen state and the SDL cursor in step. Modes come from a
 * DisplayModeSource; the desktop size and rate read in the constructor serve later as limits and
 * fallbacks. A switch runs from SetFullscreenResolutionRobustly through GetResolutions and
 * SetFullscreenMode to the virtual EnterFullscreenDisplayMode, where a derived class acts on its
 * window. DidChangeScreenMode is a separate step, for the caller to take once it has a context for
 * the new size.
 */
#include "PlatformDependent/LinuxPlayer/Window/ScreenManagerLinux.h"

#include "PlatformDependent/LinuxPlayer/Window/DisplayModeSource.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLIncludes.h"
#include "Runtime/Misc/MiscCore/PlayerSettings.h"
#include "Runtime/Utilities/LogAssert.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cstdlib>

ScreenManagerLinux::ScreenManagerLinux(DisplayModeSource* source)
    : m_ModeSource(source != nullptr ? source : &GetSDLDisplayModeSource())
{
    m_CursorInsideWindow = false;
    m_DidSwitchResolutions = nullptr;
    // Display 0 is asked, which is also the initial m_DisplayID. SetDisplayID does not refresh
    // these desktop numbers.
    DisplayModeInfo desktop;
    if (m_ModeSource->GetCurrentMode(0, desktop))
    {
        m_DesktopWidth = desktop.width;
        m_DesktopHeight = desktop.height;
        m_DesktopRefreshRate = desktop.refreshRate;
    }
    else
    {
        // Kept as the player has always had it: width and height this way round.
        m_DesktopWidth = 480;
        m_DesktopHeight = 640;
        m_DesktopRefreshRate = 60;
    }
}

ScreenManagerLinux::~ScreenManagerLinux() {}

bool ScreenManagerLinux::GetDisplayBounds(int& x, int& y, int& width, int& height) const
{
    if (m_ModeSource->GetBounds(m_DisplayID, x, y, width, height))
        return true;
    // Even on failure the outputs hold a rectangle, the desktop size at the origin, so a caller
    // can go on without checking the result.
    x = y = 0;
    width = m_DesktopWidth;
    height = m_DesktopHeight;
    return false;
}

ScreenManager::Resolution ScreenManagerLinux::GetCurrentResolution() const
{
    Resolution r;
    DisplayModeInfo mode;
    if (!m_ModeSource->GetCurrentMode(m_DisplayID, mode))
    {
        r.width = 480;
        r.height = 640;
        r.refreshRate = 60;
        return r;
    }
    r.width = mode.width;
    r.height = mode.height;
    r.refreshRate = mode.refreshRate;
    return r;
}

void ScreenManagerLinux::AddOrReplaceResolution(std::vector<Resolution>& list, const Resolution& r,
                                                int preferredRefreshRate)
{
    bool found = false;
    for (Resolution& entry : list)
    {
        if (entry.width != r.width || entry.height != r.height)
            continue;
        found = true;
        // With a preferred rate of 60, modes of one size arriving at 144, 60 and 120 leave 60; if
        // none has the preferred rate, the first one listed stays. With 0, the same three leave
        // 144.
        if (preferredRefreshRate != 0)
        {
            if (r.refreshRate == preferredRefreshRate)
                entry.refreshRate = preferredRefreshRate;
        }
        else if (r.refreshRate > entry.refreshRate)
            entry.refreshRate = r.refreshRate;
    }
    if (!found)
        list.push_back(r);
}

std::vector<ScreenManager::Resolution> ScreenManagerLinux::GetResolutions(int preferredRefreshRate,
                                                                          bool limitToDesktop)
{
    std::vector<DisplayModeInfo> modes;
    if (!m_ModeSource->GetAvailableModes(m_DisplayID, modes))
    {
        printf_console("Display is invalid\n");
        exit(1);
    }
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    std::vector<Resolution> list;
    for (const DisplayModeInfo& mode : modes)
    {
        // SetFullscreenMode also accepts only 32-bit modes, so a size and rate listed from here
        // can be matched again there.
        if (mode.bitsPerPixel != 32 || !mode.safeForHardware)
            continue;
        if (settings != nullptr && !settings->DoesSupportResolution(mode.width, mode.height))
            continue;
        // One measure over the limit is enough: on a 1920 × 1080 desktop at 60, a 1280 × 720 mode
        // at 75 is dropped.
        if (limitToDesktop && (mode.height > m_DesktopHeight || mode.width > m_DesktopWidth ||
                               mode.refreshRate > m_DesktopRefreshRate))
            continue;
        AddOrReplaceResolution(list, Resolution{mode.width, mode.height, mode.refreshRate}, preferredRefreshRate);
    }
    // The current mode skips the filters above and passes its own rate as the preferred one, so
    // 144 listed and 60 running gives 60 for that size. An empty list takes it even when the
    // project does not support its size, so the result has at least one entry.
    const Resolution current = GetCurrentResolution();
    if (list.empty() || settings == nullptr || settings->DoesSupportResolution(current.width, current.height))
        AddOrReplaceResolution(list, current, current.refreshRate);
    std::stable_sort(list.begin(), list.end(), [](const Resolution& a, const Resolution& b) {
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    });
    return list;
}

bool ScreenManagerLinux::SetFullscreenMode(GraphicsContextHandle context, int width, int height, int refreshRate)
{
    printf_console("Switching to %dx%d fullscreen\n", width, height);
    std::vector<DisplayModeInfo> modes;
    m_ModeSource->GetAvailableModes(m_DisplayID, modes);
    // Points into `modes`, which must stay alive and unchanged until EnterFullscreenDisplayMode
    // has returned.
    const DisplayModeInfo* chosen = nullptr;
    for (const DisplayModeInfo& mode : modes)
        if (mode.width == width && mode.height == height && mode.refreshRate == refreshRate && mode.bitsPerPixel == 32)
            chosen = &mode;
    if (chosen == nullptr)
    {
        ErrorString("Could not find requested mode.\n");
        return false;
    }
    if (!EnterFullscreenDisplayMode(*chosen))
    {
        ErrorString(std::string(std::string(SDL_GetError()) + "\n").c_str());
        return false;
    }
    return true;
}

bool ScreenManagerLinux::SetFullscreenResolutionRobustly(int& width, int& height, int preferredRefreshRate,
                                                         bool limitToDesktop, GraphicsContextHandle context)
{
    std::vector<Resolution> list = GetResolutions(preferredRefreshRate, limitToDesktop);
    // Width and height keep the requested size until a mode is set, so every retry is measured
    // against the request. Each failure removes one entry, which bounds the loop.
    for (;;)
    {
        const int i = FindClosestResolution(list, width, height);
        if (i < 0)
            return false;
        if (SetFullscreenMode(context, list[i].width, list[i].height, list[i].refreshRate))
        {
            width = list[i].width;
            height = list[i].height;
            return true;
        }
        printf_console("Switching to %d x%d failed! Trying second best guess.\n", width, height);
        list.erase(list.begin() + i);
    }
}

void ScreenManagerLinux::DidChangeScreenMode(int width, int height, bool fullscreen, GraphicsContextHandle context)
{
    // Activation comes first because the GL_SAMPLES query and the clear below act on the current
    // context.
    ActivateGraphicsContext(context, false, 0);
    SetMainGraphicsContext(context);
    m_IsFullscreen = fullscreen;
    m_Width = width;
    m_Height = height;
    if (RenderManager* renderManager = GetRenderManagerPtr())
        renderManager->SetWindowRect(Rectf(0.0f, 0.0f, float(width), float(height)));

    int samples = 0;
    if (gGraphicsCaps.hasMultiSample && context.IsValid())
        glGetIntegerv(GL_SAMPLES, &samples);
    if (IsGfxDevice())
        GetGfxDevice().GetFrameStats().SetScreenParams(width, height, 4, 4, 4, samples);
    // The requested visibility is applied again because its outcome depends on m_IsFullscreen,
    // which has just been set.
    SetShowCursor(m_ShowCursor);
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        device.SetViewport(0, 0, width, height);
        const float white[4] = {1, 1, 1, 1};
        device.Clear(kGfxClearAll, white, 1.0f, 0);
    }
    // Called last, so the callback finds the new size, context and cursor state in place.
    if (m_DidSwitchResolutions != nullptr)
        m_DidSwitchResolutions();
}

bool ScreenManagerLinux::SwitchToBatchmode()
{
    m_IsFullscreen = false;
    m_Width = 640;
    m_Height = 480;
    if (IsGfxDevice())
        GetGfxDevice().GetFrameStats().SetScreenParams(640, 480, 4, 4, 4, 0);
    if (m_DidSwitchResolutions != nullptr)
        m_DidSwitchResolutions();
    return true;
}

void ScreenManagerLinux::SetShowCursor(bool show)
{
    m_ShowCursor = show;
    // The request is stored as given, but hiding can be overruled: when hiding is not allowed, or
    // when the pointer is outside a windowed player.
    bool visible = show || !GetAllowCursorHide();
    if (!m_IsFullscreen && !GetCursorInsideWindow())
        visible = true;
    if (visible == m_SystemCursorVisible)
        return;
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    m_SystemCursorVisible = visible;
}

void ScreenManagerLinux::SetLockCursor(bool lock)
{
    // A lock asked for while locking is not allowed counts as unlocked. Comparing the effective
    // state keeps a repeated call from warping the cursor again.
    const bool effective = lock && GetAllowCursorLock();
    if (effective == m_LockCursor)
        return;
    m_LockCursor = effective;
    if (effective)
    {
        // The warp goes before relative mode, which then holds the cursor at the lock point.
        SDL_WarpMouseGlobal(m_LockPointX, m_LockPointY);
        SDL_ShowCursor(SDL_DISABLE);
        // Relative mode holds the cursor still and reports raw motion.
        SDL_SetRelativeMouseMode(SDL_TRUE);
    }
    else
    {
        SDL_SetRelativeMouseMode(SDL_FALSE);
        SDL_ShowCursor(SDL_ENABLE);
    }
}

float ScreenManagerLinux::GetDPI() const
{
    // A width of 0 mm means the size is unknown and gives 0 instead of a division by zero.
    // Otherwise it is pixels per inch: 1920 pixels over 508 mm (20 inches) is 96.
    const float widthMM = m_ModeSource->GetPhysicalWidthMM(m_DisplayID);
    if (widthMM == 0.0f)
        return 0.0f;
    return float(GetCurrentResolution().width) / widthMM * 25.4f;
}
