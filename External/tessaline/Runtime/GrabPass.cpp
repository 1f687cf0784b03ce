/*
 * Copies the current render target into pooled textures and publishes each as a global texture
 * that geometry can sample by its screen position. ApplyGrabPass asks the installed host for the
 * camera, takes and fills a texture or reuses one, then sets matrix and coordinate generation on
 * the returned TexEnv. The textures taken are kept in one static record shared with
 * ClearGrabPassFrameState, which has to run to give them back.
 */
#include "External/tessaline/Runtime/GrabPass.h"
#include "External/tessaline/Library/TexEnv.h"
#include "External/tessaline/Runtime/ShaderPass.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include <cmath>
#include <utility>
#include <vector>

namespace Tessaline
{
namespace
{
// Colour formats the pool resolves to the device's default and default HDR formats.
const RenderTextureFormat kDefaultColorFormat = RenderTextureFormat(7);
const RenderTextureFormat kDefaultHDRColorFormat = RenderTextureFormat(9);
const int kFilterBilinear = 1;

struct GrabPassState
{
    RenderTexture* unnamed = nullptr;
    std::vector<std::pair<int, RenderTexture*>> named;
};

GrabPassHost* s_Host = nullptr;
GrabPassState s_GrabState;

int GrabTextureNameId()
{
    FastPropertyName name;
    name.Init("_GrabTexture");
    return name.index;
}

// Corners rounded half up.
void RectToViewport(const Rectf& r, int viewport[4])
{
    // The size comes from the rounded corners, so adjoining rectangles meet without gap or
    // overlap: x 0.4 with width 10.2 gives 0 to 11, width 11, where rounding the width alone would
    // give 10.
    const int x0 = int(std::floor(r.x + 0.5f)), y0 = int(std::floor(r.y + 0.5f));
    viewport[0] = x0;
    viewport[1] = y0;
    viewport[2] = int(std::floor(r.x + r.width + 0.5f)) - x0;
    viewport[3] = int(std::floor(r.y + r.height + 0.5f)) - y0;
}

RenderTexture* TakeTexture(const GrabCamera& camera)
{
    int width, height;
    if (!s_Host->GetActiveRenderTextureSize(width, height))
    {
        width = int(camera.cameraRect.width + 0.5f);
        height = int(camera.cameraRect.height + 0.5f);
    }
    return s_Host->GetTempBuffer(width, height, kDepthFormat24, camera.hdr ? kDefaultHDRColorFormat : kDefaultColorFormat, 0, 0, 1);
}

void Fill(RenderTexture* texture, const GrabCamera& camera)
{
    int viewport[4];
    RectToViewport(camera.renderRectangle, viewport);
    s_Host->GrabPixels(texture, viewport[0], viewport[1], viewport[2], viewport[3]);
    s_Host->CorrectVerticalTexelSize(texture, false);
}

// Clip space to texture space; y up where textures start at the bottom row.
Matrix4x4f ClipToTexture()
{
    GfxDevice& device = GetGfxDevice();
    // Clip -1 to 1 becomes 0 to 1; with the negative scale y is flipped, so clip y 1 lands on 0.
    const float yScale = device.GetInvertProjectionMatrix() || device.UsesOpenGLTextureCoords() ? 0.5f : -0.5f;
    Matrix4x4f m;
    m.SetIdentity();
    m.Get(0, 0) = 0.5f;
    m.Get(1, 1) = yScale;
    m.Get(2, 2) = 0.5f;
    m.Get(0, 3) = m.Get(1, 3) = m.Get(2, 3) = 0.5f;
    return m;
}
}

void SetGrabPassHost(GrabPassHost* host)
{
    s_Host = host;
}

void ApplyGrabPass(int grabTextureName)
{
    GrabCamera camera;
    if (s_Host == nullptr || !s_Host->GetCurrentCamera(camera))
        return;
    FastPropertyName name;
    name.index = grabTextureName == -1 ? GrabTextureNameId() : grabTextureName;
    RenderTexture* texture = nullptr;
    if (grabTextureName == -1)
    {
        // Each unnamed grab copies afresh, so the previous texture goes back to the pool before
        // another is taken.
        if (s_GrabState.unnamed != nullptr)
            s_Host->ReleaseTempBuffer(s_GrabState.unnamed);
        texture = s_GrabState.unnamed = TakeTexture(camera);
        if (texture != nullptr)
            Fill(texture, camera);
    }
    else
    {
        // The first grab of a name in a frame wins.
        for (const auto& entry : s_GrabState.named)
            if (entry.first == grabTextureName)
                texture = entry.second;
        if (texture == nullptr)
        {
            texture = TakeTexture(camera);
            if (texture == nullptr)
                return;
            // Recorded so that later grabs of this name find it and the frame clear releases it.
            s_GrabState.named.emplace_back(grabTextureName, texture);
            Fill(texture, camera);
        }
    }
    if (texture == nullptr)
        return;
    s_Host->SetFilterMode(texture, kFilterBilinear);
    TexEnv* texEnv = s_Host->SetGlobalProperty(texture, name);
    if (texEnv == nullptr)
        return;
    Matrix4x4f matrix;
    const Matrix4x4f clipToTexture = ClipToTexture();
    // Projection first, then clip to texture: applied to the eye-space position that eye-linear
    // generation supplies, this gives the texture coordinate of the same screen point.
    MultiplyMatrices4x4(&clipToTexture, &camera.projection, &matrix);
    texEnv->SetTextureMatrix(matrix);
    texEnv->SetTexGen(kTexGenEyeLinear);
}

void ClearGrabPassFrameState()
{
    if (s_Host != nullptr)
    {
        if (s_GrabState.unnamed != nullptr)
            s_Host->ReleaseTempBuffer(s_GrabState.unnamed);
        for (const auto& entry : s_GrabState.named)
            s_Host->ReleaseTempBuffer(entry.second);
    }
    // Forgets the pointers only after the releases above have used them; without a host they are
    // just dropped.
    Pass::DidClearAllTempRenderTextures();
}

void Pass::DidClearAllTempRenderTextures()
{
    // Releases nothing, so textures still held must have gone back to the pool before this.
    s_GrabState.unnamed = nullptr;
    s_GrabState.named.clear();
}
}
