#pragma once
// The values one GPU program reads, and their flattening into one value
// buffer before each draw. Buffer layout, in order:
//   value parameters, sorted by property name (as signed integers):
//     matrix or array: int32 float count n, then n floats
//     single float:    the float and three zeros (16 bytes)
//     vector:          four floats (16 bytes)
//   texture parameters, in insertion order: one TexEnvData (80 bytes) each
//   buffer parameters, in insertion order: one int32 compute-buffer value
// A program's ApplyGpuProgram walks the value parameters in the same order.

#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "External/tessaline/Library/FastPropertyName.h"

#include <cstdint>
#include <vector>

class GfxPatchInfo;
namespace Tessaline
{
class PropertySheet;
}

enum ShaderParamType
{
    kShaderParamFloat = 0,
    kShaderParamInt = 1,
    kShaderParamBool = 2,
    kShaderParamTypeCount
};

// Every non-built-in property a shader's programs read, sorted, without
// duplicates, with the value-buffer bytes they take.
struct PropertyNamesSet
{
    PropertyNamesSet() : valueSize(0) {}
    // True when the name was new.
    bool Add(int name);

    std::vector<int> names;
    int valueSize;
};

class GpuProgramParameters
{
public:
    struct ValueParameter
    {
        Tessaline::FastPropertyName m_Name;
        int m_Index;      // GPU location
        int m_ArraySize;
        ShaderParamType m_Type;
        uint8_t m_RowCount;
        uint8_t m_ColCount;
    };

    struct NameToValueIndex
    {
        int m_Name;
        uint32_t m_Index; // value-parameter index << 16 | constant-buffer index (0xFFFF none)
    };

    struct TextureParameter
    {
        Tessaline::FastPropertyName m_Name;
        int m_Index;
        int m_SamplerIndex;
        TextureDimension m_Dim;
    };

    struct BufferParameter
    {
        Tessaline::FastPropertyName m_Name;
        int m_Index;
    };

    enum Status
    {
        kNew = 0,
        kChanged = 1,
        kReady = 2
    };

    typedef std::vector<ValueParameter> ValueParameterArray;
    typedef std::vector<TextureParameter> TextureParameterList;
    typedef std::vector<BufferParameter> BufferParameterArray;

    GpuProgramParameters() : m_ValuesSize(0), m_Status(kNew) {}

    void AddVectorParam(int index, ShaderParamType type, int dim, const char* name, int cbIndex, PropertyNamesSet* outNames);
    void AddMatrixParam(int index, ShaderParamType type, const char* name, int rowCount, int colCount, int cbIndex, PropertyNamesSet* outNames);
    void AddTextureParam(int index, int samplerIndex, const char* name, TextureDimension dim, PropertyNamesSet* outNames);
    void AddBufferParam(int index, const char* name, PropertyNamesSet* outNames);
    // Whole records, for rebuilding a parameter set from a render-thread reply.
    void AddValueParam(const ValueParameter& param);
    void AddTextureParam(const TextureParameter& param);

    void MakeReady();
    const ValueParameterArray& GetValueParams();
    const ValueParameter* FindParam(const Tessaline::FastPropertyName& name, int* cbIndex = nullptr) const;
    const TextureParameter* FindTextureParam(const Tessaline::FastPropertyName& name, TextureDimension dim) const;

    // Writes the values for sheet into buffer; offsets noted in patchInfo are
    // relative to bufferStart. Sets *outMissingTexture when a texture was not
    // found (with a patch record only). Returns the end of the written data.
    uint8_t* PrepareValues(const Tessaline::PropertySheet* props, uint8_t* buffer, const uint8_t* bufferStart = nullptr,
                           GfxPatchInfo* patchInfo = nullptr, bool* outMissingTexture = nullptr);

    const BuiltinShaderParamIndices& GetBuiltinParams() const { return m_BuiltinParams; }
    BuiltinShaderParamIndices& GetBuiltinParams() { return m_BuiltinParams; }
    const ValueParameterArray& GetValueParamsUnsorted() const { return m_ValueParams; }
    const TextureParameterList& GetTextureParams() const { return m_TextureParams; }
    const BufferParameterArray& GetBufferParams() const { return m_BufferParams; }
    int GetValuesSize() const { return m_ValuesSize; }
    Status GetStatus() const { return m_Status; }

private:
    ValueParameterArray m_ValueParams;
    std::vector<NameToValueIndex> m_NamedParams;
    TextureParameterList m_TextureParams;
    BufferParameterArray m_BufferParams;
    BuiltinShaderParamIndices m_BuiltinParams;
    int m_ValuesSize;
    Status m_Status;
};
