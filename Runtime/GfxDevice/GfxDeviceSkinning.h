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

// Runs the registered kernel on one mesh (nothing without one); for skinning
// passes of their own, such as the render thread's.
void DeformSkinnedMesh(SkinMeshInfo& info);

// The job run for one task of the pass (a JobScheduler job function).
void* DeformSkinnedMeshJob(void* task);
