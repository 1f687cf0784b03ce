/*
 * Collects requests for a new resolution and applies them later in one step, and holds the single
 * screen manager that the program reaches through GetScreenManager. A request lives in four fields
 * where -1 means nothing was asked; RequestResolution and RequestCurrentResolution fill them, and
 * SetRequestedResolution hands them to SetResolutionImmediate and resets them. Factories
 * registered from outside supply the manager and the blit texture, so each must be set before the
 * object it makes is first created.
 */
#include "Runtime/Graphics/Screen/ScreenManager.h"

#include <algorithm>
#include <cstdlib>

namespace
{
ScreenManager* gScreenManager = nullptr;
// True only for a manager made by InitScreenManager, which is then deleted on release. One passed
// to SetScreenManager stays the caller's and is merely forgotten.
bool gOwned = false;
ScreenManagerFactory gFactory = nullptr;
BlitTextureFactory gBlitTextureFactory = nullptr;
BlitMaterialPreparer gBlitMaterialPreparer = nullptr;
} // namespace

void ScreenManager::RequestResolution(int width, int height, bool fullscreen, int refreshRate)
{
    // A size no display or driver can make is brought down first: to the
    // largest mode listed (a window larger than every display shows nothing
    // more, and its frame buffers alone would pass a gigabyte), and anything
    // to the largest surface side.
    int widest = kLargestScreenSide, tallest = kLargestScreenSide;
    if (width > 0 || height > 0)
    {
        const std::vector<Resolution> modes = GetResolutions(0, false);
        if (!modes.empty())
        {
            // Starts at 1 so that the listed modes alone decide. Width and height are taken
            // separately: 1920x1080 and 1600x1200 together allow 1920x1200, which need not be a
            // mode itself.
            widest = tallest = 1;
            for (const Resolution& mode : modes)
            {
                widest = std::max(widest, mode.width);
                tallest = std::max(tallest, mode.height);
            }
        }
    }
    // Only an upper limit is applied, so a -1 passes through and still means that no size was
    // asked for.
    m_ResolutionWidthRequest = std::min(width, std::min(widest, kLargestScreenSide));
    m_ResolutionHeightRequest = std::min(height, std::min(tallest, kLargestScreenSide));
    m_FullscreenRequest = fullscreen ? 1 : 0;
    m_RefreshRateRequest = refreshRate;
}

void ScreenManager::RequestCurrentResolution()
{
    // Values still pending win over the current ones, so an earlier request that has not been
    // applied is kept and not undone.
    const int width = m_ResolutionWidthRequest != -1 ? m_ResolutionWidthRequest : GetWidth();
    const int height = m_ResolutionHeightRequest != -1 ? m_ResolutionHeightRequest : GetHeight();
    const bool fullscreen = m_FullscreenRequest != -1 ? m_FullscreenRequest == 1 : IsFullScreen();
    const int refreshRate = m_RefreshRateRequest != -1 ? m_RefreshRateRequest : GetCurrentResolution().refreshRate;
    RequestResolution(width, height, fullscreen, refreshRate);
}

bool ScreenManager::SetRequestedResolution()
{
    bool changed = false;
    if (m_ResolutionWidthRequest != -1 && m_ResolutionHeightRequest != -1)
    {
        SetResolutionImmediate(m_ResolutionWidthRequest, m_ResolutionHeightRequest, m_FullscreenRequest == 1,
                               m_RefreshRateRequest);
        // Clearing the full-screen request here as well keeps the block below from handling it a
        // second time.
        m_ResolutionWidthRequest = m_ResolutionHeightRequest = m_FullscreenRequest = m_RefreshRateRequest = -1;
        changed = true;
    }
    // A full-screen request without a size switches at the current size.
    if (m_FullscreenRequest != -1)
    {
        const bool fullscreen = m_FullscreenRequest == 1;
        if (IsFullScreen() != fullscreen)
            SetResolutionImmediate(GetWidth(), GetHeight(), fullscreen, 0);
        m_FullscreenRequest = -1;
        // Reported even when the mode already matched, because the request has been used up.
        changed = true;
    }
    return changed;
}

ScreenManager::Resolution ScreenManager::GetCurrentResolution() const
{
    Resolution current;
    current.width = GetWidth();
    current.height = GetHeight();
    current.refreshRate = 0;
    return current;
}

void ScreenManager::SetCursorInsideWindow(bool inside)
{
    m_CursorInsideWindow = inside;
    // The visibility is unchanged; setting it again makes SetShowCursor run with the new inside
    // state already stored.
    SetShowCursor(GetShowCursor());
}

void ScreenManager::SetupScreenManagerEditor(float width, float height)
{
    // Adding a half before the cut rounds to the nearest pixel: 1279.6 becomes 1280.
    m_Width = int(width + 0.5f);
    m_Height = int(height + 0.5f);
}

void ScreenManager::SetIsOrientationEnabled(EnabledOrientation orientations, bool enabled)
{
    if (enabled)
        m_EnabledOrientations |= orientations;
    else
        m_EnabledOrientations &= ~orientations;
}

void ScreenManager::SetIsFullScreenImmediate(bool fullscreen)
{
    if (fullscreen != IsFullScreen())
        SetResolutionImmediate(GetWidth(), GetHeight(), fullscreen, 0);
}

// Returns an index, or -1 for an empty list. The distance is the sum of both differences: for
// 1300x700, 1280x720 is 20 + 20 = 40 away and beats 1366x768 at 134. On a tie the earlier entry
// stays.
int ScreenManager::FindClosestResolution(const std::vector<Resolution>& resolutions, int width, int height)
{
    int best = -1;
    long bestDistance = 0;
    for (size_t i = 0; i < resolutions.size(); ++i)
    {
        const long distance = std::labs(long(resolutions[i].width) - width) + std::labs(long(resolutions[i].height) - height);
        if (best == -1 || distance < bestDistance)
        {
            best = int(i);
            bestDistance = distance;
        }
    }
    return best;
}

void SetBlitTextureFactory(BlitTextureFactory factory)
{
    gBlitTextureFactory = factory;
}

LowerResBlitTexture* ScreenManager::GetBlitTexture()
{
    // Made on first use and then kept, so a factory set later has no effect on an existing
    // texture. If the factory returns null, the next call tries again.
    if (m_BlitTexture == nullptr && gBlitTextureFactory != nullptr)
        m_BlitTexture = gBlitTextureFactory();
    return m_BlitTexture;
}

void SetBlitMaterialPreparer(BlitMaterialPreparer preparer)
{
    gBlitMaterialPreparer = preparer;
}

const ChannelAssigns* ScreenManager::SetBlitMaterial()
{
    LowerResBlitTexture* texture = GetBlitTexture();
    if (texture == nullptr || gBlitMaterialPreparer == nullptr)
        return nullptr;
    return gBlitMaterialPreparer(*texture, GetWidth(), GetHeight());
}

void ScreenManager::SetAllowCursorHide(bool allow)
{
    m_AllowCursorHide = allow;
    // Withdrawing the permission shows the cursor at once, while granting it hides nothing by
    // itself.
    if (!allow)
        SetShowCursor(true);
}

void ScreenManager::SetAllowCursorLock(bool allow)
{
    m_AllowCursorLock = allow;
    if (!allow)
        SetLockCursor(false);
}

void InitScreenManager()
{
    // Releasing first deletes an owned predecessor, so calling this again replaces the manager
    // without leaking it.
    ReleaseScreenManager();
    gScreenManager = gFactory != nullptr ? gFactory() : new ScreenManager();
    gOwned = true;
}

void SetScreenManagerFactory(ScreenManagerFactory factory)
{
    gFactory = factory;
}

void ReleaseScreenManager()
{
    if (gOwned)
        delete gScreenManager;
    gScreenManager = nullptr;
    gOwned = false;
}

void SetScreenManager(ScreenManager* manager)
{
    ReleaseScreenManager();
    gScreenManager = manager;
}

// Needs a manager to be installed, as the pointer is dereferenced unchecked; GetScreenManagerPtr
// returns null when there is none.
ScreenManager& GetScreenManager() { return *gScreenManager; }
ScreenManager* GetScreenManagerPtr() { return gScreenManager; }
