#pragma once
// What the batcher and the drawing helpers ask of renderers, answered by the
// renderers themselves. Installed with the scene. Mesh and sprite renderers
// batch their runs; other renderers are drawn one by one.

#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/RendererServices.h"

#include <cstddef>

void InstallSceneRendererServices();
void RemoveSceneRendererServices();

// How the renderers of one type draw a queued run at once. The renderer
// components above the scene install theirs during static initialisation of
// their own files (MeshRenderer.cpp, SpriteRenderer.cpp). False when the run
// holds renderers the function does not draw: then it is drawn one by one, as
// is a run of a type without one.
typedef bool BatchRenderFunction(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels);
void SetBatchRenderFunction(int rendererType, BatchRenderFunction* function);

// The render mode of a particle system renderer (which decides whether it
// is batched); installed by the particle system renderer's file. Without one
// no particle renderer is batched.
typedef int ParticleRenderModeFunction(const BaseRenderer& renderer);
void SetParticleRenderModeFunction(ParticleRenderModeFunction* function);

// Other renderers may report a batched type (test renderers do).
template<class T> bool BatchRenderersAreAll(const BatchInstanceData* instances, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (dynamic_cast<T*>(instances[i].renderer) == nullptr)
            return false;
    return true;
}

// The batch drawing of renderers of class T (T::RenderMultiple), which
// refuses a run that holds other renderers.
template<class T> bool RenderBatchOf(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels)
{
    if (!BatchRenderersAreAll<T>(instances, count))
        return false;
    T::RenderMultiple(instances, count, channels);
    return true;
}
