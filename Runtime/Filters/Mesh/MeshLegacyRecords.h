#pragma once
// Records that only older mesh files hold: level-of-detail index lists, the
// per-vertex tangent space of the first layouts, and the sub-mesh layout
// with a strip flag in place of the topology. Read, never written by the
// player (the test tooling writes them to make old files).
#include "Runtime/Filters/Mesh/MeshTransferHelpers.h"
#include "Runtime/Filters/Mesh/SubMesh.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

struct Face
{
    DECLARE_SERIALIZE_TRAITS_IMPL("Face", false, false)
    uint16_t v1 = 0, v2 = 0, v3 = 0;
};

template<class TransferFunction>
void Face::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(v1, "v1");
    transfer.Transfer(v2, "v2");
    transfer.Transfer(v3, "v3");
}

struct DeprecatedMeshData
{
    DECLARE_SERIALIZE_TRAITS_IMPL("MeshData", false, false)
    std::vector<Face> faces;
    std::vector<uint16_t> strips;
    int triangleCount = 0;
};

template<class TransferFunction>
void DeprecatedMeshData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(faces, "faces");
    TransferAlignedArray(transfer, strips, "strips");
    transfer.Transfer(triangleCount, "triangleCount");
}

struct DeprecatedLOD
{
    DECLARE_SERIALIZE_TRAITS_IMPL("LOD", false, false)
    std::vector<DeprecatedMeshData> m_MeshData;
};

template<class TransferFunction>
void DeprecatedLOD::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_MeshData, "m_MeshData");
}

struct DeprecatedTangent
{
    DECLARE_SERIALIZE_TRAITS_IMPL("Tangent", false, false)
    Vector3f normal;
    Vector3f tangent;
    float handedness = 0;
};

template<class TransferFunction>
void DeprecatedTangent::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(normal, "normal");
    transfer.Transfer(tangent, "tangent");
    transfer.Transfer(handedness, "handedness");
}

// The first sub-mesh layout, 48 bytes: a strip flag and a triangle count in
// place of the topology.
template<class TransferFunction>
void TransferSubMeshVersion1(SubMesh& data, TransferFunction& transfer)
{
    transfer.SetVersion(1);
    transfer.Transfer(data.firstByte, "firstByte");
    transfer.Transfer(data.indexCount, "indexCount");
    uint32_t isTriStrip = data.topology == kPrimitiveTriangleStrip ? 1 : 0;
    uint32_t triangleCount = 0;
    transfer.Transfer(isTriStrip, "isTriStrip");
    transfer.Transfer(triangleCount, "triangleCount");
    transfer.Transfer(data.firstVertex, "firstVertex");
    transfer.Transfer(data.vertexCount, "vertexCount");
    TransferAABB(transfer, data.localAABB, "localAABB");
    if (transfer.IsReading())
        data.topology = isTriStrip != 0 ? kPrimitiveTriangleStrip : kPrimitiveTriangles;
}
