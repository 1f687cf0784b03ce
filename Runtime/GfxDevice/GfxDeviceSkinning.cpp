/*
 * Runs one skinning pass at a time over a single task array. BeginSkinning opens the pass,
 * SkinMesh stores a copy of the mesh info and gives its address to a job, and EndSkinning waits,
 * then unmaps and releases. Info memory is released at once when SkinMesh returns false, otherwise
 * in EndSkinning. The three calls share the pass without a lock, so they must not overlap.
 */
#include "Runtime/GfxDevice/GfxDeviceSkinning.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GraphicsTypes/SkinMeshInfo.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/LogAssert.h"

#include <vector>

namespace
{
struct SkinMeshTask
{
    SkinMeshInfo info;
    VBO* vbo; // null when the info carries its own output memory
};

// One pass per process. The array is reserved for the announced count in
// BeginSkinning and never grows during the pass: running jobs hold pointers
// into it.
struct SkinningPass
{
    std::vector<SkinMeshTask> tasks;
    size_t maxTasks = 0;
    // Below zero means no group: jobs then run on the calling thread and EndSkinning has nothing
    // to wait for.
    JobScheduler::JobGroupID group = -1;
    bool open = false;
};

SkinningPass& GetPass()
{
    static SkinningPass* pass = new SkinningPass(); // never destroyed: jobs may outlive static destruction order
    return *pass;
}

DeformSkinnedMeshFunction s_DeformFunction = nullptr;
} // namespace

void SetDeformSkinnedMeshFunction(DeformSkinnedMeshFunction function)
{
    s_DeformFunction = function;
}

void DeformSkinnedMesh(SkinMeshInfo& info)
{
    if (s_DeformFunction)
        s_DeformFunction(info);
}

void* DeformSkinnedMeshJob(void* task)
{
    if (s_DeformFunction)
        s_DeformFunction(static_cast<SkinMeshTask*>(task)->info);
    return nullptr;
}

void GfxDevice::BeginSkinning(int maxSkinCount)
{
    SkinningPass& pass = GetPass();
    // A pass still open is finished first, since clearing the array would pull the tasks from
    // under its running jobs.
    if (pass.open)
        EndSkinning();
    pass.maxTasks = maxSkinCount > 0 ? size_t(maxSkinCount) : 0;
    pass.tasks.clear();
    pass.tasks.reserve(pass.maxTasks);
    JobScheduler* scheduler = GetJobScheduler();
    pass.group = scheduler && pass.maxTasks > 0 ? scheduler->BeginGroup(maxSkinCount) : -1;
    pass.open = true;
}

bool GfxDevice::SkinMesh(const SkinMeshInfo& skin, VBO* vbo)
{
    SkinningPass& pass = GetPass();
    SkinMeshInfo info = skin;
    // This test keeps the array from reallocating: after BeginSkinning(2), a third mesh finds size
    // 2 and is refused.
    if (!pass.open || pass.tasks.size() >= pass.maxTasks)
    {
        ErrorString("SkinMesh: more meshes than BeginSkinning announced; mesh not skinned this frame");
        info.Release();
        return false;
    }
    if (vbo)
    {
        VertexStreamData mapped;
        if (!vbo->MapVertexStream(mapped, 0))
        {
            info.Release();
            return false;
        }
        info.dstVertices = mapped.buffer;
    }
    // The output pointer must be set before this copy, because the job reads only the stored task.
    pass.tasks.push_back(SkinMeshTask{info, vbo});
    SkinMeshTask* task = &pass.tasks.back();
    JobScheduler* scheduler = GetJobScheduler();
    // Without a group or scheduler, or when the submit is refused, the mesh is skinned right here
    // before returning.
    if (pass.group < 0 || !scheduler || !scheduler->SubmitJob(pass.group, DeformSkinnedMeshJob, task, nullptr))
        DeformSkinnedMeshJob(task);
    return true;
}

void GfxDevice::EndSkinning()
{
    SkinningPass& pass = GetPass();
    if (!pass.open)
        return;
    JobScheduler* scheduler = GetJobScheduler();
    // Waiting comes before the unmap and release below, because until then jobs may still write to
    // the mapped streams.
    if (pass.group >= 0 && scheduler)
        scheduler->WaitForGroup(pass.group);
    pass.group = -1;
    for (SkinMeshTask& task : pass.tasks)
    {
        if (task.vbo)
            task.vbo->UnmapVertexStream(0);
        task.info.Release();
    }
    pass.tasks.clear();
    pass.open = false;
}
