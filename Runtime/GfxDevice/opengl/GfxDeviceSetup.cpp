#include "Runtime/GfxDevice/opengl/GfxDeviceSetup.h"

#include "Runtime/Utilities/Argv.h"

int g_ForcedGfxRenderer = -1;
int g_ForcedGfxThreadingMode = 3;

void ParseGfxDeviceArgs()
{
    if (HasARGV("force-gfx-direct"))
        g_ForcedGfxThreadingMode = 0;
    else if (HasARGV("force-gfx-st"))
        g_ForcedGfxThreadingMode = 2;
    else if (HasARGV("force-gfx-mt"))
        g_ForcedGfxThreadingMode = 1;
    if (HasARGV("force-opengl"))
        g_ForcedGfxRenderer = 0;
}

int GetGfxDeviceCreationFlags(int processorCount, bool humanControlling, bool rendererThreadable)
{
    (void)processorCount;
    (void)humanControlling;
    // The render thread is not chosen for a player yet: buffers, render
    // surfaces, read-backs and the dynamic buffer have no stream commands, so
    // with a render thread they would reach the GL context from the main
    // thread that does not hold it. Every mode but direct gets the
    // non-threaded client; tests drive the threaded client explicitly.
    const int mode = g_ForcedGfxThreadingMode;
    if (mode == 0)
        return kGfxCreateDeviceDirect;
    // A renderer that cannot run behind the client device is used directly.
    if (g_ForcedGfxRenderer >= 0 && !rendererThreadable)
        return kGfxCreateDeviceDirect;
    return 0;
}
