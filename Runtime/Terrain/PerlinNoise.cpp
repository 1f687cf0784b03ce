#include "Runtime/Terrain/PerlinNoise.h"

#include <cmath>
#include <cstring>
#include <emmintrin.h>

namespace
{
// The reference permutation, repeated once so that p[i + 1] and p[p[i] + j]
// never need a mask.
const int kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

struct Permutation
{
    int p[512];
    constexpr Permutation() : p{}
    {
        for (int i = 0; i < 512; ++i)
            p[i] = kPermutation[i & 255];
    }
};
constexpr Permutation kP;

float Fade(float f)
{
    if (f > 1.0f)
        f = 1.0f;
    return f * f * f * (f * (f * 6.0f - 15.0f) + 10.0f);
}

float Lerp(float s, float a, float b)
{
    return a + (b - a) * s;
}

// The gradient of a hash as weights of (u, v): a table rather than branches,
// which a random hash mispredicts.
struct Gradients
{
    float u[16], v[16];
    constexpr Gradients() : u{}, v{}
    {
        for (int g = 0; g < 16; ++g)
        {
            // a is u for g < 8, else v; b is v for g < 4, u for 12 and 14, else nothing.
            const float signA = (g & 1) != 0 ? -1.0f : 1.0f;
            const float signB = (g & 2) != 0 ? -1.0f : 1.0f;
            const bool aIsU = g < 8;
            const float bOfU = g >= 4 && (g == 12 || g == 14) ? 1.0f : 0.0f;
            const float bOfV = g < 4 ? 1.0f : 0.0f;
            u[g] = (aIsU ? signA : 0.0f) + signB * bOfU;
            v[g] = (aIsU ? 0.0f : signA) + signB * bOfV;
        }
    }
};
constexpr Gradients kGradients;

// The gradient weights of p[h] for every value h a first-level hash can
// take, side by side: one load per lattice corner.
struct HashGradients
{
    float pair[256][2];
    constexpr HashGradients() : pair{}
    {
        for (int h = 0; h < 256; ++h)
        {
            pair[h][0] = kGradients.u[kP.p[h] & 15];
            pair[h][1] = kGradients.v[kP.p[h] & 15];
        }
    }
};
constexpr HashGradients kHashGradients;

float Grad(int hash, float u, float v)
{
    const int g = hash & 15;
    return kGradients.u[g] * u + kGradients.v[g] * v;
}
} // namespace

float PerlinNoise::Noise(float x, float y)
{
    // NaN and infinities have no lattice cell.
    if (!std::isfinite(x) || !std::isfinite(y))
        return 0.0f;
    x = std::fabs(x);
    y = std::fabs(y);
    const float ix = std::floor(x);
    const float iy = std::floor(y);
    // Large inputs wrap on the 256-cell lattice like small ones (an integer
    // below 2^31 wraps alike as an int).
    const float kIntRange = 2147483648.0f;
    const int X = (ix < kIntRange ? int(ix) : int(std::fmod(ix, 256.0f))) & 255;
    const int Y = (iy < kIntRange ? int(iy) : int(std::fmod(iy, 256.0f))) & 255;
    const float fx = x - ix;
    const float fy = y - iy;
    const int* p = kP.p;
    const int A = p[X] + Y;
    const int B = p[X + 1] + Y;
    const float u = Fade(fx);
    const float v = Fade(fy);
    return Lerp(v, Lerp(u, Grad(p[p[A]], fx, fy), Grad(p[p[B]], fx - 1.0f, fy)),
                Lerp(u, Grad(p[p[A + 1]], fx, fy - 1.0f), Grad(p[p[B + 1]], fx - 1.0f, fy - 1.0f)));
}

void PerlinNoise::Noise4(const float* x, const float* y, float* out)
{
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 ax = _mm_andnot_ps(sign, _mm_loadu_ps(x));
    const __m128 ay = _mm_andnot_ps(sign, _mm_loadu_ps(y));
    // Below 2^23 the floor is the truncation. Anything else (large, not
    // finite) goes point by point.
    const __m128 limit = _mm_set1_ps(8388608.0f);
    if (_mm_movemask_ps(_mm_and_ps(_mm_cmplt_ps(ax, limit), _mm_cmplt_ps(ay, limit))) != 15)
    {
        for (int i = 0; i < 4; ++i)
            out[i] = Noise(x[i], y[i]);
        return;
    }
    const __m128i cellX = _mm_cvttps_epi32(ax), cellY = _mm_cvttps_epi32(ay);
    const __m128 fx = _mm_sub_ps(ax, _mm_cvtepi32_ps(cellX));
    const __m128 fy = _mm_sub_ps(ay, _mm_cvtepi32_ps(cellY));
    alignas(16) int X[4], Y[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(X), _mm_and_si128(cellX, _mm_set1_epi32(255)));
    _mm_store_si128(reinterpret_cast<__m128i*>(Y), _mm_and_si128(cellY, _mm_set1_epi32(255)));
    // The gradients of the four lattice corners as (u weight, v weight)
    // pairs, straight from the corners' first-level hashes.
    __m128d corner[4][4];
    const int* p = kP.p;
    for (int i = 0; i < 4; ++i)
    {
        const int A = p[X[i]] + Y[i];
        const int B = p[X[i] + 1] + Y[i];
        const int hashes[4] = {p[A], p[B], p[A + 1], p[B + 1]};
        for (int c = 0; c < 4; ++c)
        {
            double both;
            std::memcpy(&both, kHashGradients.pair[hashes[c]], sizeof(both));
            corner[c][i] = _mm_set_sd(both);
        }
    }
    // Pairs of lanes to weights across the lanes.
    auto weights = [](const __m128d* pairs, __m128& u, __m128& v) {
        const __m128 first = _mm_castpd_ps(_mm_unpacklo_pd(pairs[0], pairs[1]));  // u0 v0 u1 v1
        const __m128 second = _mm_castpd_ps(_mm_unpacklo_pd(pairs[2], pairs[3])); // u2 v2 u3 v3
        u = _mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0));
        v = _mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1));
    };
    __m128 gu[4], gv[4];
    for (int c = 0; c < 4; ++c)
        weights(corner[c], gu[c], gv[c]);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 fx1 = _mm_sub_ps(fx, one), fy1 = _mm_sub_ps(fy, one);
    auto grad = [&](int c, __m128 u, __m128 v) {
        return _mm_add_ps(_mm_mul_ps(gu[c], u), _mm_mul_ps(gv[c], v));
    };
    auto fade = [&](__m128 f) {
        const __m128 above = _mm_cmpgt_ps(f, one);
        f = _mm_or_ps(_mm_and_ps(above, one), _mm_andnot_ps(above, f));
        const __m128 cube = _mm_mul_ps(_mm_mul_ps(f, f), f);
        const __m128 inner = _mm_sub_ps(_mm_mul_ps(f, _mm_set1_ps(6.0f)), _mm_set1_ps(15.0f));
        return _mm_mul_ps(cube, _mm_add_ps(_mm_mul_ps(f, inner), _mm_set1_ps(10.0f)));
    };
    auto lerp = [](__m128 s, __m128 a, __m128 b) { return _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), s)); };
    const __m128 u = fade(fx), v = fade(fy);
    const __m128 result = lerp(v, lerp(u, grad(0, fx, fy), grad(1, fx1, fy)), lerp(u, grad(2, fx, fy1), grad(3, fx1, fy1)));
    _mm_storeu_ps(out, result);
}
