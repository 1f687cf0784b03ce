#include "Runtime/Terrain/PerlinNoise.h"

#include <cmath>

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
