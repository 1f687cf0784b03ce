/*
 * Holds the physics versions of a mesh, one triangle and one convex, and gives them out for
 * sharing. They come about in two ways: built directly at the first request, or prepared as
 * streams by AwakeFromLoadThreaded and turned into meshes by AwakeFromLoad. Creation and release
 * all go through the physics module, and without one the methods build nothing.
 */
#include "Runtime/Filters/Mesh/CollisionMeshData.h"

#include "External/PhysicsKit/NxMeshes.h"

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Math/Matrix4x4.h"

// The physics module's stream derives from the kit's stream alone (its
// first and only base), which this library sees only by name.
static const NxStream& AsKitStream(const MemoryStream* stream)
{
    // With the types only declared here a static_cast would not compile. The reinterpretation
    // holds only while the base sits at the very start of the object.
    return *reinterpret_cast<const NxStream*>(stream);
}

CollisionMeshData::~CollisionMeshData()
{
    Cleanup();
}

NxTriangleMesh* CollisionMeshData::GetSharedNxMesh(Mesh& mesh)
{
    // A null result is not remembered, so a request made before physics is there is simply tried
    // again next time.
    if (m_TriangleMesh == nullptr)
        if (IPhysics* physics = GetIPhysics())
        {
            Matrix4x4f identity;
            identity.SetIdentity();
            m_TriangleMesh = static_cast<NxTriangleMesh*>(physics->CreateNxMeshFromTovixMesh(&mesh, false, identity, TransformType(0)));
        }
    return m_TriangleMesh;
}

NxConvexMesh* CollisionMeshData::GetSharedNxConvexMesh(Mesh& mesh)
{
    if (m_ConvexMesh == nullptr)
        if (IPhysics* physics = GetIPhysics())
        {
            Matrix4x4f identity;
            identity.SetIdentity();
            m_ConvexMesh = static_cast<NxConvexMesh*>(physics->CreateNxMeshFromTovixMesh(&mesh, true, identity, TransformType(0)));
        }
    return m_ConvexMesh;
}

void CollisionMeshData::VertexDataHasChanged()
{
    // With nothing built yet there is nothing to go stale, as the first build will read the new
    // vertices.
    if (m_TriangleMesh != nullptr || m_ConvexMesh != nullptr)
        m_Stale = true;
}

void CollisionMeshData::AwakeFromLoadThreaded(Mesh& mesh)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return;
    // The two usage bits are independent: flags of 6 prepare both streams. A stream that is still
    // waiting is kept, not replaced.
    if ((mesh.GetMeshUsageFlags() & 4) != 0 && m_TriangleStream == nullptr)
        m_TriangleStream = physics->CreateNxStreamFromTovixMesh(mesh, false);
    if ((mesh.GetMeshUsageFlags() & 2) != 0 && m_ConvexStream == nullptr)
        m_ConvexStream = physics->CreateNxStreamFromTovixMesh(mesh, true);
}

void CollisionMeshData::AwakeFromLoad(AwakeFromLoadMode mode)
{
    const bool anySet = m_TriangleMesh != nullptr || m_ConvexMesh != nullptr || m_TriangleStream != nullptr || m_ConvexStream != nullptr;
    // An awake that does not come from disk may follow a change in memory, so whatever was built
    // before it is marked.
    if (anySet && (mode & kDidLoadFromDisk) == 0)
        m_Stale = true;
    if ((mode & kDidLoadThreaded) == 0)
        return;
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return;
    if (m_TriangleStream != nullptr)
    {
        // A mesh that was already requested and built is kept, since others may share it. The
        // stream is freed in either case, and the cleared pointer lets a later threaded load
        // prepare a new one.
        if (m_TriangleMesh == nullptr)
            m_TriangleMesh = static_cast<NxTriangleMesh*>(physics->CreateNxMeshFromNxStream(false, AsKitStream(m_TriangleStream)));
        physics->DeleteMemoryStream(m_TriangleStream);
        m_TriangleStream = nullptr;
    }
    if (m_ConvexStream != nullptr)
    {
        if (m_ConvexMesh == nullptr)
            m_ConvexMesh = static_cast<NxConvexMesh*>(physics->CreateNxMeshFromNxStream(true, AsKitStream(m_ConvexStream)));
        physics->DeleteMemoryStream(m_ConvexStream);
        m_ConvexStream = nullptr;
    }
}

void CollisionMeshData::Cleanup()
{
    IPhysics* physics = GetIPhysics();
    if (physics != nullptr)
    {
        if (m_TriangleMesh != nullptr)
            physics->ReleaseNxTriangleMesh(*m_TriangleMesh);
        if (m_ConvexMesh != nullptr)
            physics->ReleaseNxConvexMesh(*m_ConvexMesh);
        physics->DeleteMemoryStream(m_TriangleStream);
        physics->DeleteMemoryStream(m_ConvexStream);
    }
    // Cleared even without a physics module, so the destructor's call after an explicit Cleanup
    // releases nothing twice.
    m_TriangleMesh = nullptr;
    m_ConvexMesh = nullptr;
    m_TriangleStream = nullptr;
    m_ConvexStream = nullptr;
}
