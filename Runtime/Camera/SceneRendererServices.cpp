#include "Runtime/Camera/SceneRendererServices.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"

namespace
{
// Other renderers may report a batched type (test renderers do).
template<class T> bool AllOfClass(const BatchInstanceData* instances, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (dynamic_cast<T*>(instances[i].renderer) == nullptr)
            return false;
    return true;
}

class SceneRendererServices : public IRendererServices
{
public:
    int GetRendererType(const BaseRenderer& renderer) const override { return int(renderer.GetRendererType()); }
    // Particle system renderers arrive with their subsystem; none is batched until then.
    int GetParticleRenderMode(const BaseRenderer&) const override { return kParticleRenderModeNeverBatched; }
    void Render(BaseRenderer& renderer, int subsetIndex, const ChannelAssigns& channels) override
    {
        renderer.Render(subsetIndex, channels);
    }
    void RenderMultiple(int rendererType, const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels) override
    {
        if (rendererType == kRendererTypeMesh && AllOfClass<MeshRenderer>(instances, count))
        {
            MeshRenderer::RenderMultiple(instances, count, channels);
            return;
        }
        if (rendererType == kRendererTypeSprite && AllOfClass<SpriteRenderer>(instances, count))
        {
            SpriteRenderer::RenderMultiple(instances, count, channels);
            return;
        }
        for (size_t i = 0; i < count; ++i)
        {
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
    if (GetRendererServices() == &s_Services)
        SetRendererServices(nullptr);
}
