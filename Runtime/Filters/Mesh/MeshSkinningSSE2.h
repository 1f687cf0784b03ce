#pragma once
// The nine SSE2 skinning kernels: 1, 2 or 4 bones per vertex times three
// channel sets. The stream layout is fixed: position (3 floats) at byte 0,
// normal (3 floats) at 12, tangent (4 floats, w last) at 24, in source and
// destination alike.
//
// Contract, shared by all nine:
// - count is at least 1;
// - boneMatrices is 16-byte aligned (columns are aligned loads); influences
//   may sit anywhere (they come straight from resource images);
// - each vertex reads 16 bytes at byte 0, 12 and (with tangents) 24, so the
//   reads run 4 bytes past the position or normal: the caller runs the last
//   vertex from a scratch copy (see SkinMeshOptimizedSSE2);
// - positions and normals are written as exactly 12 bytes, the tangent as
//   one 16-byte store with w copied from the source; the caller issues
//   _mm_sfence before the output is handed on.
class Matrix4x4f;

typedef void (*SkinSSE2Kernel)(const void* src, void* dst, int count, const Matrix4x4f* boneMatrices, const void* influences,
                               int srcStride, int dstStride);

void SkinSSE2_1Bone_Pos(const void* src, void* dst, int count, const Matrix4x4f* bones, const void* influences, int srcStride, int dstStride);
void SkinSSE2_2Bones_Pos(const void* src, void* dst, int count, const Matrix4x4f* bones, const void* influences, int srcStride, int dstStride);
void SkinSSE2_4Bones_Pos(const void* src, void* dst, int count, const Matrix4x4f* bones, const void* influences, int srcStride, int dstStride);
void SkinSSE2_1Bone_PosNormal(const void* src, void* dst, int count, const Matrix4x4f* bones, const void* influences, int srcStride, int dstStride);
void SkinSSE2_2Bones_PosNormal(const void* src, void* dst, int count, const Matrix4x4f* bones, const void* influences, int srcStride, int dstStride);
void SkinSSE2_4Bones_PosNormal(const void* src, void* dst, int count, const Matrix4x4f* bones, const void* influences, int srcStride, int dstStride);
void SkinSSE2_1Bone_PosNormalTan(const void* src, void* dst, int count, const Matrix4x4f* bones, const void* influences, int srcStride, int dstStride);
void SkinSSE2_2Bones_PosNormalTan(const void* src, void* dst, int count, const Matrix4x4f* bones, const void* influences, int srcStride, int dstStride);
void SkinSSE2_4Bones_PosNormalTan(const void* src, void* dst, int count, const Matrix4x4f* bones, const void* influences, int srcStride, int dstStride);

// The same kernels with masked non-temporal stores instead of plain ones;
// kept for the benchmark that chose between the two. Null for tangents
// without normals and bone counts other than 1, 2 and 4.
SkinSSE2Kernel GetSkinSSE2MaskedStoreKernel(int bonesPerVertex, bool normals, bool tangents);
