/*
 * Wraps caller-owned point and index arrays in a mesh description and has the SDK build a skeleton
 * from it.
 */
#include "Runtime/Dynamics/PrimitiveColliderUtility.h"

#include "External/PhysicsKit/NxMeshes.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "Runtime/Dynamics/PhysicsManager.h"

NxCCDSkeleton* CreateSkeletonFromMesh(const Vector3f* points, int pointCount, const unsigned* triangles, int triangleCount)
{
    NxPhysicsSDK* sdk = GetDynamicsSDK();
    if (sdk == nullptr)
        return nullptr;
    NxSimpleTriangleMesh mesh;
    mesh.numVertices = uint32_t(pointCount);
    mesh.numTriangles = uint32_t(triangleCount);
    // Both arrays are tightly packed: three 4-byte floats per point, three 4-byte indices per
    // triangle.
    mesh.pointStrideBytes = 12;
    mesh.triangleStrideBytes = 12;
    mesh.points = points;
    mesh.triangles = triangles;
    mesh.flags = 0;
    return sdk->createCCDSkeleton(mesh);
}
