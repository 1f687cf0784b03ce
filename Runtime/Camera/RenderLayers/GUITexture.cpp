/*
 * Draws a texture as a grid of nine cells in the camera's pixels, with borders that keep their
 * size while the middle stretches. A property sheet binds the texture for the shader; it is
 * rebuilt on load, by the texture and colour setters, and when a draw finds that the texture's
 * size has changed. Each draw computes the box from the transform and the pixel inset, writes the
 * vertices once, and submits them for each shader pass. The cached size has to be refreshed before
 * the sheet is built, because BuildSheet reads it.
 */
#include "Runtime/Camera/RenderLayers/GUITexture.h"

#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/TexEnv.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/Camera/RenderLayers/GUICoordinateLimits.h"
#include "Runtime/Camera/RenderLayers/GUITextureDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/VBO.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
ProfilerInformation gGUITextureRenderProfile("GUITexture.Render", kProfilerGUI);
ProfilerInformation gGUITextureSubmitProfile("Mesh.SubmitVBO", kProfilerRender);

const int kCompactViewMetaFlag = 2048;
int MasterLimitOf(const Tovix::Texture& texture)
{
    // The global limit counts only for textures with mip maps; for the others 0 is cached, so a
    // change of the limit causes no rebuild.
    return texture.HasMipMap() ? Tovix::Texture::GetMasterTextureLimit() : 0;
}
} // namespace

GUITexture::GUITexture(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

GUITexture::~GUITexture()
{
    // The element holds one reference to its sheet, released here or when BuildSheet replaces it.
    if (m_Sheet != nullptr)
        m_Sheet->Release();
}

void GUITexture::CleanupClass()
{
    ForgetGUITextureMaterial();
}

void GUITexture::Reset()
{
    Super::Reset();
    m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
    m_PixelInset = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

void GUITexture::CheckConsistency()
{
    Super::CheckConsistency();
    if (!IsFinite(m_Color))
        m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    // The finite test comes first because a clamp would let NaN through. Each inset value is
    // repaired alone, unlike the colour, which is replaced as a whole.
    for (float* value : {&m_PixelInset.x, &m_PixelInset.y, &m_PixelInset.width, &m_PixelInset.height})
        *value = std::isfinite(*value) ? std::clamp(*value, -kMaxGUICoordinate, kMaxGUICoordinate) : 0.0f;
}

template<class TransferFunction>
void GUITexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Texture, "m_Texture", kCompactViewMetaFlag);
    transfer.Transfer(m_Color, "m_Color", kCompactViewMetaFlag);
    // Only a type tree has nodes to flag. The last child is the colour just transferred, so this
    // has to stay directly after that call.
    if constexpr (TransferFunction::IsTypeTreeTransfer())
        transfer.GetActiveNode()->m_Children.back().m_MetaFlag |= kTransferAsPlainVectorMask;
    transfer.Transfer(m_PixelInset, "m_PixelInset");
    transfer.Transfer(m_LeftBorder, "m_LeftBorder");
    transfer.Transfer(m_RightBorder, "m_RightBorder");
    transfer.Transfer(m_TopBorder, "m_TopBorder");
    transfer.Transfer(m_BottomBorder, "m_BottomBorder");
}

void GUITexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    CacheTextureSize(GetTexture());
    BuildSheet();
}

Tovix::Texture* GUITexture::GetTexture() const
{
    return dynamic_cast<Tovix::Texture*>(PPtrToObject(m_Texture.GetInstanceID()));
}

void GUITexture::CacheTextureSize(const Tovix::Texture* texture)
{
    m_CachedWidth = texture != nullptr ? texture->GetDataWidth() : 0;
    m_CachedHeight = texture != nullptr ? texture->GetDataHeight() : 0;
    m_CachedMasterLimit = texture != nullptr ? MasterLimitOf(*texture) : 0;
}

void GUITexture::SetTexture(Tovix::Texture* texture)
{
    m_Texture = PPtr<Tovix::Texture>(texture);
    CacheTextureSize(texture);
    BuildSheet();
}

void GUITexture::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    BuildSheet();
}

// Needs no new sheet, as DrawBox reads the borders at every draw.
void GUITexture::SetBorders(int left, int right, int top, int bottom)
{
    m_LeftBorder = left;
    m_RightBorder = right;
    m_TopBorder = top;
    m_BottomBorder = bottom;
}

void GUITexture::BuildSheet()
{
    GetGUITextureMaterial();
    Tovix::Texture* texture = GetTexture();
    Shader* shader = GetGUITextureShader();
    // An existing sheet stays in place on this return; RenderGUIElement draws nothing while there
    // is no texture.
    if (texture == nullptr || shader == nullptr)
        return;
    if (m_Sheet != nullptr)
        m_Sheet->Release();
    m_Sheet = shader->MakeProperties();
    // With no sheet, DrawBox still fills its vertices but submits no pass.
    if (m_Sheet == nullptr)
        return;
    const Tessaline::FastPropertyName mainTex = GUIMainTexName();
    m_Sheet->SetTexture(mainTex, texture);
    const Tessaline::PropertySheet::TextureProperty* property = m_Sheet->GetTextureProperty(mainTex);
    if (property == nullptr || property->scaleOffset == nullptr)
        return;
    // The full texture is shown unless it is two-dimensional, has a side that is not a power of
    // two, is not allowed to keep such a size, and is not in the unscaled mode. A 256 by 128
    // texture therefore stops here, while a 100 by 64 one may go on to the padded case.
    if (!(texture->GetDimension() == kTexDim2D) || (IsGUIPowerOfTwo(m_CachedWidth) && IsGUIPowerOfTwo(m_CachedHeight)) ||
        texture->IsNPOTAllowed() || int(texture->GetUsageMode()) == kUnscaledUsageMode)
    {
        *property->scaleOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
        return;
    }
    // The device padded the texture: show only its data part.
    float sx, sy;
    GetPaddedTextureScale(*texture, m_CachedWidth, m_CachedHeight, m_CachedMasterLimit, sx, sy);
    // The texture environment and the property's own scale get the same values, so that both
    // describe the same part of the texture.
    if (property->texEnv != nullptr)
        property->texEnv->OverrideTextureInfo(texture->GetUnscaledTextureID(), sx, sy);
    *property->scaleOffset = Vector4f(sx, sy, 0.0f, 0.0f);
}

// The position is the centre of the box and the scale its size as a fraction of the camera; the
// inset then moves both edges and adds its own size. With position 0.5, scale 0.2, a camera 800
// wide and an inset of x 10 and width 20, the edges are 320 + 10 = 330 and 480 + 30 = 510. A scale
// of 0 leaves the inset alone to set the size.
Rectf GUITexture::CalculateDrawBox(const Rectf& cameraRect) const
{
    Vector3f p(0, 0, 0), s(1, 1, 1);
    if (const Tovix::GameObject* go = GetGameObjectPtr())
    {
        p = go->GetTransform().GetPosition();
        s = go->GetTransform().GetWorldScaleLossy();
    }
    const float cw = cameraRect.width, ch = cameraRect.height;
    const float x0 = (p.x - s.x / 2.0f) * cw + m_PixelInset.x;
    const float x1 = (p.x + s.x / 2.0f) * cw + m_PixelInset.x + m_PixelInset.width;
    const float y0 = (p.y - s.y / 2.0f) * ch + m_PixelInset.y;
    const float y1 = (p.y + s.y / 2.0f) * ch + m_PixelInset.y + m_PixelInset.height;
    return Rectf(x0, y0, x1 - x0, y1 - y0);
}

void GUITexture::RenderGUIElement(const Rectf& cameraRect)
{
    Tovix::Texture* texture = GetTexture();
    if (texture == nullptr || !IsGfxDevice())
        return;
    // The texture can change size without this element being told, so each draw compares it with
    // the cached values that the sheet was built from.
    if (texture->GetDataWidth() != m_CachedWidth || texture->GetDataHeight() != m_CachedHeight ||
        MasterLimitOf(*texture) != m_CachedMasterLimit)
    {
        CacheTextureSize(texture);
        BuildSheet();
    }
    GfxDevice& device = GetGfxDevice();
    DeviceMVPMatricesState savedMatrices(device);
    LoadPixelMatrix(Rectf(0.0f, 0.0f, cameraRect.width, cameraRect.height), device, true, false);
    DrawBox(CalculateDrawBox(cameraRect), *texture);
}

void GUITexture::DrawBox(const Rectf& box, Tovix::Texture& texture)
{
    ProfilerScope sample(gGUITextureRenderProfile, this);
    GetGUITextureMaterial();
    const ColorRGBA32 color = GUIColorToBytes(m_Color);
    const float W = float(texture.GetDataWidth()), H = float(texture.GetDataHeight());
    // The edges are snapped, not the width, so that neighbouring boxes sharing an edge still meet.
    const float x0 = SnapGUIPixel(box.x), x1 = SnapGUIPixel(box.x + box.width);
    const float y0 = SnapGUIPixel(box.y), y1 = SnapGUIPixel(box.y + box.height);

    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* vb = nullptr;
    void* ib = nullptr;
    // Four by four grid points make 16 vertices, and nine cells of two triangles need 9 * 6 = 54
    // indices.
    if (!vbo.GetChunk(kGUIQuadChannelMask, 16, 54, DynamicVBO::kDrawIndexedTriangles, &vb, &ib) || vb == nullptr || ib == nullptr)
        return;
    // Always nine cells, rows bottom to top; zero borders give empty cells.
    const float L = float(m_LeftBorder), R = float(m_RightBorder), T = float(m_TopBorder), B = float(m_BottomBorder);
    // A border takes as many screen pixels as texels, so the corners are not stretched. A box from
    // 100 to 300 with left and right borders of 16 on a texture 64 wide gives x values 100, 116,
    // 284, 300 and u values 0, 0.25, 0.75, 1.
    const float xs[4] = {x0, x0 + L, x1 - R, x1};
    const float us[4] = {0.0f, L / W, 1.0f - R / W, 1.0f};
    const float ys[4] = {y0, y0 + B, y1 - T, y1};
    const float vs[4] = {0.0f, B / H, 1.0f - T / H, 1.0f};
    GUIVertex* vertices = static_cast<GUIVertex*>(vb);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            // Vertices are numbered along the rows from the bottom, so row 1, column 2 is vertex
            // 6; the index table has to count the same way.
            GUIVertex& vertex = vertices[row * 4 + column];
            vertex.x = xs[column];
            vertex.y = ys[row];
            vertex.z = 0.0f;
            vertex.color = color;
            vertex.u = us[column];
            vertex.v = vs[row];
        }
    std::memcpy(ib, kNinePartIndices, sizeof(kNinePartIndices));
    // The chunk is written in full and released before the passes below draw from it.
    vbo.ReleaseChunk(16, 54);

    Shader* shader = GetGUITextureShader();
    if (shader == nullptr || m_Sheet == nullptr)
        return;
    // The pass count and the passes applied come from the active sub-shader.
    const int subShader = shader->GetActiveSubShaderIndex();
    const int passCount = shader->GetPassCount();
    for (int pass = 0; pass < passCount; ++pass)
    {
        const ChannelAssigns* channels = shader->SetPass(subShader, pass, 0, m_Sheet);
        if (channels == nullptr)
            continue;
        ProfilerScope submit(gGUITextureSubmitProfile, this);
        // Every pass draws the same chunk, so the vertices are written only once per element.
        vbo.DrawChunk(*channels);
        GPUProfiler::GPUTimeSample();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(GUITexture)
IMPLEMENT_CLASS_HAS_INIT(GUITexture)
