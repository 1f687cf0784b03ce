// A main data file with the global managers, loaded by the object model's
// manager loading through the real persistent manager.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/Tests/Persistent/Support/PersistentTestSupport.h"
#include "Tests/Support/LogMessageCapture.h"

#include <cstring>
#include <limits>
#include <memory>

namespace
{
// Each test starts the global persistent manager itself, and the teardown here shuts it down
// again.
class MainDataTest : public TempFolderTest
{
protected:
    void TearDown() override
    {
        // The manager is taken down before the base class cleans up the temporary folder that
        // holds its files.
        UnloadFilesAndCleanupPersistentManager();
        TempFolderTest::TearDown();
    }
};
} // namespace

TEST_F(MainDataTest, GlobalManagersLoadFromMainData)
{
    // The manager must exist before any loading call below. The pointer and the interface getter
    // have to name the same object, since the loading code may reach it either way.
    InitPathNamePersistentManager();
    ASSERT_NE(nullptr, GetPersistentManagerPtr());
    EXPECT_EQ(GetPersistentManagerPtr(), GetPersistentManagerInterface());

    // Every global slot's class in the stored form of its defaults, no type trees.
    SerializedFileWriter::Settings settings;
    settings.storeTypeTrees = false;
    SerializedFileWriter writer(settings);
    const ManagerContext& context = GetManagerContext();
    // Local IDs count only the slots that have a class, so they stay consecutive from 1 even where
    // slots are skipped.
    std::int64_t localID = 1;
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
        if (context.m_ManagerClassIDs[slot] != -1)
        {
            Object* manager = Object::Produce(context.m_ManagerClassIDs[slot], 0, kMemBaseObject, kCreateObjectDefault);
            ASSERT_NE(nullptr, manager) << "slot " << slot;
            // Reset gives the object its default values, which are what the file is to hold.
            manager->Reset();
            ASSERT_TRUE(writer.AddObject(*manager, localID++)) << "slot " << slot;
            DestroySingleObject(manager);
            // Emptying the slot means that a manager found there later can only have come from the
            // loading below.
            SetManagerPtrInContext(slot, nullptr);
        }
    const std::string mainData = PathOf("mainData");
    ASSERT_TRUE(writer.WriteToFile(mainData));

    LogMessageCapture log;
    EXPECT_EQ("", PlayerLoadSettingsAndInput(mainData));
    EXPECT_EQ("", PlayerLoadGlobalManagers(mainData));
    // This message would mean that a manager was missing from the file and had been made with
    // defaults instead, which the pointer checks below could not tell apart.
    EXPECT_FALSE(log.Contains("creating from code"));
    EXPECT_EQ(0u, log.Count()) << (log.Count() != 0 ? log.Messages().front() : std::string());
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
        if (context.m_ManagerClassIDs[slot] != -1)
        {
            ASSERT_NE(nullptr, context.m_Managers[slot]) << "slot " << slot;
            EXPECT_TRUE(context.m_Managers[slot]->IsPersistent());
        }
    // Loading the managers raised the ID counter to 10000, so the first ID after it is 10002. No
    // level0 was written here, so handing out an ID does not need the file.
    EXPECT_EQ(10002, GetPersistentManager().GetInstanceIDFromPathAndFileID(PathOf("level0"), 1));
}

// A global manager is read on its own, on the main thread: it still gets its
// consistency pass before its awake.
TEST_F(MainDataTest, StoredManagerValuesAreRepairedWhenRead)
{
    InitPathNamePersistentManager();
    SerializedFileWriter::Settings settings;
    settings.storeTypeTrees = false;
    SerializedFileWriter writer(settings);
    // A NaN cannot be a valid time scale, so it has to be replaced when the manager is read.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    SerializedFileWriter::Bytes timeScale(sizeof(float));
    std::memcpy(timeScale.data(), &nan, sizeof(float));
    const ManagerContext& context = GetManagerContext();
    std::int64_t localID = 1;
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
        if (context.m_ManagerClassIDs[slot] != -1)
        {
            Object* manager = Object::Produce(context.m_ManagerClassIDs[slot], 0, kMemBaseObject, kCreateObjectDefault);
            ASSERT_NE(nullptr, manager) << "slot " << slot;
            manager->Reset();
            // The patch is registered under the same local ID that AddObject uses next, so it has
            // to come before the increment. Offset 8 skips two floats of four bytes.
            if (slot == ManagerContext::kTimeManager)
                writer.PatchStoredBytes(localID, 8, timeScale); // fixed step, largest step, time scale
            ASSERT_TRUE(writer.AddObject(*manager, localID++)) << "slot " << slot;
            DestroySingleObject(manager);
            SetManagerPtrInContext(slot, nullptr);
        }
    const std::string mainData = PathOf("mainData");
    ASSERT_TRUE(writer.WriteToFile(mainData));

    LogMessageCapture log;
    EXPECT_EQ("", PlayerLoadSettingsAndInput(mainData));
    EXPECT_EQ("", PlayerLoadGlobalManagers(mainData));
    // The message shows that the bad value really reached the check, and the time scale of 1 below
    // shows that it was replaced.
    EXPECT_TRUE(log.Contains("Time.timeScale is out of range"));
    ASSERT_NE(nullptr, GetManagerContext().m_Managers[ManagerContext::kTimeManager]);
    EXPECT_EQ(1.0f, GetTimeManager().GetTimeScale());
}
