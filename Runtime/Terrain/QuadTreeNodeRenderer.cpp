/*
 * Draws terrain patches for one frame through pooled drawers. AddQuadTreeNodeRenderer builds a
 * drawer and queues it on a renderer list, then returns it so that the caller can attach a terrain
 * renderer and node with Setup. When the list is drawn, Render passes that pair back to the
 * terrain renderer.
 */
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"

#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Terrain/TerrainRenderer.h"

namespace
{
MemoryPool* s_Pool = nullptr;

// Tests that never run the runtime's start-up still get their pool.
MemoryPool& Pool()
{
    if (s_Pool == nullptr)
        s_Pool = new MemoryPool(true, "QuadTreeNodeRenderer", int(sizeof(QuadTreeNodeRenderer)),
                                QuadTreeNodeRenderer::s_PoolSize, kMemPoolAlloc);
    return *s_Pool;
}
} // namespace

void QuadTreeNodeRenderer::StaticInitialize()
{
    Pool();
}

void QuadTreeNodeRenderer::StaticDestroy()
{
    delete s_Pool;
    // Null turns a later operator delete into a no-op and lets Pool() build a new pool.
    s_Pool = nullptr;
}

void* QuadTreeNodeRenderer::operator new(size_t size)
{
    return Pool().Allocate(size);
}

void QuadTreeNodeRenderer::operator delete(void* p)
{
    if (s_Pool != nullptr)
        s_Pool->Deallocate(p);
}

void QuadTreeNodeRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds, PPtr<Tovix::Material> material,
                                      int layer, bool castShadows, bool receiveShadows)
{
    MeshIntermediateRenderer::Initialize(matrix, nullptr, localBounds, material, layer, castShadows, receiveShadows, 0);
}

void QuadTreeNodeRenderer::Render(int, const ChannelAssigns& channels)
{
    // A drawer that never got its Setup draws nothing.
    if (m_TerrainRenderer == nullptr || m_Node == nullptr)
        return;
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetMaterialProperties(*m_CustomProperties);
    m_TerrainRenderer->RenderNode(*m_Node, channels);
}

QuadTreeNodeRenderer* AddQuadTreeNodeRenderer(const Matrix4x4f& matrix, const AABB& localBounds,
                                              PPtr<Tovix::Material> material, int layer, bool castShadows,
                                              bool receiveShadows, Camera* camera)
{
    // The block is tested before construction because a new expression may assume that a throwing
    // operator new never returns null. The global :: is needed as the class's own operator new
    // hides the placement form.
    void* block = Pool().Allocate(sizeof(QuadTreeNodeRenderer));
    if (block == nullptr)
        return nullptr;
    QuadTreeNodeRenderer* renderer = ::new (block) QuadTreeNodeRenderer();
    renderer->Initialize(matrix, localBounds, material, layer, castShadows, receiveShadows);
    IntermediateRenderers& list =
        camera != nullptr ? camera->GetIntermediateRenderers() : Tovix::GetScene().GetIntermediateRenderers();
    list.Add(renderer, layer);
    return renderer;
}
