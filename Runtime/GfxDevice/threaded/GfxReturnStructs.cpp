/*
 * Flattens the output of GPU program creation into one block of bytes and rebuilds an output from
 * such a block. The constructor appends parameter, channel and error records behind a header while
 * it gathers their texts in a separate area, which it puts at the end. Records refer to texts by
 * offsets into that area, and the header refers to the records by offsets into the block, so the
 * block holds no addresses and can be moved freely. GetOutput checks that the ranges named by the
 * header lie inside the block before it creates anything. Writer and reader must agree on the
 * record types and on the 38 bytes of channel data.
 */
#include "Runtime/GfxDevice/threaded/GfxReturnStructs.h"

#include "External/tessaline/Library/ShaderErrors.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace
{
// The string area as it is built: offsets of the texts in the order met.
struct StringArea
{
    // Returns where the text starts, counted from the start of the area. Adding "_Tint" first
    // returns 0 and takes 6 bytes with its terminator, so the next text starts at 6. Equal texts
    // are stored again, and an empty one still takes its terminator.
    int32_t Add(const std::string& text)
    {
        const int32_t offset = int32_t(bytes.size());
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back('\0');
        return offset;
    }
    std::vector<char> bytes;
};

template<class T>
int32_t Append(std::vector<uint8_t>& dest, const T& record)
{
    // The offset must be taken before the resize, and data() after it, because growing the vector
    // can move its storage.
    const int32_t offset = int32_t(dest.size());
    dest.resize(dest.size() + sizeof(T));
    std::memcpy(dest.data() + offset, &record, sizeof(T));
    return offset;
}

// True when count records of T at offset lie inside the block.
template<class T>
bool InBlock(size_t blockSize, int32_t offset, int32_t count)
{
    // An empty list passes whatever its offset is, since nothing will be read through it; the
    // header's offsets stay 0 when the output has no parameters.
    if (count == 0)
        return true;
    if (offset < 0 || count < 0)
        return false;
    // The sum is done in 64 bits so that a huge count cannot wrap: 268435456 records of 16 bytes
    // are 4294967296 bytes, which would be 0 in 32 bits.
    return uint64_t(offset) + uint64_t(count) * sizeof(T) <= blockSize;
}

// Copies the record out rather than casting the pointer, because the block comes as plain bytes
// with no promise of alignment. The range must have passed InBlock first.
template<class T>
T RecordAt(const uint8_t* block, int32_t offset, int32_t index)
{
    T record;
    std::memcpy(&record, block + offset + size_t(index) * sizeof(T), sizeof(T));
    return record;
}

// Turns a missing name into an empty one, since building a std::string from a null pointer is
// undefined.
const char* NameText(const Tessaline::FastPropertyName& name)
{
    const char* text = name.GetName();
    return text ? text : "";
}
}

std::string GetStringAtOffset(const char* area, int32_t areaSize, int32_t offset)
{
    if (offset < 0 || offset >= areaSize)
    {
        ErrorString("Invalid offset in GetStringAtOffset()");
        return std::string();
    }
    const char* start = area + offset;
    // The search stops at the end of the area, so a last text without a terminator gives the
    // remaining bytes instead of reading on.
    const void* end = std::memchr(start, '\0', size_t(areaSize - offset));
    return std::string(start, end ? static_cast<const char*>(end) - start : size_t(areaSize - offset));
}

GfxRet_CreateGpuProgram::GfxRet_CreateGpuProgram(const CreateGpuProgramOutput& output, std::vector<uint8_t>& dest)
{
    // Reserves 72 zero bytes for this header, so the first record starts at offset 72. With two
    // values, one texture and one buffer, the values are at 72, the texture at 104, the buffer at
    // 120, and the next record starts at 128.
    dest.assign(sizeof(GfxRet_CreateGpuProgram), 0);
    StringArea strings;
    perFogModeParamsEnabled = output.perFogModeParamsEnabled ? 1 : 0;
    if (const GpuProgramParameters* p = output.params)
    {
        params.valuesOffset = int32_t(dest.size());
        for (const GpuProgramParameters::ValueParameter& v : p->GetValueParamsUnsorted())
            Append(dest, GfxRet_ValueParameter{strings.Add(NameText(v.m_Name)), v.m_Index, v.m_ArraySize, v.m_RowCount, v.m_ColCount, {}});
        params.valueCount = int32_t(p->GetValueParamsUnsorted().size());
        params.texturesOffset = int32_t(dest.size());
        for (const GpuProgramParameters::TextureParameter& t : p->GetTextureParams())
            Append(dest, GfxRet_TextureParameter{strings.Add(NameText(t.m_Name)), t.m_Index, t.m_SamplerIndex, int32_t(t.m_Dim)});
        params.textureCount = int32_t(p->GetTextureParams().size());
        params.buffersOffset = int32_t(dest.size());
        for (const GpuProgramParameters::BufferParameter& b : p->GetBufferParams())
            Append(dest, GfxRet_BufferParameter{strings.Add(NameText(b.m_Name)), b.m_Index});
        params.bufferCount = int32_t(p->GetBufferParams().size());
    }
    if (const ChannelAssigns* channels = output.channelAssigns)
    {
        GfxRet_ChannelAssigns record = {};
        static_assert(sizeof(ChannelAssigns) >= 38, "channel assigns layout");
        // The 38 bytes are two 4-byte maps, 29 channel bytes and one flag byte; the two pad bytes
        // keep the zeros from the initialiser.
        std::memcpy(&record, channels, 38);
        hasChannelAssigns = 1;
        channelAssignsOffset = Append(dest, record);
    }
    errorsOffset = int32_t(dest.size());
    if (const ShaderErrors* errors = output.shaderErrors)
    {
        for (const ShaderErrors::ShaderError& e : *errors)
        {
            GfxRet_ShaderError record = {};
            record.messageOffset = strings.Add(e.message);
            record.messageDetailsOffset = strings.Add(e.messageDetails);
            record.platform = e.platform;
            record.line = e.line;
            record.warning = e.warning;
            record.programError = e.programError;
            Append(dest, record);
            ++errorCount;
        }
    }
    // The area can be placed only now, when no more records will be appended. The text offsets
    // already stored remain right because they count from the area's start, not the block's.
    stringAreaOffset = int32_t(dest.size());
    stringAreaSize = int32_t(strings.bytes.size());
    dest.insert(dest.end(), strings.bytes.begin(), strings.bytes.end());
    // Must come last: the counts and offsets were gathered in this object's members, and the
    // reserved bytes are still zero until this copy.
    std::memcpy(dest.data(), this, sizeof(*this));
}

bool GfxRet_CreateGpuProgram::GetOutput(const uint8_t* block, size_t blockSize, CreateGpuProgramOutput& output)
{
    if (block == nullptr || blockSize < sizeof(GfxRet_CreateGpuProgram))
    {
        ErrorString("GPU program return block is too small");
        return false;
    }
    GfxRet_CreateGpuProgram top;
    std::memcpy(&top, block, sizeof(top));
    const Gfx_GpuProgramParameters& p = top.params;
    // The ranges are checked together before output is touched, so a refused block leaves it as it
    // was. Text offsets are not part of this check; GetStringAtOffset handles them one by one.
    const bool fits = InBlock<GfxRet_ValueParameter>(blockSize, p.valuesOffset, p.valueCount) &&
                      InBlock<GfxRet_TextureParameter>(blockSize, p.texturesOffset, p.textureCount) &&
                      InBlock<GfxRet_BufferParameter>(blockSize, p.buffersOffset, p.bufferCount) &&
                      InBlock<GfxRet_ChannelAssigns>(blockSize, top.channelAssignsOffset, top.hasChannelAssigns ? 1 : 0) &&
                      InBlock<GfxRet_ShaderError>(blockSize, top.errorsOffset, top.errorCount) &&
                      InBlock<char>(blockSize, top.stringAreaOffset, top.stringAreaSize);
    if (!fits)
    {
        ErrorString("GPU program return block holds a record outside the block");
        return false;
    }
    const char* area = reinterpret_cast<const char*>(block) + top.stringAreaOffset;
    const int32_t areaSize = top.stringAreaSize;
    output.perFogModeParamsEnabled = top.perFogModeParamsEnabled != 0;
    // The parameter object is created only when there is something to put in it; the block does
    // not tell an empty set from none.
    if (p.valueCount > 0 || p.textureCount > 0 || p.bufferCount > 0)
    {
        GpuProgramParameters& params = output.CreateParams();
        for (int32_t i = 0; i < p.valueCount; ++i)
        {
            const GfxRet_ValueParameter r = RecordAt<GfxRet_ValueParameter>(block, p.valuesOffset, i);
            GpuProgramParameters::ValueParameter v;
            v.m_Name.Init(GetStringAtOffset(area, areaSize, r.nameOffset).c_str());
            v.m_Index = r.index;
            v.m_ArraySize = r.arraySize;
            v.m_Type = kShaderParamFloat; // not carried
            v.m_RowCount = r.rowCount;
            v.m_ColCount = r.colCount;
            params.AddValueParam(v);
        }
        for (int32_t i = 0; i < p.textureCount; ++i)
        {
            const GfxRet_TextureParameter r = RecordAt<GfxRet_TextureParameter>(block, p.texturesOffset, i);
            GpuProgramParameters::TextureParameter t;
            t.m_Name.Init(GetStringAtOffset(area, areaSize, r.nameOffset).c_str());
            t.m_Index = r.index;
            t.m_SamplerIndex = r.samplerIndex;
            t.m_Dim = TextureDimension(r.dimension);
            params.AddTextureParam(t);
        }
        for (int32_t i = 0; i < p.bufferCount; ++i)
        {
            const GfxRet_BufferParameter r = RecordAt<GfxRet_BufferParameter>(block, p.buffersOffset, i);
            params.AddBufferParam(r.index, GetStringAtOffset(area, areaSize, r.nameOffset).c_str(), nullptr);
        }
    }
    if (top.hasChannelAssigns)
    {
        const GfxRet_ChannelAssigns r = RecordAt<GfxRet_ChannelAssigns>(block, top.channelAssignsOffset, 0);
        // Stops at 38 bytes so that the record's padding is not written into the channel assigns.
        std::memcpy(static_cast<void*>(&output.CreateChannelAssigns()), &r, 38);
    }
    if (top.errorCount > 0)
    {
        ShaderErrors& errors = output.CreateShaderErrors();
        for (int32_t i = 0; i < top.errorCount; ++i)
        {
            const GfxRet_ShaderError r = RecordAt<GfxRet_ShaderError>(block, top.errorsOffset, i);
            ShaderErrors::ShaderError e;
            e.message = GetStringAtOffset(area, areaSize, r.messageOffset);
            e.messageDetails = GetStringAtOffset(area, areaSize, r.messageDetailsOffset);
            e.platform = r.platform;
            e.line = r.line;
            e.warning = r.warning != 0;
            e.programError = r.programError != 0;
            errors.AddShaderError(e);
        }
    }
    return true;
}
