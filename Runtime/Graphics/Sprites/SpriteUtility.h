#pragma once
// Helpers around sprites that need no sprite object: pixel bounds, channel
// masks and outline tracing.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GraphicsTypes/SpriteVertex.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>
#include <vector>

class ChannelAssigns;
class MaterialPropertyBlock;
class Sprite;
struct SpriteDrawData;
class Texture2D;
namespace Tovix
{
class Material;
}

// The pivot (0..1 of the rectangle) as an offset from the rectangle's centre,
// in pixels.
Vector2f PivotToSpriteOffset(const Rectf& rect, const Vector2f& pivot);

// The largest size or offset a sprite has in world units, as a mesh's stored
// bounds (Mesh::kMaxStoredBoundsMagnitude): its corners, bounds and the
// renderer's world box stay far inside the float range.
constexpr float kMaxSpriteExtent = 1e15f;

// Whether the rectangle and the offset (pixels) divided by the pixels per
// unit give a sprite within kMaxSpriteExtent: a scale of 1e-37, or a pivot of
// 1e37, would make its vertices and bounds infinite and then NaN.
bool IsUsableSpriteGeometry(const Rectf& rect, const Vector2f& offset, float pixelsToUnits);

// The whole pixels a rectangle touches: x0, y0 floored, x1, y1 ceiled and then
// limited to the texture. True when the rectangle reaches outside the texture
// (a negative origin, or an end more than one pixel beyond it).
bool GetSpriteMeshRectPixelBounds(int textureWidth, int textureHeight, const Rectf& rect, int& x0, int& y0, int& x1, int& y1);

// The sprite's mesh as the drawing helpers read it; the memory stays the
// sprite's. Its UVs are computed first when they are out of date.
SpriteDrawData GetSpriteDrawData(Sprite& sprite);

// Vertex, colour and uv0 always; normal and tangent when the shader uses them.
uint32_t CalculateSpriteChannelMask(const ChannelAssigns& channels);

// The box's corners in the z plane of its centre: (min x, min y),
// (max x, min y), (min x, max y), (max x, max y).
void GetAABBVerticesForSprite(const AABB& aabb, Vector3f out[4]);

// Traces the pixels of rect on the texture whose alpha is above the tolerance
// into outlines and, when vertices are given, a triangle mesh, both in sprite
// units around the pivot (offset from the rectangle's centre, in pixels).
// Detail below 0 chooses itself; extrude 0 acts as 1 and is at most 32.
// Each output is skipped when null. Without a texture, or when its pixels
// cannot be read (logged), no output is touched; without counted pixels the
// outlines are empty, the mesh arrays keep their contents and the mesh
// rectangle is the whole cut-out image.
void GenerateSpriteOutline(PPtr<Texture2D> texture, float pixelsToUnits, const Rectf& rect, const Vector2f& offset, float detail,
                           uint8_t alphaTolerance, bool holeDetection, unsigned extrude, int mode,
                           std::vector<std::vector<Vector2f>>* outlines, std::vector<SpriteVertex>* vertices,
                           std::vector<uint16_t>* indices, Rectf* meshRect, Vector4f* uvTransform);

// The material state that sprite renderers and the scene's one-frame sprite
// renderers share. The property names are set up with the sprite renderer's
// class (InitializeSpriteMaterialProperties); "_MainTex" and
// "_MainTex_TexelSize" of the texture, id 0 and zeros without one.
void InitializeSpriteMaterialProperties();
void SetupSpriteMaterialPropertyBlock(MaterialPropertyBlock& block, Texture2D* texture);
// The built-in sprite material; null until it is given.
PPtr<Tovix::Material>& DefaultSpriteMaterial();
