#pragma once
// The shape module's view of a mesh asset: its position, normal and colour
// channels in their plain formats (a converted copy when the mesh stores them
// compressed) and its first sub-mesh as a triangle list (strips converted).
// Build one where the module is to read the mesh and hand Get() to it; the
// view lives as long as this object and the mesh's data stay unchanged.

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemEmitterMesh.h"

#include <cstdint>
#include <memory>
#include <vector>

class Mesh;
class VertexData;

class MeshEmitterSource
{
public:
    explicit MeshEmitterSource(const Mesh& mesh);
    ~MeshEmitterSource();
    MeshEmitterSource(const MeshEmitterSource&) = delete;
    MeshEmitterSource& operator=(const MeshEmitterSource&) = delete;

    const ParticleSystemEmitterMeshSource& Get() const { return m_Source; }

private:
    ParticleSystemEmitterMeshSource m_Source;
    std::unique_ptr<VertexData> m_Converted;
    std::vector<uint16_t> m_Triangles;
};
