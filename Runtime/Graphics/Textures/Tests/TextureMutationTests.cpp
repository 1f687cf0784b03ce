// Hostile texture files: mutated and truncated stored forms of 2D, cube and
// volume textures are read (some as of the other byte order), uploaded and
// walked level by level. Each is refused without pixels or keeps exactly the bytes its
// sizes address; nothing crashes or writes out of place (the sanitizer build
// checks the memory side).

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Textures/CubemapTexture.h"
#include "Runtime/Graphics/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Textures/Texture3D.h"
#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "Runtime/Math/Color.h"

#include <random>

namespace
{
template<bool kSwap>
void ReadAndUse2D(Texture2D& texture, const Bytes& bytes)
{
    ReadStored<kSwap>(texture, bytes);
    if (texture.GetPixelDataForTests() != nullptr)
    {
        // What is kept is what the sizes address.
        const bool mips = texture.CountDataMipmaps() > 1;
        EXPECT_EQ(Texture2D::CalculateStorageSize(texture.GetDataWidth(), texture.GetDataHeight(), texture.GetTextureFormat(),
                                                  mips, texture.GetImageCount()),
                  texture.GetStorageMemorySize());
        for (int image = 0; image < texture.GetImageCount(); ++image)
            for (int level = 0; level < texture.CountDataMipmaps(); ++level)
            {
                ImageReference view;
                if (texture.GetWriteImageReference(&view, image, level))
                    std::memset(view.GetImageData(), 0x5A, size_t(view.GetRowBytes()) * size_t(view.GetHeight()));
            }
        Image small(3, 5, kTexFormatRGBA32);
        ImageReference out = small;
        texture.ExtractImage(&out);
    }
    texture.UploadTexture(false);
}

template<bool kSwap>
void ReadAndUse3D(Texture3D& texture, const Bytes& bytes)
{
    ReadStored<kSwap>(texture, bytes);
    if (texture.GetPixelDataForTests() != nullptr)
    {
        std::vector<ColorRGBAf> colors;
        for (int level = 0; level < texture.CountMipmaps(); ++level)
        {
            const int w = std::max(1, texture.GetDataWidth() >> level), h = std::max(1, texture.GetDataHeight() >> level),
                      d = std::max(1, texture.GetDepth() >> level);
            colors.assign(size_t(w) * size_t(h) * size_t(d), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
            texture.SetPixels(colors.data(), int(colors.size()), level);
            texture.GetPixels(colors.data(), level);
        }
    }
    texture.UploadTexture(false);
}
} // namespace

TEST_F(TextureTest, MutatedTextureFilesAreRefusedOrKeepWhatTheirSizesAddress)
{
    gGraphicsCaps.has3DTexture = true;
    Texture2D* plain = Make<Texture2D>();
    ASSERT_TRUE(plain->InitTexture(8, 4, kTexFormatRGBA32, Texture2D::kMipmapMask, 1, 0));
    Texture2D* blocks = Make<Texture2D>();
    ASSERT_TRUE(blocks->InitTexture(8, 8, kTexFormatDXT1, Texture2D::kMipmapMask, 1, 0));
    Texture2D* half = Make<Texture2D>();
    ASSERT_TRUE(half->InitTexture(4, 2, kTexFormatRGBAHalf, 0, 1, 0));
    Cubemap* cube = Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatARGB32, Texture2D::kMipmapMask, 6, 0));
    Texture3D* volume = Make<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(4, 2, 2, kTexFormatAlpha8, true));

    struct Seed { Object* source; int kind; }; // 0 2D, 1 cube, 2 volume
    const Seed seeds[] = {{plain, 0}, {blocks, 0}, {half, 0}, {cube, 1}, {volume, 2}};
    std::mt19937 random(20261215);
    for (const Seed& seed : seeds)
    {
        const Bytes stored = WriteStored(*seed.source);
        const int classID = seed.kind == 0 ? ClassID(Texture2D) : seed.kind == 1 ? ClassID(Cubemap) : ClassID(Texture3D);
        {
            // The seed itself reads whole and without a message.
            LogMessageCapture logged;
            Object* read = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
            read->Reset();
            ReadStored<false>(*read, stored);
            EXPECT_EQ(0u, logged.Count()) << classID;
            EXPECT_EQ(static_cast<Tovix::Texture*>(seed.source)->GetStorageMemorySize(),
                      static_cast<Tovix::Texture*>(read)->GetStorageMemorySize()) << classID;
            DestroySingleObject(read);
        }
        for (int iteration = 0; iteration < 400; ++iteration)
        {
            LogMessageCapture logged;
            // Every fourth read takes the bytes as of the other byte order:
            // its sizes come out hostile.
            const bool swap = iteration % 4 == 3;
            const Bytes input = MutateStoredBytes(stored, random);
            Object* read = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
            read->Reset();
            if (seed.kind == 2)
                swap ? ReadAndUse3D<true>(*static_cast<Texture3D*>(read), input)
                     : ReadAndUse3D<false>(*static_cast<Texture3D*>(read), input);
            else
                swap ? ReadAndUse2D<true>(*static_cast<Texture2D*>(read), input)
                     : ReadAndUse2D<false>(*static_cast<Texture2D*>(read), input);
            DestroySingleObject(read);
        }
    }
}
