/*
 * Keeps one EGL surface for the player window and hands it to the contexts that draw into it.
 * SetPresentWindowEGL stores the window and builds the surface through CreateSurface;
 * GetSurfaceForContextEGL then tells what a context is to be made current with, and
 * SwapPresentWindowEGL presents. The window, surface, swap range and context list are unlocked
 * file-wide variables, so calls belong on the thread that owns the GL context. An old surface is
 * destroyed before its successor is made, both on a change of window and on a rebuild.
 */
#include "Runtime/GfxDevice/opengl/GLWindowSurfaceEGL.h"

#include "Runtime/GfxDevice/opengl/GLContextEGL.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <algorithm>
#include <vector>

namespace
{
// nativeWindow 0 means no window. The value outlives a failed RecreatePresentSurfaceEGL, so that
// call can be tried again, but SetPresentWindowEGL resets it when it fails.
GLPresentWindow gWindow;
EGLSurface gSurface = EGL_NO_SURFACE;
// What the surface's config allows (software X11 surfaces allow 1 only).
EGLint gMinSwapInterval = 1;
EGLint gMaxSwapInterval = 1;
// At most the retiring and the new main context of a mode change.
std::vector<void*> gWindowContexts;

// A config for the window's visual with the depth and stencil bits the
// engine's frames need; the first one that fits when none names the visual.
EGLConfig ChooseWindowConfig(EGLDisplay display, uint32_t visual)
{
    const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                 EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                                 EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE};
    EGLint count = 0;
    // The first call, without an array, only asks how many configs fit; the second fills the array
    // and may lower count, which then bounds the loop below.
    if (!eglChooseConfig(display, attributes, nullptr, 0, &count) || count <= 0)
        return nullptr;
    std::vector<EGLConfig> configs(static_cast<size_t>(count));
    if (!eglChooseConfig(display, attributes, configs.data(), count, &count) || count <= 0)
        return nullptr;
    for (EGLint i = 0; i < count; ++i)
    {
        EGLint id = 0;
        if (eglGetConfigAttrib(display, configs[i], EGL_NATIVE_VISUAL_ID, &id) && uint32_t(id) == visual)
            return configs[i];
    }
    return configs[0];
}

// Window contexts current on this thread let go of the surface first: EGL
// keeps a current surface alive, and the window may go right after.
void DestroySurface(EGLDisplay display)
{
    if (gSurface == EGL_NO_SURFACE)
        return;
    // Rebinding the context with no surface keeps it current for GL calls, which EGL accepts only
    // where contexts may be surfaceless.
    EGLContext current = eglGetCurrentContext();
    if (current != EGL_NO_CONTEXT && eglGetCurrentSurface(EGL_DRAW) == gSurface)
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, current);
    eglDestroySurface(display, gSurface);
    gSurface = EGL_NO_SURFACE;
}

// Expects gSurface to be empty, since it overwrites the handle: both callers run DestroySurface
// first. On failure gSurface stays EGL_NO_SURFACE.
bool CreateSurface(EGLDisplay display)
{
    EGLConfig config = ChooseWindowConfig(display, gWindow.nativeVisual);
    if (config == nullptr)
    {
        ErrorString("No EGL config can draw into the player window.");
        return false;
    }
    gSurface = eglCreateWindowSurface(display, config, static_cast<EGLNativeWindowType>(gWindow.nativeWindow), nullptr);
    if (gSurface == EGL_NO_SURFACE)
    {
        ErrorString(Format("No EGL surface on the player window (EGL error 0x%x).", eglGetError()).c_str());
        return false;
    }
    // A failed query or an inverted range falls back to exactly 1, because std::clamp in
    // SetPresentSwapIntervalEGL needs a minimum no greater than its maximum.
    if (!eglGetConfigAttrib(display, config, EGL_MIN_SWAP_INTERVAL, &gMinSwapInterval) ||
        !eglGetConfigAttrib(display, config, EGL_MAX_SWAP_INTERVAL, &gMaxSwapInterval) ||
        gMinSwapInterval > gMaxSwapInterval)
        gMinSwapInterval = gMaxSwapInterval = 1;
    // A window context already current takes the new surface at once.
    EGLContext current = eglGetCurrentContext();
    if (current != EGL_NO_CONTEXT && IsWindowContextEGL(current))
        eglMakeCurrent(display, gSurface, gSurface, current);
    return true;
}
} // namespace

bool SetPresentWindowEGL(const GLPresentWindow* window)
{
    EGLDisplay display = static_cast<EGLDisplay>(GetEGLDisplay());
    // Only the window handle is compared, and a surface must exist: after a failed rebuild the
    // same window goes on to a new attempt.
    if (window != nullptr && gSurface != EGL_NO_SURFACE && window->nativeWindow == gWindow.nativeWindow)
        return true;
    if (display != EGL_NO_DISPLAY)
        DestroySurface(display);
    gWindow = window != nullptr ? *window : GLPresentWindow();
    if (window == nullptr)
        return true;
    if (display == EGL_NO_DISPLAY || !IsWindowSystemDisplayEGL())
    {
        ErrorString("The player window cannot show frames: the OpenGL contexts are not on its window system.");
        gWindow = GLPresentWindow();
        return false;
    }
    if (!CreateSurface(display))
    {
        gWindow = GLPresentWindow();
        return false;
    }
    return true;
}

bool HasPresentWindowEGL()
{
    return gSurface != EGL_NO_SURFACE;
}

bool RecreatePresentSurfaceEGL()
{
    EGLDisplay display = static_cast<EGLDisplay>(GetEGLDisplay());
    if (gWindow.nativeWindow == 0 || display == EGL_NO_DISPLAY)
        return false;
    DestroySurface(display);
    return CreateSurface(display);
}

void AddWindowContextEGL(void* eglContext)
{
    if (eglContext != nullptr && !IsWindowContextEGL(eglContext))
        gWindowContexts.push_back(eglContext);
}

void RemoveWindowContextEGL(void* eglContext)
{
    gWindowContexts.erase(std::remove(gWindowContexts.begin(), gWindowContexts.end(), eglContext),
                          gWindowContexts.end());
}

bool IsWindowContextEGL(void* eglContext)
{
    return eglContext != nullptr &&
           std::find(gWindowContexts.begin(), gWindowContexts.end(), eglContext) != gWindowContexts.end();
}

void* GetSurfaceForContextEGL(void* eglContext)
{
    return IsWindowContextEGL(eglContext) ? gSurface : EGL_NO_SURFACE;
}

bool SwapPresentWindowEGL(const char** failure)
{
    if (gSurface == EGL_NO_SURFACE)
    {
        *failure = "the player window is gone";
        return false;
    }
    // eglSwapBuffers needs the surface bound to the current context, so this case is caught first
    // with a message of its own. The messages are string literals: the caller frees nothing, and
    // failure is left untouched on success.
    if (eglGetCurrentSurface(EGL_DRAW) != gSurface)
    {
        *failure = "the window's surface is not current";
        return false;
    }
    if (!eglSwapBuffers(static_cast<EGLDisplay>(GetEGLDisplay()), gSurface))
    {
        *failure = "eglSwapBuffers failed";
        return false;
    }
    return true;
}

int SetPresentSwapIntervalEGL(int interval)
{
    // With a range of 1 to 1, a request for 0 becomes 1, and 1 is returned. eglSwapInterval acts
    // on the surface bound to the current context, hence the check that it is the window's.
    interval = std::clamp(interval, int(gMinSwapInterval), int(gMaxSwapInterval));
    if (gSurface == EGL_NO_SURFACE || eglGetCurrentSurface(EGL_DRAW) != gSurface ||
        !eglSwapInterval(static_cast<EGLDisplay>(GetEGLDisplay()), interval))
        return -1;
    return interval;
}

void GetPresentSwapIntervalRangeEGL(int& minimum, int& maximum)
{
    minimum = int(gMinSwapInterval);
    maximum = int(gMaxSwapInterval);
}
