#pragma once
// What the drawing helpers need of compute buffers and of the built-in
// screen-clear shader, which live in the shader assets' library. That library
// registers one implementation at start-up; until then indirect draws refuse
// every buffer and quad clears draw nothing.
#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"

class ComputeBuffer;

class IShaderDrawServices
{
public:
    virtual ~IShaderDrawServices() {}

    virtual ComputeBufferID GetComputeBufferID(const ComputeBuffer& buffer) = 0;
    // Passes of the built-in screen-clear shader's active sub-shader; 0 when
    // there is no such shader.
    virtual int GetScreenClearPassCount() = 0;
    // Applies that pass to the device.
    virtual void ApplyScreenClearPass(int pass) = 0;
};

// Null until registered.
IShaderDrawServices* GetShaderDrawServices();
void SetShaderDrawServices(IShaderDrawServices* services);
