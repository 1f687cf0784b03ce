// The current render target: binding textures or the back buffer, resolving
// multisampled textures that are switched away from, viewport and projection.
#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Graphics/Textures/RenderTextureCameraServices.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Profiler/Profiler.h"

#include <algorithm>
#include <cmath>

namespace
{
const ProfilerInformation gSetActiveProfile("RenderTexture.SetActive", kProfilerRender);
IRenderTextureCameraServices* gCameraServices = nullptr;
// The mip level and cube face bound last: the same surfaces at another level
// or face are another target.
int gActiveMipLevel = 0;
CubemapFace gActiveFace = kCubeFaceUnknown;

// A back buffer handle is valid too, so validity alone can't tell it from a texture surface. An
// empty handle also gives false, and SetActive then treats the target like the back buffer.
bool IsRealSurface(RenderSurfaceHandle handle)
{
    return handle.IsValid() && !handle.object->backBuffer;
}
} // namespace

void SetRenderTextureCameraServices(IRenderTextureCameraServices* services)
{
    gCameraServices = services;
}

IRenderTextureCameraServices* GetRenderTextureCameraServices()
{
    return gCameraServices;
}

bool RenderTexture::SetActive(RenderTexture* rt, int mipLevel, CubemapFace face, unsigned flags)
{
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceHandle color, depth;
    RenderTexture* texture = nullptr;
    if (rt != nullptr && IsEnabled())
    {
        // Surfaces are made on first use. If Create leaves none, texture stays null and the back
        // buffer is bound instead.
        if (!rt->IsCreated())
            rt->Create();
        if (rt->IsCreated())
        {
            texture = rt;
            color = rt->m_ColorHandle;
            depth = rt->m_DepthHandle;
            // Without mipmaps there is only level 0, so a requested level is dropped here.
            mipLevel = rt->HasMipMap() ? mipLevel : 0;
        }
    }
    if (texture == nullptr)
    {
        color = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
        mipLevel = 0;
    }
    return SetActive(1, &color, depth, &texture, mipLevel, face, flags);
}

// Works in a fixed order: resolve the outgoing textures, bind the surfaces, record the textures,
// then set viewport and projection. Entries of colors are overwritten while render textures are
// disabled.
bool RenderTexture::SetActive(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, RenderTexture** textures,
                              int mipLevel, CubemapFace face, unsigned flags)
{
    GfxDevice& device = GetGfxDevice();
    count = std::clamp(count, 1, int(kMaxSupportedRenderTargets));
    if (!IsEnabled())
    {
        for (int i = 0; i < count; ++i)
            colors[i].Reset();
        colors[0] = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
    }
    const bool toTexture = IsRealSurface(colors[0]);
    const int width = toTexture ? colors[0].object->width : 1;
    const int height = toTexture ? colors[0].object->height : 1;
    // The back buffer counts as 1x1, which leaves it only level 0. For a texture with 9 levels, a
    // request for 12 becomes 8 and -1 becomes 0.
    mipLevel = mipLevel < 0 ? 0 : std::min(mipLevel, std::max(CalculateMipMapCount3D(width, height, 1) - 1, 0));

    // Read before SetRenderTargets replaces them; the unchanged-target test below compares against
    // these.
    const RenderSurfaceHandle previousColor = device.GetActiveRenderColorSurface(0);
    const RenderSurfaceHandle previousDepth = device.GetActiveRenderDepthSurface();

    // Textures switched away from keep what was drawn into them only once resolved.
    for (int i = 0; i < device.GetActiveRenderTextureCount() && i < kMaxSupportedRenderTargets; ++i)
    {
        RenderTexture* active = device.GetActiveRenderTexture(i);
        if (active == nullptr || active->m_AntiAliasing < 2 || !active->m_ResolvedColorHandle.IsValid())
            continue;
        bool boundAgain = false;
        for (int j = 0; j < count; ++j)
            boundAgain = boundAgain || colors[j] == active->m_ColorHandle;
        // Must run before the new textures are recorded, because the loop reads the outgoing ones
        // from the device. A texture still among the new colours is skipped unless flag 2 forces
        // it.
        if (!boundAgain || (flags & 2) != 0)
            device.ResolveColorSurface(active->m_ColorHandle, active->m_ResolvedColorHandle);
    }

    const bool sameLevelAndFace = mipLevel == gActiveMipLevel && face == gActiveFace;
    {
        ProfilerScope sample(gSetActiveProfile, textures != nullptr ? textures[0] : nullptr);
        // Flag 2 moves to bit 8, and flags 4 and 8 move down to 1 and 2: flags of 6 reach the
        // device as 9.
        device.SetRenderTargets(count, colors, depth, mipLevel, face, ((flags & 2) << 2) | ((flags >> 2) & 3));
    }
    gActiveMipLevel = mipLevel;
    gActiveFace = face;
    // An unchanged texture target keeps its recorded textures, viewport and projection. The back
    // buffer never takes this exit, so its viewport follows the current window rectangle on each
    // bind.
    if (colors[0] == previousColor && depth == previousDepth && sameLevelAndFace && toTexture)
        return false;

    RenderTexture* slots[kMaxSupportedRenderTargets] = {};
    for (int i = 0; i < count && textures != nullptr; ++i)
        slots[i] = textures[i];
    // Slots without a texture are recorded as null, including all of them when textures is null.
    device.SetActiveRenderTextures(count, slots);
    RenderTexture* first = slots[0];
    if ((flags & 1) == 0)
    {
        IRenderTextureCameraServices* services = GetRenderTextureCameraServices();
        Rectf window;
        // A 256x64 texture at level 7 shifts to 2x0, and the max makes that 2x1.
        if (toTexture)
            device.SetViewport(0, 0, std::max(width >> mipLevel, 1), std::max(height >> mipLevel, 1));
        else if (services != nullptr && services->GetWindowRect(window))
        {
            int viewport[4];
            RectfToViewport(window, viewport);
            services->FlipScreenRectIfNeeded(viewport);
            device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        }
    }
    device.SetInvertProjectionMatrix(toTexture && first != nullptr && first->m_InvertProjection && !device.UsesOpenGLTextureCoords());
    return true;
}

RenderTexture* RenderTexture::GetActive()
{
    // Null after the back buffer is bound through SetActive(nullptr), which records a null texture
    // in slot 0.
    return GetGfxDevice().GetActiveRenderTexture(0);
}

void RenderTexture::FindAndSetSRGBWrite(RenderTexture* rt)
{
    // Null stands for the back buffer, which gets sRGB writes whenever the colour space is linear;
    // in any other colour space the texture's own setting is ignored.
    GetGfxDevice().SetSRGBWrite(GetActiveColorSpace() == kLinearColorSpace && (rt == nullptr || rt->m_SRGB));
}

