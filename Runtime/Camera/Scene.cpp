#include "Runtime/Camera/Scene.h"

#include "External/Umbra/UmbraQuery.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Camera/SceneRendererServices.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace Tovix
{
namespace
{
Scene* s_Scene = nullptr;
}

Scene& GetScene()
{
    return *s_Scene;
}

Scene* GetScenePtr()
{
    return s_Scene;
}

void Scene::InitializeClass()
{
    if (s_Scene == nullptr)
        s_Scene = new Scene();
    InstallSceneRendererServices();
}

void Scene::CleanupClass()
{
    RemoveSceneRendererServices();
    delete s_Scene;
    s_Scene = nullptr;
}

Scene::~Scene()
{
    ClearIntermediateRenderers();
    CleanupUmbra();
    m_CameraIntermediateRenderers.clear();
}

void Scene::ClearIntermediateRenderers()
{
    m_IntermediateRenderers.Clear(0);
    for (ListNode<IntermediateRenderers>* node = m_CameraIntermediateRenderers.front(); node != m_CameraIntermediateRenderers.end();
         node = node->GetNext())
        node->GetData()->Clear(0);
}

int Scene::AddRenderer(Renderer* renderer)
{
    if (m_PreventAddRemoveRenderer != 0)
        return -1;
    AABB box;
    renderer->GetWorldAABB(box);
    return AddRendererInternal(renderer, renderer->GetLayer(), box);
}

int Scene::AddRendererInternal(Renderer* renderer, int layer, const AABB& bounds)
{
    SceneNode node;
    node.renderer = renderer;
    node.layer = layer;
    m_Nodes.push_back(node);
    m_BoundingBoxes.push_back(bounds);
    m_VisibilityFlags.push_back(0);
    return int(m_Nodes.size() - 1);
}

void Scene::TellRendererItsHandle(SceneNode& node, int handle)
{
    // Only component renderers are registered here.
    if (node.renderer != nullptr)
        static_cast<Renderer*>(node.renderer)->NotifySceneHandleChange(handle);
}

void Scene::MovePendingRemoval(int from, int to)
{
    for (int& pending : m_PendingRemoval)
        if (pending == from)
            pending = to;
}

BaseRenderer* Scene::RemoveRenderer(int handle)
{
    if (handle < 0 || size_t(handle) >= m_Nodes.size())
    {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    SceneNode& removed = m_Nodes[size_t(handle)];
    BaseRenderer* renderer = removed.renderer;

    if (m_PreventAddRemoveRenderer != 0)
    {
        m_PendingRemoval.push_back(handle);
        removed.disabled = true;
        return renderer;
    }

    if (size_t(handle) < m_StaticCount)
    {
        // The static slot keeps its place, so object i stays node i.
        removed.renderer = nullptr;
        removed.dirtyAABB = false;
        m_VisibilityFlags[size_t(handle)] = 0;
        return renderer;
    }

    const int last = int(m_Nodes.size() - 1);
    if (handle != last)
    {
        m_Nodes[size_t(handle)] = m_Nodes[size_t(last)];
        m_BoundingBoxes[size_t(handle)] = m_BoundingBoxes[size_t(last)];
        m_VisibilityFlags[size_t(handle)] = m_VisibilityFlags[size_t(last)];
        SceneNode& moved = m_Nodes[size_t(handle)];
        if (moved.dirtyAABB)
            m_DirtyAABBList.push_back(handle);
        if (moved.disabled)
        {
            // Its renderer already left the scene (handle -1): only the
            // deferred removal must follow the node, or it would hit another
            // renderer's slot and hand this one its handle back.
            MovePendingRemoval(last, handle);
        }
        else
            TellRendererItsHandle(moved, handle);
    }
    m_Nodes.pop_back();
    m_BoundingBoxes.pop_back();
    m_VisibilityFlags.pop_back();
    return renderer;
}

void Scene::SetDirtyAABB(int handle)
{
    SceneNode& node = m_Nodes[size_t(handle)];
    if (node.dirtyAABB)
        return;
    node.dirtyAABB = true;
    m_DirtyAABBList.push_back(handle);
}

void Scene::RecalculateDirtyBounds()
{
    for (int handle : m_DirtyAABBList)
    {
        // Handles of nodes removed meanwhile are stale: skip them.
        if (size_t(handle) >= m_Nodes.size())
            continue;
        SceneNode& node = m_Nodes[size_t(handle)];
        if (!node.dirtyAABB)
            continue;
        if (node.renderer != nullptr)
            node.renderer->GetWorldAABB(m_BoundingBoxes[size_t(handle)]);
        node.dirtyAABB = false;
    }
    m_DirtyAABBList.clear();
}

void Scene::CompactDirtyAABBList()
{
    // A kept node's flag is cleared meanwhile, so that a repeat of its
    // handle is dropped; the flags are set again afterwards.
    size_t kept = 0;
    for (int handle : m_DirtyAABBList)
    {
        if (size_t(handle) >= m_Nodes.size() || !m_Nodes[size_t(handle)].dirtyAABB)
            continue;
        m_Nodes[size_t(handle)].dirtyAABB = false;
        m_DirtyAABBList[kept++] = handle;
    }
    m_DirtyAABBList.resize(kept);
    for (int handle : m_DirtyAABBList)
        m_Nodes[size_t(handle)].dirtyAABB = true;
}

void Scene::SetPreventAddRemoveRenderer(bool prevent)
{
    m_PreventAddRemoveRenderer += prevent ? 1 : -1;
}

void Scene::NotifyVisible(const int* staticVisible, size_t staticCount, const int* dynamicVisible, size_t dynamicCount)
{
    for (size_t i = 0; i < staticCount; ++i)
        m_VisibilityFlags[size_t(staticVisible[i])] |= kVisibleCurrentFrame;
    for (size_t i = 0; i < dynamicCount; ++i)
        m_VisibilityFlags[m_StaticCount + size_t(dynamicVisible[i])] |= kVisibleCurrentFrame;

    // Scripts run in the became-visible calls: the arrays must not change.
    SetPreventAddRemoveRenderer(true);
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        // A node waiting for its removal is never visible.
        if (m_VisibilityFlags[i] != kVisibleCurrentFrame || m_Nodes[i].disabled)
            continue;
        if (BaseRenderer* renderer = m_Nodes[i].renderer)
            renderer->RendererBecameVisible();
        m_VisibilityFlags[i] |= kBecameVisibleCalled;
    }
    SetPreventAddRemoveRenderer(false);
}

void Scene::NotifyInvisible()
{
    // The calls run scripts, which may destroy renderers at once (the last
    // node then moves into the freed slot) or add some. So the renderers that
    // left the view are gathered by instance ID and every node's flags are
    // settled first; then each one still alive gets its call, unless it was
    // told on its way out of the scene meanwhile.
    std::vector<int, stl_allocator<int, kMemTempAllocId>> left;
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        uint8_t& flags = m_VisibilityFlags[i];
        // A node waiting for its removal told its renderer on the way out.
        if (flags == kVisiblePreviousFrame && m_Nodes[i].renderer != nullptr && !m_Nodes[i].disabled)
            left.push_back(static_cast<Renderer*>(m_Nodes[i].renderer)->GetInstanceID());
        flags = (flags & kVisibleCurrentFrame) ? uint8_t(kVisiblePreviousFrame) : uint8_t(0);
    }
    for (int instanceID : left)
    {
        Renderer* renderer = dynamic_cast<Renderer*>(Object::IDToPointer(instanceID));
        if (renderer != nullptr && renderer->IsVisibleInScene())
            renderer->RendererBecameInvisible();
    }
}

void Scene::BeginCameraRender()
{
    if (!m_UmbraRebuildRequested)
        return;
    m_UmbraRebuildRequested = false;
    InitializeUmbra();
}

void Scene::SwapNodes(size_t a, size_t b)
{
    std::swap(m_Nodes[a], m_Nodes[b]);
    std::swap(m_BoundingBoxes[a], m_BoundingBoxes[b]);
    std::swap(m_VisibilityFlags[a], m_VisibilityFlags[b]);
    TellRendererItsHandle(m_Nodes[a], int(a));
    TellRendererItsHandle(m_Nodes[b], int(b));
}

void Scene::RemoveEmptyNodes()
{
    // Every node is dynamic here: an emptied slot is filled by the last node,
    // and the same index is examined again.
    for (size_t i = 0; i < m_Nodes.size();)
    {
        if (m_Nodes[i].renderer != nullptr)
        {
            ++i;
            continue;
        }
        const size_t last = m_Nodes.size() - 1;
        if (i != last)
        {
            m_Nodes[i] = m_Nodes[last];
            m_BoundingBoxes[i] = m_BoundingBoxes[last];
            m_VisibilityFlags[i] = m_VisibilityFlags[last];
            if (m_Nodes[i].dirtyAABB)
                m_DirtyAABBList.push_back(int(i));
            if (m_Nodes[i].disabled)
                MovePendingRemoval(int(last), int(i));
            else
                TellRendererItsHandle(m_Nodes[i], int(i));
        }
        m_Nodes.pop_back();
        m_BoundingBoxes.pop_back();
        m_VisibilityFlags.pop_back();
    }
}

void Scene::CleanupUmbra()
{
    m_UmbraTome = UmbraTomeData();
    if (m_UmbraQuery != nullptr)
    {
        m_UmbraQuery->~QueryExt();
        TOVIX_FREE(kMemPVS, m_UmbraQuery);
        m_UmbraQuery = nullptr;
    }
    TOVIX_FREE(kMemPVS, m_GateState);
    m_GateState = nullptr;
    m_StaticCount = 0;
    for (SceneNode& node : m_Nodes)
        node.pvsHandle = -1;
    RemoveEmptyNodes();
}

void Scene::CleanupPVSAndRequestRebuild()
{
    CleanupUmbra();
    m_UmbraRebuildRequested = true;
}

void Scene::InitializeUmbra()
{
    RecalculateDirtyBounds();
    CleanupUmbra();
    SceneSettings* settings = GetSceneSettingsPtr();
    if (settings == nullptr)
        return;
    const UmbraTomeData data = settings->GetUmbraTomeData();
    const Umbra::Tome* tome = data.tome;
    if (tome == nullptr || tome->getStatus() != 0)
        return;

    // Every object owns exactly one node: its loaded renderer's, or an empty one.
    const auto& renderers = settings->GetPVSObjectsArray();
    const int objectCount = tome->getObjectCount();
    for (int i = 0; i < objectCount; ++i)
    {
        const int user = tome->getObjectUserID(i);
        Renderer* renderer = nullptr;
        if (user >= 0 && size_t(user) < renderers.size())
        {
            Object* object = Object::IDToPointer(renderers[size_t(user)].GetInstanceID());
            if (object != nullptr && object->IsDerivedFrom(ClassID(Renderer)))
                renderer = static_cast<Renderer*>(object);
        }
        const int handle = renderer != nullptr ? renderer->GetSceneHandle() : -1;
        if (handle >= 0 && size_t(handle) < m_Nodes.size() && m_Nodes[size_t(handle)].renderer == renderer &&
            m_Nodes[size_t(handle)].pvsHandle == -1)
            m_Nodes[size_t(handle)].pvsHandle = i;
        else
            m_Nodes[size_t(AddRendererInternal(nullptr, 0, AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0))))].pvsHandle = i;
    }
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        while (m_Nodes[i].pvsHandle != -1 && size_t(m_Nodes[i].pvsHandle) != i)
            SwapNodes(i, size_t(m_Nodes[i].pvsHandle));
    }
    m_StaticCount = size_t(objectCount);
    m_UmbraTome = data;

    void* block = TOVIX_MALLOC_ALIGNED(kMemPVS, Umbra::kQueryBytes, 16);
    m_UmbraQuery = new (block) Umbra::QueryExt(tome);

    const auto& portals = settings->GetPVSPortalsArray();
    const int gateCount = tome->getGateCount();
    if (gateCount == 0 || portals.empty())
        return;
    const size_t stateSize = tome->getGateStateSize();
    m_GateState = static_cast<uint8_t*>(TOVIX_MALLOC_ALIGNED(kMemPVS, stateSize, 16));
    std::memset(m_GateState, 0, stateSize);
    Umbra::GateStateVector states(m_GateState, 0, false);
    m_UmbraQuery->setGateStates(&states);
    for (int g = 0; g < gateCount; ++g)
    {
        // A user ID that names no entry keeps the gate zeroed (closed), as a
        // gate without a portal does, rather than reading past the list.
        const int64_t index = int64_t(tome->getGateUserID(g)) - int64_t(renderers.size());
        if (index < 0 || uint64_t(index) >= portals.size())
            continue;
        Object* object = Object::IDToPointer(portals[size_t(index)].GetInstanceID());
        if (object == nullptr || !object->IsDerivedFrom(ClassID(OcclusionPortal)))
            continue;
        OcclusionPortal* portal = static_cast<OcclusionPortal*>(object);
        portal->SetPortalIndex(g);
        states.setState(g, portal->CalculatePortalEnabled());
    }
}

void Scene::SetOcclusionPortalEnabled(unsigned int gate, bool enabled)
{
    if (m_UmbraQuery == nullptr || m_GateState == nullptr)
        return;
    if (m_UmbraTome.tome == nullptr || gate >= unsigned(m_UmbraTome.tome->getGateCount()))
    {
        ErrorString("Invalid portal index");
        return;
    }
    Umbra::GateStateVector states(m_GateState, 0, false);
    states.setState(int(gate), enabled);
}

void Scene::EndCameraRender()
{
    if (m_PendingRemoval.empty())
        return;
    // Largest first: the handles still to remove stay valid while last nodes
    // move into freed places.
    Array<int> pending;
    pending.swap(m_PendingRemoval);
    std::sort(pending.begin(), pending.end());
    for (size_t i = pending.size(); i-- > 0;)
        RemoveRenderer(pending[i]);
}
} // namespace Tovix
