#pragma once
// Pieces of the mesh's stored form shared by its records: arrays padded
// inside their own node, bounds whose vectors are marked as plain vectors,
// and the stored forms of the device-side records a mesh holds.
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GraphicsTypes/BoneInfluence.h"
#include "Runtime/GraphicsTypes/VertexBufferData.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SwapEndianBytes.h"

// The traits of a record stored field by field, holding no references.
struct StoredRecordTraits
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = false;
};

// A vector followed by padding to 4 bytes, the padding inside the vector's
// node so that type trees mark its "Array".
template<class TransferFunction, class Container>
void TransferAlignedArray(TransferFunction& transfer, Container& data, const char* name, int metaFlags = 0)
{
    if constexpr (TransferFunction::IsTypeTreeTransfer())
    {
        transfer.BeginTransfer(name, "vector", &data, metaFlags);
        transfer.TransferSTLStyleArray(data);
        transfer.Align();
        transfer.EndTransfer();
    }
    else
    {
        transfer.Transfer(data, name, metaFlags);
        transfer.Align();
    }
}

// A Vector3f field whose node and its x, y, z carry the plain vector mark.
template<class TransferFunction>
void TransferPlainVector(TransferFunction& transfer, Vector3f& value, const char* name, int metaFlags = 0)
{
    transfer.Transfer(value, name, metaFlags | kTransferAsPlainVectorMask);
}

// An AABB stored as "m_Center", "m_Extent" with plain vector marks.
struct StoredAABB
{
    DECLARE_SERIALIZE_TRAITS_IMPL("AABB", false, false)
    Vector3f center;
    Vector3f extent;
};

template<class TransferFunction>
void StoredAABB::Transfer(TransferFunction& transfer)
{
    TransferPlainVector(transfer, center, "m_Center");
    TransferPlainVector(transfer, extent, "m_Extent");
}

template<class TransferFunction>
void TransferAABB(TransferFunction& transfer, AABB& value, const char* name, int metaFlags = 0)
{
    StoredAABB stored{value.GetCenter(), value.GetExtent()};
    transfer.Transfer(stored, name, metaFlags);
    if (transfer.IsReading())
        value = AABB(stored.center, stored.extent);
}

// 32 bytes, the memory layout: weights then bone indices.
template<>
struct SerializeTraits<BoneInfluence> : StoredRecordTraits
{
    static const char* GetTypeString(const void* = nullptr) { return "BoneInfluence"; }
    static constexpr bool kAllowTransferOptimization = true;
    template<class TransferFunction>
    static void Transfer(BoneInfluence& data, TransferFunction& transfer)
    {
        static const char* const kWeights[4] = {"weight[0]", "weight[1]", "weight[2]", "weight[3]"};
        static const char* const kIndices[4] = {"boneIndex[0]", "boneIndex[1]", "boneIndex[2]", "boneIndex[3]"};
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(data.weight[i], kWeights[i]);
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(data.boneIndex[i], kIndices[i]);
    }
};

// Block reads of byte-swapped data swap each field.
inline void SwapEndianBytes(BoneInfluence& data)
{
    for (int i = 0; i < 4; ++i)
    {
        SwapEndianBytes(data.weight[i]);
        SwapEndianBytes(data.boneIndex[i]);
    }
}

template<>
struct SerializeTraits<ChannelInfo> : StoredRecordTraits
{
    static const char* GetTypeString(const void* = nullptr) { return "ChannelInfo"; }
    template<class TransferFunction>
    static void Transfer(ChannelInfo& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.stream, "stream");
        transfer.Transfer(data.offset, "offset");
        transfer.Transfer(data.format, "format");
        transfer.Transfer(data.dimension, "dimension");
    }
};

// The stored order (stride, dividerOp, frequency) differs from memory's.
template<>
struct SerializeTraits<StreamInfo> : StoredRecordTraits
{
    static const char* GetTypeString(const void* = nullptr) { return "StreamInfo"; }
    template<class TransferFunction>
    static void Transfer(StreamInfo& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.channelMask, "channelMask");
        transfer.Transfer(data.offset, "offset");
        transfer.Transfer(data.stride, "stride");
        transfer.Transfer(data.dividerOp, "dividerOp");
        transfer.Transfer(data.frequency, "frequency");
    }
};
