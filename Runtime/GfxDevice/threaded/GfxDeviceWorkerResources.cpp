// The render thread's side of surfaces, read-backs, sparse textures, GPU
// programs, skinning, batching and timer queries.
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSkinning.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxResourceCommandItems.h"
#include "Runtime/GfxDevice/threaded/ThreadedTimerQuery.h"
#include "Runtime/GfxDevice/threaded/ThreadedVBO.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/JobScheduler.h"

#include <algorithm>

namespace
{
// Turns a client surface record into a handle on the real surface. A null record gives a null
// handle, and so does a record whose internalHandle is still null. The callers decide what that
// means: kGfxCmd_DiscardContents skips the call, while kGfxCmd_SetRenderTargets puts the back
// buffer in its place.
RenderSurfaceHandle Real(const void* record)
{
    return RenderSurfaceHandle(record ? static_cast<const ClientDeviceRenderSurface*>(record)->internalHandle : nullptr);
}

// The vertex buffer counterpart of Real. It reads the record when the command runs, so it gives
// the buffer the record holds at that point in the stream. The result can be null, and the
// skinning and static batching cases test for that.
VBO* RealVBO(const void* record)
{
    return record ? static_cast<const ClientVBORecord*>(record)->vbo : nullptr;
}

Matrix4x4f ToMatrix(const float m[16])
{
    Matrix4x4f matrix;
    // The size is taken from the destination member because m is really a pointer here: sizeof(m)
    // would be the size of a pointer, not of the 16 floats.
    std::memcpy(matrix.m_Data, m, sizeof(matrix.m_Data));
    return matrix;
}

// Has the signature SubmitJob takes, and is also called directly when no job can be queued, so
// both routes deform the mesh with the same code. The info must stay alive until the job's group
// has been waited for.
void* SkinJob(void* info)
{
    DeformSkinnedMesh(*static_cast<SkinMeshInfo*>(info));
    return nullptr;
}
}

// Closes the current skinning batch. It can be called with no batch open: the group is then -1 and
// both lists are empty, so nothing happens. kGfxCmd_BeginSkinning relies on this.
void GfxDeviceWorker::EndWorkerSkinning()
{
    JobScheduler* scheduler = GetJobScheduler();
    // The wait has to come first. Jobs read their SkinMeshInfo from m_ActiveSkins and write into
    // mapped vertex memory, so releasing, clearing or unmapping earlier would pull that memory
    // from under a running job. Group 0 counts as a real group; only negative values mean none.
    if (m_SkinJobGroup >= 0 && scheduler != nullptr)
        scheduler->WaitForGroup(m_SkinJobGroup);
    m_SkinJobGroup = -1;
    for (const SkinMeshInfo& info : m_ActiveSkins)
        info.Release();
    m_ActiveSkins.clear();
    // Holds just the buffers whose mapping succeeded, so each unmap here pairs with a
    // MapVertexStream on stream 0 in kGfxCmd_SkinMesh.
    for (VBO* vbo : m_MappedSkinVBOs)
        vbo->UnmapVertexStream(0);
    m_MappedSkinVBOs.clear();
}

// Resolves queued timer queries from the front, in the order they were measured. With until null
// it takes what is ready and stops at the first query that is not: if the first two of three are
// ready, two are resolved and the third stays queued. With until set it goes on until that record
// is no longer pending or the queue is empty.
void GfxDeviceWorker::PollTimerQueries(uint32_t flags, ClientDeviceTimerQuery* until)
{
    while (!m_PendingTimerQueries.empty())
    {
        // Tested before each query, so queries measured after the awaited one are left for a later
        // poll.
        if (until != nullptr && !until->IsPending())
            return;
        ClientDeviceTimerQuery* front = m_PendingTimerQueries.front();
        const uint64_t value = front->query->GetElapsed(flags);
        if (value == GfxTimerQuery::kNotReady)
        {
            // Without a record to wait for, an unready query ends the poll. With one, the same
            // front query is asked again at once, since later results are not taken ahead of it.
            if (until == nullptr)
                return;
            continue;
        }
        // front is a copy of the pointer, so it can still be used after the pop, and the queue has
        // already let go of the record when it is resolved.
        m_PendingTimerQueries.pop_front();
        front->Resolve(value);
    }
}

// Runs one command whose code has already been read from the stream. Returns true when the code
// was handled here or by one of the two handlers in the default case. Each case must read its
// items with the types and order in which they were written, even values it ends up not using, or
// the next command would be read from the wrong position.
bool GfxDeviceWorker::RunResourceCommand(int code, ThreadedStreamBuffer& stream)
{
    GfxThreadableDevice& device = *m_Device;
    switch (code)
    {
        case kGfxCmd_CreateRenderColorSurface:
        {
            ClientDeviceRenderSurface* record = ReadGfxRef<ClientDeviceRenderSurface>(stream);
            const GfxCmdCreateColorSurface c = ReadGfxItem<GfxCmdCreateColorSurface>(stream);
            // The real handle is stored in the client's record, where Real finds it for later
            // commands. Commands that use the surface must therefore come after this one in the
            // stream.
            record->internalHandle = device.CreateRenderColorSurface(c.texture, c.width, c.height, c.samples, c.depth, TextureDimension(c.dimension),
                                                                     RenderTextureFormat(c.format), c.flags).object;
            return true;
        }
        case kGfxCmd_CreateRenderDepthSurface:
        {
            ClientDeviceRenderSurface* record = ReadGfxRef<ClientDeviceRenderSurface>(stream);
            const GfxCmdCreateDepthSurface c = ReadGfxItem<GfxCmdCreateDepthSurface>(stream);
            record->internalHandle = device.CreateRenderDepthSurface(c.texture, c.width, c.height, c.samples, TextureDimension(c.dimension),
                                                                     DepthBufferFormat(c.depthFormat), c.flags).object;
            return true;
        }
        case kGfxCmd_DestroyRenderSurface:
        {
            ClientDeviceRenderSurface* record = ReadGfxRef<ClientDeviceRenderSurface>(stream);
            RenderSurfaceHandle real(record->internalHandle);
            if (real.IsValid())
                device.DestroyRenderSurface(real);
            // The record itself ends here, whether or not a real surface was ever created for it.
            // No later command may carry its pointer, because Real would read freed memory.
            delete record;
            return true;
        }
        case kGfxCmd_DiscardContents:
        {
            RenderSurfaceHandle real = Real(ReadGfxRef<void>(stream));
            if (real.IsValid())
                device.DiscardContents(real);
            return true;
        }
        case kGfxCmd_SetRenderTargets:
        case kGfxCmd_SetRenderTargetsWithFlags:
        {
            const GfxCmdSetRenderTargets item = ReadGfxItem<GfxCmdSetRenderTargets>(stream);
            // The extra flags item is in the stream only for the WithFlags code. Reading it for
            // the plain code would consume the start of the next command.
            const uint32_t flags = code == kGfxCmd_SetRenderTargetsWithFlags ? ReadGfxItem<GfxCmdUInt>(stream).value : 0;
            // The clamp keeps the loop inside the fixed colors array. A count of -1 becomes 0, so
            // no color is set up and only the depth surface is looked up.
            const int count = std::clamp<int>(item.count, 0, kMaxSupportedRenderTargets);
            RenderSurfaceHandle colors[kMaxSupportedRenderTargets];
            for (int i = 0; i < count; ++i)
            {
                colors[i] = Real(item.colors[i]);
                // An invalid handle stands for the back buffer, for each color slot separately and
                // for depth below. A null record in slot 1 leaves slot 0 on its own surface.
                if (!colors[i].IsValid())
                    colors[i] = device.GetBackBufferColorSurface();
            }
            RenderSurfaceHandle depth = Real(item.depth);
            if (!depth.IsValid())
                depth = device.GetBackBufferDepthSurface();
            device.SetRenderTargets(count, colors, depth, item.mipLevel, CubemapFace(item.face), flags);
            return true;
        }
        case kGfxCmd_ResolveColorSurface:
        {
            // Source and destination are read in separate statements because C++ does not fix the
            // order in which call arguments are evaluated. Reading both inside the call could swap
            // them.
            RenderSurfaceHandle source = Real(ReadGfxRef<void>(stream));
            RenderSurfaceHandle dest = Real(ReadGfxRef<void>(stream));
            device.ResolveColorSurface(source, dest);
            return true;
        }
        case kGfxCmd_ResolveDepthIntoTexture:
        {
            const GfxCmdRefPair item = ReadGfxItem<GfxCmdRefPair>(stream);
            device.ResolveDepthIntoTexture(Real(item.first), Real(item.second));
            return true;
        }
        case kGfxCmd_SetSurfaceFlags:
        {
            const GfxCmdSurfaceFlags item = ReadGfxItem<GfxCmdSurfaceFlags>(stream);
            device.SetSurfaceFlags(Real(item.surface), item.flags, item.keepFlags);
            return true;
        }
        case kGfxCmd_GrabIntoRenderTexture:
        {
            const GfxCmdGrab item = ReadGfxItem<GfxCmdGrab>(stream);
            device.GrabIntoRenderTexture(Real(item.color), Real(item.depth), item.x, item.y, item.width, item.height);
            return true;
        }
        case kGfxCmd_CreateSparseTexture:
        {
            const GfxCmdCreateSparseTexture item = ReadGfxItem<GfxCmdCreateSparseTexture>(stream);
            *static_cast<GfxSparseTileSize*>(item.result) =
                device.CreateSparseTexture(item.texture, item.width, item.height, int(item.format), item.mipCount, TextureColorSpace(item.colorSpace));
            // The tile size is written through the client's pointer before Signal, so a thread
            // that wakes on the signal finds the result in place.
            stream.ReadReleaseData();
            Signal();
            return true;
        }
        case kGfxCmd_UploadSparseTextureTile:
        {
            const GfxCmdUploadSparseTile item = ReadGfxItem<GfxCmdUploadSparseTile>(stream);
            // Payload bytes follow the item only when srcSize is above 0. With a srcSize of 0
            // nothing more is read, and the device gets a null pointer with size 0.
            const uint8_t* data = item.srcSize > 0 ? static_cast<const uint8_t*>(ReadBufferData(stream, item.srcSize)) : nullptr;
            device.UploadSparseTextureTile(item.texture, item.tileX, item.tileY, item.mip, data, data ? item.srcSize : 0, item.srcPitch);
            // Comes after the upload because data was obtained from the stream and must stay
            // readable until the device call returns.
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_CaptureScreenshot:
        {
            // Both the pixels and the success flag go through pointers carried in the item, so
            // that memory must stay valid until Signal.
            const GfxCmdCaptureScreenshot item = ReadGfxItem<GfxCmdCaptureScreenshot>(stream);
            *item.result = device.CaptureScreenshot(item.left, item.bottom, item.width, item.height, item.pixels);
            stream.ReadReleaseData();
            Signal();
            return true;
        }
        case kGfxCmd_ReadbackImage:
        {
            const GfxCmdReadbackImage item = ReadGfxItem<GfxCmdReadbackImage>(stream);
            *item.result = device.ReadbackImage(*item.image, item.left, item.bottom, item.width, item.height, item.destX, item.destY);
            // Sent whether the read-back succeeded or not; the outcome is in *item.result, which
            // is stored first.
            Signal();
            return true;
        }
        case kGfxCmd_DestroyGpuProgram:
            device.DestroyGpuProgram(ReadGfxRef<const GpuProgram>(stream));
            return true;
        case kGfxCmd_BeginSkinning:
        {
            const int count = ReadGfxItem<GfxCmdInt>(stream).value;
            // Finishes any batch still open before a new group replaces m_SkinJobGroup; otherwise
            // the old group number would be lost and its jobs never waited for.
            EndWorkerSkinning();
            JobScheduler* scheduler = GetJobScheduler();
            // With no scheduler, or a count of 0 or less, the group stays -1 and kGfxCmd_SkinMesh
            // does its work directly on this thread.
            m_SkinJobGroup = scheduler != nullptr && count > 0 ? scheduler->BeginGroup(count) : -1;
            return true;
        }
        case kGfxCmd_SkinMesh:
        {
            const GfxCmdSkinMesh item = ReadGfxItem<GfxCmdSkinMesh>(stream);
            VBO* vbo = RealVBO(ReadGfxRef<void>(stream));
            stream.ReadReleaseData();
            // Stored before the mapping is tried, so EndWorkerSkinning releases the info even when
            // this mesh is not skinned. The job is given the address of this stored entry, not of
            // the local item.
            m_ActiveSkins.push_back(item.info);
            SkinMeshInfo& info = m_ActiveSkins.back();
            VertexStreamData mapped;
            if (vbo == nullptr || !vbo->MapVertexStream(mapped, 0))
                return true;
            // The destination is known only now, once the buffer is mapped, and must be set before
            // the job is submitted because the job may start at once.
            info.dstVertices = mapped.buffer;
            m_MappedSkinVBOs.push_back(vbo);
            JobScheduler* scheduler = GetJobScheduler();
            // Any failure to queue, including SubmitJob returning false, falls back to skinning
            // right here, so a mapped buffer still gets its vertices.
            if (m_SkinJobGroup < 0 || scheduler == nullptr || !scheduler->SubmitJob(m_SkinJobGroup, SkinJob, &info, nullptr))
                SkinJob(&info);
            return true;
        }
        case kGfxCmd_EndSkinning:
            EndWorkerSkinning();
            return true;
        case kGfxCmd_BeginStaticBatching:
        {
            const GfxCmdBeginStaticBatching item = ReadGfxItem<GfxCmdBeginStaticBatching>(stream);
            device.BeginStaticBatching(item.channels, GfxPrimitiveType(item.topology));
            return true;
        }
        case kGfxCmd_StaticBatchMesh:
        {
            const GfxCmdStaticBatchMesh item = ReadGfxItem<GfxCmdStaticBatchMesh>(stream);
            device.StaticBatchMesh(item.firstVertex, item.vertexCount, item.indices, item.firstIndexByte, item.indexCount);
            return true;
        }
        case kGfxCmd_EndStaticBatching:
        {
            const GfxCmdEndStaticBatching item = ReadGfxItem<GfxCmdEndStaticBatching>(stream);
            // The matrix and channel data are used only when the record has a real buffer;
            // otherwise the command is consumed without a device call.
            if (VBO* vbo = RealVBO(item.vbo))
                device.EndStaticBatching(*vbo, ToMatrix(item.matrix), item.transformType, item.sourceChannels);
            return true;
        }
        case kGfxCmd_BeginDynamicBatching:
        {
            const GfxCmdBeginDynamicBatching item = ReadGfxItem<GfxCmdBeginDynamicBatching>(stream);
            device.BeginDynamicBatching(item.channels, item.channelsInVBO, item.maxVertices, item.maxIndices, GfxPrimitiveType(item.topology));
            return true;
        }
        case kGfxCmd_DynamicBatchMesh:
        {
            const GfxCmdDynamicBatchMesh item = ReadGfxItem<GfxCmdDynamicBatchMesh>(stream);
            device.DynamicBatchMesh(ToMatrix(item.matrix), item.vertices, item.firstVertex, item.vertexCount, item.indices, item.firstIndexByte,
                                    item.indexCount);
            return true;
        }
        case kGfxCmd_DynamicBatchSprite:
        {
            const GfxCmdDynamicBatchSprite item = ReadGfxItem<GfxCmdDynamicBatchSprite>(stream);
            const Matrix4x4f matrix = ToMatrix(item.matrix);
            // A null matrix pointer tells the device that the sprite came without one. The pointer
            // refers to a local, so it is good only for the length of this call.
            device.DynamicBatchSprite(item.hasMatrix ? &matrix : nullptr, static_cast<const SpriteVertex*>(item.vertices), item.vertexCount, item.indices,
                                      item.indexCount, item.color);
            return true;
        }
        case kGfxCmd_EndDynamicBatching:
            device.EndDynamicBatching(ReadGfxItem<GfxCmdInt>(stream).value);
            return true;
        case kGfxCmd_AddBatchingStats:
        {
            const GfxCmdBatchingStats item = ReadGfxItem<GfxCmdBatchingStats>(stream);
            device.AddBatchingStats(item.tris, item.verts, item.calls);
            return true;
        }
        case kGfxCmd_DeleteGPUSkinningInfo:
            device.DeleteGPUSkinningInfo(ReadGfxRef<GPUSkinningInfo>(stream));
            return true;
        case kGfxCmd_SkinOnGPU:
        {
            GPUSkinningInfo* info = ReadGfxRef<GPUSkinningInfo>(stream);
            const bool last = ReadGfxItem<GfxCmdInt>(stream).value != 0;
            device.SkinOnGPU(info, last);
            return true;
        }
        case kGfxCmd_UpdateSkinSourceData:
        {
            // Four separate reads keep the stream order: info, vertices, influences, then the
            // dirty flag sent as an int.
            GPUSkinningInfo* info = ReadGfxRef<GPUSkinningInfo>(stream);
            const void* vertices = ReadGfxRef<const void>(stream);
            const BoneInfluence* influences = ReadGfxRef<const BoneInfluence>(stream);
            const bool dirty = ReadGfxItem<GfxCmdInt>(stream).value != 0;
            device.UpdateSkinSourceData(info, vertices, influences, dirty);
            return true;
        }
        case kGfxCmd_UpdateSkinBonePoses:
        {
            GPUSkinningInfo* info = ReadGfxRef<GPUSkinningInfo>(stream);
            // A negative count becomes 0. Without that, -1 cast to size_t would ask the vector for
            // an enormous number of matrices.
            const int count = std::max(0, ReadGfxItem<GfxCmdInt>(stream).value);
            std::vector<Matrix4x4f> poses(static_cast<size_t>(count));
            // Each pose is its own item in the stream, so count must match the number written. The
            // poses are gathered into one array that lives until the device call returns.
            for (int i = 0; i < count; ++i)
                poses[size_t(i)] = ToMatrix(ReadGfxItem<GfxCmdMatrices>(stream).m);
            device.UpdateSkinBonePoses(info, count, poses.data());
            return true;
        }
        case kGfxCmd_ProfileControl:
        {
            const int control = ReadGfxItem<GfxCmdProfileControl>(stream).control;
            const unsigned value = ReadGfxItem<GfxCmdUInt>(stream).value;
            device.ProfileControl(GfxProfileControl(control), value);
            return true;
        }
        case kGfxCmd_BeginTimerQueries:
            device.BeginTimerQueries();
            // Collects whatever earlier results are ready, without waiting for the rest.
            PollTimerQueries(0, nullptr);
            return true;
        case kGfxCmd_EndTimerQueries:
            device.EndTimerQueries();
            return true;
        // The stream carries the address of a query pointer, which is filled in here. It may hold
        // null if the device gives no query, and the delete and measure cases check for that.
        case kGfxCmd_CreateTimerQuery:
            *ReadGfxRef<GfxTimerQuery*>(stream) = device.CreateTimerQuery();
            return true;
        case kGfxCmd_DeleteTimerQuery:
        {
            // A query deleted while measured leaves the queue with it.
            ClientDeviceTimerQuery* record = ReadGfxRef<ClientDeviceTimerQuery>(stream);
            // remove and erase take out every entry for this record, which may be queued more than
            // once if it was measured again before resolving. A leftover entry would make
            // PollTimerQueries use the record after it is freed below.
            m_PendingTimerQueries.erase(std::remove(m_PendingTimerQueries.begin(), m_PendingTimerQueries.end(), record), m_PendingTimerQueries.end());
            if (record->query != nullptr)
                device.DeleteTimerQuery(record->query);
            TOVIX_DELETE(record, kMemGfxThread);
            return true;
        }
        case kGfxCmd_TimerQueryMeasure:
        {
            ClientDeviceTimerQuery* record = ReadGfxRef<ClientDeviceTimerQuery>(stream);
            if (record->query == nullptr)
            {
                // Nothing will resolve it: the last answer stands.
                record->pending.fetch_sub(1, std::memory_order_acq_rel);
                return true;
            }
            record->query->Measure();
            // Queued after Measure, at the back, which keeps the queue in measuring order as
            // PollTimerQueries expects.
            m_PendingTimerQueries.push_back(record);
            return true;
        }
        case kGfxCmd_TimerQueryGetElapsed:
        {
            ClientDeviceTimerQuery* record = ReadGfxRef<ClientDeviceTimerQuery>(stream);
            const uint32_t flags = ReadGfxItem<GfxCmdUInt>(stream).value;
            if (record->IsPending())
                PollTimerQueries((flags & GfxTimerQuery::kWaitForResult) ? 3 : 0, record);
            // Outside the pending test on purpose: a client that asked to wait is signalled even
            // when the result was already there, and would otherwise wait for a signal that never
            // comes.
            if (flags & GfxTimerQuery::kWaitClientThread)
                Signal();
            return true;
        }
        default:
            // The compute handler is tried only if the vertex buffer handler returns false. False
            // from both tells the caller that none of the three knew the code.
            return RunVertexBufferCommand(code, stream) || RunComputeCommand(code, stream);
    }
}
