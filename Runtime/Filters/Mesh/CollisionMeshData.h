#pragma once
// The shared collision meshes of one mesh: one unscaled kit triangle mesh and
// one unscaled kit convex mesh, cooked on first use or while the mesh loads
// (usage flags 4 and 2). Reached through the physics module interface, so
// meshes never link physics; without the module nothing is cooked. Once the
// vertex data changed under a shared kit mesh, the data is stale: the old
// kit meshes stay for the colliders made before, later colliders cook
// private copies. Main thread, except AwakeFromLoadThreaded.
#include "Runtime/BaseClasses/AwakeFromLoadMode.h"

class Mesh;
class MemoryStream;
class NxTriangleMesh;
class NxConvexMesh;

class CollisionMeshData
{
public:
    CollisionMeshData() = default;
    ~CollisionMeshData();
    CollisionMeshData(const CollisionMeshData&) = delete;
    CollisionMeshData& operator=(const CollisionMeshData&) = delete;

    // The cached kit mesh, cooked now when there is none (a failure is not
    // remembered: the next call cooks again).
    NxTriangleMesh* GetSharedNxMesh(Mesh& mesh);
    NxConvexMesh* GetSharedNxConvexMesh(Mesh& mesh);
    void VertexDataHasChanged();
    bool IsStale() const { return m_Stale; }
    bool HasSharedTriangleMesh() const { return m_TriangleMesh != nullptr; }
    bool HasSharedConvexMesh() const { return m_ConvexMesh != nullptr; }

    void AwakeFromLoadThreaded(Mesh& mesh);
    void AwakeFromLoad(AwakeFromLoadMode mode);
    // Releases both kit meshes; the stale flag stays.
    void Cleanup();

private:
    NxConvexMesh* m_ConvexMesh = nullptr;
    NxTriangleMesh* m_TriangleMesh = nullptr;
    // Cooked on the loading thread, made kit meshes at the main-thread awake.
    MemoryStream* m_ConvexStream = nullptr;
    MemoryStream* m_TriangleStream = nullptr;
    bool m_Stale = false;
};
