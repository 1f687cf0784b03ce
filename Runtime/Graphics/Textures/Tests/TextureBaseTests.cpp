// Sampler settings, the texture base's setters, registry, anisotropy modes,
// master texture limit and reloads, on a recording device.

#include "External/tessaline/Library/TexEnv.h"
#include "Runtime/Graphics/Textures/Tests/TextureTestSupport.h"

#include <cmath>
#include <limits>

namespace
{
// Most of these tests follow one pattern: set up a texture, empty the device's call record, change
// a setting and compare the recorded call strings with the exact text expected. Made4x4 gives a
// texture storage for one small image without mipmaps but uploads nothing, so tests that need it
// on the device call UploadTexture themselves. The anisotropy limits and modes and the master
// texture limit are static state shared by all textures, so a value left behind outlives the
// texture it was set for.
Texture2D* Made4x4(Texture2D* texture)
{
    EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
    return texture;
}
} // namespace

TEST_F(TextureTest, EffectiveAnisotropyFollowsTheUserLimits)
{
    struct Case { int minimum, maximum, filter, aniso, expected; };
    const Case cases[] = {
        {1, 16, 0, 16, 1}, // point filtering
        {9, 16, 1, 2, 9},  // lifted to the minimum
        {9, 16, 1, 0, 1},  // off
        {1, 4, 1, 16, 4},  // clamped to the maximum
    };
    for (const Case& c : cases)
    {
        TextureSettings::SetAnisoLimits(c.minimum, c.maximum);
        TextureSettings settings;
        settings.m_FilterMode = c.filter;
        settings.m_Aniso = c.aniso;
        // Emptied for each case, so entry 0 below belongs to this Apply alone.
        device.ClearCalls();
        settings.Apply(TextureID(7), kTexDim2D, true, kTexColorSpaceLinear, false);
        ASSERT_EQ(1u, device.GetCalls().size());
        // The fifth number is the effective anisotropy. The second case, which asks for 2 with a
        // minimum of 9, records "SetTextureParams 7 2 1 0 9 1 0".
        EXPECT_EQ("SetTextureParams 7 2 " + std::to_string(c.filter) + " 0 " + std::to_string(c.expected) + " 1 0",
                  device.GetCalls()[0]);
    }
    TextureSettings::SetAnisoLimits(1, 16);
}

TEST_F(TextureTest, SettingsConsistencyAndLimitErrors)
{
    TextureSettings settings;
    settings.m_FilterMode = 7;
    settings.m_WrapMode = 5;
    settings.CheckConsistency();
    EXPECT_EQ(2, settings.m_FilterMode);
    EXPECT_EQ(1, settings.m_WrapMode);
    settings.m_FilterMode = -3;
    settings.CheckConsistency();
    EXPECT_EQ(0, settings.m_FilterMode);

    LogMessageCapture logged;
    // Limits out of range are reported, one message for each bound, but still stored: 0 and 17
    // read back unchanged.
    TextureSettings::SetAnisoLimits(0, 17);
    int minimum, maximum;
    TextureSettings::GetAnisoLimits(minimum, maximum);
    EXPECT_EQ(0, minimum);
    EXPECT_EQ(17, maximum);
    EXPECT_EQ((std::vector<std::string>{"gUserMinAniso < 1", "gUserMaxAniso > 16"}), logged.Messages());
    TextureSettings::SetAnisoLimits(1, 16);
}

TEST_F(TextureTest, SettersApplyOnlyOnChange)
{
    Texture2D* texture = Made4x4(Make<Texture2D>());
    device.ClearCalls();
    texture->SetFilterMode(1);
    EXPECT_TRUE(Calls("SetTextureParams").empty());
    texture->SetFilterMode(2);
    EXPECT_EQ(1u, Calls("SetTextureParams").size());
    device.ClearCalls();
    // NaN is unequal even to itself, so the second, identical call still counts as a change and
    // reaches the device.
    texture->SetMipMapBias(std::numeric_limits<float>::quiet_NaN());
    texture->SetMipMapBias(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(2u, Calls("SetTextureParams").size());
}

TEST_F(TextureTest, AnisotropyModesReapplyEveryTexture)
{
    Texture2D* texture = Made4x4(Make<Texture2D>());
    // Written straight into the settings, past the setters, so the device hears of it only at the
    // next reapply.
    texture->GetSettings().m_Aniso = 2;
    const std::string id = std::to_string(texture->GetTextureID().m_ID);

    device.ClearCalls();
    Tovix::Texture::SetAnisoLimit(2);
    EXPECT_EQ((std::vector<std::string>{"SetTextureParams " + id + " 2 1 0 9 0 0"}), Calls("SetTextureParams " + id + " "));
    device.ClearCalls();
    Tovix::Texture::SetAnisoLimit(2); // unchanged: nothing
    EXPECT_TRUE(Calls("SetTextureParams").empty());

    Tovix::Texture::SetGlobalAnisoLimits(-1, -1); // the defaults already: nothing
    EXPECT_TRUE(Calls("SetTextureParams").empty());
    // The forced mode is still on, so the new minimum lifts the texture's 2 to 4 instead of 9.
    Tovix::Texture::SetGlobalAnisoLimits(4, 8);
    EXPECT_EQ((std::vector<std::string>{"SetTextureParams " + id + " 2 1 0 4 0 0"}), Calls("SetTextureParams " + id + " "));

    device.ClearCalls();
    texture->GetSettings().m_Aniso = 16;
    texture->GetSettings().m_FilterMode = 0;
    Tovix::Texture::SetAnisoLimit(0);
    EXPECT_EQ((std::vector<std::string>{"SetTextureParams " + id + " 2 0 0 1 0 0"}), Calls("SetTextureParams " + id + " "));
}

TEST_F(TextureTest, RegistryFindsUploadedTexturesUntilCleanup)
{
    Texture2D* texture = Made4x4(Make<Texture2D>());
    const TextureID id = texture->GetTextureID();
    // Having an ID and storage is not enough to be found; the upload registers the texture.
    EXPECT_EQ(nullptr, Tovix::Texture::FindTextureByID(id));
    texture->UploadTexture(false);
    EXPECT_EQ(texture, Tovix::Texture::FindTextureByID(id));
    // The list has to let go of the pointer before the object is destroyed here, or it would keep
    // a dangling one.
    made.clear();
    DestroySingleObject(texture);
    EXPECT_EQ(nullptr, Tovix::Texture::FindTextureByID(id));
}

TEST_F(TextureTest, DestroyedTextureDetachesItsBindings)
{
    Texture2D* texture = Made4x4(Make<Texture2D>());
    Tessaline::TexEnv first, second;
    texture->AddTexEnvUser(&first);
    texture->AddTexEnvUser(&second);
    made.clear();
    DestroySingleObject(texture);
    EXPECT_EQ(nullptr, first.GetTexture());
    EXPECT_EQ(nullptr, second.GetTexture());
}

TEST_F(TextureTest, MasterLimitWithoutReloadOnlyStores)
{
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(16, 16, kTexFormatRGBA32, Texture2D::kMipmapMask, 1, 0));
    texture->UploadTexture(false);
    device.ClearCalls();
    Tovix::Texture::SetMasterTextureLimit(2, false);
    EXPECT_TRUE(Calls("UploadTexture2D").empty());
    EXPECT_EQ(2, Tovix::Texture::GetMasterTextureLimit());
    Tovix::Texture::SetMasterTextureLimit(3, true);
    const std::string id = std::to_string(texture->GetTextureID().m_ID);
    // 1364 is the byte size of the whole chain, (256 + 64 + 16 + 4 + 1) × 4, in 5 levels. The full
    // 16 × 16 size is still passed, and the limit of 3 travels as the last number.
    EXPECT_EQ((std::vector<std::string>{"UploadTexture2D " + id + " 2 1364 16 16 4 5 1 3"}), Calls("UploadTexture2D"));
}
