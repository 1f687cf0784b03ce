#pragma once
// A spot, directional, point or area light. While enabled on an active game
// object it is listed in the light manager, from which each camera culls its
// active lights. The light caches what the renderers read every frame (world
// position, world-to-light matrix, final colour, cone terms, keyword and
// texture) and sets its shader parameters for the forward passes and the
// fixed-function vertex lights. Main thread only.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/HaloEntryHandle.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

namespace Tovix
{
class Texture;
}
class Flare;
class GfxDevice;

enum LightType
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightArea = 3
};

enum LightRenderMode
{
    kLightRenderModeAuto = 0,
    kLightRenderModeImportant = 1,
    kLightRenderModeNotImportant = 2
};

enum LightmappingMode
{
    kLightmappingRealtimeOnly = 0,
    kLightmappingAuto = 1,
    kLightmappingBakedOnly = 2
};

// The shadow parameters a light stores; their use lies with shadow rendering.
struct ShadowSettings
{
    int m_Type = 0; // 0 no shadows
    int m_Resolution = -1; // -1: the quality level's resolution
    float m_Strength = 1.0f;
    float m_Bias = 0.05f;
    float m_Softness = 4.0f;
    float m_SoftnessFade = 1.0f;

    void Reset() { *this = ShadowSettings(); }

    static const char* GetTypeString() { return "ShadowSettings"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_Resolution, "m_Resolution");
        transfer.Transfer(m_Strength, "m_Strength");
        transfer.Transfer(m_Bias, "m_Bias");
        transfer.Transfer(m_Softness, "m_Softness");
        transfer.Transfer(m_SoftnessFade, "m_SoftnessFade");
    }
};

class Light : public Behaviour
{
    REGISTER_DERIVED_CLASS(Light, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass();
    static void CleanupClass() {}

    // The attenuation law of the whole lighting system; x is a squared
    // distance over the squared range.
    static float AttenuateNormalized(float x);
    static float CalcQuadFac(float range) { return 25.0f / (range * range); }
    // No cut-off: ranks lights and weighs them into spherical harmonics.
    float AttenuateApprox(float sqrDistance) const { return 1.0f / (1.0f + CalcQuadFac(m_Range) * sqrDistance); }

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void TransformChanged();

    LightType GetType() const { return LightType(m_Type); }
    void SetType(LightType type);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    float GetIntensity() const { return m_Intensity; }
    // Clamped to 0..8.
    void SetIntensity(float intensity);
    float GetRange() const { return m_Range; }
    void SetRange(float range);
    float GetSpotAngle() const { return m_SpotAngle; }
    void SetSpotAngle(float angle);
    float GetCookieSize() const { return m_CookieSize; }
    void SetCookieSize(float size);
    const ShadowSettings& GetShadowSettings() const { return m_Shadows; }
    ShadowSettings& GetWritableShadowSettings() { return m_Shadows; }
    int GetShadows() const { return m_Shadows.m_Type; }
    void SetShadows(int type) { m_Shadows.m_Type = type; }
    Tovix::Texture* GetCookie() const;
    void SetCookie(Tovix::Texture* cookie);
    bool GetDrawHalo() const { return m_DrawHalo; }
    void SetDrawHalo(bool draw) { m_DrawHalo = draw; SetupHalo(); }
    // The lens flare drawn at the light, or null.
    Flare* GetFlare() const;
    void SetFlare(Flare* flare);
    bool GetActuallyLightmapped() const { return m_ActuallyLightmapped; }
    void SetActuallyLightmapped(bool lightmapped);
    int GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int mode) { m_RenderMode = mode; }
    uint32_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    int GetLightmappingMode() const { return m_Lightmapping; }
    void SetLightmappingMode(int mode) { m_Lightmapping = mode; }

    bool IsValidToRender() const;
    int GetFinalShadowResolution() const;

    // Renderer-facing caches and set-up.
    void Precalc();
    const Vector3f& GetWorldPosition() const { return m_WorldPosition; }
    const Matrix4x4f& GetWorldToLocalMatrix() const { return m_World2Local; }
    const ColorRGBAf& GetFinalColor() const { return m_FinalColor; }
    float GetCotanHalfSpotAngle() const { return m_CotanHalfSpotAngle; }
    float GetInvCosHalfSpotAngle() const { return m_InvCosHalfSpotAngle; }
    int GetLightTextureID() const { return m_LightTextureID; }
    int GetLightKeyword() const { return m_LightKeyword; }
    bool HasCookie() const { return GetCookie() != nullptr; }
    // Leaves out untouched for a directional light without a cookie.
    void GetMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const;
    void SetLightKeyword() const;
    void SetPropsToTessaline(float fade) const;
    void ComputeGfxLight(GfxVertexLight& out) const;
    void SetupVertexLight(int index, float scale);
    void SetupHalo();
    void SetupFlare();
    // The transform's forward direction, (0, 0, 1) in light space.
    Vector3f GetForward() const;

    // The light manager's intrusive list links.
    Light* m_ListPrev = nullptr;
    Light* m_ListNext = nullptr;

private:
    friend struct LightTestAccess;
    void RefreshCachedTransform();
    void InvalidateVertexLight() { m_GfxLightValid = false; }
    bool IsEnabledAndActive() const;

    int m_Type;
    ColorRGBAf m_Color;
    float m_Intensity;
    float m_Range;
    float m_SpotAngle;
    float m_CookieSize;
    ShadowSettings m_Shadows;
    PPtr<Tovix::Texture> m_Cookie;
    bool m_DrawHalo;
    bool m_ActuallyLightmapped;
    PPtr<Flare> m_Flare;
    int m_RenderMode;
    uint32_t m_CullingMask;
    int m_Lightmapping;

    Matrix4x4f m_World2Local;
    Vector3f m_WorldPosition;
    ColorRGBAf m_FinalColor;
    float m_CotanHalfSpotAngle;
    float m_InvCosHalfSpotAngle;
    int m_LightTextureID;
    int m_MatrixKind;
    int m_LightKeyword;
    HaloEntryHandle m_HaloEntry;
    int m_FlareHandle;
    GfxVertexLight m_GfxLight;
    bool m_GfxLightValid;
};

// Ambient from the render settings, then each non-null light as device light
// n; the device's lights after the last are disabled.
void SetupVertexLights(const std::vector<Light*>& lights);
void SetLightScissorRect(const Rectf& lightRect, const Rectf& viewRect, bool rectIsTargetRelative, GfxDevice& device);
void ClearScissorRect(bool restore, const int saved[4], GfxDevice& device);
