#pragma once
// The one global registry of the renderers that cameras cull, in flat
// parallel arrays (node, world box, visibility flags) so that culling walks
// contiguous memory. A renderer knows its node by its handle (the index); the
// scene tells it whenever the node moves. Occlusion data, when a level has
// it, puts its objects first (the static nodes), object i at node i; the
// scene owns the kit's query and the portal gate states built from it.
//
// Main thread only. The prevent counter keeps the arrays unchanged while the
// scene calls out to renderers and scripts; removals asked for meanwhile are
// deferred to EndCameraRender.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Geometry/AABB.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class BaseRenderer;
class Renderer;
namespace Umbra
{
class QueryExt;
}

namespace Tovix
{
class Scene
{
public:
    // Visibility flag bits of a node.
    enum
    {
        kVisibleCurrentFrame = 1,
        kVisiblePreviousFrame = 2,
        kBecameVisibleCalled = 4
    };

    Scene() = default;
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    static void InitializeClass();
    static void CleanupClass();

    // -1 without adding anything while additions are prevented.
    int AddRenderer(Renderer* renderer);
    // Ignores the prevent counter.
    int AddRendererInternal(Renderer* renderer, int layer, const AABB& bounds);
    // The removed node's renderer; null for a handle outside the array.
    BaseRenderer* RemoveRenderer(int handle);

    void RecalculateDirtyBounds();
    // Marks the node's box stale (once) until the next RecalculateDirtyBounds.
    void SetDirtyAABB(int handle);
    // Drops the handles of removed or refreshed nodes and repeats from the
    // dirty list, so that it stays bounded while no camera culls; run by
    // the frame's renderer update.
    void CompactDirtyAABBList();
    size_t GetDirtyAABBListSize() const { return m_DirtyAABBList.size(); }

    size_t GetNodeCount() const { return m_Nodes.size(); }
    SceneNode& GetRendererNode(int handle) { return m_Nodes[size_t(handle)]; }
    const SceneNode& GetRendererNode(int handle) const { return m_Nodes[size_t(handle)]; }
    const AABB& GetRendererAABB(int handle) const { return m_BoundingBoxes[size_t(handle)]; }
    void SetRendererAABB(int handle, const AABB& box) { m_BoundingBoxes[size_t(handle)] = box; }
    uint8_t GetVisibilityFlags(int handle) const { return m_VisibilityFlags[size_t(handle)]; }

    size_t GetStaticObjectCount() const { return m_StaticCount; }
    size_t GetDynamicObjectCount() const { return m_Nodes.size() - m_StaticCount; }
    const SceneNode* GetStaticSceneNodes() const { return m_Nodes.data(); }
    const SceneNode* GetDynamicSceneNodes() const { return m_Nodes.data() + m_StaticCount; }
    const AABB* GetStaticBoundingBoxes() const { return m_BoundingBoxes.data(); }
    const AABB* GetDynamicBoundingBoxes() const { return m_BoundingBoxes.data() + m_StaticCount; }
    size_t GetIntermediateObjectCount() const { return m_IntermediateRenderers.GetRendererCount(); }
    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }

    // Calls nest.
    void SetPreventAddRemoveRenderer(bool prevent);
    bool IsPreventAddRemoveRenderer() const { return m_PreventAddRemoveRenderer != 0; }
    size_t GetPendingRemovalCount() const { return m_PendingRemoval.size(); }

    // After a cull: the visible indices of the static and the dynamic list.
    void NotifyVisible(const int* staticVisible, size_t staticCount, const int* dynamicVisible, size_t dynamicCount);
    // Once per rendered frame, before anything is culled.
    void NotifyInvisible();

    // Rebuilds the occlusion state first when a rebuild was requested.
    void BeginCameraRender();
    // Performs the removals deferred while the camera culled and rendered.
    void EndCameraRender();

    // Builds the static nodes, the query and the gates from the scene
    // settings' occlusion data; without data every node stays dynamic.
    void InitializeUmbra();
    // Forgets the occlusion data and drops the empty static slots.
    void CleanupUmbra();
    void CleanupPVSAndRequestRebuild();
    bool IsUmbraRebuildRequested() const { return m_UmbraRebuildRequested; }
    // Does nothing without a query or gates; logs for a gate outside the data.
    void SetOcclusionPortalEnabled(unsigned int gate, bool enabled);
    const UmbraTomeData& GetUmbraTome() const { return m_UmbraTome; }
    Umbra::QueryExt* GetUmbraQuery() const { return m_UmbraQuery; }

    // Once per frame after it is presented: the scene's list and every camera's.
    void ClearIntermediateRenderers();
    // Every camera hands its own list here when it is made.
    void RegisterCameraIntermediateRenderers(IntermediateRenderers& list) { list.RegisterAsCameraList(m_CameraIntermediateRenderers); }

private:
    template<class T> using Array = std::vector<T, stl_allocator<T, kMemDynamicArrayId>>;

    void TellRendererItsHandle(SceneNode& node, int handle);
    void MovePendingRemoval(int from, int to);
    void SwapNodes(size_t a, size_t b);
    void RemoveEmptyNodes();

    IntermediateRenderers m_IntermediateRenderers;
    List<IntermediateRenderers> m_CameraIntermediateRenderers;
    Array<int> m_PendingRemoval;
    Array<SceneNode> m_Nodes;
    Array<AABB> m_BoundingBoxes;
    Array<uint8_t> m_VisibilityFlags;
    Array<int> m_DirtyAABBList;
    Umbra::QueryExt* m_UmbraQuery = nullptr;
    uint8_t* m_GateState = nullptr;
    UmbraTomeData m_UmbraTome; // owned by the scene settings
    size_t m_StaticCount = 0; // the occlusion data's object count; 0 without it
    int m_PreventAddRemoveRenderer = 0;
    bool m_UmbraRebuildRequested = false;
};

// Null before InitializeClass and after CleanupClass.
Scene& GetScene();
Scene* GetScenePtr();
} // namespace Tovix
