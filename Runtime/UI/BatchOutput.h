#pragma once
// The meshes a canvas draws, one output per mesh (a mesh holds at most 65535
// vertices), kept by mesh index. Entry i of each array and sub-mesh i of the
// mesh describe the same run of instructions.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>

class Mesh;
class MaterialPropertyBlock;

namespace UI
{
struct BatchOutput
{
    BatchOutput();

    dynamic_array<std::int32_t> materials;               // instance IDs; 0 for a placeholder
    dynamic_array<MaterialPropertyBlock*> propertyBlocks; // owned; null or holding "_MainTex"
    Mesh* mesh = nullptr;                                // owned through the object system
    dynamic_array<std::uint8_t> nestedCanvasFlags;       // 1: a nested canvas's placeholder

    int GetSubBatchCount() const { return int(materials.size()); }
    // The mesh's bounds; a zero box without a mesh.
    AABB GetMeshBounds() const;
};

// Destroys every output's mesh and property blocks; the entries stay.
void DestroyBatchOutput(std::map<unsigned, BatchOutput>& outputs);
} // namespace UI
