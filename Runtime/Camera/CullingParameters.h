#pragma once
// The records that carry one cull from the camera to scene culling and the
// render loop. Plain data: the camera fills the parameters, the culler fills
// the output lists.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

struct SceneNode;
namespace Umbra
{
class Tome;
}

enum
{
    kMaxCullingPlanes = 10,
    kCullLayerCount = 32
};

// Indices of the five renderer lists of a cull, in their fixed order.
enum CullingListIndex
{
    kStaticRenderers = 0,
    kDynamicRenderers = 1,
    kSceneIntermediateRenderers = 2,
    kCameraIntermediateRenderers = 3,
    kTreeRenderers = 4,
    kCullingListCount = 5
};

enum LayerCullMode
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2
};

struct CullingParameters
{
    Vector3f viewPosition;
    float fieldOfView;
    float orthographicSize;
    int pixelHeight;
    // A camera's six come first: left, right, bottom, top, near, far.
    Plane planes[kMaxCullingPlanes];
    int planeCount;
    uint32_t cullingMask;
    // Spherical mode: each layer's own distance, 0 for none. Planar mode: the
    // distance term of a plane with the far plane's normal.
    float layerCullDistances[kCullLayerCount];
    int layerCullMode;
    bool orthographic;
    Vector3f shadowDirection;
    Matrix4x4f worldToClip;
    Vector3f cameraPosition;
};

// The occlusion data in use; present when either pointer is set.
struct UmbraTomeData
{
    const Umbra::Tome* tome = nullptr;
    const void* reserved = nullptr;
    bool HasData() const { return tome != nullptr || reserved != nullptr; }
};

struct RendererCullData
{
    const AABB* bounds = nullptr;
    const SceneNode* nodes = nullptr;
    size_t count = 0;
};

// Visible positions in one renderer list; the array is 16-byte aligned
// because the occlusion kit writes into it directly.
struct IndexList
{
    int* indices = nullptr;
    int size = 0;
    int reservedSize = 0;
};

struct CullingOutput
{
    IndexList visible[kCullingListCount];
    void* umbraVisibility = nullptr; // the occlusion kit's, null without occlusion data
};

struct SceneCullingParameters : CullingParameters
{
    RendererCullData renderers[kCullingListCount];
    // Per LOD group, the levels to draw; entry 0 is for nodes in no group.
    const uint8_t* lodMasks;
    size_t lodGroupCount;
    bool useOcclusionCulling;
    bool useShadowCasterOcclusion;
    bool useLightOcclusion;
    bool excludeLightmappedShadowCasters;
    bool cullPerObjectLights;
    bool cullLights;
    int renderPath;
    const CullingOutput* cameraCullingOutput;
    UmbraTomeData umbraTome;
    void* umbraDebugRenderer;
    void* umbraQuery;
    uint32_t umbraQueryFlags;
};

// A fresh array of count entries for the list (kMemTempAlloc), size 0.
void InitIndexList(IndexList& list, int count);
void DestroyIndexList(IndexList& list);
// One index list per renderer list, as large as that list.
void CreateCullingOutput(const RendererCullData* renderers, CullingOutput& output);
void DestroyCullingOutput(CullingOutput& output);
