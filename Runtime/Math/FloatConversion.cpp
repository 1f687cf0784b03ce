/*
 * Fills the two tables Convert indexes by a float's biased exponent: a base half value and a
 * mantissa shift, chosen per exponent range. It must run before the first conversion.
 */
#include "Runtime/Math/FloatConversion.h"

FloatToHalfConverter g_FloatToHalf;

void FloatToHalfConverter::InitializePrecomputeTables()
{
    for (int e = 0; e < 256; ++e)
    {
        const int exponent = e - 127;
        if (exponent < -24)
        {
            m_ExponentTable[e] = 0;
            // A shift of 24 clears the whole 23-bit mantissa, leaving only the table value.
            m_MantissaShift[e] = 24;
        }
        else if (exponent <= -15)
        {
            // Denormal halves.
            m_ExponentTable[e] = uint16_t(0x0400 >> (-exponent - 14));
            // Exponent -15 gives base 0x0200 and shift 14, so the implicit leading one becomes an
            // explicit bit.
            m_MantissaShift[e] = uint8_t(-exponent - 1);
        }
        else if (exponent <= 15)
        {
            m_ExponentTable[e] = uint16_t((exponent + 15) << 10);
            m_MantissaShift[e] = 13;
        }
        else if (exponent <= 127)
        {
            m_ExponentTable[e] = 0x7C00; // overflow to infinity
            m_MantissaShift[e] = 24;
        }
        else
        {
            m_ExponentTable[e] = 0x7C00; // infinities and NaNs keep their mantissa bits
            m_MantissaShift[e] = 13;
        }
    }
    m_Initialized = true;
}
