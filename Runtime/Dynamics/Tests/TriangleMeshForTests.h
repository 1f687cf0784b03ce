/*
 * Builds an in-memory Mesh with a single triangle submesh from bare positions and 16-bit indices,
 * starting physics first. Nothing here keeps or destroys the mesh, so that is left to the caller.
 */
#pragma once
// A mesh of the given triangles with up-facing normals, for cloth and
// collider tests.

#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"
#include "Runtime/Filters/Mesh/LodMesh.h"

#include <cstdint>
#include <vector>

namespace PhysicsTest
{
inline Mesh& NewTriangleMesh(const std::vector<Vector3f>& vertices, const std::vector<uint16_t>& indices)
{
    StartPhysics();
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
    mesh->SetVertices(vertices.data(), uint32_t(vertices.size()));
    std::vector<Vector3f> normals(vertices.size(), Vector3f(0.0f, 1.0f, 0.0f));
    mesh->SetNormals(normals.data(), uint32_t(normals.size()));
    mesh->SetSubMeshCount(1);
    // Fills submesh 0, the one SetSubMeshCount has just made room for.
    mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
    return *mesh;
}
} // namespace PhysicsTest
