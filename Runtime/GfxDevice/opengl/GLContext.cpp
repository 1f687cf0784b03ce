/*
 * Keeps the master and main context handles and carries out switching, presenting and destroying
 * contexts on top of the EGL layer. The graphics device is reached through copied hooks, so the
 * same paths run with or without one. Operations that may run off the device's owning thread
 * borrow ownership for their duration. Presenting allows one frame in flight per context and
 * records a failed swap in a flag, which stays set until a later swap or a restore succeeds.
 * Teardown makes a context current before deleting its sync objects, and the main handle falls
 * back to the master.
 */
#include "Runtime/GfxDevice/opengl/GLContext.h"

#include "Runtime/GfxDevice/opengl/GLContextEGL.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/GLWindowSurfaceEGL.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <GL/glu.h>
#include <atomic>
#include <cstdio>

// The main handle may name the same record as the master, so teardown compares the two before
// deleting anything.
static GraphicsContextHandle gMasterGraphicsContext;
static GraphicsContextHandle gMainGraphicsContext;
static GLContextDeviceHooks gHooks;
static bool gHasDevice = false;
static GLPresentHooks gPresentHooks;
// Written where frames are presented (the render thread), read by the main
// thread's device check.
static std::atomic<bool> gPresentLost{false};

void SetGLContextDeviceHooks(const GLContextDeviceHooks* hooks)
{
    gHasDevice = hooks != nullptr;
    gHooks = hooks ? *hooks : GLContextDeviceHooks();
}

// Calls not on the owning thread hand the GL context over for their duration.
namespace
{
// Remembers whether this scope did the acquiring, so the destructor gives back just what it took.
// A nested scope, as when DestroyMainContextGL calls DestroyContextGL, acquires nothing if the
// hook already reports this thread as owner.
struct ScopedThreadOwnership
{
    bool taken = false;
    ScopedThreadOwnership()
    {
        if (gHasDevice && gHooks.isRealDeviceThreadOwner && !gHooks.isRealDeviceThreadOwner() &&
            gHooks.acquireThreadOwnership)
        {
            gHooks.acquireThreadOwnership();
            taken = true;
        }
    }
    ~ScopedThreadOwnership()
    {
        if (taken && gHooks.releaseThreadOwnership)
            gHooks.releaseThreadOwnership();
    }
};
} // namespace

void AssignMasterGraphicsContextGL(GraphicsContextGL* context)
{
    gMasterGraphicsContext = GraphicsContextHandle(context);
}

// The result must still be checked, as creation can fail. Code that must not create a master uses
// IsMasterGraphicsContextValid or the global instead.
GraphicsContextHandle GetMasterGraphicsContext()
{
    if (!gMasterGraphicsContext.IsValid())
        MakeMasterGLContext();
    return gMasterGraphicsContext;
}

bool IsMasterGraphicsContextValid()
{
    return gMasterGraphicsContext.IsValid();
}

GraphicsContextHandle GetMainGraphicsContext()
{
    return gMainGraphicsContext;
}

void SetMainGraphicsContext(GraphicsContextHandle context)
{
    gMainGraphicsContext = context;
}

bool ActivateGraphicsContextGL(const GraphicsContextGL& context, int flags)
{
    // Objects are unbound twice, once in the context being left and once in the one being entered,
    // because bindings belong to each context.
    const bool unbind = !(flags & kActivateSkipUnbindObjects) && gHasDevice && gHooks.unbindObjects;
    if (unbind)
        gHooks.unbindObjects();
    // GL calls need a current context, so with none there is nothing to flush.
    if (!(flags & kActivateSkipFlush) && GetCurrentContextEGL() != nullptr)
        glFlush();
    MakeContextCurrentEGL(context.context);
    if (unbind)
        gHooks.unbindObjects();
    // The device's cached state describes the previous context. Keeping it would let the device
    // skip state changes that the new context still needs.
    if (!(flags & kActivateSkipInvalidateState) && gHasDevice && gHooks.invalidateState)
        gHooks.invalidateState();
    return true;
}

bool ActivateGraphicsContext(GraphicsContextHandle context, bool skipDeviceNotification, int flags)
{
    const bool mainThread = Thread::CurrentThreadIsMainThread();
    const bool ownership = mainThread && gHasDevice && gHooks.acquireThreadOwnership && gHooks.releaseThreadOwnership;
    if (ownership)
        gHooks.acquireThreadOwnership();
    const bool queries = gHasDevice && gHooks.timerQueriesIsActive && gHooks.timerQueriesIsActive();
    // Running queries are ended in the old context and begun again in the new one, since an active
    // query cannot carry on across a switch.
    if (queries && gHooks.endTimerQueries)
        gHooks.endTimerQueries();
    // An invalid handle activates this all-zero record, whose null context means no context.
    static const GraphicsContextGL kNone;
    ActivateGraphicsContextGL(context.IsValid() ? *GetGraphicsContextGL(context) : kNone, flags);
    if (queries && gHooks.beginTimerQueries)
        gHooks.beginTimerQueries();
    if (ownership)
        gHooks.releaseThreadOwnership();
    // Sent after ownership is given back, and from the main thread alone.
    if (!skipDeviceNotification && mainThread && gHasDevice && gHooks.setActiveContext)
        gHooks.setActiveContext(context);
    return true;
}

bool ActivateMasterContextGL()
{
    GraphicsContextHandle master = GetMasterGraphicsContext();
    if (!master.IsValid())
    {
        ErrorString("!ctx.IsValid()");
        return false;
    }
    return ActivateGraphicsContextGL(*GetGraphicsContextGL(master), 0);
}

bool ActivateMainContextGL()
{
    if (!gMainGraphicsContext.IsValid())
        return false;
    return ActivateGraphicsContextGL(*GetGraphicsContextGL(gMainGraphicsContext), 0);
}

void SetGLPresentHooks(const GLPresentHooks* hooks)
{
    gPresentHooks = hooks ? *hooks : GLPresentHooks();
}

void PresentContextGL(GraphicsContextHandle context)
{
    ScopedThreadOwnership ownership;
    if (!context.IsValid())
        return;
    // The hook below may bind other frame buffers, so the caller's binding is saved here and put
    // back at the end.
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
    if (gPresentHooks.beforeFlush != nullptr)
        gPresentHooks.beforeFlush(context);
    GraphicsContextGL* ctx = GetGraphicsContextGL(context);
    // Throttle: at most one presented frame in flight. The driver has no APPLE
    // fence, so an ARB sync object does the same.
    if (TOVIXGL_glFenceSync != nullptr && TOVIXGL_glClientWaitSync != nullptr)
    {
        // Waits for the fence left by this context's previous present: frame 5 waits until the GPU
        // has finished frame 4. The flush bit makes sure that fence reaches the GPU, as the wait
        // has no time limit.
        if (ctx->sync != nullptr)
        {
            TOVIXGL_glClientWaitSync(static_cast<GLsync>(ctx->sync), GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
            TOVIXGL_glDeleteSync(static_cast<GLsync>(ctx->sync));
        }
        // Placed after the hook, so the fence also covers any drawing the hook did for this frame.
        ctx->sync = TOVIXGL_glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    }
    if (ctx->presentsToWindow)
    {
        const char* failure = "";
        // Logged on the change from shown to lost, so a run of failing swaps gives one message; a
        // good swap clears the flag and arms the message again.
        if (SwapPresentWindowEGL(&failure))
            gPresentLost = false;
        else if (!gPresentLost)
        {
            gPresentLost = true;
            ErrorString(Format("The frame could not be shown: %s.", failure).c_str());
        }
    }
    else
        glFlush(); // the frame buffer is the drawable: flushing shows the frame
    if (TOVIXGL_glBindFramebufferEXT != nullptr)
        TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
}

bool IsPresentLostGL()
{
    return gPresentLost;
}

bool RestorePresentGL()
{
    if (!gPresentLost)
        return true;
    GraphicsContextHandle main = gMainGraphicsContext;
    const bool needsWindow = main.IsValid() && GetGraphicsContextGL(main)->presentsToWindow;
    // The window's surface is made anew: the old one failed its swap, or there is none.
    if (needsWindow && !RecreatePresentSurfaceEGL())
        return false;
    // Cleared once a surface is there again or no window is needed. If the next swap fails,
    // PresentContextGL sets it again.
    gPresentLost = false;
    return true;
}

// The context must be current, because the deletions act on the current context; both callers here
// see to that. The fields are cleared, so a second call does nothing.
void CleanupPresentSync(GraphicsContextGL* context)
{
    if (context == nullptr)
        return;
    if (context->sync != nullptr && TOVIXGL_glDeleteSync != nullptr)
        TOVIXGL_glDeleteSync(static_cast<GLsync>(context->sync));
    context->sync = nullptr;
    if (context->presentFenceCreated && TOVIXGL_glDeleteFencesAPPLE != nullptr)
        TOVIXGL_glDeleteFencesAPPLE(1, &context->presentFence);
    context->presentFence = 0;
    context->presentFenceCreated = false;
}

void DestroyContextGL(GraphicsContextHandle& context)
{
    ScopedThreadOwnership ownership;
    GraphicsContextHandle master = GetMasterGraphicsContext();
    // The master lives for the whole run: every other context shares its objects.
    if (context.IsValid() && context == master)
    {
        ErrorString("GetMasterGraphicsContext () == contextHandle");
        return;
    }
    if (!context.IsValid())
        return;
    // Done before the record is deleted, so the main handle never points at freed memory.
    if (context == gMainGraphicsContext)
        gMainGraphicsContext = master;

    GraphicsContextGL* ctx = GetGraphicsContextGL(context);
    // The context being destroyed has to be current for its cleanup. Afterwards the earlier one is
    // restored, or none is made current if it was this very context.
    void* previous = GetCurrentContextEGL();
    MakeContextCurrentEGL(ctx->context);
    CleanupPresentSync(ctx);
    if (gHasDevice && gHooks.unbindObjects)
        gHooks.unbindObjects();
    MakeContextCurrentEGL(previous == ctx->context ? nullptr : previous);

    DestroyContextEGL(*ctx);
    delete ctx;
    // This clears the caller's handle; other copies of it still hold the freed address and must
    // not be used.
    context.Reset();
}

void DestroyMainContextGL()
{
    ScopedThreadOwnership ownership;
    GraphicsContextHandle master = GetMasterGraphicsContext();
    if (gMainGraphicsContext != master)
    {
        if (gMainGraphicsContext.IsValid())
        {
            // Lets the main context's outstanding work complete before switching to the master and
            // destroying it.
            glFinish();
            ActivateGraphicsContext(master, false, 0);
            // The copy is essential. DestroyContextGL takes a reference and sets
            // gMainGraphicsContext to the master midway, so passing the global itself would turn
            // its argument into the master and delete that record.
            GraphicsContextHandle old = gMainGraphicsContext;
            DestroyContextGL(old);
        }
    }
    gMainGraphicsContext = master;
}

void CleanupMasterContext()
{
    ScopedThreadOwnership ownership;
    // Tests the global directly, since GetMasterGraphicsContext would create a master just to
    // destroy it.
    if (!gMasterGraphicsContext.IsValid())
        return;
    GraphicsContextGL* ctx = GetGraphicsContextGL(gMasterGraphicsContext);
    // Both handles may share one record, so the main one is cleared before that record is deleted.
    if (gMainGraphicsContext == gMasterGraphicsContext)
        gMainGraphicsContext.Reset();
    MakeContextCurrentEGL(ctx->context);
    CleanupPresentSync(ctx);
    CleanupMasterContextEGL(ctx);
    delete ctx;
    gMasterGraphicsContext.Reset();
}

// Fills in the context pointer alone. Size, frame buffer and presentsToWindow keep their defaults,
// so the result serves to re-activate a context and not to describe it.
GraphicsContextGL GetCurrentGraphicsContext()
{
    GraphicsContextGL result;
    result.context = GetCurrentContextEGL();
    return result;
}

void CheckOpenGLError(const char* prefix, const char* file, int line)
{
    const int kMaxErrors = 10;
    int count = 0;
    // Each glGetError call returns one pending error, hence the loop. The cap ends it when errors
    // keep coming, as they can without a current context.
    while (count <= kMaxErrors)
    {
        GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            break;
        char text[512];
        // GLU returns null for a code it does not know, which is then logged in hexadecimal.
        const GLubyte* name = gluErrorString(error);
        char unknown[32];
        if (name == nullptr)
            snprintf(unknown, sizeof(unknown), "unknown error 0x%x", error);
        const char* what = name ? reinterpret_cast<const char*>(name) : unknown;
        if (prefix != nullptr)
            snprintf(text, sizeof(text), "%s: %s", prefix, what);
        else
            snprintf(text, sizeof(text), "%s", what);
        DebugStringToFile(text, 0, file, line, kLogModeAssert);
        ++count;
    }
    if (count > kMaxErrors)
        printf_console("GL: error count exceeds %i, stop reporting errors\n", kMaxErrors);
}
