// A whole data folder as a build lays it out (main data, levels with their
// shared assets, a side file), loaded file by file through the path-name
// persistent manager with the folder as current directory.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/File/File.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Profiler/ProfilerFrameData.h"
#include "Runtime/Profiler/TovixProfiler.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/Tests/Persistent/Support/PersistentTestSupport.h"
#include "Tools/DataFolderWriter/DataFolderBuilder.h"
#include "Tests/Support/LogMessageCapture.h"

#include <cstdio>
#include <set>

namespace
{
// Tests here name files as the data folder does, by bare name, and the inherited fixture supplies
// the folder and m_Layout, which says what was written into it.
class DataFolderTest : public FixtureDataFolderTest
{
protected:
    template<class T>
    T* Load(const std::string& file, SInt32 localID)
    {
        // The file name and local ID are first mapped to an instance ID, and that ID is what gets
        // read. The cast gives null both when nothing was read and when the object has another
        // class, so callers check one thing.
        const int instanceID = GetPersistentManager().GetInstanceIDFromPathAndFileID(file, localID);
        return dynamic_cast<T*>(GetPersistentManager().ReadObject(instanceID));
    }
};
} // namespace

TEST_F(DataFolderTest, FilesAreNamedAsABuildNamesThem)
{
    const char* const names[] = {"mainData", "level0", "level1", "sharedassets1.assets", "sharedassets2.assets",
                                 "sharedassets1.assets.resS"};
    for (const char* name : names)
        EXPECT_TRUE(IsFileCreated(PathOf(name))) << name;
    // The absent names matter as much as the present ones: there is no level beyond the last, and
    // a side file exists only for the shared assets that have streamed data.
    EXPECT_FALSE(IsFileCreated(PathOf("level2")));
    EXPECT_FALSE(IsFileCreated(PathOf("sharedassets2.assets.resS")));
}

TEST_F(DataFolderTest, MainDataInstallsEveryGlobalManager)
{
    LogMessageCapture log;
    // Settings and input load first and the remaining managers in a second call, both from the
    // same file. An empty string means success.
    EXPECT_EQ("", PlayerLoadSettingsAndInput("mainData"));
    EXPECT_EQ("", PlayerLoadGlobalManagers("mainData"));
    const ManagerContext& context = GetManagerContext();
    // A class ID of -1 marks a slot without a manager class, which has nothing to load.
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
        if (context.m_ManagerClassIDs[slot] != -1)
        {
            EXPECT_NE(nullptr, context.m_Managers[slot]) << "slot " << slot;
        }
    // Comparing the message lists rather than a count makes a failure print the unexpected
    // messages.
    EXPECT_EQ(std::vector<std::string>(), log.Messages());
}

TEST_F(DataFolderTest, MainDataHoldsTheDefaultInputAxes)
{
    ASSERT_EQ("", PlayerLoadSettingsAndInput("mainData"));
    InputManager* input = GetInputManagerPtr();
    ASSERT_NE(nullptr, input);
    // The count is asserted before indexing, since the last axis is read at index 17.
    ASSERT_EQ(18u, input->GetAxes().size());
    EXPECT_EQ("Horizontal", input->GetAxes()[0].m_Name);
    EXPECT_EQ(StringToKey("right"), input->GetAxes()[0].positiveButton);
    EXPECT_EQ("Cancel", input->GetAxes()[17].m_Name);
}

TEST_F(DataFolderTest, EachLevelLoadsAndReachesItsSharedAssetsOnDemand)
{
    LogMessageCapture log;
    // The loop starts at level 1 because level0 has no shared-assets file to reach.
    for (int level = 1; level <= m_Layout.levelCount; ++level)
    {
        FixtureAsset* object = Load<FixtureAsset>(FixtureLevelFileName(level), FixtureDataFolder::kLevelObjectID);
        ASSERT_NE(nullptr, object) << "level " << level;
        EXPECT_EQ(FixtureDataFolder::LevelValue(level), object->m_Value);
        // The reference names the shared-assets file by its bare name; it
        // loads when followed.
        FixtureAsset* shared = dynamic_cast<FixtureAsset*>(static_cast<Object*>(object->m_Ref));
        ASSERT_NE(nullptr, shared) << "level " << level;
        EXPECT_EQ(FixtureDataFolder::SharedAssetValue(level), shared->m_Value);
        EXPECT_EQ(std::vector<int>{level}, shared->m_Ints);
        // The shared object's ID leads back to the bare file name, so the reference was registered
        // under the same spelling the folder uses.
        EXPECT_EQ(FixtureSharedAssetsFileName(level), GetPersistentManager().GetPathName(shared->GetInstanceID()));
    }
    EXPECT_EQ(std::vector<std::string>(), log.Messages());
}

TEST_F(DataFolderTest, StreamedObjectsPointIntoTheSideFile)
{
    LogMessageCapture log;
    std::FILE* side = std::fopen(PathOf("sharedassets1.assets.resS").c_str(), "rb");
    ASSERT_NE(nullptr, side);
    // The whole side file is read up front so that each object's range can be compared with the
    // real bytes.
    std::vector<std::uint8_t> sideBytes(m_Layout.sideFileSize);
    ASSERT_EQ(sideBytes.size(), std::fread(sideBytes.data(), 1, sideBytes.size(), side));
    std::fclose(side);

    // Streamed objects have consecutive local IDs in the order of streamedRanges, so one counter
    // walks both.
    SInt32 localID = FixtureDataFolder::kFirstStreamedID;
    for (const std::pair<UInt32, UInt32>& range : m_Layout.streamedRanges)
    {
        FixtureStreamed* streamed = Load<FixtureStreamed>("sharedassets1.assets", localID++);
        ASSERT_NE(nullptr, streamed);
        EXPECT_EQ(PathOf("sharedassets1.assets.resS"), streamed->m_Streaming.path);
        EXPECT_EQ(range.first, streamed->m_Streaming.offset);
        EXPECT_EQ(range.second, streamed->m_Streaming.size);
        // This has to stop the test, because the loop below indexes sideBytes with the same range.
        ASSERT_LE(streamed->m_Streaming.offset + streamed->m_Streaming.size, sideBytes.size());
        for (UInt32 i = 0; i < streamed->m_Streaming.size; ++i)
            ASSERT_EQ(FixtureDataFolder::SideFileByte(range.first + i), sideBytes[range.first + i]);
    }
    EXPECT_EQ(std::vector<std::string>(), log.Messages());
}

TEST_F(DataFolderTest, LoadingIsSampledInBalancedLoadingGroupSamples)
{
    TovixProfiler::Initialize();
    TovixProfiler* profiler = TovixProfiler::GetPtr();
    profiler->SetEnabled(true);
    // Enabling takes effect when a frame begins.
    TovixProfiler::StartNewFrame(kProfilerGame);
    TovixProfiler::RecordPreviousFrame(kProfilerGame);

    TovixProfiler::StartNewFrame(kProfilerGame);
    EXPECT_NE(nullptr, Load<FixtureAsset>("level0", FixtureDataFolder::kLevelObjectID));
    GetPersistentManager().LoadFileCompletely("sharedassets2.assets");
    TovixProfiler::RecordPreviousFrame(kProfilerGame);

    // An unbalanced sample would have dropped the frame.
    const ProfilerFrameData* frame = profiler->GetCurrentFrameData();
    ASSERT_NE(nullptr, frame);
    std::set<std::string> names;
    // Samples may lack an information record, so that is tested first. The rfind call with
    // position 0 matches only names that begin with the prefix.
    for (const ProfilerSample& sample : frame->m_ThreadData[0].m_AllSamples)
        if (sample.information != nullptr && std::string(sample.information->name).rfind("Loading.", 0) == 0)
        {
            names.insert(sample.information->name);
            EXPECT_EQ(kProfilerLoading, sample.information->group) << sample.information->name;
        }
    // The set folds repeated samples into one name, so a count of 1 means the sample occurred at
    // least once.
    for (const char* name : {"Loading.ReadObject", "Loading.LoadFileHeaders", "Loading.IDRemapping", "Loading.AwakeFromLoad"})
        EXPECT_EQ(1u, names.count(name)) << name;
    profiler->SetEnabled(false);
    TovixProfiler::Cleanup();
}
