// The format table's names, sizes and predicates.

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"

#include <gtest/gtest.h>
#include <string>

// Checks the format lookup functions by raw format number, including numbers without an entry,
// which have to give a harmless answer such as "Unsupported" or 0.
TEST(TextureFormatTable, NamesSizesAndPredicates)
{
    EXPECT_STREQ("Unsupported", GetTextureFormatString(17));
    EXPECT_STREQ("Unsupported", GetTextureFormatString(60));
    EXPECT_STREQ("Unsupported", GetTextureFormatString(0));
    EXPECT_STREQ("Unsupported", GetTextureFormatString(-3));
    EXPECT_STREQ("RGB Compressed DXT1", GetTextureFormatString(38));
    EXPECT_STREQ("RGBA 32 bit", GetTextureFormatString(4));
    EXPECT_EQ(0, GetBytesFromTextureFormat(10));
    EXPECT_EQ(0, GetRowBytesFromWidthAndFormat(64, 10));
    // 64 pixels × 16 bytes each.
    EXPECT_EQ(1024, GetRowBytesFromWidthAndFormat(64, 6));
    EXPECT_FALSE(IsValidTextureFormat(37));
    // Format 17 is valid although its name reads "Unsupported", so the name cannot serve as a
    // validity test.
    EXPECT_TRUE(IsValidTextureFormat(17));
    EXPECT_FALSE(IsValidTextureFormat(15));
    // Formats with a separate alpha counterpart map to it, as 40 to 39 and 34 to 2; others come
    // back unchanged.
    EXPECT_EQ(39, ConvertToAlphaTextureFormat(40));
    EXPECT_EQ(4, ConvertToAlphaTextureFormat(4));
    EXPECT_EQ(2, ConvertToAlphaTextureFormat(34));
    EXPECT_EQ(70, ConvertToAlphaTextureFormat(70));
    EXPECT_EQ(4, GetTextureSizeAllowedMultiple(12));
    EXPECT_EQ(1, GetTextureSizeAllowedMultiple(48));
    EXPECT_EQ(16, GetMinimumTextureMipSizeForFormat(31));
    EXPECT_TRUE(HasAlphaTextureFormat(17));
    EXPECT_FALSE(HasAlphaTextureFormat(45));
    EXPECT_TRUE(IsAnyCompressedTextureFormat(38));
    EXPECT_FALSE(IsAnyCompressedTextureFormat(17));
    EXPECT_FALSE(IsAnyCompressedTextureFormat(37));
    EXPECT_STREQ("ASTC", GetCompressionTypeString(55));
    EXPECT_STREQ("Uncompressed", GetCompressionTypeString(20));
    EXPECT_STREQ("ETC1", GetCompressionTypeString(34));
    EXPECT_STREQ("sRGB (Xenon)", GetTextureColorSpaceString(2));
    EXPECT_STREQ("Unsupported", GetTextureColorSpaceString(3));
    EXPECT_EQ(2, ColorSpaceToTextureColorSpace(11, 0));
    EXPECT_EQ(1, ColorSpaceToTextureColorSpace(5, 0));
    // The second argument overrides the first: 11 gives 2 with a 0 here, but 0 with a 1.
    EXPECT_EQ(0, ColorSpaceToTextureColorSpace(11, 1));
    // PVRTC 2 bits counts at least 16 × 8 pixels.
    EXPECT_EQ(32, CalculateImageSize(4, 4, 30));
}
