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
// The factory flags for the forced mode on this machine.
// renderer: the renderer the device is created for; rendererThreadable whether
// it may run on a render thread.
int GetGfxDeviceCreationFlags(int processorCount, bool humanControlling, bool rendererThreadable);
