// Reading and running one command of the stream on the real device.
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "External/tessaline/Library/TexEnv.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandItems.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <atomic>
#include <string>


namespace
{
// Runs one command at a time: RunCommand reads a code, reads the items that belong to it and calls
// the real device. Client state objects arrive as record pointers whose internal handles are
// filled in by create commands and used by later ones, in stream order. Commands whose caller
// waits end with a signal, after their results have been written. Display list commands only
// switch the stream that the next call is given. Codes without a case go on to RunResourceCommand,
// and gLastCommand remembers the previous code for the message when that fails too.
std::atomic<int> gLastCommand{0};


// A block that follows the previous item without alignment.
const void* ReadUnaligned(ThreadedStreamBuffer& stream, size_t size)
{
    // An alignment of 1 means no padding is skipped, so the pointer may be unfit for direct access
    // to floats or structs. SetMaterialProperties therefore copies its values out with memcpy.
    return stream.GetReadDataPointer(size, 1);
}
}

// May be asked from another thread than the one running commands. The value serves for messages
// and orders no other memory, so a relaxed read is enough.
int GetGfxWorkerLastCommand()
{
    return gLastCommand.load(std::memory_order_relaxed);
}

// The types and order of the reads in each case are the format of the stream and must match what
// the client writes. A single item too many or too few would turn the data that follows into
// command codes.
void GfxDeviceWorker::RunCommand(ThreadedStreamBuffer& stream)
{
    const int code = ReadGfxItem<GfxCmdInt>(stream).value;
    NoteReplayCommand(code);
    GfxThreadableDevice& device = *m_Device;
    switch (code)
    {
        case kGfxCmd_InvalidateState:
            device.InvalidateState();
            break;
        case kGfxCmd_SetMaxBufferedFrames:
            device.SetMaxBufferedFrames(ReadGfxItem<GfxCmdInt>(stream).value);
            break;
        case kGfxCmd_Clear:
        {
            const GfxCmdClear item = ReadGfxItem<GfxCmdClear>(stream);
            device.Clear(item.flags, item.color, item.depth, item.stencil);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_SetUserBackfaceMode:
            device.SetUserBackfaceMode(ReadGfxItem<GfxCmdInt>(stream).value != 0);
            break;
        case kGfxCmd_SetInvertProjectionMatrix:
            device.SetInvertProjectionMatrix(ReadGfxItem<GfxCmdInt>(stream).value != 0);
            break;
        case kGfxCmd_CreateBlendState:
        {
            // The source state is read from the client's record while this runs, so the record
            // must stay alive and unchanged until then. No signal is needed: commands that use the
            // state come later in the stream and find internalState filled in.
            ClientDeviceBlendState* record = ReadGfxRef<ClientDeviceBlendState>(stream);
            record->internalState = device.CreateBlendState(record->sourceState);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_CreateDepthState:
        {
            ClientDeviceDepthState* record = ReadGfxRef<ClientDeviceDepthState>(stream);
            record->internalState = device.CreateDepthState(record->sourceState);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_CreateStencilState:
        {
            ClientDeviceStencilState* record = ReadGfxRef<ClientDeviceStencilState>(stream);
            record->internalState = device.CreateStencilState(record->sourceState);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_CreateRasterState:
        {
            ClientDeviceRasterState* record = ReadGfxRef<ClientDeviceRasterState>(stream);
            record->internalState = device.CreateRasterState(record->sourceState);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_SetBlendState:
        {
            const ClientDeviceBlendState* record = ReadGfxRef<ClientDeviceBlendState>(stream);
            const float alphaRef = ReadGfxItem<GfxCmdFloat>(stream).value;
            // A null record stands for no state and is passed to the device as null. The alpha
            // reference belongs to the command and not to the record, so one state can be used
            // with different values.
            device.SetBlendState(record ? record->internalState : nullptr, alphaRef);
            break;
        }
        case kGfxCmd_SetDepthState:
        {
            const ClientDeviceDepthState* record = ReadGfxRef<ClientDeviceDepthState>(stream);
            device.SetDepthState(record ? record->internalState : nullptr);
            break;
        }
        case kGfxCmd_SetStencilState:
        {
            const ClientDeviceStencilState* record = ReadGfxRef<ClientDeviceStencilState>(stream);
            const int stencilRef = ReadGfxItem<GfxCmdInt>(stream).value;
            device.SetStencilState(record ? record->internalState : nullptr, stencilRef);
            break;
        }
        case kGfxCmd_SetRasterState:
        {
            const ClientDeviceRasterState* record = ReadGfxRef<ClientDeviceRasterState>(stream);
            device.SetRasterState(record ? record->internalState : nullptr);
            break;
        }
        case kGfxCmd_SetSRGBWrite:
            device.SetSRGBWrite(ReadGfxItem<GfxCmdInt>(stream).value != 0);
            break;
        case kGfxCmd_SetWorldMatrix:
            device.SetWorldMatrix(ReadGfxItem<GfxCmdMatrix>(stream).m);
            break;
        case kGfxCmd_SetViewMatrix:
            device.SetViewMatrix(ReadGfxItem<GfxCmdMatrix>(stream).m);
            break;
        case kGfxCmd_SetProjectionMatrix:
        {
            // The device wants a Matrix4x4f here, whereas the world and view matrices go in as
            // plain floats, hence the copy into a local.
            const GfxCmdMatrix item = ReadGfxItem<GfxCmdMatrix>(stream);
            Matrix4x4f matrix;
            std::memcpy(matrix.m_Data, item.m, sizeof(matrix.m_Data));
            device.SetProjectionMatrix(matrix);
            break;
        }
        case kGfxCmd_SetInverseScale:
            device.SetInverseScale(ReadGfxItem<GfxCmdFloat>(stream).value);
            break;
        case kGfxCmd_SetNormalizationBackface:
        {
            const GfxCmdNormalizationBackface item = ReadGfxItem<GfxCmdNormalizationBackface>(stream);
            device.SetNormalizationBackface(NormalizationMode(item.mode), item.backface != 0);
            break;
        }
        case kGfxCmd_SetFFLighting:
        {
            const GfxCmdFFLighting item = ReadGfxItem<GfxCmdFFLighting>(stream);
            device.SetFFLighting(item.on != 0, item.separateSpecular != 0, ColorMaterialMode(item.colorMaterial));
            break;
        }
        case kGfxCmd_SetMaterial:
        {
            const GfxCmdMaterial item = ReadGfxItem<GfxCmdMaterial>(stream);
            device.SetMaterial(item.ambient, item.diffuse, item.specular, item.emissive, item.shininess);
            break;
        }
        case kGfxCmd_SetColor:
            device.SetColor(ReadGfxItem<GfxCmdVector>(stream).v);
            break;
        case kGfxCmd_SetViewport:
        {
            const GfxCmdRect r = ReadGfxItem<GfxCmdRect>(stream);
            device.SetViewport(r.x, r.y, r.width, r.height);
            break;
        }
        case kGfxCmd_SetScissorRect:
        {
            const GfxCmdRect r = ReadGfxItem<GfxCmdRect>(stream);
            device.SetScissorRect(r.x, r.y, r.width, r.height);
            break;
        }
        case kGfxCmd_DisableScissor:
            device.DisableScissor();
            break;
        case kGfxCmd_CreateTextureCombiners:
        {
            // The bindings are not in the stream but are read from the record, which the client
            // must leave alone until this has run.
            ClientDeviceTextureCombiners* record = ReadGfxRef<ClientDeviceTextureCombiners>(stream);
            const GfxCmdCombinerFlags flags = ReadGfxItem<GfxCmdCombinerFlags>(stream);
            // No property sheet: the render thread reads no main-thread state.
            record->internalHandle = device.CreateTextureCombiners(flags.count, record->bindings, nullptr, flags.hasVertexColorOrLighting != 0,
                                                                   flags.usesAddSpecular != 0);
            break;
        }
        case kGfxCmd_DeleteTextureCombiners:
        {
            ClientDeviceTextureCombiners* record = ReadGfxRef<ClientDeviceTextureCombiners>(stream);
            // The handle goes first, as it is stored in the record that the next line frees.
            device.DeleteTextureCombiners(record->internalHandle);
            FreeClientTextureCombiners(record);
            break;
        }
        case kGfxCmd_SetTextureCombiners:
        {
            ClientDeviceTextureCombiners* record = ReadGfxRef<ClientDeviceTextureCombiners>(stream);
            // The count comes from the record and not from the stream, so it has to equal the
            // number of entries the client wrote with this command.
            const int count = record->count;
            TexEnvData texEnvs[kMaxSupportedTextureUnitsClient];
            Vector4f colors[kMaxSupportedTextureUnitsClient];
            for (int i = 0; i < count; ++i)
                texEnvs[i < kMaxSupportedTextureUnitsClient ? i : 0] = ReadGfxItem<TexEnvData>(stream);
            // The colours form a second run after all the texture environments; the two are not
            // interleaved.
            for (int i = 0; i < count; ++i)
            {
                const GfxCmdVector v = ReadGfxItem<GfxCmdVector>(stream);
                colors[i < kMaxSupportedTextureUnitsClient ? i : 0] = Vector4f(v.v[0], v.v[1], v.v[2], v.v[3]);
            }
            // Tested only after both runs are read, so combiners that could not be created cost
            // the device call but leave the stream in step.
            if (record->internalHandle.IsValid())
                device.SetTextureCombinersThreadable(record->internalHandle, texEnvs, colors);
            break;
        }
        case kGfxCmd_SetTexture:
        {
            const GfxCmdSetTexture item = ReadGfxItem<GfxCmdSetTexture>(stream);
            device.SetTexture(ShaderType(item.shaderType), item.unit, item.samplerUnit, item.texture, TextureDimension(item.dimension), item.bias);
            break;
        }
        case kGfxCmd_SetTextureParams:
        {
            const GfxCmdSetTextureParams item = ReadGfxItem<GfxCmdSetTextureParams>(stream);
            device.SetTextureParams(item.texture, TextureDimension(item.dimension), TextureFilterMode(item.filter), TextureWrapMode(item.wrap),
                                    item.anisoLevel, item.hasMipMap != 0, TextureColorSpace(item.colorSpace));
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_SetTextureTransform:
        {
            const GfxCmdSetTextureTransform item = ReadGfxItem<GfxCmdSetTextureTransform>(stream);
            device.SetTextureTransform(item.unit, TextureDimension(item.dimension), TexGenMode(item.texGen), item.identity != 0, item.matrix);
            break;
        }
        case kGfxCmd_SetTextureName:
        {
            const GfxCmdSetTextureName item = ReadGfxItem<GfxCmdSetTextureName>(stream);
            const char* name = static_cast<const char*>(ReadUnaligned(stream, size_t(item.length > 0 ? item.length : 0)));
            // The length includes the closing zero: a name of four letters comes with length 5,
            // and 4 characters are used. The string is a temporary that lives until the call
            // returns. A length of 0 or less gives an empty name.
            device.SetTextureName(item.texture, name && item.length > 0 ? std::string(name, size_t(item.length - 1)).c_str() : "");
            break;
        }
        case kGfxCmd_SetMaterialProperties:
        {
            const GfxCmdMaterialPropertiesHeader header = ReadGfxItem<GfxCmdMaterialPropertiesHeader>(stream);
            typedef MaterialPropertyBlock::Property Property;
            // Negative counts become 0. The properties and then the floats follow the header
            // directly, without padding.
            const size_t propertyCount = header.propertyCount > 0 ? size_t(header.propertyCount) : 0;
            const size_t floatCount = header.floatCount > 0 ? size_t(header.floatCount) : 0;
            const Property* properties = static_cast<const Property*>(ReadUnaligned(stream, propertyCount * sizeof(Property)));
            const float* values = static_cast<const float*>(ReadUnaligned(stream, floatCount * sizeof(float)));
            MaterialPropertyBlock block;
            for (size_t i = 0; i < propertyCount && properties && values; ++i)
            {
                Property p;
                // Copied because the array in the stream need not be aligned for Property.
                std::memcpy(&p, properties + i, sizeof(p));
                // An array size of 0 counts as one element. A 4 by 4 matrix with array size 0
                // takes 16 floats, and 1 by 4 with array size 3 takes 12.
                const size_t count = size_t(p.rows) * p.cols * (p.arraySize ? p.arraySize : 1);
                // A property reaching past the floats sent is left out and the rest are still
                // added. With 20 floats, offset 8 and count 16 would end at 24, so that one is
                // skipped.
                if (p.offset + count > floatCount)
                    continue;
                std::vector<float> copy(count);
                std::memcpy(copy.data(), reinterpret_cast<const char*>(values) + p.offset * sizeof(float), count * sizeof(float));
                block.AddProperty(p, copy.data(), int(count));
            }
            device.SetMaterialProperties(block);
            break;
        }
        case kGfxCmd_CreateGpuProgram:
        {
            // Source, result and output are addresses in the client's memory. The client has to
            // wait for the signal before it reads the results or lets go of any of the three.
            const GfxCmdCreateGpuProgram item = ReadGfxItem<GfxCmdCreateGpuProgram>(stream);
            *item.result = device.CreateGpuProgram(std::string(item.source), *static_cast<CreateGpuProgramOutput*>(item.output));
            // Makes the program and its output visible to the client before the signal wakes it.
            std::atomic_thread_fence(std::memory_order_seq_cst);
            Signal();
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_SetShaders:
        {
            const GfxCmdSetShaders item = ReadGfxItem<GfxCmdSetShaders>(stream);
            GpuProgram* programs[kShaderTypeCount];
            const GpuProgramParameters* params[kShaderTypeCount];
            const uint8_t* buffers[kShaderTypeCount];
            for (int i = 0; i < kShaderTypeCount; ++i)
            {
                programs[i] = item.programs[i];
                params[i] = item.params[i];
                // The parameter buffers lie back to back in shader type order, and a type of size
                // 0 has no bytes there. Sizes 64, 0 and 32 give a pointer to byte 0, null, and a
                // pointer to byte 64. They point into the stream, so nothing may be released
                // before the device call below.
                buffers[i] = item.sizes[i] > 0 ? static_cast<const uint8_t*>(ReadUnaligned(stream, size_t(item.sizes[i]))) : nullptr;
            }
            device.SetShadersThreadable(nullptr, programs, params, buffers);
            break;
        }
        case kGfxCmd_CreateShaderParameters:
        {
            const GfxCmdCreateShaderParameters item = ReadGfxItem<GfxCmdCreateShaderParameters>(stream);
            device.CreateShaderParameters(static_cast<Tessaline::SubProgram*>(item.subProgram), Tessaline::FogMode(item.fogMode));
            // The sub-program is filled in through the client's own pointer, so the client waits
            // here before using it.
            Signal();
            break;
        }
        case kGfxCmd_DestroySubProgram:
            // Goes through the stream so that commands written earlier which use the sub-program
            // are finished first. The client must not touch it once this is written.
            device.DestroySubProgram(ReadGfxRef<Tessaline::SubProgram>(stream));
            break;
        case kGfxCmd_SetConstantBufferInfo:
        {
            const int id = ReadGfxItem<GfxCmdInt>(stream).value;
            const int size = ReadGfxItem<GfxCmdInt>(stream).value;
            device.SetConstantBufferInfo(id, size);
            break;
        }
        case kGfxCmd_DisableLights:
            device.DisableLights(ReadGfxItem<GfxCmdInt>(stream).value);
            break;
        case kGfxCmd_SetLight:
        {
            const int light = ReadGfxItem<GfxCmdInt>(stream).value;
            const GfxVertexLight data = ReadGfxItem<GfxVertexLight>(stream);
            device.SetLight(light, data);
            break;
        }
        case kGfxCmd_SetAmbient:
            device.SetAmbient(ReadGfxItem<GfxCmdVector>(stream).v);
            break;
        case kGfxCmd_EnableFog:
            device.EnableFog(ReadGfxItem<GfxFogParams>(stream));
            break;
        case kGfxCmd_DisableFog:
            device.DisableFog();
            break;
        case kGfxCmd_UploadTexture2D:
        {
            const GfxCmdUploadTexture2D item = ReadGfxItem<GfxCmdUploadTexture2D>(stream);
            // The bytes are either still in the ring or in m_TempBuffer, depending on their size.
            // Both stay put until the release after the upload, and the other texture uploads
            // follow the same order. The cast is there because the device takes a pointer that is
            // not const.
            uint8_t* data = static_cast<uint8_t*>(const_cast<void*>(ReadBufferData(stream, item.srcSize)));
            device.UploadTexture2D(item.texture, TextureDimension(item.dimension), data, item.srcSize, item.width, item.height, item.format, item.mipCount,
                                   item.uploadFlags, item.skipMipLevels, TextureUsageMode(item.usageMode), TextureColorSpace(item.colorSpace));
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_UploadTextureSubData2D:
        {
            const GfxCmdUploadTextureSubData2D item = ReadGfxItem<GfxCmdUploadTextureSubData2D>(stream);
            uint8_t* data = static_cast<uint8_t*>(const_cast<void*>(ReadBufferData(stream, item.srcSize)));
            device.UploadTextureSubData2D(item.texture, data, item.srcSize, item.mipLevel, item.x, item.y, item.width, item.height, item.format,
                                          TextureColorSpace(item.colorSpace));
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_UploadTextureCube:
        {
            const GfxCmdUploadTextureCube item = ReadGfxItem<GfxCmdUploadTextureCube>(stream);
            uint8_t* data = static_cast<uint8_t*>(const_cast<void*>(ReadBufferData(stream, item.srcSize)));
            device.UploadTextureCube(item.texture, data, item.srcSize, item.faceDataSize, item.size, item.format, item.mipCount, item.uploadFlags,
                                     TextureColorSpace(item.colorSpace));
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_UploadTexture3D:
        {
            const GfxCmdUploadTexture3D item = ReadGfxItem<GfxCmdUploadTexture3D>(stream);
            uint8_t* data = static_cast<uint8_t*>(const_cast<void*>(ReadBufferData(stream, item.srcSize)));
            device.UploadTexture3D(item.texture, data, item.srcSize, item.width, item.height, item.depth, item.format, item.mipCount, item.uploadFlags);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_DeleteTexture:
            device.DeleteTexture(ReadGfxItem<TextureID>(stream));
            stream.ReadReleaseData();
            break;
        case kGfxCmd_BeginFrame:
            device.BeginFrame();
            break;
        case kGfxCmd_EndFrame:
            device.EndFrame();
            break;
        case kGfxCmd_PresentFrame:
        {
            const GfxCmdPresentFrame item = ReadGfxItem<GfxCmdPresentFrame>(stream);
            // Bit 0 tells whether a ChannelAssigns follows. It is read at an alignment of 8 and
            // copied into a local; if no bytes come back, the default channels are presented.
            if (item.hasChannels & 1)
            {
                ChannelAssigns channels;
                const void* data = stream.GetReadDataPointer(sizeof(ChannelAssigns), 8);
                if (data != nullptr)
                    std::memcpy(static_cast<void*>(&channels), data, sizeof(ChannelAssigns));
                device.PresentFrame(&channels);
            }
            else
                device.PresentFrame();
            // Uses a semaphore of its own, so that a thread in WaitForEvent and one in
            // WaitForSignal cannot take each other's wake-up. It is signalled after the present,
            // and only when the writer asked for it.
            if (item.signal & 1)
                m_EventSemaphore.Signal();
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_FinishRendering:
            // Followed by the signal, so the waiting thread goes on only after the device call has
            // returned.
            device.FinishRendering();
            Signal();
            break;
        case kGfxCmd_InsertCPUFence:
            // Released before the count goes up, so a thread leaving WaitOnCPUFence finds the ring
            // space already given back. The counter wraps at 32 bits, which the comparison there
            // allows for.
            stream.ReadReleaseData();
            m_CompletedFences.fetch_add(1, std::memory_order_acq_rel);
            break;
        case kGfxCmd_ImmediateVertex:
        {
            const GfxCmdImmediate3 v = ReadGfxItem<GfxCmdImmediate3>(stream);
            device.ImmediateVertex(v.x, v.y, v.z);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_ImmediateNormal:
        {
            const GfxCmdImmediate3 v = ReadGfxItem<GfxCmdImmediate3>(stream);
            device.ImmediateNormal(v.x, v.y, v.z);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_ImmediateColor:
        {
            const GfxCmdImmediate4 v = ReadGfxItem<GfxCmdImmediate4>(stream);
            device.ImmediateColor(v.x, v.y, v.z, v.w);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_ImmediateTexCoordAll:
        {
            const GfxCmdImmediate3 v = ReadGfxItem<GfxCmdImmediate3>(stream);
            device.ImmediateTexCoordAll(v.x, v.y, v.z);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_ImmediateTexCoord:
        {
            const GfxCmdImmediateTexCoord v = ReadGfxItem<GfxCmdImmediateTexCoord>(stream);
            device.ImmediateTexCoord(v.unit, v.x, v.y, v.z);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_ImmediateBegin:
            device.ImmediateBegin(GfxPrimitiveType(ReadGfxItem<GfxCmdInt>(stream).value));
            break;
        case kGfxCmd_ImmediateEnd:
            device.ImmediateEnd();
            stream.ReadReleaseData();
            break;
        case kGfxCmd_SetActiveContext:
            // The context is passed as a bare pointer and must outlive the call; the signal tells
            // the client that the switch has been made.
            device.SetActiveContext(ReadGfxRef<void>(stream));
            Signal();
            break;
        case kGfxCmd_ResetFrameStats:
            device.ResetFrameStats();
            break;
        case kGfxCmd_BeginFrameStats:
            device.GetFrameStats().BeginFrameStats();
            // Starts the wait time anew together with the frame time, so that both cover the same
            // span when the frame statistics end.
            stream.ResetReadWaitTime();
            break;
        case kGfxCmd_EndFrameStats:
            // Only the render thread's busy time counts.
            device.GetFrameStats().EndRenderFrameStats();
            // If 16 ms passed since the begin command and 6 of them went by waiting for data, 10
            // remain. The wait time is kept per stream, so the begin and end commands have to come
            // from the same one.
            device.GetFrameStats().SubtractRenderFrameTime(float(stream.GetReadWaitTime()));
            break;
        case kGfxCmd_SaveDrawStats:
            device.SaveDrawStats();
            break;
        case kGfxCmd_RestoreDrawStats:
            device.RestoreDrawStats();
            break;
        case kGfxCmd_SynchronizeStats:
        {
            // GetLastFrameStats takes the same lock, so it copies either the previous snapshot or
            // this one, never a mixture. Texture usage is added up first so that the copy contains
            // it.
            Mutex::AutoLock lock(m_StatsMutex);
            device.GetFrameStats().AccumulateUsedTextureUsage();
            m_FrameStats = device.GetFrameStats();
            break;
        }
        case kGfxCmd_SetWireframe:
            device.SetWireframe(ReadGfxItem<GfxCmdInt>(stream).value != 0);
            break;
        case kGfxCmd_Quit:
            // The render loop tests the flag after this command returns, so commands written
            // behind it are not run. The flag is set before the signal, so a woken client already
            // sees the worker as ending.
            m_Quit.store(true, std::memory_order_release);
            Signal();
            break;
        case kGfxCmd_DisplayListCall:
        {
            ThreadedDisplayList* list = ReadGfxRef<ThreadedDisplayList>(stream);
            // A call inside a list takes its own reference; the enclosing
            // list holds one for its lifetime. A call from the main stream
            // brings the reference its writer took.
            if (m_CallDepth > 0)
                list->AddRef();
            // Given the calling stream, and done before BeginDisplayList so that the list's
            // commands are in their final form when playback starts. It also comes first when the
            // list is then refused for its depth.
            list->Patch(stream);
            BeginDisplayList(list);
            break;
        }
        case kGfxCmd_DisplayListEnd:
            // Ends the innermost list; the next command is read from the stream that called it,
            // right behind the call.
            ExecuteDisplayListEnd();
            break;
        case kGfxCmd_AcquireThreadOwnership:
            // Sent when the device changes threads. The signal tells the client that this thread
            // now holds it, and the release command below answers in the same way, so that only
            // one side uses the device at a time.
            device.AcquireThreadOwnership();
            SetRealGfxDeviceThreadOwnership();
            Signal();
            break;
        case kGfxCmd_ReleaseThreadOwnership:
            device.ReleaseThreadOwnership();
            Signal();
            break;
        case kGfxCmd_BeginProfileEvent:
            // Only the pointer travels, so the name must stay valid until the render thread gets
            // here.
            device.BeginProfileEvent(ReadGfxRef<const char>(stream));
            break;
        case kGfxCmd_EndProfileEvent:
            device.EndProfileEvent();
            break;
        case kGfxCmd_InsertCustomMarker:
            device.InsertCustomMarker(ReadGfxItem<GfxCmdInt>(stream).value);
            break;
        case kGfxCmd_SetStereoTarget:
            device.SetStereoTarget(StereoscopicEye(ReadGfxItem<GfxCmdInt>(stream).value));
            break;
        default:
            // False means that the code is unknown there too. Its items then stay unread in the
            // stream, as their size cannot be known.
            if (RunResourceCommand(code, stream))
                break;
            ErrorString(Format("Gfx command not handled: %d (Last command: %d)", code, gLastCommand.load(std::memory_order_relaxed)).c_str());
            break;
    }
    // Stored after the switch, so while a command runs this still holds the one before it. The
    // message above relies on that to name what came ahead of an unknown code.
    gLastCommand.store(code, std::memory_order_relaxed);
    // A finished command's bytes go back to the writer, so a ring of state
    // commands alone never waits for a command that releases.
    if (&stream == m_CommandQueue && stream.GetMode() == ThreadedStreamBuffer::kModeThreaded)
        stream.ReadReleaseData();
}
