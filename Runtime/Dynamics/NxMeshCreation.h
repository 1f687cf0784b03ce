#pragma once
// Cooking of engine meshes into the kit's triangle and convex meshes, with
// the scale a shape's pose cannot carry baked into the points.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/TransformType.h"

class Mesh;
class MemoryStream;
class NxStream;

// Extracts, transforms by the 3 x 3 part of scaleDelta when type is not 0,
// and cooks into the stream; false when extraction or cooking fails. An odd
// number of negative scale axes (type bit 4) flips the triangles' winding.
bool CreateNxStreamFromTovixMesh(const Mesh& mesh, bool convex, const Matrix4x4f& scaleDelta, int transformType, MemoryStream& stream);
// Unscaled cooking into a new stream owned by the caller, returned even when
// cooking failed. Safe on the loading thread.
MemoryStream* CreateNxStreamFromTovixMesh(const Mesh& mesh, bool convex);
// The kit's triangle mesh (convex false) or convex mesh, or null. Main thread.
void* CreateNxMeshFromTovixMesh(const Mesh& mesh, bool convex, const Matrix4x4f& scaleDelta, int transformType);
// The kit's mesh of a cooked stream, or null (the kit reports why).
void* CreateNxMeshFromNxStream(bool convex, const NxStream& stream);
