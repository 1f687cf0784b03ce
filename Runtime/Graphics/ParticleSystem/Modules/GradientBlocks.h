#pragma once
// The merged key tables of gradients evaluated four times at once, lane by
// lane the same integer steps as EvaluateOptimizedGradient and
// BlendColorsPacked, so the colours are the same bytes.

#include "Runtime/Math/Gradient.h"

#include <algorithm>
#include <cstdint>

#include <emmintrin.h>

// The low 32 bits of each lane's product, as uint32_t multiplication wraps.
inline __m128i MultiplyLow32(__m128i a, __m128i b)
{
    const __m128i even = _mm_mul_epu32(a, b);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)), _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// a where the mask is set, else b.
inline __m128i SelectLanes(__m128i mask, __m128i a, __m128i b)
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

inline __m128i GradientTimeToFixed4(__m128 t)
{
    const __m128 top = _mm_set1_ps(65535.0f);
    const __m128 above = _mm_cmpgt_ps(t, _mm_set1_ps(1.0f));
    const __m128 inside = _mm_and_ps(_mm_cmpge_ps(t, _mm_setzero_ps()), _mm_mul_ps(t, top));
    const __m128 scaled = _mm_or_ps(_mm_and_ps(above, top), _mm_andnot_ps(above, inside));
    // At most 65535.5: the signed conversion truncates as the unsigned one does.
    return _mm_cvttps_epi32(_mm_add_ps(scaled, _mm_set1_ps(0.5f)));
}

inline __m128i BlendColorsPacked4(__m128i a, __m128i b, __m128i f)
{
    const __m128i evenBytes = _mm_set1_epi32(0x00FF00FF);
    const __m128i oddBytes = _mm_set1_epi32(int32_t(0xFF00FF00u));
    const __m128i x = _mm_and_si128(a, evenBytes);
    const __m128i y = _mm_and_si128(b, evenBytes);
    const __m128i low = _mm_and_si128(_mm_add_epi32(x, _mm_srli_epi32(MultiplyLow32(_mm_sub_epi32(y, x), f), 8)), evenBytes);
    const __m128i xh = _mm_and_si128(_mm_srli_epi32(a, 8), evenBytes);
    const __m128i yh = _mm_and_si128(_mm_srli_epi32(b, 8), evenBytes);
    const __m128i high = _mm_and_si128(_mm_add_epi32(_mm_and_si128(a, oddBytes), MultiplyLow32(_mm_sub_epi32(yh, xh), f)), oddBytes);
    return _mm_or_si128(low, high);
}

// Four colours times four, byte by byte as ColorRGBA32's operator*.
inline __m128i MultiplyColors4(__m128i a, __m128i b)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(1);
    const __m128i low = _mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), _mm_add_epi16(_mm_unpacklo_epi8(b, zero), one));
    const __m128i high = _mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), _mm_add_epi16(_mm_unpackhi_epi8(b, zero), one));
    return _mm_packus_epi16(_mm_srli_epi16(low, 8), _mm_srli_epi16(high, 8));
}

// A merged table read four times at once; only tables with strictly rising
// times (as InitializeOptimized builds them) take this path.
class GradientTable4
{
public:
    explicit GradientTable4(const OptimizedGradient& gradient) : m_Gradient(gradient), m_Count(std::min<uint32_t>(gradient.keyCount, 16u))
    {
        m_Usable = true;
        for (uint32_t k = 1; k < m_Count; ++k)
            m_Usable = m_Usable && gradient.times[k - 1] < gradient.times[k] && gradient.times[k] <= 65535u;
        if (m_Count < 2)
            return;
        m_First = _mm_set1_epi32(int32_t(gradient.times[0]));
        m_Last = _mm_set1_epi32(int32_t(gradient.times[m_Count - 1]));
        // The one segment of a two-key table.
        m_Factor = _mm_set1_epi32(int32_t(gradient.rcpTimes[1]));
        m_From = _mm_set1_epi32(int32_t(gradient.colors[0].GetUInt32()));
        m_To = _mm_set1_epi32(int32_t(gradient.colors[1].GetUInt32()));
    }
    bool IsUsable() const { return m_Usable; }

    // EvaluateOptimizedGradient at four times, as packed colour words.
    __attribute__((always_inline)) __m128i Evaluate(__m128 t) const
    {
        if (m_Count < 2)
            return _mm_set1_epi32(-1);
        __m128i time = GradientTimeToFixed4(t);
        time = SelectLanes(_mm_cmpgt_epi32(m_First, time), m_First, time);
        time = SelectLanes(_mm_cmpgt_epi32(time, m_Last), m_Last, time);
        if (m_Count == 2)
            return BlendColorsPacked4(m_From, m_To, _mm_srli_epi32(MultiplyLow32(_mm_sub_epi32(time, m_First), m_Factor), 16));
        return EvaluateSegments(time);
    }

private:
    __m128i EvaluateSegments(__m128i time) const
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
        const __m128i factor = _mm_setr_epi32(int32_t(g.rcpTimes[j[0] + 1]), int32_t(g.rcpTimes[j[1] + 1]), int32_t(g.rcpTimes[j[2] + 1]),
                                              int32_t(g.rcpTimes[j[3] + 1]));
        const __m128i from = _mm_setr_epi32(int32_t(g.colors[j[0]].GetUInt32()), int32_t(g.colors[j[1]].GetUInt32()),
                                            int32_t(g.colors[j[2]].GetUInt32()), int32_t(g.colors[j[3]].GetUInt32()));
        const __m128i to = _mm_setr_epi32(int32_t(g.colors[j[0] + 1].GetUInt32()), int32_t(g.colors[j[1] + 1].GetUInt32()),
                                          int32_t(g.colors[j[2] + 1].GetUInt32()), int32_t(g.colors[j[3] + 1].GetUInt32()));
        return BlendColorsPacked4(from, to, _mm_srli_epi32(MultiplyLow32(_mm_sub_epi32(time, start), factor), 16));
    }

    const OptimizedGradient& m_Gradient;
    uint32_t m_Count;
    bool m_Usable;
    __m128i m_First, m_Last, m_Factor, m_From, m_To;
};
