#pragma once
// The window that frames are shown in, for contexts on a window system's EGL
// display (SetWindowSystemDisplayEGL). EGL allows one surface per native
// window, so the surface belongs to the window, not to a context: the main
// context of each mode draws into it, and so does the next one while the old
// one is retired. Contexts made while a window is set are window contexts:
// they draw into its default frame buffer and present with a swap.
//
// Thread warning: like every context operation, on the thread that owns the
// GL context.
#include <cstdint>

struct GLPresentWindow
{
    uintptr_t nativeWindow = 0; // the X11 Window
    uint32_t nativeVisual = 0;  // its visual ID: the surface's config must match it
};

// Makes the window's surface (the one already made when it is the same
// window); null lets the surface go, before the window itself goes: window
// contexts are then current without a surface and their presents fail until
// there is a window again. False when no surface can be made (no window
// system display, or EGL refuses the window); the window then shows nothing.
bool SetPresentWindowEGL(const GLPresentWindow* window);
bool HasPresentWindowEGL();
// Makes the surface again on the window last set, after a failed swap; false
// when there is no window or EGL still refuses it.
bool RecreatePresentSurfaceEGL();

// Window contexts: made current with the window's surface when there is one.
void AddWindowContextEGL(void* eglContext);
void RemoveWindowContextEGL(void* eglContext);
bool IsWindowContextEGL(void* eglContext);
// The surface a context is made current with: null for all but window contexts.
void* GetSurfaceForContextEGL(void* eglContext);

// Shows the window context's frame; the context must be current. False when
// there is no surface or the swap fails (the message says why).
bool SwapPresentWindowEGL(const char** failure);
// The swap interval of the window's surface, within what its config allows;
// the current context must be a window context. Gives the interval set, -1
// when none could be.
int SetPresentSwapIntervalEGL(int interval);
// What the window surface's config allows (1 and 1 before there is one).
void GetPresentSwapIntervalRangeEGL(int& minimum, int& maximum);
