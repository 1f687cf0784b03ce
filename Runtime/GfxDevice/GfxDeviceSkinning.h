#pragma once
// CPU skinning on the job workers. The device's BeginSkinning / SkinMesh /
// EndSkinning (GfxDevice.h) run one pass per frame: every SkinMesh becomes one
// job, each job writes only its own output, and EndSkinning waits for them all
// before the skinned buffers are drawn.
//
// The skinning kernel belongs to the mesh library, which sits above the
// device: it registers its kernel here at start-up. Until one is registered,
// jobs run and write nothing.
struct SkinMeshInfo;

typedef void (*DeformSkinnedMeshFunction)(SkinMeshInfo& info);
void SetDeformSkinnedMeshFunction(DeformSkinnedMeshFunction function);

// The job run for one task of the pass (a JobScheduler job function).
void* DeformSkinnedMeshJob(void* task);
