#pragma once
// Per-vertex tangent frames of a triangle mesh: the tangent follows increasing
// u, the binormal increasing v, the normal is the input's. Each usable triangle
// weighs the same. No Gram-Schmidt and no handedness sign: a mirrored mapping
// shows only in the binormal's direction.

struct Vector2f;
struct Vector3f;
class Matrix3x3f;

// Writes one matrix per vertex with columns tangent, binormal, normal. Every
// index must be below vertexCount; triangles with an index out of range are
// skipped with an error.
void CreateTangentSpaceTangents(const Vector3f* positions, const Vector2f* uvs, const Vector3f* normals,
                                Matrix3x3f* outTangentSpace, int vertexCount, const int* indices, int triangleCount);
