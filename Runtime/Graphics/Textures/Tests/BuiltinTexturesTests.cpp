// Building textures from code on a recording device: the fill walks the
// stored size whatever the device pads to, and the attenuation ramp falls
// back to 8 bits without the 16-bit alpha format.

#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/Graphics/Textures/Tests/TextureTestSupport.h"

namespace
{
int gFilled = 0, gLastX = -1, gLastY = -1;

void CountPixel(Texture2D&, uint8_t* p, int x, int y, int, int)
{
    ++gFilled;
    gLastX = x;
    gLastY = y;
    std::memset(p, 0x11, 4);
}
} // namespace

TEST_F(TextureTest, BuildTextureFillsTheStoredSizeOnAPaddingDevice)
{
    gGraphicsCaps.npot = 0; // the device texture becomes 128 × 64
    gFilled = 0;
    Texture2D* texture = builtintex::BuildTexture(100, 60, kTexFormatRGBA32, &CountPixel, false);
    ASSERT_NE(nullptr, texture);
    made.push_back(texture);
    EXPECT_EQ(128, texture->GetGLWidth());
    EXPECT_EQ(6000, gFilled);
    EXPECT_EQ(99, gLastX);
    EXPECT_EQ(59, gLastY);
    EXPECT_EQ(13, texture->GetHideFlags());
    EXPECT_EQ(0, texture->GetSettings().m_Aniso);
    EXPECT_EQ(2u, Calls("UploadTexture2D").size()); // scaled and unscaled copies
}

TEST_F(TextureTest, AttenuationRampIsEightBitWithoutSixteenBitAlpha)
{
    gGraphicsCaps.supportsTextureFormat[kTexFormatAlpha16] = false;
    gGraphicsCaps.has3DTexture = false;
    builtintex::GenerateBuiltinTextures();
    Texture2D* ramp = builtintex::GetAttenuationTexture();
    ASSERT_NE(nullptr, ramp);
    EXPECT_EQ(kTexFormatAlpha8, ramp->GetTextureFormat());
    EXPECT_EQ(1, ramp->GetSettings().m_WrapMode);
    const uint8_t* pixels = ramp->GetPixelDataForTests();
    EXPECT_EQ(255, pixels[0]);
    EXPECT_EQ(19, pixels[512]);
    EXPECT_EQ(0, pixels[1023]);
    builtintex::ReleaseBuiltinTextures();
    EXPECT_EQ(nullptr, builtintex::GetAttenuationTexture());
}
