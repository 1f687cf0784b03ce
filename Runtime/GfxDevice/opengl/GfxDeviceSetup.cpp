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
    const bool singleThreaded = mode != 1 && (mode == 2 || processorCount < 2 || !humanControlling);
    int flags = singleThreaded ? 0 : kGfxCreateDeviceThreaded;
    if (mode == 0)
        flags |= kGfxCreateDeviceDirect;
    // A renderer that cannot run on a render thread is used directly.
    if (g_ForcedGfxRenderer >= 0 && !rendererThreadable)
        flags = (singleThreaded ? 0 : kGfxCreateDeviceThreaded) | kGfxCreateDeviceDirect;
    return flags;
}
