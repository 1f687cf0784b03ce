#pragma once
// The collision geometry of a mesh: its positions welded (equal positions
// become one vertex, 0.0 and -0.0 alike; a NaN matches nothing) and every
// triangle and strip sub-mesh as one triangle list over them. Also used by cloth. Safe on the loading thread:
// it only reads the mesh.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Mesh;

// False without vertices (no message), for a mesh whose vertex data is not
// kept (logged with its instance ID), and for a sub-mesh of lines or points
// (logged), and for more vertices than 16-bit indices reach (logged). remap
// receives, for each mesh vertex, its index after welding.
bool ExtractDataFromMesh(const Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& triangles,
                         dynamic_array<uint16_t>& remap);
