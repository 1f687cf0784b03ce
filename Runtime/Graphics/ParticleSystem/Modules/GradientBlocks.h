#pragma once
// The merged key tables of gradients evaluated four times at once, lane by
// lane the same integer steps as EvaluateOptimizedGradient and
// BlendColorsPacked, so the colours are the same bytes.

#include "Runtime/Math/Gradient.h"

#include <algorithm>
#include <cstdint>

#include <emmintrin.h>

// a where the mask is set, else b.
inline __m128i SelectLanes(__m128i mask, __m128i a, __m128i b)
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

inline __m128i GradientTimeToFixed4(__m128 t)
{
    // t * 65535 kept within 0..65535 gives GradientTimeToFixed's value before
    // the rounding: above 1 the product is at least 65535, below 0 it is
    // negative, and max gives 0 for not a number.
    const __m128 top = _mm_set1_ps(65535.0f);
    const __m128 scaled = _mm_min_ps(_mm_max_ps(_mm_mul_ps(t, top), _mm_setzero_ps()), top);
    // At most 65535.5: the signed conversion truncates as the unsigned one does.
    return _mm_cvttps_epi32(_mm_add_ps(scaled, _mm_set1_ps(0.5f)));
}

// Four colours' bytes widened to 16 bits: colours 0 and 1, then 2 and 3.
struct ColorBytes4
{
    __m128i low, high;
};

inline ColorBytes4 WidenColors4(__m128i colors)
{
    const __m128i zero = _mm_setzero_si128();
    return {_mm_unpacklo_epi8(colors, zero), _mm_unpackhi_epi8(colors, zero)};
}

inline __m128i NarrowColors4(const ColorBytes4& bytes)
{
    return _mm_packus_epi16(bytes.low, bytes.high);
}

// BlendColorsPacked of four colour pairs, f 0..256 per pair. For such f each
// byte of the packed blend is x + floor((y - x) * f / 256), the same as
// (x * (256 - f) + y * f) >> 8, whose terms stay within 16 bits.
inline ColorBytes4 BlendColors4(const ColorBytes4& a, const ColorBytes4& b, __m128i f)
{
    const __m128i packed = _mm_packs_epi32(f, f);
    const __m128i pairs = _mm_unpacklo_epi16(packed, packed);
    const __m128i fLow = _mm_unpacklo_epi32(pairs, pairs), fHigh = _mm_unpackhi_epi32(pairs, pairs);
    const __m128i full = _mm_set1_epi16(256);
    const __m128i low = _mm_add_epi16(_mm_mullo_epi16(a.low, _mm_sub_epi16(full, fLow)), _mm_mullo_epi16(b.low, fLow));
    const __m128i high = _mm_add_epi16(_mm_mullo_epi16(a.high, _mm_sub_epi16(full, fHigh)), _mm_mullo_epi16(b.high, fHigh));
    return {_mm_srli_epi16(low, 8), _mm_srli_epi16(high, 8)};
}

// Four colours times four, byte by byte as ColorRGBA32's operator*.
inline __m128i MultiplyColors4(__m128i colors, const ColorBytes4& by)
{
    const ColorBytes4 a = WidenColors4(colors);
    const __m128i one = _mm_set1_epi16(1);
    const __m128i low = _mm_mullo_epi16(a.low, _mm_add_epi16(by.low, one));
    const __m128i high = _mm_mullo_epi16(a.high, _mm_add_epi16(by.high, one));
    return _mm_packus_epi16(_mm_srli_epi16(low, 8), _mm_srli_epi16(high, 8));
}

// The segment factor ((time - start) * rcp) >> 16 with time - start at most
// the segment's span and rcp = 16777216 / span + 1: the result is at most
// 256, so with rcp split into its high and low 16 bits both products fit
// 16-bit lanes (each 32-bit lane holds values below 65536).
inline __m128i SegmentFactor4(__m128i offset, __m128i rcpHigh, __m128i rcpLow)
{
    return _mm_add_epi32(_mm_mullo_epi16(offset, rcpHigh), _mm_mulhi_epu16(offset, rcpLow));
}

// A merged table read four times at once; only tables with strictly rising
// times and their own reciprocal spans (as InitializeOptimized builds them)
// take this path, which keeps every blend factor within 0..256.
class GradientTable4
{
public:
    explicit GradientTable4(const OptimizedGradient& gradient) : m_Gradient(gradient), m_Count(std::min<uint32_t>(gradient.keyCount, 16u))
    {
        m_Usable = true;
        for (uint32_t k = 1; k < m_Count; ++k)
        {
            const bool rising = gradient.times[k - 1] < gradient.times[k] && gradient.times[k] <= 65535u;
            m_Usable = m_Usable && rising && gradient.rcpTimes[k] == 16777216u / (gradient.times[k] - gradient.times[k - 1]) + 1u;
        }
        if (m_Count < 2)
            return;
        m_First = _mm_set1_epi32(int32_t(gradient.times[0]));
        m_Last = _mm_set1_epi32(int32_t(gradient.times[m_Count - 1]));
        m_FullRange = gradient.times[0] == 0u && gradient.times[m_Count - 1] == 65535u;
        // The one segment of a two-key table.
        m_RcpHigh = _mm_set1_epi32(int32_t(gradient.rcpTimes[1] >> 16));
        m_RcpLow = _mm_set1_epi32(int32_t(gradient.rcpTimes[1] & 0xFFFFu));
        m_From = WidenColors4(_mm_set1_epi32(int32_t(gradient.colors[0].GetUInt32())));
        m_To = WidenColors4(_mm_set1_epi32(int32_t(gradient.colors[1].GetUInt32())));
    }
    bool IsUsable() const { return m_Usable; }

    // EvaluateOptimizedGradient at four times.
    __attribute__((always_inline)) ColorBytes4 Evaluate(__m128 t) const
    {
        if (m_Count < 2)
            return WidenColors4(_mm_set1_epi32(-1));
        __m128i time = GradientTimeToFixed4(t);
        // Keys at both ends (as most tables have) leave nothing to clamp.
        if (!m_FullRange)
        {
            time = SelectLanes(_mm_cmpgt_epi32(m_First, time), m_First, time);
            time = SelectLanes(_mm_cmpgt_epi32(time, m_Last), m_Last, time);
        }
        if (m_Count == 2)
            return BlendColors4(m_From, m_To, SegmentFactor4(_mm_sub_epi32(time, m_First), m_RcpHigh, m_RcpLow));
        return EvaluateSegments(time);
    }

private:
    ColorBytes4 EvaluateSegments(__m128i time) const
    {
        const OptimizedGradient& g = m_Gradient;
        // The rising times make the scalar search's segment the count of
        // inner keys before the time.
        __m128i segment = _mm_setzero_si128();
        for (uint32_t k = 1; k + 1 < m_Count; ++k)
            segment = _mm_sub_epi32(segment, _mm_cmpgt_epi32(time, _mm_set1_epi32(int32_t(g.times[k]))));
        alignas(16) uint32_t j[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(j), segment);
        const __m128i start = _mm_setr_epi32(int32_t(g.times[j[0]]), int32_t(g.times[j[1]]), int32_t(g.times[j[2]]), int32_t(g.times[j[3]]));
        const __m128i rcp = _mm_setr_epi32(int32_t(g.rcpTimes[j[0] + 1]), int32_t(g.rcpTimes[j[1] + 1]), int32_t(g.rcpTimes[j[2] + 1]),
                                           int32_t(g.rcpTimes[j[3] + 1]));
        const __m128i from = _mm_setr_epi32(int32_t(g.colors[j[0]].GetUInt32()), int32_t(g.colors[j[1]].GetUInt32()),
                                            int32_t(g.colors[j[2]].GetUInt32()), int32_t(g.colors[j[3]].GetUInt32()));
        const __m128i to = _mm_setr_epi32(int32_t(g.colors[j[0] + 1].GetUInt32()), int32_t(g.colors[j[1] + 1].GetUInt32()),
                                          int32_t(g.colors[j[2] + 1].GetUInt32()), int32_t(g.colors[j[3] + 1].GetUInt32()));
        const __m128i f = SegmentFactor4(_mm_sub_epi32(time, start), _mm_srli_epi32(rcp, 16), _mm_and_si128(rcp, _mm_set1_epi32(0xFFFF)));
        return BlendColors4(WidenColors4(from), WidenColors4(to), f);
    }

    const OptimizedGradient& m_Gradient;
    uint32_t m_Count;
    bool m_Usable;
    bool m_FullRange = false;
    __m128i m_First, m_Last, m_RcpHigh, m_RcpLow;
    ColorBytes4 m_From, m_To;
};
