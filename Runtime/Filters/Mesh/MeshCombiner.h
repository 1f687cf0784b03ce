#pragma once
// Merging several meshes, each placed by its own matrix, into one mesh: every
// vertex channel concatenated (optionally transformed) and the chosen
// sub-mesh of each source merged into one sub-mesh or kept one per source.
// Scripts combine into a mesh they may access; static batching builds its
// combined mesh in two steps (vertices, then indices) and its renderers then
// draw index ranges of it.
//
// A source counts only when it has a mesh that keeps its vertex data in
// memory and a sub-mesh index inside that mesh; it then gives all of its
// vertices. Sources in half or byte formats are read converted to floats.
// Indices are 16 bits, so a combined mesh holds at most 65535 vertices: a
// larger combination is refused and the target left untouched.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>
#include <string>
#include <vector>

class Mesh;

struct CombineInstance
{
    Mesh* mesh = nullptr;
    int subMeshIndex = 0;
    Matrix4x4f transform = Matrix4x4f::identity;
    // Scale (x, y) and offset (z, w) of the second texture coordinates.
    Vector4f lightmapTilingOffset = Vector4f(1, 1, 0, 0);
    // First vertex of this source in the combined vertices (static batching).
    int vertexOffset = 0;
};

typedef std::vector<CombineInstance> CombineInstances;

constexpr uint32_t kMaxCombinedVertices = 65535;

// The script call: checks the sources (null and bad sub-mesh indices are
// warned of and skipped; inaccessible meshes and the target among the
// sources stop it with an error), combines vertices and indices, then
// recalculates the bounds. False when it stopped, the target untouched.
bool CombineMeshes(const CombineInstances& sources, Mesh& target, bool mergeSubMeshes, bool useMatrices);

// Rebuilds the target's vertices, bone weights and bind poses from the
// valid sources and names it. False, with the target untouched, when the
// sources hold more than kMaxCombinedVertices vertices.
bool CombineMeshVerticesForStaticBatching(const CombineInstances& sources, const std::string& name, Mesh& target, bool useTransforms);

// Rebuilds the target's sub-meshes (one, or one per source) and indices.
// False, with the target untouched, when a rebased index would not fit in
// 16 bits.
bool CombineMeshIndicesForStaticBatching(const CombineInstances& sources, Mesh& target, bool mergeSubMeshes, bool useVertexOffsets);

// Appends the source's triangle indices rebased by its first vertex (its
// vertexOffset, or the running offset, which grows by the source's vertex
// count); a mirroring transform reverses the list so that the triangles
// still face outwards. Returns how many were appended.
size_t ExtractMeshIndices(std::vector<uint32_t>& triangles, const CombineInstance& source, bool useVertexOffsets, uint32_t& vertexOffset,
                          std::vector<uint32_t>& output);
