#pragma once
// Colours: ColorRGBAf (four floats) and ColorRGBA32 (four bytes r, g, b, a in
// memory order, so r is bits 0-7 of a little-endian word).

#include <cstdint>

struct ColorRGBAf
{
    float r, g, b, a;

    ColorRGBAf() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
    ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA) {}

    float* GetPtr() { return &r; }
    const float* GetPtr() const { return &r; }

    bool operator==(const ColorRGBAf& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBAf& c) const { return !(*this == c); }

    static const char* GetTypeString() { return "ColorRGBA"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(r, "r");
        transfer.Transfer(g, "g");
        transfer.Transfer(b, "b");
        transfer.Transfer(a, "a");
    }
};

struct ColorRGBA32
{
    uint8_t r, g, b, a;

    ColorRGBA32() : r(0), g(0), b(0), a(0) {}
    ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}
    explicit ColorRGBA32(uint32_t word) { SetUInt32(word); }

    // The little-endian word view: r in bits 0-7, a in 24-31.
    uint32_t GetUInt32() const
    {
        return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
    }
    void SetUInt32(uint32_t word)
    {
        r = uint8_t(word); g = uint8_t(word >> 8); b = uint8_t(word >> 16); a = uint8_t(word >> 24);
    }

    bool operator==(const ColorRGBA32& c) const { return GetUInt32() == c.GetUInt32(); }
    bool operator!=(const ColorRGBA32& c) const { return !(*this == c); }

    // Stored as type "ColorRGBA" version 2, one "unsigned int" field "rgba". Its
    // four bytes are r, g, b, a in file order whatever the file's byte order, so
    // a byte-swapping visitor's swap of the word is undone here.
    static const char* GetTypeString() { return "ColorRGBA"; }
    enum { kTransferVersion = 2 };
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(kTransferVersion);
        const bool swapped = transfer.ConvertEndianess();
        uint32_t rgba = GetUInt32();
        if (swapped)
            rgba = __builtin_bswap32(rgba);
        transfer.Transfer(rgba, "rgba", 1); // meta flag 1: hidden in the editor
        if (swapped)
            rgba = __builtin_bswap32(rgba);
        SetUInt32(rgba);
    }
};

static_assert(sizeof(ColorRGBA32) == 4, "ColorRGBA32 is four bytes");

// a scaled by b, byte by byte: (a * (b + 1)) >> 8, so b = 255 keeps a.
inline ColorRGBA32 operator*(const ColorRGBA32& a, const ColorRGBA32& b)
{
    return ColorRGBA32(uint8_t((a.r * (b.r + 1)) >> 8), uint8_t((a.g * (b.g + 1)) >> 8), uint8_t((a.b * (b.b + 1)) >> 8),
                       uint8_t((a.a * (b.a + 1)) >> 8));
}
