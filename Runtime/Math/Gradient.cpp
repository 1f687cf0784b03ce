/*
 * Turns float keys into 8-bit colours and 16-bit times, sorts them, and blends neighbouring keys
 * in integer arithmetic. Colour and alpha keys share m_Keys but have their own times and counts,
 * so each list is sorted by a swap that moves only its own bytes. The setters and the reading path
 * end in validation, which leaves at least two keys in rising time order; Evaluate relies on that
 * order to pick a pair. InitializeOptimized samples Evaluate at each distinct key time to build a
 * single merged list.
 */
#include "Runtime/Math/Gradient.h"

#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <utility>

namespace
{
const uint16_t kMaxTime = 65535;

// Into 0..1; not a number reads as 0 (converting it would be undefined).
float Clamp01(float v)
{
    return v > 1.0f ? 1.0f : (v > 0.0f ? v : 0.0f);
}

uint8_t QuantizeByte(float v)
{
    const float clamped = Clamp01(v);
    // Adding 0.5 rounds to nearest: 0.5 gives 128, and 1 gives 255.5, which truncates to 255.
    return uint8_t(clamped * 255.0f + 0.5f);
}

uint16_t QuantizeTime(float t)
{
    const float clamped = Clamp01(t);
    return uint16_t(clamped * 65535.0f + 0.5f);
}

// Index i of the first pair (i, i + 1) whose later time is >= t16; the last
// pair when none is (only unsorted stored times can get there).
int FindPair(const uint16_t* times, int count, uint32_t t16)
{
    // With two keys at the same time, that exact time ends on the first of them and any later time
    // starts from the second, which makes a hard step.
    for (int i = 0; i + 1 < count; ++i)
        if (times[i + 1] >= t16)
            return i;
    return count - 2;
}

// 8-bit blend weight (0..256) of t16 between two key times.
uint32_t BlendWeight(uint32_t t16, uint32_t earlier, uint32_t later)
{
    // Equal key times would divide by zero, so the span is then taken as 1.
    const uint32_t span = later != earlier ? later - earlier : 1u;
    // Needs t16 >= earlier, or the unsigned subtraction wraps. The largest difference, 65535,
    // still fits in 32 bits after the shift. For t16 = 32768 between 0 and 65535 the quotient is
    // 32768 and the weight 128; at the later time it is exactly 256.
    return (((t16 - earlier) << 16) / span) >> 8;
}

uint32_t Clamp16(uint32_t t16, uint32_t lo, uint32_t hi)
{
    return std::min(std::max(t16, lo), hi);
}

// Stable exchange sort: steps back after every exchange, so equal times keep
// their given order.
template<class Swap>
void ExchangeSort(const uint16_t* times, int count, Swap swap)
{
    int i = 0;
    while (i + 1 < count)
    {
        // The strict comparison leaves equal times alone. The swap callback must exchange the
        // times too, since they are read again here; otherwise the same pair would be exchanged
        // forever.
        if (times[i] > times[i + 1])
        {
            swap(i, i + 1);
            if (i > 0)
                --i;
        }
        else
        {
            ++i;
        }
    }
}

// Loaded counts beyond the storage would read past the keys.
uint8_t ClampStoredCount(uint8_t count, const char* what)
{
    // Returns the usable count and logs an error when keys are lost; the stored field changes only
    // when the caller assigns the result.
    if (count <= GradientNEW::kMaxNumKeys)
        return count;
    DebugStringToFile(what, 0, __FILE__, __LINE__, kLogModeError);
    return GradientNEW::kMaxNumKeys;
}
}

GradientNEW::GradientNEW() : m_NumColorKeys(2), m_NumAlphaKeys(2)
{
    // The unused slots are cleared as well, because Transfer writes all eight whatever the counts
    // are.
    for (int i = 0; i < kMaxNumKeys; ++i)
    {
        m_Keys[i] = i < 2 ? ColorRGBA32(255, 255, 255, 255) : ColorRGBA32(0, 0, 0, 0);
        m_ColorTimes[i] = i == 1 ? kMaxTime : 0;
        m_AlphaTimes[i] = i == 1 ? kMaxTime : 0;
    }
}

ColorRGBA32 GradientNEW::Evaluate(float time) const
{
    const uint32_t t16 = GradientTimeToFixed(time);

    // Opaque white stands in when there are fewer than two colour keys, as after SetConstantColor.
    uint32_t color = 0xFFFFFFFFu;
    if (m_NumColorKeys >= 2)
    {
        const int n = std::min<int>(m_NumColorKeys, kMaxNumKeys);
        // Outside the first and last key the end colours hold. The clamp also keeps the time from
        // falling below the first key, which BlendWeight needs.
        const uint32_t tc = Clamp16(t16, m_ColorTimes[0], m_ColorTimes[n - 1]);
        const int i = FindPair(m_ColorTimes, n, tc);
        const uint32_t f = BlendWeight(tc, m_ColorTimes[i], m_ColorTimes[i + 1]);
        // This blends all four bytes by the colour times; the alpha it yields is replaced below
        // when there are two or more alpha keys.
        color = BlendColorsPacked(m_Keys[i].GetUInt32(), m_Keys[i + 1].GetUInt32(), f);
    }

    ColorRGBA32 result(color);
    if (m_NumAlphaKeys >= 2)
    {
        const int n = std::min<int>(m_NumAlphaKeys, kMaxNumKeys);
        const uint32_t ta = Clamp16(t16, m_AlphaTimes[0], m_AlphaTimes[n - 1]);
        const int i = FindPair(m_AlphaTimes, n, ta);
        const int f = int(BlendWeight(ta, m_AlphaTimes[i], m_AlphaTimes[i + 1]));
        const int a0 = m_Keys[i].a;
        const int a1 = m_Keys[i + 1].a;
        // Signed arithmetic, since alpha may fall: from 200 to 100 at weight 128 the step is
        // -12800 >> 8 = -50, giving 150.
        result.a = uint8_t(a0 + ((f * (a1 - a0)) >> 8));
    }
    return result;
}

// Byte a stays where it is, because it belongs to the alpha key with the same index.
void GradientNEW::SwapColorKeys(int i, int j)
{
    std::swap(m_Keys[i].r, m_Keys[j].r);
    std::swap(m_Keys[i].g, m_Keys[j].g);
    std::swap(m_Keys[i].b, m_Keys[j].b);
    std::swap(m_ColorTimes[i], m_ColorTimes[j]);
}

void GradientNEW::SwapAlphaKeys(int i, int j)
{
    std::swap(m_Keys[i].a, m_Keys[j].a);
    std::swap(m_AlphaTimes[i], m_AlphaTimes[j]);
}

void GradientNEW::SetColorKeys(const ColorKey* colorKeys, unsigned numKeys)
{
    // Keys past the eighth are dropped in the order given, before sorting, so a dropped key may
    // have an earlier time than a kept one. With no keys, slot 0 keeps its old colour and
    // validation spreads that over the whole range.
    const int n = int(std::min<unsigned>(numKeys, kMaxNumKeys));
    for (int i = 0; i < n; ++i)
    {
        const ColorRGBAf& c = colorKeys[i].m_Color;
        m_Keys[i].r = QuantizeByte(c.r);
        m_Keys[i].g = QuantizeByte(c.g);
        m_Keys[i].b = QuantizeByte(c.b);
        m_ColorTimes[i] = QuantizeTime(colorKeys[i].m_Time);
    }
    m_NumColorKeys = uint8_t(n);
    ExchangeSort(m_ColorTimes, n, [this](int a, int b) { SwapColorKeys(a, b); });
    ValidateColorKeys();
}

void GradientNEW::SetAlphaKeys(const AlphaKey* alphaKeys, unsigned numKeys)
{
    const int n = int(std::min<unsigned>(numKeys, kMaxNumKeys));
    for (int i = 0; i < n; ++i)
    {
        m_Keys[i].a = QuantizeByte(alphaKeys[i].m_Alpha);
        m_AlphaTimes[i] = QuantizeTime(alphaKeys[i].m_Time);
    }
    m_NumAlphaKeys = uint8_t(n);
    ExchangeSort(m_AlphaTimes, n, [this](int a, int b) { SwapAlphaKeys(a, b); });
    ValidateAlphaKeys();
}

void GradientNEW::SetKeys(const ColorKey* colorKeys, unsigned numColorKeys, const AlphaKey* alphaKeys, unsigned numAlphaKeys)
{
    SetColorKeys(colorKeys, numColorKeys);
    SetAlphaKeys(alphaKeys, numAlphaKeys);
}

void GradientNEW::ValidateColorKeys()
{
    // The count is clamped before the sort, which would otherwise run past the arrays.
    m_NumColorKeys = ClampStoredCount(m_NumColorKeys, "Gradient has more than 8 colour keys; the extra keys are dropped");
    // Evaluation needs rising times; stored keys get the setters' sort.
    ExchangeSort(m_ColorTimes, m_NumColorKeys, [this](int a, int b) { SwapColorKeys(a, b); });
    if (m_NumColorKeys >= 2)
        return;
    // A lone key loses its own time: its colour holds from 0 to 65535.
    m_NumColorKeys = 2;
    m_Keys[1].r = m_Keys[0].r;
    m_Keys[1].g = m_Keys[0].g;
    m_Keys[1].b = m_Keys[0].b;
    m_ColorTimes[0] = 0;
    m_ColorTimes[1] = kMaxTime;
}

void GradientNEW::ValidateAlphaKeys()
{
    m_NumAlphaKeys = ClampStoredCount(m_NumAlphaKeys, "Gradient has more than 8 alpha keys; the extra keys are dropped");
    ExchangeSort(m_AlphaTimes, m_NumAlphaKeys, [this](int a, int b) { SwapAlphaKeys(a, b); });
    if (m_NumAlphaKeys >= 2)
        return;
    m_NumAlphaKeys = 2;
    m_Keys[1].a = m_Keys[0].a;
    m_AlphaTimes[0] = 0;
    m_AlphaTimes[1] = kMaxTime;
}

// Leaves the times and the other keys alone and does not raise the counts to two. A later
// validation, as after reading, turns key 0 into two equal keys.
void GradientNEW::SetConstantColor(const ColorRGBA32& color)
{
    m_Keys[0] = color;
    m_NumColorKeys = 1;
    m_NumAlphaKeys = 1;
}

void GradientNEW::InitializeOptimized(OptimizedGradient& target) const
{
    const int numColor = std::min<int>(m_NumColorKeys, kMaxNumKeys);
    const int numAlpha = std::min<int>(m_NumAlphaKeys, kMaxNumKeys);
    // Room for both full lists, which is also the capacity of the target arrays.
    uint16_t times[2 * kMaxNumKeys];
    int count = 0;
    for (int i = 0; i < numColor; ++i)
        times[count++] = m_ColorTimes[i];
    for (int i = 0; i < numAlpha; ++i)
        times[count++] = m_AlphaTimes[i];

    // Duplicates are overwritten by the last time and drop off the end; the
    // moved-in time is checked again.
    for (int i = 0; i < count; ++i)
    {
        for (int j = i + 1; j < count;)
        {
            if (times[j] == times[i])
                times[j] = times[--count];
            else
                ++j;
        }
    }
    ExchangeSort(times, count, [&times](int a, int b) { std::swap(times[a], times[b]); });

    for (int i = 0; i < count; ++i)
    {
        target.times[i] = times[i];
        // Dividing by 65535 and converting back inside Evaluate lands on the same 16-bit time, so
        // each sample is taken exactly on its key.
        target.colors[i] = Evaluate(float(times[i]) / 65535.0f);
    }
    target.keyCount = uint32_t(count);
    for (int i = 1; i < count; ++i)
    {
        const uint32_t span = target.times[i] - target.times[i - 1];
        // The added 1 makes up for the truncated division, so span times this value never falls
        // short of 16777216. A span of 65535 gives 256 + 1 = 257, and the product is 16842495.
        target.rcpTimes[i] = 16777216u / (span != 0 ? span : 1u) + 1u;
    }
}
