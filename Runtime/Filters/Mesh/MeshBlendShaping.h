#pragma once
// Mixing blend shapes into a skinning request's source stream.
#include <cstdint>
#include <vector>

struct BlendShape;
struct BlendShapeVertex;
struct SkinMeshInfo;

// Copies the source stream to dst and adds every channel whose weight is
// above 1e-4. The data must have passed ValidateBlendShapeData.
void ApplyBlendShapes(const SkinMeshInfo& info, uint8_t* dst);
// Adds one frame scaled by factor (at most 1; nothing at or below 1e-4).
void ApplyBlendShape(const BlendShape& frame, const std::vector<BlendShapeVertex>& vertices, float factor, const SkinMeshInfo& info,
                     uint8_t* dst);
