// Level loads through the preload manager over a data folder laid out as a
// build lays it out.

#include "PlatformDependent/Linux/TimeSinceStartup.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/MiscCore/PreloadManager.h"
#include "Runtime/Misc/Tests/PreloadFrames.h"
#include "Runtime/Misc/MiscCore/ResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/Tests/Persistent/Support/PersistentTestSupport.h"
#include "Tools/DataFolderWriter/DataFolderBuilder.h"
#include "Tools/DataFolderWriter/FixtureClasses.h"
#include "Tests/Support/HangGuard.h"
#include "Tests/Support/LogMessageCapture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>

namespace
{
// Adds to the data folder fixture what the load tests share: running preload frames until a
// condition holds, and reading which fixture assets are alive. Assets are recognised by m_Value,
// so a test needs no instance IDs.
class LevelLoadOperation : public FixtureDataFolderTest
{
protected:
    void TearDown() override
    {
        // The preload manager is released before the base tear-down, while the folder and managers
        // that a load still under way may use are in place.
        ReleasePreloadManager();
        FixtureDataFolderTest::TearDown();
    }

    template <typename Condition>
    bool FramesUntil(Condition condition)
    {
        return PreloadFramesUntil(condition);
    }

    static std::set<int> LoadedFixtureValues()
    {
        std::vector<Object*> objects;
        Object::FindObjectsOfType(kFixtureAssetClassID, &objects, false);
        std::set<int> values;
        for (Object* obj : objects)
            values.insert(static_cast<FixtureAsset*>(obj)->m_Value);
        return values;
    }
};
} // namespace

TEST_F(LevelLoadOperation, HeldActivationKeepsProgressAtNineTenthsUntilAllowed)
{
    LogMessageCapture log;
    // Index 1 is stored in the file level0, as the debug name below shows. The caller owns a
    // reference to the returned operation and gives it back with Release.
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(
        FixtureLevelFileName(1), FixtureSharedAssetsFileName(1), 1, PreloadLevelOperation::kLoadSingleLevel, false);
    EXPECT_EQ("Loading level0", operation->GetDebugName());
    EXPECT_TRUE(operation->HasIntegrateMainThread());
    // Set before this thread has run a single preload update, so the load cannot be activated
    // ahead of the hold.
    operation->SetAllowSceneActivation(false);

    // Held: the loading thread has finished its part and let go of the preloading lock.
    ASSERT_TRUE(FramesUntil([&] { return operation->GetProgress() == 0.9f && !GetPreloadManager().IsLoading(); }));
    // Reaching 0.9 once could be a passing state; ten more updates, a millisecond apart, show that
    // it is a resting one.
    for (int frame = 0; frame < 10; ++frame)
    {
        GetPreloadManager().UpdatePreloading();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(0.9f, operation->GetProgress()) << frame;
        EXPECT_FALSE(operation->IsDone()) << frame;
    }
    // Just the level's own value is checked: shared assets may be awoken during the hold, which is
    // what the IntegrationBudget test relies on.
    EXPECT_EQ(0u, LoadedFixtureValues().count(FixtureDataFolder::LevelValue(1)));

    operation->SetAllowSceneActivation(true);
    GetPreloadManager().UpdatePreloading();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(1.0f, operation->GetProgress());
    const std::set<int> values = LoadedFixtureValues();
    EXPECT_EQ(1u, values.count(FixtureDataFolder::LevelValue(1)));
    EXPECT_EQ(1u, values.count(FixtureDataFolder::SharedAssetValue(1)));
    operation->Release();
}

// A failed read must not leave the operation pending, or a caller polling IsDone would wait
// forever. It ends like a successful one, with progress 1, but with an empty list of preload IDs.
TEST_F(LevelLoadOperation, AMissingLevelFileLoadsNothingAndStillFinishes)
{
    LogMessageCapture log;
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(
        "no such level", "no such assets", -1, PreloadLevelOperation::kLoadAdditiveLevel, false);
    ASSERT_TRUE(FramesUntil([&] { return operation->IsDone(); }));
    EXPECT_EQ(1.0f, operation->GetProgress());
    EXPECT_TRUE(operation->GetPreloadInstanceIDs().empty());
    operation->Release();
}

namespace
{
// Seconds on a clock that moves only while shared assets are awoken: each
// costs what its value picks from the table.
std::atomic<double> gBudgetClock{0.0};
const double kAwakeCosts[] = {0.0005, 0.0015, 0.00025, 0.003, 0.001};
// Has to equal the largest entry above, since the allowed overshoot is computed from it.
const double kSlowestAwake = 0.003;

double ReadBudgetClock() { return gBudgetClock.load(); }

double AwakeCost(int value) { return kAwakeCosts[value % 5]; }

void ChargeAwake(FixtureAsset& asset)
{
    // A load and a store, not one atomic step: the sum is right as long as awakes run one after
    // another.
    gBudgetClock.store(gBudgetClock.load() + AwakeCost(asset.m_Value));
}

class IntegrationBudget : public LevelLoadOperation
{
protected:
    void SetUp() override
    {
        LevelLoadOperation::SetUp();
        gBudgetClock.store(1000.0);
        SetTimeSinceStartupSource(&ReadBudgetClock);
        SetFixtureAwakeHook(&ChargeAwake);
        ASSERT_TRUE(SerializedFileWriter().WriteToFile("budget.level"));
    }
    void TearDown() override
    {
        // Hook and clock come off before the base tear-down, so releasing the preload manager does
        // not run on a clock that stands still.
        SetFixtureAwakeHook(nullptr);
        SetTimeSinceStartupSource(nullptr);
        LevelLoadOperation::TearDown();
    }

    // Shared assets whose awakes cost 0.25 to 3 ms each.
    static bool WriteCostlyAssets(const std::string& path, int count)
    {
        SerializedFileWriter writer;
        // One object serves for every entry. This relies on AddObject writing out its state at the
        // call, because m_Value is changed for the next entry.
        FixtureAsset* asset = static_cast<FixtureAsset*>(Object::Produce(kFixtureAssetClassID, 0, kMemBaseObject, kCreateObjectDefault));
        bool ok = true;
        for (int i = 1; i <= count; ++i)
        {
            asset->m_Value = i;
            ok = writer.AddObject(*asset, i) && ok;
        }
        DestroySingleObject(asset);
        return writer.WriteToFile(path) && ok;
    }
};
} // namespace

// Loads 60 costly assets per priority and measures each update on the fake clock. An object may be
// begun while budget remains, so a frame can overshoot by one awake. Awoken in order with 2 ms to
// spend, values 1 and 2 bring the frame to 1.75 ms, value 3 is still begun, and the frame ends at
// 4.75 ms.
TEST_F(IntegrationBudget, AFrameNeverGoesPastItsBudgetByMoreThanTheSlowestObject)
{
    const int kAssets = 60;
    const struct
    {
        ThreadPriority priority;
        double budget;
    } cases[] = {{kLowPriority, 0.002}, {kBelowNormalPriority, 0.004}, {kNormalPriority, 0.010}, {kHighPriority, 0.050},
                 {ThreadPriority(3), 0.004}};
    PreloadManager& preload = GetPreloadManager();
    for (const auto& c : cases)
    {
        // A file of its own for each priority, so that no case finds its assets already loaded by
        // the one before.
        const std::string assets = "budget" + std::to_string(int(c.priority)) + ".assets";
        ASSERT_TRUE(WriteCostlyAssets(assets, kAssets));
        // The stored priority counts only while the thread runs: start it
        // while the preloading lock keeps it from reading. The lock is taken
        // before the operation is queued: the thread of the previous case is
        // still waiting for work and would otherwise start at once (and the
        // lock's own waiting would integrate what it read).
        preload.LockPreloading();
        PreloadLevelOperation* operation =
            PreloadLevelOperation::LoadLevel("budget.level", assets, -1, PreloadLevelOperation::kLoadAdditiveLevel, false);
        operation->SetAllowSceneActivation(false); // only the budgeted integration runs meanwhile
        preload.UpdatePreloading();
        preload.SetThreadPriority(c.priority);
        ASSERT_EQ(c.priority, preload.GetThreadPriority());
        preload.UnlockPreloading();

        const size_t awokenBefore = FixtureAwakeOrder().size();
        int busyFrames = 0;
        HangGuard guard;
        for (int frame = 0; !guard.Expired() && FixtureAwakeOrder().size() - awokenBefore < size_t(kAssets); ++frame)
        {
            const size_t before = FixtureAwakeOrder().size();
            const double start = gBudgetClock.load();
            preload.UpdatePreloading();
            const size_t awoken = FixtureAwakeOrder().size() - before;
            // Nothing was ready, so the clock did not move. Such a frame is not counted, and the
            // sleep gives the loading thread time to read.
            if (awoken == 0)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            ++busyFrames;
            const double spent = gBudgetClock.load() - start;
            const FixtureAsset* last = static_cast<FixtureAsset*>(Object::IDToPointer(FixtureAwakeOrder().back()));
            ASSERT_NE(nullptr, last);
            // The 1e-9 absorbs rounding, as small costs are added to a clock that starts at 1000.
            EXPECT_LE(spent, c.budget + kSlowestAwake + 1e-9) << c.priority;
            // No object is begun once the budget is spent. (A frame may end
            // sooner: it yields when the loading thread holds the queue.)
            EXPECT_LE(spent - AwakeCost(last->m_Value), c.budget + 1e-9) << c.priority << " frame " << frame;
        }
        EXPECT_EQ(size_t(kAssets), FixtureAwakeOrder().size() - awokenBefore) << c.priority;
        // The awakes cost 75 ms together (12 rounds of 6.25 ms), which is more than the largest
        // budget of 50 ms plus one object, so a single frame cannot take them.
        EXPECT_GT(busyFrames, 1) << c.priority;
        // Frames use their budget: each full one spends more than it. (A few
        // end sooner when the loading thread holds the queue.)
        double total = 0.0;
        for (int i = 1; i <= kAssets; ++i)
            total += AwakeCost(i);
        // With a total of 75 ms this allows 37 + 4 = 41 busy frames at 2 ms and 1 + 4 = 5 at 50
        // ms.
        EXPECT_LE(busyFrames, int(total / c.budget) + 4) << c.priority;
        EXPECT_FALSE(operation->IsDone());

        operation->SetAllowSceneActivation(true);
        ASSERT_TRUE(FramesUntil([&] { return operation->IsDone(); })) << c.priority;
        operation->Release();
    }
}

namespace
{
class ResourceLoadOperation : public LevelLoadOperation
{
protected:
    void SetUp() override
    {
        LevelLoadOperation::SetUp();
        m_Resources = static_cast<ResourceManager*>(
            Object::Produce(ClassID(ResourceManager), 0, kMemBaseObject, kCreateObjectDefault));
        GetManagerContext().m_Managers[ManagerContext::kResourceManager] = m_Resources;
    }
    void TearDown() override
    {
        // The slot is cleared before the object is destroyed, so it never holds a dangling
        // pointer.
        GetManagerContext().m_Managers[ManagerContext::kResourceManager] = nullptr;
        DestroySingleObject(m_Resources);
        LevelLoadOperation::TearDown();
    }
    static PPtr<Object> Ref(int instanceID)
    {
        PPtr<Object> ref;
        ref.SetInstanceID(instanceID);
        return ref;
    }

    ResourceManager* m_Resources = nullptr;
};
} // namespace

TEST_F(ResourceLoadOperation, TwoEntriesSharingADependencyPreloadItOnce)
{
    LogMessageCapture log;
    PersistentManager& persistent = GetPersistentManager();
    const int shared1 = persistent.GetInstanceIDFromPathAndFileID(FixtureSharedAssetsFileName(1), FixtureDataFolder::kSharedAssetID);
    const int shared2 = persistent.GetInstanceIDFromPathAndFileID(FixtureSharedAssetsFileName(2), FixtureDataFolder::kSharedAssetID);
    const int level = persistent.GetInstanceIDFromPathAndFileID(FixtureLevelFileName(1), FixtureDataFolder::kLevelObjectID);
    ResourceManager::Dependency first;
    first.m_Object = Ref(shared1);
    first.m_Dependencies = {Ref(level)};
    ResourceManager::Dependency second;
    second.m_Object = Ref(shared2);
    second.m_Dependencies = {Ref(level)};
    // Two entries share the key, and the request below is spelled "Rocks": the lookup ignores
    // case, while the debug name keeps the caller's spelling.
    m_Resources->SetTables({{"rocks", Ref(shared1)}, {"rocks", Ref(shared2)}}, {first, second});

    PreloadLevelOperation* operation = PreloadLevelOperation::LoadResource("Rocks");
    EXPECT_EQ("Loading resource asset: Rocks", operation->GetDebugName());
    EXPECT_FALSE(operation->HasIntegrateMainThread());
    // The level is a dependency of both entries but is expected once. The sort is needed because
    // the operation reports its IDs in ascending order.
    std::vector<int> expected = {shared1, shared2, level};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, operation->GetPreloadInstanceIDs());

    ASSERT_TRUE(FramesUntil([&] { return operation->IsDone(); }));
    EXPECT_EQ(1.0f, operation->GetProgress());
    for (int id : expected)
        EXPECT_NE(nullptr, Object::IDToPointer(id)) << id;
    operation->Release();
}

TEST_F(ResourceLoadOperation, APathWithoutEntriesIsDoneAtOnceAndNeverQueued)
{
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadResource("nothing/here");
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(1.0f, operation->GetProgress());
    // The one reference is the caller's, so the Release below is the last.
    EXPECT_EQ(1, operation->GetRefCount());
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
    operation->Release();
}
