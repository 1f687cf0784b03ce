// Vertex buffers, CPU and GPU skinning and batching of the client device.
// Vertex and index data that batching and skinning point at travel by
// address: the caller keeps them until the render thread has drawn (frame
// pacing and CPU fences see to it).
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxResourceCommandItems.h"
#include "Runtime/GfxDevice/threaded/ThreadedVBO.h"

namespace
{
// The downcast is unchecked, so a VBO handed to this device must be a ThreadedVBO, as CreateVBO
// makes them. Commands carry this record, while direct calls pass on what RealOf gives. Null stays
// null, which lets SkinMesh run without a VBO.
ClientVBORecord* RecordOf(VBO* vbo)
{
    return vbo != nullptr ? static_cast<ThreadedVBO*>(vbo)->GetRecord() : nullptr;
}

// For direct calls only: the real device must get its own buffer, not the client's wrapper around
// it.
VBO* RealOf(VBO* vbo)
{
    return vbo != nullptr ? static_cast<ThreadedVBO*>(vbo)->GetRealVBO() : nullptr;
}

// Matrices go into a command by value, so the caller may change its matrix once the call returns,
// unlike its vertex and index arrays.
void CopyMatrix(float dest[16], const Matrix4x4f& matrix)
{
    std::memcpy(dest, matrix.GetPtr(), 16 * sizeof(float));
}
}

VBO* GfxDeviceClient::CreateVBO()
{
    VBO* vbo = new ThreadedVBO(*this);
    // Registration follows construction, and DeleteVBO unregisters before it deletes, so neither
    // hook is handed an unbuilt or dead object.
    OnCreateVBO(vbo);
    return vbo;
}

void GfxDeviceClient::DeleteVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    OnDeleteVBO(vbo);
    delete vbo;
}

DynamicVBO& GfxDeviceClient::GetDynamicVBO()
{
    // A dynamic VBO of the client's own takes precedence. The caller gets a reference in both
    // cases and does not own it.
    if (m_DynamicVBO != nullptr)
        return *m_DynamicVBO;
    return m_RealDevice->GetDynamicVBO();
}

void GfxDeviceClient::BeginSkinning(int maxSkinCount)
{
    if (IsThreadedPath())
    {
        WriteCommand(kGfxCmd_BeginSkinning);
        Write(GfxCmdInt{maxSkinCount});
    }
    // The base class is told on both paths, because SkinMesh may still fall back to it inside a
    // threaded Begin/End pair.
    GfxDevice::BeginSkinning(maxSkinCount);
}

bool GfxDeviceClient::SkinMesh(const SkinMeshInfo& skin, VBO* vbo)
{
    // A non-null dstVertices names a destination in memory, so such a mesh is left to the base
    // class instead of being queued.
    if (!IsThreadedPath() || skin.dstVertices != nullptr)
        return GfxDevice::SkinMesh(skin, vbo);
    WriteCommand(kGfxCmd_SkinMesh);
    Write(GfxCmdSkinMesh{skin});
    Write(GfxCmdRef{RecordOf(vbo)});
    SubmitCommands();
    // True means queued, not finished: a failure on the render thread does not come back through
    // this value.
    return true;
}

void GfxDeviceClient::EndSkinning()
{
    if (IsThreadedPath())
        WriteCommand(kGfxCmd_EndSkinning);
    GfxDevice::EndSkinning();
}

void GfxDeviceClient::BeginStaticBatching(const ChannelAssigns& channels, GfxPrimitiveType topology)
{
    if (!IsThreadedPath())
        return m_RealDevice->BeginStaticBatching(channels, topology);
    // Neither this call nor StaticBatchMesh submits. Their commands gather in the stream and go
    // out when EndStaticBatching submits.
    WriteCommand(kGfxCmd_BeginStaticBatching);
    Write(GfxCmdBeginStaticBatching{channels, int32_t(topology)});
}

void GfxDeviceClient::StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices, uint32_t firstIndexByte, uint32_t indexCount)
{
    if (!IsThreadedPath())
        return m_RealDevice->StaticBatchMesh(firstVertex, vertexCount, indices, firstIndexByte, indexCount);
    WriteCommand(kGfxCmd_StaticBatchMesh);
    Write(GfxCmdStaticBatchMesh{firstVertex, vertexCount, indices, firstIndexByte, indexCount});
}

void GfxDeviceClient::EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, int transformType, int sourceChannels)
{
    // Runs on both paths, and ahead of WriteCommand, so that whatever it has to settle for the
    // draw comes before the command that ends the batch.
    BeforeDrawCall(false);
    if (!IsThreadedPath())
        return m_RealDevice->EndStaticBatching(*RealOf(&vbo), matrix, transformType, sourceChannels);
    GfxCmdEndStaticBatching item = {};
    item.vbo = RecordOf(&vbo);
    CopyMatrix(item.matrix, matrix);
    item.transformType = transformType;
    item.sourceChannels = sourceChannels;
    WriteCommand(kGfxCmd_EndStaticBatching);
    Write(item);
    SubmitCommands();
}

bool GfxDeviceClient::BeginDynamicBatching(const ChannelAssigns& shaderChannels, uint32_t channelsInVBO, size_t maxVertices, size_t maxIndices,
                                           GfxPrimitiveType topology)
{
    if (!IsThreadedPath())
        return m_RealDevice->BeginDynamicBatching(shaderChannels, channelsInVBO, maxVertices, maxIndices, topology);
    // The render thread's answer is not waited for, so what it would refuse
    // is refused here: the caller then draws the run one by one, as in the
    // other modes. (Its streaming buffer grants every chunk of a supported
    // batch.)
    if (!IsDynamicBatchTopologyAndSizeSupported(topology, maxVertices, maxIndices))
        return false;
    // Nothing has been written up to here, so a refused batch leaves no trace in the stream, and
    // after false the caller must not go on to DynamicBatchMesh or EndDynamicBatching. The sizes
    // were tested as size_t before they are narrowed to 32 bits below.
    WriteCommand(kGfxCmd_BeginDynamicBatching);
    Write(GfxCmdBeginDynamicBatching{shaderChannels, channelsInVBO, uint32_t(maxVertices), uint32_t(maxIndices), int32_t(topology)});
    return true;
}

uint32_t GfxDeviceClient::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex, uint32_t vertexCount,
                                           const IndexBufferData& indices, uint32_t firstIndexByte, uint32_t indexCount)
{
    if (!IsThreadedPath())
        return m_RealDevice->DynamicBatchMesh(matrix, vertices, firstVertex, vertexCount, indices, firstIndexByte, indexCount);
    GfxCmdDynamicBatchMesh item = {};
    CopyMatrix(item.matrix, matrix);
    item.vertices = vertices;
    item.firstVertex = firstVertex;
    item.vertexCount = vertexCount;
    item.indices = indices;
    item.firstIndexByte = firstIndexByte;
    item.indexCount = indexCount;
    WriteCommand(kGfxCmd_DynamicBatchMesh);
    Write(item);
    SubmitCommands();
    // The count is assumed, not measured: a mesh of 24 vertices reports 24 at once, before the
    // render thread has batched any of them.
    return vertexCount;
}

void GfxDeviceClient::EndDynamicBatching(int transformType)
{
    BeforeDrawCall(false);
    if (!IsThreadedPath())
        return m_RealDevice->EndDynamicBatching(transformType);
    WriteCommand(kGfxCmd_EndDynamicBatching);
    Write(GfxCmdInt{transformType});
    SubmitCommands();
}

uint32_t GfxDeviceClient::DynamicBatchSprite(const Matrix4x4f* matrix, const SpriteVertex* vertices, uint32_t vertexCount,
                                             const uint16_t* indices, uint32_t indexCount, const ColorRGBA32& color)
{
    if (!IsThreadedPath())
        return m_RealDevice->DynamicBatchSprite(matrix, vertices, vertexCount, indices, indexCount, color);
    GfxCmdDynamicBatchSprite item = {};
    if (matrix != nullptr)
        CopyMatrix(item.matrix, *matrix);
    // The flag tells the reader whether there is a matrix. Without one the item's matrix stays all
    // zero from the initializer and must not be applied.
    item.hasMatrix = matrix != nullptr;
    item.vertices = vertices;
    item.vertexCount = vertexCount;
    item.indices = indices;
    item.indexCount = indexCount;
    item.color = color;
    WriteCommand(kGfxCmd_DynamicBatchSprite);
    Write(item);
    SubmitCommands();
    return vertexCount;
}

void GfxDeviceClient::AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls)
{
    if (!IsThreadedPath())
        return m_RealDevice->AddBatchingStats(batchedTris, batchedVerts, batchedCalls);
    // Travels in the stream to keep its place among the batches it counts. It has no submit of its
    // own and leaves with a later one.
    WriteCommand(kGfxCmd_AddBatchingStats);
    Write(GfxCmdBatchingStats{batchedTris, batchedVerts, batchedCalls});
}

GPUSkinningInfo* GfxDeviceClient::CreateGPUSkinningInfo()
{
    // Goes straight to the real device on both paths, as the caller needs the pointer at once to
    // put it into later commands.
    return m_RealDevice->CreateGPUSkinningInfo();
}

void GfxDeviceClient::DeleteGPUSkinningInfo(GPUSkinningInfo* info)
{
    if (!IsThreadedPath())
        return m_RealDevice->DeleteGPUSkinningInfo(info);
    // Deletion is queued behind the skinning commands already written, which still hold this
    // pointer. The caller must not use info after this call.
    WriteCommand(kGfxCmd_DeleteGPUSkinningInfo);
    Write(GfxCmdRef{info});
    SubmitCommands();
}

void GfxDeviceClient::SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame)
{
    if (!IsThreadedPath())
        return m_RealDevice->SkinOnGPU(info, lastThisFrame);
    WriteCommand(kGfxCmd_SkinOnGPU);
    Write(GfxCmdRef{info});
    Write(GfxCmdInt{lastThisFrame ? 1 : 0});
    SubmitCommands();
}

void GfxDeviceClient::UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertData, const BoneInfluence* skinData, bool dirty)
{
    if (!IsThreadedPath())
        return m_RealDevice->UpdateSkinSourceData(info, vertData, skinData, dirty);
    WriteCommand(kGfxCmd_UpdateSkinSourceData);
    Write(GfxCmdRef{info});
    Write(GfxCmdRef{vertData});
    Write(GfxCmdRef{skinData});
    Write(GfxCmdInt{dirty ? 1 : 0});
    // Only the addresses of the vertex and influence arrays are in the stream, so the command has
    // to be sent before the wait below, which lasts until the render thread has passed the fence.
    SubmitCommands();
    // The caller may change its arrays once this returns.
    WaitOnCPUFence(InsertCPUFence());
}

void GfxDeviceClient::UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses)
{
    if (!IsThreadedPath())
        return m_RealDevice->UpdateSkinBonePoses(info, boneCount, poses);
    // A null array or a count of zero or less becomes an empty list: boneCount 3 with null poses
    // writes a count of 0 and no matrices. The count always matches the number of matrices that
    // follow, or the reader would lose its place.
    const int count = poses != nullptr && boneCount > 0 ? boneCount : 0;
    WriteCommand(kGfxCmd_UpdateSkinBonePoses);
    Write(GfxCmdRef{info});
    Write(GfxCmdInt{count});
    for (int i = 0; i < count; ++i)
    {
        // Each pose is copied into the stream, so no fence is needed here, unlike in
        // UpdateSkinSourceData.
        GfxCmdMatrices m;
        CopyMatrix(m.m, poses[i]);
        Write(m);
    }
    SubmitCommands();
}
