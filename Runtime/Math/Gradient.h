#pragma once
// Compact colour gradient: up to eight colour keys and eight alpha keys over
// normalised time 0..1, 8-bit colours and 16-bit times (units of 1/65535), 68
// bytes stored. Colour keys and alpha keys are independent lists sharing the
// key storage: bytes r, g, b of m_Keys[i] are colour key i, byte a alpha key i.

#include "Runtime/Math/Color.h"

#include <cstdint>

// The gradient merged into one key list, for fast per-particle evaluation.
struct OptimizedGradient
{
    ColorRGBA32 colors[16];
    uint32_t times[16];      // units of 1/65535
    uint32_t rcpTimes[16];   // 16777216 / span + 1; entry 0 unused
    uint32_t keyCount;
};

// Time 0..1 as 16-bit fixed point: 0 below 0 (and for not a number), 65535
// above 1, else t * 65535 + 0.5 truncated.
// Inline, with the blend below: the particle colour loops call both once per
// particle.
inline uint32_t GradientTimeToFixed(float time)
{
    // A time that is not a number reads as 0 (converting it would be undefined).
    const float scaled = time > 1.0f ? 65535.0f : (time >= 0.0f ? time * 65535.0f : 0.0f);
    return uint32_t(scaled + 0.5f);
}
// Each byte of a moved towards b by f / 256 (f 0..256), on the packed words.
inline uint32_t BlendColorsPacked(uint32_t a, uint32_t b, uint32_t f)
{
    // Two bytes at a time in 32-bit lanes: red and blue, then green and alpha.
    const uint32_t x = a & 0x00FF00FFu;
    const uint32_t y = b & 0x00FF00FFu;
    const uint32_t low = (x + (((y - x) * f) >> 8)) & 0x00FF00FFu;
    const uint32_t xh = (a >> 8) & 0x00FF00FFu;
    const uint32_t yh = (b >> 8) & 0x00FF00FFu;
    const uint32_t high = ((a & 0xFF00FF00u) + (yh - xh) * f) & 0xFF00FF00u;
    return low | high;
}

class GradientNEW
{
public:
    enum { kMaxNumKeys = 8 };

    struct ColorKey
    {
        ColorRGBAf m_Color; // its alpha is ignored
        float m_Time;
        ColorKey() : m_Time(0.0f) {}
        ColorKey(const ColorRGBAf& color, float time) : m_Color(color), m_Time(time) {}
    };

    struct AlphaKey
    {
        float m_Alpha;
        float m_Time;
        AlphaKey() : m_Alpha(0.0f), m_Time(0.0f) {}
        AlphaKey(float alpha, float time) : m_Alpha(alpha), m_Time(time) {}
    };

    // Two opaque white keys at times 0 and 1, for colour and alpha.
    GradientNEW();

    // The colour at time (clamped to 0..1).
    ColorRGBA32 Evaluate(float time) const;

    // Quantise, keep at most eight, sort by time (stable), raise to two keys.
    void SetColorKeys(const ColorKey* colorKeys, unsigned numKeys);
    void SetAlphaKeys(const AlphaKey* alphaKeys, unsigned numKeys);
    void SetKeys(const ColorKey* colorKeys, unsigned numColorKeys, const AlphaKey* alphaKeys, unsigned numAlphaKeys);

    void SwapColorKeys(int i, int j);
    void SwapAlphaKeys(int i, int j);
    // With fewer than two keys: two keys of key 0's value at times 0 and 65535.
    void ValidateColorKeys();
    void ValidateAlphaKeys();

    ColorRGBA32 GetConstantColor() const { return m_Keys[0]; }
    // Key 0 := color and both counts 1 (evaluates as white / the key's own alpha).
    void SetConstantColor(const ColorRGBA32& color);

    void InitializeOptimized(OptimizedGradient& target) const;

    int GetNumColorKeys() const { return m_NumColorKeys; }
    int GetNumAlphaKeys() const { return m_NumAlphaKeys; }
    ColorRGBA32& GetKey(int index) { return m_Keys[index]; }
    const ColorRGBA32& GetKey(int index) const { return m_Keys[index]; }
    uint16_t& GetColorTime(int index) { return m_ColorTimes[index]; }
    uint16_t GetColorTime(int index) const { return m_ColorTimes[index]; }
    uint16_t& GetAlphaTime(int index) { return m_AlphaTimes[index]; }
    uint16_t GetAlphaTime(int index) const { return m_AlphaTimes[index]; }

    // Fields "key0".."key7", "ctime0".."ctime7", "atime0".."atime7",
    // "m_NumColorKeys", "m_NumAlphaKeys", each with meta flag 1, then alignment
    // to 4 bytes. Readers validate the keys; the writer writes them as they are.
    static const char* GetTypeString() { return "GradientNEW"; }
    enum { kStoredFieldMetaFlags = 1 };
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    ColorRGBA32 m_Keys[kMaxNumKeys];
    uint16_t m_ColorTimes[kMaxNumKeys];
    uint16_t m_AlphaTimes[kMaxNumKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
};

template<class TransferFunction>
void GradientNEW::Transfer(TransferFunction& transfer)
{
    static const char* const kKeyNames[kMaxNumKeys] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
    static const char* const kColorTimeNames[kMaxNumKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                             "ctime4", "ctime5", "ctime6", "ctime7"};
    static const char* const kAlphaTimeNames[kMaxNumKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                             "atime4", "atime5", "atime6", "atime7"};
    for (int i = 0; i < kMaxNumKeys; ++i)
        transfer.Transfer(m_Keys[i], kKeyNames[i], kStoredFieldMetaFlags);
    for (int i = 0; i < kMaxNumKeys; ++i)
        transfer.Transfer(m_ColorTimes[i], kColorTimeNames[i], kStoredFieldMetaFlags);
    for (int i = 0; i < kMaxNumKeys; ++i)
        transfer.Transfer(m_AlphaTimes[i], kAlphaTimeNames[i], kStoredFieldMetaFlags);
    transfer.Transfer(m_NumColorKeys, "m_NumColorKeys", kStoredFieldMetaFlags);
    transfer.Transfer(m_NumAlphaKeys, "m_NumAlphaKeys", kStoredFieldMetaFlags);
    transfer.Align();
    if (transfer.IsReading())
    {
        ValidateColorKeys();
        ValidateAlphaKeys();
    }
}
