#pragma once
// Table-driven float-to-half conversion (van der Zijp): values too small for a
// half become 0, small ones denormals, normal ones keep the top ten mantissa
// bits (truncated), too large ones and infinities become infinity, NaNs stay NaN.

#include <cstdint>
#include <cstring>

class FloatToHalfConverter
{
public:
    // Fills both tables and sets the flag.
    void InitializePrecomputeTables();
    bool IsInitialized() const { return m_Initialized; }

    // The tables must be built first.
    uint16_t Convert(float f) const
    {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof(bits));
        const uint32_t sign = (bits >> 16) & 0x8000u;
        const uint32_t exponent = (bits >> 23) & 0xFFu;
        const uint32_t mantissa = bits & 0x007FFFFFu;
        // A NaN whose payload lies only in the bits a half drops keeps one,
        // so it does not turn into infinity.
        if (exponent == 0xFFu && mantissa != 0 && (mantissa >> 13) == 0)
            return uint16_t(sign | 0x7C01u);
        return uint16_t(sign | (m_ExponentTable[exponent] + (mantissa >> m_MantissaShift[exponent])));
    }

    // Indexed by the 8-bit biased exponent of a float.
    uint16_t m_ExponentTable[256];
    uint8_t m_MantissaShift[256];
    bool m_Initialized = false;
};

// The process-wide converter; nothing builds its tables implicitly.
extern FloatToHalfConverter g_FloatToHalf;
