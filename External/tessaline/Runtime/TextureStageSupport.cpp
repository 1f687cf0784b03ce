/*
 * Resolves the textures of fixed-function stages through the property sheet and checks their
 * dimension against the graphics capabilities.
 */
#include "External/tessaline/Runtime/TextureStageSupport.h"
#include "External/tessaline/Library/ShaderPropertyLookup.h"
#include "External/tessaline/Library/ShaderStateValues.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace Tessaline
{
TexEnv* GetTexEnvForBinding(const TextureBinding& binding, const PropertySheet* props)
{
    // A binding stores just the index of its property name, so the name is rebuilt from it for the
    // lookup.
    FastPropertyName name;
    name.index = binding.textureName;
    shaderprops::PropertyLocation location;
    return shaderprops::GetTexEnv(props, name, kTexDimAny, location);
}

bool IsTexEnvSupported(const FastPropertyName&, TextureDimension dimension, TexGenMode)
{
    return dimension != kTexDim3D || gGraphicsCaps.has3DTexture;
}

bool AreStageTexturesSupported(int count, const TextureBinding* stages, const PropertySheet* props)
{
    // Stops at the first texture that cannot be sampled; a pass without stages is supported.
    for (int i = 0; i < count; ++i)
    {
        FastPropertyName name;
        name.index = stages[i].textureName;
        TextureDimension dimension;
        TexGenMode texGen;
        GetTexEnvInfoFromName(name, dimension, texGen, props);
        if (!IsTexEnvSupported(name, dimension, texGen))
            return false;
    }
    return true;
}
}
