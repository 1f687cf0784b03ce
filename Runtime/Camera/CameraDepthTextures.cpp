// The camera's depth and depth-normals textures: temporary buffers of one
// render, drawn before the main render with the built-in depth shaders as
// replacements on the "RenderType" tag, and set as global shader textures.

#include "Runtime/Camera/Camera.h"

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/RenderLoopHooks.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/Tessaline.h"

#include <algorithm>

namespace
{
ProfilerInformation gUpdateDepthTextureProfile("UpdateDepthTexture", kProfilerRender);
ProfilerInformation gUpdateDepthNormalsTextureProfile("UpdateDepthNormalsTexture", kProfilerRender);

// Bits of m_DepthTextureMode, so a mode of 3 asks for both textures.
enum
{
    kDepthTextureBit = 1,
    kDepthNormalsTextureBit = 2
};

// By name through the script mapper, which lists the built-in hidden shaders.
Shader* FindBuiltinDepthShader(const char* name)
{
    // Null stands for three cases alike: no mapper, no shader of that name, or one the hardware
    // does not support. RenderDepthTexture then returns before it touches its slot.
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(name) : nullptr;
    return shader != nullptr && shader->IsSupported() ? shader : nullptr;
}

} // namespace

Shader* GetCameraDepthTextureShader()
{
    return FindBuiltinDepthShader("Hidden/Camera-DepthTexture");
}

Shader* GetCameraDepthNormalsTextureShader()
{
    return FindBuiltinDepthShader("Hidden/Camera-DepthNormalTexture");
}

void Camera::UpdateDepthTextures(const CullResults& results)
{
    static const ShaderKeyword kSoftParticles = keywords::Create("SOFTPARTICLES_ON");
    // The keyword is global and may still be on from another camera's render, so it is switched
    // off first and enabled again only where this camera will have a depth texture to read.
    g_ShaderKeywords.Disable(kSoftParticles);
    const QualitySettings* quality = GetQualitySettingsPtr();
    const bool soft = quality != nullptr && quality->GetCurrent().softParticles;
    int mode = m_DepthTextureMode;
    // The pre-pass loop makes the depth-normals texture, and the depth
    // texture where the device lets it.
    const bool prePass = CalculateRenderingPath() == 2;
    if (soft && prePass)
        g_ShaderKeywords.Enable(kSoftParticles);
    // Starting from mode 3, a device whose pre-pass provides the depth texture ends at 0 and
    // nothing is drawn here; on any other device it ends at 1, so just the depth texture is drawn,
    // even if the camera never asked for it.
    if (prePass)
    {
        // The pre-pass loop makes the depth texture itself where it can.
        if (gGraphicsCaps.prePassProvidesDepthTexture)
            mode &= ~kDepthTextureBit;
        else
            mode |= kDepthTextureBit;
        mode &= ~kDepthNormalsTextureBit;
    }
    if (mode == 0 || !gGraphicsCaps.hasRenderToTexture || gGraphicsCaps.shaderLevel < 20 ||
        !gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth])
        return;
    // Placed after the capability test, so that soft particles stay off when the device cannot
    // make the depth texture.
    if (soft && (mode & kDepthTextureBit) != 0)
        g_ShaderKeywords.Enable(kSoftParticles);
    if (!IsValidToRender())
        return;
    if ((mode & kDepthTextureBit) != 0)
    {
        ProfilerScope sample(gUpdateDepthTextureProfile, this);
        RenderDepthTexture(results, &m_DepthTexture, kRTFormatDepth, GetCameraDepthTextureShader(), ColorRGBAf(1, 1, 1, 1),
                           "_CameraDepthTexture");
    }
    if ((mode & kDepthNormalsTextureBit) != 0)
    {
        ProfilerScope sample(gUpdateDepthNormalsTextureProfile, this);
        RenderDepthTexture(results, &m_DepthNormalsTexture, kRTFormatARGB32, GetCameraDepthNormalsTextureShader(),
                           ColorRGBAf(0.5f, 0.5f, 1, 1), "_CameraDepthNormalsTexture");
    }
}

// Draws the culled nodes into a fresh pool texture and publishes it under the given global name.
// The slot is one of the camera's members: it owns the texture until CleanupDepthTextures, or the
// next call for the same slot, gives it back to the pool.
void Camera::RenderDepthTexture(const CullResults& results, RenderTexture** slot, int colorFormat, Shader* shader,
                                const ColorRGBAf& clearColor, const char* propertyName)
{
    if (shader == nullptr)
        return;
    GPUSectionScope section(kGPUSectionShadowsDepth);
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool == nullptr)
        return;
    // A texture left from an earlier render goes back first; overwriting the slot would lose the
    // only pointer the camera has to it.
    if (*slot != nullptr)
    {
        pool->ReleaseTempBuffer(*slot);
        *slot = nullptr;
    }
    // The current camera's pixel size, as a camera-relative request would give.
    const Rectf rect = GetCameraRect(true);
    // The conversion cuts off the fraction, so a width of 0.6 becomes 0; the lower bound of 1
    // keeps the request from having an empty size.
    const int width = std::max(1, int(rect.width));
    const int height = std::max(1, int(rect.height));
    *slot = pool->GetTempBuffer(width, height, kDepthFormat16, RenderTextureFormat(colorFormat), 0, kRTReadWriteLinear, 1);
    RenderTexture* texture = *slot;
    // When the pool has nothing to give, the slot stays null and the global texture property is
    // left as it was.
    if (texture == nullptr)
        return;
    texture->SetFilterMode(0);
    texture->ApplySettings();
    RenderTexture::SetActive(texture);
    const float rgba[4] = {clearColor.r, clearColor.g, clearColor.b, clearColor.a};
    // Mask 7 clears colour, depth and stencil together, with depth at 1. The pool may hand out a
    // used buffer, so its old contents must not show where no object is drawn.
    GraphicsHelper::Clear(7, rgba, 1.0f, 0);
    gpu_time_sample();

    SetupRender(0);
    // Takes the nodes of the finished cull instead of culling again, so the texture covers the
    // same visible set as the results given.
    RenderSceneShaderReplacement(results.nodes, shader, "RenderType");

    GfxDevice& device = GetGfxDevice();
    device.SetNormalizationBackface(kNormalizationDisabled, false);
    if (Tessaline::g_GlobalProperties != nullptr)
    {
        Tessaline::FastPropertyName name;
        name.Init(propertyName);
        Tessaline::g_GlobalProperties->SetTexture(name, texture);
    }
}

// The slots are nulled even if the pool is already gone, so no stale pointer is left behind and a
// second call does nothing.
void Camera::CleanupDepthTextures()
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    for (RenderTexture** slot : {&m_DepthTexture, &m_DepthNormalsTexture})
    {
        if (*slot != nullptr && pool != nullptr)
            pool->ReleaseTempBuffer(*slot);
        *slot = nullptr;
    }
}
