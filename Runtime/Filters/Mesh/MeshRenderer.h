#pragma once
// The renderer that draws a Mesh, one material per sub-mesh. It caches the
// mesh its filter names and follows it through the mesh's user list. A
// non-uniformly scaled object draws a private copy with the scale baked in,
// so the device's matrix keeps only rotation, translation and uniform scale
// and lighting sees unit normals. Queued runs of mesh renderers are drawn
// as one static batch, one dynamic batch or one by one. Main thread only.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Containers/IntrusiveList.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstddef>

class ChannelAssigns;
class Mesh;
struct BatchInstanceData;

class MeshRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(MeshRenderer, Renderer)
public:
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void UpdateLocalAABB() override;
    void SetSubsetIndex(int materialIndex, int subsetIndex) override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    int GetStaticBatchIndex() const override;
    uint16_t GetMeshIDSmall() const override;

    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    void UpdateCachedMesh();
    // The scaled copy or the cached mesh; null without a mesh.
    Mesh* GetMeshUsedForRendering();
    // The copy while one exists (for tests and tools).
    Mesh* GetScaledMesh() const { return m_ScaledMesh != nullptr ? m_ScaledMesh->mesh : nullptr; }
    void FreeScaledMesh();

    // Message handlers.
    void TransformChanged(int mask);
    void DidModifyMeshBounds();
    void DidModifyMesh();
    void DidDeleteMesh() { m_CachedMesh = nullptr; }

    // A queued run of mesh renderers with one channel assignment.
    static void RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels);
    static bool CanUseDynamicBatching(const Mesh& mesh, unsigned channels, int vertexCount);

private:
    struct ScaledMeshData
    {
        Matrix4x4f matrix;
        Mesh* mesh;
    };

    ListNode<Object> m_MeshNode;
    Mesh* m_CachedMesh = nullptr;
    PPtr<Mesh> m_Mesh;
    ScaledMeshData* m_ScaledMesh = nullptr;
    bool m_ScaledMeshDirty = true;
    bool m_MeshWasModified = false;
};
