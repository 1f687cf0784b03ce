#pragma once
// CPU skinning of one request (SkinMeshInfo): blend shapes first, then the
// bone transform. Two implementations: the SSE2 kernels (MeshSkinningSSE2.h)
// for the skinned stream's own layout (position at 0, normal at 12, tangent
// at 24, nothing else), and the scalar SkinGeneric for every other layout.
//
// Requests run on the job workers; each writes only its own destination.
// Strides above kMaxSkinStride are refused (nothing is written): the kernels'
// last-vertex scratch copies are that large.
#include <cstdint>

struct SkinMeshInfo;

namespace MeshSkinning
{
constexpr int kMaxSkinStride = 48;

// The whole request. May point srcVertices at a temporary buffer that is freed
// before returning: callers must not use srcVertices afterwards.
void DeformSkinnedMesh(SkinMeshInfo& info);
// The scalar path; a bone count other than 1, 2 or 4 writes nothing.
void SkinMesh(SkinMeshInfo& info);
// The kernels; false (nothing written) when none fits the request's layout.
bool SkinMeshOptimizedSSE2(SkinMeshInfo& info);

// Installs DeformSkinnedMesh as the device's skinning function.
void InstallDeformSkinnedMeshFunction();
} // namespace MeshSkinning
