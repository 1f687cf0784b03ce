#pragma once
// The places in a recorded display list whose values came from properties
// that may change before replay: global properties, built-in device values,
// or properties not found at recording time (null source: look them up
// again). Offsets are from the start of the recorded data, so they survive
// copying it. Values from a material's own sheet are final and not listed.
// Value blocks of the global sheet are kept by name too: the sheet's block
// storage moves when it grows, and a block may change its length.

#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"
#include "External/tessaline/Library/FastPropertyName.h"

#include <cstdint>
#include <vector>

struct TexEnvData;
struct Vector4f;
namespace Tessaline
{
class PropertySheet;
class TexEnv;
}

class GfxPatchInfo
{
public:
    struct Patch
    {
        int nameIndex;
        const void* source; // null: not found at recording time
        int32_t patchOffset;
    };

    enum TexEnvPatchFlags
    {
        kPatchTexture = 1,
        kPatchMatrix = 2
    };

    struct TexEnvPatch
    {
        int nameIndex;
        int matrixName; // -1 none
        Tessaline::TexEnv* texEnv;
        TextureDimension texDim;
        int32_t patchOffset;
        int32_t patchFlags;
    };

    enum PatchKind
    {
        kPatchFloat = 0,
        kPatchVector,
        kPatchValue,
        kPatchBuffer,
        kPatchKindCount
    };

    void Reset();

    // A constant (no property name) or a named float property, evaluated into
    // destination. Adds an entry when the value may change before replay.
    void AddPatchableFloat(float constant, Tessaline::FastPropertyName name, float& destination, const void* dataStart,
                           const Tessaline::PropertySheet* props);
    // A named vector property; when vectorName is invalid the four components
    // are treated as floats (constants or names).
    void AddPatchableVector(Tessaline::FastPropertyName vectorName, const float constants[4], const Tessaline::FastPropertyName componentNames[4],
                            Vector4f& destination, const void* dataStart, const Tessaline::PropertySheet* props);
    // False when the texture property was not found; no entry then.
    bool AddPatchableTexEnv(Tessaline::FastPropertyName texName, Tessaline::FastPropertyName matrixName, TextureDimension dim,
                            TexEnvData* destination, const void* dataStart, const Tessaline::PropertySheet* props);

    // The same with the offset given: destination may be a staging copy.
    bool AddPatchableTexEnvAt(Tessaline::FastPropertyName texName, Tessaline::FastPropertyName matrixName, TextureDimension dim,
                              TexEnvData& destination, int32_t offset, const Tessaline::PropertySheet* props);

    // Appends for an entry found at location (shaderprops::PropertyLocation)
    // when that location may change.
    void AddPatch(PatchKind kind, int location, int nameIndex, const void* source, int32_t offset);
    // Appends a copy of a recorded entry (same name and source) at offset.
    void CopyPatch(PatchKind kind, const Patch& patch, int32_t offset) { m_Patches[kind].push_back(Patch{patch.nameIndex, patch.source, offset}); }

    const std::vector<Patch>& GetPatches(PatchKind kind) const { return m_Patches[kind]; }
    const std::vector<TexEnvPatch>& GetTexEnvPatches() const { return m_TexEnvPatches; }
    bool IsEmpty() const;

    // Locations whose values may change before replay.
    static bool IsPatchable(int location) { return location == 1 || location == 2 || location == 4; }

private:
    std::vector<Patch> m_Patches[kPatchKindCount];
    std::vector<TexEnvPatch> m_TexEnvPatches;
};
