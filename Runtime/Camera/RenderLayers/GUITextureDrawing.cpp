/*
 * Draws a texture as one quad or a nine-part grid through the device's dynamic vertex buffer. The
 * shorter DrawGUITexture overloads fill in a whole-texture source rectangle and zero borders, then
 * forward to the full one, which writes and releases a vertex chunk, binds the texture through
 * HandleGUITextureProps and draws the chunk once per usable material pass. If no material is
 * given, it uses one shared material, found again through instance IDs kept at file scope.
 * ForgetGUITextureMaterial clears those IDs without destroying the objects.
 */
#include "Runtime/Camera/RenderLayers/GUITextureDrawing.h"

#include "Runtime/Math/FiniteChecks.h"

#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/TexEnv.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/MiscCore/BuiltinResourceManager.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using Tovix::Material;

namespace
{
ProfilerInformation gSubmitVBOProfile("Mesh.SubmitVBO", kProfilerRender);

const int kHideAndDontSave = 13;

// Instance IDs instead of pointers: each use looks the object up again, so no pointer is held
// across calls. Zero stands for nothing made yet.
int gMaterialID = 0;
int gShaderID = 0;

bool IsTwoDimensional(const Tovix::Texture& texture)
{
    return texture.GetDimension() == kTexDim2D;
}

void SetVertex(GUIVertex& vertex, float x, float y, ColorRGBA32 color, float u, float v)
{
    vertex.x = x;
    vertex.y = y;
    vertex.z = 0.0f;
    vertex.color = color;
    vertex.u = u;
    vertex.v = v;
}
} // namespace

// The cell whose first vertex is i uses i, i+4, i+1 and i+1, i+4, i+5; nine cells of six indices
// make 54. kSingleQuadIndices winds the same way, so both depend on vertices being written left to
// right, bottom row first.
const uint16_t kNinePartIndices[54] = {
    0, 4, 1, 1, 4, 5,    1, 5, 2, 2, 5, 6,    2, 6, 3, 3, 6, 7,
    4, 8, 5, 5, 8, 9,    5, 9, 6, 6, 9, 10,   6, 10, 7, 7, 10, 11,
    8, 12, 9, 9, 12, 13, 9, 13, 10, 10, 13, 14, 10, 14, 11, 11, 14, 15};
const uint16_t kSingleQuadIndices[6] = {0, 2, 1, 1, 2, 3};

float SnapGUIPixel(float c)
{
    // floor itself: truncating t - 0.99999994 for negative t rounds whole
    // negative values (t = -1) one pixel too far, and an integer cast
    // overflows on huge edges.
    return std::floor(c + 0.5f);
}

// The swap is its own inverse, so a second call restores the input order. The full DrawGUITexture
// applies it itself to the colour it receives.
ColorRGBA32 GUIDeviceColor(ColorRGBA32 color)
{
    if (gGraphicsCaps.needsToSwizzleVertexColors)
        std::swap(color.r, color.b);
    return color;
}

// Adding 0.5 before the integer cast rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. The result is
// already in device channel order.
ColorRGBA32 GUIColorToBytes(const ColorRGBAf& color)
{
    // NaN-aware: a product of huge finite tints (inf x 0) is NaN, and std::min/max would keep it.
    auto byte = [](float c) { return uint8_t(int(ClampOrLow(c, 0.0f, 1.0f) * 255.0f + 0.5f)); };
    return GUIDeviceColor(ColorRGBA32(byte(color.r), byte(color.g), byte(color.b), byte(color.a)));
}

bool IsGUIPowerOfTwo(int size)
{
    // A power of two shares no bit with the number below it: 64 & 63 is 0, while 48 & 47 is 32.
    // Zero and negative sizes count as powers of two, which keeps them off the padding path.
    return size <= 0 || (size & (size - 1)) == 0;
}

void GetPaddedTextureScale(const Tovix::Texture& texture, int dataWidth, int dataHeight, int shift, float& sx, float& sy)
{
    // Both sizes are shifted before dividing because each mip level truncates to whole texels.
    // Data 100 wide in a device width of 128 gives 100/128 = 0.78125 at shift 0, but 12/16 = 0.75
    // at shift 3.
    const int deviceWidth = texture.GetGLWidth() >> shift;
    const int deviceHeight = texture.GetGLHeight() >> shift;
    sx = deviceWidth > 0 ? float(dataWidth >> shift) / float(deviceWidth) : 1.0f;
    sy = deviceHeight > 0 ? float(dataHeight >> shift) / float(deviceHeight) : 1.0f;
    sx *= texture.GetUVScaleX();
    sy *= texture.GetUVScaleY();
}

Shader* GetGUITextureShader()
{
    // Called for its side effect: it sets gShaderID when the material has to be made.
    GetGUITextureMaterial();
    return dynamic_cast<Shader*>(Object::IDToPointer(gShaderID));
}

Material* GetGUITextureMaterial()
{
    if (Material* material = dynamic_cast<Material*>(Object::IDToPointer(gMaterialID)))
        return material;
    Shader* shader =
        dynamic_cast<Shader*>(GetBuiltinResourceManager().GetResource(ClassID(Shader), "Internal-GUITexture.shader"));
    // The IDs stay as they were on this failure, so the next call tries the load again.
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(*shader, kHideAndDontSave);
    gMaterialID = material != nullptr ? material->GetInstanceID() : 0;
    gShaderID = shader->GetInstanceID();
    return material;
}

void ForgetGUITextureMaterial()
{
    gMaterialID = 0;
    gShaderID = 0;
}

void HandleGUITextureProps(Tessaline::PropertySheet& sheet, Tovix::Texture* texture)
{
    const Tessaline::FastPropertyName mainTex = GUIMainTexName();
    sheet.SetTexture(mainTex, texture);
    const Tessaline::PropertySheet::TextureProperty* property = sheet.GetTextureProperty(mainTex);
    // A null texture is still bound above, but the sheet's scale and offset keep their earlier
    // values.
    if (property == nullptr || property->scaleOffset == nullptr || texture == nullptr)
        return;
    float sx = texture->GetUVScaleX(), sy = texture->GetUVScaleY();
    const int width = texture->GetDataWidth(), height = texture->GetDataHeight();
    if (IsTwoDimensional(*texture) && (!IsGUIPowerOfTwo(width) || !IsGUIPowerOfTwo(height)) && !texture->IsNPOTAllowed() &&
        int(texture->GetUsageMode()) != kUnscaledUsageMode)
    {
        // The master limit applies only to mipmapped textures; others use their full size, shift
        // 0.
        const int shift = texture->HasMipMap() ? Tovix::Texture::GetMasterTextureLimit() : 0;
        GetPaddedTextureScale(*texture, width, height, shift, sx, sy);
        if (property->texEnv != nullptr)
            property->texEnv->OverrideTextureInfo(texture->GetUnscaledTextureID(), sx, sy);
    }
    *property->scaleOffset = Vector4f(sx, sy, 0.0f, 0.0f);
}

void DrawGUITexture(const Rectf& screenRect, Tovix::Texture* texture, const ColorRGBA32& color, Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), 0, 0, 0, 0, color, material);
}

void DrawGUITexture(const Rectf& screenRect, Tovix::Texture* texture, int leftBorder, int rightBorder, int topBorder,
                    int bottomBorder, const ColorRGBA32& color, Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), leftBorder, rightBorder, topBorder, bottomBorder, color,
                   material);
}

void DrawGUITexture(const Rectf& screenRect, Tovix::Texture* texture, const Rectf& sourceRect, int leftBorder, int rightBorder,
                    int topBorder, int bottomBorder, ColorRGBA32 color, Material* material)
{
    Material* shared = GetGUITextureMaterial();
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    // Checked after the null texture, so that error is reported even without a device.
    if (!IsGfxDevice())
        return;
    color = GUIDeviceColor(color);
    const float W = float(texture->GetDataWidth()), H = float(texture->GetDataHeight());
    // Edges are snapped, not the size, so rectangles sharing an edge meet without a gap or
    // overlap. With x 10.4 and width 5.3 the edges become 10 and 16, six pixels wide.
    const float x0 = SnapGUIPixel(screenRect.x), x1 = SnapGUIPixel(screenRect.x + screenRect.width);
    const float y0 = SnapGUIPixel(screenRect.y), y1 = SnapGUIPixel(screenRect.y + screenRect.height);
    const float uL = sourceRect.x, uR = sourceRect.x + sourceRect.width;
    const float vB = sourceRect.y, vT = sourceRect.y + sourceRect.height;
    const float L = float(leftBorder), R = float(rightBorder), T = float(topBorder), B = float(bottomBorder);
    const bool bordered = leftBorder != 0 || rightBorder != 0 || topBorder != 0 || bottomBorder != 0;
    const uint32_t vertexCount = bordered ? 16 : 4, indexCount = bordered ? 54 : 6;

    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* vb = nullptr;
    void* ib = nullptr;
    if (!vbo.GetChunk(kGUIQuadChannelMask, vertexCount, indexCount, DynamicVBO::kDrawIndexedTriangles, &vb, &ib) || vb == nullptr ||
        ib == nullptr)
        return;
    GUIVertex* vertices = static_cast<GUIVertex*>(vb);
    if (bordered)
    {
        // Rows in vertex order run from the rectangle's bottom (y + height) up.
        const float xs[4] = {x0, x0 + L, x1 - R, x1};
        // Borders are pixels in xs but fractions of the whole texture here, whatever the source
        // rectangle's width. For edges 10 and 110, borders of 8 and a 64-texel texture with the
        // full source, xs is 10, 18, 102, 110 and us is 0, 0.125, 0.875, 1.
        const float us[4] = {uL, uL + L / W, uR - R / W, uR};
        const float ys[4] = {y1, y1 - B, y0 + T, y0};
        const float vs[4] = {vB, vB + B / H, vT - T / H, vT};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                SetVertex(vertices[row * 4 + column], xs[column], ys[row], color, us[column], vs[row]);
        std::memcpy(ib, kNinePartIndices, sizeof(kNinePartIndices));
    }
    else
    {
        SetVertex(vertices[0], x0, y1, color, uL, vB);
        SetVertex(vertices[1], x1, y1, color, uR, vB);
        SetVertex(vertices[2], x0, y0, color, uL, vT);
        SetVertex(vertices[3], x1, y0, color, uR, vT);
        std::memcpy(ib, kSingleQuadIndices, sizeof(kSingleQuadIndices));
    }
    // The chunk must be released before DrawChunk, and this comes ahead of the missing-material
    // return so that path does not leave it open.
    vbo.ReleaseChunk(vertexCount, indexCount);

    if (material == nullptr)
        material = shared;
    if (material == nullptr)
        return;
    material->GetProperties();
    material->InvalidateDisplayLists();
    // The texture goes into the material's own sheet and stays there after the draw. This must
    // precede SetPass, so that the passes are applied with the new texture and scale.
    if (Tessaline::PropertySheet* sheet = material->GetRuntimePropertiesIfBuilt())
        HandleGUITextureProps(*sheet, texture);
    // The pass count and the passes applied come from the active sub-shader.
    Shader* shader = material->GetShader();
    const int subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    const int passCount = material->GetPassCount();
    for (int pass = 0; pass < passCount; ++pass)
    {
        const ChannelAssigns* channels = material->SetPass(pass, subShader, false);
        // A pass without channel assignments is skipped; the remaining passes still draw the same
        // chunk, whose vertices are written only once.
        if (channels == nullptr)
            continue;
        ProfilerScope sample(gSubmitVBOProfile, nullptr);
        vbo.DrawChunk(*channels);
        GPUProfiler::GPUTimeSample();
    }
}
