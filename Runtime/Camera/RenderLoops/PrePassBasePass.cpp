/*
 * RenderPrePassBasePass walks the records in draw order and asks PrePassSubShaderOf which
 * sub-shader applies; a record without a usable one goes to the leftovers. The others are
 * compared, as a BaseRunState, with the first record of the current run, which decides whether
 * pass set-up and batch carry on. Stencil value and pass index are tracked separately, because
 * they can change inside a run. The global switch for shader stencil is off during the pass and
 * has to be put back on every return.
 */
#include "Runtime/Camera/RenderLoops/PrePassBasePass.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/PrePassStencil.h"
#include "Runtime/Camera/RenderLoops/RenderLoopHooks.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "External/tessaline/Library/Tessaline.h"
#include "External/tessaline/Runtime/IntShader.h"
#include "External/tessaline/Runtime/ShaderPass.h"
#include "External/tessaline/Runtime/SubShader.h"

#include <algorithm>
#include <cmath>

namespace
{
ProfilerInformation gGeometryPassProfile("RenderPrePass.GeometryPass", kProfilerRender);


// What the records of one run must agree on. The loop keeps the state of the run's first record,
// so the tolerances are measured from that record and cannot drift along a long run.
struct BaseRunState
{
    bool valid = false;
    int transformType = 0;
    const Tovix::Material* material = nullptr;
    const Shader* shader = nullptr;
    int subShader = -1;
    float invScale = 0.0f;
    float lodFade = 0.0f;
    uint32_t customPropertiesHash = 0;

    bool Continues(const BaseRunState& o) const
    {
        // The tolerance lets a fade of 0.55 continue a run begun at 0.50, while 0.57 starts a new
        // one. An invalid state matches nothing, so the first record always opens a run.
        return valid && o.valid && transformType == o.transformType && material == o.material && shader == o.shader &&
               subShader == o.subShader && std::fabs(invScale - o.invScale) < 0.000001f &&
               std::fabs(lodFade - o.lodFade) < 0.0625f && customPropertiesHash == o.customPropertiesHash;
    }
};

} // namespace

int PrePassSubShaderOf(const Shader* shader)
{
    const Tessaline::IntShader* parsed = shader != nullptr ? shader->GetTessalineShader() : nullptr;
    if (parsed == nullptr)
        return -1;
    const int sub = parsed->GetRenderPathSubShader(kPrePassRenderPath);
    // An index at or past the sub-shader count counts as none; a negative index passes through and
    // is rejected by the caller.
    return sub < parsed->GetSubShaderCount() ? sub : -1;
}

int PrePassSubShaderOf(const RenderObjectData& record)
{
    return record.subShaderIndex != -1 ? record.subShaderIndex : PrePassSubShaderOf(record.shader);
}

RenderTexture* RenderPrePassBasePass(RenderLoopContext& context, const RenderObjectDataContainer& records,
                                     const std::vector<int32_t>& drawOrder, RenderTexture* cameraTarget,
                                     const LightingLayers& layers, float shadowDistance,
                                     RenderObjectDataContainer& leftovers, MinMaxAABB& receiverBounds)
{
    ProfilerScope sample(gGeometryPassProfile);
    GfxDevice& device = GetGfxDevice();
    device.BeginProfileEvent(gGeometryPassProfile.name);
    const GPUSectionScope section(kGPUSectionDeferredPrePass);
    // The tags are the pass's stencil, not the shaders'.
    const bool savedAllowStencil = Tessaline::g_GlobalAllowShaderStencil;
    Tessaline::g_GlobalAllowShaderStencil = false;
    device.SetNormalizationBackface(kNormalizationDisabled, false);

    GfxStencilState stencilDesc = MakePrePassBaseStencilState();
    const DeviceStencilState* stencil = device.CreateStencilState(stencilDesc);

    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    // A rectangle narrower or lower than one pixel truncates to 0, so each side is raised to at
    // least 1.
    const int width = std::max(1, int(context.renderRect.width)), height = std::max(1, int(context.renderRect.height));
    RenderTexture* normals = pool != nullptr ? pool->GetTempBuffer(width, height, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteLinear) : nullptr;
    if (normals == nullptr)
    {
        // The switch is global and would otherwise stay off for everything drawn after this early
        // return.
        Tessaline::g_GlobalAllowShaderStencil = savedAllowStencil;
        device.EndProfileEvent();
        return nullptr;
    }
    normals->SetFilterMode(0);
    if (!normals->IsCreated())
        normals->Create();
    const bool keepDepth = context.camera->GetClearFlags() == kCameraClearNothing;
    RenderSurfaceHandle color = normals->GetColorSurfaceHandle();
    // Without a target texture the camera draws to the back buffer, so its depth surface is used.
    RenderSurfaceHandle depth = cameraTarget != nullptr ? cameraTarget->GetDepthSurfaceHandle() : device.GetBackBufferDepthSurface();
    RenderTexture::SetActive(1, &color, depth, &normals, 0, kCubeFaceUnknown, keepDepth ? 4u : 12u);
    AddRenderLoopTempBuffer(context.renderLoop, normals);
    const float clearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // A camera that clears nothing keeps the depth already in its target, and new objects are
    // tested against it; only the normals start from zero.
    device.Clear(keepDepth ? kGfxClearColor : kGfxClearAll, clearColor, 1.0f, 0);
    device.SetViewMatrix(context.worldToCamera.GetPtr());

    // Room for one leftover in sixteen records, 100 for 1600; a larger number only costs a
    // reallocation.
    leftovers.reserve(leftovers.size() + records.size() / 16);
    const Matrix4x4f& view = context.worldToCamera;
    BatchRenderer batch;
    BaseRunState previous;
    int runLength = 0;
    int previousPass = -1;
    uint32_t previousStencil = 0xFFFFFFFFu;
    const ChannelAssigns* channels = nullptr;

    StartRenderLoop();
    for (int32_t index : drawOrder)
    {
        const RenderObjectData& record = records[size_t(index)];
        const VisibleNode& node = *record.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        const AABB& bounds = node.transformInfo.worldAABB;
        const bool beyond = IsBeyondShadowDistance(record.distanceAlongView, view, bounds, shadowDistance);
        const bool receives = !beyond && renderer.GetReceiveShadows();

        const int subShader = PrePassSubShaderOf(record);
        const Tessaline::IntShader* parsed = record.shader->GetTessalineShader();
        // A record's own sub-shader index comes back unchecked from PrePassSubShaderOf, so the
        // upper bound is tested here before GetSubShader uses it.
        if (subShader < 0 || parsed == nullptr || subShader >= parsed->GetSubShaderCount())
        {
            // A leftover is still drawn later by the forward loop and can receive shadows there,
            // so its bounds count as well.
            if (receives)
                receiverBounds.Encapsulate(MinMaxAABB(bounds));
            leftovers.push_back(record);
            continue;
        }

        BaseRunState state;
        state.valid = true;
        state.transformType = node.transformInfo.transformType;
        state.material = record.material;
        state.shader = record.shader;
        state.subShader = subShader;
        state.invScale = node.transformInfo.invScale;
        state.lodFade = node.lodFade;
        state.customPropertiesHash = renderer.GetCustomPropertiesHash();
        // A record with static batch index 0 never continues a run, even when its state equals the
        // previous one.
        if (record.staticBatchIndex != 0 && state.Continues(previous))
            ++runLength;
        else
        {
            // The pending batch belongs to the old run and must be drawn before the scale and
            // custom properties below replace its state.
            batch.Flush();
            previous = state;
            runLength = 1;
        }

        SetObjectScale(device, node.lodFade, node.transformInfo.invScale);
        renderer.ApplyCustomProperties(*record.material, record.shader->GetTessalineShader(), subShader);

        // The mask keeps the index within the 32 entries of the table; an untagged layer yields
        // -1.
        const int layerBit = layers.layerToStencil[renderer.GetLayer() & (kLightingLayerCount - 1)];
        const uint32_t stencilValue = PrePassBaseStencilValue(renderer.IsLightmappedForRendering(), false, beyond, layerBit);

        const Tessaline::SubShader& sub = parsed->GetSubShader(subShader);
        for (int p = 0; p < sub.GetValidPassCount(); ++p)
        {
            // The upper 16 bits of the options hold the pass type; options of 0x30001, for
            // example, give type 3. Other passes of the sub-shader are left out.
            if ((sub.GetPass(p)->GetPassOptions() >> 16) != Tessaline::kPassPrePassBase)
                continue;
            // The starting values match no real pass, so the first draw always comes through here.
            // A sub-shader with two base passes alternates between their indices and therefore
            // sets up each draw anew, even within a run.
            if (p != previousPass || stencilValue != previousStencil)
            {
                batch.Flush();
                device.SetStencilState(stencil, int(stencilValue));
                channels = record.material->SetPassWithShader(p, record.shader, subShader);
            }
            else if (runLength <= 1)
            {
                device.SetStencilState(stencil, int(stencilValue));
                channels = record.material->SetPassWithShader(p, record.shader, subShader);
            }
            previousPass = p;
            previousStencil = stencilValue;
            if (receives)
                receiverBounds.Encapsulate(MinMaxAABB(bounds));
            // Without channels nothing is drawn, although the bounds have already been counted.
            if (channels != nullptr)
                batch.Add(&renderer, record.subsetIndex, channels, node.transformInfo.worldMatrix, node.transformInfo.transformType);
        }
    }
    // The last batch must be drawn while shader stencil is still switched off, or its tags could
    // be replaced.
    batch.Flush();
    EndRenderLoop();
    Tessaline::g_GlobalAllowShaderStencil = savedAllowStencil;
    device.EndProfileEvent();
    return normals;
}
