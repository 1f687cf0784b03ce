/*
 * Feeds blend, material, colour, fog and program settings to the graphics device, keeping no state
 * of its own. The fixed-function calls ask IsRecording first and either pass their values on
 * untouched or resolve them against the property sheet. SetShaders branches on IsThreadable
 * instead and lays the uniform values out in temporary buffers that exist only around the bind
 * call.
 */
#include "External/tessaline/Runtime/ShaderGraphicsHelper.h"
#include "External/tessaline/Library/ShaderStateValues.h"
#include "External/tessaline/Runtime/ShaderProgram.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

namespace GraphicsHelper
{
using Tessaline::EvaluateFloatVal;

void SetBlendState(GfxDevice& device, const DeviceBlendState* state, const Tessaline::FloatVal& alphaRef, const Tessaline::PropertySheet* props)
{
    // The state block is already built, so only the alpha reference can still depend on the sheet.
    if (device.IsRecording())
        device.RecordSetBlendState(state, alphaRef, props);
    else
        device.SetBlendState(state, EvaluateFloatVal(alphaRef, props));
}

void SetMaterial(GfxDevice& device, const Tessaline::VectorVal& ambient, const Tessaline::VectorVal& diffuse, const Tessaline::VectorVal& specular,
                 const Tessaline::VectorVal& emissive, const Tessaline::FloatVal& shininess, const Tessaline::PropertySheet* props)
{
    if (device.IsRecording())
    {
        device.RecordSetMaterial(ambient, diffuse, specular, emissive, shininess, props);
        return;
    }
    // The results are kept in locals because the device call takes raw pointers into them.
    const Vector4f a = ambient.Get(props), d = diffuse.Get(props), s = specular.Get(props), e = emissive.Get(props);
    device.SetMaterial(a.GetPtr(), d.GetPtr(), s.GetPtr(), e.GetPtr(), EvaluateFloatVal(shininess, props));
}

void SetColor(GfxDevice& device, const Tessaline::VectorVal& color, const Tessaline::PropertySheet* props)
{
    if (device.IsRecording())
    {
        device.RecordSetColor(color, props);
        return;
    }
    const Vector4f c = color.Get(props);
    device.SetColor(c.GetPtr());
}

void EnableFog(GfxDevice& device, Tessaline::FogMode fogMode, const Tessaline::FloatVal& start, const Tessaline::FloatVal& end,
               const Tessaline::FloatVal& density, const Tessaline::VectorVal& color, const Tessaline::PropertySheet* props)
{
    if (device.IsRecording())
    {
        device.RecordEnableFog(fogMode, start, end, density, color, props);
        return;
    }
    GfxFogParams fog;
    fog.mode = fogMode;
    const Vector4f c = color.Get(props);
    for (int i = 0; i < 4; ++i)
        fog.color[i] = c[i];
    fog.start = EvaluateFloatVal(start, props);
    fog.end = EvaluateFloatVal(end, props);
    fog.density = EvaluateFloatVal(density, props);
    device.EnableFog(fog);
}

void SetShaders(GfxDevice& device, Tessaline::SubProgram* programs[kShaderTypeCount], const Tessaline::PropertySheet* props)
{
    if (!device.IsThreadable())
    {
        device.SetShadersMainThread(programs, props);
        return;
    }
    // The cast relies on the IsThreadable test above; a device that fails it has already returned.
    GfxThreadableDevice& threadable = static_cast<GfxThreadableDevice&>(device);
    const GfxDeviceRenderer renderer = device.GetRenderer();
    const bool openGLFamily = renderer == kGfxRendererOpenGL || renderer == kGfxRendererOpenGLES || renderer == kGfxRendererOpenGLESDesktop ||
                              renderer == GfxDeviceRenderer(11);
    // Only the listed renderers choose a parameter set by the current fog mode. The others use
    // index 0, as does any mode outside 0 to kFogModeCount - 1, which keeps the index valid for
    // GetParams.
    int fogIndex = openGLFamily ? device.GetCurrentFogMode() : 0;
    if (fogIndex < 0 || fogIndex >= Tessaline::kFogModeCount)
        fogIndex = 0;
    const Tessaline::FogMode fog = Tessaline::FogMode(fogIndex);

    GpuProgram* gpuPrograms[kShaderTypeCount] = {};
    const GpuProgramParameters* params[kShaderTypeCount] = {};
    uint8_t* buffers[kShaderTypeCount] = {};
    for (int slot = 0; slot < kShaderTypeCount; ++slot)
    {
        Tessaline::SubProgram* sub = programs[slot];
        if (sub == nullptr)
            continue;
        GpuProgramParameters& slotParams = sub->GetParams(fog);
        // Must come before the size is read, since creating the parameters can change how much
        // room their values need.
        if (slotParams.GetStatus() != GpuProgramParameters::kReady)
            threadable.CreateShaderParameters(sub, fog);
        // A program without values keeps a null buffer, which the device receives as such and the
        // freeing loop skips.
        if (slotParams.GetValuesSize() > 0)
        {
            buffers[slot] = static_cast<uint8_t*>(TOVIX_MALLOC(kMemTempAlloc, size_t(slotParams.GetValuesSize())));
            slotParams.PrepareValues(props, buffers[slot]);
        }
        gpuPrograms[slot] = sub->GetGpuProgram();
        params[slot] = &slotParams;
    }
    // The vertex program alone determines the channel bindings; without one the device gets null.
    const ChannelAssigns* channels = programs[kShaderVertex] ? &programs[kShaderVertex]->GetChannels() : nullptr;
    threadable.SetShadersThreadable(channels, gpuPrograms, params, buffers);
    // The buffers are released right after the bind, so the device must have consumed or copied
    // the values by the time SetShadersThreadable returns.
    for (uint8_t* buffer : buffers)
        if (buffer != nullptr)
            TOVIX_FREE(kMemTempAlloc, buffer);
}
}
