// Where a camera draws and what every shader reads of it: the render-texture,
// anti-aliasing and compositing decisions, the target binding with its
// viewport, the matrices and the built-in camera parameters.

#include "Runtime/Camera/Camera.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Misc/MiscCore/PlayerSettings.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"
#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/Tessaline.h"

#include <algorithm>
#include <cmath>

namespace
{
// Gives 0 when no quality settings exist. Callers test for more than 1, so 0 and 1 both mean no
// multisampling.
int QualityAntiAliasing()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
}

// Decides both whether the camera needs a render texture and whether that texture is
// single-sampled, so the two answers agree. An orthographic camera fails the test even when its
// path is 2.
bool UsesPrePassRenderTexture(int path, bool orthographic)
{
    return path == 2 && gGraphicsCaps.hasPrePassRenderLoop && !orthographic && gGraphicsCaps.hasRenderToTexture;
}

// A camera value of -1 defers to the player settings; without settings the path is 1.
int ConfiguredPath(int cameraPath)
{
    if (cameraPath != -1)
        return cameraPath;
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetRenderingPathRuntime() : 1;
}

// An invalid handle counts as the back buffer. It is tested first because its object must not be
// read.
bool IsBackBufferSurface(RenderSurfaceHandle surface)
{
    return !surface.IsValid() || surface.object->backBuffer;
}

// Keeps the step between 0.005 and 0.2 so that its reciprocal stays finite: a step of 0 becomes
// 0.005, whose reciprocal is 200.
float ClampedDelta(float dt)
{
    return std::min(std::max(dt, 0.005f), 0.2f);
}
} // namespace

// The order of the tests matters. The pre-pass case wins over everything, then multisampling by
// the quality settings rules a texture out even if after-opaque filters exist, and only then do
// the filters decide.
bool Camera::CalculateNeedsToRenderIntoRT() const
{
    if (UsesPrePassRenderTexture(ConfiguredPath(m_RenderingPath), m_Orthographic))
        return true;
    if (gGraphicsCaps.hasMultiSample && QualityAntiAliasing() > 1)
        return false;
    return HasAfterOpaqueImageFilters(*m_RenderLoop);
}

// The sample count comes from the camera's own target texture, not from the quality settings, and
// is 1 when there is no such texture.
int Camera::CalculateAntiAliasingForRT() const
{
    RenderTexture* target = GetTargetTexture();
    if (target == nullptr || !gGraphicsCaps.hasMultiSample)
        return 1;
    if (UsesPrePassRenderTexture(ConfiguredPath(m_RenderingPath), m_Orthographic))
        return 1;
    return target->GetAntiAliasing();
}

// True keeps the camera drawing straight to the screen: SetupRender then asks the image filters
// for no target. A target texture or a colour buffer that is not the back buffer rules this out.
bool Camera::GetUsesScreenForCompositing(bool forceIntoRT) const
{
    if (forceIntoRT || GetTargetTexture() != nullptr)
        return false;
    const RenderSurfaceHandle color = GetTargetColorBuffer(0);
    if (!color.IsValid() || !color.object->backBuffer)
        return false;
    if (gGraphicsCaps.hasMultiSample && QualityAntiAliasing() > 1)
        return true;
    // Other clear modes keep the colour already on the screen, so the camera has to draw on top of
    // it. Without multisampling, a depth-only camera gives true here and a skybox camera false.
    return m_ClearFlags != kCameraClearSkybox && m_ClearFlags != kCameraClearSolidColor;
}

// Chooses the target, records it, optionally binds it with its viewport, then loads the matrices.
// The shader parameters come last because the clip planes and the projection sign are read back
// from the device.
void Camera::SetupRender(int renderFlags)
{
    GfxDevice& device = GetGfxDevice();
    // Stored before the filters are prepared, since they are told whether HDR is in use.
    m_HDRInUse = CalculateUsingHDR();
    const bool needsRT = CalculateNeedsToRenderIntoRT();
    const int antiAliasing = CalculateAntiAliasingForRT();
    if ((renderFlags & kRenderFlagPrepareImageFilters) != 0)
        PrepareImageFilters(*m_RenderLoop, needsRT, m_HDRInUse, antiAliasing);

    RenderTexture* current = nullptr;
    if (!GetUsesScreenForCompositing(needsRT))
    {
        if ((renderFlags & kRenderFlagSetRenderTargetFinal) != 0)
            current = GetImageFiltersFinalTarget(*m_RenderLoop);
        else
        {
            current = GetImageFiltersBeforeOpaqueTarget(*m_RenderLoop);
            RenderTexture* target = GetTargetTexture();
            // This camera does not clear colour, so what its target already holds must show
            // through. The contents are copied into the filters' texture first, or they would be
            // missing from the result.
            if (current != nullptr && target != nullptr &&
                (m_ClearFlags == kCameraClearDepthOnly || m_ClearFlags == kCameraClearNothing))
                BlitIntoImageFiltersTarget(target, current);
        }
    }
    // Reached with null when compositing on the screen or when the filters supply no target. The
    // result may still be null, which means the camera's colour and depth buffers.
    if (current == nullptr)
        current = GetTargetTexture();
    SetCurrentTargetTexture(current);

    RenderManager* manager = GetRenderManagerPtr();
    int* currentViewport = manager != nullptr ? manager->GetCurrentViewPortWriteable() : nullptr;
    int cameraViewport[4];
    // The render manager's current viewport is updated even when the flags ask for no target
    // binding.
    RectfToViewport(GetCameraRect(false), cameraViewport);
    if (currentViewport != nullptr)
        std::copy(cameraViewport, cameraViewport + 4, currentViewport);

    // Without this flag the target is only recorded, and ApplyRenderTexture can bind it later.
    if ((renderFlags & kRenderFlagSetRenderTarget) != 0)
    {
        current = EnsureRenderTextureIsCreated(current);
        // Recorded again so that ApplyRenderTexture works with the texture that creation returned.
        SetCurrentTargetTexture(current);
        const CubemapFace face =
            current != nullptr && current->GetDimension() == kTexDimCUBE ? CubemapFace(m_CurrentCubeFace) : kCubeFaceUnknown;
        RenderSurfaceHandle colors[kMaxCameraColorSurfaces];
        RenderSurfaceHandle depth;
        RenderTexture* textures[kMaxCameraColorSurfaces] = {};
        int count = 1;
        if (current != nullptr)
        {
            colors[0] = current->GetColorSurfaceHandle();
            depth = current->GetDepthSurfaceHandle();
            textures[0] = current;
        }
        else
        {
            // At least one colour surface is bound, even when the camera's buffer count is 0.
            count = std::max(1, m_TargetColorBufferCount);
            for (int i = 0; i < count; ++i)
            {
                colors[i] = GetTargetColorBuffer(i);
                textures[i] = GetTargetBuffersOriginatingTexture(i);
            }
            depth = GetTargetDepthBuffer();
            // A colour buffer that belongs to a texture makes that texture current, although the
            // camera has no target texture of its own.
            SetCurrentTargetTexture(textures[0]);
        }
        RenderTexture::SetActive(count, colors, depth, textures, 0, face, 1);

        int viewport[4];
        // On the back buffer the viewport is the camera's rectangle within the window; any other
        // surface uses the render rectangle.
        if (IsBackBufferSurface(colors[0]))
            std::copy(cameraViewport, cameraViewport + 4, viewport);
        else
            RectfToViewport(GetRenderRectangle(), viewport);
        // Must follow SetActive, because the flip depends on which render texture the device has
        // active.
        FlipScreenRectIfNeeded(device, viewport, ScreenHeightForFlip());
        device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }

    // Loaded whether or not a target was bound above.
    device.SetProjectionMatrix(GetProjectionMatrix());
    device.SetViewMatrix(GetWorldToCameraMatrix().GetPtr());
    SetCameraShaderProps();
}

// Binds the recorded target again without reloading matrices or shader parameters, so SetupRender
// has to have run for this camera. With no recorded texture it binds the camera's own buffers, as
// SetupRender does.
void Camera::ApplyRenderTexture()
{
    RenderTexture* current = GetCurrentTargetTexture();
    const CubemapFace face =
        current != nullptr && current->GetDimension() == kTexDimCUBE ? CubemapFace(m_CurrentCubeFace) : kCubeFaceUnknown;
    if (current != nullptr)
    {
        RenderSurfaceHandle color = current->GetColorSurfaceHandle();
        RenderTexture* textures[1] = {current};
        RenderTexture::SetActive(1, &color, current->GetDepthSurfaceHandle(), textures, 0, face, 1);
        return;
    }
    RenderSurfaceHandle colors[kMaxCameraColorSurfaces];
    RenderTexture* textures[kMaxCameraColorSurfaces] = {};
    const int count = std::max(1, m_TargetColorBufferCount);
    for (int i = 0; i < count; ++i)
    {
        colors[i] = GetTargetColorBuffer(i);
        textures[i] = GetTargetBuffersOriginatingTexture(i);
    }
    RenderTexture::SetActive(count, colors, GetTargetDepthBuffer(), textures, 0, face, 1);
}

// Expects this camera's projection and view to be on the device already.
void Camera::SetCameraShaderProps()
{
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    // The indices are looked up by name on the first call and reused by later calls for every
    // camera.
    static const int kCameraPos = FindVectorBuiltinParam("_WorldSpaceCameraPos");
    static const int kProjectionParams = FindVectorBuiltinParam("_ProjectionParams");
    static const int kScreenParams = FindVectorBuiltinParam("_ScreenParams");
    static const int kZBufferParams = FindVectorBuiltinParam("_ZBufferParams");
    static const int kTime = FindVectorBuiltinParam("_Time");
    static const int kSinTime = FindVectorBuiltinParam("_SinTime");
    static const int kCosTime = FindVectorBuiltinParam("_CosTime");
    static const int kPiTime = FindVectorBuiltinParam("_PiTime");
    static const int kDeltaTime = FindVectorBuiltinParam("tovix_DeltaTime");
    static const int kColorSpaceGrey = FindVectorBuiltinParam("tovix_ColorSpaceGrey");
    static const int kWorldToCamera = FindMatrixBuiltinParam("_WorldToCamera");
    static const int kCameraToWorld = FindMatrixBuiltinParam("_CameraToWorld");

    const Vector3f position = GetPosition();
    values.SetVectorParam(kCameraPos, Vector4f(position.x, position.y, position.z, 0.0f));
    // Both stay identity for a camera without a game object or transform. The scale-free matrices
    // keep the object's scale out of camera space.
    Matrix4x4f worldToLocal = Matrix4x4f::identity;
    Matrix4x4f localToWorld = Matrix4x4f::identity;
    if (const Tovix::GameObject* go = GetGameObjectPtr())
        if (const Transform* transform = go->QueryComponentTransform())
        {
            worldToLocal = transform->GetWorldToLocalMatrixNoScale();
            localToWorld = transform->GetLocalToWorldMatrixNoScale();
        }
    values.SetMatrixParam(kWorldToCamera, worldToLocal);
    values.SetMatrixParam(kCameraToWorld, localToWorld);
    if (Tessaline::g_GlobalProperties != nullptr)
    {
        const Tessaline::FastPropertyName reflection = Tessaline::MakeFastPropertyName("_Reflection");
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
        Matrix4x4f reflected;
        // The flip applies before the local-to-world step, so it mirrors the camera's own Y axis:
        // local (0, 1, 0) lands where (0, -1, 0) otherwise would.
        MultiplyMatrices4x4(&localToWorld, &flip, &reflected);
        Tessaline::g_GlobalProperties->SetValueProp(reflection, 16, reflected.GetPtr());
    }
    SetClippingPlaneShaderProps(device);

    const TimeManager* timeManager = GetTimeManagerPtr();
    const float t = timeManager != nullptr ? float(timeManager->GetTimeSinceLevelLoad()) : 0.0f;
    const float dt = ClampedDelta(timeManager != nullptr ? timeManager->GetDeltaTime() : 0.0f);
    const float sdt = ClampedDelta(timeManager != nullptr ? timeManager->GetSmoothDeltaTime() : 0.0f);
    const float pi = 3.14159265358979323846f;
    // At t = 20 this is (1, 20, 40, 60).
    values.SetVectorParam(kTime, Vector4f(t / 20.0f, t, t * 2.0f, t * 3.0f));
    values.SetVectorParam(kSinTime, Vector4f(std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t)));
    values.SetVectorParam(kCosTime, Vector4f(std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t)));
    // Wrapping at pi keeps the values small however long the level runs. At t = 4 they are about
    // 0.858, 1.717, 2.575 and 0.292.
    values.SetVectorParam(kPiTime, Vector4f(std::fmod(t, pi), std::fmod(2.0f * t, pi), std::fmod(3.0f * t, pi), std::fmod(4.0f * t, pi)));
    values.SetVectorParam(kDeltaTime, Vector4f(dt, 1.0f / dt, sdt, 1.0f / sdt));

    // A projection matrix set explicitly need not match the camera's clip fields, so its near and
    // far are taken from the matrix itself.
    const float nearClip = m_ImplicitProjectionMatrix ? m_NearClip : GetProjectionNear();
    const float farClip = m_ImplicitProjectionMatrix ? m_FarClip : GetProjectionFar();
    values.SetVectorParam(kProjectionParams,
                          Vector4f(device.GetInvertProjectionMatrix() ? -1.0f : 1.0f, nearClip, farClip, 1.0f / farClip));
    const Rectf rect = GetCameraRect(true);
    const float w = std::max(0.0f, rect.width);
    const float h = std::max(0.0f, rect.height);
    // The last two hold one plus the size of a pixel: 800 by 400 gives 1.00125 and 1.0025.
    values.SetVectorParam(kScreenParams, Vector4f(w, h, 1.0f + 1.0f / w, 1.0f + 1.0f / h));
    // Lets a shader linearise a depth d that runs from 0 at near to 1 at far. With near 0.5 and
    // far 100 the vector is (-199, 200, -1.99, 2). Then 1 / (x * d + y) is depth over far, 0.005
    // at d = 0 and 1 at d = 1, while 1 / (z * d + w) is the distance, 0.5 and 100.
    const float ratio = farClip / nearClip;
    values.SetVectorParam(kZBufferParams, Vector4f(1.0f - ratio, ratio, (1.0f - ratio) / farClip, ratio / farClip));
    if (GetActiveColorSpace() == kLinearColorSpace)
    {
        // The sRGB decoding of mid grey, about 0.214. Alpha is not colour-encoded and stays 0.5.
        const float g = std::pow((0.5f + 0.055f) / 1.055f, 2.4f);
        values.SetVectorParam(kColorSpaceGrey, Vector4f(g, g, g, 0.5f));
    }
    else
        values.SetVectorParam(kColorSpaceGrey, Vector4f(0.5f, 0.5f, 0.5f, 0.5f));
}
