// The render thread's side of vertex buffers, the dynamic VBO and compute.
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxResourceCommandItems.h"
#include "Runtime/GfxDevice/threaded/ThreadedVBO.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Decodes the vertex buffer, dynamic VBO and compute commands and carries them out on the real
// device. Both methods switch on the code, read the items in the order they were written, and
// return false for a code they do not have. Client records come through the stream as pointers;
// real handles are stored in them here and looked up by later commands, so stream order alone
// guarantees that creation comes before use. Bulk data goes through m_TempBuffer, directly into
// mapped memory, or is used in place. Whatever a command carries is read even when its target is
// missing, because the next code starts right after it.
enum
{
    kStreamingChunk = 4096
};


// Looks the real buffer up when the command runs, not when it was written, so the client can
// record draws before the create command has been reached. Null comes back both for a missing
// record and for a record whose buffer was not made, and callers then skip the device call.
VBO* RealVBO(const void* record)
{
    return record ? static_cast<const ClientVBORecord*>(record)->vbo : nullptr;
}

// Streamed bytes into a destination, or dropped when there is none.
void ReadStreamed(ThreadedStreamBuffer& stream, void* dest, size_t size)
{
    // A null destination still moves the stream forward by size bytes. Without that the next
    // command code would be read out of the middle of the data.
    stream.ReadStreamingData(dest, size, ThreadedStreamBuffer::kValueAlignment, kStreamingChunk);
}
}

bool GfxDeviceWorker::RunVertexBufferCommand(int code, ThreadedStreamBuffer& stream)
{
    GfxThreadableDevice& device = *m_Device;
    switch (code)
    {
        // The stream holds the address where the new pointer goes. Nothing is signalled, so the
        // writer can't count on the pointer having arrived; commands further down the stream can.
        case kGfxCmd_CreateVBO:
            *ReadGfxRef<VBO*>(stream) = device.CreateVBO();
            return true;
        case kGfxCmd_DeleteVBO:
        {
            // The record is freed here and not by the client, because commands written earlier may
            // still look it up. No later command may name it. Its vbo may be null, but the record
            // itself must exist.
            ClientVBORecord* record = ReadGfxRef<ClientVBORecord>(stream);
            if (record->vbo != nullptr)
                device.DeleteVBO(record->vbo);
            TOVIX_DELETE(record, kMemGfxThread);
            return true;
        }
        case kGfxCmd_VBOUpdateVertexData:
        {
            VBO* vbo = RealVBO(ReadGfxRef<void>(stream));
            VertexBufferData data = ReadGfxItem<VertexBufferData>(stream);
            // The client's pointer serves only as a flag that a block of bufferSize bytes follows.
            // It is then replaced by the address of the bytes as received, so the real buffer
            // never reads the client's memory.
            if (data.buffer != nullptr)
                data.buffer = static_cast<uint8_t*>(const_cast<void*>(ReadBufferData(stream, int(data.bufferSize))));
            if (vbo != nullptr)
                vbo->UpdateVertexData(data);
            // Comes after the update because the vertex data may still lie inside the ring;
            // released earlier, the writer could overwrite it while it is being used.
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_VBOUpdateIndexData:
        {
            VBO* vbo = RealVBO(ReadGfxRef<void>(stream));
            // A negative count is taken as 0, and then no index block is read at all.
            const int count = std::max(0, ReadGfxItem<GfxCmdInt>(stream).value);
            // This item is read and dropped. It has to be consumed, since the index block starts
            // behind it.
            ReadGfxItem<GfxCmdUInt>(stream);
            IndexBufferData indices = {nullptr, uint32_t(count)};
            // Indices are 16 bits wide, so 36 of them make a block of 72 bytes.
            if (count > 0)
                indices.indices = ReadBufferData(stream, count * 2);
            if (vbo != nullptr)
                vbo->UpdateIndexData(indices);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_VBODrawVBO:
        {
            const GfxCmdDrawVBO item = ReadGfxItem<GfxCmdDrawVBO>(stream);
            if (VBO* vbo = RealVBO(item.vbo))
                vbo->DrawVBO(item.channels, item.firstIndexByte, item.indexCount, GfxPrimitiveType(item.topology), item.firstVertex, item.vertexCount);
            return true;
        }
        case kGfxCmd_VBODrawCustomIndexed:
        {
            const GfxCmdDrawCustomIndexed item = ReadGfxItem<GfxCmdDrawCustomIndexed>(stream);
            // The indices are always copied, whatever their size, so this draw does not depend on
            // ring memory. They are read before the buffer is looked up, which keeps the stream in
            // step when there is no buffer to draw.
            m_TempBuffer.resize(size_t(item.indexCount) * 2);
            ReadStreamed(stream, m_TempBuffer.data(), m_TempBuffer.size());
            if (VBO* vbo = RealVBO(item.vbo))
                vbo->DrawCustomIndexed(item.channels, m_TempBuffer.data(), item.indexCount, GfxPrimitiveType(item.topology), item.vertexRangeBegin,
                                       item.vertexRangeEnd, item.drawVertexCount);
            return true;
        }
        case kGfxCmd_VBORecreate:
            if (VBO* vbo = RealVBO(ReadGfxRef<void>(stream)))
                vbo->Recreate();
            return true;
        case kGfxCmd_VBOUploadVertexStream:
        {
            // Hands back what has been read so far before a possibly large block, giving the
            // writer that room to stream into.
            stream.ReadReleaseData();
            const GfxCmdVertexStream item = ReadGfxItem<GfxCmdVertexStream>(stream);
            VBO* vbo = RealVBO(item.vbo);
            VertexStreamData mapped = {};
            // With the device in an invalid state nothing is mapped and the bytes are dropped
            // without a message. The error is meant for a mapping that fails although the device
            // is valid.
            const bool valid = device.IsValidState();
            const bool isMapped = valid && vbo != nullptr && item.stream < kMaxVertexStreams && vbo->MapVertexStream(mapped, item.stream);
            if (valid && !isMapped)
                ErrorString("Failed to map vertex stream!");
            // A mapped stream smaller than what came is not written past.
            const bool fits = isMapped && mapped.buffer != nullptr && size_t(mapped.stride) * mapped.vertexCount >= item.size;
            // All or nothing: a mapping of stride 32 and 100 vertices holds 3200 bytes, so 3200
            // are written straight into it, while 3232 would be dropped whole and leave the mapped
            // memory untouched.
            ReadStreamed(stream, fits ? mapped.buffer : nullptr, item.size);
            // Depends on the mapping alone and not on whether the data fitted, so a stream whose
            // bytes were dropped is unmapped as well.
            if (isMapped && mapped.buffer != nullptr)
                vbo->UnmapVertexStream(item.stream);
            return true;
        }
        case kGfxCmd_VBOSetVertexStreamMode:
        {
            const GfxCmdVertexStreamMode item = ReadGfxItem<GfxCmdVertexStreamMode>(stream);
            // The stream index is checked here because it comes from the item; one at or above
            // kMaxVertexStreams makes the command do nothing.
            if (VBO* vbo = RealVBO(item.vbo); vbo != nullptr && item.stream < kMaxVertexStreams)
                vbo->SetVertexStreamMode(item.stream, VBO::StreamMode(item.mode));
            return true;
        }
        case kGfxCmd_VBOSetIndicesDynamic:
        {
            const GfxCmdVBOFlag item = ReadGfxItem<GfxCmdVBOFlag>(stream);
            if (VBO* vbo = RealVBO(item.vbo))
                vbo->SetIndicesDynamic(item.value != 0);
            return true;
        }
        case kGfxCmd_VBOUseAsStreamOutput:
            if (VBO* vbo = RealVBO(ReadGfxRef<void>(stream)))
                vbo->UseAsStreamOutput();
            return true;
        case kGfxCmd_DynamicVBOReleaseChunk:
        {
            const GfxCmdDynamicChunk item = ReadGfxItem<GfxCmdDynamicChunk>(stream);
            // The chunk is obtained, filled and released within this one command. With stride 24,
            // 4 vertices and 6 indices, 96 bytes of vertices are read and then 12 bytes of
            // indices. If no chunk is given, both blocks are still read, into nothing, and the
            // release is skipped.
            DynamicVBO& dynamic = device.GetDynamicVBO();
            void* vertices = nullptr;
            void* indices = nullptr;
            const bool ok = dynamic.GetChunk(item.channelMask, item.vertices, item.indices, DynamicVBO::RenderMode(item.renderMode), &vertices,
                                             item.indices > 0 ? &indices : nullptr);
            ReadStreamed(stream, ok ? vertices : nullptr, size_t(item.stride) * item.vertices);
            if (item.indices > 0)
                ReadStreamed(stream, ok ? indices : nullptr, size_t(item.indices) * 2);
            if (ok)
                dynamic.ReleaseChunk(item.vertices, item.indices);
            return true;
        }
        case kGfxCmd_DynamicVBODrawChunk:
            // The command names no chunk, only channels, so what is drawn rests on what earlier
            // commands left in the dynamic VBO.
            device.GetDynamicVBO().DrawChunk(ReadGfxItem<GfxCmdChannels>(stream).channels);
            return true;
        default:
            return false;
    }
}

bool GfxDeviceWorker::RunComputeCommand(int code, ThreadedStreamBuffer& stream)
{
    GfxThreadableDevice& device = *m_Device;
    switch (code)
    {
        case kGfxCmd_SetComputeBufferData:
        {
            const ComputeBufferID id = ReadGfxItem<ComputeBufferID>(stream);
            const uint32_t size = ReadGfxItem<GfxCmdUInt>(stream).value;
            // m_TempBuffer is shared by the bulk commands and its contents last until the next of
            // them. Its memory is kept between commands, so repeated uploads of similar size need
            // not allocate.
            m_TempBuffer.resize(size);
            ReadStreamed(stream, m_TempBuffer.data(), size);
            device.SetComputeBufferData(id, m_TempBuffer.data(), size);
            return true;
        }
        case kGfxCmd_GetComputeBufferData:
        {
            const ComputeBufferID id = ReadGfxItem<ComputeBufferID>(stream);
            const uint32_t size = ReadGfxItem<GfxCmdUInt>(stream).value;
            void* dest = ReadGfxRef<void>(stream);
            // The result is written straight into the client's memory, which must stay valid until
            // the signal arrives. Signalling any earlier would let the client read it half filled.
            device.GetComputeBufferData(id, dest, size);
            stream.ReadReleaseData();
            Signal();
            return true;
        }
        case kGfxCmd_CopyComputeBufferCount:
        {
            const ComputeBufferID source = ReadGfxItem<ComputeBufferID>(stream);
            const ComputeBufferID dest = ReadGfxItem<ComputeBufferID>(stream);
            // At most one item is read inside a call's argument list. C++ leaves the order of
            // arguments open, so two reads there could swap their values; that is why the others
            // go into locals first.
            device.CopyComputeBufferCount(source, dest, ReadGfxItem<GfxCmdUInt>(stream).value);
            return true;
        }
        case kGfxCmd_SetRandomWriteTargetTexture:
        {
            const int index = ReadGfxItem<GfxCmdInt>(stream).value;
            device.SetRandomWriteTargetTexture(index, ReadGfxItem<TextureID>(stream));
            return true;
        }
        case kGfxCmd_SetRandomWriteTargetBuffer:
        {
            const int index = ReadGfxItem<GfxCmdInt>(stream).value;
            device.SetRandomWriteTargetBuffer(index, ReadGfxItem<ComputeBufferID>(stream));
            return true;
        }
        case kGfxCmd_ClearRandomWriteTargets:
            device.ClearRandomWriteTargets();
            return true;
        case kGfxCmd_CreateComputeProgram:
        {
            // Points at the place for the program's handle, which is filled in without a signal. A
            // dispatch written later finds it there when its turn comes.
            ComputeProgramHandle* handle = ReadGfxRef<ComputeProgramHandle>(stream);
            const uint32_t size = ReadGfxItem<GfxCmdUInt>(stream).value;
            m_TempBuffer.resize(size);
            ReadStreamed(stream, m_TempBuffer.data(), size);
            *handle = device.CreateComputeProgram(m_TempBuffer.data(), size);
            return true;
        }
        case kGfxCmd_DestroyComputeProgram:
        {
            ClientComputeProgram* record = ReadGfxRef<ClientComputeProgram>(stream);
            device.DestroyComputeProgram(record->internalHandle);
            TOVIX_DELETE(record, kMemGfxThread);
            return true;
        }
        case kGfxCmd_CreateComputeConstantBuffers:
        case kGfxCmd_DestroyComputeConstantBuffers:
        {
            // Creating and destroying share the same layout, a count followed by that many record
            // pointers, so one loop reads both and the code is tested again afterwards.
            const uint32_t count = ReadGfxItem<GfxCmdUInt>(stream).value;
            ClientConstantBuffer* records[kMaxComputeEntries] = {};
            uint32_t sizes[kMaxComputeEntries] = {};
            ConstantBufferHandle handles[kMaxComputeEntries];
            for (uint32_t k = 0; k < count; ++k)
            {
                // Read before the limit is tested, so that entries beyond it leave the stream as
                // well.
                ClientConstantBuffer* record = ReadGfxRef<ClientConstantBuffer>(stream);
                if (k >= kMaxComputeEntries)
                    continue;
                records[k] = record;
                // A missing record keeps its place with size 0 and an empty handle, so the
                // positions in the three arrays still match.
                sizes[k] = record ? record->size : 0;
                handles[k] = record ? record->internalHandle : ConstantBufferHandle();
            }
            // The client refuses more; a stream that holds more was not written by it.
            const unsigned used = count < unsigned(kMaxComputeEntries) ? count : unsigned(kMaxComputeEntries);
            if (code == kGfxCmd_CreateComputeConstantBuffers)
            {
                device.CreateComputeConstantBuffers(used, sizes, handles);
                for (unsigned k = 0; k < used; ++k)
                    if (records[k] != nullptr)
                        records[k]->internalHandle = handles[k];
                return true;
            }
            // The records can go before the device call because their handles were copied into the
            // local array while reading.
            for (unsigned k = 0; k < used; ++k)
                if (records[k] != nullptr)
                    TOVIX_DELETE(records[k], kMemGfxThread);
            device.DestroyComputeConstantBuffers(used, handles);
            return true;
        }
        case kGfxCmd_CreateComputeBuffer:
        {
            const ComputeBufferID id = ReadGfxItem<ComputeBufferID>(stream);
            const uint32_t count = ReadGfxItem<GfxCmdUInt>(stream).value;
            const uint32_t stride = ReadGfxItem<GfxCmdUInt>(stream).value;
            device.CreateComputeBuffer(id, count, stride, ReadGfxItem<GfxCmdUInt>(stream).value);
            return true;
        }
        case kGfxCmd_DestroyComputeBuffer:
            device.DestroyComputeBuffer(ReadGfxItem<ComputeBufferID>(stream));
            return true;
        case kGfxCmd_UpdateComputeConstantBuffers:
        {
            const uint32_t count = ReadGfxItem<GfxCmdUInt>(stream).value;
            const uint32_t dirty = ReadGfxItem<GfxCmdUInt>(stream).value;
            ConstantBufferHandle handles[kMaxComputeEntries];
            uint32_t sizes[kMaxComputeEntries] = {};
            uint32_t offsets[kMaxComputeEntries] = {};
            int bindPoints[kMaxComputeEntries] = {};
            for (uint32_t k = 0; k < count; ++k)
            {
                // Each entry is four items: record, size, offset and bind point. All four are read
                // before an entry over the limit is passed over, or the next one would start in
                // the wrong place.
                const ClientConstantBuffer* record = ReadGfxRef<ClientConstantBuffer>(stream);
                const uint32_t size = ReadGfxItem<GfxCmdUInt>(stream).value;
                const uint32_t offset = ReadGfxItem<GfxCmdUInt>(stream).value;
                const int bindPoint = ReadGfxItem<GfxCmdInt>(stream).value;
                if (k >= kMaxComputeEntries)
                    continue;
                handles[k] = record ? record->internalHandle : ConstantBufferHandle();
                sizes[k] = size;
                offsets[k] = offset;
                bindPoints[k] = bindPoint;
            }
            // One block with the contents follows the whole table, and the device gets it together
            // with the sizes and offsets read above.
            const uint32_t size = ReadGfxItem<GfxCmdUInt>(stream).value;
            m_TempBuffer.resize(size);
            ReadStreamed(stream, m_TempBuffer.data(), size);
            const unsigned used = count < unsigned(kMaxComputeEntries) ? count : unsigned(kMaxComputeEntries);
            device.UpdateComputeConstantBuffers(used, handles, dirty, size, m_TempBuffer.data(), sizes, offsets, bindPoints);
            return true;
        }
        case kGfxCmd_UpdateComputeResources:
        {
            // Entries past the counts handed to the device may be unset here, so the arrays mean
            // something only together with their bounded counts.
            TextureID textures[kMaxComputeEntries];
            int texBindPoints[kMaxComputeEntries] = {};
            unsigned samplers[kMaxComputeEntries] = {};
            ComputeBufferID inBuffers[kMaxComputeEntries] = {};
            int inBindPoints[kMaxComputeEntries] = {};
            ComputeBufferID outBuffers[kMaxComputeEntries] = {};
            TextureID outTextures[kMaxComputeEntries];
            uint32_t outBindPoints[kMaxComputeEntries] = {};
            // Four groups follow one another, each led by its own count: textures, samplers, input
            // buffers, outputs. An output entry carries both a buffer and a texture ID.
            const uint32_t texCount = ReadGfxItem<GfxCmdUInt>(stream).value;
            for (uint32_t i = 0; i < texCount; ++i)
            {
                const TextureID texture = ReadGfxItem<TextureID>(stream);
                const int bindPoint = ReadGfxItem<GfxCmdInt>(stream).value;
                if (i < kMaxComputeEntries)
                {
                    textures[i] = texture;
                    texBindPoints[i] = bindPoint;
                }
            }
            const uint32_t samplerCount = ReadGfxItem<GfxCmdUInt>(stream).value;
            for (uint32_t i = 0; i < samplerCount; ++i)
            {
                const unsigned sampler = ReadGfxItem<GfxCmdUInt>(stream).value;
                if (i < kMaxComputeEntries)
                    samplers[i] = sampler;
            }
            const uint32_t inCount = ReadGfxItem<GfxCmdUInt>(stream).value;
            for (uint32_t i = 0; i < inCount; ++i)
            {
                const ComputeBufferID buffer = ReadGfxItem<ComputeBufferID>(stream);
                const int bindPoint = ReadGfxItem<GfxCmdInt>(stream).value;
                if (i < kMaxComputeEntries)
                {
                    inBuffers[i] = buffer;
                    inBindPoints[i] = bindPoint;
                }
            }
            const uint32_t outCount = ReadGfxItem<GfxCmdUInt>(stream).value;
            for (uint32_t i = 0; i < outCount; ++i)
            {
                const ComputeBufferID buffer = ReadGfxItem<ComputeBufferID>(stream);
                const TextureID texture = ReadGfxItem<TextureID>(stream);
                const uint32_t bindPoint = ReadGfxItem<GfxCmdUInt>(stream).value;
                if (i < kMaxComputeEntries)
                {
                    outBuffers[i] = buffer;
                    outTextures[i] = texture;
                    outBindPoints[i] = bindPoint;
                }
            }
            // Limits only what the device is told. A count two above kMaxComputeEntries has had
            // all its entries read, and kMaxComputeEntries of them are passed on.
            auto bounded = [](uint32_t n) { return n < kMaxComputeEntries ? unsigned(n) : unsigned(kMaxComputeEntries); };
            device.UpdateComputeResources(bounded(texCount), textures, texBindPoints, bounded(samplerCount), samplers, bounded(inCount), inBuffers,
                                          inBindPoints, bounded(outCount), outBuffers, outTextures, outBindPoints);
            return true;
        }
        case kGfxCmd_DispatchComputeProgram:
        {
            const ClientComputeProgram* record = ReadGfxRef<ClientComputeProgram>(stream);
            const uint32_t x = ReadGfxItem<GfxCmdUInt>(stream).value;
            const uint32_t y = ReadGfxItem<GfxCmdUInt>(stream).value;
            const uint32_t z = ReadGfxItem<GfxCmdUInt>(stream).value;
            // Tested after the three group counts are read, so a dispatch without a program still
            // consumes its items.
            if (record != nullptr)
                device.DispatchComputeProgram(record->internalHandle, x, y, z);
            return true;
        }
        case kGfxCmd_DrawNullGeometry:
        {
            const int topology = ReadGfxItem<GfxCmdInt>(stream).value;
            const int vertices = ReadGfxItem<GfxCmdInt>(stream).value;
            device.DrawNullGeometry(GfxPrimitiveType(topology), vertices, ReadGfxItem<GfxCmdInt>(stream).value);
            return true;
        }
        case kGfxCmd_DrawNullGeometryIndirect:
        {
            const int topology = ReadGfxItem<GfxCmdInt>(stream).value;
            const ComputeBufferID buffer = ReadGfxItem<ComputeBufferID>(stream);
            device.DrawNullGeometryIndirect(GfxPrimitiveType(topology), buffer, ReadGfxItem<GfxCmdUInt>(stream).value);
            return true;
        }
        default:
            return false;
    }
}
