#pragma once
// Merging of vertices with identical positions (and identical skin data, when
// present) into one, with the vertex array compacted in place and a 16-bit
// index array rewritten to the merged vertices. Used to prepare mesh data for
// collision cooking.

#include <cstdint>
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GraphicsTypes/BoneInfluence.h"
#include "Runtime/Math/Vector3.h"

typedef std::vector<Vector3f, stl_allocator<Vector3f, kMemDynamicArrayId>> WeldVertices;
typedef std::vector<BoneInfluence, stl_allocator<BoneInfluence, kMemDynamicArrayId>> WeldBoneInfluences;
typedef std::vector<uint16_t, stl_allocator<uint16_t, kMemDynamicArrayId>> WeldIndices;

// True when at least one vertex was merged. Output vertices keep the order of
// their first occurrence; `remap` gets, for every input vertex, the vertex it
// became. `boneInfluences` is empty (no skin data) or one per vertex.
// Without a merge nothing but `remap` changes. Refuses (logs, returns false,
// changes nothing) more vertices than 16-bit indices reach, skin data of
// another length, and indices past the vertex array.
bool WeldVertexArray(WeldVertices& vertices, WeldBoneInfluences& boneInfluences, WeldIndices& indices,
                     WeldIndices& remap);
bool WeldVertexArray(WeldVertices& vertices, WeldIndices& indices, WeldIndices& remap);
