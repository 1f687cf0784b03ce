/*
 * Decides whether a shader pass may be drawn for the current quality level, and switches
 * lightmapping on or off for one object. The lightmap half writes shared state: the global shader
 * keywords and the device's built-in parameter values. That state stays as it is until the next
 * call, so the call for an object has to come before its draw. Both outcomes set all four
 * keywords, which keeps one object's choice from leaking into the next.
 */
#include "Runtime/Camera/RenderQueueUtility.h"

#include "External/tessaline/Runtime/IntShader.h"
#include "External/tessaline/Runtime/ShaderPass.h"
#include "External/tessaline/Runtime/SubShader.h"
#include "External/tessaline/Library/TexEnv.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// Indices of the built-in texture names "tovix_Lightmap", "tovix_LightmapInd"
// and "tovix_LightmapThird".
const int kLightmapTexEnvs[3] = {9, 10, 11};

// Black stands in for a missing texture; nothing before the built-in
// textures are made.
TextureID BlackTextureID()
{
    const Texture2D* black = builtintex::GetBlackTexture();
    return black != nullptr ? black->GetTextureID() : TextureID();
}

void SetKeyword(int keyword, bool on)
{
    if (on)
        g_ShaderKeywords.Enable(keyword);
    else
        g_ShaderKeywords.Disable(keyword);
}
} // namespace

int GetCurrentRenderOptions()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr && quality->GetCurrent().softVegetation ? kRenderOptionSoftVegetation : 0;
}

bool CheckShouldRenderPass(int passIndex, Tovix::Material& material)
{
    const Shader* shader = material.GetShader();
    const Tessaline::IntShader* parsed = shader != nullptr ? shader->GetTessalineShader() : nullptr;
    if (parsed == nullptr || parsed->GetSubShaderCount() == 0)
        return false;
    const Tessaline::SubShader& sub = parsed->GetActiveSubShader();
    if (passIndex < 0 || passIndex >= sub.GetTotalPassCount())
        return false;
    const int required = sub.GetPass(passIndex)->GetPassOptions();
    // A pass is refused when it requires an option that is not in force. With required 1 and soft
    // vegetation off, 1 & ~0 is 1, so it is skipped; with it on, 1 & ~1 is 0, so it is drawn.
    // Required bits above the lowest sixteen are ignored.
    return (required & ~GetCurrentRenderOptions() & 0xFFFF) == 0;
}

bool SetupObjectLightmaps(const LightmapSettings& settings, uint32_t lightmapIndex, const Vector4f& lightmapST, bool setMatrix)
{
    const TextureID* textures = settings.GetLightmapTextures();
    // The range test comes first, since the array holds three textures per lightmap and index 2
    // reads entries 6 to 8. Only the first of the three decides whether the object counts as
    // lightmapped.
    const bool lightmapped = lightmapIndex < uint32_t(settings.GetLightmapTexturesCount()) &&
                             textures[lightmapIndex * 3].m_ID != 0;
    if (!lightmapped)
    {
        SetKeyword(keywords::kLightmapOff, true);
        SetKeyword(keywords::kDirLightmapOff, true);
        SetKeyword(keywords::kLightmapOn, false);
        SetKeyword(keywords::kDirLightmapOn, false);
        return false;
    }

    SetKeyword(keywords::kLightmapOn, true);
    SetKeyword(keywords::kLightmapOff, false);
    // Exactly one keyword of the directional pair ends up on.
    const bool directional = settings.GetLightmapsMode() == kDirectionalLightmapsMode;
    SetKeyword(keywords::kDirLightmapOn, directional);
    SetKeyword(keywords::kDirLightmapOff, !directional);

    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    for (int i = 0; i < 3; ++i)
    {
        TextureID id = textures[lightmapIndex * 3 + i];
        // Only the second and third texture can be missing here, because the first was tested
        // above.
        if (id.m_ID == 0)
            id = BlackTextureID();
        values.GetWritableTexEnvParam(kLightmapTexEnvs[i]).SetTextureInfo(id, kTexDim2D, nullptr, nullptr);
    }

    static const int stIndex = FindVectorBuiltinParam("tovix_LightmapST");
    values.SetVectorParam(stIndex, lightmapST);
    if (setMatrix)
    {
        static const int matrixIndex = FindMatrixBuiltinParam("tovix_LightmapMatrix");
        // Scale goes on the diagonal and offset in the last column, so u becomes u * x + z: with x
        // 0.5 and z 0.25, u = 1 maps to 0.75.
        Matrix4x4f matrix = Matrix4x4f::identity;
        matrix.Get(0, 0) = lightmapST.x;
        matrix.Get(1, 1) = lightmapST.y;
        matrix.Get(0, 3) = lightmapST.z;
        matrix.Get(1, 3) = lightmapST.w;
        values.SetMatrixParam(matrixIndex, matrix);
    }
    return true;
}
