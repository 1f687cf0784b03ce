/*
 * Writes a test folder by filling fixture objects from the layout, handing them to a file writer
 * and destroying them straight after. The main data goes through the game-data writer with no
 * scenes. Each further level then gets a file whose object refers to the first object of that
 * level's shared assets. The two sides agree through shared constants and file name functions
 * rather than by reading each other, so identifiers and names must change together.
 */
#include "Tools/DataFolderWriter/DataFolderBuilder.h"

#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/DataFolderWriter/FixtureClasses.h"
#include "Tools/DataFolderWriter/GameDataFolder.h"

#include <cstdio>

namespace
{
// Objects made from code only to be written, destroyed right after.
template<class T>
T* MakeTemporary()
{
    return static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
}

void DestroyTemporary(Object* object)
{
    DestroySingleObject(object);
}

bool WriteMainData(const std::string& folder, const FixtureDataFolder& layout)
{
    return WriteMainDataWithSettingsManagers(AppendPathName(folder, FixtureLevelFileName(0)), {}, nullptr, layout.settings);
}

bool WriteLevel(const std::string& folder, const FixtureDataFolder& layout, int levelIndex)
{
    SerializedFileWriter writer(layout.settings);
    writer.AddExternal(FixtureSharedAssetsFileName(levelIndex));
    FixtureAsset* object = MakeTemporary<FixtureAsset>();
    object->m_Value = FixtureDataFolder::LevelValue(levelIndex);
    // The 1 means the external added above, the shared-assets file, so another external added
    // before it would redirect this reference.
    object->m_Ref.SetInstanceID(writer.ReferenceTo(1, FixtureDataFolder::kSharedAssetID));
    const bool added = writer.AddObject(*object, FixtureDataFolder::kLevelObjectID);
    DestroyTemporary(object);
    return added && writer.WriteToFile(AppendPathName(folder, FixtureLevelFileName(levelIndex)));
}

bool WriteSharedAssets(const std::string& folder, const FixtureDataFolder& layout, int levelIndex)
{
    SerializedFileWriter writer(layout.settings);
    FixtureAsset* asset = MakeTemporary<FixtureAsset>();
    asset->m_Value = FixtureDataFolder::SharedAssetValue(levelIndex);
    asset->m_Ints = {levelIndex};
    bool ok = writer.AddObject(*asset, FixtureDataFolder::kSharedAssetID);
    DestroyTemporary(asset);

    const std::string path = AppendPathName(folder, FixtureSharedAssetsFileName(levelIndex));
    if (levelIndex == 1)
    {
        // Streamed objects get consecutive identifiers from 2, as 1 is taken by the asset. With
        // the default layout, range {0, 16} is stored as object 2 and {24, 40} as object 3.
        std::int64_t localID = FixtureDataFolder::kFirstStreamedID;
        for (const std::pair<UInt32, UInt32>& range : layout.streamedRanges)
        {
            FixtureStreamed* streamed = MakeTemporary<FixtureStreamed>();
            streamed->m_Streaming.offset = range.first;
            streamed->m_Streaming.size = range.second;
            ok = writer.AddObject(*streamed, localID++) && ok;
            DestroyTemporary(streamed);
        }
        std::vector<std::uint8_t> side(layout.sideFileSize);
        for (UInt32 i = 0; i < layout.sideFileSize; ++i)
            side[i] = FixtureDataFolder::SideFileByte(i);
        ok = WriteFixtureFile(path + ".resS", side) && ok;
    }
    return writer.WriteToFile(path) && ok;
}
} // namespace

std::string FixtureLevelFileName(int levelIndex)
{
    // Level 3 is thus stored in "level2", while its shared assets keep the unshifted number:
    // "sharedassets3.assets".
    return levelIndex == 0 ? std::string("mainData") : "level" + std::to_string(levelIndex - 1);
}

std::string FixtureSharedAssetsFileName(int levelIndex)
{
    char name[64];
    std::snprintf(name, sizeof(name), "sharedassets%d.assets", levelIndex);
    return name;
}

bool WriteFixtureDataFolder(const std::string& folder, const FixtureDataFolder& layout)
{
    bool ok = WriteMainData(folder, layout);
    // A failed level skips its own shared assets, but the loop goes on to the next level and the
    // result stays false.
    for (int level = 1; level <= layout.levelCount; ++level)
        ok = WriteLevel(folder, layout, level) && WriteSharedAssets(folder, layout, level) && ok;
    return ok;
}
