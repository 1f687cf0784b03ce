#pragma once
// The per-camera render loop. Once per camera render DoRenderLoop pairs every
// visible renderer with each of its materials into a RenderObjectData record,
// splits the records at render queue 2500 into an opaque and a transparent
// list and draws them in a fixed order: the opaque list along the camera's
// rendering path, the skybox, the image filters that run after opaque
// geometry, then the transparent list. The camera runs the final filters and
// calls CleanupAfterRenderLoop when its whole render is done.
//
// A record holds every key the path loops sort on, so sorting reads neither
// renderers nor materials. The record lists keep their
// storage from frame to frame. Main thread only.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

class Camera;
class CullResults;
class RenderLoop;
class RenderTexture;
class Shader;
struct VisibleNode;
namespace Tovix
{
class Material;
}

// Render queues up to this one are opaque; the ones above it transparent.
const int kQueueIndexMin = 0;
const int kGeometryQueueIndexMax = 2500;
const int kQueueIndexMax = 5000;

// What every path loop is handed; owned by the RenderLoop.
struct RenderLoopContext
{
    Camera* camera = nullptr;
    CullResults* cullResults = nullptr; // only inside DoRenderLoop
    void* shadowCullData = nullptr;     // the cull's ShadowCullData, null when it culled no lights
    Matrix4x4f worldToCamera;
    Rectf renderRect;
    Vector3f cameraPosition;
    bool sortOrthographic = false;
    bool dontRenderRenderables = false;
    bool renderingShaderReplace = false;
    int renderQueueStart = 0; // inclusive
    int renderQueueEnd = 0;   // exclusive
    RenderLoop* renderLoop = nullptr;
};

// One (visible renderer, material) pair to draw.
struct RenderObjectData
{
    Tovix::Material* material;
    int16_t queueIndex;
    uint16_t subsetIndex;
    int16_t subShaderIndex; // -1: the path loop chooses
    uint16_t sourceMaterialIndex;
    uint16_t lightmapIndex;
    int16_t distanceSortPriority;
    int32_t staticBatchIndex;
    float distance;          // larger is nearer the camera
    float distanceAlongView; // in front of the camera along its view axis
    VisibleNode* visibleNode;
    Shader* shader;
    int32_t layering; // sorting layer value in the low 16 bits, sorting order in the high 16
};

typedef std::vector<RenderObjectData, stl_allocator<RenderObjectData, kMemDynamicArrayId, 4>> RenderObjectDataContainer;

enum RenderingPathValue
{
    kRenderPathVertexLit = 0,
    kRenderPathForward = 1,
    kRenderPathPrePass = 2
};

// The camera's render loop; null is accepted by DeleteRenderLoop.
RenderLoop* CreateRenderLoop(Camera& camera);
void DeleteRenderLoop(RenderLoop* loop);

// Renders the camera's cull results along the resolved path (any value
// other than 1 and 2 draws the opaque list vertex-lit).
void DoRenderLoop(RenderLoop& loop, int renderPath, CullResults& cullResults, bool dontRenderRenderables);
// Draws records the pre-pass loop did not draw into the depth textures it
// made (either may be null). depthWasCopied: the depth texture has depth
// surfaces of its own.
void UpdateCameraDepthTextures(Camera& camera, RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                               const RenderObjectDataContainer& records, bool depthWasCopied, bool skipDepthTexture,
                               bool opaquePass);
// The after-opaque filters (true) or all of the chain (false).
void RenderImageFilters(RenderLoop& loop, RenderTexture* targetTexture, bool afterOpaqueOnly);
// Keeps a temporary render texture alive until the camera has rendered.
void AddRenderLoopTempBuffer(RenderLoop* loop, RenderTexture* texture);
// Gives every recorded temporary back to the pool.
void CleanupAfterRenderLoop(RenderLoop& loop);

// True only while a path loop draws its objects.
void StartRenderLoop();
void EndRenderLoop();
bool IsInsideRenderLoop();

class RenderLoop
{
public:
    explicit RenderLoop(Camera& camera);
    ~RenderLoop();
    RenderLoop(const RenderLoop&) = delete;
    RenderLoop& operator=(const RenderLoop&) = delete;

    // Refreshes the context from the camera and empties the lists.
    void PrepareFrame(bool dontRenderRenderables, bool renderingShaderReplace);

    RenderLoopContext& GetContext() { return m_Context; }
    RenderObjectDataContainer& GetOpaqueObjects() { return m_Objects[0]; }
    RenderObjectDataContainer& GetTransparentObjects() { return m_Objects[1]; }
    // The list of textures recorded during this render.
    const std::vector<RenderTexture*>& GetTempBuffers() const { return m_TempBuffers; }
    void AddTempBuffer(RenderTexture* texture) { m_TempBuffers.push_back(texture); }
    void ClearTempBuffers() { m_TempBuffers.clear(); }

private:
    RenderLoopContext m_Context;
    RenderObjectDataContainer m_Objects[2];
    // Grows as needed: nothing a render records is ever left out.
    std::vector<RenderTexture*> m_TempBuffers;
};

// Builds the records of the cull results into the loop's two lists.
void BuildRenderObjectLists(RenderLoop& loop, CullResults& cullResults);

// What the camera asks of its image filter chain while it sets up a render.
bool HasAfterOpaqueImageFilters(RenderLoop& loop);
void PrepareImageFilters(RenderLoop& loop, bool needsRenderTexture, bool hdr, int antiAliasing);
RenderTexture* GetImageFiltersBeforeOpaqueTarget(RenderLoop& loop);
RenderTexture* GetImageFiltersFinalTarget(RenderLoop& loop);
// Copies the camera's target into the before-opaque target.
void BlitIntoImageFiltersTarget(RenderTexture* source, RenderTexture* destination);
