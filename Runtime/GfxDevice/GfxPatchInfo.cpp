/*
 * Writes property values into recorded data and notes which of them may be different at replay.
 * Each AddPatchable method looks the property up, stores its present value at the destination, and
 * uses the location the lookup reports to decide whether an entry is needed. Floats, vectors,
 * value blocks and buffers go through AddPatch, while texture environments have a list of their
 * own, with flags for what can change.
 */
#include "Runtime/GfxDevice/GfxPatchInfo.h"

#include "External/tessaline/Library/ShaderPropertyLookup.h"
#include "External/tessaline/Library/TexEnv.h"
#include "Runtime/Math/Vector4.h"

using namespace Tessaline;

namespace
{
// Both pointers must lie in the same buffer. The result is in bytes: the third float of a block is
// at 8.
int32_t OffsetOf(const void* destination, const void* dataStart)
{
    return int32_t(static_cast<const char*>(destination) - static_cast<const char*>(dataStart));
}
}

void GfxPatchInfo::Reset()
{
    for (std::vector<Patch>& patches : m_Patches)
        patches.clear();
    m_TexEnvPatches.clear();
}

bool GfxPatchInfo::IsEmpty() const
{
    for (const std::vector<Patch>& patches : m_Patches)
        if (!patches.empty())
            return false;
    return m_TexEnvPatches.empty();
}

void GfxPatchInfo::AddPatch(PatchKind kind, int location, int nameIndex, const void* source, int32_t offset)
{
    if (!IsPatchable(location))
        return;
    // Only value blocks lose their pointer when found in the global sheet; a float, vector or
    // buffer from there keeps it. Anything that fell back to a default is kept by name.
    const bool byName = location == shaderprops::kDefaultValue || (kind == kPatchValue && location == shaderprops::kGlobalSheet);
    m_Patches[kind].push_back(Patch{nameIndex, byName ? nullptr : source, offset});
}

void GfxPatchInfo::AddPatchableFloat(float constant, FastPropertyName name, float& destination, const void* dataStart,
                                     const PropertySheet* props)
{
    // Without a name the constant is final, so no entry is made.
    if (!name.IsValid())
    {
        destination = constant;
        return;
    }
    shaderprops::PropertyLocation location;
    const float* value = shaderprops::GetFloat(props, name, location);
    destination = *value;
    AddPatch(kPatchFloat, location, name.index, value, OffsetOf(&destination, dataStart));
}

void GfxPatchInfo::AddPatchableVector(FastPropertyName vectorName, const float constants[4], const FastPropertyName componentNames[4],
                                      Vector4f& destination, const void* dataStart, const PropertySheet* props)
{
    // Each component makes its own entry: if only y has a name, one float entry is added at y's
    // offset.
    if (!vectorName.IsValid())
    {
        AddPatchableFloat(constants[0], componentNames[0], destination.x, dataStart, props);
        AddPatchableFloat(constants[1], componentNames[1], destination.y, dataStart, props);
        AddPatchableFloat(constants[2], componentNames[2], destination.z, dataStart, props);
        AddPatchableFloat(constants[3], componentNames[3], destination.w, dataStart, props);
        return;
    }
    shaderprops::PropertyLocation location;
    const Vector4f* value = shaderprops::GetVector(props, vectorName, location);
    destination = *value;
    AddPatch(kPatchVector, location, vectorName.index, value, OffsetOf(&destination, dataStart));
}

bool GfxPatchInfo::AddPatchableTexEnv(FastPropertyName texName, FastPropertyName matrixName, TextureDimension dim,
                                      TexEnvData* destination, const void* dataStart, const PropertySheet* props)
{
    return AddPatchableTexEnvAt(texName, matrixName, dim, *destination, OffsetOf(destination, dataStart), props);
}

bool GfxPatchInfo::AddPatchableTexEnvAt(FastPropertyName texName, FastPropertyName matrixName, TextureDimension dim,
                                        TexEnvData& destination, int32_t offset, const PropertySheet* props)
{
    shaderprops::PropertyLocation texLocation;
    TexEnv* texEnv = shaderprops::GetTexEnv(props, texName, dim, texLocation);
    // This fills the destination before the not-found test, so it has been passed for filling even
    // when the result is false.
    texEnv->PrepareData(texName.index, matrixName, props, &destination);
    if (texLocation == shaderprops::kDefaultValue)
        return false;

    int flags = (texLocation == shaderprops::kGlobalSheet || texLocation == shaderprops::kBuiltinValue) ? kPatchTexture : 0;
    // A matrix name given by the caller wins over the texture environment's own.
    const FastPropertyName usedMatrix = matrixName.IsValid() ? matrixName : texEnv->GetMatrixName();
    if (usedMatrix.IsValid())
    {
        shaderprops::PropertyLocation matrixLocation;
        int count = 0;
        // Only the location matters here; the value and its count are not used.
        shaderprops::GetValueProp(props, usedMatrix, 16, &count, matrixLocation);
        if (IsPatchable(matrixLocation))
            flags |= kPatchMatrix;
    }
    // True without an entry: the texture was found, and neither it nor its matrix can change
    // before replay.
    if (flags == 0)
        return true;
    // The matrix name is stored as it was passed in, not as the fallback chosen above, so an
    // invalid one stays invalid in the entry.
    m_TexEnvPatches.push_back(TexEnvPatch{texName.index, matrixName.index, texEnv, dim, offset, flags});
    return true;
}
