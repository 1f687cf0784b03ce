/*
 * Copies, converts, scales and clears surfaces of packed integer pixels. BlitImage sends equal
 * formats without scaling to memmove and non-integer formats to BlitImageFloat; otherwise it
 * builds a Blitter, whose constructor picks a row loop from the tables and fills in channel
 * transforms for the loops that need them. BlitImage then walks the destination rows and passes
 * pointers and 16.16 positions through one InnerInfo. The loops check no bounds, so the counts,
 * starts and steps must already fit the rows. ClearImage stands apart and merges one prepared
 * pixel value into each row under a write mask.
 */
#include "External/ProphecySDK/src/prcore/blitter_integer.h"
#include "External/ProphecySDK/src/prcore/surface.h"

#include <algorithm>
#include <cstring>

namespace prcore
{
namespace
{
// ---------------------------------------------------------------------------
// Pixel access: little-endian integers of 1 to 4 bytes, 3-byte pixels low
// byte first.

template<int N>
inline uint32_t ReadPixel(const uint8_t* p)
{
    if constexpr (N == 1)
        return p[0];
    else if constexpr (N == 2)
    {
        uint16_t v;
        // memcpy keeps the load valid at any address, so neither pixels nor rows have to be
        // aligned.
        std::memcpy(&v, p, 2);
        return v;
    }
    else if constexpr (N == 3)
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    else
    {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
}

// Bits above N bytes are dropped. The 3-byte case touches exactly three bytes, so the next pixel,
// or the memory after the end of the row, stays intact.
template<int N>
inline void WritePixel(uint8_t* p, uint32_t v)
{
    if constexpr (N == 1)
        p[0] = uint8_t(v);
    else if constexpr (N == 2)
    {
        uint16_t s = uint16_t(v);
        std::memcpy(p, &s, 2);
    }
    else if constexpr (N == 3)
    {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
    }
    else
        std::memcpy(p, &v, 4);
}

// Transforms copied into locals: writes through uint8_t pointers could alias
// the blitter, which would stop the compiler from keeping them in registers.
struct Transforms
{
    // The order red, green, blue, alpha matters: the IA loop takes c[0] to c[2] as colour and c[3]
    // as alpha.
    ChannelTransform c[4];
    uint32_t fill;
    explicit Transforms(const Blitter& b) : c{b.red, b.green, b.blue, b.alpha}, fill(b.alphafill) {}
    uint32_t Remap(uint32_t p) const
    {
        // Each term is zero outside its own mask, so a plain OR assembles the pixel.
        return c[0].Apply(p) | c[1].Apply(p) | c[2].Apply(p) | c[3].Apply(p) | fill;
    }
};

// ---------------------------------------------------------------------------
// Generic loops.

template<int N>
void inner_stretch(const Blitter&, const InnerInfo& info)
{
    uint8_t* d = info.dest;
    const uint8_t* s = info.source;
    // The top 16 bits of u are the source column, the low 16 the fraction. Scaling 2 pixels to 4,
    // BlitImage passes ustep 0x8000 and ustart 0x4000, so u >> 16 gives columns 0, 0, 1, 1.
    uint32_t u = info.ustart;
    for (int i = 0; i < info.count; ++i, d += N, u += uint32_t(info.ustep))
        std::memcpy(d, s + (u >> 16) * N, N);
}

// 32-bit to 32-bit reorders (RGBA32 to ARGB32 and the like) move several
// channels by the same shift. Channels that share a shift are merged into
// one transform (their destination masks never overlap), so the loop does
// one shift per distinct amount instead of two per channel. L transforms
// shift left, R shift right (or not at all).
template<int L, int R>
void RemapGrouped32(const uint8_t* s, uint8_t* d, int count, const uint32_t* shift, const uint32_t* mask, uint32_t fill)
{
    // Standard C++ has no zero-length arrays, so a side without transforms still gets one unused
    // element.
    uint32_t ls[L > 0 ? L : 1], lm[L > 0 ? L : 1], rs[R > 0 ? R : 1], rm[R > 0 ? R : 1];
    for (int k = 0; k < L; ++k)
        ls[k] = shift[k], lm[k] = mask[k];
    for (int k = 0; k < R; ++k)
        rs[k] = shift[L + k], rm[k] = mask[L + k];
    for (int i = 0; i < count; ++i)
    {
        const uint32_t p = ReadPixel<4>(s + i * 4);
        uint32_t out = fill;
        for (int k = 0; k < L; ++k)
            out |= (p << ls[k]) & lm[k];
        for (int k = 0; k < R; ++k)
            out |= (p >> rs[k]) & rm[k];
        WritePixel<4>(d + i * 4, out);
    }
}

typedef void (*GroupedFunc)(const uint8_t*, uint8_t*, int, const uint32_t*, const uint32_t*, uint32_t);
#define PRCORE_G(l) {RemapGrouped32<l, 0>, RemapGrouped32<l, 1>, RemapGrouped32<l, 2>, RemapGrouped32<l, 3>, RemapGrouped32<l, 4>}
// The first index is the number of left-shift groups, the second the number of right-shift groups.
// Four channels form at most four groups, so entries whose indices add up to more than four are
// never picked.
const GroupedFunc kGrouped32[5][5] = {PRCORE_G(0), PRCORE_G(1), PRCORE_G(2), PRCORE_G(3), PRCORE_G(4)};
#undef PRCORE_G

template<int N, int M>
void inner_remap_rgba(const Blitter& b, const InnerInfo& info)
{
    const Transforms t(b);
    uint8_t* d = info.dest;
    const uint8_t* s = info.source;
    const int count = info.count;
    if constexpr (N == 4 && M == 4)
    {
        // Merge transforms by shift: left shifts first, then right shifts.
        uint32_t shift[4], mask[4];
        // Example: 8-bit channels with red and blue swapped, red going from bits 0-7 to bits
        // 16-23. Red shifts left 16, blue right 16, green and alpha by 0. That makes one left
        // group (16, mask 0x00FF0000) and two right groups (0, mask 0xFF00FF00; 16, mask
        // 0x000000FF), so kGrouped32[1][2] runs.
        int left = 0, groups = 0;
        for (int pass = 0; pass < 2; ++pass)
        {
            // The search for an equal amount starts at this pass's own groups. Otherwise the right
            // shift by 16 in a red and blue swap would join the left shift by 16 and move blue the
            // wrong way.
            const int first = groups;
            for (const ChannelTransform& c : t.c)
            {
                // Absent channels form no group. A shift of zero has left == 0 and so falls into
                // the second pass.
                if (!c.mask || (pass == 0) != (c.left > 0))
                    continue;
                const uint32_t amount = pass == 0 ? c.left : c.right;
                int g = first;
                while (g < groups && shift[g] != amount)
                    ++g;
                if (g == groups)
                {
                    shift[groups] = amount;
                    mask[groups++] = 0;
                }
                mask[g] |= c.mask;
            }
            if (pass == 0)
                left = groups;
        }
        // With no channel common to both formats there are no groups, and entry [0][0] writes just
        // the fill.
        kGrouped32[left][groups - left](s, d, count, shift, mask, t.fill);
        return;
    }
    for (int i = 0; i < count; ++i)
        WritePixel<M>(d + i * M, t.Remap(ReadPixel<N>(s + i * N)));
}

template<int N, int M>
void inner_stretch_remap_rgba(const Blitter& b, const InnerInfo& info)
{
    const Transforms t(b);
    uint8_t* d = info.dest;
    const uint8_t* s = info.source;
    uint32_t u = info.ustart;
    for (int i = 0; i < info.count; ++i, u += uint32_t(info.ustep))
        WritePixel<M>(d + i * M, t.Remap(ReadPixel<N>(s + (u >> 16) * N)));
}

// Shared body of both IA loops. The colour transforms bring red, green and blue to 8-bit values,
// MonoIntensity weighs them into one, and `in` moves that into the destination's intensity mask.
// This needs the transforms BuildRemapTransforms sets up for an IA destination; those for an RGBA
// destination aim at other bits.
template<int N, int M, bool Stretch>
void inner_remap_ia_impl(const Blitter& b, const InnerInfo& info)
{
    const Transforms t(b);
    const ChannelTransform in = b.intensity;
    const MonoWeights* mono = GetPalMono();
    uint8_t* d = info.dest;
    const uint8_t* s = info.source;
    uint32_t u = info.ustart;
    for (int i = 0; i < info.count; ++i, u += uint32_t(info.ustep))
    {
        // Unscaled rows use i as the column and ignore u, so BlitImage can leave ustart and ustep
        // at zero for them.
        const uint32_t p = ReadPixel<N>(s + (Stretch ? (u >> 16) : uint32_t(i)) * N);
        const uint32_t r8 = t.c[0].Apply(p), g8 = t.c[1].Apply(p), b8 = t.c[2].Apply(p);
        const uint32_t intensity = MonoIntensity(mono, r8, g8, b8);
        WritePixel<M>(d + i * M, in.Apply(intensity) | t.c[3].Apply(p) | t.fill);
    }
}

template<int N, int M>
void inner_remap_ia(const Blitter& b, const InnerInfo& info) { inner_remap_ia_impl<N, M, false>(b, info); }
template<int N, int M>
void inner_stretch_remap_ia(const Blitter& b, const InnerInfo& info) { inner_remap_ia_impl<N, M, true>(b, info); }

// Generic bilinear with 16-bit weights; each channel widened to 8 bits,
// blended, and narrowed back. Zero transforms (absent channels) give 0.
template<int N>
void inner_stretch_bilinear(const Blitter& b, const InnerInfo& info)
{
    const ChannelTransform c[4] = {b.red, b.green, b.blue, b.alpha};
    const uint8_t* s0 = info.source;
    const uint8_t* s1 = info.source2;
    const uint32_t fy = info.vfrac;
    uint8_t* d = info.dest;
    uint32_t u = info.ustart;
    for (int i = 0; i < info.count; ++i, d += N, u += uint32_t(info.ustep))
    {
        const uint32_t x = u >> 16, fx = u & 0xFFFF;
        // A zero weight never reads the right neighbour: the last pixel of a
        // row is only reached with fx == 0.
        const uint32_t x1 = fx ? x + 1 : x;
        const uint32_t p00 = ReadPixel<N>(s0 + x * N), p01 = ReadPixel<N>(s0 + x1 * N);
        const uint32_t p10 = ReadPixel<N>(s1 + x * N), p11 = ReadPixel<N>(s1 + x1 * N);
        uint32_t out = 0;
        for (int k = 0; k < 4; ++k)
        {
            const ChannelTransform& t = c[k];
            if (!t.mask)
                continue;
            // The mask applies before the shifts, as BuildBilinearTransforms lays it out, whereas
            // ChannelTransform::Apply masks after them. A 0xF800 channel has right 8, so 0x8000
            // widens to 0x80; a 0x001F channel has left 3, so 0x10 widens to 0x80 as well.
            auto widen = [&](uint32_t p) { return ((((p & t.mask) >> t.right) << t.left) & 0xFF); };
            // The two weights add up to 65536, so blending values up to 255 fits easily in 32
            // bits. Values 100 and 200 at fx 0x8000 give 150. Each stage truncates instead of
            // rounding.
            const uint32_t top = (widen(p00) * (65536 - fx) + widen(p01) * fx) >> 16;
            const uint32_t bottom = (widen(p10) * (65536 - fx) + widen(p11) * fx) >> 16;
            const uint32_t v = uint32_t((uint64_t(top) * (65536 - fy) + uint64_t(bottom) * fy) >> 16);
            // Narrowing undoes the widening shifts in reverse, and the mask removes the low bits
            // that the channel cannot hold.
            out |= ((v >> t.left) << t.right) & t.mask;
        }
        WritePixel<N>(d, out);
    }
}

// ---------------------------------------------------------------------------
// Dedicated loops for the standard formats, with the shifts as constants.

struct StdLayout
{
    int bytes;
    uint32_t mask[4]; // red, green, blue, alpha
};

// Indexed by the STDFORMAT_ constants. The masks repeat those of the format table in
// pixelformat.cpp, and since FindStdFormat picks the index from that table, a change in one must
// be made in the other.
constexpr StdLayout kStd[STDFORMAT_COUNT] = {
    {1, {0, 0, 0xFF, 0}},
    {1, {0xE0, 0x1C, 0x03, 0}},
    {2, {0xF800, 0x07E0, 0x001F, 0}},
    {3, {0xFF0000, 0x00FF00, 0x0000FF, 0}},
    {2, {0x7C00, 0x03E0, 0x001F, 0x8000}},
    {2, {0x0F00, 0x00F0, 0x000F, 0xF000}},
    {4, {0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000}},
};

// Gives the same results as HighestBit, including -1 for zero, but can be evaluated in constant
// expressions.
constexpr int HighBit(uint32_t v)
{
    int h = -1;
    while (v)
    {
        ++h;
        v >>= 1;
    }
    return h;
}

// The generic rule for one channel: narrowed by dropping low bits, widened by
// shifting left with zero low bits.
constexpr uint32_t MoveChannel(uint32_t p, uint32_t s, uint32_t d)
{
    if (!s || !d)
        return 0;
    // Top bits are aligned, and -shift keeps the amount non-negative, as shifting by a negative
    // count is undefined. Red 0xF800 moved to 0xFF0000 shifts by 8 and becomes 0xF80000, not
    // 0xFF0000. Green from 0x07E0 to 0x03E0 shifts by -1, and `& d` drops its lowest bit.
    const int shift = HighBit(d) - HighBit(s);
    return (shift > 0 ? ((p & s) << shift) : ((p & s) >> -shift)) & d;
}

// A source without alpha gives an opaque result: rgb565 0xF800 becomes argb8888 0xFFF80000. Alpha
// 0xA of argb4444 becomes 0xAA, where MoveChannel would give 0xA0 and leave full alpha at 0xF0.
template<int S, int D>
constexpr uint32_t ConvertStd(uint32_t p)
{
    constexpr StdLayout s = kStd[S], d = kStd[D];
    uint32_t out = MoveChannel(p, s.mask[0], d.mask[0]) | MoveChannel(p, s.mask[1], d.mask[1]) |
                   MoveChannel(p, s.mask[2], d.mask[2]);
    // Three pairs widen alpha by replication instead of zero fill.
    if constexpr (S == STDFORMAT_ARGB1555 && D == STDFORMAT_ARGB4444)
        out |= (p & 0x8000) ? 0xF000u : 0u;
    else if constexpr (S == STDFORMAT_ARGB1555 && D == STDFORMAT_ARGB8888)
        out |= (p & 0x8000) ? 0xFF000000u : 0u;
    else if constexpr (S == STDFORMAT_ARGB4444 && D == STDFORMAT_ARGB8888)
        out |= ((p >> 12) & 0xF) * 0x11u << 24;
    else if constexpr (s.mask[3] == 0)
        out |= d.mask[3];
    else
        out |= MoveChannel(p, s.mask[3], d.mask[3]);
    return out;
}

template<int S, int D>
void inner_remap_std(const Blitter&, const InnerInfo& info)
{
    constexpr int SB = kStd[S].bytes, DB = kStd[D].bytes;
    uint8_t* d = info.dest;
    const uint8_t* s = info.source;
    const int count = info.count;
    for (int i = 0; i < count; ++i)
        WritePixel<DB>(d + i * DB, ConvertStd<S, D>(ReadPixel<SB>(s + i * SB)));
}

template<int S, int D>
void inner_stretch_remap_std(const Blitter&, const InnerInfo& info)
{
    constexpr int SB = kStd[S].bytes, DB = kStd[D].bytes;
    uint8_t* d = info.dest;
    const uint8_t* s = info.source;
    uint32_t u = info.ustart;
    for (int i = 0; i < info.count; ++i, u += uint32_t(info.ustep))
        WritePixel<DB>(d + i * DB, ConvertStd<S, D>(ReadPixel<SB>(s + (u >> 16) * SB)));
}

// Dedicated bilinear: each channel blended in its own width with weights of
// WeightBits bits: two horizontal stages, then one vertical stage.
template<int F, int WeightBits>
void inner_stretch_std_bilinear(const Blitter&, const InnerInfo& info)
{
    constexpr StdLayout L = kStd[F];
    constexpr int N = L.bytes;
    constexpr uint32_t one = 1u << WeightBits;
    const uint8_t* s0 = info.source;
    const uint8_t* s1 = info.source2;
    // Just the top WeightBits bits of the fraction count: 0x8000 becomes weight 16 of 32 in the
    // 5-bit loops.
    const uint32_t fy = info.vfrac >> (16 - WeightBits);
    uint8_t* d = info.dest;
    uint32_t u = info.ustart;
    for (int i = 0; i < info.count; ++i, d += N, u += uint32_t(info.ustep))
    {
        const uint32_t x = u >> 16;
        const uint32_t fx = (u >> (16 - WeightBits)) & (one - 1);
        // Tests the whole fraction, not the shortened fx. With a zero fraction x may be the last
        // column, and x + 1 would lie outside the row.
        const uint32_t x1 = (u & 0xFFFF) ? x + 1 : x;
        const uint32_t p00 = ReadPixel<N>(s0 + x * N), p01 = ReadPixel<N>(s0 + x1 * N);
        const uint32_t p10 = ReadPixel<N>(s1 + x * N), p11 = ReadPixel<N>(s1 + x1 * N);
        uint32_t out = 0;
        for (int k = 0; k < 4; ++k)
        {
            const uint32_t m = L.mask[k];
            if (!m)
                continue;
            // Blending a single bit would lose it: a 0 and a 1 give fx >> WeightBits, which is 0
            // because fx stays below `one`.
            if (F == STDFORMAT_ARGB1555 && k == 3)
            {
                out |= p00 & m; // the alpha bit of the top-left tap
                continue;
            }
            const int low = __builtin_ctz(m);
            auto ch = [&](uint32_t p) { return (p & m) >> low; };
            // Values 10 and 21 at weight 16 of 32 give 496 >> 5 = 15, the half being cut off. The
            // largest sum, 255 * 256 for 8-bit channels, is far from overflowing.
            const uint32_t top = (ch(p00) * (one - fx) + ch(p01) * fx) >> WeightBits;
            const uint32_t bottom = (ch(p10) * (one - fx) + ch(p11) * fx) >> WeightBits;
            const uint32_t v = (top * (one - fy) + bottom * fy) >> WeightBits;
            out |= (v << low) & m;
        }
        WritePixel<N>(d, out);
    }
}

// ---------------------------------------------------------------------------
// Loop tables.

typedef InnerFunc Table4x4[4][4];

// Rows stand for source bytes and columns for destination bytes, both 1 to 4, so a lookup
// subtracts one from each.
#define PRCORE_ROW(F, n) {F<n, 1>, F<n, 2>, F<n, 3>, F<n, 4>}
#define PRCORE_TABLE(F) {PRCORE_ROW(F, 1), PRCORE_ROW(F, 2), PRCORE_ROW(F, 3), PRCORE_ROW(F, 4)}

const Table4x4 funcptrs4 = PRCORE_TABLE(inner_remap_rgba);
const Table4x4 funcptrs3 = PRCORE_TABLE(inner_remap_ia);
const Table4x4 funcptrs9 = PRCORE_TABLE(inner_stretch_remap_rgba);
const Table4x4 funcptrs8 = PRCORE_TABLE(inner_stretch_remap_ia);
// Stretch without conversion and the generic bilinear loops are the same for
// the RGBA and IA kinds.
const InnerFunc funcptrs6[4] = {inner_stretch<1>, inner_stretch<2>, inner_stretch<3>, inner_stretch<4>};
const InnerFunc funcptrs12[4] = {inner_stretch_bilinear<1>, inner_stretch_bilinear<2>, inner_stretch_bilinear<3>,
                                 inner_stretch_bilinear<4>};

#undef PRCORE_ROW
#undef PRCORE_TABLE

// Dedicated pairs among rgb332 .. argb8888 (standard indices 1 to 6); the
// diagonal (same format) is never used.
#define PRCORE_STD_ROW(F, s) {nullptr, F<s, 1>, F<s, 2>, F<s, 3>, F<s, 4>, F<s, 5>, F<s, 6>}
// Rows are source formats and columns destination formats. Row 0 and column 0, the i8 entries,
// stay null, so HasDedicatedPair has to be asked before a lookup.
#define PRCORE_STD_TABLE(F) {{}, PRCORE_STD_ROW(F, 1), PRCORE_STD_ROW(F, 2), PRCORE_STD_ROW(F, 3), \
                             PRCORE_STD_ROW(F, 4), PRCORE_STD_ROW(F, 5), PRCORE_STD_ROW(F, 6)}
const InnerFunc funcptrs[STDFORMAT_COUNT][STDFORMAT_COUNT] = PRCORE_STD_TABLE(inner_remap_std);
const InnerFunc funcptrs7[STDFORMAT_COUNT][STDFORMAT_COUNT] = PRCORE_STD_TABLE(inner_stretch_remap_std);
#undef PRCORE_STD_ROW
#undef PRCORE_STD_TABLE

// i8 and rgb332 have no dedicated loop; the null result makes the constructor go on to the generic
// bilinear loops.
InnerFunc DedicatedBilinear(int std)
{
    switch (std)
    {
        case STDFORMAT_RGB565: return inner_stretch_std_bilinear<STDFORMAT_RGB565, 5>;
        case STDFORMAT_RGB888: return inner_stretch_std_bilinear<STDFORMAT_RGB888, 8>;
        case STDFORMAT_ARGB1555: return inner_stretch_std_bilinear<STDFORMAT_ARGB1555, 5>;
        case STDFORMAT_ARGB4444: return inner_stretch_std_bilinear<STDFORMAT_ARGB4444, 4>;
        case STDFORMAT_ARGB8888: return inner_stretch_std_bilinear<STDFORMAT_ARGB8888, 8>;
        default: return nullptr;
    }
}

// Also rejects -1, the index of a non-standard format. i8 is left to the generic loops, as
// ConvertStd just moves channels and computes no weighted intensity.
bool HasDedicatedPair(int s, int d)
{
    return s >= STDFORMAT_RGB332 && d >= STDFORMAT_RGB332 && s != d;
}

// Splits a signed shift, positive towards higher bits, into two amounts of which at most one is
// nonzero. Zero sets both to 0, which inner_remap_rgba counts as a right shift.
void SetShift(ChannelTransform& t, int shift)
{
    t.left = shift > 0 ? uint32_t(shift) : 0u;
    t.right = shift <= 0 ? uint32_t(-shift) : 0u;
}

// Aligns the top bits of s and d and keeps the destination bits that the source can fill. From
// 0xF800 to 0xFF0000, left is 8 and mask is 0xF80000, so the low three bits stay 0. A channel
// missing on either side leaves the all-zero transform.
void MakeRemap(ChannelTransform& t, uint32_t s, uint32_t d)
{
    t = ChannelTransform();
    if (!s || !d)
        return;
    SetShift(t, HighestBit(d) - HighestBit(s));
    t.mask = ((s >> t.right) << t.left) & d;
}
} // namespace

// ---------------------------------------------------------------------------

void Blitter::BuildRemapTransforms()
{
    // An IA source feeds its intensity to red and green too. Blue needs no such choice because its
    // mask already is the intensity, so an RGBA destination gets grey.
    const bool iaSource = source.IsIA();
    const uint32_t sr = iaSource ? source.GetIntensityMask() : source.GetRedMask();
    const uint32_t sg = iaSource ? source.GetIntensityMask() : source.GetGreenMask();
    const uint32_t sb = source.GetBlueMask();
    const uint32_t sa = source.GetAlphaMask();

    if (!dest.IsIA())
    {
        MakeRemap(red, sr, dest.GetRedMask());
        MakeRemap(green, sg, dest.GetGreenMask());
        MakeRemap(blue, sb, dest.GetBlueMask());
    }
    else
    {
        // Colour channels to 8-bit values, then intensity from bit 7.
        const uint32_t src[3] = {sr, sg, sb};
        ChannelTransform* out[3] = {&red, &green, &blue};
        for (int k = 0; k < 3; ++k)
        {
            ChannelTransform& t = *out[k];
            t = ChannelTransform();
            if (!src[k])
                continue;
            // For an rgb565 source, red gets right 8 and mask 0xF8, green right 3 and mask 0xFC,
            // blue left 3 and mask 0xF8.
            SetShift(t, 7 - HighestBit(src[k]));
            t.mask = ((src[k] >> t.right) << t.left) & 0xFF;
        }
        const uint32_t di = dest.GetIntensityMask();
        intensity = ChannelTransform();
        if (di)
        {
            // The intensity comes as 8 bits, so its top bit is bit 7. A 4-bit destination mask
            // 0x0F gives right 4 and keeps the upper half.
            SetShift(intensity, HighestBit(di) - 7);
            intensity.mask = ((0xFFu >> intensity.right) << intensity.left) & di;
        }
    }
    MakeRemap(alpha, sa, dest.GetAlphaMask());
    // The fill must be 0 when the source has alpha, as it is ORed over the converted value and
    // would force it opaque.
    alphafill = sa == 0 ? dest.GetAlphaMask() : 0;
}

// Sets up both directions for inner_stretch_bilinear: right then left widens a channel to 8 bits,
// the reverse narrows it. The mask stays at the channel's place in the pixel. Channels wider than
// 8 bits keep their top 8: 0x3FF gives right 2 and mask 0x3FC.
void Blitter::BuildBilinearTransforms()
{
    ChannelTransform* out[4] = {&red, &green, &blue, &alpha};
    for (int k = 0; k < 4; ++k)
    {
        ChannelTransform& t = *out[k];
        t = ChannelTransform();
        const uint32_t m = source.mask[k];
        if (!m)
            continue;
        SetShift(t, 7 - HighestBit(m));
        t.mask = ((0xFFu >> t.left) << t.right) & m;
    }
}

// An early return has two meanings. With func null, no loop fits and BlitImage draws nothing; with
// func set, a dedicated loop was found, and those loops read no transforms, so none are built.
Blitter::Blitter(const PixelFormat& destFormat, const PixelFormat& sourceFormat, int blitMode)
{
    GetStdFormats();
    if (destFormat.GetBits() > 32 || sourceFormat.GetBits() > 32)
        return;
    mode = blitMode;
    dest = destFormat;
    source = sourceFormat;
    const int sourceBytes = source.GetBytes(), destBytes = dest.GetBytes();
    // The generic tables are indexed by bytes minus one, so a count of zero must not get that far.
    if (sourceBytes < 1 || destBytes < 1)
        return;
    const int stdSource = FindStdFormat(source), stdDest = FindStdFormat(dest);

    switch (mode)
    {
        case BLITTER_STRETCH:
            func = funcptrs6[sourceBytes - 1];
            break;
        case BLITTER_REMAP:
        case BLITTER_STRETCH | BLITTER_REMAP:
        {
            const bool stretch = (mode & BLITTER_STRETCH) != 0;
            if (stdSource >= 0 && stdDest >= 0 && HasDedicatedPair(stdSource, stdDest))
            {
                func = stretch ? funcptrs7[stdSource][stdDest] : funcptrs[stdSource][stdDest];
                return;
            }
            BuildRemapTransforms();
            if (dest.IsIA())
                func = (stretch ? funcptrs8 : funcptrs3)[sourceBytes - 1][destBytes - 1];
            else
                func = (stretch ? funcptrs9 : funcptrs4)[sourceBytes - 1][destBytes - 1];
            break;
        }
        case BLITTER_STRETCH | BLITTER_BILINEAR:
            // The bilinear loops read and write one and the same format, so they cannot convert on
            // the way.
            if (source != dest)
                return;
            if (stdSource >= 0 && (func = DedicatedBilinear(stdSource)) != nullptr)
                return;
            BuildBilinearTransforms();
            func = funcptrs12[sourceBytes - 1];
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// Surface operations that drive the integer blitter.

namespace
{
// 16.16 steps: shrinking samples pixel centres; enlarging maps the first and
// last destination pixels onto the first and last source pixels.
constexpr int kMaxScaledSourceSize = 32768;

void BilinearSteps(int s, int d, int& step, uint32_t& start)
{
    if (d < s)
    {
        // Taking off 0x8000 turns a pixel centre into a position where whole numbers are the
        // pixels themselves. From 4 to 2 the step is 2.0 and the start 0.5, so the samples lie
        // midway between pixels 0 and 1 and between 2 and 3.
        step = (s << 16) / d;
        start = (uint32_t(step) >> 1) - 0x8000;
    }
    else
    {
        // From 3 to 5 the step is 0.5, giving positions 0, 0.5, 1, 1.5 and 2. The division
        // truncates, so the last sample cannot pass pixel s - 1. A single destination pixel would
        // divide by zero, hence the 1.
        step = ((s << 16) - 0x10000) / (d == 1 ? 1 : d - 1);
        start = 0;
    }
}
} // namespace

void Surface::BlitImage(const Surface& source, BlitMode blitMode)
{
    GetPalMono();
    // Negative sizes are empty too: they would become huge byte counts.
    if (width <= 0 || height <= 0 || !image || source.width <= 0 || source.height <= 0 || !source.image)
        return;

    const bool convert = format != source.format;
    const bool differ = width != source.width || height != source.height;
    const bool stretch = differ && (blitMode == BLIT_SCALE || blitMode == BLIT_BILINEAR_SCALE);
    const bool bilinear = differ && blitMode == BLIT_BILINEAR_SCALE;

    // Without scaling, the overlapping top-left part is copied, and destination pixels beyond the
    // source's size keep their content.
    if (!convert && !stretch)
    {
        const size_t bytes = size_t(std::min(width, source.width)) * size_t(format.GetBytes());
        const int rows = std::min(height, source.height);
        // When a row's bytes fill the pitch in both surfaces, the rows are contiguous and one move
        // covers them all.
        if (pitch == source.pitch && ptrdiff_t(bytes) == pitch && pitch > 0)
        {
            std::memmove(image, source.image, bytes * size_t(rows));
            return;
        }
        for (int y = 0; y < rows; ++y)
            std::memmove(image + ptrdiff_t(y) * pitch, source.image + ptrdiff_t(y) * source.pitch, bytes);
        return;
    }

    // Comes after the plain copy, so equal non-integer formats of unscaled blits are still moved
    // as bytes.
    if (!format.IsInteger() || !source.format.IsInteger())
    {
        BlitImageFloat(source, blitMode);
        return;
    }

    int mode = 0;
    if (convert)
        mode |= BLITTER_REMAP;
    if (stretch)
        mode |= BLITTER_STRETCH;
    // With a conversion the filter is dropped, so a bilinear request then samples the nearest
    // pixel through the stretch and remap loops.
    if (bilinear && !convert)
        mode |= BLITTER_BILINEAR;
    Blitter blitter(format, source.format, mode);
    if (!blitter.func)
        return;

    InnerInfo info;
    uint8_t* destRow = image;
    if (!stretch)
    {
        info.count = std::min(width, source.width);
        const uint8_t* sourceRow = source.image;
        const int rows = std::min(height, source.height);
        for (int y = 0; y < rows; ++y, destRow += pitch, sourceRow += source.pitch)
        {
            info.dest = destRow;
            info.source = sourceRow;
            info.source2 = sourceRow;
            blitter.func(blitter, info);
        }
        return;
    }

    // The 16.16 arithmetic limits scaled sources to below 32768 pixels: a
    // larger one would overflow the steps and read outside the source.
    if (source.width >= kMaxScaledSourceSize || source.height >= kMaxScaledSourceSize)
        return;
    int vstep;
    uint32_t v;
    if (!(mode & BLITTER_BILINEAR))
    {
        // Nearest sampling at pixel centres: from 4 to 2 the step is 2.0 and the start 1.0, which
        // picks columns 1 and 3. Because the step is truncated, the last position, (width - 0.5)
        // steps, stays below the source width.
        info.ustep = (source.width << 16) / width;
        info.ustart = uint32_t(info.ustep) >> 1;
        vstep = (source.height << 16) / height;
        v = uint32_t(vstep) >> 1;
    }
    else
    {
        BilinearSteps(source.width, width, info.ustep, info.ustart);
        BilinearSteps(source.height, height, vstep, v);
    }
    info.count = width;
    for (int r = 0; r < height; ++r, destRow += pitch, v += uint32_t(vstep))
    {
        const int row = int(v >> 16);
        info.source = source.image + ptrdiff_t(row) * source.pitch;
        // The last source row is paired with itself, so the vertical blend never reads below the
        // image.
        info.source2 = row + 1 < source.height ? info.source + source.pitch : info.source;
        info.vfrac = v & 0xFFFF;
        info.dest = destRow;
        blitter.func(blitter, info);
    }
}

namespace
{
template<int N>
void inner_clear(uint8_t* row, int count, uint32_t value, uint32_t writeMask)
{
    // Bits outside writeMask are read back and kept, so a colour-only clear leaves alpha alone,
    // and bits that belong to no channel survive as well.
    const uint32_t keep = ~writeMask, set = value & writeMask;
    for (int i = 0; i < count; ++i, row += N)
        WritePixel<N>(row, set | (ReadPixel<N>(row) & keep));
}

// Moves an 8-bit channel whose top bit is `fromHigh` into mask d.
uint32_t MoveToMask(uint32_t value, int fromHigh, uint32_t d)
{
    if (!d)
        return 0;
    // The caller passes the top bit's position because a dark value may have that bit clear. Red
    // 0xFF0000 with fromHigh 23 into 0xF800 shifts by -8 and gives 0xF800.
    const int shift = HighestBit(d) - fromHigh;
    return (shift > 0 ? value << shift : value >> -shift) & d;
}
} // namespace

void Surface::ClearImage(const color32& color, int mode)
{
    GetPalMono();
    if (!format.IsInteger())
    {
        ClearImageFloat(color, mode);
        return;
    }
    if (!width || !height || !image)
        return;

    uint32_t word;
    // The colour is taken apart with the argb8888 masks, which relies on color32 holding blue in
    // its lowest byte and alpha in its highest.
    std::memcpy(&word, &color, 4);
    const PixelFormat& pal = GetPalFormat();
    uint32_t writeMask = 0, value = 0;
    if (format.IsIA())
    {
        writeMask = ((mode & CLEAR_COLOR) ? format.GetIntensityMask() : 0) | ((mode & CLEAR_ALPHA) ? format.GetAlphaMask() : 0);
        const uint32_t i = MonoIntensity(GetPalMono(), color.r, color.g, color.b);
        value = MoveToMask(i, 7, format.GetIntensityMask());
    }
    else
    {
        writeMask = ((mode & CLEAR_COLOR) ? (format.GetRedMask() | format.GetGreenMask() | format.GetBlueMask()) : 0) |
                    ((mode & CLEAR_ALPHA) ? format.GetAlphaMask() : 0);
        for (int k = 0; k < 3; ++k)
            value |= MoveToMask(word & pal.mask[k], HighestBit(pal.mask[k]), format.mask[k]);
    }
    // Alpha goes into value whatever the mode says; inner_clear masks it out again when
    // CLEAR_ALPHA is not set.
    value |= MoveToMask(word & pal.GetAlphaMask(), 31, format.GetAlphaMask());

    void (*clear)(uint8_t*, int, uint32_t, uint32_t) = nullptr;
    switch (format.GetBytes())
    {
        case 1: clear = inner_clear<1>; break;
        case 2: clear = inner_clear<2>; break;
        case 3: clear = inner_clear<3>; break;
        case 4: clear = inner_clear<4>; break;
        default: return;
    }
    uint8_t* row = image;
    for (int y = 0; y < height; ++y, row += pitch)
        clear(row, width, value, writeMask);
}
} // namespace prcore
