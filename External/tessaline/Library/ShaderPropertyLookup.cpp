/*
 * Finds values by handing out pointers into the store that holds them: the device's built-in
 * parameters, a property sheet, or a static default that ends the search. The float and vector
 * functions continue where the inline versions in the header give up, so they start past the local
 * sheet; the others take that sheet as a parameter. Texture look-ups also test whether a candidate
 * is usable and go on when it is not, so location may be written several times and its last value
 * describes the result. g_GlobalProperties may be null and is tested before it is dereferenced.
 */
#include "External/tessaline/Library/ShaderPropertyLookup.h"

#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/Tessaline.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamValues.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Tessaline
{
namespace shaderprops
{
namespace
{
const int kMatrixFloatCount = 16;

// An entry can exist and still be unusable, through an invalid texture ID or another dimension.
// Null is accepted so that callers can pass a failed look-up straight in.
bool IsUsable(const TexEnv* texEnv, TextureDimension dimension)
{
    return texEnv != nullptr && texEnv->GetTextureID().IsValid() && (dimension == kTexDimAny || texEnv->GetTexDim() == dimension);
}
}

const float* GetFloatBeyondLocal(FastPropertyName name, PropertyLocation& location)
{
    if (IsBuiltinOrNone(name))
    {
        // The test above lets -1 through as well, so it has to be split off before BuiltinIndex is
        // used.
        if (!name.IsValid())
        {
            location = kNoName;
            return &PropertySheet::defaultFloat;
        }
        location = kBuiltinValue;
        // A float asked of a built-in name is the x component of the vector stored there.
        return &GetBuiltinParamValues().GetVectorParam(name.BuiltinIndex()).x;
    }
    if (g_GlobalProperties != nullptr)
        if (const float* value = g_GlobalProperties->GetFloatsMap().Find(name.index))
        {
            location = kGlobalSheet;
            return value;
        }
    location = kDefaultValue;
    return &PropertySheet::defaultFloat;
}

const Vector4f* GetVectorBeyondLocal(FastPropertyName name, PropertyLocation& location)
{
    if (IsBuiltinOrNone(name))
    {
        if (!name.IsValid())
        {
            location = kNoName;
            return &PropertySheet::defaultColor;
        }
        location = kBuiltinValue;
        return &GetBuiltinParamValues().GetVectorParam(name.BuiltinIndex());
    }
    if (g_GlobalProperties != nullptr)
        if (const Vector4f* value = g_GlobalProperties->GetVectorsMap().Find(name.index))
        {
            location = kGlobalSheet;
            return value;
        }
    location = kDefaultValue;
    return &PropertySheet::defaultColor;
}

namespace
{
// Returns null, with outCount untouched, when the sheet is null, lacks the name or holds too short
// a block; the caller then tries its next source.
const float* FindValueBlock(const PropertySheet* sheet, FastPropertyName name, int wanted, int* outCount)
{
    if (sheet == nullptr)
        return nullptr;
    int stored = 0;
    const float* values = sheet->GetValueProp(name, &stored);
    // With wanted 16 and 4 stored the block is refused; with wanted 32 and 20 stored it is
    // accepted and outCount becomes 20. Callers asking for more than 16 must therefore honour
    // outCount.
    if (values == nullptr || !(wanted > kMatrixFloatCount || stored >= wanted))
        return nullptr;
    *outCount = wanted < stored ? wanted : stored;
    return values;
}
}

const float* GetValueProp(const PropertySheet* local, FastPropertyName name, int wanted, int* outCount, PropertyLocation& location)
{
    // Identity and built-in matrices hold 16 floats, so a request for 64 reports 16 and a request
    // for 4 reports 4. Reporting wanted itself would let the caller read past the matrix.
    const int matrixCount = wanted < kMatrixFloatCount ? wanted : kMatrixFloatCount;
    if (!name.IsValid())
    {
        location = kNoName;
        *outCount = matrixCount;
        return Matrix4x4f::identity.GetPtr();
    }
    if (name.IsBuiltinMatrix())
    {
        location = kBuiltinValue;
        *outCount = matrixCount;
        return GetBuiltinParamValues().GetMatrixParam(name.BuiltinIndex()).GetPtr();
    }
    // Built-in vector and texture names have no device block; they are looked
    // up like ordinary names and end at the identity.
    if (const float* values = FindValueBlock(local, name, wanted, outCount))
    {
        location = kLocalSheet;
        return values;
    }
    if (const float* values = FindValueBlock(g_GlobalProperties, name, wanted, outCount))
    {
        location = kGlobalSheet;
        return values;
    }
    location = kDefaultValue;
    *outCount = matrixCount;
    return Matrix4x4f::identity.GetPtr();
}

TexEnv* GetTexEnv(const PropertySheet* local, FastPropertyName name, TextureDimension dimension, PropertyLocation& location)
{
    if (name.IsBuiltinTexEnv())
    {
        location = kBuiltinValue;
        // An unusable built-in texture does not end the search: the same name is then tried in the
        // sheets.
        TexEnv* builtin = &GetBuiltinParamValues().GetWritableTexEnvParam(name.BuiltinIndex());
        if (IsUsable(builtin, dimension))
            return builtin;
    }

    if (local != nullptr)
        if (TexEnv* texEnv = local->GetTexEnv(name))
        {
            location = kLocalSheet;
            if (IsUsable(texEnv, dimension))
                return texEnv;

            // Unassigned: the property's default texture.
            const FastPropertyName fallbackName = texEnv->GetTextureName();
            // Only one step is followed: if the fallback is unusable too, its own texture name is
            // not tried, so entries naming each other cannot loop.
            TexEnv* fallback = nullptr;
            if (fallbackName.IsBuiltinTexEnv())
            {
                location = kBuiltinValue;
                fallback = &GetBuiltinParamValues().GetWritableTexEnvParam(fallbackName.BuiltinIndex());
            }
            else if (g_GlobalProperties != nullptr)
            {
                location = kGlobalSheet;
                fallback = g_GlobalProperties->GetTexEnv(fallbackName);
            }
            if (IsUsable(fallback, dimension))
                return fallback;
        }

    // Reached with the original name, not the fallback's, even when the local sheet has an entry
    // that proved unusable.
    if (g_GlobalProperties != nullptr)
        if (TexEnv* global = g_GlobalProperties->GetTexEnv(name))
        {
            location = kGlobalSheet;
            if (IsUsable(global, dimension))
                return global;
        }

    // Overwrites the location left behind by a rejected candidate.
    location = kDefaultValue;
    AssertMsg(g_DefaultTexEnvs != nullptr, "Texture look-up before InitTessaline");
    // A dimension outside the table's range takes the kTexDimAny entry, which keeps the caller's
    // value from indexing past the defaults.
    const int index = (dimension >= 0 && dimension < kTexDimCount) ? int(dimension) : int(kTexDimAny);
    return &g_DefaultTexEnvs[index];
}

const ComputeBufferID* GetComputeBuffer(const PropertySheet* local, FastPropertyName name, PropertyLocation& location)
{
    if (!name.IsValid())
    {
        location = kNoName;
        return &PropertySheet::defaultBuffer;
    }
    // A stored 0 counts as unset in either sheet, so a local 0 does not hide a buffer set
    // globally.
    if (local != nullptr)
        if (const ComputeBufferID* value = local->GetComputeBuffersMap().Find(name.index))
            if (*value != 0)
            {
                location = kLocalSheet;
                return value;
            }
    if (g_GlobalProperties != nullptr)
        if (const ComputeBufferID* value = g_GlobalProperties->GetComputeBuffersMap().Find(name.index))
            if (*value != 0)
            {
                location = kGlobalSheet;
                return value;
            }
    location = kDefaultValue;
    return &PropertySheet::defaultBuffer;
}

// Describes the entry as it stands, without GetTexEnv's usability test or fallback: a local entry
// with no valid texture still hides the global one. Built-in names that are not textures end as
// unknown.
void GetTexEnvInfo(const PropertySheet* local, FastPropertyName name, TextureDimension& dimension, TexGenMode& texGen)
{
    const TexEnv* texEnv = nullptr;
    if (!name.IsValid() || !name.IsBuiltin())
    {
        if (local != nullptr)
            texEnv = local->GetTexEnv(name);
        if (texEnv == nullptr && g_GlobalProperties != nullptr)
            texEnv = g_GlobalProperties->GetTexEnv(name);
    }
    else if (name.IsBuiltinTexEnv())
    {
        texEnv = &GetBuiltinParamValues().GetTexEnvParam(name.BuiltinIndex());
    }

    if (texEnv == nullptr)
    {
        dimension = kTexDimUnknown;
        texGen = kTexGenUnknown;
        return;
    }
    dimension = texEnv->GetTexDim();
    texGen = texEnv->GetTexGen();
}
}

void GetTexEnvInfoFromName(const FastPropertyName& name, TextureDimension& dimension, TexGenMode& texGen, const PropertySheet* local)
{
    shaderprops::GetTexEnvInfo(local, name, dimension, texGen);
}
}
