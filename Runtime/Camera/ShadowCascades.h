#pragma once
// The geometry of one shadow map: how far each cascade of a directional
// light reaches, how large the map is for the view and the light, where each
// cascade sits in the map's atlas, and how the map shrinks to fit the video
// memory left. Pure computations; shadow map rendering puts them together.

#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

enum
{
    kMaxShadowCascades = 4
};

// The camera's cull data plus the splits of the light being drawn.
struct ShadowCameraData : ShadowCullData
{
    ShadowCameraData() = default;
    explicit ShadowCameraData(const ShadowCullData& cull) : ShadowCullData(cull) {}

    int cascadeCount = 1;
    // Entry 0 the near boundary of cascade 0, entry i+1 its far boundary.
    float splitDistances[kMaxShadowCascades + 1] = {};
    float splitFractions[kMaxShadowCascades + 1] = {};
    Vector4f splitSpheres[kMaxShadowCascades]; // centre, squared radius
    int resolutionShift = 0; // the map size is divided by 2 to this power
};

struct ShadowCascadeInfo
{
    bool enabled = false;
    Matrix4x4f lightMatrix = Matrix4x4f::identity;
    Matrix4x4f viewMatrix = Matrix4x4f::identity;
    Matrix4x4f projectionMatrix = Matrix4x4f::identity;
    Matrix4x4f viewProjection = Matrix4x4f::identity;
    Matrix4x4f shadowMatrix = Matrix4x4f::identity;
    Vector3f sphereCenter;
    float sphereRadius = -1e9f; // no sphere fitted
    float splitNear = 0.0f;
    float splitFar = 0.0f;
    float projectionNear = 0.0f;
    float projectionFar = 0.0f;
};

// Parallel-split boundaries: count 4 at 1/15, 3/15 and 7/15 of the range,
// count 2 at 1/3; counts below 2 set only the end points. Other counts are
// treated as the nearest of 1, 2 and 4 (see NearestShadowCascadeCount).
void CalculatePSSMDistances(float nearDistance, float farDistance, int count, float* distances, float* fractions);
// 1, 2 or 4: 3 becomes 2, anything above 4 becomes 4, below 1 becomes 1.
int NearestShadowCascadeCount(int count);

// The splits of one light in data: cascadeCount, the five distances and
// fractions (the entries past the cascade count extended by x 1.1 each, so
// they lie beyond the range on every path) and empty split spheres.
// cascades: the quality level's count, used only for a directional light
// seen by a perspective camera on a device that collects shadows in screen
// space.
void SetupShadowSplits(ShadowCameraData& data, bool directional, bool orthographicCamera, bool screenSpaceCollection,
                       int qualityCascades, float cameraNear);

// The power-of-two map size before the memory budget. screenRect: the light's
// screen rectangle as fractions of the view (spot and point lights).
int CalculateShadowMapBaseSize(int lightType, float viewWidth, float viewHeight, float screenRectWidth,
                               float screenRectHeight, int resolutionShift, float videoMemoryMB,
                               int maxRenderTextureSize, int maxCubeMapSize);

// One cascade's cell of the atlas in pixels: 4 cascades 2 x 2, else one row.
// A single cascade is inset by one pixel so the outer ring stays cleared.
struct ShadowAtlasCell
{
    int x, y, width, height;
    int column, row, columns, rows;
};
ShadowAtlasCell GetShadowAtlasCell(int cascadeIndex, int cascadeCount, int mapWidth, int mapHeight);
// Maps a cascade's shadow matrix into its cell of the atlas.
Matrix4x4f GetShadowAtlasMatrix(int column, int row, int columns, int rows);

// Halves width and height while the map's estimated size is not below 30 %
// of the video memory left; false when it ends below 5 pixels either way.
// estimateBytes(width, height) gives the map's estimated size in bytes.
typedef long long (*ShadowMapSizeEstimate)(int width, int height, void* user);
bool FitShadowMapToMemoryBudget(int& width, int& height, float videoMemoryMB, long long usedBytes,
                                ShadowMapSizeEstimate estimate, void* user);

// What fitting one cascade's light camera needs besides the camera data.
struct ShadowCascadeFitInput
{
    int shadowProjection = 0; // 0 close fit, 1 stable fit
    Vector3f lightRight, lightUp, lightForward; // the light's axes
    MinMaxAABB receiverBounds;
    MinMaxAABB casterBounds;
    // Stable fit: the camera's implicit projection inverted (clip to camera
    // space), its camera-to-world matrix and its sphere offset.
    Matrix4x4f inverseImplicitProjection = Matrix4x4f::identity;
    Matrix4x4f cameraToWorld = Matrix4x4f::identity;
    float sphereOffset = 0.0f;
    int cellWidth = 1, cellHeight = 1; // pixels, for texel snapping
};

// Fits cascade index's orthographic light camera to its slice of the view:
// close fit to the slice's focused light hull, stable fit to the slice's
// bounding sphere with the camera snapped to whole texels, so the map does
// not shimmer as the view moves. Leaves the cascade disabled when the
// (stable-fit widened) shadow range does not reach past the near plane or,
// with close fit, the slice misses the receivers.
void FitShadowCascade(const ShadowCameraData& data, int index, const ShadowCascadeFitInput& input,
                      ShadowCascadeInfo& cascade);
