/*
 * Turns a mesh's vertex channels, indices and skin into bit-packed vectors and back. A vector
 * holds items of one bit size end to end, lowest bit first; floats become steps across the
 * vector's own range, normals and tangents keep x and y plus sign bits, and quaternions drop their
 * largest component. CompressedMesh::Compress brings the vertices into float channels and then
 * packs them channel by channel. CompressedMesh::Decompress checks counts and skin before it
 * changes the mesh, sizes the vertices once and fills them block by block.
 */
#include "Runtime/Filters/Mesh/CompressedMesh.h"

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <immintrin.h>
#include <limits>
#include <string>

namespace
{
// Items of bit size 0 have no stored bytes behind them; this bounds what a
// hostile count can make a reader allocate.
constexpr uint32_t kMaxZeroBitItems = 1u << 20;

// The lowest bits set, 32 at most: 0 bits give 0 and 6 bits give 63.
inline uint64_t Mask(unsigned bits) { return bits >= 32 ? 0xFFFFFFFFull : (uint64_t(1) << bits) - 1; }

// Loads just the bytes the item touches, so nothing past the array is read. Ten bits at shift 6
// take (6 + 10 + 7) / 8 = 2 bytes.
uint32_t ReadBitsNearEnd(const uint8_t* data, size_t byte, unsigned shift, unsigned bits)
{
    const unsigned bytes = (shift + bits + 7) / 8;
    uint64_t window = 0;
    for (unsigned i = 0; i < bytes; ++i)
        window |= uint64_t(data[byte + i]) << (8 * i);
    return uint32_t((window >> shift) & Mask(bits));
}

// 64-bit windows, so that 32-bit items shift without overflow. The caller
// has checked that the bits lie inside the array.
inline __attribute__((always_inline)) uint32_t ReadBits(const uint8_t* data, size_t size, uint64_t bitPos, unsigned bits)
{
    if (bits == 0)
        return 0;
    const size_t byte = size_t(bitPos >> 3);
    const unsigned shift = unsigned(bitPos & 7);
    if (byte + 8 > size)
        return ReadBitsNearEnd(data, byte, shift, bits);
    uint64_t window;
    std::memcpy(&window, data + byte, 8); // 39 bits at most are needed
    return uint32_t((window >> shift) & Mask(bits));
}

// Reads consecutive items of one bit size. Each item comes from its own
// unaligned 64-bit load at its first byte, so items do not wait on one
// another (byte by byte only within eight bytes of the end, zeros past it).
// Items of 1, 2 or 4 whole bytes that start on a byte are plain
// little-endian numbers, widened in groups. The caller has checked that the
// items lie inside the array.
class PackedBitReader
{
public:
    // Keeps a pointer into the vector, which must outlive the reader and must not be resized
    // meanwhile. firstBit may lie anywhere, so a block in the middle is read without going through
    // the items before it.
    PackedBitReader(const std::vector<uint8_t>& bytes, unsigned bits, uint64_t firstBit)
        : m_Data(bytes.data()), m_Size(bytes.size()), m_Next(firstBit), m_Bits(bits), m_Mask(Mask(bits))
    {
    }

    // The next count items.
    void Read(uint32_t* out, uint32_t count)
    {
        // Leaving here also keeps the division by the bit size further down from dividing by 0.
        if (m_Bits == 0)
        {
            std::fill(out, out + count, 0u);
            return;
        }
        // The group forms may stop short of count. They move m_Next past what they read and return
        // that number, and the loops below carry on from there.
        uint32_t k = 0;
        if ((m_Bits == 8 || m_Bits == 16 || m_Bits == 32) && (m_Next & 7) == 0)
            k = ReadWholeBytes(out, count);
        else if (m_Bits == 1 && (m_Next & 7) == 0)
            k = ReadBytesOfFlags(out, count);
        // Locals, because out may point at the same type as m_Bits: with members the compiler
        // would have to load it again after every store. m_Next is written back once at the end.
        uint64_t bit = m_Next;
        const unsigned bits = m_Bits;
        const uint64_t mask = m_Mask;
        // Items below this bit have eight bytes from their first one inside.
        const uint64_t fastLimit = m_Size >= 8 ? uint64_t(m_Size - 7) * 8 : 0;
        if (bit < fastLimit && k < count)
        {
            // Counts the items that start below the limit, rounded up. For 20 bytes of 10-bit
            // items from bit 0 the limit is 13 * 8 = 104, which gives 11 items: the last starts at
            // bit 100, and its load covers bytes 12 to 19. One more would start in byte 13 and
            // read a byte too far.
            const uint32_t fast = uint32_t(std::min<uint64_t>(count - k, (fastLimit - bit + bits - 1) / bits));
            const uint8_t* data = m_Data;
            auto item = [&](uint64_t at) {
                uint64_t window;
                std::memcpy(&window, data + (at >> 3), 8); // 39 bits at most are needed
                return uint32_t((window >> (at & 7)) & mask);
            };
            const uint32_t end = k + fast;
            for (; k + 4 <= end; k += 4, bit += 4 * uint64_t(bits))
            {
                out[k] = item(bit);
                out[k + 1] = item(bit + bits);
                out[k + 2] = item(bit + 2 * bits);
                out[k + 3] = item(bit + 3 * bits);
            }
            for (; k < end; ++k, bit += bits)
                out[k] = item(bit);
        }
        for (; k < count; ++k, bit += bits)
            out[k] = ReadNearEnd(bit);
        m_Next = bit;
    }

    uint32_t Next()
    {
        uint32_t value;
        Read(&value, 1);
        return value;
    }

private:
    // As many whole-byte items as the data holds; returns the count read.
    uint32_t ReadWholeBytes(uint32_t* out, uint32_t count)
    {
        const size_t byte = size_t(m_Next >> 3), width = m_Bits / 8;
        // An item cut off by the end of the data is not counted here; the caller's last loop pads
        // it with zeros.
        const size_t stored = byte < m_Size ? (m_Size - byte) / width : 0;
        const uint32_t n = uint32_t(std::min<size_t>(count, stored));
        const uint8_t* at = m_Data + byte;
        const __m128i zero = _mm_setzero_si128();
        uint32_t k = 0;
        if (width == 1)
        {
            for (; k + 16 <= n; k += 16)
            {
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + k));
                // Interleaving with zeros twice widens bytes to 16 and then to 32 bits. lo holds
                // items 0 to 7 and hi items 8 to 15, so the four stores below are in item order.
                const __m128i lo = _mm_unpacklo_epi8(b, zero), hi = _mm_unpackhi_epi8(b, zero);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_unpacklo_epi16(lo, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k + 4), _mm_unpackhi_epi16(lo, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k + 8), _mm_unpacklo_epi16(hi, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k + 12), _mm_unpackhi_epi16(hi, zero));
            }
            for (; k < n; ++k)
                out[k] = at[k];
        }
        else if (width == 2)
        {
            for (; k + 8 <= n; k += 8)
            {
                const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 2 * size_t(k)));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_unpacklo_epi16(w, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k + 4), _mm_unpackhi_epi16(w, zero));
            }
            for (; k < n; ++k)
                out[k] = uint32_t(at[2 * k]) | uint32_t(at[2 * k + 1]) << 8;
        }
        else
            std::memcpy(out, at, 4 * size_t(n));
        m_Next += uint64_t(n) * m_Bits;
        return n;
    }

    // Single bits from a byte on, eight to a byte (each lane of a byte's
    // copies tests its own bit); returns the count read.
    uint32_t ReadBytesOfFlags(uint32_t* out, uint32_t count)
    {
        const size_t byte = size_t(m_Next >> 3);
        // Whole bytes only, so that no group of eight is stored past the end of out: of 21 flags
        // 16 are read here and 5 are left to the caller.
        const uint32_t n = uint32_t(std::min<size_t>(count / 8, byte < m_Size ? m_Size - byte : 0)) * 8;
        const uint8_t* at = m_Data + byte;
        const __m128i low = _mm_setr_epi32(1, 2, 4, 8), high = _mm_setr_epi32(16, 32, 64, 128), one = _mm_set1_epi32(1);
        for (uint32_t k = 0; k < n; k += 8, ++at)
        {
            // The byte 5 has bits 0 and 2 set, so the first four lanes give 1, 0, 1, 0 and the
            // second four give 0. The compare sets all bits of a lane, and the AND with one leaves
            // a plain 1.
            const __m128i copies = _mm_set1_epi32(*at);
            const __m128i first = _mm_cmpeq_epi32(_mm_and_si128(copies, low), low);
            const __m128i second = _mm_cmpeq_epi32(_mm_and_si128(copies, high), high);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_and_si128(first, one));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k + 4), _mm_and_si128(second, one));
        }
        m_Next += n;
        return n;
    }

    // An item within eight bytes of the end: the bytes left, zero-padded.
    uint32_t ReadNearEnd(uint64_t bit) const
    {
        const size_t byte = size_t(bit >> 3);
        uint64_t window = 0;
        for (size_t i = 0; i < 8 && byte + i < m_Size; ++i)
            window |= uint64_t(m_Data[byte + i]) << (8 * i);
        return uint32_t((window >> (bit & 7)) & m_Mask);
    }

    const uint8_t* m_Data;
    size_t m_Size;
    uint64_t m_Next; // the first bit not yet read
    unsigned m_Bits;
    uint64_t m_Mask;
};

// FixedCount and RuntimeCount are interchangeable arguments for the generic lambda in
// UnpackFloats: value(n) gives N here whatever n is, and n itself in RuntimeCount.
template<int N>
struct FixedCount
{
    static constexpr int value(int) { return N; }
};
struct RuntimeCount
{
    static int value(int count) { return count; }
};

// Integers read in one go.
constexpr uint32_t kReadChunk = 256;

// Items turned into floats in one go by UnpackFloats.
constexpr int kDequantiseGroup = 96;

// The eight-wide form below, where the processor runs it: divisions bound
// this step.
__attribute__((target("avx"))) void DequantiseAVX(const uint32_t* quantised, int count, float scale, float start, float* values)
{
    const __m256 scales = _mm256_set1_ps(scale), starts = _mm256_set1_ps(start);
    int k = 0;
    for (; k + 8 <= count; k += 8)
    {
        // The items are aligned to 16 bytes, not to the 32 an aligned load of this width needs.
        // The conversion takes them as signed, hence the limit of 2^31 on them.
        const __m256 q = _mm256_cvtepi32_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(quantised + k)));
        _mm256_storeu_ps(values + k, _mm256_add_ps(_mm256_div_ps(q, scales), starts));
    }
    // Up to seven items remain. The detour through int32_t keeps the conversion the same as the
    // packed one.
    for (; k < count; ++k)
        values[k] = float(int32_t(quantised[k])) / scale + start;
}

// Set while static objects are initialised. A call from an earlier initialiser would still see
// false and take the four-wide form, which gives the same floats.
const bool kHasAVX = __builtin_cpu_supports("avx");

// value = float(q) / scale + start for items below 2^31, four (or eight) at a
// time: the packed instructions round exactly as the single ones do.
void Dequantise(const uint32_t* quantised, int count, float scale, float start, float* values)
{
    if (kHasAVX)
        return DequantiseAVX(quantised, count, scale, start, values);
    const __m128 scales = _mm_set1_ps(scale), starts = _mm_set1_ps(start);
    int k = 0;
    for (; k + 4 <= count; k += 4)
    {
        // An aligned load: quantised must start on a 16-byte boundary, and steps of four items
        // stay on one. values may have any float alignment, since it can point straight into the
        // vertices.
        const __m128 q = _mm_cvtepi32_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(quantised + k)));
        _mm_storeu_ps(values + k, _mm_add_ps(_mm_div_ps(q, scales), starts));
    }
    for (; k < count; ++k)
        values[k] = float(int32_t(quantised[k])) / scale + start;
}

// Ors the bits in, so the target must have been zeroed, and each position may be written once. The
// mask keeps a value that is too large out of the next item. Ten bits at position 6 put their low
// two bits at the top of the first byte and the other eight into the second.
void WriteBits(uint8_t* data, uint64_t bitPos, unsigned bits, uint32_t value)
{
    if (bits == 0)
        return;
    uint8_t* at = data + (bitPos >> 3);
    const unsigned shift = unsigned(bitPos & 7);
    const unsigned bytes = (shift + bits + 7) / 8;
    const uint64_t window = (uint64_t(value) & Mask(bits)) << shift;
    for (unsigned i = 0; i < bytes; ++i)
        at[i] |= uint8_t(window >> (8 * i));
}

// Rounded up to whole bytes: three 10-bit items are 30 bits and take 4 bytes. The product is
// 64-bit, so the largest 32-bit count does not wrap.
size_t BytesFor(uint64_t items, unsigned bits) { return size_t((items * bits + 7) / 8); }

// 2^bits - 1 as a float: 2^32 - 1 rounds to 2^32, which a float holds.
float MaxValue(unsigned bits) { return float(Mask(bits)); }

// Logs and nothing more; the callers supply the false themselves after a comma.
void ReportRefused(const Mesh& mesh, const char* problem)
{
    const std::string message = std::string("Mesh '") + mesh.GetName() + "': compressed data refused, " + problem + ".";
    ErrorString(message.c_str());
}

struct LevelBits
{
    // Bits per item. The uv size is for a range of 1 and is adjusted to the real range by
    // PackFloats; the normals size serves the tangents too.
    int vertices, uv, normals;
};

LevelBits BitsForLevel(int level)
{
    switch (level)
    {
    case 1: return {20, 16, 8};
    case 2: return {16, 10, 8};
    case 3: return {10, 8, 6};
    // With 0 bits and no adjustment a vector stores no items, just its minimum, and every float
    // comes back as that one value.
    default: return {0, 0, 0};
    }
}
} // namespace

// Sizes above 32 are refused first, as the masks and 64-bit windows of the readers are made for 32
// at most. Data longer than needed passes: 100 items of 10 bits need 125 bytes, and more is no
// error.
bool PackedBitsArePresent(uint32_t numItems, uint32_t bitSize, size_t dataBytes)
{
    if (bitSize > 32)
        return false;
    if (bitSize == 0)
        return numItems <= kMaxZeroBitItems;
    return dataBytes >= BytesFor(numItems, bitSize);
}

// Strides are in bytes, and a chunk may be shorter than its stride, which lets one channel be
// packed out of interleaved vertices. All components share one range. With no chunks the vector
// ends up with no items and no data.
void PackedFloatVector::PackFloats(const float* data, int itemsPerChunk, int chunkStride, int chunkCount, int bitSize, bool adjustBitSize)
{
    float maxf = -std::numeric_limits<float>::infinity();
    float minf = std::numeric_limits<float>::infinity();
    for (int c = 0; c < chunkCount; ++c)
    {
        const float* chunk = reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(data) + size_t(c) * size_t(chunkStride));
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            // The order of the arguments matters: when the comparison with a NaN fails, max and
            // min return their first argument, so NaNs do not enter the range.
            maxf = std::max(maxf, chunk[i]);
            minf = std::min(minf, chunk[i]);
        }
    }
    m_Range = maxf - minf;
    // Keeps the step about equal whatever the range: 10 bits at range 1 become 12 at range 4 and 8
    // at range 0.25. A range of 0 is left out because its logarithm is minus infinity.
    if (adjustBitSize && m_Range > 0)
        bitSize += int(std::ceil(std::log2(m_Range)));
    // The reader takes any size from 0 to 32.
    bitSize = std::clamp(bitSize, 0, 32);
    m_Start = minf;
    m_NumItems = uint32_t(itemsPerChunk) * uint32_t(chunkCount);
    m_BitSize = uint8_t(bitSize);
    m_Data.assign(BytesFor(m_NumItems, m_BitSize), 0);

    const float r = 1.0f / m_Range;
    const double maxval = double(Mask(m_BitSize));
    uint64_t bit = 0;
    for (int c = 0; c < chunkCount; ++c)
    {
        const float* chunk = reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(data) + size_t(c) * size_t(chunkStride));
        for (int i = 0; i < itemsPerChunk; ++i, bit += m_BitSize)
        {
            // When all values are equal the range is 0 and r infinite, so t is 0 times infinity, a
            // NaN. That is stored as 0, which reads back as the start. A NaN among other values is
            // stored as 0 too and comes back as the minimum.
            const float t = (chunk[i] - m_Start) * r;
            // Computed in double, since 2^32 - 1 as a float rounds up to 2^32 and would overflow
            // the conversion. The result is truncated: 0.5 in a range of -1 to 1 with 6 bits gives
            // 63 * 0.75 = 47.25, stored as 47, and comes back as about 0.492.
            const double product = maxval * double(std::clamp(t, 0.0f, 1.0f));
            const uint32_t q = std::isnan(t) ? 0 : uint32_t(product);
            WriteBits(m_Data.data(), bit, m_BitSize, q);
        }
    }
}

// firstItem counts single floats, not chunks: the second UV set of 100 vertices starts at item
// 200. chunkStride is in bytes. All refusals come before the first write, so data is unchanged
// when the result is false.
bool PackedFloatVector::UnpackFloats(float* data, int itemsPerChunk, int chunkStride, int firstItem, int chunkCount) const
{
    if (!IsConsistent() || itemsPerChunk <= 0 || firstItem < 0)
        return false;
    // -1 stands for all whole chunks; seven items in chunks of two give three, and the last item
    // is left out.
    if (chunkCount == -1)
        chunkCount = int(m_NumItems / uint32_t(itemsPerChunk));
    if (chunkCount < 0 || uint64_t(firstItem) + uint64_t(chunkCount) * uint64_t(itemsPerChunk) > m_NumItems)
        return false;
    const float start = m_Start;
    // Needs its own path: the largest item would be 0, so the general formula would divide 0 by 0.
    if (m_BitSize == 0)
    {
        for (int c = 0; c < chunkCount; ++c)
        {
            uint8_t* chunk = reinterpret_cast<uint8_t*>(data) + size_t(c) * size_t(chunkStride);
            for (int i = 0; i < itemsPerChunk; ++i)
                std::memcpy(chunk + 4 * i, &start, 4);
        }
        return true;
    }
    // Steps per unit: 6 bits over a range of 2 give 31.5, so item 47 lies 47 / 31.5 above the
    // start. For a range of 0 this is infinite, and every item comes out as the start.
    const float scale = MaxValue(m_BitSize) * (1.0f / m_Range);
    PackedBitReader reader(m_Data, m_BitSize, uint64_t(firstItem) * m_BitSize);
    // A few chunks at a time: their items are read, turned into floats four
    // at once (the same rounding as one by one) and stored into the chunks.
    const int groupChunks = itemsPerChunk <= kDequantiseGroup ? kDequantiseGroup / itemsPerChunk : 1;
    // A 32-bit item can reach 2^31, which the signed conversion in Dequantise would turn negative,
    // and a chunk of more than 96 items does not fit the arrays. Both cases go item by item,
    // converting from unsigned.
    const bool wide = m_BitSize > 31 || itemsPerChunk > kDequantiseGroup;
    alignas(16) uint32_t quantised[kDequantiseGroup];
    alignas(16) float values[kDequantiseGroup];
    auto unpack = [&](auto items) {
        const int perChunk = items.value(itemsPerChunk);
        for (int c = 0; c < chunkCount; c += groupChunks)
        {
            const int chunks = std::min(groupChunks, chunkCount - c);
            uint8_t* chunk = reinterpret_cast<uint8_t*>(data) + size_t(c) * size_t(chunkStride);
            if (wide)
            {
                for (int k = 0; k < chunks; ++k, chunk += chunkStride)
                    for (int i = 0; i < perChunk; ++i)
                    {
                        const float value = float(reader.Next()) / scale + start;
                        std::memcpy(chunk + 4 * i, &value, 4);
                    }
                continue;
            }
            const int count = chunks * perChunk;
            reader.Read(quantised, uint32_t(count));
            if (chunkStride == 4 * perChunk)
            {
                // Chunks back to back: the floats go straight to them.
                Dequantise(quantised, count, scale, start, reinterpret_cast<float*>(chunk));
                continue;
            }
            // Between these chunks lie bytes of other channels, so the floats go through an array
            // and only each chunk's own bytes are written.
            Dequantise(quantised, count, scale, start, values);
            const float* value = values;
            for (int k = 0; k < chunks; ++k, chunk += chunkStride, value += perChunk)
                std::memcpy(chunk, value, 4 * size_t(perChunk));
        }
    };
    // The usual chunk sizes as constants, so that their inner loops unroll.
    switch (itemsPerChunk)
    {
    case 2: unpack(FixedCount<2>()); break;
    case 3: unpack(FixedCount<3>()); break;
    default: unpack(RuntimeCount()); break;
    }
    return true;
}

template<class T>
void PackedIntVector::PackInts(const T* values, int count)
{
    uint32_t largest = 0;
    for (int i = 0; i < count; ++i)
        largest = std::max(largest, uint32_t(values[i]));
    m_NumItems = uint32_t(count);
    // Just wide enough for the largest value, and the same for every item: a largest value of 300
    // gives 9 bits. If all values are 0 there are 0 bits and no data; the case is split off
    // because __builtin_clz is undefined for 0.
    m_BitSize = largest == 0 ? 0 : uint8_t(32 - __builtin_clz(largest));
    m_Data.assign(BytesFor(m_NumItems, m_BitSize), 0);
    for (int i = 0; i < count; ++i)
        WriteBits(m_Data.data(), uint64_t(i) * m_BitSize, m_BitSize, uint32_t(values[i]));
}

// values needs room for m_NumItems items. The reader delivers 32-bit numbers, so they pass through
// a small array before being narrowed; a 16-bit T drops the upper half of a wider item.
template<class T>
bool PackedIntVector::UnpackInts(T* values) const
{
    if (!IsConsistent())
        return false;
    PackedBitReader reader(m_Data, m_BitSize, 0);
    uint32_t chunk[kReadChunk];
    for (uint32_t i = 0; i < m_NumItems; i += kReadChunk)
    {
        const uint32_t n = std::min(kReadChunk, m_NumItems - i);
        reader.Read(chunk, n);
        for (uint32_t k = 0; k < n; ++k)
            values[i + k] = T(chunk[k]);
    }
    return true;
}

// The template bodies are in this source file, so other files can link against these element types
// alone. A new type needs its own lines here.
template void PackedIntVector::PackInts<uint16_t>(const uint16_t*, int);
template void PackedIntVector::PackInts<uint32_t>(const uint32_t*, int);
template bool PackedIntVector::UnpackInts<uint16_t>(uint16_t*) const;
template bool PackedIntVector::UnpackInts<uint32_t>(uint32_t*) const;

// Each quaternion takes 32 bits: two for the index of its largest component, one for that
// component's sign, then 9 + 10 + 10 for the other three. The largest is worked out again from
// unit length, so the input must be normalised.
void PackedQuatVector::PackQuats(const Quaternionf* quats, int count)
{
    m_NumItems = uint32_t(count);
    m_Data.assign(size_t(count) * 4, 0);
    uint64_t bit = 0;
    for (int q = 0; q < count; ++q)
    {
        const float c[4] = {quats[q].x, quats[q].y, quats[q].z, quats[q].w};
        int largest = 0;
        for (int i = 1; i < 4; ++i)
            if (std::fabs(c[i]) > std::fabs(c[largest]))
                largest = i;
        const uint32_t header = uint32_t(largest) | (c[largest] < 0 ? 4u : 0u);
        WriteBits(m_Data.data(), bit, 3, header);
        bit += 3;
        for (int i = 0; i < 4; ++i)
        {
            if (i == largest)
                continue;
            // The component after the largest, counted round from w to x, gets the 9 bits. If y is
            // the largest, then x, z and w take 10, 9 and 10. UnpackQuats must choose in the same
            // way, or all bits after the first difference are misread.
            const unsigned bits = i == (largest + 1) % 4 ? 9 : 10;
            const float t = std::clamp((c[i] + 1.0f) * 0.5f, 0.0f, 1.0f);
            // Truncated, so a 0 does not come back exactly: in 10 bits it is 511.5, stored as 511
            // and read as about -0.001.
            WriteBits(m_Data.data(), bit, bits, uint32_t(MaxValue(bits) * t));
            bit += bits;
        }
    }
}

bool PackedQuatVector::UnpackQuats(Quaternionf* quats) const
{
    if (!IsConsistent())
        return false;
    uint64_t bit = 0;
    for (uint32_t q = 0; q < m_NumItems; ++q)
    {
        const uint32_t header = ReadBits(m_Data.data(), m_Data.size(), bit, 3);
        bit += 3;
        const int largest = int(header & 3);
        float c[4] = {};
        float sum = 0;
        for (int i = 0; i < 4; ++i)
        {
            if (i == largest)
                continue;
            const unsigned bits = i == (largest + 1) % 4 ? 9 : 10;
            c[i] = float(double(ReadBits(m_Data.data(), m_Data.size(), bit, bits)) / (double(Mask(bits)) * 0.5) - 1.0);
            sum += c[i] * c[i];
            bit += bits;
        }
        // In a unit quaternion the squares of the three smaller components add up to at most 3/4,
        // so what is left under the root is clearly positive. Leaving out the largest also keeps
        // the error of the root small.
        c[largest] = std::sqrt(1.0f - sum);
        if (header & 4)
            c[largest] = -c[largest];
        quats[q] = Quaternionf(c[0], c[1], c[2], c[3]);
    }
    return true;
}

namespace
{
// The mesh's vertices in float channels: the block itself, or a converted
// copy when its channels use compressed formats.
struct FloatVertices
{
    // Keeps a pointer to source, which must outlive this object. Vertices already in the default
    // formats are read in place, without a copy.
    explicit FloatVertices(const VertexData& source)
        : data(&source)
    {
        if (!source.ConformsToChannelsLayout(VertexDataInfo::kVertexChannelsDefault))
        {
            converted = new VertexData(source, source.m_CurrentChannels, source.GetStreamsLayout(), VertexDataInfo::kVertexChannelsDefault);
            data = converted;
        }
    }
    // The converted copy belongs to this object; copying is deleted below, because two objects
    // would delete the same vertices.
    ~FloatVertices() { delete converted; }
    FloatVertices(const FloatVertices&) = delete;
    FloatVertices& operator=(const FloatVertices&) = delete;

    // The pointer counts floats while Stride counts bytes, so callers that step by hand divide the
    // stride by 4.
    const float* Channel(ShaderChannel channel) const { return reinterpret_cast<const float*>(data->GetChannelPointer(channel)); }
    int Stride(ShaderChannel channel) const { return int(data->GetChannelStride(channel)); }

    const VertexData* data;
    VertexData* converted = nullptr;
};
} // namespace

// Vectors of optional channels and of the skin are written only when the mesh has them and
// otherwise keep their contents, so this should start from an empty CompressedMesh.
void CompressedMesh::Compress(Mesh& mesh, int level)
{
    const LevelBits bits = BitsForLevel(level);
    const FloatVertices vertices(mesh.m_VertexData);
    const VertexData& data = *vertices.data;
    const int count = int(data.m_VertexCount);

    if (data.HasChannel(kShaderChannelVertex))
        m_Vertices.PackFloats(vertices.Channel(kShaderChannelVertex), 3, vertices.Stride(kShaderChannelVertex), count, bits.vertices, false);
    else
        m_Vertices.PackFloats(nullptr, 3, 0, 0, bits.vertices, false);

    const std::vector<uint8_t>& indexBytes = mesh.m_IndexBuffer;
    std::vector<uint16_t> indices(indexBytes.size() / 2);
    // An empty vector may hand out a null pointer, which memcpy must not get even for a size of 0.
    if (!indices.empty())
        std::memcpy(indices.data(), indexBytes.data(), indices.size() * 2);
    m_Triangles.PackInts(indices.data(), int(indices.size()));

    const bool hasUV0 = data.HasChannel(kShaderChannelTexCoord0), hasUV1 = data.HasChannel(kShaderChannelTexCoord1);
    if (hasUV0 && hasUV1)
    {
        // Both sets go into one vector, all of the first and then all of the second, so they share
        // a range and bit size. Decompress recognises the second set by the four items per vertex.
        std::vector<Vector2f> uvs(size_t(count) * 2);
        for (int v = 0; v < count; ++v)
        {
            std::memcpy(static_cast<void*>(&uvs[size_t(v)]), vertices.Channel(kShaderChannelTexCoord0) + size_t(v) * (vertices.Stride(kShaderChannelTexCoord0) / 4), 8);
            std::memcpy(static_cast<void*>(&uvs[size_t(count + v)]), vertices.Channel(kShaderChannelTexCoord1) + size_t(v) * (vertices.Stride(kShaderChannelTexCoord1) / 4), 8);
        }
        m_UV.PackFloats(&uvs[0].x, 2, 8, count * 2, bits.uv, true);
    }
    else if (hasUV0)
        m_UV.PackFloats(vertices.Channel(kShaderChannelTexCoord0), 2, vertices.Stride(kShaderChannelTexCoord0), count, bits.uv, true);
    else if (hasUV1)
        ErrorString("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. UVs will be dropped.");

    if (data.HasChannel(kShaderChannelNormal))
    {
        const float* normals = vertices.Channel(kShaderChannelNormal);
        const int stride = vertices.Stride(kShaderChannelNormal);
        // Two items per chunk take x and y, and the stride skips z. The size of z follows from
        // unit length, so its sign is all that is stored besides; a z of 0 counts as negative.
        m_Normals.PackFloats(normals, 2, stride, count, bits.normals, false);
        std::vector<uint32_t> signs(static_cast<size_t>(count));
        for (int v = 0; v < count; ++v)
            signs[size_t(v)] = normals[size_t(v) * size_t(stride / 4) + 2] > 0 ? 1 : 0;
        m_NormalSigns.PackInts(signs.data(), count);
    }
    if (data.HasChannel(kShaderChannelTangent))
    {
        const float* tangents = vertices.Channel(kShaderChannelTangent);
        const int stride = vertices.Stride(kShaderChannelTangent);
        m_Tangents.PackFloats(tangents, 2, stride, count, bits.normals, false);
        std::vector<uint32_t> signs(size_t(count) * 2);
        for (int v = 0; v < count; ++v)
        {
            const float* t = tangents + size_t(v) * size_t(stride / 4);
            // Two flags per vertex, z before w, the order in which Decompress takes them. Of w
            // nothing but the sign survives: it comes back as 1 or -1.
            signs[size_t(v) * 2] = t[2] > 0 ? 1 : 0;
            signs[size_t(v) * 2 + 1] = t[3] > 0 ? 1 : 0;
        }
        m_TangentSigns.PackInts(signs.data(), count * 2);
    }
    if (data.HasChannel(kShaderChannelColor))
    {
        const uint8_t* colors = data.GetChannelPointer(kShaderChannelColor);
        const uint32_t stride = data.GetChannelStride(kShaderChannelColor);
        std::vector<uint32_t> words(static_cast<size_t>(count));
        for (int v = 0; v < count; ++v)
        {
            const uint8_t* c = colors + size_t(v) * stride;
            // The first byte is lowest, so a 32-bit item has the four bytes in their original
            // order. The size reaches 32 once some fourth byte is 128 or more; smaller ones pack
            // tighter.
            words[size_t(v)] = uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
        }
        m_Colors.PackInts(words.data(), count);
    }

    if (!mesh.m_Skin.empty())
    {
        std::vector<uint32_t> weights, boneIndices;
        for (const BoneInfluence& influence : mesh.m_Skin)
        {
            // Finds the last slot with a weight, or 0 if slots 1 to 3 have none. It decides how
            // many weights are written for this vertex.
            int last = 0;
            for (int slot = 3; slot >= 1 && last == 0; --slot)
                if (influence.weight[slot] != 0) // a NaN counts as not 0
                    last = slot;
            uint32_t sum = 0;
            for (int j = 0; j < 3; ++j)
            {
                // Weights are counted in 31sts and truncated, so their sum tends to fall short of
                // 31. The reader finds the end of a vertex by a sum of 31 or by its third weight;
                // no count is stored.
                const uint32_t w = uint32_t(influence.weight[j] * 31.0f);
                weights.push_back(w);
                boneIndices.push_back(uint32_t(influence.boneIndex[j]));
                sum += w;
                if (j == last || sum >= 31)
                    break;
            }
            // With four bones the fourth weight is left to be inferred and just its bone is
            // stored: 0.4, 0.3, 0.2, 0.1 become 12, 9, 6, and the fourth gets 31 - 27 = 4. With
            // fewer, the shortfall goes to the last weight so that the sum is 31: 0.5 and 0.5
            // become 15 and 16.
            if (last == 3 && sum <= 30)
                boneIndices.push_back(uint32_t(influence.boneIndex[3]));
            else if (last <= 2 && sum <= 30)
                weights.back() += 31 - sum;
        }
        m_Weights.PackInts(weights.data(), int(weights.size()));
        m_BoneIndices.PackInts(boneIndices.data(), int(boneIndices.size()));
    }
}

// Every refusal comes before the first change to the mesh, so a false result leaves it as it was.
bool CompressedMesh::Decompress(Mesh& mesh) const
{
    // Further down, readers are built directly on these vectors and the results of the unpack
    // calls are not looked at, so all of them are tested here first.
    const PackedFloatVector* floats[] = {&m_Vertices, &m_UV, &m_BindPoses, &m_Normals, &m_Tangents};
    const PackedIntVector* ints[] = {&m_Weights, &m_NormalSigns, &m_TangentSigns, &m_BoneIndices, &m_Triangles, &m_Colors};
    for (const PackedFloatVector* v : floats)
        if (!v->IsConsistent())
            return ReportRefused(mesh, "a float vector is shorter than its item count or has more than 32 bits"), false;
    for (const PackedIntVector* v : ints)
        if (!v->IsConsistent())
            return ReportRefused(mesh, "an integer vector is shorter than its item count or has more than 32 bits"), false;

    const uint32_t count = m_Vertices.m_NumItems / 3;
    // There may be fewer normals or tangents than vertices; then only the first vertices get
    // theirs. Each tangent needs two signs.
    const uint32_t normalCount = m_Normals.m_NumItems / 2, tangentCount = m_Tangents.m_NumItems / 2;
    const char* problem = nullptr;
    if (count > 65535)
        problem = "more than 65535 vertices";
    else if (normalCount > count || m_NormalSigns.m_NumItems < normalCount)
        problem = "the normals or their signs do not match the vertices";
    else if (tangentCount > count || m_TangentSigns.m_NumItems < uint64_t(tangentCount) * 2)
        problem = "the tangents or their signs do not match the vertices";
    else if (m_Colors.m_NumItems > count)
        problem = "more colours than vertices";
    else if (m_UV.m_NumItems != 0 && m_UV.m_NumItems < uint64_t(count) * 2)
        problem = "fewer texture coordinates than vertices";
    if (problem != nullptr)
        return ReportRefused(mesh, problem), false;

    // The skin first: its lists are checked whole before the mesh is touched.
    std::vector<BoneInfluence> skin;
    if (m_Weights.m_NumItems != 0)
    {
        std::vector<uint32_t> weights(m_Weights.m_NumItems), bones(m_BoneIndices.m_NumItems);
        m_Weights.UnpackInts(weights.data());
        m_BoneIndices.UnpackInts(bones.data());
        skin.assign(count, BoneInfluence{});
        uint32_t vertex = 0, nextBone = 0, sum = 0;
        int j = 0;
        for (uint32_t w : weights)
        {
            // Each weight uses up one bone index, so both lists have to last. If the weights end
            // early, the remaining vertices keep the default influence.
            if (vertex >= count || nextBone >= bones.size())
                return ReportRefused(mesh, "the bone weights describe more than the vertices"), false;
            BoneInfluence& influence = skin[vertex];
            // j is at most 2 here, because the third weight ends the vertex in either branch
            // below.
            influence.weight[j] = float(double(w) / 31.0);
            influence.boneIndex[j] = int(bones[nextBone++]);
            sum += w;
            if (sum >= 31)
            {
                for (int rest = j + 1; rest < 4; ++rest)
                {
                    influence.weight[rest] = 0;
                    influence.boneIndex[rest] = 0;
                }
                ++vertex, j = 0, sum = 0;
            }
            else if (j == 2)
            {
                if (nextBone >= bones.size())
                    return ReportRefused(mesh, "the bone weights describe more than the vertices"), false;
                // Here sum is at most 30, so the fourth bone gets at least 1/31. It has no entry
                // in the weights but does take a bone index, hence the extra check above.
                influence.weight[3] = float(double(31 - sum) / 31.0);
                influence.boneIndex[3] = int(bones[nextBone++]);
                ++vertex, j = 0, sum = 0;
            }
            else
                ++j;
        }
    }

    // Stands after the last refusal and before the first write to the mesh, so refused data does
    // not cause a wait.
    mesh.WaitOnRenderThreadUse();
    // Indices straight into the mesh's buffer: the vectors were checked above.
    mesh.m_IndexBuffer.resize(size_t(m_Triangles.m_NumItems) * 2);
    if (m_Triangles.m_BitSize == 16)
    {
        // Stored as they are kept: little-endian 16-bit numbers.
        if (m_Triangles.m_NumItems != 0)
            std::memcpy(mesh.m_IndexBuffer.data(), m_Triangles.m_Data.data(), size_t(m_Triangles.m_NumItems) * 2);
    }
    else
    {
        PackedBitReader reader(m_Triangles.m_Data, m_Triangles.m_BitSize, 0);
        uint8_t* out = mesh.m_IndexBuffer.data();
        uint32_t chunk[kReadChunk];
        const uint32_t total = m_Triangles.m_NumItems;
        for (uint32_t i = 0; i < total; i += kReadChunk)
        {
            const uint32_t n = std::min(kReadChunk, total - i);
            reader.Read(chunk, n);
            for (uint32_t k = 0; k < n; ++k)
            {
                // The index buffer is a vector of bytes, so each index is copied in instead of
                // being stored through a pointer of another type.
                const uint16_t index = uint16_t(chunk[k]);
                std::memcpy(out + size_t(i + k) * 2, &index, 2);
            }
        }
    }

    // A channel is created exactly when its vector has items.
    uint32_t channels = 0;
    if (m_Vertices.m_NumItems != 0)
        channels |= 1u << kShaderChannelVertex;
    if (m_Normals.m_NumItems != 0)
        channels |= 1u << kShaderChannelNormal;
    if (m_Colors.m_NumItems != 0)
        channels |= 1u << kShaderChannelColor;
    if (m_UV.m_NumItems != 0)
        channels |= 1u << kShaderChannelTexCoord0;
    // With 100 vertices, 200 items are one set and 400 are two. The test for 0 vertices is needed
    // because an empty vector would otherwise match 0 * 4.
    const bool secondUV = m_UV.m_NumItems == uint64_t(count) * 4 && count != 0;
    if (secondUV)
        channels |= 1u << kShaderChannelTexCoord1;
    if (m_Tangents.m_NumItems != 0)
        channels |= 1u << kShaderChannelTangent;
    // Floats are written below, so the channels keep their float formats
    // whatever compression the mesh asks for; the upload converts them.
    mesh.m_Skin = std::move(skin);
    // Fixes the layout that all writes below depend on, so channel pointers and strides are
    // fetched after it.
    mesh.ResizeVertices(count, channels, mesh.GetStreamsLayout(), VertexDataInfo::kVertexChannelsDefault);
    VertexData& data = mesh.m_VertexData;

    if (m_BindPoses.m_NumItems != 0)
    {
        // Sixteen floats make one matrix; a remainder below sixteen is dropped.
        mesh.m_BindPose.resize(m_BindPoses.m_NumItems / 16);
        m_BindPoses.UnpackFloats(reinterpret_cast<float*>(mesh.m_BindPose.data()), 16, int(sizeof(Matrix4x4f)), 0,
                                 int(mesh.m_BindPose.size()));
    }

    // Also the size of the arrays on the stack below. As 256 items of any bit size fill whole
    // bytes, every block starts on a byte, which the reader's group forms require.
    constexpr uint32_t kBlockVertices = 256;
    // Vertices in blocks that stay in the cache while every channel of theirs
    // is written: the channels interleave, so channel by channel over the
    // whole mesh would bring each vertex in once per channel.
    // x and y unpack into a block of pairs, z follows four at a time (the
    // packed square roots and products round as the single ones do), and
    // every vertex's direction (and sign) is then stored in one pass.
    auto unpackDirections = [&](const PackedFloatVector& xy, const PackedIntVector& signVector, ShaderChannel channel, bool tangent,
                                uint32_t first, uint32_t end) {
        const uint32_t n = end - first;
        alignas(16) float pairs[2 * kBlockVertices];
        alignas(16) float zs[kBlockVertices];
        xy.UnpackFloats(pairs, 2, 8, int(first * 2), int(n));
        // Tangents have two signs per vertex, so their second block starts at sign 512, that of
        // the normals at 256.
        PackedBitReader signReader(signVector.m_Data, signVector.m_BitSize, uint64_t(tangent ? first * 2 : first) * signVector.m_BitSize);
        uint32_t signs[2 * kBlockVertices];
        signReader.Read(signs, n * (tangent ? 2 : 1));
        // A direction whose x and y reach past the unit circle is scaled back
        // onto it with z 0.
        auto one = [&](uint32_t v) {
            const float x = pairs[2 * v], y = pairs[2 * v + 1];
            // The square of z, subtracted in the same order as in the packed form below, so that
            // both round alike.
            const float s = (1 - x * x) - y * y;
            if (s >= 0)
            {
                zs[v] = std::sqrt(s);
                return;
            }
            // For x and y of 0.8 each, s is -0.28 and the length about 1.13, so both become about
            // 0.707.
            const float length = std::sqrt(x * x + y * y);
            pairs[2 * v] = x / length;
            pairs[2 * v + 1] = y / length;
            zs[v] = 0;
        };
        const __m128 unit = _mm_set1_ps(1.0f), zero = _mm_setzero_ps();
        uint32_t v = 0;
        for (; v + 4 <= n; v += 4)
        {
            const __m128 a = _mm_load_ps(pairs + 2 * v), b = _mm_load_ps(pairs + 2 * v + 4);
            // a holds x0 y0 x1 y1 and b holds x2 y2 x3 y3; the even lanes give the four x, the odd
            // ones the four y.
            const __m128 x = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)), y = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
            const __m128 s = _mm_sub_ps(_mm_sub_ps(unit, _mm_mul_ps(x, x)), _mm_mul_ps(y, y));
            // If even one of the four lies outside the circle, the whole group is done one by one,
            // since its x and y in pairs have to change as well.
            if (_mm_movemask_ps(_mm_cmpge_ps(s, zero)) != 0xF)
            {
                for (uint32_t k = v; k < v + 4; ++k)
                    one(k);
                continue;
            }
            _mm_store_ps(zs + v, _mm_sqrt_ps(s));
        }
        for (; v < n; ++v)
            one(v);
        uint8_t* out = data.GetChannelPointer(channel) + size_t(first) * data.GetChannelStride(channel);
        const uint32_t stride = data.GetChannelStride(channel);
        const uint32_t* sign = signs;
        for (v = 0; v < n; ++v, out += stride)
        {
            // The roots are never negative, so a stored 0 flips z. The sign pointer moves once per
            // normal and twice per tangent.
            const float z = *sign++ == 0 ? -zs[v] : zs[v];
            std::memcpy(out, pairs + 2 * v, 8);
            std::memcpy(out + 8, &z, 4);
            if (tangent)
            {
                const float w = *sign++ != 0 ? 1.0f : -1.0f;
                std::memcpy(out + 12, &w, 4);
            }
        }
    };
    // One past the last vertex that has the attribute. Blocks beyond it are skipped and the one
    // across it is cut short: of 300 vertices with 280 normals, the second block unpacks 256 to
    // 279.
    const uint32_t normalEnd = (channels & (1u << kShaderChannelNormal)) ? normalCount : 0;
    const uint32_t tangentEnd = (channels & (1u << kShaderChannelTangent)) ? tangentCount : 0;
    const uint32_t colorEnd = (channels & (1u << kShaderChannelColor)) ? m_Colors.m_NumItems : 0;
    for (uint32_t first = 0; first < count; first += kBlockVertices)
    {
        const uint32_t end = std::min(count, first + kBlockVertices);
        const int n = int(end - first);
        auto at = [&](ShaderChannel channel) {
            return reinterpret_cast<float*>(data.GetChannelPointer(channel) + size_t(first) * data.GetChannelStride(channel));
        };
        if (channels & (1u << kShaderChannelVertex))
            m_Vertices.UnpackFloats(at(kShaderChannelVertex), 3, int(data.GetChannelStride(kShaderChannelVertex)), int(first * 3), n);
        if (channels & (1u << kShaderChannelTexCoord0))
            m_UV.UnpackFloats(at(kShaderChannelTexCoord0), 2, int(data.GetChannelStride(kShaderChannelTexCoord0)), int(first * 2), n);
        // The second set begins after the whole first one: for 300 vertices, the second block
        // starts at item 600 + 512 = 1112.
        if (secondUV)
            m_UV.UnpackFloats(at(kShaderChannelTexCoord1), 2, int(data.GetChannelStride(kShaderChannelTexCoord1)),
                              int(count * 2 + first * 2), n);
        if (first < normalEnd)
            unpackDirections(m_Normals, m_NormalSigns, kShaderChannelNormal, false, first, std::min(end, normalEnd));
        if (first < tangentEnd)
            unpackDirections(m_Tangents, m_TangentSigns, kShaderChannelTangent, true, first, std::min(end, tangentEnd));
        if (first < colorEnd && m_Colors.m_BitSize == 32)
        {
            // A 32-bit item is the colour's four bytes in order.
            const uint32_t last = std::min(end, colorEnd);
            uint8_t* base = data.GetChannelPointer(kShaderChannelColor);
            const uint32_t stride = data.GetChannelStride(kShaderChannelColor);
            const uint8_t* from = m_Colors.m_Data.data() + size_t(first) * 4;
            for (uint32_t v = first; v < last; ++v, from += 4)
                std::memcpy(base + size_t(v) * stride, from, 4);
        }
        else if (first < colorEnd)
        {
            // Fewer than 32 bits mean that the upper bits were 0 in every colour; the reader
            // supplies them as zeros, and the shifts below undo the packing in Compress.
            PackedBitReader reader(m_Colors.m_Data, m_Colors.m_BitSize, uint64_t(first) * m_Colors.m_BitSize);
            uint32_t words[kBlockVertices];
            const uint32_t last = std::min(end, colorEnd);
            reader.Read(words, last - first);
            uint8_t* base = data.GetChannelPointer(kShaderChannelColor);
            const uint32_t stride = data.GetChannelStride(kShaderChannelColor);
            for (uint32_t v = first; v < last; ++v)
            {
                const uint32_t word = words[v - first];
                const uint8_t bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
                std::memcpy(base + size_t(v) * stride, bytes, 4);
            }
        }
    }
    return true;
}
