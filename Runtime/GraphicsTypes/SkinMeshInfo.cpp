/*
 * Allocates and frees the one block behind a skinning request.
 */
#include "Runtime/GraphicsTypes/SkinMeshInfo.h"

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
constexpr size_t kBoneMatrixBytes = 64;
}

void SkinMeshInfo::Allocate()
{
    // Negative counts are taken as 0. With 2 bones and 3 weights the block is 128 + 12 = 140 bytes
    // and the weights start at byte 128.
    const size_t matrixBytes = size_t(boneCount > 0 ? boneCount : 0) * kBoneMatrixBytes;
    const size_t size = matrixBytes + size_t(blendShapeCount > 0 ? blendShapeCount : 0) * sizeof(float);
    if (size == 0)
        return;
    // Matrices come first, so they get the block's 64-byte alignment.
    allocatedBlock = TOVIX_MALLOC_ALIGNED(kMemSkinning, size, 64);
    uint8_t* block = static_cast<uint8_t*>(allocatedBlock);
    if (boneCount > 0)
        boneMatrices = reinterpret_cast<Matrix4x4f*>(block);
    if (blendShapeCount > 0)
        blendShapeWeights = reinterpret_cast<float*>(block + matrixBytes);
}

void SkinMeshInfo::Release() const
{
    if (allocatedBlock != nullptr)
        TOVIX_FREE(kMemSkinning, allocatedBlock);
}
