#pragma once
// The standalone player's screen: one SDL window that shows the rendered
// frames windowed, as a full-screen window at the desktop's size, or in
// exclusive full screen on a display switched to the requested mode
// ("macFullscreenMode" 0). A full-screen window at another size renders into
// an off-screen frame buffer of the requested size that is stretched over the
// display when the frame is presented.
//
// The engine's OpenGL contexts live on the EGL display of the window's X11
// connection: each mode's main context draws into the window's own buffers
// and presents with a swap, so frames never leave the GPU. Main thread only.

#include "PlatformDependent/LinuxPlayer/Window/ScreenManagerLinux.h"

#include <cstdint>
#include <vector>

struct SDL_Window;
struct SDL_WindowEvent;

// Set from the command line ("popupwindow"): the window gets no title bar.
extern bool g_PopUpWindow;

class ScreenManagerLinuxStandalone : public ScreenManagerLinux
{
public:
    explicit ScreenManagerLinuxStandalone(DisplayModeSource* source = nullptr);
    ~ScreenManagerLinuxStandalone() override;

    bool SetResolutionImmediate(int width, int height, bool fullscreen, int preferredRefreshRate) override;
    void SetLockCursor(bool lock) override;
    // Limited to the desktop when full screen does not switch the display mode.
    std::vector<Resolution> GetResolutions(int preferredRefreshRate, bool limitToDesktop) override;
    void ReleaseMode() override;

    // Creates the window when there is none and brings it to the requested state.
    void CreateAndShowWindow(int width, int height, bool fullscreen);
    void ReleaseWindow();
    // The off-screen frame buffer of a down-scaled or multisampled screen.
    void SetupDownscaledFullscreenFBO(int width, int height);
    // Whether the quality level's anti-aliasing needs the multisampled one.
    bool WantsMultisampledScreen(int width, int height) const;
    // Stretches an off-screen frame over the drawable; nothing without one.
    void PreBlit();

    // The window's delegate: close asks to quit, a resize by the user re-runs the mode change.
    void HandleWindowEvent(const SDL_WindowEvent& event);
    // "Do you really want to quit?": true for Quit. The default asks in a message box.
    typedef bool (*QuitConfirmation)(SDL_Window* window);
    static void SetQuitConfirmation(QuitConfirmation confirm);

    // Mouse positions are scaled by (render size ÷ window size) in a full-screen window.
    void GetMouseScale(float& x, float& y) const;
    // The top left of the window's content area in global display pixels.
    void GetMouseOrigin(float& x, float& y) const;

    bool MustSwitchResolutionForFullscreenMode() const;
    bool AllowResizeableWindow() const;
    SDL_Window* GetWindow() const { return m_Window; }
    // 0 when there is no window.
    uint32_t GetWindowID() const;
    // The frame buffer the engine renders the screen into: the off-screen one, or 0 for the drawable.
    uint32_t GetDefaultFramebuffer() const { return m_DefaultFBO; }
    bool HasDownscaledFramebuffer() const { return m_FullscreenFBO != 0; }
    int GetDownscaledSamples() const { return m_Samples; }

protected:
    bool EnterFullscreenDisplayMode(const DisplayModeInfo& mode) override;

private:
    void BindDrawable();
    void DeleteDownscaledFramebuffers();
    void PublishDefaultFramebuffer(uint32_t framebuffer);

    SDL_Window* m_Window = nullptr;
    uint32_t m_FullscreenFBO = 0;          // colour texture attached
    uint32_t m_FullscreenColorTexture = 0;
    uint32_t m_MultisampledColorRB = 0;
    uint32_t m_MultisampledFBO = 0;
    uint32_t m_DepthStencilRB = 0;
    uint32_t m_DefaultFBO = 0;
    int m_Samples = 0;
};
