/*
 * Builds small asset bundles in memory for the tests and takes care of unloading them.
 * BuildFixtureBundleFile makes live objects, fills the bundle's tables, writes everything to bytes
 * and destroys what it made; PackBundle then wraps that file in a container. Two helpers find and
 * overwrite header fields in such a container. The fixture class remembers bundles by instance ID
 * in m_Kept, which Keep fills, Unload thins out and TearDown empties of whatever is still loaded
 * before the preload manager goes.
 */
#include "Runtime/Misc/Tests/AssetBundles/AssetBundleTestSupport.h"

#include "Runtime/Misc/AssetBundleUtility.h"
#include "Runtime/Misc/MiscCore/PreloadData.h"
#include "Runtime/Misc/MiscCore/PreloadManager.h"
#include "Runtime/Misc/Tests/PreloadFrames.h"
#include "Tools/DataFolderWriter/AssetBundleFixture.h"

#include <algorithm>

Bytes BuildFixtureBundleFile(const BundleContents& contents)
{
    AssetBundle* bundle =
        static_cast<AssetBundle*>(Object::Produce(ClassID(AssetBundle), 0, kMemBaseObject, kCreateObjectDefault));
    std::vector<Object*> assets;
    AssetBundle::Container container;
    std::vector<PPtr<Object>> preload;
    // Stays at its default, naming no asset, when mainAsset matches no entry index.
    AssetBundle::AssetInfo main;
    for (size_t i = 0; i < contents.entries.size(); ++i)
    {
        FixtureAsset* asset = MakeFixtureAsset(contents.entries[i].value);
        assets.push_back(asset);
        AssetBundle::AssetInfo info;
        // One reference is pushed to preload per entry, so the entry index is also the position of
        // its slice. The second entry gets index 1 and size 1, which covers just its own asset.
        info.preloadIndex = int(i);
        info.preloadSize = 1;
        info.asset.SetInstanceID(asset->GetInstanceID());
        preload.push_back(info.asset);
        container.insert(std::make_pair(contents.entries[i].key, info));
        if (int(i) == contents.mainAsset)
            main = info;
    }
    for (const std::pair<std::string, int>& entry : contents.extraEntries)
    {
        AssetBundle::AssetInfo info;
        info.asset.SetInstanceID(contents.extraObjects[size_t(entry.second)]->GetInstanceID());
        container.insert(std::make_pair(entry.first, info));
    }
    // The extra objects go behind the fixture assets, so the first entries.size() elements are the
    // ones made here. The clean-up loop below depends on that order to leave the caller's objects
    // alive.
    assets.insert(assets.end(), contents.extraObjects.begin(), contents.extraObjects.end());
    bundle->SetTables(container, preload, main);
    // Runs after SetTables so that the edit sees the filled tables, and before the write so that
    // its changes end up in the file.
    if (contents.edit)
        contents.edit(*bundle);
    PreloadData* preloadData =
        contents.sceneBundle
            ? static_cast<PreloadData*>(Object::Produce(ClassID(PreloadData), 0, kMemBaseObject, kCreateObjectDefault))
            : nullptr;
    const Bytes file = BuildAssetBundleFile(*bundle, assets, preloadData);
    for (size_t i = 0; i < contents.entries.size(); ++i)
        DestroySingleObject(assets[i]);
    DestroySingleObject(bundle);
    if (preloadData != nullptr)
        DestroySingleObject(preloadData);
    return file;
}

Bytes PackFiles(const std::vector<WebStreamFile>& files, bool compressed)
{
    WebStreamLayout layout;
    layout.compressed = compressed;
    layout.preset = 1;
    return PackWebStream(files, layout);
}

Bytes PackBundle(const BundleContents& contents, bool compressed)
{
    return PackFiles({{contents.fileName, BuildFixtureBundleFile(contents)}}, compressed);
}

// Reads the big-endian level count at byte 39 and skips that many 8-byte level entries, which
// start at byte 43. With one level the result is 43 + 8 = 51.
size_t CompleteFileSizeOffset(const Bytes& container)
{
    const size_t levelCountAt = 39;
    const std::uint32_t levels = (std::uint32_t(container[levelCountAt]) << 24) |
                                 (std::uint32_t(container[levelCountAt + 1]) << 16) |
                                 (std::uint32_t(container[levelCountAt + 2]) << 8) | container[levelCountAt + 3];
    return 43 + 8 * size_t(levels);
}

void PatchBigEndian32(Bytes& bytes, size_t offset, std::uint32_t value)
{
    // The shift falls from 24 to 0, so the highest byte comes first: 0x01020304 is stored as 01 02
    // 03 04. The caller must leave four bytes of room at the offset.
    for (int i = 0; i < 4; ++i)
        bytes[offset + size_t(i)] = std::uint8_t(value >> (24 - 8 * i));
}

int FixtureValue(Object* object)
{
    FixtureAsset* asset = dynamic_cast<FixtureAsset*>(object);
    return asset != nullptr ? asset->m_Value : -1;
}

void AssetBundleTest::TearDown()
{
    // Bundles are held by ID and not by pointer, so one that is already gone resolves to null and
    // is skipped.
    for (int instanceID : m_Kept)
        if (AssetBundle* bundle = dynamic_cast<AssetBundle*>(Object::IDToPointer(instanceID)))
            UnloadAssetBundle(*bundle, true);
    ReleasePreloadManager();
    FixtureDataFolderTest::TearDown();
}

bool AssetBundleTest::FramesUntil(const std::function<bool()>& condition)
{
    return PreloadFramesUntil(condition);
}

AssetBundle* AssetBundleTest::Keep(AssetBundle* bundle)
{
    // Null is passed through unrecorded, so a caller can wrap a load that may fail and test the
    // result afterwards.
    if (bundle != nullptr)
        m_Kept.push_back(bundle->GetInstanceID());
    return bundle;
}

void AssetBundleTest::Unload(AssetBundle* bundle)
{
    // The ID must be read while the bundle still exists, so the entry is removed before the
    // unload.
    m_Kept.erase(std::remove(m_Kept.begin(), m_Kept.end(), bundle->GetInstanceID()), m_Kept.end());
    UnloadAssetBundle(*bundle, true);
}
