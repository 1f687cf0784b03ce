#pragma once
// Every OpenGL context of the player: the master context (hidden, lives for the
// whole run; every other context shares its GL objects), the main context
// (the one presented each frame) and the contexts made for each mode change.
//
// Thread warning: a GL context belongs to the one thread that owns the real
// device; this module's state has no lock and is changed only on the main
// thread or by the render thread while it owns the device.
#include <cstdint>

// One platform context. A fresh record is all zero.
struct GraphicsContextGL
{
    void* context = nullptr;      // EGLContext; null means no context
    void* sync = nullptr;         // GLsync throttling presentation; deleted with the context
    uint32_t presentFence = 0;    // APPLE fence name (unused where the driver has none)
    bool presentFenceCreated = false;
    // Contexts without a window draw into a frame buffer object of their own;
    // window contexts into the window's buffers (frame buffer 0).
    bool presentsToWindow = false;
    int swapInterval = 0;
    uint32_t framebuffer = 0;
    uint32_t colorBuffer = 0;
    uint32_t depthBuffer = 0;
    int width = 0;
    int height = 0;
};

// Opaque handle to a heap GraphicsContextGL; null is invalid. The holder of a
// handle from MakeNewContext owns the record until DestroyContextGL.
struct GraphicsContextHandle
{
    void* object = nullptr;
    GraphicsContextHandle() = default;
    explicit GraphicsContextHandle(void* o) : object(o) {}
    bool IsValid() const { return object != nullptr; }
    void Reset() { object = nullptr; }
    bool operator==(const GraphicsContextHandle& o) const { return object == o.object; }
    bool operator!=(const GraphicsContextHandle& o) const { return object != o.object; }
};

inline GraphicsContextGL* GetGraphicsContextGL(GraphicsContextHandle handle)
{
    return static_cast<GraphicsContextGL*>(handle.object);
}

enum ActivateContextFlags
{
    kActivateSkipInvalidateState = 1, // keep the device's cached state
    kActivateSkipUnbindObjects = 2,   // do not ask the device to unbind its objects
    kActivateSkipFlush = 8            // do not flush the previously current context
};

// What the contexts need of the graphics device, filled in when a device is
// created and cleared when it goes away. Null hooks (no device) are skipped.
struct GLContextDeviceHooks
{
    void (*unbindObjects)() = nullptr;
    void (*invalidateState)() = nullptr;
    void (*acquireThreadOwnership)() = nullptr;
    void (*releaseThreadOwnership)() = nullptr;
    bool (*isRealDeviceThreadOwner)() = nullptr;
    bool (*timerQueriesIsActive)() = nullptr;
    void (*beginTimerQueries)() = nullptr;
    void (*endTimerQueries)() = nullptr;
    void (*setActiveContext)(GraphicsContextHandle context) = nullptr;
};
// Null removes the hooks (no device). The record is copied.
void SetGLContextDeviceHooks(const GLContextDeviceHooks* hooks);

GraphicsContextHandle GetMasterGraphicsContext(); // creates the master on first use; may be null
bool IsMasterGraphicsContextValid();
void AssignMasterGraphicsContextGL(GraphicsContextGL* context);
GraphicsContextHandle GetMainGraphicsContext();
void SetMainGraphicsContext(GraphicsContextHandle context); // does not activate

bool ActivateGraphicsContext(GraphicsContextHandle context, bool skipDeviceNotification, int flags);
bool ActivateGraphicsContextGL(const GraphicsContextGL& context, int flags);
bool ActivateMasterContextGL();
bool ActivateMainContextGL();
// Shows the frame: a swap for a window context, a flush for any other. A swap
// that fails (no window, or EGL refuses) makes the present lost.
void PresentContextGL(GraphicsContextHandle context);
// The window layer's share of presenting, before the frame is shown: a frame
// rendered at a lower size is stretched over the drawable. A null hook is
// skipped; null removes it. The record is copied.
struct GLPresentHooks
{
    void (*beforeFlush)(GraphicsContextHandle context) = nullptr;
};
void SetGLPresentHooks(const GLPresentHooks* hooks);
// A lost present is the device's lost state: frames are skipped until
// RestorePresentGL succeeds, which it does once the main context can present
// again (a window to swap, or no window needed).
bool IsPresentLostGL();
bool RestorePresentGL();
void CleanupPresentSync(GraphicsContextGL* context);
// Destroys a context and nulls the handle. The master context is refused.
void DestroyContextGL(GraphicsContextHandle& context);
void DestroyMainContextGL();
void CleanupMasterContext();
GraphicsContextGL GetCurrentGraphicsContext();

// Logs pending GL errors (at most 10) as assertions; prefix may be null.
void CheckOpenGLError(const char* prefix, const char* file, int line);
