#pragma once
// Handing a pass's values to the device: while the device records a display
// list the unevaluated values go to it, otherwise they are evaluated against
// the sheet first.

#include "External/tessaline/Library/Tessaline.h"
#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"

class GfxDevice;
struct DeviceBlendState;

namespace Tessaline
{
class PropertySheet;
class SubProgram;
struct FloatVal;
struct VectorVal;
}

namespace GraphicsHelper
{
void SetBlendState(GfxDevice& device, const DeviceBlendState* state, const Tessaline::FloatVal& alphaRef, const Tessaline::PropertySheet* props);
void SetMaterial(GfxDevice& device, const Tessaline::VectorVal& ambient, const Tessaline::VectorVal& diffuse, const Tessaline::VectorVal& specular,
                 const Tessaline::VectorVal& emissive, const Tessaline::FloatVal& shininess, const Tessaline::PropertySheet* props);
void SetColor(GfxDevice& device, const Tessaline::VectorVal& color, const Tessaline::PropertySheet* props);
void EnableFog(GfxDevice& device, Tessaline::FogMode fogMode, const Tessaline::FloatVal& start, const Tessaline::FloatVal& end,
               const Tessaline::FloatVal& density, const Tessaline::VectorVal& color, const Tessaline::PropertySheet* props);
// Builds missing device parameters, prepares the uniform values from the
// sheet and binds the programs; a device that is not threadable gets them
// through SetShadersMainThread.
void SetShaders(GfxDevice& device, Tessaline::SubProgram* programs[kShaderTypeCount], const Tessaline::PropertySheet* props);
}
