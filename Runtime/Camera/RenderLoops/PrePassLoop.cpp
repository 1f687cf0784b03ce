// The light pre-pass loop end to end: sort, base pass, the camera's depth
// texture (a device copy of the depth buffer, or a redraw where the driver's
// packed depth-stencil is faulty), lighting, final pass and the combined
// depth-normals texture.

#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderLoops/LightingLayers.h"
#include "Runtime/Camera/RenderLoops/PrePassBasePass.h"
#include "Runtime/Camera/RenderLoops/PrePassFinalPass.h"
#include "Runtime/Camera/RenderLoops/PrePassLighting.h"
#include "Runtime/Camera/RenderLoops/RenderLoopHooks.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RendererServices.h"
#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"
#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/Tessaline.h"
#include "External/tessaline/Runtime/IntShader.h"
#include "External/tessaline/Runtime/ShaderPass.h"
#include "External/tessaline/Runtime/SubShader.h"

#include <algorithm>
#include <limits>

namespace
{
ProfilerInformation gSortProfile("RenderPrePass.Sort", kProfilerRender);
ProfilerInformation gForwardToDepthProfile("RenderPrePass.ForwardObjectsToDepth", kProfilerRender);
ProfilerInformation gCombineProfile("RenderPrePass.CombineDepthNormals", kProfilerRender);

// Bits of the camera's depth texture mode. They are tested separately, so a camera can ask for the
// depth texture, the depth-normals texture, both or neither.
const int kDepthTextureBit = 1;
const int kDepthNormalsTextureBit = 2;
// The combine material is held by instance ID and looked up again at each use, so a destroyed
// material turns up as null instead of leaving a dangling pointer. Zero means none has been made
// yet.
int s_CombineMaterialID = 0;

// Pairs a CPU profiler sample with a device profile event for one scope, so that the early returns
// in the steps below still close both. Copying is deleted because a second destructor would end
// the device event twice.
class ProfiledStep
{
public:
    // The sample member is constructed before this body runs and destroyed after the destructor's
    // body, so the device event nests inside the CPU sample.
    explicit ProfiledStep(ProfilerInformation& info) : m_Sample(info)
    {
        GetGfxDevice().BeginProfileEvent(info.name);
    }
    ~ProfiledStep() { GetGfxDevice().EndProfileEvent(); }
    ProfiledStep(const ProfiledStep&) = delete;
    ProfiledStep& operator=(const ProfiledStep&) = delete;

private:
    ProfilerScope m_Sample;
};

// A record without a shader, or whose shader has no parsed form, counts as having no forward
// subshader. Subshader indices start at zero, so a negative result means there is none.
bool HasForwardSubShader(const RenderObjectData& record)
{
    const Tessaline::IntShader* parsed = record.shader != nullptr ? record.shader->GetTessalineShader() : nullptr;
    return parsed != nullptr && parsed->GetRenderPathSubShader(2) >= 0;
}

// A camera without a target texture draws to the screen, so its depth lives in the back buffer's
// depth surface.
RenderSurfaceHandle TargetDepth(RenderTexture* cameraTarget)
{
    return cameraTarget != nullptr ? cameraTarget->GetDepthSurfaceHandle() : GetGfxDevice().GetBackBufferDepthSurface();
}

// The redraw path: the pre-pass objects' base passes into a depth texture of
// its own, for drivers whose packed depth-stencil cannot be copied.
RenderTexture* RedrawDepthTexture(RenderLoopContext& context, const RenderObjectDataContainer& records,
                                  const std::vector<int32_t>& drawOrder, int width, int height)
{
    GPUSectionScope section(kGPUSectionDeferredPrePass);
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    RenderTexture* depth = pool != nullptr ? pool->GetTempBuffer(width, height, kDepthFormat24, kRTFormatDepth, 0, kRTReadWriteLinear) : nullptr;
    // Without a buffer nothing has been bound or drawn yet, and the caller keeps the depth texture
    // it already had.
    if (depth == nullptr)
        return nullptr;
    depth->SetFilterMode(0);
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(depth);
    // Recording the buffer with the loop hands over its release, so neither this function nor its
    // caller gives it back to the pool.
    AddRenderLoopTempBuffer(context.renderLoop, depth);
    const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The pooled buffer may hold an earlier user's contents. Clearing depth to 1, the far plane,
    // lets every object drawn afterwards pass a less-than depth test on empty pixels.
    device.Clear(kGfxClearAll, clear, 1.0f, 0);
    device.SetViewMatrix(context.worldToCamera.GetPtr());
    for (int32_t index : drawOrder)
    {
        const RenderObjectData& record = records[size_t(index)];
        // A negative index means the shader has no pre-pass subshader. Such records go to the
        // forward leftovers, which DrawForwardObjectsIntoDepth adds later.
        const int subShader = PrePassSubShaderOf(record.shader);
        if (subShader < 0)
            continue;
        const VisibleNode& node = *record.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        SetObjectScale(device, node.lodFade, node.transformInfo.invScale);
        renderer.ApplyCustomProperties(*record.material, record.shader->GetTessalineShader(), subShader);
        const Tessaline::SubShader& sub = record.shader->GetTessalineShader()->GetSubShader(subShader);
        for (int p = 0; p < sub.GetValidPassCount(); ++p)
        {
            // The pass type sits in the upper 16 bits of the options, so the shift drops the other
            // flags before the comparison. Only base passes are drawn; the subshader's other
            // passes are skipped.
            if ((sub.GetPass(p)->GetPassOptions() >> 16) != Tessaline::kPassPrePassBase)
                continue;
            // A null result means the pass could not be set up, so its geometry is skipped rather
            // than drawn with whatever state the previous object left.
            const ChannelAssigns* channels = record.material->SetPassWithShader(p, record.shader, subShader);
            if (channels == nullptr)
                continue;
            SetupObjectMatrix(node.transformInfo.worldMatrix, node.transformInfo.transformType);
            renderer.Render(record.subsetIndex, *channels);
        }
    }
    return depth;
}

// Adds objects the base pass could not draw to the scene's depth, so that shadow collection and
// depth-reading effects see them. It draws with the replacement depth shader, choosing each
// object's subshader by its RenderType tag.
void DrawForwardObjectsIntoDepth(RenderLoopContext& context, const RenderObjectDataContainer& leftovers,
                                 RenderTexture* depthTexture, RenderTexture* cameraTarget)
{
    GPUSectionScope section(kGPUSectionOpaque);
    ProfiledStep step(gForwardToDepthProfile);
    Shader* depthShader = GetCameraDepthTextureShader();
    if (depthShader == nullptr || depthTexture == nullptr)
        return;
    // When the camera did not ask for a depth texture, the caller gets here only because the main
    // light casts shadows. Then only shadow receivers with a forward subshader are worth drawing,
    // as they are the ones to sample the screen-space shadow.
    const bool cameraWantsDepth = (context.camera->GetDepthTextureMode() & kDepthTextureBit) != 0;
    RenderObjectDataContainer chosen;
    if (cameraWantsDepth)
        chosen = leftovers;
    else
        for (const RenderObjectData& record : leftovers)
            if (record.visibleNode->renderer->GetReceiveShadows() && HasForwardSubShader(record))
                chosen.push_back(record);
    if (chosen.empty())
        return;
    // The depth texture is bound as colour while the camera's own depth buffer stays the depth
    // surface. The objects are thus tested against what the base pass drew, and the depth they
    // write is there when the caller copies that buffer.
    RenderSurfaceHandle color = depthTexture->GetColorSurfaceHandle();
    RenderTexture::SetActive(1, &color, TargetDepth(cameraTarget), &depthTexture);
    RenderSceneShaderReplacement(chosen, depthShader, "RenderType");
}

// Makes the packed texture from what the earlier passes left, returning null if the shader,
// material or buffer cannot be had. Each of those exits comes before the active target is changed,
// so only the successful path has to restore it.
RenderTexture* CombineDepthNormals(RenderLoopContext& context, RenderTexture* cameraTarget, int width, int height)
{
    ProfiledStep step(gCombineProfile);
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-CombineDepthNormals") : nullptr;
    if (shader == nullptr || !shader->IsSupported())
        return nullptr;
    Tovix::Material* material = dynamic_cast<Tovix::Material*>(Object::IDToPointer(s_CombineMaterialID));
    // The cached material is also replaced when the shader lookup now yields a different shader,
    // which would otherwise leave the blit running the old one.
    if (material == nullptr || material->GetShader() != shader)
    {
        material = Tovix::Material::CreateMaterial(*shader, 13);
        s_CombineMaterialID = material != nullptr ? material->GetInstanceID() : 0;
        if (material == nullptr)
            return nullptr;
    }
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    RenderTexture* combined = pool != nullptr ? pool->GetTempBuffer(width, height, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteLinear) : nullptr;
    if (combined == nullptr)
        return nullptr;
    combined->SetFilterMode(0);
    RenderTexture::SetActive(combined);
    const float clear[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    GetGfxDevice().Clear(kGfxClearColor, clear, 1.0f, 0);
    ImageFilters::Blit(nullptr, combined, material, 0, false);
    // The loop owns the buffer's release from here on; the returned pointer is only borrowed.
    AddRenderLoopTempBuffer(context.renderLoop, combined);
    if (Tessaline::g_GlobalProperties != nullptr)
        combined->SetGlobalProperty(Tessaline::MakeFastPropertyName("_CameraDepthNormalsTexture"));
    // The blit left the combined texture active, so the camera's target is bound again for
    // whatever draws next.
    RenderTexture::SetActive(cameraTarget);
    return combined;
}
} // namespace

// Runs the stages in a fixed order, each relying on what the one before left behind: the base pass
// tags the stencil and fills depth, lighting tests those tags and reads that depth, and the final
// pass reads the light buffer. The outputs are borrowed pointers.
void DoPrePassRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects, RenderObjectDataContainer& leftovers,
                         RenderTexture*& outDepthTexture, RenderTexture*& outDepthNormals, RenderTexture*& outMainShadow,
                         const ActiveLights& lights, bool linear, bool& outDepthWasCopied)
{
    outDepthTexture = outDepthNormals = outMainShadow = nullptr;
    outDepthWasCopied = false;
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *context.camera;
    // The indices are filled in before the sort but name positions, not particular records. As the
    // sort reorders the container itself, 0, 1, 2 and so on then visit the objects in sorted
    // order; adding or removing records afterwards would invalidate them.
    std::vector<int32_t> drawOrder(objects.size());
    for (size_t i = 0; i < drawOrder.size(); ++i)
        drawOrder[i] = int32_t(i);
    {
        ProfiledStep step(gSortProfile);
        std::sort(objects.begin(), objects.end(), RenderPrePassObjectSorter());
    }

    Vector4f fade(0.0f, 0.0f, 0.0f, 0.0f), fadeCenter(0.0f, 0.0f, 0.0f, 0.0f);
    CalculateLightShadowFade(camera, 1.0f, fade, fadeCenter);
    SetBuiltinVector("tovix_LightmapFade", fade);
    SetBuiltinVector("tovix_ShadowFadeCenterAndType", fadeCenter);

    // Without render settings the ambient light stays black.
    ColorRGBAf ambient(0.0f, 0.0f, 0.0f, 0.0f);
    if (GetRenderSettingsPtr() != nullptr)
        ambient = GetRenderSettings().GetAmbientLight();
    // Only the colour channels are converted; alpha is not a gamma-encoded colour and passes
    // through unchanged.
    if (linear)
        ambient = ColorRGBAf(GammaToLinearSpace(ambient.r), GammaToLinearSpace(ambient.g), GammaToLinearSpace(ambient.b), ambient.a);
    SetBuiltinVector("tovix_Ambient", Vector4f(ambient.r, ambient.g, ambient.b, ambient.a));

    // The target's surfaces must exist before its depth surface and depth format are asked for
    // below.
    RenderTexture* cameraTarget = camera.GetCurrentTargetTexture();
    if (cameraTarget != nullptr && !cameraTarget->IsCreated())
        cameraTarget->Create();

    const LightingLayers layers(GetLightManager());
    // The base pass and the lights keep their tags in the stencil buffer, and a shader's own
    // stencil settings would overwrite or bypass them. They stay off until lighting is done, and
    // the caller's setting is put back before the final pass.
    const bool savedAllowStencil = Tessaline::g_GlobalAllowShaderStencil;
    Tessaline::g_GlobalAllowShaderStencil = false;
    MinMaxAABB receiverBounds;

    const ShadowCullData* cullData = static_cast<const ShadowCullData*>(context.shadowCullData);
    // An infinite distance makes the beyond-shadows test false for every object, so without cull
    // data none is tagged as too far for shadows.
    const float shadowDistance = cullData != nullptr ? cullData->shadowDistance : std::numeric_limits<float>::infinity();
    RenderTexture* normals =
        RenderPrePassBasePass(context, objects, drawOrder, cameraTarget, layers, shadowDistance, leftovers, receiverBounds);
    // This stands in until a redraw or copy replaces it. If neither can be made, lighting still
    // gets this texture and the copied flag stays false.
    outDepthTexture = normals;

    // A viewport narrower than one pixel truncates to 0, which is no valid buffer size; 0.6 by 300
    // gives 1 by 300.
    const int width = std::max(1, int(context.renderRect.width));
    const int height = std::max(1, int(context.renderRect.height));
    if (gGraphicsCaps.buggyPackedDepthStencil)
    {
        if (RenderTexture* redrawn = RedrawDepthTexture(context, objects, drawOrder, width, height))
        {
            outDepthTexture = redrawn;
            // The flag is set for a redraw as well as for a device copy: either way the result is
            // a depth texture separate from the base pass's output.
            outDepthWasCopied = true;
        }
    }

    // When there is a main light it is entry 0 of the list, so the list and its light are checked
    // before the shadow setting is read.
    const bool mainLightShadows = lights.hasMainLight && !lights.lights.empty() && lights.lights[0].light != nullptr &&
                                  lights.lights[0].light->GetShadows() != 0;
    // This must come before the depth copy below, or the copy would lack the forward objects and
    // they would get shadows computed for the surfaces behind them.
    if (gGraphicsCaps.hasForwardObjectsIntoDepth && (mainLightShadows || (camera.GetDepthTextureMode() & kDepthTextureBit) != 0) &&
        !leftovers.empty())
        DrawForwardObjectsIntoDepth(context, leftovers, outDepthTexture, cameraTarget);

    if (!gGraphicsCaps.buggyPackedDepthStencil)
    {
        RenderBufferManager* pool = GetRenderBufferManagerPtr();
        // The copy takes the camera target's depth format, or 24 bits for the screen, so that
        // source and destination agree.
        const DepthBufferFormat depthFormat = cameraTarget != nullptr ? cameraTarget->GetDepthFormat() : kDepthFormat24;
        RenderTexture* copy = pool != nullptr ? pool->GetTempBuffer(width, height, depthFormat, kRTFormatDepth, kRBDepthSurfaceHint,
                                                                    kRTReadWriteLinear)
                                              : nullptr;
        if (copy != nullptr)
        {
            copy->SetFilterMode(0);
            AddRenderLoopTempBuffer(context.renderLoop, copy);
            device.ResolveDepthIntoTexture(copy->GetColorSurfaceHandle(), copy->GetDepthSurfaceHandle());
            outDepthTexture = copy;
            outDepthWasCopied = true;
        }
    }

    RenderTexture* lightBuffer = nullptr;
    // Lighting receives the base pass's layers and receiver bounds, so the stencil bits it tests
    // are the ones the objects were tagged with.
    outMainShadow = RenderPrePassLighting(context, lights, cameraTarget, outDepthTexture, normals, lightBuffer, fade, layers,
                                          receiverBounds);
    Tessaline::g_GlobalAllowShaderStencil = savedAllowStencil;

    // The tags are still in the buffer here and would confuse later stencil users. Only the
    // stencil is cleared, and only after lighting, which needs the tags; colour and depth are
    // kept.
    if (camera.GetClearStencilAfterLightingPass())
    {
        const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        device.Clear(kGfxClearStencil, clear, 1.0f, 0);
    }

    RenderPrePassFinalPass(context, objects, drawOrder, cameraTarget, lightBuffer, camera.GetUsingHDR(), linear);

    // The light buffer joins the loop's temporary buffers only now that the final pass has
    // finished reading it.
    if (lightBuffer != nullptr)
    {
        device.SetSurfaceFlags(lightBuffer->GetColorSurfaceHandle(), 0, 0xFFFFFFFCu);
        device.SetSurfaceFlags(lightBuffer->GetDepthSurfaceHandle(), 0, 0xFFFFFFFCu);
        AddRenderLoopTempBuffer(context.renderLoop, lightBuffer);
    }

    if ((camera.GetDepthTextureMode() & kDepthNormalsTextureBit) != 0)
        outDepthNormals = CombineDepthNormals(context, cameraTarget, width, height);

    // The stages above set view matrices and normalization of their own, so both are reset for
    // whatever draws after the loop.
    device.SetViewMatrix(context.worldToCamera.GetPtr());
    device.SetNormalizationBackface(kNormalizationDisabled, false);
}
