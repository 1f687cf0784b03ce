/*
 * Holds a light's settings and derives from them what the renderer, the halo and the flare need.
 * Precalc is the centre: it picks texture, matrix kind and shader keyword, computes the final
 * colour and cone terms, and then refreshes halo and flare. Setters store a value and run Precalc,
 * and most also invalidate the vertex light, which SetupVertexLight rebuilds at its next use. The
 * cached position and world-to-light matrix are refreshed when the light is added or its transform
 * changes. Free functions at the end load a list of vertex lights into the device and manage the
 * scissor rectangle.
 */
#include "Runtime/Camera/Light.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/Halo.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform/TransformValueLimits.h"
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/Graphics/Textures/LightAttenuation.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/BitField.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/LogAssert.h"

#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/Tessaline.h"

#include <algorithm>
#include <cmath>

namespace
{
const int kCubemapClassID = 89;
const float kPi = 3.1415927f;

void HandleTransformChanged(void* receiver, int, MessageData&)
{
    static_cast<Light*>(receiver)->TransformChanged();
}

void HandleLevelWasLoaded(void* receiver, int, MessageData&)
{
    static_cast<Light*>(receiver)->SetupHalo();
}

// Converts a channel only in linear colour space; in gamma space it passes through unchanged.
float Linearised(float c)
{
    return GetActiveColorSpace() == kLinearColorSpace ? GammaToLinearSpace(c) : c;
}

// ID 0 stands for no texture.
int InstanceIDOf(const Tovix::Texture* texture)
{
    return texture != nullptr ? texture->GetInstanceID() : 0;
}
} // namespace

float Light::AttenuateNormalized(float x)
{
    return AttenuateLightNormalized(x);
}

// The settings match Reset's and should change with them. Final colour, cone terms, texture ID and
// keyword are placeholders until Precalc runs.
Light::Light(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Type(kLightPoint)
    , m_Color(1.0f, 1.0f, 1.0f, 1.0f)
    , m_Intensity(1.0f)
    , m_Range(10.0f)
    , m_SpotAngle(30.0f)
    , m_CookieSize(10.0f)
    , m_DrawHalo(false)
    , m_ActuallyLightmapped(false)
    , m_RenderMode(kLightRenderModeAuto)
    , m_CullingMask(0xFFFFFFFFu)
    , m_Lightmapping(kLightmappingAuto)
    , m_WorldPosition(0.0f, 0.0f, 0.0f)
    , m_FinalColor(0.0f, 0.0f, 0.0f, 0.0f)
    , m_CotanHalfSpotAngle(0.0f)
    , m_InvCosHalfSpotAngle(0.0f)
    , m_LightTextureID(0)
    , m_MatrixKind(0)
    , m_LightKeyword(keywords::kDirectional)
    , m_FlareHandle(-1)
    , m_GfxLightValid(false)
{
    m_World2Local.SetIdentity();
    m_GfxLight = GfxVertexLight{{0, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 1}, 0.0f, 0.0f, 0.0f, GfxVertexLight::kDirectional};
}

Light::~Light()
{
    // The manager can be gone before the last light is, so its pointer is tested first.
    if (GetLightManagerPtr() != nullptr)
        GetLightManagerPtr()->RemoveLight(this);
}

void Light::InitializeClass()
{
    Tovix::GameObject::RegisterMessageHandler(ClassID(Light), kTransformChanged, &HandleTransformChanged, kIntParameter);
    // A light that outlives its level takes a halo entry from the new level's manager.
    Tovix::GameObject::RegisterMessageHandler(ClassID(Light), kLevelWasLoaded, &HandleLevelWasLoaded, kIntParameter);
}

template<class TransferFunction>
void Light::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_Intensity, "m_Intensity");
    transfer.Transfer(m_Range, "m_Range");
    transfer.Transfer(m_SpotAngle, "m_SpotAngle");
    // Data up to version 2 has no cookie size, so it is derived as twice the spot angle, 60 for an
    // angle of 30. The angle must therefore be transferred before this point.
    if (transfer.IsVersionSmallerOrEqual(2))
        m_CookieSize = 2.0f * m_SpotAngle;
    else
        transfer.Transfer(m_CookieSize, "m_CookieSize");
    transfer.Transfer(m_Shadows, "m_Shadows");
    transfer.Transfer(m_Cookie, "m_Cookie");
    transfer.Transfer(m_DrawHalo, "m_DrawHalo");
    transfer.Transfer(m_ActuallyLightmapped, "m_ActuallyLightmapped");
    // Pads after the flags so that the next field starts aligned; moving it changes the stored
    // layout.
    transfer.Align();
    transfer.Transfer(m_Flare, "m_Flare");
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    // The bit field widens an old mask's bit 5 to the upper layers itself.
    BitField cullingMask(m_CullingMask);
    transfer.Transfer(cullingMask, "m_CullingMask");
    // Needed when loading: the transfer fills the temporary, not the member.
    m_CullingMask = cullingMask.m_Bits;
    transfer.Transfer(m_Lightmapping, "m_Lightmapping");
}

// Restores the stored settings only. Final colour, keyword, halo and flare keep their old state
// until Precalc runs.
void Light::Reset()
{
    Super::Reset();
    m_Type = kLightPoint;
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    m_Shadows.Reset();
    m_Cookie = PPtr<Tovix::Texture>();
    m_DrawHalo = false;
    m_ActuallyLightmapped = false;
    m_Flare = PPtr<Flare>();
    m_RenderMode = kLightRenderModeAuto;
    m_CullingMask = 0xFFFFFFFFu;
    m_Lightmapping = kLightmappingAuto;
}

Tovix::Texture* Light::GetCookie() const
{
    return m_Cookie;
}

// Setters for the spot angle, cookie size and cookie rely on this to correct what they just
// stored, so it has to run before Precalc uses the values.
void Light::CheckConsistency()
{
    Super::CheckConsistency();
    if (Tovix::Texture* cookie = GetCookie())
    {
        const bool isCube = cookie->GetClassID() == kCubemapClassID;
        // A point light takes only a cube map and the other types only a texture that is not one;
        // a mismatch drops the cookie.
        if ((m_Type == kLightPoint) != isCube)
            m_Cookie = PPtr<Tovix::Texture>();
        else if (m_Type == kLightSpot && cookie->GetDataWidth() != cookie->GetDataHeight())
        {
            ErrorStringObject("Spotlight cookies must be square (width and height must be equal)", GetInstanceID());
            m_Cookie = PPtr<Tovix::Texture>();
        }
    }
    // NaN takes the low end of each range, so a stored or scripted NaN never
    // reaches the light's colour, cone or shadow terms.
    m_Range = ClampOrLow(m_Range, 0.0f, INFINITY);
    // With these limits the half angle stays between 0.5 and 89.5 degrees, so neither the sine nor
    // the cosine that Precalc divides by is zero.
    m_SpotAngle = ClampOrLow(m_SpotAngle, 1.0f, 179.0f);
    m_CookieSize = ClampOrLow(m_CookieSize, 0.0f, INFINITY);
    // An infinite range would reach the culling bounds, an infinite cookie
    // size the cookie matrix: Reset's values (scripts may set neither). A
    // finite one is held to the range scripts are: the bounds add and square it.
    if (std::isinf(m_Range))
        m_Range = 10.0f;
    if (std::isinf(m_CookieSize))
        m_CookieSize = 10.0f;
    // Has to follow the tests for infinity, or an infinite range would become this limit instead
    // of 10.
    m_Range = std::min(m_Range, kMaxTransformComponent);
    m_CookieSize = std::min(m_CookieSize, kMaxTransformComponent);
    m_Shadows.m_Bias = ClampOrLow(m_Shadows.m_Bias, 0.0f, 10.0f);
    m_Shadows.m_Softness = ClampOrLow(m_Shadows.m_Softness, 1.0f, 8.0f);
    m_Shadows.m_SoftnessFade = ClampOrLow(m_Shadows.m_SoftnessFade, 0.1f, 5.0f);
    // A stored intensity is kept as it is, but NaN would keep the light
    // active with a NaN colour, and an infinite one makes the final colour
    // infinite: those take the ends of what SetIntensity stores.
    if (!std::isfinite(m_Intensity))
        m_Intensity = ClampOrLow(m_Intensity, 0.0f, 8.0f);
    // The colour and the shadow strength reach the shaders as they are.
    if (!IsFinite(Vector4f(m_Color.r, m_Color.g, m_Color.b, m_Color.a)))
        m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // NaN fails the comparison and so becomes 1, like positive infinity; negative infinity becomes
    // 0.
    if (!std::isfinite(m_Shadows.m_Strength))
        m_Shadows.m_Strength = m_Shadows.m_Strength < 0.0f ? 0.0f : 1.0f;
    // -1 (the quality level's) or low to very high: the shadow map size is
    // shifted by 3 minus it.
    m_Shadows.m_Resolution = std::clamp(m_Shadows.m_Resolution, -1, 3);
}

bool Light::IsEnabledAndActive() const
{
    const Tovix::GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActive() && GetEnabled();
}

void Light::RefreshCachedTransform()
{
    const Tovix::GameObject* go = GetGameObjectPtr();
    // Without a transform the cached matrix and position keep their last values.
    if (go == nullptr || go->QueryComponentTransform() == nullptr)
        return;
    const Transform& transform = go->GetTransform();
    // The matrix leaves out the object's scale, so range and cookie size, which GetMatrix applies
    // itself, stay in world units.
    transform.GetWorldToLocalMatrixNoScale(m_World2Local);
    m_WorldPosition = transform.GetPosition();
}

Vector3f Light::GetForward() const
{
    // Reads the transform directly, not the cache, so the result is current even for a light that
    // is not added to the manager.
    const Tovix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || go->QueryComponentTransform() == nullptr)
        return Vector3f(0.0f, 0.0f, 1.0f);
    return go->GetTransform().TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
}

void Light::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loading from disk skips this refresh; AddToManager reads the transform when it adds the
    // light.
    if ((mode & kDidLoadFromDisk) == 0 && IsEnabledAndActive())
    {
        RefreshCachedTransform();
        SetupHalo();
        SetupFlare();
    }
    InvalidateVertexLight();
    // Runs in each mode, since the derived values are not stored with the light.
    Precalc();
}

void Light::AddToManager()
{
    // Comes first so that the cached position and matrix are current when the manager receives the
    // light.
    RefreshCachedTransform();
    GetLightManager().AddLight(this);
    SetupHalo();
    SetupFlare();
}

void Light::RemoveFromManager()
{
    if (GetLightManagerPtr() != nullptr)
        GetLightManagerPtr()->RemoveLight(this);
    m_HaloEntry.Release();
    if (m_FlareHandle != -1)
        FlareManager::Get().DeleteFlare(m_FlareHandle);
    // Marks the slot as given back; the next SetupFlare that needs one takes a new slot.
    m_FlareHandle = -1;
}

void Light::TransformChanged()
{
    // A light that is not added skips the work, because AddToManager refreshes the transform
    // anyway. Precalc runs here so that halo and flare follow the move.
    if (IsAddedToManager())
    {
        RefreshCachedTransform();
        Precalc();
    }
    // Needed even for a light that is not added: the stored vertex light holds a position and
    // direction taken from the transform.
    InvalidateVertexLight();
}

void Light::SetType(LightType type)
{
    m_Type = type;
    InvalidateVertexLight();
    Precalc();
}

void Light::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    InvalidateVertexLight();
    Precalc();
}

void Light::SetIntensity(float intensity)
{
    // Held to 0 to 8, so 12 is stored as 8.
    m_Intensity = ClampOrLow(intensity, 0.0f, 8.0f);
    InvalidateVertexLight();
    Precalc();
}

void Light::SetRange(float range)
{
    m_Range = ClampOrLow(range, 0.0f, INFINITY);
    InvalidateVertexLight();
    Precalc();
}

void Light::SetSpotAngle(float angle)
{
    m_SpotAngle = angle;
    // Clamps the new angle, 200 to 179 for example, before Precalc takes its sine and cosine. It
    // checks the other settings as well.
    CheckConsistency();
    InvalidateVertexLight();
    Precalc();
}

void Light::SetCookieSize(float size)
{
    m_CookieSize = size;
    CheckConsistency();
    InvalidateVertexLight();
    Precalc();
}

void Light::SetCookie(Tovix::Texture* cookie)
{
    // Comparing IDs avoids loading the current cookie just to find that nothing changes.
    if (m_Cookie.GetInstanceID() == InstanceIDOf(cookie))
        return;
    m_Cookie = PPtr<Tovix::Texture>(cookie);
    // May drop the new cookie again, for instance a flat texture on a point light, so it must
    // precede Precalc. The vertex light stays valid because it uses nothing of the cookie.
    CheckConsistency();
    Precalc();
}

void Light::SetActuallyLightmapped(bool lightmapped)
{
    if (m_ActuallyLightmapped != lightmapped)
        InvalidateVertexLight();
    m_ActuallyLightmapped = lightmapped;
}

bool Light::IsValidToRender() const
{
    // GetMatrix divides by the range for spot and point lights, so a range near zero is refused
    // for both. Other types have no such limit.
    if (m_Type == kLightSpot)
        return m_Range >= 0.001f && m_SpotAngle >= 0.001f;
    if (m_Type == kLightPoint)
        return m_Range >= 0.00000001f;
    return true;
}

int Light::GetFinalShadowResolution() const
{
    // -1 defers to the current quality level; without quality settings the result is 0.
    if (m_Shadows.m_Resolution != -1)
        return m_Shadows.m_Resolution;
    QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().shadowResolution : 0;
}

// Call this after a change to a setting that it reads. Halo and flare come last because the flare
// is pushed with the final colour computed here.
void Light::Precalc()
{
    Tovix::Texture* cookie = GetCookie();
    switch (m_Type)
    {
    case kLightPoint:
        // The texture is kept as an ID and looked up again in SetPropsToTessaline, so no pointer
        // to a destroyed texture is held.
        m_LightTextureID = cookie != nullptr ? cookie->GetInstanceID() : InstanceIDOf(builtintex::GetAttenuationTexture());
        m_MatrixKind = 1;
        m_LightKeyword = cookie != nullptr ? keywords::kPointCookie : keywords::kPoint;
        break;
    case kLightDirectional:
        m_LightTextureID = InstanceIDOf(cookie);
        // The kinds match the cases in GetMatrix: 0 projects along a cone, 1 scales by the range,
        // 2 lays a cookie on a plane and 3 needs no matrix.
        m_MatrixKind = cookie != nullptr ? 2 : 3;
        m_LightKeyword = cookie != nullptr ? keywords::kDirectionalCookie : keywords::kDirectional;
        break;
    case kLightSpot:
    {
        Tovix::Texture* texture = cookie;
        // A spot light without its own cookie takes the scene's default one; without render
        // settings the texture ID becomes 0.
        if (texture == nullptr && GetRenderSettingsPtr() != nullptr)
            texture = GetRenderSettings().GetDefaultSpotCookie();
        m_LightTextureID = InstanceIDOf(texture);
        m_MatrixKind = 0;
        m_LightKeyword = keywords::kSpot;
        break;
    }
    // Types without a case, such as area lights, keep the texture, matrix kind and keyword they
    // had.
    default:
        break;
    }

    // The conversion comes before the intensity, so intensity scales the converted colour
    // linearly. Alpha is scaled but not converted.
    m_FinalColor.r = Linearised(m_Color.r) * m_Intensity;
    m_FinalColor.g = Linearised(m_Color.g) * m_Intensity;
    m_FinalColor.b = Linearised(m_Color.b) * m_Intensity;
    m_FinalColor.a = m_Color.a * m_Intensity;

    // Half the angle in radians: 30 degrees gives 0.262, a cotangent of 3.73 and an inverse cosine
    // of 1.035.
    const float halfAngle = m_SpotAngle * 0.5f / 360.0f * 2.0f * kPi;
    m_CotanHalfSpotAngle = cosf(halfAngle) / sinf(halfAngle);
    m_InvCosHalfSpotAngle = 1.0f / cosf(halfAngle);

    SetupHalo();
    SetupFlare();
}

// Uses the cotangent from Precalc and expects a non-zero range or cookie size for the kind in use.
void Light::GetMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const
{
    Matrix4x4f scale;
    switch (m_MatrixKind)
    {
    case 0:
    {
        Matrix4x4f projection;
        projection.SetIdentity();
        projection.Get(3, 0) = 0.0f;
        projection.Get(3, 1) = 0.0f;
        // Makes w equal 2 * tan(half angle) * z, so x / w and y / w run from -0.5 to 0.5 across
        // the cone. For 30 degrees the factor is 0.536.
        projection.Get(3, 2) = 2.0f / m_CotanHalfSpotAngle;
        projection.Get(3, 3) = 0.0f;
        const float s = 1.0f / m_Range;
        scale.SetScale(Vector3f(s, s, s));
        Matrix4x4f scaled;
        MultiplyMatrices4x4(&scale, &worldToLight, &scaled);
        MultiplyMatrices4x4(&projection, &scaled, &out);
        break;
    }
    case 1:
    {
        // Brings the range to length 1: with range 10, a point 5 units away ends up at 0.5.
        const float s = 1.0f / m_Range;
        scale.SetScale(Vector3f(s, s, s));
        MultiplyMatrices4x4(&scale, &worldToLight, &out);
        break;
    }
    case 2:
    {
        const float s = 1.0f / m_CookieSize;
        // Zero for z flattens the cookie, so it looks the same at each depth along the light.
        scale.SetScale(Vector3f(s, s, 0.0f));
        Matrix4x4f translate;
        translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        Matrix4x4f scaled;
        MultiplyMatrices4x4(&scale, &worldToLight, &scaled);
        // The shift by 0.5 is applied after the scaling and centres the cookie on the light: with
        // size 10, x from -5 to 5 maps to 0 to 1.
        MultiplyMatrices4x4(&translate, &scaled, &out);
        break;
    }
    // Kind 3 leaves the output untouched, so the caller must not read it.
    default:
        break;
    }
}

void Light::SetLightKeyword() const
{
    // Clears the whole keyword range first so that only one light keyword is on. This relies on
    // the light keywords being numbered in one run from kSpot to kPointCookie.
    for (int k = keywords::kSpot; k <= keywords::kPointCookie; ++k)
        g_ShaderKeywords.Disable(ShaderKeyword(k));
    g_ShaderKeywords.Enable(ShaderKeyword(m_LightKeyword));
}

void Light::SetPropsToTessaline(float fade) const
{
    // Looked up per use: a clean-up of the name table gives the texts other ids.
    const Tessaline::FastPropertyName lightColorName = Tessaline::MakeFastPropertyName("_LightColor0");
    const Tessaline::FastPropertyName lightTextureName = Tessaline::MakeFastPropertyName("_LightTexture0");
    const ColorRGBAf& c = m_FinalColor;
    GetGfxDevice().GetBuiltinParamValues().SetVectorParam(lightColorName.BuiltinIndex(),
                                                          Vector4f(c.r * fade, c.g * fade, c.b * fade, c.a * fade));
    // Gives null when the ID is 0 or its texture is gone; the global texture property then keeps
    // its previous value.
    Tovix::Texture* texture = dynamic_cast<Tovix::Texture*>(Object::IDToPointer(m_LightTextureID));
    if (texture != nullptr && Tessaline::g_GlobalProperties != nullptr)
        Tessaline::g_GlobalProperties->SetTexture(lightTextureName, texture);
}

// Reads the transform directly and falls back to the origin when there is none. SetupVertexLight
// stores the result and reuses it until the light is invalidated.
void Light::ComputeGfxLight(GfxVertexLight& out) const
{
    out.type = m_Type;
    out.color[0] = m_FinalColor.r;
    out.color[1] = m_FinalColor.g;
    out.color[2] = m_FinalColor.b;
    out.color[3] = m_FinalColor.a;
    out.range = m_Range;
    const Vector3f forward = GetForward();
    Vector3f position(0.0f, 0.0f, 0.0f);
    if (const Tovix::GameObject* go = GetGameObjectPtr(); go != nullptr && go->QueryComponentTransform() != nullptr)
        position = go->GetTransform().GetPosition();
    auto set4 = [](float* dst, float x, float y, float z, float w) {
        dst[0] = x;
        dst[1] = y;
        dst[2] = z;
        dst[3] = w;
    };
    switch (m_Type)
    {
    case kLightSpot:
        set4(out.position, position.x, position.y, position.z, 1.0f);
        set4(out.spotDirection, forward.x, forward.y, forward.z, 0.0f);
        // Only spot lights have a cone; directional and point lights store -1 as their angle.
        out.spotAngle = m_SpotAngle;
        out.quadAtten = CalcQuadFac(m_Range);
        break;
    case kLightDirectional:
        // With w 0 this holds a direction, the light's forward axis, whereas spot and point lights
        // store a position with w 1.
        set4(out.position, forward.x, forward.y, forward.z, 0.0f);
        out.quadAtten = 0.0f;
        out.spotAngle = -1.0f;
        set4(out.spotDirection, 1.0f, 0.0f, 0.0f, 0.0f);
        break;
    case kLightPoint:
        set4(out.position, position.x, position.y, position.z, 1.0f);
        out.spotAngle = -1.0f;
        out.quadAtten = CalcQuadFac(m_Range);
        set4(out.spotDirection, 1.0f, 0.0f, 0.0f, 0.0f);
        break;
    // Position, cone and attenuation keep what the structure held before; only type, colour and
    // range are new.
    case kLightArea:
        break;
    default:
        ErrorStringObject("Unsupported light type", GetInstanceID());
        break;
    }
}

void Light::SetupVertexLight(int index, float scale)
{
    if (!m_GfxLightValid)
    {
        ComputeGfxLight(m_GfxLight);
        m_GfxLightValid = true;
    }
    // The colour is written on each call from the unscaled final colour, so the scale of an
    // earlier call never accumulates. Alpha is not scaled.
    m_GfxLight.color[0] = m_FinalColor.r * scale;
    m_GfxLight.color[1] = m_FinalColor.g * scale;
    m_GfxLight.color[2] = m_FinalColor.b * scale;
    m_GfxLight.color[3] = m_FinalColor.a;
    GetGfxDevice().SetLight(index, m_GfxLight);
}

namespace
{
uint8_t HaloByte(float v)
{
    if (!(v > 0.0f)) // NaN (a script's colour) too
        return 0;
    // Also catches infinity: converting a value beyond the byte's range would be undefined.
    if (v > 1.0f)
        return 255;
    // Adding 0.5 rounds to the nearest value, so 0.5 gives 128 and 1 gives 255.
    return uint8_t(v * 255.0f + 0.5f);
}
} // namespace

// The light's halo glows with its colour, intensity and range scaled by the
// scene's halo strength; without a halo, or switched off, the entry goes.
void Light::SetupHalo()
{
    const Tovix::GameObject* go = GetGameObjectPtr();
    if (m_DrawHalo && go != nullptr && go->IsActive() && GetEnabled() && GetHaloManagerPtr() != nullptr)
    {
        const RenderSettings* settings = GetRenderSettingsPtr();
        const float h = settings != nullptr ? settings->GetHaloStrength() : 0.5f;
        // Starts from the light's own colour, not the final one, so no colour space conversion
        // takes part. White at intensity 1 and strength 0.5 gives 128 per channel, and range 10
        // gives a halo size of 5.
        const float m = m_Intensity * h * m_Color.a;
        const ColorRGBA32 color(HaloByte(m_Color.r * m), HaloByte(m_Color.g * m), HaloByte(m_Color.b * m), HaloByte(m_Color.a * m));
        m_HaloEntry.Push(go->GetTransform().GetPosition(), color, h * m_Range, 1u << go->GetLayer());
        return;
    }
    m_HaloEntry.Release();
}

Flare* Light::GetFlare() const
{
    return m_Flare.Get();
}

void Light::SetFlare(Flare* flare)
{
    // Compared by ID, with 0 for null, so setting the same flare again pushes nothing.
    if (m_Flare.GetInstanceID() == (flare != nullptr ? flare->GetInstanceID() : 0))
        return;
    m_Flare = PPtr<Flare>(flare);
    const Tovix::GameObject* go = GetGameObjectPtr();
    // Otherwise the new flare waits for AddToManager, which sets it up.
    if (GetEnabled() && go != nullptr && go->IsActive())
        SetupFlare();
}

// A directional light's flare lies infinitely far along its facing.
void Light::SetupFlare()
{
    const Tovix::GameObject* go = GetGameObjectPtr();
    Flare* flare = m_Flare;
    if (flare != nullptr && go != nullptr && go->IsActive() && GetEnabled())
    {
        const Transform& transform = go->GetTransform();
        const bool directional = m_Type == kLightDirectional;
        const Vector3f position = directional ? transform.TransformDirection(Vector3f(0, 0, 1)) : transform.GetPosition();
        const RenderSettings* settings = GetRenderSettingsPtr();
        FlareManager& flares = FlareManager::Get();
        // A slot is taken when first needed and then reused, so repeated calls only update it.
        if (m_FlareHandle == -1)
            m_FlareHandle = flares.AddFlare();
        // Layers 1 and 2 never hide a light's flare.
        const unsigned kLightFlareIgnoreLayers = 6;
        // The final colour already contains the intensity, so the brightness passed here is the
        // scene's flare strength alone. Without render settings, strength 1 and fade speed 3 are
        // used.
        flares.UpdateFlare(m_FlareHandle, flare, position, directional, settings != nullptr ? settings->GetFlareStrength() : 1.0f,
                           m_FinalColor, settings != nullptr ? settings->GetFlareFadeSpeed() : 3.0f, 1u << go->GetLayer(),
                           kLightFlareIgnoreLayers);
        return;
    }
    // Gets here when there is no flare or the light is off, and gives the slot back.
    if (m_FlareHandle != -1)
    {
        FlareManager::Get().DeleteFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

void SetupVertexLights(const std::vector<Light*>& lights)
{
    GfxDevice& device = GetGfxDevice();
    ColorRGBAf ambient(0.0f, 0.0f, 0.0f, 1.0f);
    if (GetRenderSettingsPtr() != nullptr)
        ambient = GetRenderSettings().GetAmbientLight();
    // The colour channels are halved after conversion, 0.2 becoming 0.1 in gamma space; alpha
    // passes unchanged.
    const float linear[4] = {Linearised(ambient.r) * 0.5f, Linearised(ambient.g) * 0.5f, Linearised(ambient.b) * 0.5f, ambient.a};
    device.SetAmbient(linear);
    int n = 0;
    for (Light* light : lights)
    {
        if (light == nullptr)
            continue;
        light->SetupVertexLight(n, 1.0f);
        // Counts only lights that were set, so a null entry leaves no gap in the device indices.
        // An empty list ends with 0 going to DisableLights.
        ++n;
    }
    device.DisableLights(n);
}

void SetLightScissorRect(const Rectf& lightRect, const Rectf& viewRect, bool rectIsTargetRelative, GfxDevice& device)
{
    // The light rectangle is in fractions of the view. For a view of 800 by 600 at (100, 50),
    // (0.25, 0.5, 0.5, 0.25) becomes 400 by 150 at (200, 300), and at (300, 350) once the view's
    // origin is added.
    Rectf pixels(lightRect.x * viewRect.width, lightRect.y * viewRect.height, lightRect.width * viewRect.width,
                 lightRect.height * viewRect.height);
    if (!rectIsTargetRelative)
    {
        pixels.x += viewRect.x;
        pixels.y += viewRect.y;
    }
    int viewport[4];
    RectfToViewport(pixels, viewport);
    // Works on the whole-pixel rectangle, so it has to come after the conversion and before the
    // scissor is set.
    FlipScreenRectIfNeeded(device, viewport, ScreenHeightForFlip());
    device.SetScissorRect(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void ClearScissorRect(bool restore, const int saved[4], GfxDevice& device)
{
    // The saved rectangle is read only when restoring.
    if (restore)
        device.SetScissorRect(saved[0], saved[1], saved[2], saved[3]);
    else
        device.DisableScissor();
}

IMPLEMENT_OBJECT_SERIALIZE(Light)
IMPLEMENT_CLASS_HAS_INIT(Light)
