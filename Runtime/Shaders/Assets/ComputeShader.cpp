/*
 * Turns the stored description of a compute shader into device programs, constant buffers and one
 * KernelRecord per kernel, whose fixed arrays run parallel to the kernel's resource lists. Setters
 * look a name up in the description and write to the record, or to one shared block of constant
 * bytes with a dirty bit per buffer. A dispatch hands the block and the record to the device and
 * then runs the program. Compute buffers are separate objects, linked in a list so that all of
 * them can be unloaded and created again when the device is lost.
 */
#include "Runtime/Shaders/Assets/ComputeShader.h"

#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
const ProfilerInformation gDispatchComputeProfile("Compute.Dispatch", kProfilerRender);

// Ends of a linked list through every live ComputeBuffer: the constructor appends, the destructor
// unlinks, and the two "All" functions walk it. There is no lock.
ComputeBuffer* s_FirstComputeBuffer = nullptr;
ComputeBuffer* s_LastComputeBuffer = nullptr;

// The first match wins and -1 means not found. The index is also the slot in the arrays that run
// parallel to the list.
template<class T>
int FindByName(const std::vector<T>& list, Tessaline::FastPropertyName name)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name)
            return int(i);
    return -1;
}

// 16 entries pass and 17 do not. Negative bind points are refused because -1 marks an unbound
// constant buffer, and the top bit of an output bind point is kOutputTextureBit.
bool ResourcesWithinLimits(const std::vector<ComputeShaderResource>& list)
{
    if (list.size() > ComputeShader::kMaxSlots)
        return false;
    for (const ComputeShaderResource& r : list)
        if (r.bindPoint < 0)
            return false;
    return true;
}
} // namespace

ComputeShader::ComputeShader(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

ComputeShader::~ComputeShader()
{
    // Needs m_ConstantBuffers still filled, because its size is the number of handles given back
    // to the device.
    DestroyRuntimeData();
}

// CreateRuntimeData writes to arrays of kMaxSlots without testing an index, so it relies on these
// limits. AwakeFromLoad reports the error.
bool ComputeShader::IsWithinRuntimeLimits() const
{
    if (m_ConstantBuffers.size() > kMaxSlots)
        return false;
    for (const ComputeShaderCB& cb : m_ConstantBuffers)
    {
        if (cb.byteSize < 0 || cb.byteSize > kMaxConstantBufferBytes)
            return false;
        // Just the sign is tested here. An offset past the end of its buffer loads, and
        // SetValueParam refuses the write.
        for (const ComputeShaderParam& p : cb.params)
            if (p.offset < 0)
                return false;
    }
    for (const ComputeShaderKernel& k : m_Kernels)
    {
        if (!ResourcesWithinLimits(k.cbs) || !ResourcesWithinLimits(k.textures) || !ResourcesWithinLimits(k.inBuffers) ||
            !ResourcesWithinLimits(k.outBuffers) || k.builtinSamplers.size() > kMaxSlots)
            return false;
        for (const ComputeShaderBuiltinSampler& s : k.builtinSamplers)
            if (s.bindPoint < 0 || s.sampler < 0)
                return false;
    }
    return true;
}

void ComputeShader::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The old programs and handles must go first: CreateRuntimeData overwrites the tables that
    // hold them.
    DestroyRuntimeData();
    if (!IsWithinRuntimeLimits())
    {
        ErrorStringObject("Compute shader has more than 16 constant buffers or resources per kernel, a constant buffer above "
                          "64 KB, or negative sizes, offsets or bind points; it is not loaded.",
                          GetInstanceID());
        // With both lists empty the object stays usable but inert: FindKernel gives -1, and
        // setters and dispatch return early because there are no records.
        m_Kernels.clear();
        m_ConstantBuffers.clear();
        return;
    }
    CreateRuntimeData();
}

// Does not release what an earlier call made, so DestroyRuntimeData has to run before it. Without
// a device the records and the constant block are still built, but no programs or buffers.
void ComputeShader::CreateRuntimeData()
{
    m_Records.assign(m_Kernels.size(), KernelRecord());
    GfxDevice* device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    for (size_t k = 0; k < m_Kernels.size(); ++k)
    {
        const ComputeShaderKernel& kernel = m_Kernels[k];
        KernelRecord& record = m_Records[k];
        std::memset(static_cast<void*>(&record), 0, sizeof(record));
        if (device != nullptr && !kernel.code.empty())
            record.program = device->CreateComputeProgram(kernel.code.data(), kernel.code.size());
        // Zero is a valid bind point, so "not bound by this kernel" needs -1. The slot is the
        // index in the shader's own buffer list, not in the kernel's: a kernel that binds only the
        // second buffer, at point 0, gets -1, 0, -1 and so on.
        std::fill(record.cbBindPoints, record.cbBindPoints + kMaxSlots, -1);
        for (const ComputeShaderResource& cb : kernel.cbs)
        {
            const int index = FindByName(m_ConstantBuffers, cb.name);
            if (index >= 0)
                record.cbBindPoints[index] = cb.bindPoint;
        }
        for (size_t i = 0; i < kernel.textures.size(); ++i)
            record.textureBindPoints[i] = kernel.textures[i].bindPoint;
        // Packs the sampler in the high half and the bind point in the low half: sampler 3 at bind
        // point 2 gives 0x00030002.
        for (size_t i = 0; i < kernel.builtinSamplers.size(); ++i)
            record.samplers[i] = (unsigned(kernel.builtinSamplers[i].sampler) << 16) | unsigned(kernel.builtinSamplers[i].bindPoint);
        for (size_t i = 0; i < kernel.inBuffers.size(); ++i)
            record.inBufferBindPoints[i] = kernel.inBuffers[i].bindPoint;
        // Outputs start out as buffers, with the texture bit clear, until SetTextureParam sets it.
        for (size_t i = 0; i < kernel.outBuffers.size(); ++i)
            record.outBindPoints[i] = uint32_t(kernel.outBuffers[i].bindPoint) & ~kOutputTextureBit;
    }
    // Lays the buffers end to end in one block: sizes 64, 16 and 256 give offsets 0, 64 and 80 and
    // a total of 336 bytes.
    uint32_t total = 0;
    m_CBDirty = 0;
    for (size_t c = 0; c < m_ConstantBuffers.size(); ++c)
    {
        m_CBSizes[c] = uint32_t(m_ConstantBuffers[c].byteSize);
        m_CBOffsets[c] = total;
        total += m_CBSizes[c];
    }
    m_CBData.assign(total, 0);
    if (device != nullptr && !m_ConstantBuffers.empty())
        device->CreateComputeConstantBuffers(unsigned(m_ConstantBuffers.size()), m_CBSizes, m_CBs);
}

void ComputeShader::DestroyRuntimeData()
{
    GfxDevice* device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    if (device != nullptr)
    {
        for (KernelRecord& record : m_Records)
            device->DestroyComputeProgram(record.program);
        // AwakeFromLoad calls this before it checks the limits, so a loaded list may be too long:
        // 20 entries are cut to the 16 that m_CBs holds.
        if (!m_ConstantBuffers.empty())
            device->DestroyComputeConstantBuffers(unsigned(std::min<size_t>(m_ConstantBuffers.size(), kMaxSlots)), m_CBs);
    }
    m_Records.clear();
    m_CBData.clear();
    std::fill(m_CBs, m_CBs + kMaxSlots, ConstantBufferHandle());
    m_CBDirty = 0;
}

int ComputeShader::FindKernel(Tessaline::FastPropertyName name) const
{
    return FindByName(m_Kernels, name);
}

// Bounds in 64 bits: an offset near the top of int plus the byte count must not wrap.
void ComputeShader::SetValueParam(Tessaline::FastPropertyName name, int byteCount, const void* data)
{
    // An empty block means that the runtime data is not built, or that the buffers hold no bytes.
    if (byteCount <= 0 || data == nullptr || m_CBData.empty())
        return;
    // The search goes on after a match, so a parameter of the same name in several buffers is
    // written in each.
    for (size_t c = 0; c < m_ConstantBuffers.size() && c < kMaxSlots; ++c)
        for (const ComputeShaderParam& param : m_ConstantBuffers[c].params)
        {
            if (param.name != name)
                continue;
            const int64_t size = m_CBSizes[c];
            // A write that does not fit whole is refused, not clipped: in a buffer of 64 bytes, 16
            // bytes at offset 48 end at 64 and pass, 20 end at 68 and fail. The return ends the
            // whole call, not just this buffer.
            if (param.offset < 0 || param.offset >= size || int64_t(param.offset) + byteCount > size ||
                int64_t(m_CBOffsets[c]) + param.offset + byteCount > int64_t(m_CBData.size()))
                return;
            m_CBDirty |= 1u << c;
            std::memcpy(m_CBData.data() + m_CBOffsets[c] + param.offset, data, size_t(byteCount));
        }
}

// The name is looked up among inputs and outputs alike, and a match in both sets both. An unknown
// name changes nothing.
void ComputeShader::SetTextureParam(unsigned kernelIndex, Tessaline::FastPropertyName name, TextureID texture)
{
    if (kernelIndex >= m_Records.size())
        return;
    const ComputeShaderKernel& kernel = m_Kernels[kernelIndex];
    KernelRecord& record = m_Records[kernelIndex];
    const int input = FindByName(kernel.textures, name);
    if (input >= 0)
        record.textures[input] = texture;
    const int output = FindByName(kernel.outBuffers, name);
    if (output >= 0)
    {
        record.outTextures[output] = texture;
        // Bind point 1 becomes 0x80000001. The bit says which of outTextures and outBuffers counts
        // for this slot, since the other may keep an older entry.
        record.outBindPoints[output] |= kOutputTextureBit;
    }
}

void ComputeShader::SetBufferParam(unsigned kernelIndex, Tessaline::FastPropertyName name, ComputeBufferID buffer)
{
    if (kernelIndex >= m_Records.size())
        return;
    const ComputeShaderKernel& kernel = m_Kernels[kernelIndex];
    KernelRecord& record = m_Records[kernelIndex];
    const int input = FindByName(kernel.inBuffers, name);
    if (input >= 0)
        record.inBuffers[input] = buffer;
    const int output = FindByName(kernel.outBuffers, name);
    if (output >= 0)
    {
        record.outBuffers[output] = buffer;
        // Makes the slot a buffer again: 0x80000001 goes back to 1.
        record.outBindPoints[output] &= ~kOutputTextureBit;
    }
}

void ComputeShader::DispatchComputeShader(unsigned kernelIndex, int threadsX, int threadsY, int threadsZ)
{
    if (!gGraphicsCaps.hasComputeShaders)
    {
        ErrorString("Platform does not support compute shaders");
        return;
    }
    // m_Records is empty after DestroyRuntimeData, so a dispatch between device loss and reload
    // ends here.
    if (kernelIndex >= m_Records.size() || !IsGfxDevice())
        return;
    // The early returns come before this point, so the section changed here is always restored at
    // the end.
    const int32_t savedSection = g_CurrentGPUSection;
    g_CurrentGPUSection = 0;
    ProfilerScope sample(gDispatchComputeProfile, this);
    GfxDevice& device = GetGfxDevice();
    const ComputeShaderKernel& kernel = m_Kernels[kernelIndex];
    KernelRecord& record = m_Records[kernelIndex];
    // Constants and resources go to the device first, because the dispatch call itself carries
    // only the program and the thread counts.
    device.UpdateComputeConstantBuffers(unsigned(m_ConstantBuffers.size()), m_CBs, m_CBDirty, m_CBData.size(), m_CBData.data(), m_CBSizes,
                                        m_CBOffsets, record.cbBindPoints);
    device.UpdateComputeResources(unsigned(kernel.textures.size()), record.textures, record.textureBindPoints,
                                  unsigned(kernel.builtinSamplers.size()), record.samplers, unsigned(kernel.inBuffers.size()),
                                  record.inBuffers, record.inBufferBindPoints, unsigned(kernel.outBuffers.size()), record.outBuffers,
                                  record.outTextures, record.outBindPoints);
    device.DispatchComputeProgram(record.program, unsigned(threadsX), unsigned(threadsY), unsigned(threadsZ));
    gpu_time_sample();
    // Buffers this kernel does not bind stay dirty for the next one that does.
    for (size_t c = 0; c < m_ConstantBuffers.size(); ++c)
        if (record.cbBindPoints[c] >= 0)
            m_CBDirty &= ~(1u << c);
    g_CurrentGPUSection = savedSection;
}

void ComputeShader::DestroyAllRuntimeData()
{
    std::vector<ComputeShader*> shaders;
    Object::FindObjectsOfType(shaders);
    for (ComputeShader* shader : shaders)
        shader->DestroyRuntimeData();
}

// Records and constant block start empty again: values, textures and buffers set before the loss
// have to be set once more.
void ComputeShader::CreateAllRuntimeData()
{
    std::vector<ComputeShader*> shaders;
    Object::FindObjectsOfType(shaders);
    for (ComputeShader* shader : shaders)
        shader->CreateRuntimeData();
}

template<class TransferFunction>
void ComputeShader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Kernels, "kernels");
    transfer.Transfer(m_ConstantBuffers, "constantBuffers");
}

IMPLEMENT_OBJECT_SERIALIZE(ComputeShader)
IMPLEMENT_CLASS(ComputeShader)

// ---- ComputeBuffer ----------------------------------------------------------

ComputeBuffer::ComputeBuffer(uint32_t count, uint32_t stride, uint32_t typeFlags)
    : m_Count(count), m_Stride(stride), m_TypeFlags(typeFlags), m_BufferHandle(0), m_Previous(s_LastComputeBuffer), m_Next(nullptr)
{
    // Linked before the load, so a buffer made while there is no device is still found by
    // ReloadAllToGfxDevice later.
    if (s_LastComputeBuffer != nullptr)
        s_LastComputeBuffer->m_Next = this;
    else
        s_FirstComputeBuffer = this;
    s_LastComputeBuffer = this;
    ReloadToGfxDevice();
}

ComputeBuffer::~ComputeBuffer()
{
    // After the unload the neighbours are joined. A missing neighbour means this was an end of the
    // list, and then the list's own end pointer moves instead.
    UnloadFromGfxDevice();
    (m_Previous ? m_Previous->m_Next : s_FirstComputeBuffer) = m_Next;
    (m_Next ? m_Next->m_Previous : s_LastComputeBuffer) = m_Previous;
}

// With stride 12 and count 10, a size of 50 gives 48, four whole elements, and a size of 500 gives
// 120, the full buffer.
size_t ComputeBuffer::WholeElementBytes(size_t size) const
{
    // Keeps the division below from dividing by zero.
    if (m_Stride == 0)
        return 0;
    // Widened before multiplying, so that on 64-bit targets count times stride does not wrap at 32
    // bits.
    const size_t n = std::min<size_t>(size, size_t(m_Count) * m_Stride);
    return n / m_Stride * m_Stride;
}

void ComputeBuffer::SetData(const void* data, size_t size)
{
    if (data == nullptr || size == 0 || m_BufferHandle == 0 || !IsGfxDevice())
        return;
    GetGfxDevice().SetComputeBufferData(m_BufferHandle, data, WholeElementBytes(size));
}

void ComputeBuffer::GetData(void* dest, size_t size)
{
    if (dest == nullptr || size == 0 || m_BufferHandle == 0 || !IsGfxDevice())
        return;
    GetGfxDevice().GetComputeBufferData(m_BufferHandle, dest, WholeElementBytes(size));
}

void ComputeBuffer::CopyCount(ComputeBuffer* source, ComputeBuffer* dest, uint32_t destOffset)
{
    // Both buffers must be on the device, and the source needs one of the counter bits: type flags
    // of 1 give 1 & 6 = 0 and nothing is copied.
    if (source == nullptr || dest == nullptr || source->m_BufferHandle == 0 || dest->m_BufferHandle == 0 ||
        (source->m_TypeFlags & kCounterFlags) == 0 || !IsGfxDevice())
        return;
    GetGfxDevice().CopyComputeBufferCount(source->m_BufferHandle, dest->m_BufferHandle, destOffset);
}

void ComputeBuffer::UnloadFromGfxDevice()
{
    if (m_BufferHandle != 0 && IsGfxDevice())
    {
        // The buffer is destroyed while its ID is still valid, and the ID is freed after that.
        GetGfxDevice().DestroyComputeBuffer(m_BufferHandle);
        GetGfxDevice().FreeComputeBufferID(m_BufferHandle);
    }
    // Zero means "not on the device". It is set even when no device is left, so a second unload
    // does nothing.
    m_BufferHandle = 0;
}

// Takes a new ID without giving back an old one, so unload first. Only count, stride and flags are
// kept here, not the contents, so the data must be set again.
void ComputeBuffer::ReloadToGfxDevice()
{
    if (!IsGfxDevice())
        return;
    m_BufferHandle = GetGfxDevice().CreateComputeBufferID();
    GetGfxDevice().CreateComputeBuffer(m_BufferHandle, m_Count, m_Stride, m_TypeFlags);
}

void ComputeBuffer::UnloadAllFromGfxDevice()
{
    for (ComputeBuffer* b = s_FirstComputeBuffer; b != nullptr; b = b->m_Next)
        b->UnloadFromGfxDevice();
}

void ComputeBuffer::ReloadAllToGfxDevice()
{
    for (ComputeBuffer* b = s_FirstComputeBuffer; b != nullptr; b = b->m_Next)
        b->ReloadToGfxDevice();
}
