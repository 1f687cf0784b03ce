/*
 * Pins the bit patterns of float to half conversion and the life of the active colour space query.
 * The converter must build its tables first, so that test checks the flag, then single table
 * entries, then whole conversions. The other test installs, replaces and removes a query held in
 * state shared by the process.
 */
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/FloatConversion.h"

#include <gtest/gtest.h>
#include <cstring>

#include <limits>

TEST(FloatToHalf, Tables)
{
    FloatToHalfConverter converter;
    EXPECT_FALSE(converter.IsInitialized());
    converter.InitializePrecomputeTables();
    EXPECT_TRUE(converter.IsInitialized());

    struct Case
    {
        int e;
        uint16_t base;
        uint8_t shift;
    };
    // The index is the biased float exponent: below 103 the result is zero, 103 to 112 give
    // denormal halves, and from 143 the base is infinity.
    for (const Case& c : {Case{127, 0x3C00, 13}, Case{112, 0x0200, 14}, Case{143, 0x7C00, 24}, Case{255, 0x7C00, 13},
                          Case{0, 0, 24}, Case{102, 0, 24}, Case{103, 0x0001, 23}, Case{113, 0x0400, 13}})
    {
        EXPECT_EQ(c.base, converter.m_ExponentTable[c.e]) << c.e;
        EXPECT_EQ(c.shift, converter.m_MantissaShift[c.e]) << c.e;
    }

    EXPECT_EQ(0x3C00, converter.Convert(1.0f));
    EXPECT_EQ(0xC000, converter.Convert(-2.0f));
    EXPECT_EQ(0x3555, converter.Convert(1.0f / 3.0f)); // truncated, not rounded
    EXPECT_EQ(0x7C00, converter.Convert(1e6f));
    EXPECT_EQ(0x7C00, converter.Convert(std::numeric_limits<float>::infinity()));
    EXPECT_EQ(0x0000, converter.Convert(1e-10f));
    EXPECT_EQ(0x0001, converter.Convert(5.9604645e-8f)); // smallest denormal half
    // NaNs stay NaNs, whichever payload bits they carry.
    for (uint32_t bits : {0x7FC00000u, 0x7F800001u, 0xFF801000u, 0x7F801FFFu})
    {
        float nan;
        std::memcpy(&nan, &bits, sizeof(nan));
        // A payload of 0x0001 or 0x1FFF vanishes when shifted right by 13, which alone would leave
        // infinity, hence the non-zero mantissa check.
        const uint16_t half = converter.Convert(nan);
        EXPECT_EQ(0x7C00, half & 0x7C00) << std::hex << bits;
        EXPECT_NE(0, half & 0x03FF) << std::hex << bits;
        EXPECT_EQ((bits >> 16) & 0x8000u, half & 0x8000u) << std::hex << bits;
    }
}

TEST(ColorSpace, QueryInstalledByTheSettingsLayer)
{
    EXPECT_EQ(kUninitializedColorSpace, GetActiveColorSpace());
    SetActiveColorSpaceQuery([] { return 0; }); // linear chosen, device without sRGB: validated to gamma
    EXPECT_EQ(kGammaColorSpace, GetActiveColorSpace());
    SetActiveColorSpaceQuery([] { return 1; });
    EXPECT_EQ(kLinearColorSpace, GetActiveColorSpace());
    // Removing the query restores the state that the first check of this test expects.
    SetActiveColorSpaceQuery(nullptr);
    EXPECT_EQ(kUninitializedColorSpace, GetActiveColorSpace());
}
