#pragma once
// The shadows of one opaque forward draw: one map per shadowing light found
// while preparing, and for a directional light the collection of its map
// into a screen-space texture that the base passes read. Every texture made
// here is a temporary of the pool. Main thread only.

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>
#include <vector>

struct ActiveLight;
struct ShadowCameraData;
class Light;
class RenderTexture;

// One shadowing light of the draw and the bounds of what receives it.
struct ForwardShadowMap
{
    const ActiveLight* light = nullptr;
    RenderTexture* texture = nullptr;
    Matrix4x4f shadowMatrix;
    MinMaxAABB receiverBounds;
};

// One receiver to draw into the collector: ordered by (secondKey << 32 | key).
struct CompactShadowCollectorSortData
{
    uint32_t key;       // mesh ID bits 16-31, transform type bits 14-15, depth bits 0-13
    uint32_t secondKey; // the material's collector pass hash
    int recordIndex;
};

// The record indices of the receivers, and per record the sub-shader the
// loop chose for it.
struct ShadowReceivers
{
    std::vector<uint32_t> records;
    const int* subShaders = nullptr;
};

// The receivers whose shader has a collector pass, filled into out (room
// for every receiver) and sorted; returns their count.
int SortShadowCollectorsCompact(const RenderLoopContext& context, const RenderObjectDataContainer& records,
                                const ShadowReceivers& receivers, CompactShadowCollectorSortData* out);

// Collects the map into a screen-space texture of the camera's size; the
// map goes back to the pool. The result is blurred for soft shadows.
RenderTexture* CollectShadows(const RenderLoopContext& context, const RenderObjectDataContainer& records,
                              const ShadowReceivers& receivers, RenderTexture* shadowMap, const Light& light,
                              const Matrix4x4f matrices[4], const float splitDistances[5],
                              const Vector4f splitSpheres[4], bool softShadows, bool dualLightmaps, bool clearFirst);

// Renders the entry's map (and for a directional light collects it); the
// entry keeps the resulting texture and matrix.
void RenderLightShadowMaps(const RenderLoopContext& context, const RenderObjectDataContainer& records,
                           const ShadowReceivers& receivers, ForwardShadowMap& entry, ShadowCameraData& data,
                           bool softShadows, bool dualLightmaps, bool clearFirst);
