#pragma once
// The collision geometry of a mesh: its positions welded (bit-for-bit equal
// positions become one vertex) and every triangle and strip sub-mesh as one
// triangle list over them. Also used by cloth. Safe on the loading thread:
// it only reads the mesh.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Mesh;

// False without vertices (no message), for a mesh whose vertex data is not
// kept (logged with its instance ID), and for a sub-mesh of lines or points
// (logged). remap receives, for each mesh vertex, its index after welding.
bool ExtractDataFromMesh(const Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& triangles,
                         dynamic_array<uint16_t>& remap);

// Merges bit-for-bit equal positions (the first keeps its place), rewrites
// the indices to the kept vertices and fills remap with each input vertex's
// new index.
void WeldVertexArray(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap);
