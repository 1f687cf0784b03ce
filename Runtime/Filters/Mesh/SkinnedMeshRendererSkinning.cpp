// The skinning road of the skinned mesh renderer: preparing requests, the
// per-frame batch, drawing and baking.
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshSkinning.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSkinning.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/GraphicsTypes/SkinMeshInfo.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Misc/MiscCore/PlayerSettings.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>
#include <vector>

namespace
{
// Turns a renderer's bones and blend-shape weights into a skinning request, has the vertices
// written by the processor or the graphics device, and draws or bakes the result. The frame batch,
// draw-time skinning and baking share one preparation step and steer it with flags. The batch
// prepares its renderers, waits for the animator's matrix jobs, then skins between BeginSkinning
// and EndSkinning. Cloth-driven renderers are skinned into m_SkinnedVertices, which
// UploadSkinnedClothes later copies into the vertex buffer. m_SourceMeshDirty links the stages:
// while it is set, buffers and device source data are refreshed from the mesh.
ProfilerInformation gSkinningUpdate("MeshSkinning.Update", kProfilerRender);
ProfilerInformation gSkinningPrepare("MeshSkinning.Prepare", kProfilerRender);
ProfilerInformation gSkinningWait("MeshSkinning.WaitForSkinThreads", kProfilerRender);
ProfilerInformation gSkinningRender("MeshSkinning.Render", kProfilerRender);
ProfilerInformation gSkinningImmediate("MeshSkinning.UpdateImmediate", kProfilerRender);
ProfilerInformation gSkinningOnGPU("MeshSkinning.SkinOnGPU", kProfilerRender);

// Position, normal and tangent: the channels a skinned stream may hold.
constexpr uint32_t kSkinnedStreamChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);

bool IsClothDriven(const SkinnedMeshRenderer& renderer)
{
    // While the world is not playing no renderer counts as cloth driven, so one with a cloth is
    // then skinned by the non-cloth batch.
    return renderer.GetCloth() != nullptr && IsWorldPlaying();
}

// The channel is skinned only where the request writes (inside stream 0) and
// when it holds the floats the skinning reads.
bool ChannelInFirstStream(const VertexData& data, ShaderChannel channel, int& offset)
{
    const ChannelInfo& info = data.m_Channels[channel];
    const int dimension = channel == kShaderChannelTangent ? 4 : 3;
    if (!info.IsValid() || info.stream != 0 || info.format != kChannelFormatFloat || info.dimension != dimension)
        return false;
    offset = info.offset;
    return true;
}
} // namespace

bool SkinnedMeshRenderer::IsUnweighted() const
{
    return m_CachedMesh != nullptr && m_CachedMesh->GetBoneWeights().empty();
}

bool SkinnedMeshRenderer::DoesQualifyForMemExport() const
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    // A cloth reads the skinned vertices from memory, so its renderer stays on the processor.
    return m_Cloth == nullptr && m_GPUSkinningInfo != nullptr && settings != nullptr && settings->gpuSkinning;
}

// False means there is nothing to deform. True does not promise a buffer: a bake with none leaves
// m_VBO null.
bool SkinnedMeshRenderer::PrepareVBO(bool skin, bool blendShapes, bool onDevice, int flags)
{
    const bool bake = (flags & kPrepareBake) != 0;
    if (!skin && !blendShapes)
        return false;
    GfxDevice& device = GetGfxDevice();
    bool justCreated = false;
    if (blendShapes)
    {
        if (m_VBO == nullptr && !bake)
        {
            m_VBO = device.CreateVBO();
            m_VBO->SetVertexStreamMode(0, VBO::kStreamModeDynamic);
            m_VBO->SetIndicesDynamic(false);
            justCreated = true;
        }
    }
    else
    {
        // A processor-written buffer where the device wants stream output, or the reverse.
        if (m_VBO != nullptr && (m_VBO->GetVertexStreamMode(0) != VBO::kStreamModeNoAccess) == onDevice)
        {
            // Draw-time skinning prepares without kPrepareAllowDevice, so it also lands here when
            // the batch had made a stream-output buffer.
            device.DeleteVBO(m_VBO);
            m_VBO = nullptr;
        }
        if (m_VBO == nullptr && !bake)
        {
            m_VBO = device.CreateVBO();
            if (onDevice)
            {
                m_VBO->UseAsStreamOutput();
                // The dirty flag is left alone here: PrepareSkinGPU reads it afterwards to decide
                // whether the device needs the source stream again.
                m_CachedMesh->CopyToVBO(m_ChannelsInVBO, *m_VBO);
                return true;
            }
            m_VBO->SetVertexStreamMode(0, VBO::kStreamModeDynamic);
            m_VBO->SetIndicesDynamic(false);
            justCreated = true;
        }
    }
    if (onDevice)
    {
        if (!bake && m_SourceMeshDirty && m_VBO != nullptr)
            m_CachedMesh->CopyToVBO(m_ChannelsInVBO, *m_VBO);
        return true;
    }
    if (m_VBO != nullptr && (justCreated || (!bake && (m_SourceMeshDirty || m_VBO->IsVertexBufferLost()))))
    {
        // Cloth buffers are mapped on the main thread.
        m_VBO->SetMappedFromRenderThread(m_Cloth == nullptr);
        m_CachedMesh->CopyToVBO(m_ChannelsInVBO, *m_VBO);
        m_SourceMeshDirty = false;
    }
    return true;
}

// Checks the mesh, readies the buffer and fills the request; false means the renderer is not
// skinned in this pass. With a null task the bone matrices are finished on return. With a task
// whose pose comes back set they are not, and info.boneMatrices must not be read until that task
// has run.
bool SkinnedMeshRenderer::PrepareSkinCommon(uint32_t requestedChannels, int flags, SkinMeshInfo& info, CalculateSkinMatricesTask* task)
{
    m_SkinBeforeDraw = false;
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return false;
    const int boneCount = int(mesh->GetBindposes().size());
    const int validCount = GetValidBlendShapeWeightCount();
    // A mesh with shapes but no vertex weights goes on even when no shape weight is valid, since
    // its buffer still has to be filled. With vertex weights, shapes count only if a shape weight
    // is valid: 3 shapes and 0 valid weights give plain bone skinning, which may then run on the
    // device.
    bool skin = false, blendShapes = m_CachedBlendShapeCount != 0;
    if (boneCount > 0)
    {
        // Indices are signed: both ends are checked before any kernel reads a matrix.
        if (mesh->GetMaxBoneIndex() >= boneCount || mesh->GetMinBoneIndex() < 0)
        {
            ErrorStringObject("Bone influences do not match bones.", GetInstanceID());
            return false;
        }
        if (!mesh->GetBoneWeights().empty())
        {
            skin = true;
            blendShapes = validCount > 0;
        }
    }

    const VertexData& vertexData = mesh->GetVertexData();
    const StreamInfo& stream = vertexData.m_Streams[0];
    int positionOffset = -1;
    // The position has to open stream 0, because the request carries offsets for normals and
    // tangents but none for positions.
    if (vertexData.m_Data == nullptr || stream.stride == 0 || !ChannelInFirstStream(vertexData, kShaderChannelVertex, positionOffset) ||
        positionOffset != 0)
        return false;
    if (stream.stride > MeshSkinning::kMaxSkinStride)
    {
        ErrorStringObject(Format("Skinned mesh stream stride %d is larger than %d bytes; the mesh is not skinned.", int(stream.stride),
                                 MeshSkinning::kMaxSkinStride)
                              .c_str(),
                          GetInstanceID());
        return false;
    }

    // The device takes bones only. Blend shapes, or a caller that leaves out the flag as baking
    // and draw-time skinning do, put the work on the processor.
    const bool onDevice = DoesQualifyForMemExport() && (flags & kPrepareAllowDevice) != 0 && skin && !blendShapes;
    // The channels are settled before PrepareVBO, which copies the set held in m_ChannelsInVBO
    // into the buffer.
    mesh->InitVertexBufferData(requestedChannels);
    m_ChannelsInVBO = mesh->GetAvailableChannels();
    if (!PrepareVBO(skin, blendShapes, onDevice, flags))
        return false;

    // The counts come before Allocate, which takes its sizes from them. From there on each failing
    // exit has to release info.
    info.boneCount = skin ? boneCount : 0;
    info.blendShapeCount = validCount;
    info.vertexCount = int(mesh->GetVertexCount());
    info.skinOnDevice = onDevice;
    info.Allocate();

    if (skin)
    {
        info.bonesPerVertex = GetBonesPerVertexCount();
        info.influences = mesh->GetSkinInfluence(info.bonesPerVertex);
        const Transform& root = GetActualRootBone();
        Matrix4x4f rootMatrix;
        // Only the root's position is taken out, so the vertices keep their world orientation:
        // with the root at (5, 0, 0), a vertex at world (6, 0, 0) becomes (1, 0, 0) however the
        // root is turned.
        if (flags & kPrepareRootTranslationOnly)
            rootMatrix.SetTranslate(-root.GetPosition());
        else
            rootMatrix = root.GetWorldToLocalMatrixNoScale();

        bool matricesDone = false;
        if (task != nullptr && m_Bones.empty() && boneCount > 0)
        {
            if (m_CachedSkeletonIndices.empty())
                CreateCachedAnimatorBinding();
            IAnimation* animation = GetAnimationInterface();
            // The job looks up one skeleton index per bind pose, so a shorter list refuses the
            // renderer rather than being read past its end.
            if (m_CachedSkeletonIndices.size() < size_t(boneCount) || m_CachedAnimator == nullptr || animation == nullptr)
            {
                info.Release();
                return false;
            }
            if (const void* pose = animation->GetGlobalSpaceSkeletonPose(*m_CachedAnimator))
            {
                // The task holds pointers into this renderer, the mesh and the request, so all
                // three must stay alive and unchanged in size until the job is done.
                task->pose = pose;
                task->skeletonIndices = m_CachedSkeletonIndices.data();
                task->rootMatrix = rootMatrix;
                task->boneCount = boneCount;
                task->bindPoses = mesh->GetBindposes().data();
                task->outputMatrices = info.boneMatrices;
                matricesDone = true;
            }
        }
        // Reached with listed bones, with no task, or when the animator has no pose to offer.
        if (!matricesDone && !CalculateSkinningMatrices(rootMatrix, info.boneMatrices, boneCount))
        {
            info.Release();
            return false;
        }
    }
    else
    {
        info.boneMatrices = nullptr;
        info.influences = nullptr;
    }

    if (blendShapes && validCount > 0)
    {
        std::memcpy(info.blendShapeWeights, m_BlendShapeWeights.data(), size_t(validCount) * sizeof(float));
        info.blendShapes = &mesh->GetBlendShapeData();
    }

    info.srcVertices = vertexData.m_Data + stream.offset;
    info.srcStride = info.dstStride = stream.stride;
    // Further channels in the stream are reported, but the preparation carries on.
    if (stream.channelMask & ~kSkinnedStreamChannels)
        ErrorString(Format("Skinned mesh stream should contain only positions, normals and tangents. channelMask was %x", stream.channelMask).c_str());

    // Offsets and a destination in memory serve processor skinning only; the device writes to the
    // stream-output buffer.
    if (onDevice)
        return true;
    info.skinNormals = ChannelInFirstStream(vertexData, kShaderChannelNormal, info.normalOffset);
    info.skinTangents = ChannelInFirstStream(vertexData, kShaderChannelTangent, info.tangentOffset);
    if (flags & kPrepareToSkinnedVertices)
    {
        // The resize can move the array, so pointers given to a cloth earlier are good only until
        // the next preparation. 100 vertices with a stride of 40 take 4000 bytes.
        m_SkinnedVertices.resize(size_t(info.vertexCount) * size_t(info.dstStride));
        info.dstVertices = m_SkinnedVertices.data();
    }
    return true;
}

bool SkinnedMeshRenderer::PrepareSkinGPU(uint32_t requestedChannels, int flags, SkinMeshInfo& info, CalculateSkinMatricesTask* task)
{
    if (!PrepareSkinCommon(requestedChannels, flags, info, task))
        return false;
    if (!info.skinOnDevice)
        return true;
    // The device-side skinning object is the device's own; it is handed the
    // source stream once per mesh change.
    if (m_SourceMeshDirty)
        GetGfxDevice().UpdateSkinSourceData(m_GPUSkinningInfo, info.srcVertices,
                                            static_cast<const BoneInfluence*>(m_CachedMesh->GetSkinInfluence(info.bonesPerVertex)), true);
    info.deviceSkin = m_GPUSkinningInfo;
    // Cleared last, since PrepareVBO and the upload above both test it. For processor skinning
    // PrepareVBO has already cleared it after its copy.
    m_SourceMeshDirty = false;
    return true;
}

// Takes a prepared request whose bone matrices are finished, between BeginSkinning and
// EndSkinning. lastOnDevice matters only to the device path, fence only to the processor path.
bool SkinnedMeshRenderer::SkinMesh(SkinMeshInfo& info, bool lastOnDevice, uint32_t fence, int flags)
{
    GfxDevice& device = GetGfxDevice();
    if (info.skinOnDevice)
    {
        // The poses are handed over before Release gives up the array they are read from.
        device.UpdateSkinBonePoses(m_GPUSkinningInfo, info.boneCount, info.boneMatrices);
        info.Release();
        ProfilerScope sample(gSkinningOnGPU, this);
        device.SkinOnGPU(m_GPUSkinningInfo, lastOnDevice);
        return true;
    }
    // Skinning reads the mesh's own vertex data through srcVertices, so the mesh is marked with
    // the fence that the caller inserts after EndSkinning.
    m_CachedMesh->SetCurrentCPUFence(fence);
    // Without a buffer the output goes to info.dstVertices, which the preparation pointed at
    // m_SkinnedVertices.
    return device.SkinMesh(info, (flags & kPrepareToSkinnedVertices) ? nullptr : m_VBO);
}

// Renderers that fail preparation drop out for this pass. The rest are skinned in order of entry,
// and prepared receives exactly those, ready to be passed to UploadSkinnedClothes in the cloth
// case.
void SkinnedMeshRenderer::UpdateAllSkinnedMeshes(UpdateType type, std::vector<SkinnedMeshRenderer*>* prepared)
{
    ProfilerScope sample(gSkinningUpdate, nullptr);
    const bool cloth = type == kUpdateCloth;
    const int flags = cloth ? (kPrepareToSkinnedVertices | (IsWorldPlaying() ? kPrepareRootTranslationOnly : 0)) : kPrepareAllowDevice;

    const size_t n = GetActiveSkinnedMeshes().size_slow();
    std::vector<SkinnedMeshRenderer*> renderers;
    std::vector<SkinMeshInfo> infos;
    std::vector<CalculateSkinMatricesTask> tasks;
    renderers.reserve(n);
    infos.reserve(n);
    tasks.resize(n + 1);
    size_t taskCount = 0;
    int lastOnDevice = -1;
    {
        ProfilerScope prepare(gSkinningPrepare, nullptr);
        List<SkinnedMeshRenderer>& queue = GetActiveSkinnedMeshes();
        // Entries enter at the front: walking from the back keeps order of entry.
        for (ListNode<SkinnedMeshRenderer>* node = queue.end()->GetPrev(); node != queue.end();)
        {
            SkinnedMeshRenderer* renderer = node->GetData();
            node = node->GetPrev();
            if (IsClothDriven(*renderer) != cloth)
                continue;
            SkinMeshInfo info;
            // A slot is used up only when a pose was set; otherwise the next renderer takes it
            // over. If the second of three renderers has its own bone list and the others use
            // animator poses, tasks 0 and 1 belong to the first and the third.
            CalculateSkinMatricesTask& task = tasks[taskCount];
            task.pose = nullptr;
            if (!renderer->PrepareSkinGPU(renderer->m_ChannelsInVBO, flags, info, &task))
                continue;
            if (task.pose != nullptr)
                ++taskCount;
            // Read before push_back, so the size is this renderer's own index: processor, device,
            // processor ends with 1.
            if (info.skinOnDevice)
                lastOnDevice = int(infos.size());
            renderers.push_back(renderer);
            infos.push_back(info);
        }
    }

    IAnimation* animation = GetAnimationInterface();
    IAnimation::CalculateSkinMatricesFunc matrices = animation != nullptr ? animation->GetCalculateAnimatorSkinMatricesFunc() : nullptr;
    if (taskCount > 0 && matrices != nullptr)
    {
        JobScheduler* scheduler = GetJobScheduler();
        const JobScheduler::JobGroupID group = scheduler != nullptr ? scheduler->BeginGroup(int(taskCount)) : -1;
        // Without a scheduler or a group, or when a job is refused, the task runs right here, so
        // each one is carried out either way.
        for (size_t t = 0; t < taskCount; ++t)
            if (group < 0 || !scheduler->SubmitJob(group, matrices, &tasks[t], nullptr))
                matrices(&tasks[t]);
        // Skinning reads the matrices these jobs write, so none may still be running when it
        // starts.
        if (group >= 0)
            scheduler->WaitForGroup(group);
    }

    if (!renderers.empty())
    {
        GfxDevice& device = GetGfxDevice();
        // One fence number covers the batch: SkinMesh marks the processor-skinned meshes with it,
        // and it is inserted once EndSkinning has returned.
        const uint32_t fence = device.GetNextCPUFence();
        device.BeginSkinning(int(renderers.size()));
        for (size_t i = 0; i < renderers.size(); ++i)
            renderers[i]->SkinMesh(infos[i], int(i) == lastOnDevice, fence, flags);
        {
            ProfilerScope wait(gSkinningWait, nullptr);
            device.EndSkinning();
        }
        device.InsertCPUFence();
    }

    // This has to follow EndSkinning, because the cloth is given pointers to the skinned vertices
    // themselves.
    if (cloth)
    {
        IPhysics* physics = GetIPhysics();
        for (size_t i = 0; physics != nullptr && i < renderers.size(); ++i)
            renderers[i]->ReadSkinningDataForCloth(infos[i]);
    }
    if (prepared != nullptr)
        *prepared = renderers;
}

void SkinnedMeshRenderer::ReadSkinningDataForCloth(const SkinMeshInfo& info)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr || m_Cloth == nullptr)
        return;
    uint8_t* vertices = static_cast<uint8_t*>(info.dstVertices);
    // Normals and tangents are interleaved with the positions, so each pointer is the base plus an
    // offset and all share one stride. With three floats each for position and normal and four for
    // the tangent, the offsets are 12 and 24 and the stride is 40. A channel that was not skinned
    // is passed as null.
    void* normals = info.skinNormals ? vertices + info.normalOffset : nullptr;
    void* tangents = info.skinTangents ? vertices + info.tangentOffset : nullptr;
    physics->SetUpSkinnedBuffersOnSkinnedCloth(*m_Cloth, vertices, normals, tangents, static_cast<unsigned long>(info.dstStride));
}

void SkinnedMeshRenderer::UploadSkinnedClothes(const std::vector<SkinnedMeshRenderer*>& renderers)
{
    for (SkinnedMeshRenderer* renderer : renderers)
    {
        // Passes over renderers that were never skinned into memory or have no buffer to receive
        // the copy.
        if (renderer->m_SkinnedVertices.empty() || renderer->m_VBO == nullptr)
            continue;
        VertexStreamData mapped;
        // A failed map skips this renderer's copy only; the remaining ones are still uploaded.
        if (!renderer->m_VBO->MapVertexStream(mapped, 0))
            continue;
        std::memcpy(mapped.buffer, renderer->m_SkinnedVertices.data(), renderer->m_SkinnedVertices.size());
        renderer->m_VBO->UnmapVertexStream(0);
    }
}

// Skins this one renderer outside the batch. Flags of 0 keep it on the processor and write
// straight into the vertex buffer, and the null task has the matrices computed here instead of in
// a job.
bool SkinnedMeshRenderer::SkinMeshImmediate(uint32_t requestedChannels)
{
    ProfilerScope sample(gSkinningImmediate, this);
    GfxDevice& device = GetGfxDevice();
    const uint32_t fence = device.GetNextCPUFence();
    device.BeginSkinning(1);
    SkinMeshInfo info;
    const bool prepared = PrepareSkinGPU(requestedChannels, 0, info, nullptr);
    if (prepared)
        SkinMesh(info, false, fence, 0);
    // Runs after a failed preparation too, so that the BeginSkinning above is always matched.
    device.EndSkinning();
    device.InsertCPUFence();
    return prepared;
}

void SkinnedMeshRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    ProfilerScope sample(gSkinningRender, this);
    if (m_CachedMesh == nullptr)
    {
        gpu_time_sample();
        return;
    }
    if (m_CachedMesh->GetBoneWeights().empty() && m_CachedBlendShapeCount == 0)
    {
        ErrorStringObject("SkinnedMeshRenderer requires a mesh with skinning or blendshape information.", GetInstanceID());
        return;
    }
    uint32_t wanted = channels.GetSourceMap();
    // A cloth adds normals to the request even when the shader does not ask for them.
    if (m_Cloth != nullptr)
        wanted |= 1u << kShaderChannelNormal;
    // Covers a renderer the batch did not skin, a mesh changed since then, and a buffer that is
    // missing or was lost. If skinning fails as well, nothing is drawn.
    if (m_SkinBeforeDraw || m_SourceMeshDirty || m_VBO == nullptr || m_VBO->IsVertexBufferLost())
    {
        if (!SkinMeshImmediate(wanted))
            return;
    }
    if (m_VBO == nullptr)
        return;
    if (GetCustomProperties() != nullptr)
        GetGfxDevice().SetMaterialProperties(*GetCustomProperties());
    DrawUtil::DrawVBOMeshRaw(*m_VBO, *m_CachedMesh, channels, subsetIndex, m_ChannelsInVBO);
    gpu_time_sample();
}

// Runs the deformation kernel directly on this thread, with no job and no fence, and leaves a
// plain mesh without bone weights in target.
void SkinnedMeshRenderer::BakeMesh(Mesh& target)
{
    if (m_CachedMesh == nullptr)
        return;
    Mesh& source = *m_CachedMesh;
    const PPtr<Transform> savedRoot = m_RootBone;
    // The root bone is set aside so that the shape comes out in the renderer's own space, the one
    // the bounds below use. Both exits after this point put it back.
    m_RootBone = PPtr<Transform>();
    SkinMeshInfo info;
    if (!PrepareSkinCommon(source.GetAvailableChannels(), kPrepareBake, info, nullptr))
    {
        m_RootBone = savedRoot;
        return;
    }
    // The target's vertices are about to be resized and rewritten, so any use of them by the
    // render thread has to end first.
    target.WaitOnRenderThreadUse();
    target.SetBoneWeights(nullptr, 0);
    // The source's layouts are passed on because the normal and tangent offsets in info were read
    // from the source's stream 0. m_ChannelsInVBO is current here, as the preparation has just set
    // it.
    target.ResizeVertices(uint32_t(info.vertexCount), m_ChannelsInVBO, source.GetStreamsLayout(), source.GetChannelsLayout());
    VertexData& out = target.GetVertexDataForWriting();
    info.dstVertices = out.m_Data + out.m_Streams[0].offset;
    info.dstStride = out.m_Streams[0].stride;
    if (info.dstStride == info.srcStride)
        MeshSkinning::DeformSkinnedMesh(info);
    info.Release();

    // Stream 0 was written by the deformation, and copying it from the source would bring back the
    // undeformed shape. Only channels in other streams are copied, such as texture coordinates
    // held in stream 1.
    uint32_t otherChannels = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if ((m_ChannelsInVBO & (1u << c)) && source.GetVertexData().m_Channels[c].stream != 0)
            otherChannels |= 1u << c;
    CopyVertexDataChannels(uint32_t(info.vertexCount), otherChannels, source.GetVertexData(), out);
    target.CopyIndicesAndSubMeshes(source);
    target.SetChannelsDirty(1u << kShaderChannelVertex, true);

    const int poseCount = int(source.GetBindposes().size());
    if (poseCount > 0)
    {
        std::vector<Matrix4x4f> poses(static_cast<size_t>(poseCount));
        // Poses relative to the renderer without its scale put the box in the same space as the
        // baked vertices.
        const Matrix4x4f root = GetTransform().GetWorldToLocalMatrixNoScale();
        MinMaxAABB bounds;
        if (CalculateAnimatedPosesWithRoot(root, poses.data(), poseCount) && CalculateBoneBasedBounds(poses.data(), poseCount, bounds))
            target.SetBounds(MinMaxToAABB(bounds));
    }
    m_RootBone = savedRoot;
}

// Searches all renderers instead of the visible queue, since one outside the queue can hold a
// vertex buffer too.
void SkinnedMeshRenderer::UnloadAllVBOs()
{
    std::vector<SkinnedMeshRenderer*> renderers;
    Object::FindObjectsOfType(renderers);
    for (SkinnedMeshRenderer* renderer : renderers)
        renderer->UnloadVBOFromGfxDevice();
}

void SkinnedMeshRenderer::ReloadAllVBOs()
{
    std::vector<SkinnedMeshRenderer*> renderers;
    Object::FindObjectsOfType(renderers);
    for (SkinnedMeshRenderer* renderer : renderers)
        renderer->ReloadVBOToGfxDevice();
}
