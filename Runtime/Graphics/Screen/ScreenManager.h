#pragma once
// The platform-independent base of the player's screen: current size and
// full-screen state, resolution and full-screen requests that take effect at
// the end of the frame, cursor permissions, focus and orientation. Platform
// subclasses override what touches displays, windows and the cursor. One
// instance per process; main thread only, except that the current width and
// height may be read from any thread.

#include <atomic>
#include <vector>

typedef int ScreenOrientation;
typedef int EnabledOrientation;

// The texture a frame rendered at a lower resolution is presented from; the
// texture classes define it and install its factory.
class LowerResBlitTexture;
typedef LowerResBlitTexture* (*BlitTextureFactory)();
// Null leaves the screen manager without a blit texture.
void SetBlitTextureFactory(BlitTextureFactory factory);
// Sizes the blit texture to the screen, sets up the material that shows it
// for immediate drawing and answers its channels (null when it cannot be
// made); the shader layer installs it.
class ChannelAssigns;
typedef const ChannelAssigns* (*BlitMaterialPreparer)(LowerResBlitTexture& texture, int width, int height);
void SetBlitMaterialPreparer(BlitMaterialPreparer preparer);

class ScreenManager
{
public:
    struct Resolution
    {
        int width = 0;
        int height = 0;
        int refreshRate = 0; // 0 when not known
    };

    ScreenManager() = default;
    virtual ~ScreenManager() {}

    // Requested sizes above this side (or above the largest listed mode) are
    // lowered to it.
    static constexpr int kLargestScreenSide = 16384;

    virtual void RequestResolution(int width, int height, bool fullscreen, int refreshRate);
    // Applies pending requests; called at the end of every frame.
    virtual bool SetRequestedResolution();
    virtual bool SetResolutionImmediate(int, int, bool, int) { return false; }
    virtual std::vector<Resolution> GetResolutions(int, bool) { return {}; }
    virtual Resolution GetCurrentResolution() const;
    virtual bool GetShowCursor() const { return true; }
    virtual void SetShowCursor(bool) {}
    virtual bool GetLockCursor() const { return false; }
    virtual void SetLockCursor(bool) {}
    virtual bool GetAllowLayeredRendering() const { return true; }
    virtual void SetAllowLayeredRendering(bool) {}
    virtual int GetScreenTimeout() const { return -1; }
    virtual void SetScreenTimeout(int) {}
    virtual bool GetIsFocused() const { return true; }
    virtual void SetIsFocused(bool) {}
    virtual bool GetCursorInsideWindow() const { return m_CursorInsideWindow; }
    // Stores it and lets the platform apply cursor visibility again.
    virtual void SetCursorInsideWindow(bool inside);
    virtual int GetWidth() const { return m_Width; }
    virtual int GetHeight() const { return m_Height; }
    virtual float GetDPI() const { return 0.0f; }
    virtual bool IsFullScreen() const { return m_IsFullscreen; }
    virtual bool IsStereoscopic() const { return false; }
    virtual bool IsMultiDisplayEnabled() const { return false; }
    virtual void RequestOrientation(ScreenOrientation orientation) { m_RequestedOrientation = orientation; }
    virtual ScreenOrientation GetScreenOrientation() const { return m_ScreenOrientation; }
    virtual void SetScreenOrientation(ScreenOrientation orientation) { m_ScreenOrientation = orientation; }
    virtual void SetupScreenManagerEditor(float width, float height);
    virtual void SetIsOrientationEnabled(EnabledOrientation orientations, bool enabled);

    // Asks for the resolution in use again, as pending requests leave it, so
    // that the platform rebuilds the rendering surface (new multisampling or sync).
    void RequestCurrentResolution();
    void RequestSetFullscreen(bool fullscreen) { m_FullscreenRequest = fullscreen ? 1 : 0; }
    bool HasFullscreenRequested() const { return m_FullscreenRequest == 1; }
    void SetIsFullScreenImmediate(bool fullscreen);
    // The index nearest in |width - w| + |height - h|, the earlier on ties; -1 for an empty list.
    static int FindClosestResolution(const std::vector<Resolution>& resolutions, int width, int height);
    // Called by the platform code after it switched resolution; null unregisters.
    void RegisterDidSwitchResolutions(void (*callback)()) { m_DidSwitchResolutions = callback; }
    void SetAllowCursorHide(bool allow);
    void SetAllowCursorLock(bool allow);
    bool GetAllowCursorHide() const { return m_AllowCursorHide; }
    bool GetAllowCursorLock() const { return m_AllowCursorLock; }
    EnabledOrientation GetEnabledOrientations() const { return m_EnabledOrientations; }
    ScreenOrientation GetRequestedOrientation() const { return m_RequestedOrientation; }
    bool HasBlitTexture() const { return m_BlitTexture != nullptr; }
    // Made on first use by the installed factory (null without one). It is
    // an object of the scene's registry: destroying all objects frees it.
    LowerResBlitTexture* GetBlitTexture();
    // Before presenting on devices that present through a blit: the blit
    // texture at the current size and its material's pass; null without them.
    const ChannelAssigns* SetBlitMaterial();

protected:
    int m_ResolutionWidthRequest = -1;
    int m_ResolutionHeightRequest = -1;
    int m_FullscreenRequest = -1; // -1 none, 0 windowed, 1 full screen
    int m_RefreshRateRequest = -1;
    void (*m_DidSwitchResolutions)() = nullptr;
    bool m_AllowCursorHide = true;
    bool m_AllowCursorLock = true;
    bool m_CursorInsideWindow = false;
    bool m_IsFullscreen = false;
    // Scripts read the size from any thread.
    std::atomic<int> m_Width{0};
    std::atomic<int> m_Height{0};
    EnabledOrientation m_EnabledOrientations = 0;
    ScreenOrientation m_ScreenOrientation = 1;
    ScreenOrientation m_RequestedOrientation = 0;
    LowerResBlitTexture* m_BlitTexture = nullptr;
};

// The platform's screen manager: the base, or what the window layer's factory makes.
void InitScreenManager();
// Makes the manager that InitScreenManager creates and owns; null makes the base.
typedef ScreenManager* (*ScreenManagerFactory)();
void SetScreenManagerFactory(ScreenManagerFactory factory);
void ReleaseScreenManager();
// Installs a manager made elsewhere (the window layer, tests); the caller keeps ownership.
void SetScreenManager(ScreenManager* manager);
ScreenManager& GetScreenManager();
ScreenManager* GetScreenManagerPtr();
