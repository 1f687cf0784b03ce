#pragma once
// A list of one-frame renderers: the scene's (drawn by every camera) or one
// camera's. The list owns its renderers: Clear deletes them.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Containers/IntrusiveList.h"
#include "Runtime/Geometry/AABB.h"

#include <cstddef>
#include <vector>

class IntermediateRenderer;

class IntermediateRenderers
{
public:
    IntermediateRenderers() : m_CameraListNode(this) {}
    ~IntermediateRenderers() { Clear(0); }
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;

    // Takes ownership. The layer is the renderer's own (0 to 31).
    void Add(IntermediateRenderer* renderer, int layer);
    // Deletes the renderers from index first on; Clear(0) empties the list.
    void Clear(size_t first = 0);

    const SceneNode* GetSceneNodes() const { return m_SceneNodes.data(); }
    const AABB* GetBoundingBoxes() const { return m_BoundingBoxes.data(); }
    size_t GetRendererCount() const { return m_SceneNodes.size(); }

    // A camera's list joins the lists that are emptied at the end of every
    // frame as well, so that a camera that never renders does not keep
    // collecting renderers. It leaves the set when destroyed.
    void RegisterAsCameraList(List<IntermediateRenderers>& cameraLists) { cameraLists.push_back(m_CameraListNode); }
    bool IsRegisteredAsCameraList() const { return m_CameraListNode.IsInList(); }

private:
    ListNode<IntermediateRenderers> m_CameraListNode;
    std::vector<SceneNode, stl_allocator<SceneNode, kMemDynamicArrayId>> m_SceneNodes;
    std::vector<AABB, stl_allocator<AABB, kMemDynamicArrayId>> m_BoundingBoxes;
};
