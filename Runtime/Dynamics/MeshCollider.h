#pragma once
// Collides against a mesh, as the kit's triangle mesh or as the convex hull
// of its points. On an unscaled transform the collider uses the mesh's
// shared kit mesh; under any scale, or once the mesh's vertex data changed
// after its shared kit mesh was cooked, it cooks a private copy with the
// scale baked in and releases it with its shape. The collider joins the
// mesh's users: a deleted mesh takes the shape with it.

#include "Runtime/Containers/IntrusiveList.h"
#include "Runtime/Dynamics/Collider.h"

class Mesh;
class NxTriangleMesh;
class NxConvexMesh;

class MeshCollider : public Collider
{
    REGISTER_DERIVED_CLASS(MeshCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass();
    static void CleanupClass() {}

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    void Create(const Rigidbody* ignore) override;
    void Cleanup() override;
    void ReCreate() override;
    void ScaleChanged() override;
    void TransformChanged(int mask) override;

    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    void SetConvex(bool convex);
    bool GetConvex() const { return m_Convex; }
    void SetSmoothSphereCollisions(bool smooth);
    bool GetSmoothSphereCollisions() const { return m_SmoothSphereCollisions; }
    void DidDeleteMesh();

    // Whether the shape uses the mesh's shared kit mesh (else a private copy).
    bool UsesSharedMesh() const { return m_SharedMesh; }

private:
    // The shape on the kit mesh (a triangle mesh, or a convex mesh when convex).
    void CreateShape(void* kitMesh, const Rigidbody* ignore);
    void* ShapeKitMesh() const;
    void ReleasePrivateMesh(void* kitMesh, bool convex);

    bool m_SmoothSphereCollisions;
    bool m_Convex;
    bool m_SharedMesh;
    PPtr<Mesh> m_Mesh;
    int m_LastCreatedMeshID;
    ListNode<Object> m_MeshNode;
};
