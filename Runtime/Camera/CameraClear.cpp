// A camera's clear by its clear flags, in the background colour, and its
// skybox: the camera's own enabled Skybox component's material, else the
// render settings' one. Without either the skybox flag clears colour, depth
// and stencil like a solid colour.

#include "Runtime/Camera/Camera.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Profiler/ProfilerTime.h"

#include <cmath>

namespace
{
ProfilerInformation gClearProfile("Clear", kProfilerRender);

enum
{
    kClearColor = 1,
    kClearDepth = 2,
    kClearStencil = 4,
    kClearAll = 7
};

// Depth-only gives 2 | 4 = 6 and nothing gives 0; the skybox flag, the solid colour flag and any
// other value fall to 7.
unsigned ClearMaskForFlags(unsigned clearFlags)
{
    switch (clearFlags)
    {
        case kCameraClearDepthOnly: return kClearDepth | kClearStencil;
        case kCameraClearNothing: return 0;
        default: return kClearAll;
    }
}

float GammaToLinear(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    return std::pow(c, 2.4f);
}
} // namespace

Tovix::Material* Camera::GetSkyboxMaterial() const
{
    if (const Tovix::GameObject* go = GetGameObjectPtr())
    {
        const Skybox* own = static_cast<const Skybox*>(go->QueryComponentImplementation(ClassID(Skybox)));
        // A disabled component, or an enabled one without a material, falls through to the render
        // settings instead of ending the search.
        if (own != nullptr && own->GetEnabled())
            if (Tovix::Material* material = own->GetMaterial())
                return material;
    }
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}

void Camera::Clear()
{
    unsigned mask = ClearMaskForFlags(m_ClearFlags);
    Tovix::Material* skybox = m_ClearFlags == kCameraClearSkybox ? GetSkyboxMaterial() : nullptr;
    // The sky is drawn over the colour afterwards, so only depth and stencil (mask 6) are cleared;
    // with no material found the mask stays 7.
    if (skybox != nullptr)
        mask = kClearDepth | kClearStencil;
    if (m_ClearFlags != kCameraClearNothing)
        ClearFramebuffer(mask, GetRenderRectangle(), m_BackGroundColor);
    if (skybox != nullptr)
        Skybox::RenderSkybox(skybox, *this);
}

void Camera::ClearNoSkybox(bool clearColorOnly)
{
    unsigned mask = ClearMaskForFlags(m_ClearFlags);
    if (clearColorOnly)
        mask &= kClearColor;
    // A colour-only call on a depth-only camera leaves 6 & 1 = 0, and the target is not touched.
    if (mask == 0)
        return;
    ColorRGBAf color = m_BackGroundColor;
    if (GetActiveColorSpace() == kLinearColorSpace)
        color = ColorRGBAf(GammaToLinear(color.r), GammaToLinear(color.g), GammaToLinear(color.b), color.a);
    ClearFramebuffer(mask, GetRenderRectangle(), color);
}

void Camera::RenderSkybox()
{
    if (m_ClearFlags != kCameraClearSkybox)
        return;
    if (Tovix::Material* material = GetSkyboxMaterial())
        Skybox::RenderSkybox(material, *this);
}

void ClearFramebuffer(unsigned clearFlags, const Rectf& rect, const ColorRGBAf& color)
{
    ProfilerScope sample(gClearProfile);
    GfxDevice& device = GetGfxDevice();
    device.BeginProfileEvent(gClearProfile.name);
    const uint64_t start = GetProfilerTicks();
    int viewport[4];
    RectfToViewport(rect, viewport);
    // The scissor confines the clear to the given rectangle, so the rectangle has to be converted
    // and flipped before it is set. It is switched off again below, or later draws would be cut to
    // it.
    FlipScreenRectIfNeeded(device, viewport, ScreenHeightForFlip());
    device.SetScissorRect(viewport[0], viewport[1], viewport[2], viewport[3]);
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    GraphicsHelper::Clear(clearFlags, rgba, 1.0f, 0);
    gpu_time_sample();
    GfxDeviceStats& stats = device.GetFrameStats();
    // The ticks are added to the running total, so several clears sum up.
    if (stats.IsEnabled())
        stats.GetClientStats().clearTime += int64_t(GetProfilerTicks() - start);
    device.DisableScissor();
    device.EndProfileEvent();
}
