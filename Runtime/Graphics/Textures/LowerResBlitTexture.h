#pragma once
// The texture that a frame rendered at a lower resolution is presented from.
// It holds no pixels: the window code attaches its lower-resolution frame
// buffer's colour texture to the handle, so every upload, unload and apply is
// empty. Made from code only; it answers the texture class ID and is never
// stored.

#include "Runtime/Graphics/Textures/Texture.h"

class LowerResBlitTexture : public Tovix::Texture
{
public:
    LowerResBlitTexture(MemLabelId label, ObjectCreationMode mode) : Tovix::Texture(label, mode) {}

    // Made from code with hide flags 13, as the screen manager's factory.
    static LowerResBlitTexture* Create();

    // The size of the frame buffer it shows; the texel size follows it.
    void SetSize(int width, int height);

    TextureDimension GetDimension() const override { return kTexDim2D; }
    bool ExtractImage(ImageReference*, int = 0) const override { return false; }
    int GetStorageMemorySize() const override { return 0; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    void ApplySettings() override {}
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

private:
    int m_Width = 0, m_Height = 0;
};

// Lets the screen manager make its blit texture.
void InstallBlitTextureFactory();
