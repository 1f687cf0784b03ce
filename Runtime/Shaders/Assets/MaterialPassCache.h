#pragma once
// What a material keeps of the passes it recorded: the device's display list
// of each pass with what applying it returned and the keywords (and fog
// mode) it was recorded under. A mismatch at the next application drops it.

#include "Runtime/GfxDevice/GfxDisplayList.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"

#include <vector>

class ChannelAssigns;

namespace Tovix
{
struct CachedPass
{
    GfxDisplayList* displayList = nullptr;
    const ChannelAssigns* channels = nullptr;
    ShaderKeywordSet keywords;
    int fogMode = 0;

    // Drops the list's reference, if it holds one.
    void ReleaseDisplayList()
    {
        if (displayList != nullptr)
            displayList->Release();
        displayList = nullptr;
    }
};

struct CachedSubShader
{
    std::vector<CachedPass> passes;
    CachedPass shadowCaster;
    CachedPass shadowCollector;
};
} // namespace Tovix
