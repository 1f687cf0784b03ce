/*
 * Queues draws while channels and renderer type stay the same, and hands the run to the renderer
 * type's multi-draw when either changes or Flush is called. The queue holds pointers, not copies,
 * so renderers and channels must live until then.
 */
#include "Runtime/GfxDevice/BatchRenderer.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/RendererServices.h"

namespace
{
const size_t kInitialInstanceCapacity = 128;

// Particle systems are judged by render mode alone; meshes and sprites need a vertex channel in
// the source map, and other types are drawn at once.
bool CanBatch(const IRendererServices& services, const BaseRenderer& renderer, const ChannelAssigns& channels, int type)
{
    if (type == kRendererTypeParticleSystem)
        return services.GetParticleRenderMode(renderer) != kParticleRenderModeNeverBatched;
    const bool usesVertices = (channels.GetSourceMap() & (1u << kShaderChannelVertex)) != 0;
    return usesVertices && (type == kRendererTypeMesh || type == kRendererTypeSprite);
}
} // namespace

BatchRenderer::BatchRenderer() : m_ActiveChannels(nullptr), m_ActiveType(0)
{
    m_Instances.reserve(kInitialInstanceCapacity);
}

void BatchRenderer::Add(BaseRenderer* renderer, int subsetIndex, const ChannelAssigns* channels, const Matrix4x4f& xform, int transformType)
{
    IRendererServices* services = GetRendererServices();
    if (!services || !renderer || !channels)
        return;
    const int type = services->GetRendererType(*renderer);
    if (channels != m_ActiveChannels || type != m_ActiveType)
    {
        // Must come before the assignments: Flush draws the queue with the old channels and then
        // clears both members.
        Flush();
        m_ActiveChannels = channels;
        m_ActiveType = uint8_t(type);
    }
    if (!CanBatch(*services, *renderer, *channels, type))
    {
        services->SetupObjectMatrix(xform, transformType);
        services->Render(*renderer, subsetIndex, *channels);
        return;
    }
    m_Instances.push_back(BatchInstanceData{xform, renderer, subsetIndex, transformType});
}

void BatchRenderer::Flush()
{
    IRendererServices* services = GetRendererServices();
    if (services && !m_Instances.empty())
    {
        // A lone draw has nothing to be combined with, so it takes the same path as an unbatched
        // one.
        if (m_Instances.size() == 1)
        {
            BatchInstanceData& one = m_Instances[0];
            services->SetupObjectMatrix(one.xform, one.xformType);
            services->Render(*one.renderer, one.subsetIndex, *m_ActiveChannels);
        }
        else
            services->RenderMultiple(m_ActiveType, m_Instances.data(), m_Instances.size(), *m_ActiveChannels);
    }
    // Runs without services too, dropping the queue; null channels make the next Add start a new
    // run.
    m_Instances.clear();
    m_ActiveChannels = nullptr;
    m_ActiveType = 0;
}
