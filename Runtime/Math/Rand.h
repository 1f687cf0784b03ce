#pragma once
// The engine's 128-bit xorshift generator: four 32-bit words, all arithmetic
// modulo 2^32. Cheap to seed, so per-item randomness seeds a fresh generator
// from a stored seed instead of keeping state (the same item then draws the
// same values every frame).

#include <bit>
#include <cstdint>

class Rand
{
public:
    explicit Rand(uint32_t seed = 0) { SetSeed(seed); }

    // x = seed, then each word is the previous one * 1812433253 + 1.
    void SetSeed(uint32_t seed)
    {
        x = seed;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }
    // The first word: the seed last given.
    uint32_t GetSeed() const { return x; }

    uint32_t Get()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }

    // [0, 1] with both ends reached: 23 bits scaled by the float just above
    // 2^-23 (bits 0x34000001), so the largest masked value gives exactly 1.
    float GetFloat() { return GetFloatFromInt(Get()); }
    // [-1, 1].
    float GetSignedFloat() { return GetFloat() * 2.0f - 1.0f; }
    // [0, 1): 23 bits times 2^-23.
    float GetFloatBelowOne() { return float(Get() & 0x7FFFFFu) * (1.0f / 8388608.0f); }
    // One draw u = GetFloat(): lo * u + (1 - u) * hi, so hi at u = 0 and lo at u = 1.
    float RandomInRange(float lo, float hi)
    {
        const float u = GetFloat();
        return lo * u + (1.0f - u) * hi;
    }
    // An 8-bit blend factor from one draw.
    uint8_t GetByte() { return GetByteFromInt(Get()); }

    static float GetFloatFromInt(uint32_t value) { return float(value & 0x7FFFFFu) * kFloatScale; }
    static uint8_t GetByteFromInt(uint32_t value) { return uint8_t((value >> 15) & 0xFFu); }

    // The four words, for saving and restoring a sequence.
    uint32_t x, y, z, w;

private:
    static constexpr float kFloatScale = std::bit_cast<float>(0x34000001u); // 1 / (2^23 - 1) rounded
};

// Per-item random values: the first, second and third GetFloat of a fresh
// generator seeded with (seed + offset) modulo 2^32. Each user picks its own
// offset, so users draw unrelated values from one stored seed.
inline float GenerateRandom(uint32_t seed, uint32_t offset)
{
    Rand r(seed + offset);
    return r.GetFloat();
}
inline void GenerateRandom3(float out[3], uint32_t seed, uint32_t offset)
{
    Rand r(seed + offset);
    out[0] = r.GetFloat();
    out[1] = r.GetFloat();
    out[2] = r.GetFloat();
}
inline uint8_t GenerateRandomByte(uint32_t seed, uint32_t offset)
{
    Rand r(seed + offset);
    return r.GetByte();
}
