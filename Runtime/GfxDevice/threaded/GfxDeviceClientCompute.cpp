// Compute buffers, programs, constant buffers and dispatch of the client
// device. Calls with more entries than the arrays of both sides hold are
// refused.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxResourceCommandItems.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
enum
{
    kStreamingChunk = 4096
};

bool CheckComputeCount(const char* operation, unsigned count)
{
    if (count <= kMaxComputeEntries)
        return true;
    ErrorString(Format("%s: %u entries given, at most %d are supported", operation, count, int(kMaxComputeEntries)).c_str());
    return false;
}

ClientComputeProgram* ProgramRecord(ComputeProgramHandle handle)
{
    return static_cast<ClientComputeProgram*>(handle.object);
}

ClientConstantBuffer* BufferRecord(ConstantBufferHandle handle)
{
    return static_cast<ClientConstantBuffer*>(handle.object);
}
}

void GfxDeviceClient::SetComputeBufferData(ComputeBufferID bufferHandle, const void* data, size_t size)
{
    if (!m_Serialize)
        return m_RealDevice->SetComputeBufferData(bufferHandle, data, size);
    FailRecording();
    const uint32_t bytes = data != nullptr ? uint32_t(size) : 0;
    WriteCommand(kGfxCmd_SetComputeBufferData);
    Write(bufferHandle);
    Write(GfxCmdUInt{bytes});
    m_CommandQueue->WriteStreamingData(data, bytes, ThreadedStreamBuffer::kValueAlignment, kStreamingChunk);
    SubmitCommands();
}

void GfxDeviceClient::GetComputeBufferData(ComputeBufferID bufferHandle, void* dest, size_t destSize)
{
    if (!m_Serialize)
        return m_RealDevice->GetComputeBufferData(bufferHandle, dest, destSize);
    WriteCommand(kGfxCmd_GetComputeBufferData);
    Write(bufferHandle);
    Write(GfxCmdUInt{uint32_t(destSize)});
    Write(GfxCmdRef{dest});
    SubmitAndWait();
}

void GfxDeviceClient::CopyComputeBufferCount(ComputeBufferID srcBuffer, ComputeBufferID dstBuffer, uint32_t dstOffset)
{
    if (!m_Serialize)
        return m_RealDevice->CopyComputeBufferCount(srcBuffer, dstBuffer, dstOffset);
    WriteCommand(kGfxCmd_CopyComputeBufferCount);
    Write(srcBuffer);
    Write(dstBuffer);
    Write(GfxCmdUInt{dstOffset});
}

void GfxDeviceClient::SetRandomWriteTargetTexture(int index, TextureID tid)
{
    if (!m_Serialize)
        return m_RealDevice->SetRandomWriteTargetTexture(index, tid);
    WriteCommand(kGfxCmd_SetRandomWriteTargetTexture);
    Write(GfxCmdInt{index});
    Write(tid);
}

void GfxDeviceClient::SetRandomWriteTargetBuffer(int index, ComputeBufferID bufferHandle)
{
    if (!m_Serialize)
        return m_RealDevice->SetRandomWriteTargetBuffer(index, bufferHandle);
    WriteCommand(kGfxCmd_SetRandomWriteTargetBuffer);
    Write(GfxCmdInt{index});
    Write(bufferHandle);
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
    if (!m_Serialize)
        return m_RealDevice->ClearRandomWriteTargets();
    WriteCommand(kGfxCmd_ClearRandomWriteTargets);
}

ComputeProgramHandle GfxDeviceClient::CreateComputeProgram(const uint8_t* code, size_t codeSize)
{
    ClientComputeProgram* record = TOVIX_NEW(ClientComputeProgram, kMemGfxThread);
    if (!m_Serialize)
    {
        record->internalHandle = m_RealDevice->CreateComputeProgram(code, codeSize);
        return ComputeProgramHandle(record);
    }
    FailRecording();
    const uint32_t bytes = code != nullptr ? uint32_t(codeSize) : 0;
    WriteCommand(kGfxCmd_CreateComputeProgram);
    Write(GfxCmdRef{&record->internalHandle});
    Write(GfxCmdUInt{bytes});
    m_CommandQueue->WriteStreamingData(code, bytes, ThreadedStreamBuffer::kValueAlignment, kStreamingChunk);
    SubmitCommands();
    return ComputeProgramHandle(record);
}

void GfxDeviceClient::DestroyComputeProgram(ComputeProgramHandle& cpHandle)
{
    ClientComputeProgram* record = ProgramRecord(cpHandle);
    cpHandle = ComputeProgramHandle();
    if (record == nullptr)
        return;
    if (!m_Serialize)
    {
        m_RealDevice->DestroyComputeProgram(record->internalHandle);
        TOVIX_DELETE(record, kMemGfxThread);
        return;
    }
    FailRecording();
    WriteCommand(kGfxCmd_DestroyComputeProgram);
    Write(GfxCmdRef{record});
}

void GfxDeviceClient::CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes, ConstantBufferHandle* outCBs)
{
    if (!CheckComputeCount("CreateComputeConstantBuffers", count))
        return;
    ClientConstantBuffer* records[kMaxComputeEntries] = {};
    for (unsigned k = 0; k < count; ++k)
    {
        records[k] = TOVIX_NEW(ClientConstantBuffer, kMemGfxThread);
        records[k]->size = sizes[k];
        outCBs[k] = ConstantBufferHandle(records[k]);
    }
    if (!m_Serialize)
    {
        ConstantBufferHandle real[kMaxComputeEntries];
        m_RealDevice->CreateComputeConstantBuffers(count, sizes, real);
        for (unsigned k = 0; k < count; ++k)
            records[k]->internalHandle = real[k];
        return;
    }
    FailRecording();
    WriteCommand(kGfxCmd_CreateComputeConstantBuffers);
    Write(GfxCmdUInt{count});
    for (unsigned k = 0; k < count; ++k)
        Write(GfxCmdRef{records[k]});
    SubmitCommands();
}

void GfxDeviceClient::DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* cbs)
{
    if (!CheckComputeCount("DestroyComputeConstantBuffers", count))
        return;
    if (!m_Serialize)
    {
        ConstantBufferHandle real[kMaxComputeEntries];
        for (unsigned k = 0; k < count; ++k)
        {
            ClientConstantBuffer* record = BufferRecord(cbs[k]);
            real[k] = record != nullptr ? record->internalHandle : ConstantBufferHandle();
            if (record != nullptr)
                TOVIX_DELETE(record, kMemGfxThread);
        }
        m_RealDevice->DestroyComputeConstantBuffers(count, real);
    }
    else
    {
        FailRecording();
        WriteCommand(kGfxCmd_DestroyComputeConstantBuffers);
        Write(GfxCmdUInt{count});
        for (unsigned k = 0; k < count; ++k)
            Write(GfxCmdRef{cbs[k].object});
    }
    for (unsigned k = 0; k < count; ++k)
        cbs[k] = ConstantBufferHandle();
}

void GfxDeviceClient::CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags)
{
    if (!m_Serialize)
        return m_RealDevice->CreateComputeBuffer(id, count, stride, flags);
    FailRecording();
    WriteCommand(kGfxCmd_CreateComputeBuffer);
    Write(id);
    Write(GfxCmdUInt{uint32_t(count)});
    Write(GfxCmdUInt{uint32_t(stride)});
    Write(GfxCmdUInt{flags});
}

void GfxDeviceClient::DestroyComputeBuffer(ComputeBufferID handle)
{
    if (handle == ComputeBufferID())
        return;
    if (!m_Serialize)
        return m_RealDevice->DestroyComputeBuffer(handle);
    FailRecording();
    WriteCommand(kGfxCmd_DestroyComputeBuffer);
    Write(handle);
}

void GfxDeviceClient::UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle* cbs, uint32_t cbDirty, size_t dataSize, const uint8_t* data,
                                                   const uint32_t* cbSizes, const uint32_t* cbOffsets, const int* bindPoints)
{
    if (count == 0 || !CheckComputeCount("UpdateComputeConstantBuffers", count))
        return;
    if (!m_Serialize)
    {
        ConstantBufferHandle real[kMaxComputeEntries];
        for (unsigned k = 0; k < count; ++k)
            real[k] = BufferRecord(cbs[k]) != nullptr ? BufferRecord(cbs[k])->internalHandle : ConstantBufferHandle();
        return m_RealDevice->UpdateComputeConstantBuffers(count, real, cbDirty, dataSize, data, cbSizes, cbOffsets, bindPoints);
    }
    FailRecording();
    const uint32_t bytes = data != nullptr ? uint32_t(dataSize) : 0;
    WriteCommand(kGfxCmd_UpdateComputeConstantBuffers);
    Write(GfxCmdUInt{count});
    Write(GfxCmdUInt{cbDirty});
    for (unsigned k = 0; k < count; ++k)
    {
        Write(GfxCmdRef{cbs[k].object});
        Write(GfxCmdUInt{cbSizes[k]});
        Write(GfxCmdUInt{cbOffsets[k]});
        Write(GfxCmdInt{bindPoints[k]});
    }
    Write(GfxCmdUInt{bytes});
    m_CommandQueue->WriteStreamingData(data, bytes, ThreadedStreamBuffer::kValueAlignment, kStreamingChunk);
    SubmitCommands();
}

void GfxDeviceClient::UpdateComputeResources(unsigned texCount, const TextureID* textures, const int* texBindPoints, unsigned samplerCount,
                                             const unsigned* samplers, unsigned inBufferCount, const ComputeBufferID* inBuffers,
                                             const int* inBufferBindPoints, unsigned outBufferCount, const ComputeBufferID* outBuffers,
                                             const TextureID* outTextures, const uint32_t* outBufferBindPoints)
{
    if (!CheckComputeCount("UpdateComputeResources", texCount) || !CheckComputeCount("UpdateComputeResources", samplerCount) ||
        !CheckComputeCount("UpdateComputeResources", inBufferCount) || !CheckComputeCount("UpdateComputeResources", outBufferCount))
        return;
    if (!m_Serialize)
        return m_RealDevice->UpdateComputeResources(texCount, textures, texBindPoints, samplerCount, samplers, inBufferCount, inBuffers, inBufferBindPoints,
                                                    outBufferCount, outBuffers, outTextures, outBufferBindPoints);
    WriteCommand(kGfxCmd_UpdateComputeResources);
    Write(GfxCmdUInt{texCount});
    for (unsigned i = 0; i < texCount; ++i)
    {
        Write(textures[i]);
        Write(GfxCmdInt{texBindPoints[i]});
    }
    Write(GfxCmdUInt{samplerCount});
    for (unsigned i = 0; i < samplerCount; ++i)
        Write(GfxCmdUInt{samplers[i]});
    Write(GfxCmdUInt{inBufferCount});
    for (unsigned i = 0; i < inBufferCount; ++i)
    {
        Write(inBuffers[i]);
        Write(GfxCmdInt{inBufferBindPoints[i]});
    }
    Write(GfxCmdUInt{outBufferCount});
    for (unsigned i = 0; i < outBufferCount; ++i)
    {
        Write(outBuffers[i]);
        Write(outTextures[i]);
        Write(GfxCmdUInt{outBufferBindPoints[i]});
    }
}

void GfxDeviceClient::DispatchComputeProgram(ComputeProgramHandle cpHandle, unsigned threadsX, unsigned threadsY, unsigned threadsZ)
{
    ClientComputeProgram* record = ProgramRecord(cpHandle);
    if (record == nullptr)
        return;
    if (!m_Serialize)
        return m_RealDevice->DispatchComputeProgram(record->internalHandle, threadsX, threadsY, threadsZ);
    WriteCommand(kGfxCmd_DispatchComputeProgram);
    Write(GfxCmdRef{record});
    Write(GfxCmdUInt{threadsX});
    Write(GfxCmdUInt{threadsY});
    Write(GfxCmdUInt{threadsZ});
    SubmitCommands();
}

void GfxDeviceClient::DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    if (!m_Serialize)
        return m_RealDevice->DrawNullGeometry(topology, vertexCount, instanceCount);
    WriteCommand(kGfxCmd_DrawNullGeometry);
    Write(GfxCmdInt{int32_t(topology)});
    Write(GfxCmdInt{vertexCount});
    Write(GfxCmdInt{instanceCount});
}

void GfxDeviceClient::DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID bufferHandle, uint32_t bufferOffset)
{
    if (!m_Serialize)
        return m_RealDevice->DrawNullGeometryIndirect(topology, bufferHandle, bufferOffset);
    WriteCommand(kGfxCmd_DrawNullGeometryIndirect);
    Write(GfxCmdInt{int32_t(topology)});
    Write(bufferHandle);
    Write(GfxCmdUInt{bufferOffset});
}
