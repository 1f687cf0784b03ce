#pragma once
// What a device asks of a pass's fixed-function texture stages: the texture
// environment a stage shows, and whether this hardware can sample it.

#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/TexEnv.h"
#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"

namespace Tessaline
{
class PropertySheet;
struct TextureBinding;

// The environment of the binding's texture property, of any dimension; never
// null once InitTessaline has run (at worst the library's default).
TexEnv* GetTexEnvForBinding(const TextureBinding& binding, const PropertySheet* props);
// False only for a 3D texture on hardware without 3D textures.
bool IsTexEnvSupported(const FastPropertyName& name, TextureDimension dimension, TexGenMode texGen);
// Whether every stage's texture, as the sheet shows it, can be sampled here.
bool AreStageTexturesSupported(int count, const TextureBinding* stages, const PropertySheet* props);
}
