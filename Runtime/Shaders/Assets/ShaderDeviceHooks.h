#pragma once
// What the graphics device needs of shaders, materials and compute shaders
// when it reloads its resources or is made again: every runtime shader
// dropped before the device goes and parsed again after, compute programs and
// buffers destroyed and made again, and material sheets pointed at the new
// device's built-in values.

void InstallShaderDeviceHooks();
// The two halves of a device re-creation, for the device's list.
void ReleaseShaderResourcesForDevice();
void RebuildShaderResourcesForDevice();
