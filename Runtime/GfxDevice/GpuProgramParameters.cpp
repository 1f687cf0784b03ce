/*
 * Gathers the parameters one GPU program reads and writes their current values from a property
 * sheet into one flat byte buffer. Vectors and matrices are first offered to the built-in set;
 * whatever is recorded here adds to m_ValuesSize the most bytes PrepareValues can write for it.
 * Adding a value or texture parameter marks the set changed, and MakeReady then sorts the value
 * parameters and rebuilds the name index. GetValueParams and PrepareValues run it on demand, but
 * FindParam is const and needs it to have run already.
 */
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include "Runtime/GfxDevice/GfxPatchInfo.h"
#include "Runtime/Math/Vector4.h"
#include "External/tessaline/Library/ShaderPropertyLookup.h"
#include "External/tessaline/Library/TexEnv.h"

#include <algorithm>
#include <cstring>

using namespace Tessaline;

namespace
{
bool IsMatrixOrArray(const GpuProgramParameters::ValueParameter& p)
{
    // An array of vectors also has one row, so the array size decides: a single four-component
    // vector is written as 16 plain bytes, but ten of them take the counted form.
    return p.m_RowCount != 1 || p.m_ArraySize > 1;
}

int FloatCapacity(const GpuProgramParameters::ValueParameter& p)
{
    // At least 16 floats, so a 3x3 matrix reserves 16 rather than 9, while an array of ten
    // four-component vectors reserves 40. PrepareValues clamps to the same number, which keeps its
    // writes within the reserved size.
    return std::max(16, p.m_ArraySize * p.m_RowCount * p.m_ColCount);
}

// Bytes PrepareValues writes for one value parameter.
int ValueBytes(const GpuProgramParameters::ValueParameter& p)
{
    return IsMatrixOrArray(p) ? 4 + 4 * FloatCapacity(p) : 16;
}

bool IsOrdinaryName(FastPropertyName name)
{
    return !name.IsBuiltin();
}

void CountInNames(PropertyNamesSet* names, FastPropertyName name, int bytes)
{
    // Bytes are added only when the name is new to the set, so a property read by several programs
    // sharing the set counts once, at the size of its first declaration.
    if (names && IsOrdinaryName(name) && names->Add(name.index))
        names->valueSize += bytes;
}

template<class T>
uint8_t* Write(uint8_t* buffer, const T& value)
{
    std::memcpy(buffer, &value, sizeof(T));
    return buffer + sizeof(T);
}
}

bool PropertyNamesSet::Add(int name)
{
    // The lower bound is both where a duplicate would be and where a new name keeps the order.
    std::vector<int>::iterator it = std::lower_bound(names.begin(), names.end(), name);
    if (it != names.end() && *it == name)
        return false;
    names.insert(it, name);
    return true;
}

void GpuProgramParameters::AddVectorParam(int index, ShaderParamType type, int dim, const char* name, int cbIndex, PropertyNamesSet* outNames)
{
    if (m_BuiltinParams.CheckVectorParam(name, index, dim, cbIndex))
        return;
    ValueParameter p;
    p.m_Name.Init(name);
    p.m_Index = index;
    p.m_ArraySize = 1;
    p.m_Type = type;
    p.m_RowCount = 1;
    p.m_ColCount = uint8_t(dim);
    AddValueParam(p);
    CountInNames(outNames, p.m_Name, ValueBytes(p));
}

void GpuProgramParameters::AddMatrixParam(int index, ShaderParamType type, const char* name, int rowCount, int colCount, int cbIndex,
                                          PropertyNamesSet* outNames)
{
    if (m_BuiltinParams.CheckMatrixParam(name, index, rowCount, colCount, cbIndex))
        return;
    ValueParameter p;
    p.m_Name.Init(name);
    p.m_Index = index;
    p.m_ArraySize = 1;
    p.m_Type = type;
    p.m_RowCount = uint8_t(rowCount);
    p.m_ColCount = uint8_t(colCount);
    // 68 bytes for every matrix up to 4x4; larger shapes reserve what PrepareValues writes.
    AddValueParam(p);
    CountInNames(outNames, p.m_Name, ValueBytes(p));
}

void GpuProgramParameters::AddTextureParam(int index, int samplerIndex, const char* name, TextureDimension dim, PropertyNamesSet* outNames)
{
    TextureParameter t;
    t.m_Name.Init(name);
    t.m_Index = index;
    t.m_SamplerIndex = samplerIndex;
    t.m_Dim = dim;
    AddTextureParam(t);
    CountInNames(outNames, t.m_Name, int(sizeof(TexEnvData)));
}

void GpuProgramParameters::AddBufferParam(int index, const char* name, PropertyNamesSet* outNames)
{
    BufferParameter b;
    b.m_Name.Init(name);
    b.m_Index = index;
    m_BufferParams.push_back(b);
    m_ValuesSize += 4;
    CountInNames(outNames, b.m_Name, 4);
}

void GpuProgramParameters::AddValueParam(const ValueParameter& param)
{
    m_ValueParams.push_back(param);
    m_ValuesSize += ValueBytes(param);
    m_Status = kChanged;
}

void GpuProgramParameters::AddTextureParam(const TextureParameter& param)
{
    m_TextureParams.push_back(param);
    m_ValuesSize += int(sizeof(TexEnvData));
    m_Status = kChanged;
}

void GpuProgramParameters::MakeReady()
{
    if (m_Status == kChanged)
    {
        m_NamedParams.clear();
        // Sorting must come first: the loop below records each parameter's position, which a later
        // sort would make wrong.
        std::sort(m_ValueParams.begin(), m_ValueParams.end(),
                  [](const ValueParameter& a, const ValueParameter& b) { return a.m_Name.index < b.m_Name.index; });
        // Position 3 is stored as 0x0003FFFF, with the position in the upper half and no constant
        // buffer in the lower.
        for (size_t i = 0; i < m_ValueParams.size(); ++i)
            m_NamedParams.push_back(NameToValueIndex{m_ValueParams[i].m_Name.index, uint32_t(i) << 16 | 0xFFFF});
        std::sort(m_NamedParams.begin(), m_NamedParams.end(),
                  [](const NameToValueIndex& a, const NameToValueIndex& b) { return a.m_Name < b.m_Name; });
    }
    m_Status = kReady;
}

const GpuProgramParameters::ValueParameterArray& GpuProgramParameters::GetValueParams()
{
    if (m_Status != kReady)
        MakeReady();
    return m_ValueParams;
}

const GpuProgramParameters::ValueParameter* GpuProgramParameters::FindParam(const FastPropertyName& name, int*) const
{
    // Parameters added since the last MakeReady are not in the index and so are not found here.
    // The shift drops the constant-buffer half: 0x0003FFFF gives 3.
    for (const NameToValueIndex& entry : m_NamedParams)
        if (entry.m_Name == name.index)
            return &m_ValueParams[entry.m_Index >> 16];
    return nullptr;
}

const GpuProgramParameters::TextureParameter* GpuProgramParameters::FindTextureParam(const FastPropertyName& name, TextureDimension dim) const
{
    for (const TextureParameter& t : m_TextureParams)
        if (t.m_Name == name && t.m_Dim == dim)
            return &t;
    return nullptr;
}

// The buffer must hold GetValuesSize() bytes, as nothing is checked here. A matrix or array with
// fewer floats than reserved is followed directly by the next value, so the end returned can lie
// below that size and later offsets depend on the counts.
uint8_t* GpuProgramParameters::PrepareValues(const PropertySheet* props, uint8_t* buffer, const uint8_t* bufferStart,
                                             GfxPatchInfo* patchInfo, bool* outMissingTexture)
{
    if (m_Status != kReady)
        MakeReady();
    if (!bufferStart)
        bufferStart = buffer;

    for (const ValueParameter& p : m_ValueParams)
    {
        shaderprops::PropertyLocation location;
        if (IsMatrixOrArray(p))
        {
            int count = 0;
            const float* values = shaderprops::GetValueProp(props, p.m_Name, FloatCapacity(p), &count, location);
            // Whatever count the lookup reports is held between zero and the reserved capacity,
            // since a larger copy would run past the room counted in m_ValuesSize.
            count = std::max(0, std::min(count, FloatCapacity(p)));
            buffer = Write(buffer, int32_t(count));
            // Noted after the count is written, so the offset leads to the floats: for a matrix at
            // the start of the buffer it is 4, not 0.
            if (patchInfo)
                patchInfo->AddPatch(GfxPatchInfo::kPatchValue, location, p.m_Name.index, values, int32_t(buffer - bufferStart));
            std::memcpy(buffer, values, sizeof(float) * count);
            buffer += sizeof(float) * count;
        }
        else if (p.m_ColCount == 1)
        {
            const float* value = shaderprops::GetFloat(props, p.m_Name, location);
            if (patchInfo)
                patchInfo->AddPatch(GfxPatchInfo::kPatchFloat, location, p.m_Name.index, value, int32_t(buffer - bufferStart));
            const float v[4] = {*value, 0.0f, 0.0f, 0.0f};
            buffer = Write(buffer, v);
        }
        else
        {
            const Vector4f* value = shaderprops::GetVector(props, p.m_Name, location);
            if (patchInfo)
                patchInfo->AddPatch(GfxPatchInfo::kPatchVector, location, p.m_Name.index, value, int32_t(buffer - bufferStart));
            buffer = Write(buffer, *value);
        }
    }

    for (const TextureParameter& t : m_TextureParams)
    {
        // Staged: the buffer position need not suit TexEnvData's alignment.
        TexEnvData data;
        if (patchInfo)
        {
            // The call stands first in the condition so that it runs even when outMissingTexture
            // is null. The flag is only ever set, so the caller must clear it beforehand.
            if (!patchInfo->AddPatchableTexEnvAt(t.m_Name, FastPropertyName(), t.m_Dim, data, int32_t(buffer - bufferStart), props) && outMissingTexture)
                *outMissingTexture = true;
        }
        else
        {
            shaderprops::PropertyLocation location;
            TexEnv* texEnv = shaderprops::GetTexEnv(props, t.m_Name, t.m_Dim, location);
            texEnv->PrepareData(t.m_Name.index, FastPropertyName(), props, &data);
        }
        buffer = Write(buffer, data);
    }

    for (const BufferParameter& b : m_BufferParams)
    {
        shaderprops::PropertyLocation location;
        const ComputeBufferID* value = shaderprops::GetComputeBuffer(props, b.m_Name, location);
        if (patchInfo)
            patchInfo->AddPatch(GfxPatchInfo::kPatchBuffer, location, b.m_Name.index, value, int32_t(buffer - bufferStart));
        buffer = Write(buffer, int32_t(*value));
    }
    return buffer;
}
