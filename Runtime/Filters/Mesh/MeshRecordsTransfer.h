/*
 * Spells out, field by field, how sub-meshes and blend shapes go to and from storage. One Transfer
 * body serves both directions: the transfer object either writes the field it is handed or fills
 * it in, so the order of the calls and the quoted names make up the stored format. BlendShapeData
 * is the outermost blend-shape record and hands over its lists whole. SubMesh also has an earlier
 * layout to cater for, and branches on flags and version.
 */
#pragma once
// Stored forms of the records inside a mesh: sub-meshes and blend shapes.
// The name of a blend-shape channel is kept with the default label.
#include "Runtime/BaseClasses/TransferConstantString.h"
#include "Runtime/Filters/Mesh/MeshBlendShape.h"
#include "Runtime/Filters/Mesh/MeshLegacyRecords.h"
#include "Runtime/Filters/Mesh/MeshTransferHelpers.h"
#include "Runtime/Filters/Mesh/SubMesh.h"
#include "Runtime/Serialize/TransferFlags.h"

template<>
struct SerializeTraits<SubMesh> : StoredRecordTraits
{
    static const char* GetTypeString(const void* = nullptr) { return "SubMesh"; }
    template<class TransferFunction>
    static void Transfer(SubMesh& data, TransferFunction& transfer)
    {
        // The first layout goes through its own function, and the return comes before
        // SetVersion(2), so such data is not marked with the newer version.
        if (transfer.GetFlags() & kWorkaroundOlderEngineVersion)
        {
            TransferSubMeshVersion1(data, transfer);
            return;
        }
        transfer.SetVersion(2);
        transfer.Transfer(data.firstByte, "firstByte");
        transfer.Transfer(data.indexCount, "indexCount");
        // The enum travels as a plain int, which fixes its stored type. When writing, the
        // assignment back changes nothing; when reading, it brings the value into the record.
        int topology = int(data.topology);
        transfer.Transfer(topology, "topology");
        data.topology = GfxPrimitiveType(topology);
        transfer.Transfer(data.firstVertex, "firstVertex");
        transfer.Transfer(data.vertexCount, "vertexCount");
        TransferAABB(transfer, data.localAABB, "localAABB");
        // A tolerant read of the first layout: the strip flag gives the topology.
        if constexpr (TransferFunction::IsSafeBinaryRead())
            if (transfer.IsOldVersion(1))
            {
                // Starts at zero, so a read that finds no such field yields a triangle list. This
                // has to come after the topology transfer above, whose result it replaces.
                uint32_t isTriStrip = 0;
                transfer.Transfer(isTriStrip, "isTriStrip");
                data.topology = isTriStrip != 0 ? kPrimitiveTriangleStrip : kPrimitiveTriangles;
            }
    }
};

template<>
struct SerializeTraits<BlendShapeVertex> : StoredRecordTraits
{
    static const char* GetTypeString(const void* = nullptr) { return "BlendShapeVertex"; }
    template<class TransferFunction>
    static void Transfer(BlendShapeVertex& data, TransferFunction& transfer)
    {
        TransferPlainVector(transfer, data.vertex, "vertex");
        TransferPlainVector(transfer, data.normal, "normal");
        TransferPlainVector(transfer, data.tangent, "tangent");
        transfer.Transfer(data.index, "index");
    }
};

template<>
struct SerializeTraits<BlendShape> : StoredRecordTraits
{
    static const char* GetTypeString(const void* = nullptr) { return "MeshBlendShape"; }
    template<class TransferFunction>
    static void Transfer(BlendShape& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.firstVertex, "firstVertex");
        transfer.Transfer(data.vertexCount, "vertexCount");
        transfer.Transfer(data.hasNormals, "hasNormals");
        transfer.Transfer(data.hasTangents, "hasTangents");
        // The flags may leave the stream between alignment boundaries; the padding lets whatever
        // follows start on one.
        transfer.Align();
    }
};

template<>
struct SerializeTraits<BlendShapeChannel> : StoredRecordTraits
{
    static const char* GetTypeString(const void* = nullptr) { return "MeshBlendShapeChannel"; }
    template<class TransferFunction>
    static void Transfer(BlendShapeChannel& data, TransferFunction& transfer)
    {
        TransferConstantString(data.name, "name", 0, kMemDefault, transfer);
        // Stored next to the name and not recomputed here, so code that renames a channel has to
        // keep the two in step.
        transfer.Transfer(data.nameHash, "nameHash");
        transfer.Transfer(data.frameIndex, "frameIndex");
        transfer.Transfer(data.frameCount, "frameCount");
    }
};

template<>
struct SerializeTraits<BlendShapeData> : StoredRecordTraits
{
    static const char* GetTypeString(const void* = nullptr) { return "BlendShapeData"; }
    template<class TransferFunction>
    static void Transfer(BlendShapeData& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.vertices, "vertices");
        transfer.Transfer(data.shapes, "shapes");
        transfer.Transfer(data.channels, "channels");
        transfer.Transfer(data.fullWeights, "fullWeights");
    }
};
