#pragma once
// Lossy quantised storage: bit-packed vectors of floats, unsigned integers
// and unit quaternions, and the compressed form of a mesh built from them.
//
// Bit stream: value k of a vector with bit size n occupies stream bits k*n to
// k*n + n - 1, least significant bit first; stream bit b is bit (b % 8) of
// byte b / 8. m_Data holds exactly ceil(m_NumItems * n / 8) bytes.
//
// Packing starts from a freshly constructed vector (m_Data is sized and the
// bits ORed in). Stored vectors are not trusted: every unpack checks the bit
// size and the bytes present first, and Decompress checks every count against
// the vertex count before it writes.
#include "Runtime/Filters/Mesh/MeshTransferHelpers.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <cstdint>
#include <vector>

class Mesh;
struct Quaternionf;

// True when the stored bits of numItems items of bitSize bits are all there.
bool PackedBitsArePresent(uint32_t numItems, uint32_t bitSize, size_t dataBytes);

struct PackedFloatVector
{
    DECLARE_SERIALIZE_TRAITS_IMPL("PackedBitVector", false, false)

    // Chunk i starts chunkStride bytes after chunk i - 1; each holds
    // itemsPerChunk consecutive floats.
    void PackFloats(const float* data, int itemsPerChunk, int chunkStride, int chunkCount, int bitSize, bool adjustBitSize);
    // chunkCount -1: m_NumItems / itemsPerChunk. False (nothing written)
    // when the items asked for are not all stored.
    bool UnpackFloats(float* data, int itemsPerChunk, int chunkStride, int firstItem = 0, int chunkCount = -1) const;
    bool IsConsistent() const { return PackedBitsArePresent(m_NumItems, m_BitSize, m_Data.size()); }

    uint32_t m_NumItems = 0;
    float m_Range = 0;
    float m_Start = 0;
    std::vector<uint8_t> m_Data;
    uint8_t m_BitSize = 0;
};

struct PackedIntVector
{
    DECLARE_SERIALIZE_TRAITS_IMPL("PackedBitVector", false, false)

    template<class T> void PackInts(const T* values, int count);
    // Writes m_NumItems values; false (nothing written) when the stored bits
    // are not all there.
    template<class T> bool UnpackInts(T* values) const;
    bool IsConsistent() const { return PackedBitsArePresent(m_NumItems, m_BitSize, m_Data.size()); }

    uint32_t m_NumItems = 0;
    std::vector<uint8_t> m_Data;
    uint8_t m_BitSize = 0;
};

// 32 bits per quaternion: a 3-bit header (index of the dropped largest
// component, its sign), then the other three in 9 or 10 bits.
struct PackedQuatVector
{
    DECLARE_SERIALIZE_TRAITS_IMPL("PackedBitVector", false, false)

    void PackQuats(const Quaternionf* quats, int count);
    bool UnpackQuats(Quaternionf* quats) const;
    bool IsConsistent() const { return PackedBitsArePresent(m_NumItems, 32, m_Data.size()); }

    uint32_t m_NumItems = 0;
    std::vector<uint8_t> m_Data;
};

class CompressedMesh
{
public:
    DECLARE_SERIALIZE_TRAITS_IMPL("CompressedMesh", false, false)

    // level: the mesh's compression, 1 to 3; any other gives 0 bits to the
    // float vectors.
    void Compress(Mesh& mesh, int level);
    // Rebuilds the mesh's indices, vertices, bind poses (when stored) and
    // bone weights. Vectors that disagree with each other or with the bytes
    // they hold are refused with an error naming the mesh: false, and the
    // mesh is left for the caller to empty.
    bool Decompress(Mesh& mesh) const;

    PackedFloatVector m_Vertices;
    PackedFloatVector m_UV;
    PackedFloatVector m_BindPoses;
    PackedFloatVector m_Normals;
    PackedFloatVector m_Tangents;
    PackedIntVector m_Weights;
    PackedIntVector m_NormalSigns;
    PackedIntVector m_TangentSigns;
    PackedIntVector m_BoneIndices;
    PackedIntVector m_Triangles;
    PackedIntVector m_Colors;
};

template<class TransferFunction>
void PackedFloatVector::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Range, "m_Range");
    transfer.Transfer(m_Start, "m_Start");
    TransferAlignedArray(transfer, m_Data, "m_Data");
    transfer.Transfer(m_BitSize, "m_BitSize");
    transfer.Align();
}

template<class TransferFunction>
void PackedIntVector::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NumItems, "m_NumItems");
    TransferAlignedArray(transfer, m_Data, "m_Data");
    transfer.Transfer(m_BitSize, "m_BitSize");
    transfer.Align();
}

// Stored as an int vector of 32 bits per item.
template<class TransferFunction>
void PackedQuatVector::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NumItems, "m_NumItems");
    TransferAlignedArray(transfer, m_Data, "m_Data");
}

template<class TransferFunction>
void CompressedMesh::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Vertices, "m_Vertices");
    transfer.Transfer(m_UV, "m_UV");
    transfer.Transfer(m_BindPoses, "m_BindPoses");
    transfer.Transfer(m_Normals, "m_Normals");
    transfer.Transfer(m_Tangents, "m_Tangents");
    transfer.Transfer(m_Weights, "m_Weights");
    transfer.Transfer(m_NormalSigns, "m_NormalSigns");
    transfer.Transfer(m_TangentSigns, "m_TangentSigns");
    transfer.Transfer(m_BoneIndices, "m_BoneIndices");
    transfer.Transfer(m_Triangles, "m_Triangles");
    transfer.Transfer(m_Colors, "m_Colors");
}
