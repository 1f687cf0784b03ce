/*
 * Allocates and registers the blit texture, keeps the size it reports, and gives the screen
 * manager a factory function for making one.
 */
#include "Runtime/Graphics/Textures/LowerResBlitTexture.h"

#include "Runtime/Graphics/Screen/ScreenManager.h"

namespace
{
const int kHideAndDontSave = 13;

LowerResBlitTexture* CreateForScreenManager()
{
    return LowerResBlitTexture::Create();
}
} // namespace

LowerResBlitTexture* LowerResBlitTexture::Create()
{
    LowerResBlitTexture* texture =
        new (kMemBaseObject, true, 16, __FILE__, __LINE__) LowerResBlitTexture(kMemBaseObject, kCreateObjectDefault);
    set_root_allocation(texture, kMemBaseObject, nullptr, nullptr);
    Object::AllocateAndAssignInstanceID(texture);
    texture->Reset();
    texture->SetHideFlags(kHideAndDontSave);
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    return texture;
}

void LowerResBlitTexture::SetSize(int width, int height)
{
    m_Width = width;
    m_Height = height;
    // A size of zero or less gives a texel size of 1 instead of dividing by zero; a width of 4
    // gives 0.25.
    m_TexelSizeX = width > 0 ? 1.0f / float(width) : 1.0f;
    m_TexelSizeY = height > 0 ? 1.0f / float(height) : 1.0f;
}

void InstallBlitTextureFactory()
{
    SetBlitTextureFactory(&CreateForScreenManager);
}
