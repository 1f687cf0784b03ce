#pragma once
// Test tooling: writes a small data folder as a build lays it out, so that
// loading can be tested over whole folders. Not a player feature.
//
//   "mainData"                one object per global manager slot
//   "level0" .. "level<L-1>"  the levels 1 .. L: one FixtureAsset each that
//                             references the first asset of its shared assets
//   "sharedassets<N>.assets"  the shared assets of level N (1 .. L)
//   "sharedassets1.assets.resS"  side file of the first shared assets; that
//                             file's FixtureStreamed objects point into it
//
// Files name each other by their bare names: the folder is meant to be the
// file system's current directory while it is read, as in the player.

#include "Tools/DataFolderWriter/SerializedFileWriter.h"

#include <cstdint>
#include <string>
#include <vector>

// The file holding build level `levelIndex`: "mainData" for 0, else "level"
// followed by levelIndex - 1.
std::string FixtureLevelFileName(int levelIndex);
// "sharedassets" followed by the level index and ".assets".
std::string FixtureSharedAssetsFileName(int levelIndex);

struct FixtureDataFolder
{
    // Local identifiers inside the files.
    enum
    {
        kLevelObjectID = 1,    // the FixtureAsset of each level file
        kSharedAssetID = 1,    // the FixtureAsset of each shared-assets file
        kFirstStreamedID = 2   // the FixtureStreamed objects of sharedassets1
    };

    int levelCount = 2;
    // Byte ranges of the side file, one FixtureStreamed object each.
    std::vector<std::pair<UInt32, UInt32>> streamedRanges = {{0, 16}, {24, 40}};
    UInt32 sideFileSize = 64;
    SerializedFileSettings settings;

    // Stored values, so a test can check what it loaded.
    static int LevelValue(int levelIndex) { return 100 * levelIndex; }
    static int SharedAssetValue(int levelIndex) { return 100 * levelIndex + 1; }
    // Byte i of the side file.
    static std::uint8_t SideFileByte(UInt32 i) { return std::uint8_t(i * 7 + 3); }
};

// Writes every file into `folder` (created when missing). The object model
// must be started with the fixture classes. False when a file failed.
bool WriteFixtureDataFolder(const std::string& folder, const FixtureDataFolder& layout = FixtureDataFolder());
