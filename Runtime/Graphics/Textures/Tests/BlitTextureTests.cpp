// The screen manager's blit texture: made once through the installed factory,
// an object of the registry that texture reloads walk without effect.

#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Graphics/Textures/LowerResBlitTexture.h"
#include "Runtime/Graphics/Textures/Tests/TextureTestSupport.h"

TEST_F(TextureTest, ScreenManagerMakesItsBlitTextureOnceThroughTheFactory)
{
    ScreenManager screen;
    EXPECT_FALSE(screen.HasBlitTexture());
    SetBlitTextureFactory(nullptr);
    EXPECT_EQ(nullptr, screen.GetBlitTexture());

    InstallBlitTextureFactory();
    LowerResBlitTexture* texture = screen.GetBlitTexture();
    ASSERT_NE(nullptr, texture);
    made.push_back(texture);
    EXPECT_TRUE(screen.HasBlitTexture());
    EXPECT_EQ(texture, screen.GetBlitTexture());
    EXPECT_EQ(texture, Object::IDToPointer(texture->GetInstanceID()));
    EXPECT_EQ(13, texture->GetHideFlags());
    EXPECT_TRUE(texture->IsDerivedFrom(ClassID(Texture)));

    texture->SetSize(320, 200);
    EXPECT_EQ(320, texture->GetGLWidth());
    EXPECT_EQ(200, texture->GetGLHeight());
    EXPECT_FLOAT_EQ(1.0f / 200.0f, texture->GetTexelSizeY());
    EXPECT_EQ(0, texture->GetStorageMemorySize());
    EXPECT_EQ(1, texture->CountMipmaps());

    // Reloads and anisotropy changes walk it and touch nothing.
    device.ClearCalls();
    Tovix::Texture::ReloadAll(true, true, true);
    Tovix::Texture::SetAnisoLimit(2);
    EXPECT_TRUE(device.GetCalls().empty());
    SetBlitTextureFactory(nullptr);
}
