#pragma once
// Registers what the drawing helpers and primitive creation need of shaders,
// materials and compute buffers: buffer handles for indirect draws, the
// screen-clear shader's passes and the default diffuse material.

void InstallShaderDrawServices();
