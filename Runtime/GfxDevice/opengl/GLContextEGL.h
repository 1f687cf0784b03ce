#pragma once
// Platform side of the OpenGL contexts on Linux: EGL contexts, without
// configs, all on one display. With a window system (the platform layer names
// its connection before the first context) that is the connection's own EGL
// display, and contexts made while the player has a window draw into the
// window and present with a swap (GLWindowSurfaceEGL.h). Otherwise (batch
// mode, tests) it is Mesa's surfaceless platform. A context without a window
// draws into a frame buffer object of its own (made when the context is
// created, bound while it is current); presenting flushes it.
#include <cstdint>

#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h" // DepthBufferFormat
#include "Runtime/GfxDevice/opengl/GLContext.h"

// Set at start-up when the command line has "force-gl-ref": Mesa's software
// rasteriser is then asked for explicitly.
extern bool g_ForceGLRefDevice;

enum GLWindowSystem
{
    kGLWindowSystemX11,    // nativeDisplay: the X11 Display*
    kGLWindowSystemWayland // nativeDisplay: the wl_display*
};
// The window system's connection that the contexts are to live on. The caller
// keeps it open until ReleaseWindowSystemDisplayEGL. False (nothing changes)
// once the display has been chosen.
bool SetWindowSystemDisplayEGL(GLWindowSystem system, void* nativeDisplay);
// True when the display is the window system's (not the surfaceless one).
bool IsWindowSystemDisplayEGL();
// Lets go of the window system's connection so that it may close: ends the
// display when it is the connection's (the next context chooses again).
// Refused (false, logged) while the master context exists on it.
bool ReleaseWindowSystemDisplayEGL();

// The process's EGL display, initialised on first use: the window system's
// when one was named and EGL opens it, else the surfaceless one. Null when
// none can be had (no driver): contexts then cannot be made.
void* GetEGLDisplay();
// Why GetEGLDisplay gave null; empty while it did not fail.
const char* GetEGLDisplayFailure();

// A new context sharing with the master, with a width × height frame buffer.
// The context is null on failure. antiAlias is read and written: -1 asks for
// the quality level's value; it comes back as the sample count used.
GraphicsContextGL MakeNewContextGL(int width, int height, int fullscreen, bool doubleBuffer, bool pbuffer,
                                   bool color16, DepthBufferFormat depthFormat, int* antiAlias, bool ignored);
// The screen managers' form: 32-bit colour; the null handle on failure.
GraphicsContextHandle MakeNewContext(int width, int height, int fullscreen, bool doubleBuffer, bool pbuffer,
                                     DepthBufferFormat depthFormat, int* antiAlias, bool ignored);
// Creates the master context (no share context) and stores it as the master.
void MakeMasterGLContext();
// The swap interval: the sync count, at most the device's maximum (the
// window's surface may allow less); kept in the record. Only window contexts
// wait for the display.
void SetSyncToVBL(GraphicsContextHandle context, int syncCount);
void SetDisplayID(uint32_t displayID);
uint32_t GetSelectedDisplayID();
void SetGraphicsBatchMode(bool batchMode);
// Flushes, clears the current context and destroys the record's context.
void CleanupMasterContextEGL(GraphicsContextGL* context);

// Low-level pieces the bookkeeping uses. A window context is made current with
// the window's surface, any other without one.
bool MakeContextCurrentEGL(void* eglContext);
void* GetCurrentContextEGL();
bool DestroyContextEGL(GraphicsContextGL& context);

// Side of the frame buffers of master contexts made from now on.
extern int gMasterFramebufferSize;
