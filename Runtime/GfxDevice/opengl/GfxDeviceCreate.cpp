// Creating the engine's device from the switches, and rebuilding it.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Threads/ProcessorCount.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <vector>

// Holds the callers' pointers, not copies, so a hooks object must outlive its registration. Order
// matters: rebuilding follows the order of adding, releasing the reverse.
static std::vector<const GfxDeviceRecreateHooks*> gRecreateHooks;

GfxDevice* CreateRealGfxDevice(int renderer, bool forceRef)
{
    (void)forceRef;
    if (renderer != kGfxRendererOpenGL)
        return nullptr;
    return CreateGLGfxDevice();
}

// The client device makes the real device through this factory: on the
// render thread's creator in mode 1, on the main thread in mode 2, or alone
// in the direct mode.
static GfxDevice* CreateDevice(int renderer, int flags)
{
    // Both settings must be in place before CreateClientGfxDevice runs, as it makes the real
    // device through this factory.
    SetRealGfxDeviceFactory(CreateRealGfxDevice);
    if (flags & kGfxCreateDeviceDirect)
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    return CreateClientGfxDevice(renderer, unsigned(flags));
}

bool InitializeGfxDevice()
{
    // A negative value means no renderer is forced; the device is then OpenGL, which is taken as
    // threadable without asking.
    const int forced = g_ForcedGfxRenderer;
    const bool threadable = forced < 0 || IsThreadableGfxDevice(GfxDeviceRenderer(forced));
    const int flags = GetGfxDeviceCreationFlags(GetPhysicalProcessorCount(), IsHumanControllingUs(), threadable);
    GfxDevice* device = nullptr;
    if (forced >= 0)
    {
        printf_console("Forcing GfxDevice: %d\n", forced);
        device = CreateDevice(forced, flags);
        // A forced renderer that gives no device falls back to OpenGL; a forced OpenGL that failed
        // is not tried twice.
        if (device == nullptr && forced != kGfxRendererOpenGL)
            device = CreateDevice(kGfxRendererOpenGL, flags);
    }
    else
        device = CreateDevice(kGfxRendererOpenGL, flags);
    SetGfxDevice(device);
    gGraphicsCaps.SharedCapsPostInitialize();
    return device != nullptr;
}

void AddGfxDeviceRecreateHooks(const GfxDeviceRecreateHooks* hooks)
{
    if (hooks != nullptr && std::find(gRecreateHooks.begin(), gRecreateHooks.end(), hooks) == gRecreateHooks.end())
        gRecreateHooks.push_back(hooks);
}

void RemoveGfxDeviceRecreateHooks(const GfxDeviceRecreateHooks* hooks)
{
    gRecreateHooks.erase(std::remove(gRecreateHooks.begin(), gRecreateHooks.end(), hooks), gRecreateHooks.end());
}

void SetGfxDeviceRecreateHooks(const GfxDeviceRecreateHooks* hooks)
{
    // Non-null hooks join those already registered and replace none; null empties the list.
    if (hooks == nullptr)
        gRecreateHooks.clear();
    else
        AddGfxDeviceRecreateHooks(hooks);
}

void CleanupAllGfxDeviceResources()
{
    // Later hooks may build on what earlier ones made, so they let go first. Resources are
    // released while the device still exists, and FinishRendering runs before it is destroyed.
    for (auto it = gRecreateHooks.rbegin(); it != gRecreateHooks.rend(); ++it)
        if ((*it)->releaseResources)
            (*it)->releaseResources();
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
    DestroyGfxDevice();
}

bool RecreateAllGfxDeviceResources()
{
    // The caps are reset first, so that nothing from the former device carries over into the new
    // one. On failure no rebuild hook runs, since there is no device to build on.
    gGraphicsCaps = GraphicsCaps();
    if (!InitializeGfxDevice())
    {
        ErrorString("Failed to recreate the graphics device");
        return false;
    }
    for (const GfxDeviceRecreateHooks* hooks : gRecreateHooks)
        if (hooks->rebuildResources)
            hooks->rebuildResources();
    return true;
}

bool RecreateGfxDevice()
{
    CleanupAllGfxDeviceResources();
    return RecreateAllGfxDeviceResources();
}
