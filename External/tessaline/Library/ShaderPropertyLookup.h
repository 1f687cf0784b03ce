#pragma once
// Resolving a property name for rendering. Order: the device's built-in value
// (for built-in names), the local sheet (a material's), the global sheet,
// then a default. Every look-up reports where it found its value, so that
// recorded display lists know which values may change later.

#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/TexEnv.h"
#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"

namespace Tessaline
{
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

// -1 and the three built-in kinds all have a top bit set: one test for the
// common ordinary name.
inline bool IsBuiltinOrNone(FastPropertyName name)
{
    return uint32_t(name.index) >= uint32_t(kFastPropertyBuiltinVectorMask);
}

// The rest of the order, for names the local sheet does not answer: built-in
// or no name, then the global sheet, then the default.
// Kept out of the callers' hot loops ("cold"), so that their registers are
// not spilled around a call the common case never makes.
[[gnu::cold]] const float* GetFloatBeyondLocal(FastPropertyName name, PropertyLocation& location);
[[gnu::cold]] const Vector4f* GetVectorBeyondLocal(FastPropertyName name, PropertyLocation& location);

// local may be null (no local sheet). Results are never null. An ordinary
// name held by the local sheet, the common case of every material set-up, is
// answered inline, without a call.
inline const float* GetFloat(const PropertySheet* local, FastPropertyName name, PropertyLocation& location)
{
    if (local != nullptr && !IsBuiltinOrNone(name))
        if (const float* value = local->GetFloatsMap().Find(name.index))
        {
            location = kLocalSheet;
            return value;
        }
    return GetFloatBeyondLocal(name, location);
}

inline const Vector4f* GetVector(const PropertySheet* local, FastPropertyName name, PropertyLocation& location)
{
    if (local != nullptr && !IsBuiltinOrNone(name))
        if (const Vector4f* value = local->GetVectorsMap().Find(name.index))
        {
            location = kLocalSheet;
            return value;
        }
    return GetVectorBeyondLocal(name, location);
}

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
