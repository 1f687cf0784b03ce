/*
 * Answers the batcher's questions about renderers and carries out its draws through one object
 * without state, which the install call hands to the graphics layer. A queued run goes first to
 * the batch function registered for its renderer type and falls back to one draw per instance when
 * there is none or it declines. The registrations are plain function pointers, so the code here
 * needs no knowledge of the concrete renderer classes.
 */
#include "Runtime/Camera/SceneRendererServices.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
// By renderer type (the kRendererType values of RendererServices.h).
const int kBatchRenderTypeCount = 16;
// Constant-initialised: installed from other files' static initialisers.
BatchRenderFunction* gBatchRenderFunctions[kBatchRenderTypeCount] = {};
ParticleRenderModeFunction* gParticleRenderMode = nullptr;

class SceneRendererServices : public IRendererServices
{
public:
    int GetRendererType(const BaseRenderer& renderer) const override { return int(renderer.GetRendererType()); }
    int GetParticleRenderMode(const BaseRenderer& renderer) const override
    {
        return gParticleRenderMode != nullptr ? gParticleRenderMode(renderer) : kParticleRenderModeNeverBatched;
    }
    void Render(BaseRenderer& renderer, int subsetIndex, const ChannelAssigns& channels) override
    {
        renderer.Render(subsetIndex, channels);
    }
    void RenderMultiple(int rendererType, const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels) override
    {
        // A type outside 0..15, an empty slot and a function that returns false all fall through
        // to the loop below. A function must therefore refuse a run before drawing any of it, or
        // those instances are drawn twice.
        if (rendererType >= 0 && rendererType < kBatchRenderTypeCount)
            if (BatchRenderFunction* function = gBatchRenderFunctions[rendererType])
                if (function(instances, count, channels))
                    return;
        for (size_t i = 0; i < count; ++i)
        {
            // Render receives no matrix, so the instance's own must be on the device first.
            SetupObjectMatrix(instances[i].xform, instances[i].xformType);
            instances[i].renderer->Render(instances[i].subsetIndex, channels);
        }
    }
    void SetupObjectMatrix(const Matrix4x4f& matrix, int transformType) override
    {
        GetGfxDevice().SetWorldMatrixAndType(matrix.GetPtr(), transformType);
    }
};

SceneRendererServices s_Services;
} // namespace

void InstallSceneRendererServices()
{
    SetRendererServices(&s_Services);
}

void RemoveSceneRendererServices()
{
    // Services that someone else has installed in the meantime stay in place.
    if (GetRendererServices() == &s_Services)
        SetRendererServices(nullptr);
}

void SetBatchRenderFunction(int rendererType, BatchRenderFunction* function)
{
    if (rendererType >= 0 && rendererType < kBatchRenderTypeCount)
        gBatchRenderFunctions[rendererType] = function;
}

void SetParticleRenderModeFunction(ParticleRenderModeFunction* function)
{
    gParticleRenderMode = function;
}
