/*
 * Decodes a packed sub-program record in one forward pass. LoadGpuProgramFromData checks the range
 * and owns the result while ReadRecord fills it, field by field, through a RecordReader whose
 * cursor only moves forward. A false from any read travels straight up, and the partly filled
 * sub-program is destroyed. The reads must stay in the record's order, since nothing in the data
 * marks where a field starts.
 */
#include "Runtime/Shaders/GpuPrograms/GpuProgramData.h"

#include "External/tessaline/Library/ParserShader.h"
#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <climits>
#include <cstring>
#include <memory>
#include <string>

using Tessaline::ParserSubProgram;

namespace
{
// These values are stored in the record, so they must not be renumbered.
enum ResourceKind
{
    kResourceTexture = 0,
    kResourceConstantBuffer = 1,
    kResourceComputeBuffer = 2
};

// Counts from the data are never trusted for reservations: every element is
// read, and checked, before it is stored.
class RecordReader
{
public:
    RecordReader(const uint8_t* begin, const uint8_t* end) : m_At(begin), m_End(end) {}

    bool Word(uint32_t& out)
    {
        if (Remaining() < 4)
            return false;
        // Built from single bytes because strings are not padded, so a word after one can start at
        // any address. It also makes the result independent of the host's byte order.
        out = uint32_t(m_At[0]) | (uint32_t(m_At[1]) << 8) | (uint32_t(m_At[2]) << 16) | (uint32_t(m_At[3]) << 24);
        m_At += 4;
        return true;
    }
    bool Int(int& out)
    {
        uint32_t word = 0;
        if (!Word(word))
            return false;
        // Words above INT_MAX are clamped instead of turning negative: 0x80000000 reads as
        // 2147483647.
        out = word > uint32_t(INT_MAX) ? INT_MAX : int(word);
        return true;
    }
    bool String(std::string& out)
    {
        uint32_t length = 0;
        // The length is compared with what remains, not added to the cursor, so a huge length
        // cannot overflow the pointer.
        if (!Word(length) || Remaining() < length)
            return false;
        out.assign(reinterpret_cast<const char*>(m_At), length);
        m_At += length;
        return true;
    }

private:
    // Needs m_At at or before m_End, or the cast would give a huge size. The loader checks this at
    // the start, and each read keeps it by testing before it advances.
    size_t Remaining() const { return size_t(m_End - m_At); }

    const uint8_t* m_At;
    const uint8_t* m_End;
};

bool ReadParameter(RecordReader& in, ParserSubProgram& sub)
{
    std::string name;
    int type = 0, rows = 0, columns = 0, index = 0;
    uint32_t skipped = 0;
    if (!in.String(name) || !in.Int(type) || !in.Int(rows) || !in.Int(columns) || !in.Word(skipped) || !in.Int(index))
        return false;
    // One row makes a vector whose size is the column count; any other row count makes a matrix,
    // for which the column count is dropped. So 1 row by 3 columns becomes a vector of 3.
    if (rows == 1)
        sub.AddVectorParam(std::move(name), type, index, columns);
    else
        sub.AddMatrixParam(std::move(name), type, index, rows);
    return true;
}

bool ReadRecord(RecordReader& in, ParserSubProgram& sub)
{
    uint32_t word = 0;
    if (!in.Word(word) || word != kGpuProgramDataMagic)
        return false;
    // Four header words are stepped over without being interpreted, but they must be present.
    for (int i = 0; i < 4; ++i)
        if (!in.Word(word))
            return false;

    uint32_t count = 0;
    if (!in.Word(count))
        return false;
    std::string text;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!in.String(text))
            return false;
        sub.keywords.Enable(keywords::Create(text));
    }
    if (!in.String(sub.source))
        return false;

    uint32_t extraChannels = 0;
    if (!in.Word(extraChannels) || !in.Word(count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t source = 0, target = 0;
        if (!in.Word(source) || !in.Word(target))
            return false;
        // The words index the inputs and shift the masks.
        if (source >= uint32_t(kShaderChannelCount) || target >= uint32_t(kVertexCompCount))
            return false;
        sub.channels.Bind(int(source), int(target));
    }
    // Adds source channels that no binding names. Bindings from 0 and 3 with an extra mask of 2
    // give bits 0, 1 and 3.
    sub.channels.sourceMask |= extraChannels;

    if (!in.Word(count))
        return false;
    // A false count costs little: the loop ends at the first read that runs out of data.
    for (uint32_t block = 0; block < count; ++block)
    {
        int size = 0;
        uint32_t parameters = 0;
        if (!in.String(text) || !in.Int(size) || !in.Word(parameters))
            return false;
        // The first block holds the parameters outside any constant buffer.
        if (block > 0)
            sub.SetConstBuffer(text, size);
        for (uint32_t i = 0; i < parameters; ++i)
            if (!ReadParameter(in, sub))
                return false;
    }

    if (!in.Word(count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t kind = 0, extra = 0;
        int index = 0;
        if (!in.String(text) || !in.Word(kind) || !in.Int(index) || !in.Word(extra))
            return false;
        if (kind == kResourceTexture)
        {
            // The low byte is the dimension and the next 16 bits the sampler, with 0xFFFF meaning
            // none. So 0x00000105 is dimension 5 with sampler 1, and 0x00FFFF02 is dimension 2
            // with sampler -1.
            const int dimension = int(extra & 0xFF);
            if (dimension >= kTexDimCount)
                return false;
            const uint32_t sampler = (extra >> 8) & 0xFFFF;
            if (sub.textureParams.capacity() == 0)
                sub.textureParams.reserve(4); // room for a typical program's textures
            sub.textureParams.push_back(
                ParserSubProgram::TextureParameter{text, index, sampler == 0xFFFF ? -1 : int(sampler), dimension});
        }
        else if (kind == kResourceConstantBuffer)
            sub.constantBufferBindings.push_back(ParserSubProgram::BufferBinding{text, index});
        else if (kind == kResourceComputeBuffer)
            sub.bufferParams.push_back(ParserSubProgram::BufferBinding{text, index});
    }
    // Bytes after the last resource are not looked at, and a resource of another kind is read and
    // dropped without failing the record.
    return true;
}
}

ParserSubProgram* LoadGpuProgramFromData(const uint8_t* begin, const uint8_t* end)
{
    // An empty range passes here and fails on the magic word instead.
    if (begin == nullptr || end == nullptr || end < begin)
        return nullptr;
    // Held by a unique_ptr so that a rejected record frees what was read so far; release hands it
    // to the caller only on success.
    std::unique_ptr<ParserSubProgram> sub(new ParserSubProgram());
    RecordReader in(begin, end);
    if (!ReadRecord(in, *sub))
        return nullptr;
    return sub.release();
}
