/*
 * Draws a screen shadow map through a blur material into a temporary texture and hands that back
 * in place of the map. The steps that can fail, finding a material and getting a target, come
 * before any drawing, and on failure the caller gets its own map back, still unreleased. After
 * that point the map is given up and the new texture is the result. The target is left as the
 * active render texture, while wireframe mode and the matrices are restored.
 */
#include "Runtime/Camera/ShadowBlur.h"

#include "External/tessaline/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ShadowKeywords.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsDevicesDB.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Shaders/Assets/InternalMaterial.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/Tessaline.h"

#include <string>

namespace
{
// Kept by instance ID: a destroyed material is made again, never dangles.
int s_BlurMaterialID = 0;
int s_RotatedBlurMaterialID = 0;
} // namespace

RenderTexture* BlurScreenShadowMap(RenderTexture* map, int shadowType, float farClip, float softness,
                                   float softnessFade)
{
    (void)shadowType;
    if (map == nullptr)
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    // Dividing by the far clip turns distances into fractions of the view depth: a far clip of 100
    // with a fade of 1 gives 0.002 and 0.04. A far clip of zero or less leaves the previous
    // values.
    if (Tessaline::g_GlobalProperties != nullptr && farClip > 0.0f)
        Tessaline::g_GlobalProperties->SetVector(Tessaline::MakeFastPropertyName("tovix_ShadowBlurParams"),
                                                 0.2f / farClip, 4.0f * softnessFade / farClip, 0.0f, 0.0f);
    map->SetFilterMode(0);
    map->ApplySettings();

    Tovix::Material* material = GetInternalMaterial("Hidden/Shadow-ScreenBlur", s_BlurMaterialID);
    Tovix::Material* rotated = GetInternalMaterial("Hidden/Shadow-ScreenBlurRotated", s_RotatedBlurMaterialID);
    // The rotated variant needs a supported shader and a GPU whose fill rate passes the test. It
    // replaces the plain material even when that one is missing, and works with a spread reduced
    // to 80 percent.
    if (rotated != nullptr && rotated->GetShader() != nullptr && rotated->GetShader()->IsSupported() &&
        ShouldUseRotatedShadowBlur(GetGraphicsPixelFillrate(int(gGraphicsCaps.vendorID), int(gGraphicsCaps.deviceID))))
    {
        material = rotated;
        softness *= 0.8f;
    }
    if (material == nullptr)
        return map;

    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    RenderTexture* target =
        pool != nullptr ? pool->GetTempBuffer(-1, -1, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteLinear, 1)
                        : nullptr;
    if (target == nullptr)
        return map;
    RenderTexture::SetActive(target);
    const bool wireframe = device.GetWireframe();
    // The full-screen quad must be filled, also when the scene is drawn as wireframe.
    device.SetWireframe(false);

    const RenderManager* manager = GetRenderManagerPtr();
    const int* viewport = manager != nullptr ? manager->GetCurrentViewPort() : nullptr;
    const float s = viewport != nullptr ? softness * ShadowBlurViewportScale(float(viewport[2]), float(viewport[3]))
                                        : softness;
    // Texels become texture coordinates: a spread of 2 on a map 1024 wide is about 0.002. The two
    // axes are scaled apart so that the spread stays even on a map that is not square.
    const float offsetX = s / float(map->GetWidth() > 0 ? map->GetWidth() : 1);
    const float offsetY = s / float(map->GetHeight() > 0 ? map->GetHeight() : 1);

    const float clearColor[4] = {1.0f, 0.0f, 1.0f, 0.0f};
    GraphicsHelper::Clear(kGfxClearColor, clearColor, 1.0f, 0);
    {
        DeviceMVPMatricesState saved(device);
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);
        for (int i = 0; i < 8; ++i)
            material->SetColor(Tessaline::MakeFastPropertyName(("_BlurOffsets" + std::to_string(i)).c_str()),
                               ColorRGBAf(kShadowBlurTaps[i].x * offsetX, kShadowBlurTaps[i].y * offsetY, 0.0f, 0.0f));
        material->SetTexture(Tessaline::MakeFastPropertyName("_MainTex"), map);
        // If the pass cannot be set the target keeps its clear colour, and it is still returned.
        if (material->SetPass(0) != nullptr)
        {
            device.ImmediateBegin(kPrimitiveQuads);
            const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (const auto& c : corners)
            {
                device.ImmediateTexCoordAll(c[0], c[1], 0.0f);
                device.ImmediateVertex(c[0], c[1], 0.0f);
            }
            device.ImmediateEnd();
        }
    }
    // Released after the draw, which samples the map; earlier, the pool could give it out again.
    // The pool cannot be null here, since the target came from it.
    pool->ReleaseTempBuffer(map);
    device.SetWireframe(wireframe);
    return target;
}
