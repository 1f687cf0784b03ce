#include "Runtime/Camera/ShadowReceiverParams.h"

#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/Tessaline.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"

namespace
{
void SetVector(BuiltinShaderParamValues& values, const char* name, const Vector4f& value)
{
    int index = -1;
    if (IsVectorBuiltinParam(name, &index))
        values.SetVectorParam(index, value);
}
} // namespace

void SetLightShadowProps(const Camera& camera, const Light& light, RenderTexture* shadowMap,
                         const Matrix4x4f& shadowMatrix, bool dualLightmaps)
{
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    int index = -1;
    if (IsMatrixBuiltinParam("_World2Shadow", &index))
        values.SetMatrixParam(index, shadowMatrix);
    if (Tessaline::g_GlobalProperties != nullptr && shadowMap != nullptr)
        Tessaline::g_GlobalProperties->SetTexture(Tessaline::MakeFastPropertyName("_ShadowMapTexture"), shadowMap);
    if (light.GetType() == kLightPoint)
    {
        const Vector3f& p = light.GetWorldPosition();
        const float range = light.GetRange();
        SetVector(values, "_LightPositionRange", Vector4f(p.x, p.y, p.z, range != 0.0f ? 1.0f / range : 0.0f));
    }
    Vector4f fade, centerAndType;
    CalculateLightShadowFade(camera, light.GetShadowSettings().m_Strength, fade, centerAndType);
    SetVector(values, "tovix_LightmapFade", fade);
    Vector4f shadowData = fade;
    if (dualLightmaps)
        shadowData.z = shadowData.w = 0.0f;
    SetVector(values, "_LightShadowData", shadowData);
    SetVector(values, "tovix_ShadowFadeCenterAndType", centerAndType);
    if (shadowMap == nullptr)
        return;
    const float w = float(shadowMap->GetGLWidth() > 0 ? shadowMap->GetGLWidth() : 1);
    const float h = float(shadowMap->GetGLHeight() > 0 ? shadowMap->GetGLHeight() : 1);
    SetVector(values, "_ShadowOffsets0", Vector4f(-0.5f / w, -0.5f / h, 0.0f, 0.0f));
    SetVector(values, "_ShadowOffsets1", Vector4f(0.5f / w, -0.5f / h, 0.0f, 0.0f));
    SetVector(values, "_ShadowOffsets2", Vector4f(-0.5f / w, 0.5f / h, 0.0f, 0.0f));
    SetVector(values, "_ShadowOffsets3", Vector4f(0.5f / w, 0.5f / h, 0.0f, 0.0f));
}
