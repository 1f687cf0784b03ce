/*
 * Passes shadow state to shaders in two ways: switches in the global keyword table, and matrices
 * and vectors in the device's built-in parameter store. The two keyword setters write absolute
 * state, so a light does not depend on what the previous one left, and their choice holds until
 * the next call. The support and soft-shadow queries only read the device capabilities and the
 * current quality level.
 */
#include "Runtime/Camera/ShadowKeywords.h"

#include "Runtime/Camera/Light.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <algorithm>
#include <string>

// Both coordinates stay within -1 to 1, but some taps are longer than 1 (the second is about
// 1.24), so the kernel fills a square rather than a disc.
const Vector2f kShadowBlurTaps[8] = {
    Vector2f(-0.957152f, -0.387798f), Vector2f(-0.799006f, 0.953368f), Vector2f(0.940856f, 0.726248f),
    Vector2f(0.59923f, -0.8811f),     Vector2f(-0.288248f, -0.855525f), Vector2f(0.038728f, 0.890072f),
    Vector2f(0.9541f, -0.130284f),    Vector2f(-0.455428f, 0.317178f)};

namespace
{
void SetKeyword(keywords::BuiltinKeyword keyword, bool enabled)
{
    if (enabled)
        g_ShaderKeywords.Enable(ShaderKeyword(keyword));
    else
        g_ShaderKeywords.Disable(ShaderKeyword(keyword));
}

// Without quality settings the projection counts as 0, which keeps the split-sphere keyword off.
int CurrentShadowProjection()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().shadowProjection : 0;
}

} // namespace

// Exactly one of the screen, depth and cube keywords ends up enabled, even for shadowType 0; a
// light without shadows needs SetNoShadowsKeywords instead.
void SetShadowsKeywords(int lightType, int shadowType, bool screenSpace, bool softEnabled)
{
    SetKeyword(keywords::kShadowsOff, false);
    // Cleared up front because the point light branch does not touch it, and a value left by an
    // earlier light would survive.
    SetKeyword(keywords::kShadowsNative, false);
    SetKeyword(keywords::kShadowsSoft, shadowType == 2 && softEnabled);
    SetKeyword(keywords::kShadowsSplitSpheres,
               shadowType != 0 && lightType == kLightDirectional && CurrentShadowProjection() == 1);
    if (screenSpace)
    {
        SetKeyword(keywords::kShadowsScreen, true);
        SetKeyword(keywords::kShadowsDepth, false);
        SetKeyword(keywords::kShadowsCube, false);
        SetKeyword(keywords::kShadowsNative, gGraphicsCaps.hasNativeShadowMap && !gGraphicsCaps.hasShadowCollectorPass);
    }
    else if (lightType == kLightPoint)
    {
        SetKeyword(keywords::kShadowsCube, true);
        SetKeyword(keywords::kShadowsDepth, false);
        SetKeyword(keywords::kShadowsScreen, false);
    }
    else
    {
        SetKeyword(keywords::kShadowsDepth, true);
        SetKeyword(keywords::kShadowsCube, false);
        SetKeyword(keywords::kShadowsScreen, false);
        SetKeyword(keywords::kShadowsNative, gGraphicsCaps.hasNativeShadowMap);
    }
}

void SetNoShadowsKeywords()
{
    SetKeyword(keywords::kShadowsOff, true);
    SetKeyword(keywords::kShadowsDepth, false);
    SetKeyword(keywords::kShadowsScreen, false);
    SetKeyword(keywords::kShadowsCube, false);
    SetKeyword(keywords::kShadowsSoft, false);
    SetKeyword(keywords::kShadowsSplitSpheres, false);
    SetKeyword(keywords::kShadowsNative, false);
}

bool CheckPlatformSupportsShadows(const GraphicsCaps& caps)
{
    return caps.shaderLevel >= 20 && caps.hasRenderToTexture && caps.hasRenderToCubemap &&
           caps.supportsRenderTextureFormat[1] && caps.npotRT >= 1;
}

bool CheckPlatformSupportsShadows() { return CheckPlatformSupportsShadows(gGraphicsCaps); }

bool GetSoftShadowsEnabled()
{
    // Missing quality settings mean no soft shadows, and the test must come before the pointer is
    // used below.
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (gGraphicsCaps.disableSoftShadows || quality == nullptr)
        return false;
    return quality->GetCurrent().shadows >= 2 && quality->GetShadowDistanceForRendering() > 0.0f;
}

void SetCascadedShadowShaderParams(const Matrix4x4f matrices[4], const float splitDistances[5],
                                   const Vector4f splitSpheres[4])
{
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    values.SetMatrixParamByName("_World2Shadow1", matrices[1]);
    values.SetMatrixParamByName("_World2Shadow2", matrices[2]);
    values.SetMatrixParamByName("_World2Shadow3", matrices[3]);
    // Cascade i covers splitDistances[i] to splitDistances[i + 1], so five distances describe four
    // ranges and each inner one is both a far and a near split.
    values.SetVectorParamByName("_LightSplitsNear",
                     Vector4f(splitDistances[0], splitDistances[1], splitDistances[2], splitDistances[3]));
    values.SetVectorParamByName("_LightSplitsFar",
                     Vector4f(splitDistances[1], splitDistances[2], splitDistances[3], splitDistances[4]));
    for (int i = 0; i < 4; ++i)
        values.SetVectorParamByName(("tovix_ShadowSplitSpheres" + std::to_string(i)).c_str(), splitSpheres[i]);
    // The w of each sphere must already be the squared radius; nothing is squared here.
    values.SetVectorParamByName("tovix_ShadowSplitSqRadii",
                     Vector4f(splitSpheres[0].w, splitSpheres[1].w, splitSpheres[2].w, splitSpheres[3].w));
}

bool ShouldUseRotatedShadowBlur(int pixelFillrate) { return pixelFillrate >= 4000 || pixelFillrate == -1; }

float ShadowBlurViewportScale(float viewportWidth, float viewportHeight)
{
    // 800 x 600 gives 1.25 * 1.25 = 1.5625; 1280 x 720 gives 2 * 1.5 = 3, which is clamped to 2.
    return std::clamp((viewportWidth / 640.0f) * (viewportHeight / 480.0f), 1.0f, 2.0f);
}
