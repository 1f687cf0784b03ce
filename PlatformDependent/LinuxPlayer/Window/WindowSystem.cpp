#include "PlatformDependent/LinuxPlayer/Window/WindowSystem.h"

#include "Runtime/GfxDevice/opengl/GLContextEGL.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <cstdlib>

namespace
{
bool gTried = false;
bool gInitialized = false;
std::string gFailure;

// The engine's contexts are to live on SDL's own X11 connection, so that they
// can draw into the player's windows. SDL hands the connection out only with
// a window: a hidden one is made for the asking.
void NameConnectionForContexts()
{
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
    if (probe == nullptr)
        return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(probe, &info) && info.subsystem == SDL_SYSWM_X11)
        SetWindowSystemDisplayEGL(kGLWindowSystemX11, info.info.x11.display);
    SDL_DestroyWindow(probe);
}
} // namespace

bool InitializeWindowSystem()
{
    if (gTried)
        return gInitialized;
    gTried = true;
    const char* display = getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0')
    {
        gFailure = "there is no display (DISPLAY is not set)";
        return false;
    }
    // The process entry handles SIGINT and SIGTERM itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // Window surfaces (the configuration dialog's) stay plain X11 images: SDL's
    // GL-backed surface would make a GLX context current over the engine's EGL one.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A player that loses focus in full screen keeps its window.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        gFailure = std::string("the display '") + display + "' could not be opened (" + SDL_GetError() + ")";
        return false;
    }
    NameConnectionForContexts();
    gInitialized = true;
    gFailure.clear();
    return true;
}

bool IsWindowSystemInitialized()
{
    return gInitialized;
}

std::string GetWindowSystemFailure()
{
    return gFailure;
}

void ShutdownWindowSystem()
{
    // The connection stays while the engine's contexts still live on it.
    if (gInitialized && !ReleaseWindowSystemDisplayEGL())
        return;
    if (gInitialized)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    gInitialized = false;
    gTried = false;
}

bool IsAltKeyHeld()
{
    if (!gInitialized)
        return false;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    Window root, child;
    int rootX, rootY, x, y;
    unsigned int mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask);
    XCloseDisplay(display);
    return (mask & Mod1Mask) != 0;
}
