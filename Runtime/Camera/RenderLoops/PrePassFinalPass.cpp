/*
 * Draws the pre-pass objects once more, now with the accumulated lighting as an input. What holds
 * for the whole pass comes first: target, sRGB writing, light buffer texture, HDR keyword and
 * ambient. The loop then walks the draw order and hands subsets to a BatchRenderer. Neighbouring
 * static-batch records whose FinalRunState agrees share one pass setup. A new run or a new pass
 * flushes the batch before the state changes, because pending draws rely on the state they were
 * added under.
 */
#include "Runtime/Camera/RenderLoops/PrePassFinalPass.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderLoops/PrePassBasePass.h"
#include "Runtime/Camera/RenderLoops/RenderLoopHooks.h"
#include "Runtime/Camera/RenderQueueUtility.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/Tessaline.h"
#include "External/tessaline/Runtime/IntShader.h"
#include "External/tessaline/Runtime/ShaderPass.h"
#include "External/tessaline/Runtime/SubShader.h"

#include <cmath>
#include <cstring>

namespace
{
ProfilerInformation gFinalPassProfile("RenderPrePass.FinalPass", kProfilerRender);

// The per-object state that one batch must have in common. Anything the setup in the loop reads
// from a record or its renderer has to be compared here, or a batched object would be drawn with
// its neighbour's values.
struct FinalRunState
{
    // False until a record has been stored, so the first record of the loop can't continue a run.
    bool valid = false;
    int transformType = 0;
    const Tovix::Material* material = nullptr;
    const Shader* shader = nullptr;
    int subShader = -1;
    float invScale = 0.0f;
    float lodFade = 0.0f;
    uint32_t customPropertiesHash = 0;
    int lightmapIndex = 0;
    Vector4f lightmapST;

    // Scale and fade are compared with a tolerance, the rest exactly. The loop stores a state only
    // when a run starts, so records are measured against the first of their run and tiny
    // differences can't add up along it.
    bool Continues(const FinalRunState& o) const
    {
        return valid && o.valid && transformType == o.transformType && material == o.material && shader == o.shader &&
               subShader == o.subShader && std::fabs(invScale - o.invScale) < 0.000001f &&
               std::fabs(lodFade - o.lodFade) < 0.000001f && customPropertiesHash == o.customPropertiesHash &&
               lightmapIndex == o.lightmapIndex && lightmapST == o.lightmapST;
    }
};

// The probes interpolated at the renderer's interpolation position, added
// into the SH values.
void AddInterpolatedLightProbe(const VisibleNode& node, float sh[9][3])
{
    // Renderers that aren't a Renderer have no interpolation position; they keep the SH values
    // they came with.
    Renderer* renderer = dynamic_cast<Renderer*>(node.renderer);
    LightProbes* probes = GetLightProbes();
    if (renderer == nullptr || probes == nullptr)
        return;
    float coefficients[kLightProbeCoefficientCount];
    int hint = -1;
    probes->GetInterpolatedLightProbe(renderer->GetLightProbeInterpolationPosition(node.transformInfo.worldAABB), renderer,
                                      coefficients, hint);
    // The coefficients are stored as colour triples: index 7 goes to sh[2][1], the green value of
    // the third coefficient.
    for (int i = 0; i < kLightProbeCoefficientCount; ++i)
        sh[i / 3][i % 3] += coefficients[i];
}

Tessaline::FastPropertyName LightBufferName()
{
    Tessaline::FastPropertyName name;
    name.Init("_LightBuffer");
    return name;
}
} // namespace

void RenderPrePassFinalPass(RenderLoopContext& context, const RenderObjectDataContainer& records,
                            const std::vector<int32_t>& drawOrder, RenderTexture* cameraTarget, RenderTexture* lightBuffer,
                            bool hdr, bool linear)
{
    ProfilerScope sample(gFinalPassProfile);
    GfxDevice& device = GetGfxDevice();
    device.BeginProfileEvent(gFinalPassProfile.name);
    const GPUSectionScope section(kGPUSectionOpaque);
    device.SetNormalizationBackface(kNormalizationDisabled, false);
    RenderTexture::SetActive(cameraTarget);
    // The hardware encodes to sRGB only for a linear-space, non-HDR camera whose target is the
    // back buffer or an sRGB texture. The flag is device state, hence the reset to false at the
    // end.
    device.SetSRGBWrite(!hdr && linear && (cameraTarget == nullptr || cameraTarget->GetSRGBReadWrite()));
    context.camera->ClearNoSkybox(true);

    if (Tessaline::g_GlobalProperties != nullptr)
    {
        ::Texture* texture = lightBuffer;
        if (texture == nullptr)
            texture = hdr ? static_cast<::Texture*>(builtintex::GetBlackTexture()) : static_cast<::Texture*>(builtintex::GetWhiteTexture());
        Tessaline::g_GlobalProperties->SetTextureWithPlacement(LightBufferName(), texture, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    }
    // Both branches are needed: the keyword is global and would otherwise keep the value set for
    // an earlier camera.
    if (hdr)
        g_ShaderKeywords.Enable(ShaderKeyword(keywords::kHDRLightPrepassOn));
    else
        g_ShaderKeywords.Disable(ShaderKeyword(keywords::kHDRLightPrepassOn));

    ColorRGBAf ambient(0.0f, 0.0f, 0.0f, 0.0f);
    if (GetRenderSettingsPtr() != nullptr)
        ambient = GetRenderSettings().GetAmbientLight();
    if (linear)
    {
        // The ambient colour is authored in gamma space, so linear lighting converts it once here,
        // before the loop scales it.
        ambient.r = GammaToLinearSpace(ambient.r);
        ambient.g = GammaToLinearSpace(ambient.g);
        ambient.b = GammaToLinearSpace(ambient.b);
    }

    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    BatchRenderer batch;
    FinalRunState previous;
    int runLength = 0;
    int previousPass = -1;
    // Kept across iterations: records that continue a run reuse the channels from the last
    // SetPassWithShader.
    const ChannelAssigns* channels = nullptr;

    StartRenderLoop();
    for (int32_t index : drawOrder)
    {
        const RenderObjectData& record = records[size_t(index)];
        const VisibleNode& node = *record.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        const Tessaline::IntShader* parsed = record.shader->GetTessalineShader();
        const int subShader = PrePassSubShaderOf(record);
        if (parsed == nullptr || subShader < 0 || subShader >= parsed->GetSubShaderCount())
            continue;

        FinalRunState state;
        state.valid = true;
        state.transformType = node.transformInfo.transformType;
        state.material = record.material;
        state.shader = record.shader;
        state.subShader = subShader;
        state.invScale = node.transformInfo.invScale;
        state.lodFade = node.lodFade;
        state.customPropertiesHash = renderer.GetCustomPropertiesHash();
        state.lightmapIndex = renderer.GetLightmapIndex();
        // Static-batched records get an identity scale and offset, so that differing per-renderer
        // values don't break up their runs.
        state.lightmapST = record.staticBatchIndex != 0 ? Vector4f(1.0f, 1.0f, 0.0f, 0.0f) : renderer.GetLightmapST();
        // Records without a static batch start a new run each time. A skipped record leaves the
        // run untouched, so the next one may still continue it.
        if (record.staticBatchIndex != 0 && state.Continues(previous))
            ++runLength;
        else
        {
            batch.Flush();
            previous = state;
            runLength = 1;
        }

        SetObjectScale(device, node.lodFade, node.transformInfo.invScale);
        renderer.ApplyCustomProperties(*record.material, record.shader->GetTessalineShader(), subShader);

        const Tessaline::SubShader& sub = parsed->GetSubShader(subShader);
        for (int p = 0; p < sub.GetValidPassCount(); ++p)
        {
            // The pass type sits in the bits from 16 up of the pass options.
            if ((sub.GetPass(p)->GetPassOptions() >> 16) != Tessaline::kPassPrePassFinal)
                continue;
            // With two final passes per sub-shader, say 2 and 3, the order is 2, 3, 2, 3, so each
            // step flushes and sets up again even inside a run.
            if (p != previousPass)
                batch.Flush();
            if (p != previousPass || runLength <= 1)
            {
                if (lightmaps != nullptr)
                    SetupObjectLightmaps(*lightmaps, uint32_t(state.lightmapIndex), state.lightmapST, true);
                // The light probes at the renderer, then the ambient in the
                // constant band.
                float sh[9][3];
                // The probe values and the ambient are both added on, so the array has to start at
                // zero.
                std::memset(sh, 0, sizeof(sh));
                if (LightManager::IsProbeLit(node))
                    AddInterpolatedLightProbe(node, sh);
                // The constant SH basis function is about 0.2821, the inverse of the scale. An
                // ambient of 0.5 is stored as 1.7725 and evaluates to 0.5 again.
                sh[0][0] += ambient.r * kPrePassAmbientSHScale;
                sh[0][1] += ambient.g * kPrePassAmbientSHScale;
                sh[0][2] += ambient.b * kPrePassAmbientSHScale;
                SetSHConstants(sh, device.GetBuiltinParamValues());
                channels = record.material->SetPassWithShader(p, record.shader, subShader);
            }
            previousPass = p;
            if (channels != nullptr)
                batch.Add(&renderer, record.subsetIndex, channels, node.transformInfo.worldMatrix, node.transformInfo.transformType);
        }
    }
    // Submits the last run, which no later record would flush.
    batch.Flush();
    EndRenderLoop();
    device.SetSRGBWrite(false);
    device.EndProfileEvent();
}
