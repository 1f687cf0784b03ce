/*
 * Builds one texture and an asset bundle naming it as engine objects, serializes them to bytes in
 * memory, packs those as a web stream and writes the result under StreamingAssets. The bundle
 * refers to the texture by instance ID, so the texture is made first and must live until the bytes
 * are built. The first failing step returns false.
 */
#include "Tools/SampleGame/SampleBundle.h"

#include "Runtime/File/CreateDirectoryRecursive.h"
#include "Runtime/File/File.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/DataFolderWriter/AssetBundleFixture.h"

#include <cstring>

namespace
{
const int kTextureSize = 8;
}

bool WriteSampleBundle(const std::string& dataFolder)
{
    Texture2D* texture =
        static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    texture->SetName("SampleTexture");
    if (!texture->InitTexture(kTextureSize, kTextureSize, kTexFormatRGBA32, 0, 1))
    {
        DestroySingleObject(texture);
        return false;
    }
    // 8 x 8 texels of 4 bytes make 256 bytes, each 0xc0, so alpha is 192 too.
    if (std::uint8_t* pixels = texture->GetRawImageData())
        std::memset(pixels, 0xc0, size_t(kTextureSize * kTextureSize * 4));

    AssetBundle* bundle =
        static_cast<AssetBundle*>(Object::Produce(ClassID(AssetBundle), 0, kMemBaseObject, kCreateObjectDefault));
    bundle->Reset();
    AssetBundle::AssetInfo main;
    // Start 0 and size 1 span the whole preload list passed to SetTables, which holds just the
    // texture.
    main.preloadIndex = 0;
    main.preloadSize = 1;
    main.asset.SetInstanceID(texture->GetInstanceID());
    AssetBundle::Container container;
    container.insert(std::make_pair("assets/sampletexture.png", main));
    bundle->SetTables(container, {main.asset}, main);
    const SerializedFileWriter::Bytes file = BuildAssetBundleFile(*bundle, {texture});
    // Both objects go before the result is checked, so an empty file leaks neither.
    DestroySingleObject(bundle);
    DestroySingleObject(texture);
    if (file.empty())
        return false;

    WebStreamLayout layout;
    const std::vector<std::uint8_t> packed = PackWebStream({{"CAB-Sample", file}}, layout);
    const std::string folder = AppendPathName(dataFolder, "StreamingAssets");
    if (!CreateDirectoryRecursive(folder))
        return false;
    return WriteBytesToFile(packed.data(), int(packed.size()), AppendPathName(folder, "Sample.tovix3d"));
}
