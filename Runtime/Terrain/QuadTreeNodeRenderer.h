#pragma once
// The one-frame drawer of a terrain patch: a mesh intermediate renderer
// without a mesh that asks its terrain renderer to refill and draw the
// patch's device buffer. Drawers come from a pool of fixed-size blocks made
// at start-up; the camera's list deletes them after the frame.

#include "Runtime/Camera/IntermediateRenderer.h"

class Camera;
class TerrainRenderer;
struct QuadTreeNode;

class QuadTreeNodeRenderer : public MeshIntermediateRenderer
{
public:
    enum { s_PoolSize = 65536 };

    QuadTreeNodeRenderer() = default;
    ~QuadTreeNodeRenderer() override = default;

    // Both not owned.
    void Setup(TerrainRenderer* renderer, QuadTreeNode* node)
    {
        m_TerrainRenderer = renderer;
        m_Node = node;
    }
    void Initialize(const Matrix4x4f& matrix, const AABB& localBounds, PPtr<Tovix::Material> material, int layer,
                    bool castShadows, bool receiveShadows);
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    TerrainRenderer* GetTerrainRenderer() const { return m_TerrainRenderer; }
    QuadTreeNode* GetNode() const { return m_Node; }

    static void* operator new(size_t size);
    static void operator delete(void* p);
    static void StaticInitialize();
    static void StaticDestroy();

private:
    TerrainRenderer* m_TerrainRenderer = nullptr;
    QuadTreeNode* m_Node = nullptr;
};

// A pooled drawer added to the camera's own list (the scene's when the camera
// is null) for this frame; null when the pool gives nothing.
QuadTreeNodeRenderer* AddQuadTreeNodeRenderer(const Matrix4x4f& matrix, const AABB& localBounds,
                                              PPtr<Tovix::Material> material, int layer, bool castShadows,
                                              bool receiveShadows, Camera* camera);
