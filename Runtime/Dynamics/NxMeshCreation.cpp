/*
 * Turns an engine mesh into a physics kit mesh in two stages: extract and cook into a memory
 * stream, then let the SDK create the mesh from that stream. The stages can be called apart, so
 * the cooked stream can be made first and turned into a mesh later. Only the second stage needs
 * the SDK.
 */
#include "Runtime/Dynamics/NxMeshCreation.h"

#include "External/PhysicsKit/NxMeshes.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Dynamics/ExtractDataFromMesh.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PrimitiveColliderUtility.h"
#include "Runtime/Dynamics/nxmemorystream.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Profiler/Profiler.h"

namespace
{
ProfilerInformation gBakeCollisionMesh("Mesh.Bake PhysX CollisionData", kProfilerPhysics, true);
ProfilerInformation gBakeCollisionScaledMesh("Mesh.Bake Scaled Mesh PhysX CollisionData", kProfilerPhysics, true);
} // namespace

bool CreateNxStreamFromTovixMesh(const Mesh& mesh, bool convex, const Matrix4x4f& scaleDelta, int transformType, MemoryStream& stream)
{
    dynamic_array<Vector3f> vertices(kMemDynamicArray);
    dynamic_array<uint16_t> triangles(kMemDynamicArray);
    dynamic_array<uint16_t> remap(kMemDynamicArray);
    if (!ExtractDataFromMesh(mesh, vertices, triangles, remap))
        return false;
    if (transformType != 0)
    {
        // Transformed in place, source and target being the same array. With type 0 the matrix is
        // not read at all.
        TransformPoints3x3(scaleDelta, vertices.data(), vertices.data(), int(vertices.size()));
        // Nested scales can carry a vertex past what the kit can hold.
        for (Vector3f& v : vertices)
            v = BoundColliderOffsets(v);
    }
    // One triangle is cooked twice: the kit wants more than one.
    if (triangles.size() == 3)
    {
        // Copied out first, because inserting a vector's own elements could read storage that the
        // growth has just freed. Three indices become six, which numTriangles below counts as 6 /
        // 3 = 2.
        const uint16_t first[3] = {triangles[0], triangles[1], triangles[2]};
        triangles.insert(triangles.end(), first, first + 3);
    }
    // The convex cooker gets only the points and computes the hull itself, so neither the
    // triangles nor their winding matter on this path.
    if (convex)
    {
        NxConvexMeshDesc desc;
        desc.numVertices = uint32_t(vertices.size());
        desc.pointStrideBytes = sizeof(Vector3f);
        desc.points = vertices.data();
        desc.flags = NX_CF_COMPUTE_CONVEX;
        return NxCookConvexMesh(desc, stream);
    }
    NxTriangleMeshDesc desc;
    desc.numVertices = uint32_t(vertices.size());
    desc.numTriangles = uint32_t(triangles.size() / 3);
    desc.pointStrideBytes = sizeof(Vector3f);
    desc.triangleStrideBytes = 3 * sizeof(uint16_t);
    desc.points = vertices.data();
    desc.triangles = triangles.data();
    // Mirroring on an odd number of axes, such as scale (-1, 1, 1), turns the triangles inside
    // out, and the flag turns them back. Two mirrored axes cancel out and need no flip.
    desc.flags = NX_MF_16_BIT_INDICES | ((transformType & kOddNegativeScaleTransform) != 0 ? unsigned(NX_MF_FLIPNORMALS) : 0u);
    desc.heightFieldVerticalAxis = NX_NOT_HEIGHTFIELD;
    desc.convexEdgeThreshold = 0.001f;
    return NxCookTriangleMesh(desc, stream);
}

MemoryStream* CreateNxStreamFromTovixMesh(const Mesh& mesh, bool convex)
{
    profiler_begin_thread_safe(&gBakeCollisionMesh, nullptr);
    MemoryStream* stream = TOVIX_NEW(MemoryStream(nullptr, 0), kMemFile);
    Matrix4x4f identity;
    identity.SetIdentity();
    // The result of cooking is dropped here, so a caller can't tell failure from the pointer.
    CreateNxStreamFromTovixMesh(mesh, convex, identity, 0, *stream);
    profiler_end_thread_safe();
    return stream;
}

void* CreateNxMeshFromNxStream(bool convex, const NxStream& stream)
{
    NxPhysicsSDK* sdk = GetDynamicsSDK();
    if (sdk == nullptr)
        return nullptr;
    if (convex)
        return sdk->createConvexMesh(stream);
    return sdk->createTriangleMesh(stream);
}

void* CreateNxMeshFromTovixMesh(const Mesh& mesh, bool convex, const Matrix4x4f& scaleDelta, int transformType)
{
    ProfilerScope sample(transformType != 0 ? gBakeCollisionScaledMesh : gBakeCollisionMesh);
    // The stream is local: the kit mesh is created from it before it goes out of scope.
    MemoryStream stream(nullptr, 0);
    if (!CreateNxStreamFromTovixMesh(mesh, convex, scaleDelta, transformType, stream))
        return nullptr;
    return CreateNxMeshFromNxStream(convex, stream);
}
