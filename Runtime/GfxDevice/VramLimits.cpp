#include "Runtime/GfxDevice/VramLimits.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <algorithm>
#include <cstdint>

GraphicsCaps gGraphicsCaps;

int ChooseSuitableFSAALevel(int width, int height, int backbufferBPP, int frontbufferBPP, int depthBPP, int fsaa)
{
    // A request below 2 samples asks for none; halving a negative one would
    // never reach 1.
    if (!gGraphicsCaps.hasMultiSample || fsaa < 2)
        return 0;

    // All in KB. The need is computed in 64 bits: large windows with many
    // samples overflow 32 bits and would wrap to a small or negative figure.
    const int64_t vram = int64_t(gGraphicsCaps.videoMemoryMB * 1024.0f);
    const int64_t limit = std::min(std::min(vram - 16384, int64_t(262144)), int64_t(vram * 0.5));
    for (;;)
    {
        const int64_t need = int64_t(width) * height * (frontbufferBPP + int64_t(backbufferBPP + depthBPP) * std::max(fsaa, 1)) / 1024;
        if (need < limit)
            break;
        if (fsaa > 3)
            fsaa /= 2;
        else
        {
            fsaa /= 2;
            break;
        }
    }
    return fsaa == 1 ? 0 : fsaa;
}
