#pragma once
// Which device the engine gets and how the main thread reaches it: read from
// the graphics switches once, before any device exists.

// GfxDeviceRenderer asked for on the command line; -1 none.
extern int g_ForcedGfxRenderer;
// GfxThreadingMode asked for: 0 direct, 1 threaded, 2 non-threaded client,
// 3 (default) decided from the machine.
extern int g_ForcedGfxThreadingMode;

// Creation flags of the client-device factory.
enum GfxCreateDeviceFlags
{
    kGfxCreateDeviceThreaded = 1,
    kGfxCreateDeviceForceRef = 2,
    kGfxCreateDeviceDirect = 4,
    kGfxCreateDeviceNoLocalWorker = 8
};

// "force-gfx-direct", else "force-gfx-st", else "force-gfx-mt"; "force-opengl".
void ParseGfxDeviceArgs();
// The factory flags for the forced mode on this machine: direct for mode 0
// and for a renderer that cannot be threaded; the render thread for mode 1,
// and by default for a window on two or more cores; else the non-threaded
// client. rendererThreadable: whether the forced renderer may run behind the
// client device.
int GetGfxDeviceCreationFlags(int processorCount, bool humanControlling, bool rendererThreadable);

class GfxDevice;

// renderer 0: a new OpenGL device; any other renderer: null. forceRef is not
// used by this back end ("force-gl-ref" picks the software rasteriser).
GfxDevice* CreateRealGfxDevice(int renderer, bool forceRef);
// Creates the device for the forced renderer and threading mode and publishes
// it with SetGfxDevice (null too); true when a device exists. Modes 1 and 2
// publish the client device, whose worker owns the real device.
bool InitializeGfxDevice();

// Tearing down and rebuilding every graphics resource on a new device. The
// resource walks (shaders, textures, meshes, fonts, cameras) belong to the
// layers above the device: each joins an ordered list here. Releases run in
// the reverse order of joining, rebuilds in the order of joining. The caller
// keeps the record alive while it is listed.
struct GfxDeviceRecreateHooks
{
    void (*releaseResources)() = nullptr; // before the device goes
    void (*rebuildResources)() = nullptr; // once the new device exists
};
// Joining twice lists the record once.
void AddGfxDeviceRecreateHooks(const GfxDeviceRecreateHooks* hooks);
void RemoveGfxDeviceRecreateHooks(const GfxDeviceRecreateHooks* hooks);
// The older single entry: joins the list; null empties it.
void SetGfxDeviceRecreateHooks(const GfxDeviceRecreateHooks* hooks);
// Releases the resources, finishes rendering and destroys the device.
void CleanupAllGfxDeviceResources();
// Resets the capabilities, creates a new device and rebuilds the resources;
// false when no device could be created (nothing is rebuilt then).
bool RecreateAllGfxDeviceResources();
// The two above in order.
bool RecreateGfxDevice();
