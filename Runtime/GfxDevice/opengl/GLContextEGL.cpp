/*
 * Creates, switches and destroys the EGL contexts that OpenGL draws with, all on one display that
 * GetEGLDisplay chooses on first use and remembers in file-level state. A window system's
 * connection has to be named before that first use; once its display is released, the choice
 * starts afresh. Contexts made after the master share its objects. A new context is made current
 * for a moment to set up its frame buffer or viewport, then the previous one is restored.
 */
#include "Runtime/GfxDevice/opengl/GLContextEGL.h"
#include "Runtime/GfxDevice/opengl/DriverShaderCache.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/GLWindowSurfaceEGL.h"
#include "Runtime/Utilities/LogAssert.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <algorithm>
#include <cstdlib>

bool g_ForceGLRefDevice = false;
int gMasterFramebufferSize = 64;

static EGLDisplay gDisplay = EGL_NO_DISPLAY;
// True once set-up has been attempted, even when it gave no display: a failure is remembered and
// not retried on every call.
static bool gDisplayTried = false;
static const char* gDisplayFailure = "";
static uint32_t gSelectedDisplay = 0;
// The window system's connection the contexts are to live on; null: surfaceless.
static GLWindowSystem gWindowSystem = kGLWindowSystemX11;
static void* gWindowSystemDisplay = nullptr;
static bool gOnWindowSystem = false;
// The device's swap-interval limit while its capabilities are not read yet.
static const int kMaxSwapIntervalGL = 4;

// eglGetError resets the code it returns, so callers read it once, straight after the failing
// call, and pass the value here. Codes outside the list share one generic text; the result is
// never null.
static const char* EGLErrorString(EGLint error)
{
    switch (error)
    {
        case EGL_SUCCESS: return "EGL_SUCCESS";
        case EGL_NOT_INITIALIZED: return "EGL_NOT_INITIALIZED";
        case EGL_BAD_ACCESS: return "EGL_BAD_ACCESS";
        case EGL_BAD_ALLOC: return "EGL_BAD_ALLOC";
        case EGL_BAD_ATTRIBUTE: return "EGL_BAD_ATTRIBUTE";
        case EGL_BAD_CONFIG: return "EGL_BAD_CONFIG";
        case EGL_BAD_CONTEXT: return "EGL_BAD_CONTEXT";
        case EGL_BAD_DISPLAY: return "EGL_BAD_DISPLAY";
        case EGL_BAD_MATCH: return "EGL_BAD_MATCH";
        case EGL_BAD_PARAMETER: return "EGL_BAD_PARAMETER";
        default: return "EGL error";
    }
}

bool SetWindowSystemDisplayEGL(GLWindowSystem system, void* nativeDisplay)
{
    if (gDisplayTried || nativeDisplay == nullptr)
        return false;
    gWindowSystem = system;
    gWindowSystemDisplay = nativeDisplay;
    return true;
}

bool IsWindowSystemDisplayEGL()
{
    return gOnWindowSystem;
}

static EGLDisplay InitializeDisplay(PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay, EGLenum platform,
                                    void* nativeDisplay)
{
    EGLDisplay display = getPlatformDisplay(platform, nativeDisplay, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
        return EGL_NO_DISPLAY;
    // EGL starts out bound to OpenGL ES, and eglCreateContext makes a context of the bound API, so
    // desktop OpenGL has to be bound first. The binding belongs to the calling thread.
    if (!eglBindAPI(EGL_OPENGL_API))
    {
        eglTerminate(display);
        return EGL_NO_DISPLAY;
    }
    return display;
}

void* GetEGLDisplay()
{
    if (gDisplayTried)
        return gDisplay;
    gDisplayTried = true;
    // The software rasteriser, asked for explicitly; must precede display set-up.
    if (g_ForceGLRefDevice)
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    // Before the driver starts: its cache on a full disk faults in the first shader compile.
    TurnOffUnusableDriverShaderCache();
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr)
    {
        gDisplayFailure = "eglGetPlatformDisplayEXT is not available";
        return gDisplay;
    }
    if (gWindowSystemDisplay != nullptr)
    {
        const EGLenum platform =
            gWindowSystem == kGLWindowSystemWayland ? EGL_PLATFORM_WAYLAND_EXT : EGL_PLATFORM_X11_EXT;
        gDisplay = InitializeDisplay(getPlatformDisplay, platform, gWindowSystemDisplay);
        // Records which platform won: ReleaseWindowSystemDisplayEGL ends the display only when
        // this is true. On failure the surfaceless platform is tried next, and gDisplayFailure
        // stays empty if that succeeds.
        gOnWindowSystem = gDisplay != EGL_NO_DISPLAY;
        if (gOnWindowSystem)
            return gDisplay;
        printf_console("No EGL display on the window system's connection: the window cannot show frames.\n");
    }
    gDisplay = InitializeDisplay(getPlatformDisplay, EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY);
    if (gDisplay == EGL_NO_DISPLAY)
        gDisplayFailure = "no EGL display on the surfaceless platform with the desktop OpenGL API";
    return gDisplay;
}

bool ReleaseWindowSystemDisplayEGL()
{
    if (!gOnWindowSystem)
    {
        // Named but never used, or the surfaceless display: only the name goes.
        if (!gDisplayTried)
            gWindowSystemDisplay = nullptr;
        return true;
    }
    // Contexts belong to the display, so ending it under a live master would leave the master's
    // record with a handle that no longer works.
    if (IsMasterGraphicsContextValid())
    {
        ErrorString("The window system's connection cannot close while the OpenGL contexts exist.");
        return false;
    }
    // Order matters: the window is dropped while the display still exists, then the current
    // context is released, because eglTerminate only marks a context or surface for deletion while
    // it is current. The state then returns to its starting values so that the next GetEGLDisplay
    // call chooses again.
    SetPresentWindowEGL(nullptr);
    eglMakeCurrent(gDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglTerminate(gDisplay);
    gDisplay = EGL_NO_DISPLAY;
    gDisplayTried = false;
    gDisplayFailure = "";
    gOnWindowSystem = false;
    gWindowSystemDisplay = nullptr;
    return true;
}

const char* GetEGLDisplayFailure()
{
    return gDisplayFailure;
}

// The surface is looked up from the context and serves for both drawing and reading. Callers pass
// null to release the current context, for instance when the previous one they restore was null.
bool MakeContextCurrentEGL(void* eglContext)
{
    EGLDisplay display = GetEGLDisplay();
    if (display == EGL_NO_DISPLAY)
        return false;
    EGLSurface surface = static_cast<EGLSurface>(GetSurfaceForContextEGL(eglContext));
    if (!eglMakeCurrent(display, surface, surface, static_cast<EGLContext>(eglContext)))
    {
        printf_console("GLContext: eglMakeCurrent() failed: %s\n", EGLErrorString(eglGetError()));
        return false;
    }
    return true;
}

void* GetCurrentContextEGL()
{
    return eglGetCurrentContext();
}

// The null attribute list leaves version and profile to the driver's defaults. A share context has
// to belong to the same display.
static void* CreateContextEGL(void* shareContext)
{
    EGLDisplay display = GetEGLDisplay();
    if (display == EGL_NO_DISPLAY)
    {
        ErrorString("Unable to create OpenGL context format.");
        printf_console("%s\n", GetEGLDisplayFailure());
        return nullptr;
    }
    // Surfaceless contexts need no config (EGL_KHR_no_config_context).
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR,
                                          shareContext ? static_cast<EGLContext>(shareContext) : EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT)
    {
        ErrorString("Unable to create OpenGL context.");
        printf_console("%s\n", EGLErrorString(eglGetError()));
        return nullptr;
    }
    return context;
}

// Makes the frame buffer the context draws into; the context must be current.
static bool CreateContextFramebuffer(GraphicsContextGL& ctx, int width, int height, bool color16,
                                     DepthBufferFormat depthFormat)
{
    // The pointers are filled on first use, when a context is current. The second test catches a
    // lookup that still found nothing, along with sizes that cannot be allocated, and returns
    // before ctx is touched.
    if (TOVIXGL_glGenFramebuffersEXT == nullptr)
        InitGLExtensions();
    if (TOVIXGL_glGenFramebuffersEXT == nullptr || width <= 0 || height <= 0)
        return false;
    ctx.width = width;
    ctx.height = height;
    // With no depth format only one name is generated and names[1] stays 0, which from here on
    // means no depth buffer.
    GLuint names[2] = {0, 0};
    TOVIXGL_glGenRenderbuffersEXT(depthFormat != kDepthFormatNone ? 2 : 1, names);
    ctx.colorBuffer = names[0];
    ctx.depthBuffer = names[1];
    TOVIXGL_glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, ctx.colorBuffer);
    TOVIXGL_glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, color16 ? GL_RGB565 : GL_RGBA8, width, height);
    if (ctx.depthBuffer != 0)
    {
        TOVIXGL_glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, ctx.depthBuffer);
        // kDepthFormat24 gets one packed buffer, attached below as both depth and stencil; other
        // depth formats get 16 bits and no stencil.
        TOVIXGL_glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT,
                                         depthFormat == kDepthFormat24 ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT16,
                                         width, height);
    }
    TOVIXGL_glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    GLuint fbo = 0;
    TOVIXGL_glGenFramebuffersEXT(1, &fbo);
    ctx.framebuffer = fbo;
    TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
    TOVIXGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT,
                                         ctx.colorBuffer);
    if (ctx.depthBuffer != 0)
    {
        TOVIXGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                             ctx.depthBuffer);
        if (depthFormat == kDepthFormat24)
            TOVIXGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                                 ctx.depthBuffer);
    }
    glViewport(0, 0, width, height);
    // The new frame buffer stays bound in this context. If it is incomplete, its names remain in
    // ctx, so DeleteContextFramebuffer still frees them.
    return TOVIXGL_glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
}

// Frame buffers are not shared between contexts: delete them in their own.
static void DeleteContextFramebuffer(GraphicsContextGL& ctx)
{
    if (ctx.framebuffer == 0 && ctx.colorBuffer == 0)
        return;
    if (TOVIXGL_glDeleteFramebuffersEXT != nullptr)
    {
        TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        TOVIXGL_glDeleteFramebuffersEXT(1, &ctx.framebuffer);
        GLuint names[2] = {ctx.colorBuffer, ctx.depthBuffer};
        TOVIXGL_glDeleteRenderbuffersEXT(ctx.depthBuffer ? 2 : 1, names);
    }
    ctx.framebuffer = ctx.colorBuffer = ctx.depthBuffer = 0;
}

GraphicsContextGL MakeNewContextGL(int width, int height, int fullscreen, bool doubleBuffer, bool pbuffer,
                                   bool color16, DepthBufferFormat depthFormat, int* antiAlias, bool ignored)
{
    (void)fullscreen;
    (void)doubleBuffer;
    (void)pbuffer;
    (void)ignored;
    // Context buffers are single-sampled and say so (0 samples); the player's
    // screen multisamples in its own off-screen frame buffer, resolved at present.
    if (antiAlias != nullptr)
        *antiAlias = 0;
    // 16-bit colour overrides the requested depth format, kDepthFormatNone included, so a frame
    // buffer made below then has 16-bit depth and no stencil.
    if (color16)
        depthFormat = kDepthFormat16;

    GraphicsContextGL result;
    GraphicsContextHandle master = GetMasterGraphicsContext();
    void* share = master.IsValid() ? GetGraphicsContextGL(master)->context : nullptr;
    result.context = CreateContextEGL(share);
    if (result.context == nullptr)
        return result;

    // With a window to show frames in, the context draws into the window's own
    // buffers and presents with a swap; otherwise into a frame buffer of its own.
    result.presentsToWindow = HasPresentWindowEGL();
    // Registered before activation, because the surface is looked up by context at the moment it
    // is made current.
    if (result.presentsToWindow)
        AddWindowContextEGL(result.context);
    void* previous = GetCurrentContextEGL();
    ActivateGraphicsContextGL(result, kActivateSkipInvalidateState | kActivateSkipUnbindObjects);
    if (result.presentsToWindow)
    {
        result.width = width;
        result.height = height;
        glViewport(0, 0, width, height);
    }
    else if (!CreateContextFramebuffer(result, width, height, color16, depthFormat))
        ErrorString("Unable to create the OpenGL context's frame buffer.");
    // Creation gives the caller's context back, null included. A frame buffer failure above is
    // only logged: the returned record still holds its context.
    MakeContextCurrentEGL(previous);
    return result;
}

GraphicsContextHandle MakeNewContext(int width, int height, int fullscreen, bool doubleBuffer, bool pbuffer,
                                     DepthBufferFormat depthFormat, int* antiAlias, bool ignored)
{
    GraphicsContextGL ctx =
        MakeNewContextGL(width, height, fullscreen, doubleBuffer, pbuffer, false, depthFormat, antiAlias, ignored);
    if (ctx.context == nullptr)
        return GraphicsContextHandle();
    return GraphicsContextHandle(new GraphicsContextGL(ctx));
}

// The master shares with no earlier context and gets a frame buffer of its own, 64 × 64 by
// default, without being registered for the window. If no context can be made, no master is
// stored.
void MakeMasterGLContext()
{
    GraphicsContextGL ctx;
    ctx.context = CreateContextEGL(nullptr);
    if (ctx.context == nullptr)
        return;
    void* previous = GetCurrentContextEGL();
    MakeContextCurrentEGL(ctx.context);
    if (!CreateContextFramebuffer(ctx, gMasterFramebufferSize, gMasterFramebufferSize, false, kDepthFormat24))
        ErrorString("Unable to create the OpenGL context's frame buffer.");
    MakeContextCurrentEGL(previous);
    AssignMasterGraphicsContextGL(new GraphicsContextGL(ctx));
}

void SetSyncToVBL(GraphicsContextHandle context, int syncCount)
{
    if (!context.IsValid())
        return;
    GraphicsContextGL& ctx = *GetGraphicsContextGL(context);
    const int deviceMaximum = gGraphicsCaps.maxSwapInterval > 0 ? gGraphicsCaps.maxSwapInterval : kMaxSwapIntervalGL;
    // With a device maximum of 2, a count of 3 becomes 2 and -1 becomes 0; with the maximum not
    // yet read (0), 7 becomes 4.
    ctx.swapInterval = std::clamp(syncCount, 0, deviceMaximum);
    // A context with a frame buffer of its own has no swap: nothing waits for the display.
    if (!ctx.presentsToWindow)
        return;
    // eglSwapInterval acts on the current context's surface, so this context is made current for
    // the call. A result of 0 or more replaces the clamped interval; a negative one leaves it in
    // the record.
    void* previous = GetCurrentContextEGL();
    if (MakeContextCurrentEGL(ctx.context))
    {
        const int set = SetPresentSwapIntervalEGL(ctx.swapInterval);
        if (set < 0)
            printf_console("eglSwapInterval failed: %s\n", EGLErrorString(eglGetError()));
        else
            ctx.swapInterval = set;
    }
    MakeContextCurrentEGL(previous);
}

void SetDisplayID(uint32_t displayID)
{
    gSelectedDisplay = displayID;
}

uint32_t GetSelectedDisplayID()
{
    return gSelectedDisplay;
}

void SetGraphicsBatchMode(bool batchMode)
{
    (void)batchMode;
}

bool DestroyContextEGL(GraphicsContextGL& context)
{
    if (context.context == nullptr)
        return true;
    void* previous = GetCurrentContextEGL();
    if (MakeContextCurrentEGL(context.context))
    {
        DeleteContextFramebuffer(context);
        // If the context being destroyed was the current one, nothing is made current in its
        // place: EGL puts off destroying a context that is still current.
        MakeContextCurrentEGL(previous == context.context ? nullptr : previous);
    }
    RemoveWindowContextEGL(context.context);
    if (!eglDestroyContext(static_cast<EGLDisplay>(GetEGLDisplay()), static_cast<EGLContext>(context.context)))
    {
        printf_console("eglDestroyContext failed: %s!\n", EGLErrorString(eglGetError()));
        return false;
    }
    context.context = nullptr;
    return true;
}

void CleanupMasterContextEGL(GraphicsContextGL* context)
{
    if (context == nullptr || context->context == nullptr)
        return;
    if (GetCurrentContextEGL() != nullptr)
        glFlush();
    // Released first, so DestroyContextEGL finds no previous context to restore and leaves none
    // current.
    MakeContextCurrentEGL(nullptr);
    DestroyContextEGL(*context);
}
