#pragma once
// What the profiler reads of the GL device: its timer queries and the
// frame's drawing counters. Start-up installs it with SetProfilerGfxDevice
// once the device exists (the device library does not link the profiler).
class ProfilerGfxDevice;

// Forwards to the device CreateGLGfxDevice made; inert while there is none.
ProfilerGfxDevice& GetProfilerGfxDeviceGL();
