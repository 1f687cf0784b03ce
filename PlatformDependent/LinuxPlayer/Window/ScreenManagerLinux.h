#pragma once
// The Linux layer of the screen manager: the display modes the player may use,
// switching to one for full screen, releasing it, telling the engine about a
// new screen size, cursor visibility and locking, and the display's pixel
// density. The standalone player's window manager derives from it and owns
// the window that full-screen modes are set on. Main thread only.

#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"

#include <cstdint>
#include <vector>

class DisplayModeSource;
struct DisplayModeInfo;

class ScreenManagerLinux : public ScreenManager
{
public:
    // The source must outlive the manager; null takes SDL's.
    explicit ScreenManagerLinux(DisplayModeSource* source = nullptr);
    ~ScreenManagerLinux() override;

    Resolution GetCurrentResolution() const override;
    bool GetShowCursor() const override { return m_ShowCursor; }
    void SetShowCursor(bool show) override;
    bool GetLockCursor() const override { return m_LockCursor; }
    void SetLockCursor(bool lock) override;
    float GetDPI() const override;
    // Each size once, sorted by width then height; the player ends with
    // "Display is invalid" when the display has no mode list.
    std::vector<Resolution> GetResolutions(int preferredRefreshRate, bool limitToDesktop) override;
    virtual void ReleaseMode() {}

    // The display in use; 0 is the main display.
    unsigned GetDisplayID() const { return m_DisplayID; }
    void SetDisplayID(unsigned display) { m_DisplayID = display; }

    // Sets the exactly matching listed mode (last listed wins); false when none matches.
    bool SetFullscreenMode(GraphicsContextHandle context, int width, int height, int refreshRate);
    // Tries the closest listed modes in turn; width and height come back as the mode set.
    bool SetFullscreenResolutionRobustly(int& width, int& height, int preferredRefreshRate, bool limitToDesktop,
                                         GraphicsContextHandle context);
    void WillChangeMode() {}
    // Makes the context the engine's main one and publishes the new size.
    void DidChangeScreenMode(int width, int height, bool fullscreen, GraphicsContextHandle context);
    // A fixed 640 × 480 windowed state without a display.
    bool SwitchToBatchmode();

    // Adds r to the list unless a resolution of its size is there; an entry of
    // that size takes the preferred rate when r has it (preferred non-zero), or
    // r's rate when that is higher (preferred zero).
    static void AddOrReplaceResolution(std::vector<Resolution>& list, const Resolution& r, int preferredRefreshRate);

    // The desktop mode at start.
    int GetDesktopWidth() const { return m_DesktopWidth; }
    int GetDesktopHeight() const { return m_DesktopHeight; }

protected:
    // Puts the player's window into exclusive full screen in that mode; the
    // base has no window and fails.
    virtual bool EnterFullscreenDisplayMode(const DisplayModeInfo& mode) { return false; }
    // Where a locked cursor is held, in global display pixels.
    void SetLockPoint(int x, int y) { m_LockPointX = x; m_LockPointY = y; }
    DisplayModeSource& GetModeSource() const { return *m_ModeSource; }
    bool GetDisplayBounds(int& x, int& y, int& width, int& height) const;

private:
    DisplayModeSource* m_ModeSource;
    unsigned m_DisplayID = 0;
    bool m_ShowCursor = true;
    bool m_LockCursor = false;
    bool m_SystemCursorVisible = true;
    int m_DesktopWidth = 0, m_DesktopHeight = 0, m_DesktopRefreshRate = 0;
    int m_LockPointX = 0, m_LockPointY = 0;
};
