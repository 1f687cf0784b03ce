#pragma once
// Platform side of the OpenGL contexts on Linux: EGL contexts on Mesa's
// surfaceless platform. A surfaceless context has no window buffer, so each
// context draws into a frame buffer object of its own (made when the context
// is created, bound while it is current); presenting flushes it.
// Windows get SDL GL contexts elsewhere; this layer serves batch mode and tests.
#include <cstdint>

#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h" // DepthBufferFormat
#include "Runtime/GfxDevice/opengl/GLContext.h"

// Set at start-up when the command line has "force-gl-ref": Mesa's software
// rasteriser is then asked for explicitly.
extern bool g_ForceGLRefDevice;

// The process's EGL display, initialised on first use; null when none can be
// had (no driver): contexts then cannot be made.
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
void SetSyncToVBL(GraphicsContextHandle context, int syncCount);
void SetDisplayID(uint32_t displayID);
uint32_t GetSelectedDisplayID();
void SetGraphicsBatchMode(bool batchMode);
// Flushes, clears the current context and destroys the record's context.
void CleanupMasterContextEGL(GraphicsContextGL* context);

// Low-level pieces the bookkeeping uses.
bool MakeContextCurrentEGL(void* eglContext);
void* GetCurrentContextEGL();
bool DestroyContextEGL(GraphicsContextGL& context);

// Side of the frame buffers of master contexts made from now on.
extern int gMasterFramebufferSize;
