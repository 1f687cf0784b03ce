/*
 * Turns one node description into one row of float RGBA, and finished floats into bytes.
 * EvaluateNodeRow chooses the arithmetic by the node's kind and hands noise, hue and flat colours
 * to local helpers. Each row depends only on its arguments, so rows can be evaluated in any order.
 * Colours stay unclamped until UnitsToBytes, which works on any run of floats and knows nothing of
 * rows or channels.
 */
#include "External/Substance/SubstanceRender.h"

#include "External/Substance/SubstancePackage.h"

#include <cmath>
#include <emmintrin.h>

namespace substancekit
{
namespace
{
int Cells(float value)
{
    // The negated test also catches NaN, which becomes 1.
    if (!(value >= 1.0f))
        return 1;
    // The limit is tested before the cast, so a huge float is never converted to int; 7.9 gives 7.
    return value >= float(kSubstanceMaxCells) ? kSubstanceMaxCells : int(value);
}

void Fill(float* rgba, int width, const float* colour)
{
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < 4; ++c)
            rgba[x * 4 + c] = colour[c];
}

// Integer hash of a lattice point; the top 24 bits make a value in [0, 1).
float LatticeValue(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // Twenty-four bits fit a float exactly, so the largest result is 16777215/16777216 and never
    // rounds up to 1.
    return float(h >> 8) * (1.0f / 16777216.0f);
}

// The slope is zero at 0 and 1, so neighbouring noise cells meet without a crease; 0.25 gives
// 0.15625.
float Smooth(float t)
{
    return t * t * (3.0f - 2.0f * t);
}

void Noise(const NodeInstance& node, int y, int width, int height, float* rgba)
{
    const float* low = node.parameters[0];
    const float* high = node.parameters[1];
    const int cells = Cells(node.parameters[2][0]);
    const float offset = node.parameters[2][1];
    // NaN and offsets outside the int32 range count as 0, because converting them would be
    // undefined. The sum below is unsigned so that it may wrap.
    const int32_t seedOffset = offset == offset && std::fabs(offset) < 2147483520.0f ? int32_t(offset) : 0;
    const uint32_t seed = uint32_t(node.seed) + uint32_t(seedOffset);

    const float fy = (float(y) + 0.5f) * (float(cells) / float(height));
    const int j0 = int(fy);
    const float sy = Smooth(fy - float(j0));
    // The modulo makes the image tile: with 8 cells, row 7 blends towards row 0. With one cell all
    // corners coincide and the image is flat.
    const uint32_t row0 = uint32_t(j0 % cells), row1 = uint32_t((j0 + 1) % cells);

    // Pixels of one lattice cell share its four corners.
    const float scale = float(cells) / float(width);
    const float lowColour[4] = {low[0], low[1], low[2], low[3]};
    const float span[4] = {high[0] - low[0], high[1] - low[1], high[2] - low[2], high[3] - low[3]};
    int x = 0;
    while (x < width)
    {
        // This is the same expression as fx below, so the inner loop writes at least one pixel
        // before it leaves the cell and the outer loop always advances.
        const int i0 = int((float(x) + 0.5f) * scale);
        const uint32_t column0 = uint32_t(i0 % cells), column1 = uint32_t((i0 + 1) % cells);
        const float top0 = LatticeValue(column0, row0, seed), top1 = LatticeValue(column1, row0, seed);
        const float bottom0 = LatticeValue(column0, row1, seed), bottom1 = LatticeValue(column1, row1, seed);
        for (; x < width; ++x)
        {
            const float fx = (float(x) + 0.5f) * scale;
            if (int(fx) != i0)
                break;
            const float sx = Smooth(fx - float(i0));
            const float top = top0 + (top1 - top0) * sx;
            const float bottom = bottom0 + (bottom1 - bottom0) * sx;
            const float value = top + (bottom - top) * sy;
            float* out = rgba + x * 4;
            for (int c = 0; c < 4; ++c)
                out[c] = lowColour[c] + span[c] * value;
        }
    }
}

void Hue(const NodeInstance& node, int width, float* rgba)
{
    const float* p = node.parameters[0];
    float h = node.time * p[0];
    // From 2^23 on a float has no fraction, so such values, like NaN, give hue 0. Negative ones
    // wrap upwards: -0.25 gives 0.75.
    h = h == h && std::fabs(h) < 8388608.0f ? h - std::floor(h) : 0.0f;
    const float s = p[1], v = p[2];
    const float h6 = h * 6.0f;
    // A tiny negative h rounds to exactly 1 above, making h6 6; the cap keeps the table index at
    // 5, and f = 1 then gives the colour of hue 0.
    const int sector = h6 >= 5.0f ? 5 : int(h6);
    const float f = h6 - float(sector);
    const float a = v * (1.0f - s), b = v * (1.0f - s * f), c = v * (1.0f - s * (1.0f - f));
    const float table[6][3] = {{v, c, a}, {b, v, a}, {a, v, c}, {a, b, v}, {c, a, v}, {v, a, b}};
    const float colour[4] = {table[sector][0], table[sector][1], table[sector][2], p[3]};
    Fill(rgba, width, colour);
}
} // namespace

void UnitsToBytes(const float* values, size_t count, uint8_t* bytes)
{
    // Sixteen at a time with SSE2 (max and min give their second operand for
    // NaN, so NaN becomes 0 as below), then one by one: the same numbers.
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), scale = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f);
    size_t i = 0;
    for (; i + 16 <= count; i += 16)
    {
        __m128i words[4];
        for (int k = 0; k < 4; ++k)
        {
            const __m128 v = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(values + i + size_t(k) * 4), zero), one);
            words[k] = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(v, scale), half));
        }
        // The words are already 0..255, so the saturating packs only narrow them and keep their
        // order.
        const __m128i shorts0 = _mm_packs_epi32(words[0], words[1]), shorts1 = _mm_packs_epi32(words[2], words[3]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + i), _mm_packus_epi16(shorts0, shorts1));
    }
    for (; i < count; ++i)
    {
        float v = values[i] > 0.0f ? values[i] : 0.0f;
        v = v < 1.0f ? v : 1.0f;
        bytes[i] = uint8_t(int(v * 255.0f + 0.5f));
    }
}

void EvaluateNodeRow(const NodeInstance& node, int y, int width, int height, float* rgba)
{
    const float(*p)[4] = node.parameters;
    switch (node.kind)
    {
        case kSubstanceNodeGradient:
        {
            // NaN fails the comparison and so selects the x direction.
            const bool alongX = !(p[2][0] >= 0.5f);
            // Sampling at pixel centres means the end colours are approached but not reached: 64
            // pixels run from t = 0.5/64 to 63.5/64.
            const float ty = (float(y) + 0.5f) / float(height);
            for (int x = 0; x < width; ++x)
            {
                const float t = alongX ? (float(x) + 0.5f) / float(width) : ty;
                for (int c = 0; c < 4; ++c)
                    rgba[x * 4 + c] = p[0][c] + (p[1][c] - p[0][c]) * t;
            }
            return;
        }
        case kSubstanceNodeChecker:
        {
            const int64_t cells = Cells(p[2][0]);
            // Integer division puts cell edges on exact pixels, and 64 bits keep the product from
            // overflowing: 64 pixels with 4 cells change at 16, 32 and 48.
            const int64_t cy = int64_t(y) * cells / height;
            for (int x = 0; x < width; ++x)
            {
                const int64_t cx = int64_t(x) * cells / width;
                const float* colour = ((cx + cy) & 1) ? p[1] : p[0];
                for (int c = 0; c < 4; ++c)
                    rgba[x * 4 + c] = colour[c];
            }
            return;
        }
        case kSubstanceNodeNoise: Noise(node, y, width, height, rgba); return;
        case kSubstanceNodeHue: Hue(node, width, rgba); return;
        case kSubstanceNodeImageTint:
        {
            const float* tint = p[1];
            if (node.image == nullptr)
            {
                const float black[4] = {};
                Fill(rgba, width, black);
                return;
            }
            const uint8_t* row = node.image + size_t(y) * size_t(width) * 4;
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 4; ++c)
                    rgba[x * 4 + c] = float(row[x * 4 + c]) * (1.0f / 255.0f) * tint[c];
            return;
        }
        // The constant kind and any unknown kind both end here.
        default: Fill(rgba, width, p[0]); return;
    }
}
} // namespace substancekit
