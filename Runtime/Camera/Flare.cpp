/*
 * Turns a flare's elements into textured quads in view space and draws them in one dynamic vertex
 * buffer chunk. Render finds the direction from the view centre to the flare, dims the brightness
 * by fog, then gives each element a texture rectangle, a size, a place on the line and a tint. The
 * half texel that insets the rectangles is cached: (-1, -1) marks it as not yet known, loading and
 * SetTexture put that mark back, and the next Render fills it in. CheckConsistency replaces
 * unusable element values before they can reach the vertices.
 */
#include "Runtime/Camera/Flare.h"

#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
ProfilerInformation gSubmitVBOProfileFlare("Mesh.SubmitVBO", kProfilerRender);

const int kCompactViewMetaFlag = 2048;
// Position, colour and first texture coordinate.
const uint32_t kFlareChannelMask = 1 | 4 | 8;

struct FlareVertex
{
    // The vertices are written straight into the chunk, so the field order has to match the
    // channels in kFlareChannelMask.
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};

// NaN (a NaN brightness or colour) takes 0, like a negative value.
uint8_t ToByte(float value)
{
    // Adding 0.5 before the cast rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128.
    return uint8_t(ClampOrLow(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Brightness scales all four channels, alpha included, except for an element that uses the light
// colour with m_Fade off. With light colour and fading, element red 0.5, light red 0.8 and
// brightness 0.5 give 0.2, which is byte 51.
ColorRGBA32 ElementColor(const FlareElement& element, const ColorRGBAf& color, float brightness)
{
    ColorRGBAf c = element.m_Color;
    if (element.m_UseLightColor)
    {
        c = ColorRGBAf(c.r * color.r, c.g * color.g, c.b * color.b, c.a * color.a);
        if (element.m_Fade)
            c = ColorRGBAf(c.r * brightness, c.g * brightness, c.b * brightness, c.a * brightness);
    }
    else
        c = ColorRGBAf(c.r * brightness, c.g * brightness, c.b * brightness, c.a * brightness);
    // Red and blue trade places for devices that expect vertex colours in the other channel order.
    if (gGraphicsCaps.needsToSwizzleVertexColors)
        return ColorRGBA32(ToByte(c.b), ToByte(c.g), ToByte(c.r), ToByte(c.a));
    return ColorRGBA32(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
}
} // namespace

template<class TransferFunction>
void FlareElement::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ImageIndex, "m_ImageIndex", kCompactViewMetaFlag);
    transfer.Transfer(m_Position, "m_Position", kCompactViewMetaFlag);
    transfer.Transfer(m_Size, "m_Size", kCompactViewMetaFlag);
    transfer.Transfer(m_Color, "m_Color", kCompactViewMetaFlag);
    // back() is the node that the m_Color transfer just added, so this has to stay directly behind
    // that line or the flag lands on another field.
    if constexpr (TransferFunction::IsTypeTreeTransfer())
        transfer.GetActiveNode()->m_Children.back().m_MetaFlag |= kTransferAsPlainVectorMask;
    transfer.Transfer(m_UseLightColor, "m_UseLightColor");
    transfer.Transfer(m_Rotate, "m_Rotate");
    transfer.Transfer(m_Zoom, "m_Zoom");
    transfer.Transfer(m_Fade, "m_Fade");
}

// Rows count down from the top of the texture while v grows upwards, hence the subtractions from
// 0.5 or 1. Layout 0 has one wide image over a grid of two columns, layout 1 has large images on
// the left and top with a finer grid at the lower right, and higher layouts are square grids.
FlareUVRect GetFlareImageRect(int layout, unsigned image, const Vector2f& half)
{
    const float hx = half.x, hy = half.y;
    // A layout below 0 matches no table row: it is read as layout 0.
    if (layout < 0)
        layout = 0;
    if (layout == 0)
    {
        if (image == 0)
            return {hx, 1.0f - hx, 0.5f + hy, 1.0f - hy};
        const unsigned j = image - 1, column = j % 2, row = j / 2;
        // Without the inset, image 4 has j = 3, so column 1 and row 1: u runs from 0.5 to 1 and v
        // from 0 to 0.25.
        return {0.5f * column + hx, 0.5f * (column + 1) - hx, 0.5f - 0.25f * (row + 1) + hy, 0.5f - 0.25f * row - hy};
    }
    if (layout == 1)
    {
        switch (image)
        {
            case 0: return {0.0f, 1.0f - hx, 0.5f + hy, 1.0f};
            case 1: return {0.0f, 0.5f - hx, 0.25f + hy, 0.5f};
            case 2: return {0.0f, 0.5f - hx, hy, 0.25f};
            default: break;
        }
        const unsigned j = image - 3, column = j % 2, row = j / 2;
        // Image 6 has j = 3, so column 1 and row 1: u runs from 0.75 to 1 and v from 0.25 to
        // 0.375, before the inset.
        return {0.5f + 0.25f * column + hx, 0.5f + 0.25f * (column + 1) - hx, 0.5f - 0.125f * (row + 1) + hy,
                0.5f - 0.125f * row - hy};
    }
    // Layouts 0 and 1 have returned by now, so n is at least 1 and the divisions hold. Layout 2 is
    // the whole texture; layout 4 is a 3 by 3 grid, where image 5 sits in column 2, row 1.
    const unsigned n = unsigned(layout - 1), column = image % n, row = image / n;
    const float size = 1.0f / float(n);
    return {column * size + hx, (column + 1) * size - hx, 1.0f - (row + 1) * size + hy, 1.0f - row * size - hy};
}

Flare::Flare(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

Flare::~Flare()
{
}

void Flare::Reset()
{
    Super::Reset();
    m_TextureLayout = 0;
    m_UseFog = true;
    m_Elements.assign(1, FlareElement());
}

void Flare::CheckConsistency()
{
    Super::CheckConsistency();
    const FlareElement defaults;
    bool repaired = false;
    for (FlareElement& e : m_Elements)
    {
        // Each pair joins a field's address to its default, so one loop repairs both in place. NaN
        // passes no comparison, so the size limit alone would let it through; the finite test
        // catches it.
        for (std::pair<float*, float> value : {std::make_pair(&e.m_Position, defaults.m_Position), std::make_pair(&e.m_Size, defaults.m_Size)})
            if (!IsFinite(*value.first) || std::fabs(*value.first) > kMaxFlareElementValue)
            {
                *value.first = value.second;
                repaired = true;
            }
        if (!IsFinite(e.m_Color))
        {
            e.m_Color = defaults.m_Color;
            repaired = true;
        }
    }
    // One warning covers the flare, however many elements were repaired.
    if (repaired)
        DebugStringToFile(Format("Flare '%s' has an element whose place, size or colour is not finite or out of range; it takes "
                                 "the element's default",
                                 GetName())
                              .c_str(),
                          0, __FILE__, __LINE__, kLogModeWarning, GetInstanceID());
}

void Flare::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The loaded data may name another texture, so the cached inset is dropped.
    m_HalfTexel = Vector2f(-1.0f, -1.0f);
}

template<class TransferFunction>
void Flare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FlareTexture, "m_FlareTexture", kCompactViewMetaFlag);
    transfer.Transfer(m_TextureLayout, "m_TextureLayout", kCompactViewMetaFlag);
    transfer.Transfer(m_Elements, "m_Elements", kCompactViewMetaFlag);
    transfer.Transfer(m_UseFog, "m_UseFog");
}

Tovix::Texture* Flare::GetTexture() const
{
    return m_FlareTexture;
}

void Flare::SetTexture(Tovix::Texture* texture)
{
    m_FlareTexture = PPtr<Tovix::Texture>(texture);
    m_HalfTexel = Vector2f(-1.0f, -1.0f);
}

void Flare::Render(const Vector3f& p, float brightness, const ColorRGBAf& color, const ChannelAssigns& channels)
{
    if (m_HalfTexel.x == -1.0f && m_HalfTexel.y == -1.0f)
    {
        const Tovix::Texture* texture = GetTexture();
        // A flare without a texture caches an inset of 0 until the mark is put back.
        m_HalfTexel = texture != nullptr ? Vector2f(texture->GetTexelSizeX() * 0.5f, texture->GetTexelSizeY() * 0.5f) : Vector2f(0, 0);
    }
    // A flare at the centre of the view has no direction of its own; it keeps +x, which also
    // avoids dividing by a zero length.
    float dx = 1.0f, dy = 0.0f;
    const float lengthSq = p.x * p.x + p.y * p.y;
    if (lengthSq > Vector2f::epsilon)
    {
        const float length = std::sqrt(lengthSq);
        dx = p.x / length;
        dy = p.y / length;
    }
    float b = brightness;
    // Fog lowers b, and with it both the tint and the size of zooming elements. Without render
    // settings the brightness stays as given.
    if (m_UseFog)
        if (const RenderSettings* settings = GetRenderSettingsPtr())
            b *= 1.0f - settings->CalcFogFactor(p.z);

    const uint32_t vertexCount = uint32_t(m_Elements.size() * 4);
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* vb = nullptr;
    void* ib = nullptr;
    // A null vertex pointer is accepted only when there are no elements, since nothing is written
    // then.
    if (!vbo.GetChunk(kFlareChannelMask, vertexCount, 0, DynamicVBO::kDrawQuads, &vb, &ib) || (vertexCount != 0 && vb == nullptr))
        return;
    FlareVertex* out = static_cast<FlareVertex*>(vb);
    for (const FlareElement& e : m_Elements)
    {
        const FlareUVRect uv = GetFlareImageRect(m_TextureLayout, e.m_ImageIndex, m_HalfTexel);
        // Scaling by depth keeps the sprite the same size on screen under perspective. S is
        // negative in front of the camera: size 50 at z = -10 gives -5, or -2.5 with m_Zoom and b
        // = 0.5.
        const float S = e.m_Size * p.z * (e.m_Zoom ? 0.01f * b : 0.01f);
        // The corners lie at plus and minus (a, bb) and (bb, -a). Unrotated, that is an upright
        // square. Rotated, one diagonal follows the line to the flare, and 1.4, about the square
        // root of 2, keeps the corners about as far out as the upright square's.
        const float a = e.m_Rotate ? 1.4f * S * dx : S;
        const float bb = e.m_Rotate ? 1.4f * S * dy : S;
        const float m = e.m_Position;
        // Places above 1 cross to the other side of the centre: at p.x = 3, place 2 gives x = -3.
        // The depth stays that of the flare.
        const Vector3f c((1.0f - m) * p.x, (1.0f - m) * p.y, p.z);
        const ColorRGBA32 tint = ElementColor(e, color, b);
        *out++ = {Vector3f(c.x - a, c.y - bb, c.z), tint, uv.uMax, uv.vMax};
        *out++ = {Vector3f(c.x + bb, c.y - a, c.z), tint, uv.uMin, uv.vMax};
        *out++ = {Vector3f(c.x + a, c.y + bb, c.z), tint, uv.uMin, uv.vMin};
        *out++ = {Vector3f(c.x - bb, c.y + a, c.z), tint, uv.uMax, uv.vMin};
    }
    vbo.ReleaseChunk(vertexCount, 0);
    ProfilerScope sample(gSubmitVBOProfileFlare, this);
    vbo.DrawChunk(channels);
    GPUProfiler::GPUTimeSample();
}

IMPLEMENT_OBJECT_SERIALIZE(Flare)
IMPLEMENT_CLASS(Flare)
