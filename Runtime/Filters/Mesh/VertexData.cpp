/*
 * Arranges vertex attributes as interleaved streams inside one aligned block and moves them
 * between arrangements. UpdateStreams works out strides, offsets and the total size from masks and
 * formats; AllocateBlock then reads those numbers, so it has to run second. CopyChannels carries
 * the data across, converting where formats differ and batching plain copies into runs. The
 * converting constructor and Resize share that path, and CopyFillsStreams tells them when zeroing
 * the streams first would be wasted. AdoptStoredForm checks a stored layout in wide arithmetic
 * before it replaces anything. VertexData owns the block, while VertexDataInfo only carries its
 * address.
 */
#include "Runtime/Filters/Mesh/VertexData.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

#include <Imath/half.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace
{
// Added to each allocation but not counted in m_DataSize.
constexpr uint32_t kBlockSlack = 16; // vector code may read a little past the last vertex
constexpr int kBlockAlignment = 32;

// Rounds up to a multiple of 16: 120 becomes 128, and 128 stays 128.
uint32_t RoundUp16(uint32_t value) { return (value + 15u) & ~15u; }

// Compares formats, offsets, strides and masks, but not the vertex count. With one stream at
// offset 0 two different counts still match; with two streams the second offset usually moves with
// the count and the match fails.
bool SameArrangement(const VertexDataInfo& a, const VertexDataInfo& b)
{
    return std::memcmp(a.m_Channels, b.m_Channels, sizeof(a.m_Channels)) == 0 &&
           std::memcmp(a.m_Streams, b.m_Streams, sizeof(a.m_Streams)) == 0;
}

template<class From, class To, class Convert>
void ConvertChannel(uint32_t count, const uint8_t* src, uint32_t srcStride, int srcDim, uint8_t* dst, uint32_t dstStride, int dstDim,
                    Convert convert)
{
    // Components present on both sides are converted. Extra source components are dropped, and
    // extra destination components receive the converted zero, so every destination component is
    // written. CopyFillsStreams relies on that.
    const int n = srcDim < dstDim ? srcDim : dstDim;
    for (uint32_t v = 0; v < count; ++v, src += srcStride, dst += dstStride)
    {
        for (int i = 0; i < dstDim; ++i)
        {
            From in{};
            // Copied through a local because packed vertex data gives no promise of alignment for
            // From.
            if (i < n)
                std::memcpy(&in, src + i * sizeof(From), sizeof(From));
            // The filler goes through convert as well, so it is the destination's encoding of a
            // source zero. Three floats into four signed bytes give a fourth byte of f32_to_s8(0)
            // = 0.
            const To out = i < n ? convert(in) : convert(From{});
            std::memcpy(dst + i * sizeof(To), &out, sizeof(To));
        }
    }
}

float HalfToFloat(uint16_t bits) { return float(Imath::half(Imath::half::FromBits, bits)); }
uint16_t FloatToHalf(float value) { return Imath::half(value).bits(); }
float ByteToFloat(int8_t value) { return s8_to_f32(value); }

// Copies bytes per vertex for count vertices; the common sizes become
// plain moves in a tight loop instead of library calls.
template<uint32_t kBytes>
void CopyStrided(uint8_t* dst, uint32_t dstStride, const uint8_t* src, uint32_t srcStride, uint32_t count)
{
    for (uint32_t v = 0; v < count; ++v, dst += dstStride, src += srcStride)
        std::memcpy(dst, src, kBytes);
}

void CopyStrided(uint8_t* dst, uint32_t dstStride, const uint8_t* src, uint32_t srcStride, uint32_t count, uint32_t bytes)
{
    // The byte count is fixed for the whole run, so it is tested once here rather than for each
    // vertex. Sizes not listed, such as 6 bytes for three halves, take the general loop.
    switch (bytes)
    {
        case 4: return CopyStrided<4>(dst, dstStride, src, srcStride, count);
        case 8: return CopyStrided<8>(dst, dstStride, src, srcStride, count);
        case 12: return CopyStrided<12>(dst, dstStride, src, srcStride, count);
        case 16: return CopyStrided<16>(dst, dstStride, src, srcStride, count);
        case 20: return CopyStrided<20>(dst, dstStride, src, srcStride, count);
        case 24: return CopyStrided<24>(dst, dstStride, src, srcStride, count);
        case 28: return CopyStrided<28>(dst, dstStride, src, srcStride, count);
        case 32: return CopyStrided<32>(dst, dstStride, src, srcStride, count);
        case 36: return CopyStrided<36>(dst, dstStride, src, srcStride, count);
        case 40: return CopyStrided<40>(dst, dstStride, src, srcStride, count);
        case 44: return CopyStrided<44>(dst, dstStride, src, srcStride, count);
        case 48: return CopyStrided<48>(dst, dstStride, src, srcStride, count);
        case 52: return CopyStrided<52>(dst, dstStride, src, srcStride, count);
        case 56: return CopyStrided<56>(dst, dstStride, src, srcStride, count);
        case 60: return CopyStrided<60>(dst, dstStride, src, srcStride, count);
        case 64: return CopyStrided<64>(dst, dstStride, src, srcStride, count);
        default:
            for (uint32_t v = 0; v < count; ++v, dst += dstStride, src += srcStride)
                std::memcpy(dst, src, bytes);
    }
}

// Channels copied without conversion, merged where they sit side by side in
// both arrangements, all copied in one pass over the vertices.
struct CopyRun
{
    // Both pointers address the run's bytes in vertex 0; vertex v lies v strides further on. A run
    // owns nothing and is valid only while both blocks are.
    const uint8_t* src;
    uint8_t* dst;
    uint32_t srcStride, dstStride, bytes;
};

// Extends an existing run when the new channel starts right where that run ends on both sides,
// with equal strides. Going from the default layout to the hot/cold split, all six channels become
// three runs: position with normal (24 bytes), colour with both uv sets (20) and tangent (16).
void AddCopyRun(CopyRun* runs, int& runCount, const CopyRun& run)
{
    for (int i = 0; i < runCount; ++i)
    {
        CopyRun& r = runs[i];
        if (r.srcStride == run.srcStride && r.dstStride == run.dstStride && r.src + r.bytes == run.src && r.dst + r.bytes == run.dst)
        {
            r.bytes += run.bytes;
            return;
        }
    }
    // Each channel adds at most one run, so an array of kShaderChannelCount entries is large
    // enough.
    runs[runCount++] = run;
}

// Block by block, so each block of source vertices is read from the cache by
// every run after the first.
void CopyRuns(uint32_t count, const CopyRun* runs, int runCount)
{
    constexpr uint32_t kBlock = 256;
    for (uint32_t first = 0; first < count; first += kBlock)
    {
        // The last block may be short: 600 vertices are handled as 256, 256 and 88.
        const uint32_t n = count - first < kBlock ? count - first : kBlock;
        for (int i = 0; i < runCount; ++i)
        {
            const CopyRun& r = runs[i];
            // Widened before the multiplication, so the byte offset is not cut to 32 bits where
            // size_t is larger.
            CopyStrided(r.dst + size_t(first) * r.dstStride, r.dstStride, r.src + size_t(first) * r.srcStride, r.srcStride, n, r.bytes);
        }
    }
}

// Has to agree with the branches in CopyChannels. A pair accepted here but not handled there would
// leave bytes unwritten in a block that was not zeroed. Half to signed byte and back are not
// covered, as one side must be 32-bit float.
bool HasConversion(uint8_t from, uint8_t to)
{
    return from == to || (to == kVertexFloat32 && (from == kVertexFloat16 || from == kVertexSByte8)) ||
           (from == kVertexFloat32 && (to == kVertexFloat16 || to == kVertexSByte8));
}

// Whether copying every channel of dst from src (dst's vertex count, src
// having at least as many) writes every byte of dst's streams: conversions
// write all their components, plain copies all when the source has as many.
bool CopyFillsStreams(const VertexDataInfo& src, const VertexDataInfo& dst)
{
    // The source needs a block, enough vertices and every channel of the destination; if one is
    // missing, part of the destination stays unwritten.
    if (src.m_Data == nullptr || src.m_VertexCount < dst.m_VertexCount || (src.m_CurrentChannels & dst.m_CurrentChannels) != dst.m_CurrentChannels)
        return false;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(dst.m_CurrentChannels & (1u << c)))
            continue;
        const ChannelInfo& si = src.m_Channels[c];
        const ChannelInfo& di = dst.m_Channels[c];
        // A plain copy moves only the components both sides have. Two floats copied into three
        // would leave 4 bytes of each vertex untouched, whereas a conversion fills them.
        if (!HasConversion(si.format, di.format) || (si.format == di.format && si.dimension < di.dimension))
            return false;
    }
    return true;
}

void ReverseBytes(uint8_t* p, int size)
{
    for (int i = 0; i < size / 2; ++i)
        std::swap(p[i], p[size - 1 - i]);
}
} // namespace

int8_t f32_to_s8(float value)
{
    // Clamped first: outside [-1, 1] the low eight bits would wrap the sign.
    if (!(value >= -1.0f))
        value = value != value ? 0.0f : -1.0f;
    else if (value > 1.0f)
        value = 1.0f;
    // Maps [-1, 1] onto the 256 byte values: 1 gives 127, -1 gives -128, and 0 gives -0.5, which
    // truncates to 0. A value of -0.8 gives -102.5 and becomes -102.
    return int8_t(int(std::trunc((255.0f * value - 1.0f) / 2.0f)));
}

// A null m_Data stands for having no block, and a channel dimension of 0 stands for an absent
// channel. Other methods test for both.
VertexDataInfo::VertexDataInfo()
    : m_Channels(), m_Streams(), m_VertexSize(0), m_Data(nullptr), m_CurrentChannels(0), m_VertexCount(0), m_DataSize(0)
{
}

// Recomputes the whole layout but leaves m_Data alone, so the caller must replace or reallocate
// the block afterwards. With position and normal in one stream, colour and uv0 in the next and 5
// vertices, the default formats give strides 24 and 12, offsets 0 and 128, and a size of 188.
void VertexDataInfo::UpdateStreams(uint32_t channelMask, uint32_t vertexCount, const VertexStreamsLayout& streams,
                                   const VertexChannelsLayout& channels)
{
    m_VertexCount = vertexCount;
    m_CurrentChannels = 0;
    m_VertexSize = 0;
    uint32_t offset = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        StreamInfo& stream = m_Streams[s];
        stream = StreamInfo();
        // Channels that no stream lists are dropped, so m_CurrentChannels can end up narrower than
        // channelMask. The stream masks should not overlap: a shared channel would take room in
        // both streams but be recorded only in the later one.
        stream.channelMask = channelMask & streams.channelMasks[s];
        if (stream.channelMask == 0)
            continue;
        m_CurrentChannels |= stream.channelMask;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if (!(stream.channelMask & (1u << c)))
                continue;
            ChannelInfo& info = m_Channels[c];
            info.stream = uint8_t(s);
            // The stride so far is the offset of the next channel, so channels are packed without
            // gaps in ascending index order. SwapEndianess walks them in the same order.
            info.offset = stream.stride;
            info.format = channels.channels[c].format;
            info.dimension = channels.channels[c].dimension;
            stream.stride = uint8_t(stream.stride + GetChannelFormatSize(info.format) * info.dimension);
        }
        // Rounded just before an active stream is placed, so inactive streams add no padding and
        // the end of the last stream is not rounded.
        offset = RoundUp16(offset);
        stream.offset = offset;
        m_VertexSize += stream.stride;
        offset += uint32_t(stream.stride) * vertexCount;
    }
    // Clears what an earlier layout left behind. Otherwise an absent channel would keep its
    // dimension, and the comparisons in ConformsToChannelsLayout and SameArrangement would see it.
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (!(m_CurrentChannels & (1u << c)))
            m_Channels[c] = ChannelInfo();
    m_DataSize = offset;
}

VertexStreamsLayout VertexDataInfo::GetStreamsLayout() const
{
    VertexStreamsLayout layout;
    for (int s = 0; s < kMaxVertexStreams; ++s)
        layout.channelMasks[s] = m_Streams[s].channelMask;
    return layout;
}

VertexChannelsLayout VertexDataInfo::GetChannelsLayout() const
{
    VertexChannelsLayout layout;
    for (int c = 0; c < kShaderChannelCount; ++c)
        layout.channels[c] = {m_Channels[c].format, m_Channels[c].dimension};
    return layout;
}

int VertexDataInfo::GetActiveStreamCount() const
{
    int count = 0;
    for (const StreamInfo& stream : m_Streams)
        count += stream.channelMask != 0;
    return count;
}

int VertexDataInfo::GetStreamIndex(ShaderChannel channel) const
{
    // Searches the masks instead of reading ChannelInfo::stream, which is 0 for an absent channel
    // and so can't be told apart from stream 0.
    for (int s = 0; s < kMaxVertexStreams; ++s)
        if (m_Streams[s].channelMask & (1u << channel))
            return s;
    return -1;
}

bool VertexDataInfo::ConformsToStreamsLayout(const VertexStreamsLayout& streams) const
{
    // A subset test: a stream may hold fewer channels than the layout allows but none outside it.
    // Data without channels therefore conforms to any layout.
    for (int s = 0; s < kMaxVertexStreams; ++s)
        if (m_Streams[s].channelMask & ~streams.channelMasks[s])
            return false;
    return true;
}

bool VertexDataInfo::ConformsToChannelsLayout(const VertexChannelsLayout& channels) const
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& info = m_Channels[c];
        if (info.dimension != 0 && (info.format != channels.channels[c].format || info.dimension != channels.channels[c].dimension))
            return false;
    }
    return true;
}

// Gives the address of the channel in vertex 0, or null without a block or without the channel.
// The address goes stale when Resize or AdoptStoredForm replaces the block.
uint8_t* VertexDataInfo::GetChannelPointer(ShaderChannel channel) const
{
    if (m_Data == nullptr || !HasChannel(channel))
        return nullptr;
    const ChannelInfo& info = m_Channels[channel];
    return m_Data + m_Streams[info.stream].offset + info.offset;
}

// The two blocks must not overlap, both must hold vertexCount vertices, and channelMask should
// name channels present on both sides; none of this is checked. Conversions run at once, channel
// by channel, while same-format channels are only collected and then copied together at the end.
void CopyChannels(uint32_t vertexCount, uint32_t channelMask, const StreamInfo* srcStreams, const ChannelInfo* srcChannels,
                  const uint8_t* srcData, const StreamInfo* dstStreams, const ChannelInfo* dstChannels, uint8_t* dstData)
{
    CopyRun runs[kShaderChannelCount];
    int runCount = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(channelMask & (1u << c)))
            continue;
        const ChannelInfo& si = srcChannels[c];
        const ChannelInfo& di = dstChannels[c];
        const uint8_t* src = srcData + srcStreams[si.stream].offset + si.offset;
        uint8_t* dst = dstData + dstStreams[di.stream].offset + di.offset;
        const uint32_t srcStride = srcStreams[si.stream].stride;
        const uint32_t dstStride = dstStreams[di.stream].stride;
        if (si.format == di.format)
        {
            // Never more than the destination's components: they would spill
            // into the next channel.
            const int dim = si.dimension < di.dimension ? si.dimension : di.dimension;
            const uint32_t bytes = uint32_t(GetChannelFormatSize(si.format) * dim);
            // A dimension of 0 on either side leaves nothing to copy, and such a channel must not
            // take up a run.
            if (bytes != 0)
                AddCopyRun(runs, runCount, {src, dst, srcStride, dstStride, bytes});
        }
        else if (di.format == kVertexFloat32 && si.format == kVertexFloat16)
            ConvertChannel<uint16_t, float>(vertexCount, src, srcStride, si.dimension, dst, dstStride, di.dimension, HalfToFloat);
        else if (di.format == kVertexFloat32 && si.format == kVertexSByte8)
            ConvertChannel<int8_t, float>(vertexCount, src, srcStride, si.dimension, dst, dstStride, di.dimension, ByteToFloat);
        else if (di.format == kVertexFloat16 && si.format == kVertexFloat32)
            ConvertChannel<float, uint16_t>(vertexCount, src, srcStride, si.dimension, dst, dstStride, di.dimension, FloatToHalf);
        else if (di.format == kVertexSByte8 && si.format == kVertexFloat32)
            ConvertChannel<float, int8_t>(vertexCount, src, srcStride, si.dimension, dst, dstStride, di.dimension, f32_to_s8);
        else
            ErrorString("Unsupported conversion of vertex formats");
    }
    // Run after the loop, when neighbouring channels have been merged. The order against the
    // conversions does not matter, since each channel writes its own bytes.
    CopyRuns(vertexCount, runs, runCount);
}

// Neither block is resized or tested for null here: both must already hold the named channels and
// at least vertexCount vertices.
void CopyVertexDataChannels(uint32_t vertexCount, uint32_t channelMask, const VertexData& source, VertexData& destination)
{
    CopyChannels(vertexCount, channelMask, source.m_Streams, source.m_Channels, source.m_Data, destination.m_Streams,
                 destination.m_Channels, destination.m_Data);
}

VertexData::VertexData(const VertexData& source, uint32_t channelMask, const VertexStreamsLayout& streams,
                       const VertexChannelsLayout& channels)
{
    UpdateStreams(channelMask, source.m_VertexCount, streams, channels);
    // Zeroing is skipped only when the copy below is sure to write every stream byte. A source
    // without a block, a missing channel or an unsupported conversion gets zeroed memory, so what
    // is not copied reads as zero.
    AllocateBlock(!CopyFillsStreams(source, *this));
    if (source.m_Data == nullptr)
        return;
    // With an identical arrangement the block can be copied whole, padding included. The sizes are
    // compared as well because AdoptStoredForm may leave m_DataSize larger than the layout needs.
    if (m_DataSize == source.m_DataSize && source.m_CurrentChannels == channelMask && SameArrangement(*this, source))
        std::memcpy(m_Data, source.m_Data, m_DataSize);
    else
        CopyChannels(source.m_VertexCount, channelMask, source.m_Streams, source.m_Channels, source.m_Data, m_Streams, m_Channels, m_Data);
}

VertexData::~VertexData()
{
    Deallocate();
}

// Overwrites m_Data without freeing it, so the caller must have released the old block or kept its
// address. Because of the slack, even a layout of zero bytes gets a real block.
void VertexData::AllocateBlock(bool zeroStreams)
{
    m_Data = static_cast<uint8_t*>(TOVIX_MALLOC_ALIGNED(kMemVertexData, size_t(m_DataSize) + kBlockSlack, kBlockAlignment));
    if (zeroStreams)
    {
        std::memset(m_Data, 0, size_t(m_DataSize) + kBlockSlack);
        return;
    }
    // The streams are about to be written whole: zero only the padding
    // between them and the slack.
    uint32_t at = 0;
    // With five vertices of stride 24 and a second stream of stride 12 at 128, the loop zeroes
    // nothing before stream 0, then bytes 120 to 127, and leaves the position at 188 for the final
    // memset.
    for (const StreamInfo& stream : m_Streams)
    {
        // An inactive stream has offset 0, which would make the unsigned gap below wrap around
        // once an earlier stream has moved the position on.
        if (stream.channelMask == 0)
            continue;
        std::memset(m_Data + at, 0, stream.offset - at);
        at = stream.offset + uint32_t(stream.stride) * m_VertexCount;
    }
    // Starts at the end of the last stream, so it also covers data beyond the layout when
    // m_DataSize is larger.
    std::memset(m_Data + at, 0, size_t(m_DataSize - at) + kBlockSlack);
}

void VertexData::Deallocate()
{
    if (m_Data != nullptr)
        TOVIX_FREE(kMemVertexData, m_Data);
    // Makes a second call harmless, for instance when the destructor runs later. The layout fields
    // keep their values.
    m_Data = nullptr;
}

void VertexData::Resize(uint32_t vertexCount, uint32_t channelMask, const VertexStreamsLayout& streams, const VertexChannelsLayout& channels,
                        bool zeroNew)
{
    // Keeps the old layout together with the old block's address, as UpdateStreams is about to
    // overwrite the layout that is needed to read that block.
    const VertexDataInfo old = *this;
    UpdateStreams(channelMask, vertexCount, streams, channels);
    if (old.m_Data != nullptr && SameArrangement(old, *this))
    {
        // One stream keeps its vertices in place; only the end moves.
        m_Data = static_cast<uint8_t*>(TOVIX_REALLOC_ALIGNED(kMemVertexData, old.m_Data, size_t(m_DataSize) + kBlockSlack, kBlockAlignment));
        // Zeroes the added vertices and the slack whatever zeroNew says. Growing from 4 to 6
        // vertices of 32 bytes moves the end from 128 to 192 and clears bytes 128 to 207.
        if (m_DataSize > old.m_DataSize)
            std::memset(m_Data + old.m_DataSize, 0, size_t(m_DataSize - old.m_DataSize) + kBlockSlack);
        return;
    }
    // With zeroNew false, vertices past the old count and newly added channels hold undefined
    // bytes until the caller writes them; just the padding and slack are cleared.
    AllocateBlock(zeroNew && !CopyFillsStreams(old, *this));
    if (old.m_Data == nullptr)
        return;
    // The smaller of the two counts, so a shrink does not write past the new block and a growth
    // does not read past the old one.
    const uint32_t count = old.m_VertexCount < vertexCount ? old.m_VertexCount : vertexCount;
    // Only channels on both sides are copied: an added one has no source and a removed one no
    // destination.
    CopyChannels(count, old.m_CurrentChannels & m_CurrentChannels, old.m_Streams, old.m_Channels, old.m_Data, m_Streams, m_Channels, m_Data);
    // Freed last, since the copy above reads from it.
    TOVIX_FREE(kMemVertexData, old.m_Data);
}

// Reverses the bytes of each 2-byte or 4-byte component in place, so calling it twice restores the
// data. It changes neither the layout nor any flag, and the caller has to keep track of which
// order the block is in.
void VertexData::SwapEndianess()
{
    constexpr uint32_t kSwappedChannels = 0x3B; // all but the colour
    for (const StreamInfo& stream : m_Streams)
    {
        if (stream.stride == 0 || m_VertexCount == 0 || m_Data == nullptr)
            continue;
        for (uint32_t v = 0; v < m_VertexCount; ++v)
        {
            uint8_t* vertex = m_Data + stream.offset + size_t(v) * stream.stride;
            uint32_t offset = 0;
            for (int c = 0; c < kShaderChannelCount; ++c)
            {
                if (!(stream.channelMask & (1u << c)))
                    continue;
                const ChannelInfo& info = m_Channels[c];
                const int size = GetChannelFormatSize(info.format);
                // Single-byte components have no order to reverse. The stride check keeps the swap
                // within the current vertex.
                if ((kSwappedChannels & (1u << c)) && (size == 2 || size == 4))
                    for (int i = 0; i < info.dimension && offset + uint32_t((i + 1) * size) <= stream.stride; ++i)
                        ReverseBytes(vertex + offset + i * size, size);
                // Advanced for channels that were not swapped as well, or those after the colour
                // would be read from the wrong place.
                offset += uint32_t(size * info.dimension);
            }
        }
    }
}

bool VertexData::AdoptStoredForm(uint32_t currentChannels, uint32_t vertexCount, const ChannelInfo* channels, uint32_t channelCount,
                                 const StreamInfo* streams, uint32_t streamCount, const uint8_t* bytes, uint32_t byteCount,
                                 const char* ownerName)
{
    // Everything is prepared in a copy, so a refusal leaves the current layout and block as they
    // were.
    VertexDataInfo info = *this;
    // With an unexpected channel count the object's present formats stay in use; with an
    // unexpected stream count the masks stay zero, which leads to the default layouts below.
    if (channelCount == kShaderChannelCount)
        std::memcpy(info.m_Channels, channels, sizeof(info.m_Channels));
    StreamInfo storedStreams[kMaxVertexStreams] = {};
    if (streamCount == kMaxVertexStreams)
        std::memcpy(storedStreams, streams, sizeof(storedStreams));

    VertexStreamsLayout streamLayout = {};
    uint32_t streamChannels = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        streamLayout.channelMasks[s] = storedStreams[s].channelMask;
        streamChannels |= storedStreams[s].channelMask;
    }
    uint32_t mask = streamChannels;
    // Only formats and dimensions are taken from the stored channels. Their offsets and stream
    // numbers are worked out afresh by UpdateStreams, so stored values that disagree have no
    // effect.
    VertexChannelsLayout channelLayout = info.GetChannelsLayout();
    // No stream names a channel, so currentChannels is the only record of what is stored, and the
    // default arrangement is assumed.
    if (streamChannels == 0)
    {
        mask = currentChannels;
        streamLayout = kVertexStreamsDefault;
        channelLayout = kVertexChannelsDefault;
    }

    // The arrangement rule wraps 8-bit strides and 32-bit offsets; check the
    // stored request in wide numbers before it is used.
    char message[256];
    uint64_t end = 0;
    const char* problem = nullptr;
    for (int s = 0; s < kMaxVertexStreams && problem == nullptr; ++s)
    {
        const uint32_t streamMask = mask & streamLayout.channelMasks[s];
        if (streamMask == 0)
            continue;
        uint32_t stride = 0;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if (!(streamMask & (1u << c)))
                continue;
            if (channelLayout.channels[c].format >= kVertexChannelFormatCount)
                problem = "a channel format is unknown";
            stride += uint32_t(GetChannelFormatSize(channelLayout.channels[c].format)) * channelLayout.channels[c].dimension;
        }
        // 255 is the largest stride the 8-bit field can hold; 280 would be stored as 24 and
        // vertices would overlap.
        if (stride > 255)
            problem = "a stream's vertex is larger than 255 bytes";
        // The same rounding and adding as in UpdateStreams, but in 64 bits. A stride of 240 with
        // 0x2000000 vertices gives 0x1E0000000 here instead of a wrapped value that might pass the
        // size check.
        end = ((end + 15) & ~uint64_t(15)) + uint64_t(stride) * vertexCount;
    }
    if (problem == nullptr && (mask & ~kAllVertexChannelsMask) != 0)
        problem = "the channel mask names unknown channels";
    if (problem == nullptr && end > UINT32_MAX)
        problem = "the vertex data is larger than 4 GB";
    // Only too few bytes are refused. Extra bytes at the end are accepted and kept.
    if (problem == nullptr && byteCount < end)
        problem = "the stored vertex data is shorter than its layout";
    if (problem != nullptr)
    {
        // A long owner name is cut to fit the buffer, and a null one prints as empty.
        std::snprintf(message, sizeof(message), "Mesh '%s': vertex data refused, %s.", ownerName ? ownerName : "", problem);
        ErrorString(message);
        return false;
    }

    info.UpdateStreams(mask, vertexCount, streamLayout, channelLayout);
    if (streamChannels == 0)
        info.m_CurrentChannels = currentChannels & info.m_CurrentChannels;
    // Done only after all checks have passed. The copy in info still carries the address of the
    // block freed here, which is why m_Data is cleared once more below.
    Deallocate();
    static_cast<VertexDataInfo&>(*this) = info;
    // Replaces the size computed from the layout, so that the allocation and the copy cover all
    // the stored bytes, including any surplus.
    m_DataSize = byteCount;
    m_Data = nullptr;
    // The caller fills the streams: only the bytes around them are zeroed.
    AllocateBlock(bytes != nullptr || byteCount == 0 ? true : false);
    // With null bytes and a non-zero byteCount nothing is copied, and the streams stay undefined
    // until the caller fills them through m_Data.
    if (byteCount != 0 && bytes != nullptr)
        std::memcpy(m_Data, bytes, byteCount);
    return true;
}

// Swaps through the base class, so just the layout and the block's address change hands and no
// vertex is copied. A channel pointer taken earlier stays valid but now belongs to the other
// object.
void swap(VertexData& a, VertexData& b)
{
    VertexDataInfo& ai = a;
    VertexDataInfo& bi = b;
    std::swap(ai, bi);
}
