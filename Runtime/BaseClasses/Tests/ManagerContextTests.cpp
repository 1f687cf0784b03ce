/*
 * Checks how manager objects reach the context's slots: read from a fake main data file, created
 * from code when the file has none, or found among the objects already in memory. The slots and
 * the object map belong to the whole process, so the fixture empties the slots before a test and
 * destroys the registered objects after it. The loading tests fill the fake file or produce
 * objects, call a loading function, then look at the returned error text, the slots or the log.
 */
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"

namespace
{
class Managers : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        // Start-up does its work only once per process, so a slot left filled by an earlier test
        // would otherwise look available here.
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            SetManagerPtrInContext(slot, nullptr);
    }
    void TearDown() override { DestroyAllObjectsForTests(); }

    // A main data file holding one object of each global manager class, less the ones left out.
    void AddGlobalManagers(std::initializer_list<int> leftOut)
    {
        // Objects are stored in slot order. With nothing left out, slot 0 gets instance ID 2, slot
        // 1 gets 4, and so on.
        for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
        {
            const int classID = GetManagerContext().m_ManagerClassIDs[slot];
            if (std::find(leftOut.begin(), leftOut.end(), classID) == leftOut.end())
                files.AddStoredObject("mainData", classID);
        }
        files.AddStoredObject("mainData", ClassID(Camera)); // not a manager: ignored
    }

    // As a fixture member it is installed before SetUp and outlives TearDown, so objects are
    // destroyed while the fake manager is still in place.
    FakePersistentManager files;
};

// Only records the calls, so a test can compare queue numbers and modes without waking anything.
struct ManagerAwakeQueue : IManagerAwakeQueue
{
    std::vector<std::pair<int, int>> awoken;
    std::vector<int> cleared;
    void PersistentManagerAwakeFromLoad(int queue, int mode) override { awoken.push_back({queue, mode}); }
    void ClearQueue(int queue) override { cleared.push_back(queue); }
};
} // namespace

TEST_F(Managers, SlotClassIDsFollowTheRegistry)
{
    const ManagerContext& context = GetManagerContext();
    EXPECT_EQ(ClassID(PlayerSettings), context.m_ManagerClassIDs[ManagerContext::kPlayerSettings]);
    EXPECT_EQ(ClassID(Physics2DSettings), context.m_ManagerClassIDs[ManagerContext::kPhysics2DSettings]);
    EXPECT_EQ(ClassID(NavMeshSettings), context.m_ManagerClassIDs[ManagerContext::kNavMeshSettings]);
    // The total is pinned too: adding or removing a slot has to be matched here.
    EXPECT_EQ(22, int(ManagerContext::kManagerCount));
}

TEST_F(Managers, SettingsAndInputStopAtTheFirstMissingManager)
{
    AddGlobalManagers({ClassID(QualitySettings)});
    // Slots 0, 1, 10, 6 and 11 are preloaded. QualitySettings is slot 11 and comes last, at index
    // 4, hence both numbers in the text.
    EXPECT_EQ("Could..... not preload global game manager #11   i=4", PlayerLoadSettingsAndInput("mainData"));
    // Managers read before the failure stay in their slots, and the error path must still release
    // the lock.
    EXPECT_NE(nullptr, GetManagerPtrFromContext(ManagerContext::kGraphicsSettings));
    EXPECT_FALSE(files.locked);
}

TEST_F(Managers, SettingsAndInputLoadTheFiveFirstManagers)
{
    AddGlobalManagers({});
    EXPECT_EQ("", PlayerLoadSettingsAndInput("mainData"));
    for (int slot : {0, 1, 10, 6, 11})
        EXPECT_TRUE(IsManagerContextAvailable(slot)) << slot;
    // The file does hold a TimeManager, but this early step leaves it for the full load.
    EXPECT_FALSE(IsManagerContextAvailable(ManagerContext::kTimeManager));
    EXPECT_TRUE(GetManagerPtrFromContext(0)->IsPersistent());
}

// Main data without a TimeManager: it is made from code, and loading succeeds.
TEST_F(Managers, MissingGlobalManagerIsCreatedFromCode)
{
    AddGlobalManagers({ClassID(TimeManager)});
    // A known counter makes the IDs predictable: the next run-time object would get -12.
    Object::SetLowestInstanceIDForTesting(-10);
    LogCapture log;
    EXPECT_EQ("", PlayerLoadGlobalManagers("mainData"));
    EXPECT_NE(std::string::npos, log.Stop().find("Loading manager failed, creating from code 5\n"));

    Object* timeManager = GetManagerPtrFromContext(ManagerContext::kTimeManager);
    ASSERT_NE(nullptr, timeManager);
    EXPECT_EQ(ClassID(TimeManager), timeManager->GetClassID());
    EXPECT_LT(timeManager->GetInstanceID(), 0) << "made at run time";
    EXPECT_STREQ("TimeManager", timeManager->GetName());
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
        EXPECT_TRUE(IsManagerContextAvailable(slot)) << slot;
    EXPECT_EQ(1, files.doneLoadingManagersCalls);
    // The fake forwards DoneLoadingManagers to Object, which moves the counter down to -10000, so
    // the next object gets -10002.
    EXPECT_EQ(-10002, Object::Produce(ClassID(EditorExtension), 0, kMemBaseObject, kCreateObjectDefault)->GetInstanceID());
}

TEST_F(Managers, DuplicateGlobalManagersFailLoading)
{
    AddGlobalManagers({});
    // The file brings one InputManager and this makes two. Unlike a missing manager, that is an
    // error, returned before DoneLoadingManagers is called.
    Object::Produce(ClassID(InputManager), 0, kMemBaseObject, kCreateObjectDefault);
    const std::string error = PlayerLoadGlobalManagers("mainData");
    EXPECT_EQ("PlayerLoadGlobalManagers:  Too many instances of InputManager\n", error);
    EXPECT_EQ(0, files.doneLoadingManagersCalls);
}

TEST_F(Managers, LevelLoadReportsDuplicatesAndCreatesTheMissing)
{
    Object* first = Object::Produce(ClassID(RenderSettings), 0, kMemBaseObject, kCreateObjectDefault);
    Object* second = Object::Produce(ClassID(RenderSettings), 0, kMemBaseObject, kCreateObjectDefault);
    ManagerAwakeQueue queue;
    LogCapture log;
    LoadManagers(queue);
    EXPECT_NE(std::string::npos, log.Stop().find("Multiple managers are loaded of type: RenderSettings"));
    ASSERT_EQ(1u, queue.awoken.size());
    EXPECT_EQ(std::make_pair(0, int(kDidLoadThreadedAndIntegrated)), queue.awoken[0]);
    EXPECT_EQ(std::vector<int>{0}, queue.cleared);

    Object* renderSettings = GetManagerPtrFromContext(ManagerContext::kRenderSettings);
    // Either duplicate may win, so the test does not depend on which one the search meets first.
    EXPECT_TRUE(renderSettings == first || renderSettings == second);
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        EXPECT_TRUE(IsManagerContextAvailable(slot)) << "slot " << slot << " is created from code";

    std::vector<int> levelManagers;
    CollectLevelGameManagers(levelManagers);
    ASSERT_EQ(5u, levelManagers.size());
    // Level managers are collected in slot order, starting at kSceneSettings.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kSceneSettings + i)->GetInstanceID(), levelManagers[size_t(i)]);

    DestroyLevelManagers();
    for (int slot = ManagerContext::kSceneSettings; slot < ManagerContext::kManagerCount; ++slot)
        EXPECT_FALSE(IsManagerContextAvailable(slot)) << slot;
    EXPECT_TRUE(IsManagerContextAvailable(ManagerContext::kTimeManager));
}

TEST_F(Managers, DestroyingAManagerClearsItsSlot)
{
    Object* tags = Object::Produce(ClassID(TagManager), 0, kMemBaseObject, kCreateObjectDefault);
    SetManagerPtrInContext(ManagerContext::kTagManager, tags);
    // Destruction itself must null the slot, or the context would hand out a dangling pointer.
    DestroySingleObject(tags);
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kTagManager));
}

TEST_F(Managers, FileClassIDsOutOfRangeAreIgnored)
{
    AddGlobalManagers({});
    // Class IDs come from file data, so values outside the class range must be dropped, just like
    // the in-range Camera that is no manager.
    files.AddStoredObject("mainData", 30000);
    files.AddStoredObject("mainData", -7);
    std::vector<std::pair<int, int>> managers;
    ExtractGlobalManagers("mainData", managers);
    EXPECT_EQ(size_t(ManagerContext::kGlobalManagerCount), managers.size());
    EXPECT_TRUE(std::is_sorted(managers.begin(), managers.end()));
}
