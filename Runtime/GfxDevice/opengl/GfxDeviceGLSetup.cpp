// Creation of the GL device, its ties to the contexts, frames and buffers.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PassStateStamp.h"
#include "Runtime/GfxDevice/opengl/ARBVBO.h"
#include "Runtime/GfxDevice/opengl/DynamicNullVBO.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/GpuProgramsGL.h"
#include "Runtime/GfxDevice/opengl/VertexChannelsGL.h"

// Brings up the GL device on the master context and links it to the context code through a table
// of plain functions. Those functions reach the device through this pointer and do nothing, or
// report false, while it is null. Creation runs in a fixed order: activate the context, load the
// extensions, read the capabilities, construct the device, then install the hooks. The destructor
// undoes this, and only the registered device takes the hooks and extensions down with it.
static GfxDeviceGL* gRealDevice = nullptr;

GfxDeviceGL* GetRealGfxDeviceGL()
{
    return gRealDevice;
}

static void HookUnbindObjects()
{
    if (gRealDevice)
        gRealDevice->UnbindObjects();
}

static void HookInvalidateState()
{
    if (gRealDevice)
        gRealDevice->InvalidateState();
}

static bool HookTimerQueriesIsActive()
{
    return gRealDevice && gRealDevice->TimerQueriesIsActive();
}

static void HookBeginTimerQueries()
{
    if (gRealDevice)
        gRealDevice->BeginTimerQueries();
}

static void HookEndTimerQueries()
{
    if (gRealDevice)
        gRealDevice->EndTimerQueries();
}

static void HookSetActiveContext(GraphicsContextHandle context)
{
    if (gRealDevice)
        gRealDevice->SetActiveContext(context);
}

GfxDeviceGL* CreateGLGfxDevice()
{
    GraphicsContextHandle master = GetMasterGraphicsContext();
    if (!master.IsValid())
        return nullptr;
    SetMainGraphicsContext(master);
    // A context must be current before this point is passed, since both loading the extensions and
    // reading the capabilities query GL.
    ActivateGraphicsContext(master, true, 0);
    InitGLExtensions();
    // Starts from default values, so nothing found for an earlier device survives.
    gGraphicsCaps = GraphicsCaps();
    gGraphicsCaps.InitGL();
    RegisterGLGpuProgramFactories();

    GfxDeviceGL* device = TOVIX_NEW(GfxDeviceGL, kMemGfxDevice)();
    device->InvalidateState();
    gRealDevice = device;
    GLContextDeviceHooks hooks;
    hooks.unbindObjects = HookUnbindObjects;
    hooks.invalidateState = HookInvalidateState;
    hooks.setActiveContext = HookSetActiveContext;
    hooks.timerQueriesIsActive = HookTimerQueriesIsActive;
    hooks.beginTimerQueries = HookBeginTimerQueries;
    hooks.endTimerQueries = HookEndTimerQueries;
    SetGLContextDeviceHooks(&hooks);
    // Sent last, when the device is registered and hooked up; the destructor sends its
    // counterpart, 1, before it tears anything down.
    GfxDevice::SendDeviceEvent(nullptr, 0, 0);
    return device;
}

GfxDeviceGL::~GfxDeviceGL()
{
    SetPassStateStampFunction(this, nullptr);
    if (gRealDevice == this)
        GfxDevice::SendDeviceEvent(nullptr, 0, 1);
    // Has to precede CleanupGLExtensions, because deleting framebuffers goes through a loaded
    // entry point.
    CleanupRenderTargetsGL();
    delete m_DynamicVBO;
    if (gRealDevice == this)
    {
        gRealDevice = nullptr;
        SetGLContextDeviceHooks(nullptr);
        CleanupGLExtensions();
    }
}

VBO* GfxDeviceGL::CreateVBO()
{
    return new ARBVBO();
}

void GfxDeviceGL::DeleteVBO(VBO* vbo)
{
    delete vbo;
}

DynamicVBO& GfxDeviceGL::GetDynamicVBO()
{
    // Created on first use and owned by the device, whose destructor deletes it.
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = new DynamicNullVBO();
    return *m_DynamicVBO;
}

void GfxDeviceGL::PresentFrame()
{
    PresentContextGL(GetMainGraphicsContext());
}

bool GfxDeviceGL::IsValidState()
{
    return !IsPresentLostGL();
}

bool GfxDeviceGL::HandleInvalidState()
{
    return RestorePresentGL();
}

void GfxDeviceGL::FinishRendering()
{
    glFinish();
}

void GfxDeviceGL::SetActiveContext(GraphicsContextHandle context)
{
    if (!context.IsValid())
        return;
    ++m_PassStateChanges; // another context's state is its own
    // The skip flags leave out unbinding, invalidation and flushing, so this is the bare switch.
    ActivateGraphicsContextGL(*GetGraphicsContextGL(context),
                              kActivateSkipInvalidateState | kActivateSkipUnbindObjects | kActivateSkipFlush);
}

void GfxDeviceGL::SetActiveContext(void* context)
{
    SetActiveContext(GraphicsContextHandle(context));
}

void GfxDeviceGL::OnDeviceCreated(bool callingFromRenderThread)
{
    (void)callingFromRenderThread;
    ActivateGraphicsContext(GetMainGraphicsContext(), true, 0);
}
