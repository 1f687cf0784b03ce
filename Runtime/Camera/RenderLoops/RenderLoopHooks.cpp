/*
 * Keeps one ambient function for the whole program; a later install replaces the earlier one.
 */
#include "Runtime/Camera/RenderLoops/RenderLoopHooks.h"

namespace
{
RenderLoopAmbientFunction s_Ambient = nullptr;
}

void SetRenderLoopAmbientFunction(RenderLoopAmbientFunction function)
{
    s_Ambient = function;
}

void SetupAmbientForRenderLoop()
{
    if (s_Ambient != nullptr)
        s_Ambient();
}
