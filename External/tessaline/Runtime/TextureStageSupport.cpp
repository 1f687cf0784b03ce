#include "External/tessaline/Runtime/TextureStageSupport.h"
#include "External/tessaline/Library/ShaderPropertyLookup.h"
#include "External/tessaline/Library/ShaderStateValues.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace Tessaline
{
TexEnv* GetTexEnvForBinding(const TextureBinding& binding, const PropertySheet* props)
{
    FastPropertyName name;
    name.index = binding.textureName;
    shaderprops::PropertyLocation location;
    return shaderprops::GetTexEnv(props, name, kTexDimAny, location);
}

bool IsTexEnvSupported(const FastPropertyName&, TextureDimension dimension, TexGenMode)
{
    return dimension != kTexDim3D || gGraphicsCaps.has3DTexture;
}
}
