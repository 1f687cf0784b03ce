#pragma once
// Resolving a property name for rendering. Order: the device's built-in value
// (for built-in names), the local sheet (a material's), the global sheet,
// then a default. Every look-up reports where it found its value, so that
// recorded display lists know which values may change later.

#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/TexEnv.h"
#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"

struct Vector4f;

namespace Tessaline
{
class PropertySheet;

namespace shaderprops
{
enum PropertyLocation
{
    kLocalSheet = 0,
    kGlobalSheet = 1,
    kBuiltinValue = 2,
    kNoName = 3,       // the name is -1
    kDefaultValue = 4  // found nowhere; a default is returned
};

// local may be null (no local sheet). Results are never null.
const float* GetFloat(const PropertySheet* local, FastPropertyName name, PropertyLocation& location);
const Vector4f* GetVector(const PropertySheet* local, FastPropertyName name, PropertyLocation& location);
// A block of wanted floats: a stored block qualifies when it holds at least
// wanted floats, or when more than 16 are wanted; outCount is how many floats
// the result holds (at most wanted). Missing blocks give the identity matrix.
const float* GetValueProp(const PropertySheet* local, FastPropertyName name, int wanted, int* outCount, PropertyLocation& location);
// A texture usable as dimension (kTexDimAny accepts every dimension); at
// worst the library's default of that dimension. InitTessaline must have run.
TexEnv* GetTexEnv(const PropertySheet* local, FastPropertyName name, TextureDimension dimension, PropertyLocation& location);
const ComputeBufferID* GetComputeBuffer(const PropertySheet* local, FastPropertyName name, PropertyLocation& location);
// Dimension and coordinate generation of a texture name; -1 and -1 when there is none.
void GetTexEnvInfo(const PropertySheet* local, FastPropertyName name, TextureDimension& dimension, TexGenMode& texGen);
}

void GetTexEnvInfoFromName(const FastPropertyName& name, TextureDimension& dimension, TexGenMode& texGen, const PropertySheet* local);
}
