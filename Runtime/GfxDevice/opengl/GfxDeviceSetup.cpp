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
    const int mode = g_ForcedGfxThreadingMode;
    if (mode == 0)
        return kGfxCreateDeviceDirect;
    // A renderer that cannot run behind the client device is used directly.
    if (g_ForcedGfxRenderer >= 0 && !rendererThreadable)
        return kGfxCreateDeviceDirect;
    if (mode == 1)
        return kGfxCreateDeviceThreaded;
    if (mode == 2)
        return 0;
    // A window on a machine with a second core gets the render thread; batch
    // runs keep one thread and the non-threaded client.
    return humanControlling && processorCount >= 2 ? kGfxCreateDeviceThreaded : 0;
}
