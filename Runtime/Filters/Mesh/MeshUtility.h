#pragma once
// Geometry computed from a mesh's arrays: vertex normals, surface area and
// per-bone bounds in bind pose.
#include <cstdint>

class Matrix4x4f;
class MinMaxAABB;
struct BlendShapeVertex;
struct BoneInfluence;
struct Vector3f;

// Area-weighted normals: each triangle adds its unnormalised cross product to
// its three vertices; a zero sum stays zero. Strides are in bytes.
void CalculateNormals(const uint8_t* positions, uint32_t positionStride, const uint32_t* triangles, uint32_t vertexCount,
                      uint32_t triangleCount, uint8_t* normals, uint32_t normalStride);

// Transforms the positions in place as points, then sums the triangles' areas.
float CalculateSurfaceArea(const Matrix4x4f& matrix, const uint32_t* triangles, uint32_t indexCount, Vector3f* positions);

// Grows the box of each bone by the vertices it influences with a weight
// above 0, in that bone's bind-pose space. With blend-shape vertices each
// vertex first gets a box holding every shape at full weight, and all eight
// corners of it are transformed (two corners under-bound a rotated box).
// Influences naming a bone outside the bind poses are skipped.
void CalculateBoneBindPoseBounds(const Matrix4x4f* bindPoses, uint32_t bindPoseCount, const uint8_t* positions, uint32_t positionStride,
                                 const BoneInfluence* weights, uint32_t vertexCount, const BlendShapeVertex* shapeVertices,
                                 uint32_t shapeVertexCount, MinMaxAABB* boxes);
