/*
 * Turns one shadowing light into the texture the forward passes sample. RenderLightShadowMaps
 * renders the light's map and, for a directional light where collector passes are supported, hands
 * it to CollectShadows, which redraws the receivers from the camera into a screen-space texture.
 * SortShadowCollectorsCompact orders those receivers so that neighbours can share pass set-up and
 * batches. The map changes hands on the way: the collector gives it back to the pool whether it
 * succeeds or not, so the entry must take over the returned texture, which may be null.
 */
#include "Runtime/Camera/RenderLoops/ForwardShadows.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/RenderLoops/RenderLoopHooks.h"
#include "Runtime/Camera/ShadowBlur.h"
#include "Runtime/Camera/ShadowCascades.h"
#include "Runtime/Camera/ShadowKeywords.h"
#include "Runtime/Camera/ShadowMaps.h"
#include "Runtime/Camera/ShadowReceiverParams.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RendererServices.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"

#include <algorithm>

namespace
{
ProfilerInformation gCollectShadows("RenderForwardOpaque.CollectShadows", kProfilerRender);

// The collector hash fills the high half, so receivers with the same pass set-up become neighbours
// before mesh, transform type or depth matter. The widening cast must come before the shift,
// because shifting a 32-bit value by 32 is undefined.
uint64_t SortKey(const CompactShadowCollectorSortData& e)
{
    return (uint64_t(e.secondKey) << 32) | e.key;
}

} // namespace

int SortShadowCollectorsCompact(const RenderLoopContext& context, const RenderObjectDataContainer& records,
                                const ShadowReceivers& receivers, CompactShadowCollectorSortData* out)
{
    const Matrix4x4f& worldToClip = context.camera->GetWorldToClipMatrix();
    int count = 0;
    for (const uint32_t index : receivers.records)
    {
        const RenderObjectData& record = records[index];
        // Receivers without a collector pass are dropped here, so the returned count can be
        // smaller than the number of receivers and the rest of out stays unused.
        if (record.shader == nullptr || record.shader->GetShadowCollectorPass() == nullptr)
            continue;
        BaseRenderer& renderer = *record.visibleNode->renderer;
        const TransformInfo& info = renderer.GetTransformInfo();
        if (!record.material->HasRuntimeProperties())
            record.material->BuildProperties();
        CompactShadowCollectorSortData& entry = out[count++];
        // Mesh ID 5 with transform type 2 gives 0x50000 | 0x8000 = 0x58000, and the depth fills
        // the low 14 bits. A depth field of 0x4000 or more would spill into the transform type and
        // break the grouping in CollectShadows.
        entry.key = (uint32_t(renderer.GetMeshIDSmall()) << 16) | ((uint32_t(info.transformType) & 3u) << 14) |
                    ShadowDepthField(worldToClip, info.worldAABB.GetCenter());
        entry.secondKey = record.material->GetShadowCollectorHash();
        entry.recordIndex = int(index);
    }
    std::sort(out, out + count, [](const CompactShadowCollectorSortData& a, const CompactShadowCollectorSortData& b) {
        return SortKey(a) < SortKey(b);
    });
    return count;
}

RenderTexture* CollectShadows(const RenderLoopContext& context, const RenderObjectDataContainer& records,
                              const ShadowReceivers& receivers, RenderTexture* shadowMap, const Light& light,
                              const Matrix4x4f matrices[4], const float splitDistances[5],
                              const Vector4f splitSpheres[4], bool softShadows, bool dualLightmaps, bool clearFirst)
{
    ProfilerScope profile(gCollectShadows, nullptr);
    GPUSectionScope section(kGPUSectionShadowsDepth);
    GfxDevice& device = GetGfxDevice();
    device.BeginProfileEvent(gCollectShadows.name);
    Camera& camera = *context.camera;

    std::vector<CompactShadowCollectorSortData, stl_allocator<CompactShadowCollectorSortData, kMemTempAllocId, 16>>
        sorted(receivers.records.size());
    const int count = sorted.empty() ? 0 : SortShadowCollectorsCompact(context, records, receivers, sorted.data());

    // A multi-sampled depth cannot be shared with a single-sampled collector.
    RenderTexture* target = camera.GetCurrentTargetTexture();
    const bool shareDepth =
        target != nullptr && target->GetDepthFormat() != kDepthFormatNone && target->GetAntiAliasing() <= 1;
    if (shareDepth && !target->IsCreated())
        target->Create();
    RenderBufferManager& pool = GetRenderBufferManager();
    // The collector brings its own depth only when the camera's cannot be shared.
    RenderTexture* collector = pool.GetTempBuffer(-1, -1, shareDepth ? kDepthFormatNone : kDepthFormat24,
                                                  kRTFormatARGB32, 0, kRTReadWriteLinear, 1);
    if (collector == nullptr)
    {
        // The map is released on this path too, since the caller overwrites its only pointer to it
        // with the null returned here.
        pool.ReleaseTempBuffer(shadowMap);
        device.EndProfileEvent();
        return nullptr;
    }
    if (shareDepth)
    {
        RenderSurfaceHandle color = collector->GetColorSurfaceHandle();
        RenderTexture::SetActive(1, &color, target->GetDepthSurfaceHandle(), &collector);
    }
    else
        RenderTexture::SetActive(collector);

    const float white[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    // With a shared depth and clearFirst off, the camera target's depth must survive, so only the
    // colour is cleared. With clearFirst on, that depth is due to be cleared anyway and goes
    // together with the colour.
    if (shareDepth && !clearFirst)
    {
        GraphicsHelper::Clear(kGfxClearColor, white, 1.0f, 0);
        device.IgnoreNextUnresolveOnCurrentRenderTarget();
    }
    else
        GraphicsHelper::Clear(kGfxClearAll, white, 1.0f, 0);

    camera.SetupRender(0);
    // The light's own properties take the first matrix; the full set of four goes to the cascade
    // parameters with the split distances and spheres.
    SetLightShadowProps(camera, light, shadowMap, matrices[0], dualLightmaps);
    SetCascadedShadowShaderParams(matrices, splitDistances, splitSpheres);
    light.SetPropsToTessaline(1.0f);
    device.SetViewMatrix(context.worldToCamera.GetPtr());
    device.SetInverseScale(1.0f);

    BatchRenderer batch;
    const ChannelAssigns* channels = nullptr;
    const CompactShadowCollectorSortData* previous = nullptr;
    uint32_t previousHash = 0;
    for (int i = 0; i < count; ++i)
    {
        const CompactShadowCollectorSortData& entry = sorted[size_t(i)];
        const RenderObjectData& record = records[size_t(entry.recordIndex)];
        BaseRenderer& renderer = *record.visibleNode->renderer;
        const TransformInfo& info = renderer.GetTransformInfo();
        // The table is indexed by record, not by sorted position; without a table sub-shader 0 is
        // used.
        const int subShader = receivers.subShaders != nullptr ? receivers.subShaders[entry.recordIndex] : 0;
        renderer.ApplyCustomProperties(*record.material, record.shader->GetTessalineShader(), subShader);
        const uint32_t hash = renderer.GetCustomPropertiesHash();
        // A shared depth makes every receiver draw directly. Otherwise only a change of custom
        // properties does, and the receiver after it may still join a batch, because channels
        // keeps the pass that the direct draw set up.
        if ((previous != nullptr && hash != previousHash) || shareDepth)
        {
            // Pending receivers must be drawn before the next pass set-up replaces the state they
            // were added under.
            batch.Flush();
            channels = record.material->SetShadowCollectorPassWithShader(record.shader, subShader);
            if (channels != nullptr)
            {
                SetupObjectMatrix(info.worldMatrix, info.transformType);
                renderer.Render(record.subsetIndex, *channels);
            }
        }
        else
        {
            // Masking out the low 14 bits ignores depth: keys 0x58010 and 0x58200 both become
            // 0x58000 and share a batch, while 0x5C010 has another transform type and starts a new
            // one. Equal collector hashes are taken to mean equal pass state.
            if (previous == nullptr || (SortKey(*previous) & ~uint64_t(0x3FFF)) != (SortKey(entry) & ~uint64_t(0x3FFF)))
            {
                batch.Flush();
                channels = record.material->SetShadowCollectorPassWithShader(record.shader, subShader);
            }
            // Null channels mean the pass could not be set up; the receiver is skipped, and so are
            // followers that would reuse that set-up.
            if (channels != nullptr)
                batch.Add(&renderer, record.subsetIndex, channels, info.worldMatrix, info.transformType);
        }
        previous = &entry;
        previousHash = hash;
    }
    // The last batch still reads the shadow map, so it has to be drawn before the map returns to
    // the pool.
    batch.Flush();
    pool.ReleaseTempBuffer(shadowMap);

    RenderTexture* result = collector;
    if (light.GetShadows() == 2 && softShadows)
        result = BlurScreenShadowMap(collector, light.GetShadows(), camera.GetFar(),
                                     light.GetShadowSettings().m_Softness, light.GetShadowSettings().m_SoftnessFade);
    device.EndProfileEvent();
    return result;
}

void RenderLightShadowMaps(const RenderLoopContext& context, const RenderObjectDataContainer& records,
                           const ShadowReceivers& receivers, ForwardShadowMap& entry, ShadowCameraData& data,
                           bool softShadows, bool dualLightmaps, bool clearFirst)
{
    const Light& light = *entry.light->light;
    GfxDevice& device = GetGfxDevice();
    SetShadowsKeywords(light.GetType(), light.GetShadows(), false, softShadows);
    device.SetViewMatrix(context.worldToCamera.GetPtr());
    Matrix4x4f matrices[kMaxShadowCascades];
    entry.texture = RenderShadowMaps(data, *entry.light, entry.receiverBounds, !dualLightmaps, matrices);
    entry.shadowMatrix = matrices[0];
    if (gGraphicsCaps.hasShadowCollectorPass && entry.texture != nullptr && light.GetType() == kLightDirectional)
    {
        // The keywords are chosen again after the map rendering and before CollectShadows sets up
        // its passes, which depend on them.
        SetShadowsKeywords(kLightDirectional, light.GetShadows(), false, softShadows);
        // The old pointer is replaced even on failure, so the entry never keeps a map that is
        // already back in the pool.
        entry.texture = CollectShadows(context, records, receivers, entry.texture, light, matrices,
                                       data.splitDistances, data.splitSpheres, softShadows, dualLightmaps, clearFirst);
    }
    else
        SetNoShadowsKeywords();
}
