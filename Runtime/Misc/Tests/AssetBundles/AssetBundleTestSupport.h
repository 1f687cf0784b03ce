#pragma once
// Bundles for the bundle tests, built as the build tool lays them out: a
// first file holding the bundle object and fixture assets, packed as a
// container; the player's data folder around them.

#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Serialize/Tests/Persistent/Support/PersistentTestSupport.h"
#include "Tools/WebStreamWriter/WebStreamWriter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

typedef std::vector<std::uint8_t> Bytes;

// One named asset of a fixture bundle: a fixture asset with the value.
struct BundleEntry
{
    std::string key;
    int value;
};

struct BundleContents
{
    std::string fileName = "CAB-fixture";
    std::vector<BundleEntry> entries;
    // Index into entries of the main asset; -1: none.
    int mainAsset = 0;
    // A preload data object first, the bundle second (a bundle of scenes).
    bool sceneBundle = false;
    // Edits the live bundle before it is written (compatibility records).
    std::function<void(AssetBundle&)> edit;
    // More objects the test made (and destroys), written after the fixture
    // assets; entries naming some of them by index.
    std::vector<Object*> extraObjects;
    std::vector<std::pair<std::string, int>> extraEntries;
};

// The first file of the bundle. Each entry's preload slice holds its own
// asset; the live objects made for the write are destroyed again.
Bytes BuildFixtureBundleFile(const BundleContents& contents);
// The container of the named files.
Bytes PackFiles(const std::vector<WebStreamFile>& files, bool compressed);
Bytes PackBundle(const BundleContents& contents, bool compressed = true);

// Where the complete file size lies in a container of the project's writer
// (the level entries start at byte 43).
size_t CompleteFileSizeOffset(const Bytes& container);
void PatchBigEndian32(Bytes& bytes, size_t offset, std::uint32_t value);

// The value of the fixture asset, -1 for null or another class.
int FixtureValue(Object* object);

class AssetBundleTest : public FixtureDataFolderTest
{
protected:
    void TearDown() override;
    // Polls the preload manager until the condition holds; false on a hang.
    bool FramesUntil(const std::function<bool()>& condition);
    // Unloaded, with all their objects, at tear-down unless done before.
    AssetBundle* Keep(AssetBundle* bundle);
    void Unload(AssetBundle* bundle);
    std::vector<int> m_Kept;
};
