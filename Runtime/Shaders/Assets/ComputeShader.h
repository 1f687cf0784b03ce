#pragma once
// Compute shaders: compiled kernels with the description of their constant
// buffers, textures, samplers and buffers, bound by name and dispatched on
// the device; and compute buffers, GPU buffers of count x stride bytes. A
// device without compute support logs an error on dispatch and does nothing
// else. The runtime model holds at most 16 constant buffers per shader and 16
// entries of each resource list per kernel: stored shaders beyond those
// limits, or with negative sizes, offsets or bind points, are refused at
// load. Main thread only.

#include "External/tessaline/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <cstdint>
#include <string>
#include <vector>

namespace compute_detail
{
// A property name stored as its text "name".
template<class TransferFunction>
void TransferPropertyName(Tessaline::FastPropertyName& name, TransferFunction& transfer)
{
    std::string text;
    if constexpr (!TransferFunction::IsReading())
        text = name.IsValid() ? name.GetName() : "";
    transfer.Transfer(text, "name");
    if constexpr (TransferFunction::IsReading())
        name.Init(text.c_str());
}
} // namespace compute_detail

struct ComputeShaderResource
{
    Tessaline::FastPropertyName name;
    int32_t bindPoint = 0;
    DECLARE_SERIALIZE_NO_PPTR(ComputeShaderResource)
};

struct ComputeShaderBuiltinSampler
{
    int32_t sampler = 0;
    int32_t bindPoint = 0;
    DECLARE_SERIALIZE_NO_PPTR(ComputeShaderBuiltinSampler)
};

struct ComputeShaderParam
{
    Tessaline::FastPropertyName name;
    int32_t type = 0;
    int32_t offset = 0;
    int32_t arraySize = 0;
    int32_t rowCount = 0;
    int32_t colCount = 0;
    DECLARE_SERIALIZE_NO_PPTR(ComputeShaderParam)
};

struct ComputeShaderCB
{
    Tessaline::FastPropertyName name;
    int32_t byteSize = 0;
    std::vector<ComputeShaderParam> params;
    DECLARE_SERIALIZE_NO_PPTR(ComputeShaderCB)
};

struct ComputeShaderKernel
{
    Tessaline::FastPropertyName name;
    std::vector<ComputeShaderResource> cbs;
    std::vector<ComputeShaderResource> textures;
    std::vector<ComputeShaderBuiltinSampler> builtinSamplers;
    std::vector<ComputeShaderResource> inBuffers;
    std::vector<ComputeShaderResource> outBuffers;
    std::vector<uint8_t> code;
    DECLARE_SERIALIZE_NO_PPTR(ComputeShaderKernel)
};

class ComputeShader : public NamedObject
{
    REGISTER_DERIVED_CLASS(ComputeShader, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum { kMaxSlots = 16 };
    // A GPU constant buffer binds at most 4096 four-float registers; the cap
    // also keeps the summed block of 16 buffers far inside 32 bits.
    static constexpr int kMaxConstantBufferBytes = 65536;
    // Set in an output bind point while the slot holds a texture.
    static constexpr uint32_t kOutputTextureBit = 0x80000000u;

    struct KernelRecord
    {
        ComputeProgramHandle program;
        int cbBindPoints[kMaxSlots];
        int textureBindPoints[kMaxSlots];
        TextureID textures[kMaxSlots];
        unsigned samplers[kMaxSlots];
        int inBufferBindPoints[kMaxSlots];
        ComputeBufferID inBuffers[kMaxSlots];
        uint32_t outBindPoints[kMaxSlots];
        ComputeBufferID outBuffers[kMaxSlots];
        TextureID outTextures[kMaxSlots];
    };

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    int FindKernel(Tessaline::FastPropertyName name) const;
    void SetValueParam(Tessaline::FastPropertyName name, int byteCount, const void* data);
    void SetTextureParam(unsigned kernelIndex, Tessaline::FastPropertyName name, TextureID texture);
    void SetBufferParam(unsigned kernelIndex, Tessaline::FastPropertyName name, ComputeBufferID buffer);
    void DispatchComputeShader(unsigned kernelIndex, int threadsX, int threadsY, int threadsZ);

    void CreateRuntimeData();
    void DestroyRuntimeData();
    // False (logged) when the stored description exceeds the runtime model.
    bool IsWithinRuntimeLimits() const;

    std::vector<ComputeShaderKernel>& GetKernels() { return m_Kernels; }
    std::vector<ComputeShaderCB>& GetConstantBuffers() { return m_ConstantBuffers; }
    const std::vector<KernelRecord>& GetKernelRecords() const { return m_Records; }
    uint32_t GetDirtyMask() const { return m_CBDirty; }
    const std::vector<uint8_t>& GetConstantData() const { return m_CBData; }

    // Device loss: every shader's runtime data goes, and is made again.
    static void DestroyAllRuntimeData();
    static void CreateAllRuntimeData();

private:
    std::vector<ComputeShaderKernel> m_Kernels;
    std::vector<ComputeShaderCB> m_ConstantBuffers;

    std::vector<KernelRecord> m_Records;
    std::vector<uint8_t> m_CBData;
    uint32_t m_CBOffsets[kMaxSlots] = {};
    uint32_t m_CBSizes[kMaxSlots] = {};
    ConstantBufferHandle m_CBs[kMaxSlots] = {};
    uint32_t m_CBDirty = 0;
};

class ComputeBuffer
{
public:
    // Type flags with these bits carry a hidden counter.
    enum { kCounterFlags = 2 | 4 };

    ComputeBuffer(uint32_t count, uint32_t stride, uint32_t typeFlags);
    ~ComputeBuffer();
    ComputeBuffer(const ComputeBuffer&) = delete;
    ComputeBuffer& operator=(const ComputeBuffer&) = delete;

    // Whole elements only, no more than the buffer holds.
    void SetData(const void* data, size_t size);
    void GetData(void* dest, size_t size);
    static void CopyCount(ComputeBuffer* source, ComputeBuffer* dest, uint32_t destOffset);

    void UnloadFromGfxDevice();
    void ReloadToGfxDevice();
    static void UnloadAllFromGfxDevice();
    static void ReloadAllToGfxDevice();

    uint32_t GetCount() const { return m_Count; }
    uint32_t GetStride() const { return m_Stride; }
    ComputeBufferID GetBufferHandle() const { return m_BufferHandle; }

private:
    size_t WholeElementBytes(size_t size) const;

    uint32_t m_Count;
    uint32_t m_Stride;
    uint32_t m_TypeFlags;
    ComputeBufferID m_BufferHandle;
    ComputeBuffer* m_Previous;
    ComputeBuffer* m_Next;
};

template<class TransferFunction>
void ComputeShaderResource::Transfer(TransferFunction& transfer)
{
    compute_detail::TransferPropertyName(name, transfer);
    transfer.Transfer(bindPoint, "bindPoint");
}

template<class TransferFunction>
void ComputeShaderBuiltinSampler::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(sampler, "sampler");
    transfer.Transfer(bindPoint, "bindPoint");
}

template<class TransferFunction>
void ComputeShaderParam::Transfer(TransferFunction& transfer)
{
    compute_detail::TransferPropertyName(name, transfer);
    transfer.Transfer(type, "type");
    transfer.Transfer(offset, "offset");
    transfer.Transfer(arraySize, "arraySize");
    transfer.Transfer(rowCount, "rowCount");
    transfer.Transfer(colCount, "colCount");
}

template<class TransferFunction>
void ComputeShaderCB::Transfer(TransferFunction& transfer)
{
    compute_detail::TransferPropertyName(name, transfer);
    transfer.Transfer(byteSize, "byteSize");
    transfer.Transfer(params, "params");
}

template<class TransferFunction>
void ComputeShaderKernel::Transfer(TransferFunction& transfer)
{
    compute_detail::TransferPropertyName(name, transfer);
    transfer.Transfer(cbs, "cbs");
    transfer.Transfer(textures, "textures");
    transfer.Transfer(builtinSamplers, "builtinSamplers");
    transfer.Transfer(inBuffers, "inBuffers");
    transfer.Transfer(outBuffers, "outBuffers");
    transfer.Transfer(code, "code", kHideInEditorMask);
    transfer.Align();
}
