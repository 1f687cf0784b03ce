/*
 * Publishes the values with which a light's receivers look up their shadow, writing them into the
 * device's shared builtin parameters. The matrix and the fade go out with or without a map, while
 * the sample offsets need the map's size and so come last, behind an early return. A later call
 * for another light overwrites the same names.
 */
#include "Runtime/Camera/ShadowReceiverParams.h"

#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/Tessaline.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"

void SetLightShadowProps(const Camera& camera, const Light& light, RenderTexture* shadowMap,
                         const Matrix4x4f& shadowMatrix, bool dualLightmaps)
{
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    values.SetMatrixParamByName("_World2Shadow", shadowMatrix);
    if (Tessaline::g_GlobalProperties != nullptr && shadowMap != nullptr)
        Tessaline::g_GlobalProperties->SetTexture(Tessaline::MakeFastPropertyName("_ShadowMapTexture"), shadowMap);
    if (light.GetType() == kLightPoint)
    {
        const Vector3f& p = light.GetWorldPosition();
        const float range = light.GetRange();
        // w is the reciprocal of the range, 0.05 for a range of 20; a zero range gives 0 instead
        // of a division by zero.
        values.SetVectorParamByName("_LightPositionRange", Vector4f(p.x, p.y, p.z, range != 0.0f ? 1.0f / range : 0.0f));
    }
    Vector4f fade, centerAndType;
    CalculateLightShadowFade(camera, light.GetShadowSettings().m_Strength, fade, centerAndType);
    values.SetVectorParamByName("tovix_LightmapFade", fade);
    // A copy, so that tovix_LightmapFade keeps the full fade.
    Vector4f shadowData = fade;
    if (dualLightmaps)
        shadowData.z = shadowData.w = 0.0f;
    values.SetVectorParamByName("_LightShadowData", shadowData);
    values.SetVectorParamByName("tovix_ShadowFadeCenterAndType", centerAndType);
    if (shadowMap == nullptr)
        return;
    // Half a texel each way: a map 1024 wide gives x offsets of about -0.000488 and 0.000488. The
    // floor of 1 keeps the divisor from being zero.
    const float w = float(shadowMap->GetGLWidth() > 0 ? shadowMap->GetGLWidth() : 1);
    const float h = float(shadowMap->GetGLHeight() > 0 ? shadowMap->GetGLHeight() : 1);
    values.SetVectorParamByName("_ShadowOffsets0", Vector4f(-0.5f / w, -0.5f / h, 0.0f, 0.0f));
    values.SetVectorParamByName("_ShadowOffsets1", Vector4f(0.5f / w, -0.5f / h, 0.0f, 0.0f));
    values.SetVectorParamByName("_ShadowOffsets2", Vector4f(-0.5f / w, 0.5f / h, 0.0f, 0.0f));
    values.SetVectorParamByName("_ShadowOffsets3", Vector4f(0.5f / w, 0.5f / h, 0.0f, 0.0f));
}
