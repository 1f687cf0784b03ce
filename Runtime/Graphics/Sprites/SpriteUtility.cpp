#include "Runtime/Graphics/Sprites/SpriteUtility.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GraphicsTypes/VertexBufferData.h"

#include <cmath>

Vector2f PivotToSpriteOffset(const Rectf& rect, const Vector2f& pivot)
{
    // Kept in this form: stored sprites hold offsets computed exactly so.
    return Vector2f(rect.width * pivot.x + rect.x - (rect.width * 0.5f + rect.x),
                    rect.height * pivot.y + rect.y - (rect.height * 0.5f + rect.y));
}

bool GetSpriteMeshRectPixelBounds(int textureWidth, int textureHeight, const Rectf& rect, int& x0, int& y0, int& x1, int& y1)
{
    x0 = int(std::floor(rect.x));
    y0 = int(std::floor(rect.y));
    x1 = int(std::ceil(rect.x + rect.width));
    y1 = int(std::ceil(rect.y + rect.height));
    const bool outOfBounds = x0 < 0 || y0 < 0 || x1 > textureWidth + 1 || y1 > textureHeight + 1;
    if (x1 > textureWidth)
        x1 = textureWidth;
    if (y1 > textureHeight)
        y1 = textureHeight;
    return outOfBounds;
}

uint32_t CalculateSpriteChannelMask(const ChannelAssigns& channels)
{
    const uint32_t optional = (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);
    const uint32_t always = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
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
