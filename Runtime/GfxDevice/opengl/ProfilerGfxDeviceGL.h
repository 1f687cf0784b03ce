#pragma once
// What the profiler reads of the GL device: its timer queries and the
// frame's drawing counters. Start-up installs it with SetProfilerGfxDevice
// once the device exists (the device library does not link the profiler).
#include <cstdint>

class ProfilerGfxDevice;

// Forwards to the device CreateGLGfxDevice made; inert while there is none.
ProfilerGfxDevice& GetProfilerGfxDeviceGL();

// Render textures live above the device: their library installs the reader
// of their created count and bytes (0 while none is installed).
typedef void (*RenderTextureStatsSourceGL)(int& count, int64_t& bytes);
void SetRenderTextureStatsSourceGL(RenderTextureStatsSourceGL source);

// Likewise the skinned mesh renderers: the number of them queued for
// skinning this frame (0 while none is installed).
typedef int (*VisibleSkinnedMeshCountSourceGL)();
void SetVisibleSkinnedMeshCountSourceGL(VisibleSkinnedMeshCountSourceGL source);
