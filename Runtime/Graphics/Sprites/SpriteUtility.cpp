/*
 * Converts between texture pixels and sprite units, and fills the material state shared by sprite
 * drawing. The geometry checks guard against scales and rectangles that would overflow. Outline
 * tracing cuts the rectangle out of the texture, runs the mesh generator on that image and maps
 * the result to units around the pivot. The property names, kept in file-level state, must be
 * initialised before a property block is filled.
 */
#include "Runtime/Graphics/Sprites/SpriteUtility.h"

#include "External/tessaline/Library/FastPropertyName.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Graphics/DrawHelperServices.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Sprites/SpriteMeshGenerator.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/GraphicsTypes/VertexBufferData.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

// With x 10, width 32 and pivot 0.75 the pivot lies at 34 and the centre at 26, so the offset is
// 8. A pivot of 0.5 gives 0.
Vector2f PivotToSpriteOffset(const Rectf& rect, const Vector2f& pivot)
{
    // Kept in this form: stored sprites hold offsets computed exactly so.
    return Vector2f(rect.width * pivot.x + rect.x - (rect.width * 0.5f + rect.x),
                    rect.height * pivot.y + rect.y - (rect.height * 0.5f + rect.y));
}

bool IsUsableSpriteGeometry(const Rectf& rect, const Vector2f& offset, float pixelsToUnits)
{
    // In double: the quotients are what is measured, not what float makes of them.
    const double s = pixelsToUnits;
    // NaN passes the first test and is caught by the second. Negative scales are let through,
    // which is why the sizes below are compared by magnitude.
    if (!(s != 0.0) || !std::isfinite(s))
        return false;
    const double halfWidth = double(rect.width) * 0.5, halfHeight = double(rect.height) * 0.5;
    const double reach[] = {(std::fabs(halfWidth) + std::fabs(double(offset.x))) / s,
                            (std::fabs(halfHeight) + std::fabs(double(offset.y))) / s,
                            double(rect.width) / s, double(rect.height) / s};
    // The comparison is negated so that a NaN, for which every ordering is false, is refused too.
    for (double value : reach)
        if (!(std::fabs(value) <= double(kMaxSpriteExtent)))
            return false;
    return true;
}

bool GetSpriteMeshRectPixelBounds(int textureWidth, int textureHeight, const Rectf& rect, int& x0, int& y0, int& x1, int& y1)
{
    // A script's or a file's rectangle: saturated, never an undefined conversion.
    x0 = FloatToIntSaturated(std::floor(rect.x));
    y0 = FloatToIntSaturated(std::floor(rect.y));
    x1 = FloatToIntSaturated(std::ceil(rect.x + rect.width));
    y1 = FloatToIntSaturated(std::ceil(rect.y + rect.height));
    // Decided before the ends are limited, as the limit would hide the overshoot. On a texture 64
    // wide an end of 65 is accepted and cut to 64, while 66 is reported. The origins are not
    // limited: a negative x0 or y0 reaches the caller as it is.
    const bool outOfBounds = x0 < 0 || y0 < 0 || x1 > textureWidth + 1 || y1 > textureHeight + 1;
    if (x1 > textureWidth)
        x1 = textureWidth;
    if (y1 > textureHeight)
        y1 = textureHeight;
    return outOfBounds;
}

SpriteDrawData GetSpriteDrawData(Sprite& sprite)
{
    const SpriteRenderData& rd = sprite.GetRenderData();
    // Must come before the vertex pointer is handed out, so that the caller reads current UVs. The
    // sizes returned are in bytes, not elements.
    rd.CalculateUVs();
    return {rd.vertices.empty() ? nullptr : rd.vertices.data(), uint32_t(rd.vertices.size() * sizeof(SpriteVertex)),
            rd.indices.empty() ? nullptr : rd.indices.data(), uint32_t(rd.indices.size() * sizeof(uint16_t))};
}

uint32_t CalculateSpriteChannelMask(const ChannelAssigns& channels)
{
    const uint32_t optional = (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);
    const uint32_t always = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    // The shader's source map can only add normal and tangent; other channels it asks for are
    // dropped.
    return (channels.GetSourceMap() & optional) | always;
}

void GetAABBVerticesForSprite(const AABB& aabb, Vector3f out[4])
{
    const Vector3f lo = aabb.GetMin();
    const Vector3f hi = aabb.GetMax();
    const float z = aabb.GetCenter().z;
    out[0] = Vector3f(lo.x, lo.y, z);
    out[1] = Vector3f(hi.x, lo.y, z);
    out[2] = Vector3f(lo.x, hi.y, z);
    out[3] = Vector3f(hi.x, hi.y, z);
}

void GenerateSpriteOutline(PPtr<Texture2D> texture, float pixelsToUnits, const Rectf& rect, const Vector2f& offset, float detail,
                           uint8_t alphaTolerance, bool holeDetection, unsigned extrude, int mode,
                           std::vector<std::vector<Vector2f>>* outlines, std::vector<SpriteVertex>* vertices,
                           std::vector<uint16_t>* indices, Rectf* meshRect, Vector4f* uvTransform)
{
    Texture2D* tex = texture;
    if (tex == nullptr)
        return;
    const int W = tex->GetDataWidth(), H = tex->GetDataHeight();
    // Widened to whole pixels: x 2.5 with width 3 covers pixels 2 to 5, so x0 is 2, x1 is 6 and w
    // is 4.
    const int x0 = FloatToIntSaturated(std::floor(rect.x)), x1 = FloatToIntSaturated(std::ceil(rect.x + rect.width));
    const int y0 = FloatToIntSaturated(std::floor(rect.y)), y1 = FloatToIntSaturated(std::ceil(rect.y + rect.height));
    // x0 and y0 are tested first: at the low end of the int range the widths would wrap.
    const int w = x0 < 0 ? 0 : std::min(W, x1) - x0, h = y0 < 0 ? 0 : std::min(H, y1) - y0;
    if (x0 < 0 || y0 < 0 || w <= 0 || h <= 0)
    {
        // Callers pass rectangles inside the texture; anything else would read outside its pixels.
        ErrorString("Sprite outline generation failed - the rectangle lies outside the texture.");
        return;
    }
    const float fx = rect.x - float(x0), fy = rect.y - float(y0);

    std::vector<ColorRGBA32> image(size_t(w) * size_t(h));
    {
        // The read fills a buffer for the full top mip, from which the wanted rows are copied. The
        // inner scope frees that buffer before tracing starts.
        std::vector<ColorRGBA32> all(size_t(W) * size_t(H));
        if (!tex->GetPixels32(0, all.data()))
        {
            ErrorString("Sprite outline generation failed - could not read texture pixel data. Did you forget to make the texture "
                        "readable?");
            return;
        }
        for (int r = 0; r < h; ++r)
            std::copy_n(all.begin() + std::ptrdiff_t(size_t(y0 + r) * W + size_t(x0)), w, image.begin() + std::ptrdiff_t(size_t(r) * w));
    }

    // Detail runs opposite to tolerance: 0.25 becomes 0.75, and anything from 1 up becomes 0. A
    // negative value is passed on unchanged, which leaves the choice to the generator.
    const float hullTolerance = detail >= 0.0f ? 1.0f - std::clamp(detail, 0.0f, 1.0f) : detail;
    const unsigned grow = extrude == 0 ? 1u : std::min(extrude, 32u);
    SpriteMeshGenerator generator;
    generator.MakeShape(image.data(), w, h, hullTolerance, alphaTolerance, holeDetection, grow, 1.0f, mode);

    // The pivot's position in the cut-out image. For a 32-pixel rectangle at a whole-pixel origin
    // with offset 0, sx is 16; at 16 pixels per unit, pixel 0 then maps to -1 and pixel 32 to 1.
    const float sx = float(w) * 0.5f + offset.x - fx;
    const float sy = float(h) * 0.5f + offset.y - fy;
    auto toUnits = [&](const Vector2f& p) { return Vector2f((p.x - sx) / pixelsToUnits, (p.y - sy) / pixelsToUnits); };

    // Scale and offset for x, then for y. With the same 32-pixel rectangle at x 0, unit -1 gives
    // -1 * 16 + 16, texture pixel 0.
    if (uvTransform != nullptr)
        *uvTransform = Vector4f(pixelsToUnits, rect.x + sx, pixelsToUnits, rect.y + sy);

    if (outlines != nullptr)
    {
        const std::vector<SpriteMeshGenerator::path>& paths = generator.GetPaths();
        outlines->resize(paths.size());
        for (size_t i = 0; i < paths.size(); ++i)
        {
            const SpriteMeshGenerator::path optimized = generator.GetOptimizedPath(i);
            std::vector<Vector2f>& out = (*outlines)[i];
            out.clear();
            out.reserve(optimized.vertices.size());
            for (const SpriteMeshGenerator::vertex& v : optimized.vertices)
                out.push_back(toUnits(v.p));
        }
    }

    if (vertices != nullptr)
    {
        std::vector<Vector2f> points;
        std::vector<int> triangleIndices;
        generator.Decompose(points, triangleIndices);
        // At most 65535 points means a highest index of 65534, so the narrowing to 16 bits below
        // loses nothing. When this fails, or when there are no triangles, both arrays keep their
        // old contents.
        if (points.size() > 0xFFFFu)
            ErrorString("Sprite outline generation failed - the traced mesh has more vertices than 16-bit indices reach.");
        else if (!triangleIndices.empty())
        {
            vertices->clear();
            // Triangles 0 1 2 and 0 2 3 are stored as 3 2 0 and 2 1 0. Indices are written only
            // together with vertices; asking for them alone yields nothing.
            if (indices != nullptr)
            {
                // Reversed end to end, which also flips every triangle's winding.
                indices->assign(triangleIndices.rbegin(), triangleIndices.rend());
            }
            vertices->reserve(points.size());
            for (const Vector2f& p : points)
            {
                const Vector2f u = toUnits(p);
                vertices->push_back({Vector3f(u.x, u.y, 0.0f), Vector2f(0.0f, 0.0f)});
            }
        }
    }

    // The fallback is in pixels of the cut-out image, not in sprite units.
    if (meshRect != nullptr && !generator.FindBounds(*meshRect))
        *meshRect = Rectf(0.0f, 0.0f, float(w), float(h));
}

namespace
{
Tessaline::FastPropertyName kTXPropMainTex;
Tessaline::FastPropertyName kTXPropMainTex_TexelSize;
PPtr<Tovix::Material> gSpriteDefaultMaterial;
} // namespace

// Has to run before any block is filled, since the setup below uses the indices these names
// receive.
void InitializeSpriteMaterialProperties()
{
    kTXPropMainTex.Init("_MainTex");
    kTXPropMainTex_TexelSize.Init("_MainTex_TexelSize");
}

// Both branches replace the same two properties, so a reused block keeps nothing from the texture
// it held before.
void SetupSpriteMaterialPropertyBlock(MaterialPropertyBlock& block, Texture2D* texture)
{
    if (texture != nullptr)
    {
        block.ReplacePropertyTexture(kTXPropMainTex.index, kTexDim2D, texture->GetUnscaledTextureID());
        block.ReplacePropertyVector(kTXPropMainTex_TexelSize.index,
                                    Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(), float(texture->GetDataWidth()),
                                             float(texture->GetDataHeight())));
    }
    else
    {
        block.ReplacePropertyTexture(kTXPropMainTex.index, kTexDim2D, TextureID());
        block.ReplacePropertyVector(kTXPropMainTex_TexelSize.index, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    }
}

// Returned by reference: assigning through it is how the shared material is set.
PPtr<Tovix::Material>& DefaultSpriteMaterial()
{
    return gSpriteDefaultMaterial;
}
