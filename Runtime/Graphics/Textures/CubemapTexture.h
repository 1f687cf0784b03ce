#pragma once
// A cube texture: six square power-of-two faces stored as the six images of
// a 2D texture and uploaded as one cube texture.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Textures/Texture2D.h"

#include <vector>

class Cubemap : public Texture2D
{
    REGISTER_DERIVED_CLASS(Cubemap, Texture2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    TextureDimension GetDimension() const override { return kTexDimCUBE; }
    void UploadTexture(bool dontUseSubImage) override;
    // Always six faces, whatever image count is passed.
    bool InitTexture(int width, int height, int format, int flags, int imageCount, intptr_t nativeTex) override;
    void RebuildMipMap() override;

    void SetSourceTexture(int face, PPtr<Texture2D> texture);
    PPtr<Texture2D> GetSourceTexture(int face) const;
    // Smooths the seams of every level; nothing is uploaded.
    void FixupEdges(int fixupWidth);

private:
    std::vector<PPtr<Texture2D>> m_SourceTextures;
};
