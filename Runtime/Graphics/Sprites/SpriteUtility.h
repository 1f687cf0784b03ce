#pragma once
// Small helpers around sprites that need no sprite object.
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class ChannelAssigns;

// The pivot (0..1 of the rectangle) as an offset from the rectangle's centre,
// in pixels.
Vector2f PivotToSpriteOffset(const Rectf& rect, const Vector2f& pivot);

// The whole pixels a rectangle touches: x0, y0 floored, x1, y1 ceiled and then
// limited to the texture. True when the rectangle reaches outside the texture
// (a negative origin, or an end more than one pixel beyond it).
bool GetSpriteMeshRectPixelBounds(int textureWidth, int textureHeight, const Rectf& rect, int& x0, int& y0, int& x1, int& y1);

// Vertex, colour and uv0 always; normal and tangent when the shader uses them.
uint32_t CalculateSpriteChannelMask(const ChannelAssigns& channels);

// The box's corners in the z plane of its centre: (min x, min y),
// (max x, min y), (min x, max y), (max x, max y).
void GetAABBVerticesForSprite(const AABB& aabb, Vector3f out[4]);
