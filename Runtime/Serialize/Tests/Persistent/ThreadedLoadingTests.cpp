// Loading on a second thread with integration on the main thread, and the
// class order of the awake queue.

#include "PlatformDependent/Linux/TimeSinceStartup.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/Tests/Persistent/Support/PersistentTestSupport.h"
#include "Tests/Support/LogMessageCapture.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <thread>

namespace
{
// Each test gets its own manager and an empty folder. A loading thread leaves its objects in the
// manager's queue, and an object can be found by its ID only after a main-thread call has
// integrated it, so a test can look at both states.
class ThreadedLoadingTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // The tests count on instance IDs going up in steps of 2: the first one handed out is 2,
        // and later ones are even as well.
        m_Manager.reset(new PathNamePersistentManager(0, 2));
        // The awake order outlives a single test, so entries left by an earlier one would spoil
        // the counts.
        FixtureAwakeOrder().clear();
    }
    void TearDown() override
    {
        // Objects still queued are not registered yet, and UnloadFileObjects finds only registered
        // ones, so the queue is emptied first. The unloading in turn has to come before the
        // manager that handed out the IDs is destroyed.
        m_Manager->IntegrateAllThreadedObjects();
        UnloadFileObjects();
        m_Manager.reset();
        TempFolderTest::TearDown();
    }

    // Writes one file with local IDs 1 to count, where each object's m_Value equals its local ID,
    // so a test can tell which object it got back. The name depends on count alone: a second call
    // with the same count in one test writes to the same path.
    std::string WriteAssets(int count)
    {
        SerializedFileWriter writer;
        FixtureAsset* asset = MakeFixtureAsset(0, {1, 2});
        for (int i = 1; i <= count; ++i)
        {
            asset->m_Value = i;
            // One instance is reused for every entry, so its state has to be taken during this
            // call, before the next round changes m_Value.
            writer.AddObject(*asset, i);
        }
        DestroySingleObject(asset);
        const std::string path = PathOf("assets" + std::to_string(count));
        EXPECT_TRUE(writer.WriteToFile(path));
        return path;
    }

    // The whole file on a loading thread, waited for.
    void LoadOnThread(const std::string& path)
    {
        // The result is 0 on success; a missing file gives 1. Capturing by reference is sound
        // because the join below ends the thread before path goes out of scope. Joining does not
        // integrate anything: the loaded objects are still queued on return.
        std::thread loader([&] { EXPECT_EQ(0, m_Manager->LoadFileCompletelyThreaded(path, nullptr, nullptr, -1, false, nullptr)); });
        loader.join();
    }

    std::unique_ptr<PathNamePersistentManager> m_Manager;
};
} // namespace

namespace
{
// Seconds on a clock that moves only while assets are awoken, 1 ms each.
std::atomic<double> gAwakeClock{0.0};
const double kAwakeCost = 0.001;

double ReadAwakeClock() { return gAwakeClock.load(); }
// The load and the store are two separate steps, so the sum is right only while one thread at a
// time awakes assets. The atomic is there because the loading thread may read the clock meanwhile.
void ChargeAwake(FixtureAsset&) { gAwakeClock.store(gAwakeClock.load() + kAwakeCost); }

// The injected clock and the awake cost for one scope.
struct AwakeClockScope
{
    AwakeClockScope()
    {
        gAwakeClock.store(500.0);
        SetTimeSinceStartupSource(&ReadAwakeClock);
        SetFixtureAwakeHook(&ChargeAwake);
    }
    // Hook and clock source are global settings. Left in place, they would make later tests read a
    // clock that moves only when an asset is awoken.
    ~AwakeClockScope()
    {
        SetFixtureAwakeHook(nullptr);
        SetTimeSinceStartupSource(nullptr);
    }
};
} // namespace

TEST_F(ThreadedLoadingTest, TenThousandObjectsIntegrateAFewPerFrameWithinTheBudget)
{
    const int kCount = 10000;
    const std::string path = WriteAssets(kCount);
    // Declared before the thread and destroyed after the join, so the loader never sees the clock
    // source change while it runs.
    AwakeClockScope clock;
    std::atomic<bool> done{false};
    std::thread loader([&] {
        m_Manager->LoadFileCompletelyThreaded(path, nullptr, nullptr, -1, false, nullptr);
        // This opens integration to the main thread and waits. The flag is set only after it
        // returns, so the loop below has to keep integrating until then, and the join has to come
        // after the loop.
        m_Manager->AllowIntegrationWithTimeoutAndWait();
        done.store(true);
    });
    // Two and a half awakes: the third one spends the budget, no fourth begins.
    const double kBudget = 2.5 * kAwakeCost;
    int busyFrames = 0;
    int fullFrames = 0;
    while (!done.load())
    {
        const size_t before = FixtureAwakeOrder().size();
        // With 1 ms per awake and a budget of 2.5 ms, 2 ms have passed after the second awake and
        // a third may start; after it 3 ms have passed and the call stops. The spare half awake
        // keeps rounding of the clock from changing the count.
        m_Manager->IntegrateThreadedObjects(kBudget);
        const size_t awoken = FixtureAwakeOrder().size() - before;
        // An empty call means that nothing was ready or that the loader held the queue. It does
        // not count as a busy frame, and the short sleep lets the loader go on.
        if (awoken == 0)
        {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            continue;
        }
        ++busyFrames;
        // A frame ends sooner when the loading thread holds the queue.
        EXPECT_LE(awoken, 3u) << "frame " << busyFrames;
        // Shorter frames are legal, so this counter shows that the budget itself, and not just
        // contention, ended at least one frame.
        fullFrames += awoken == 3 ? 1 : 0;
    }
    loader.join();
    EXPECT_EQ(size_t(kCount), FixtureAwakeOrder().size());
    // The size check alone would accept one object awoken twice and another left out; as many
    // distinct IDs as entries rules that out.
    EXPECT_EQ(size_t(kCount), std::set<int>(FixtureAwakeOrder().begin(), FixtureAwakeOrder().end()).size());
    // At most 3 awakes per frame means at least 3334 busy frames for 10000 objects, so the bound
    // of 3333 holds whatever the thread timing.
    EXPECT_GE(busyFrames, kCount / 3);
    EXPECT_GT(fullFrames, 0);
    FixtureAsset* last = static_cast<FixtureAsset*>(Object::IDToPointer(FixtureAwakeOrder().back()));
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(int(kDidLoadThreadedAndIntegrated), last->m_LastAwakeMode);
    EXPECT_TRUE(last->m_AwokenThreaded);
    EXPECT_TRUE(last->IsPersistent());
    EXPECT_FALSE(m_Manager->HasThreadedObjectsToIntegrate());
}

// Two conditions are kept apart here: while integration is not allowed a call does nothing, and
// once it is allowed even a spent budget lets one object through. Without that minimum a budget of
// 0 would never empty the queue.
TEST_F(ThreadedLoadingTest, BudgetOfZeroStillIntegratesOnePerCall)
{
    LoadOnThread(WriteAssets(3));
    m_Manager->IntegrateThreadedObjects(0);
    EXPECT_EQ(0u, FixtureAwakeOrder().size()) << "integration not allowed";
    m_Manager->SetIntegrationAllowedForTesting(true);
    for (size_t expected = 1; expected <= 3; ++expected)
    {
        m_Manager->IntegrateThreadedObjects(0);
        EXPECT_EQ(expected, FixtureAwakeOrder().size());
    }
    m_Manager->SetIntegrationAllowedForTesting(false);
    EXPECT_FALSE(m_Manager->HasThreadedObjectsToIntegrate());
}

// ReadObject on a queued ID finishes that object instead of loading a second copy. The awake mode
// shows it, since it is the threaded one although the call came from the main thread, and the
// awake count of 1 shows that integration ran once.
TEST_F(ThreadedLoadingTest, MainThreadReadTakesTheQueuedObject)
{
    const std::string path = WriteAssets(2);
    LoadOnThread(path);
    const int id = m_Manager->GetInstanceIDFromPathAndFileID(path, 2);
    EXPECT_EQ(nullptr, Object::IDToPointer(id)) << "not registered before integration";
    EXPECT_TRUE(m_Manager->FindInActivationQueue(id));
    EXPECT_TRUE(m_Manager->IsObjectAvailable(id));
    FixtureAsset* asset = static_cast<FixtureAsset*>(m_Manager->ReadObject(id));
    ASSERT_NE(nullptr, asset);
    EXPECT_EQ(asset, Object::IDToPointer(id));
    EXPECT_EQ(2, asset->m_Value);
    EXPECT_EQ(1, asset->m_AwakeCount);
    EXPECT_EQ(int(kDidLoadThreadedAndIntegrated), asset->m_LastAwakeMode);
    EXPECT_FALSE(m_Manager->FindInActivationQueue(id));
}

// A level's IDs are computed from a base plus twice the local ID. With 2 already handed out the
// base is 4, so local ID 1 becomes 4 + 2 = 6 and local ID 4 becomes 4 + 8 = 12. The counter then
// goes on behind the range, at 14.
TEST_F(ThreadedLoadingTest, LevelObjectsTakeTheirIDsFromThePreallocatedRange)
{
    const std::string path = WriteAssets(4);
    m_Manager->GetInstanceIDFromPathAndFileID(PathOf("other"), 1); // the counter is at 2
    const SInt32 fileIDs[] = {1, 4};
    SInt32 ids[] = {0, 0};
    std::thread loader([&] { EXPECT_EQ(0, m_Manager->LoadFileCompletelyThreaded(path, fileIDs, ids, 2, true, nullptr)); });
    loader.join();
    EXPECT_EQ(6, ids[0]);
    EXPECT_EQ(12, ids[1]);
    m_Manager->IntegrateAllThreadedObjects();
    FixtureAsset* asset = static_cast<FixtureAsset*>(Object::IDToPointer(12));
    ASSERT_NE(nullptr, asset);
    EXPECT_EQ(4, asset->m_Value);
    EXPECT_FALSE(asset->IsPersistent());
    EXPECT_FALSE(m_Manager->IsObjectAvailableDontCheckActualFile(12)) << "the range is cleared afterwards";
    // Level objects are not persistent and the range is gone, so the same path and local ID no
    // longer lead to 12 but get a new ID.
    EXPECT_EQ(14, m_Manager->GetInstanceIDFromPathAndFileID(path, 4));
}

TEST_F(ThreadedLoadingTest, LevelLocalIDsTheRangeCannotHoldAreRefused)
{
    // The asset holds the last ID handed out, where a level's local ID -1 would land.
    const std::string assets = WriteAssets(1);
    const int assetID = m_Manager->GetInstanceIDFromPathAndFileID(assets, 1);
    Object* asset = m_Manager->ReadObject(assetID);
    ASSERT_NE(nullptr, asset);
    // Taken after the asset's own read, so that its awake is not counted with the level's.
    const size_t awokenBefore = FixtureAwakeOrder().size();

    SerializedFileWriter writer;
    FixtureAsset* source = MakeFixtureAsset(0);
    // With the asset at 2 the base is 4 again. Local ID -1 would give 4 - 2 = 2, the asset's own
    // ID, and 1 << 30 would give 2^31 + 4, more than a signed 32-bit ID can hold. Local IDs 1 and
    // 2 fit, as 6 and 8.
    const SInt32 fileIDs[] = {-1, 1, 2, SInt32(1) << 30};
    for (SInt32 localID : fileIDs)
    {
        // The remainder changes only the huge ID, giving 124. For 1 and 2 the values are 101 and
        // 102, which is what the check on the loaded objects expects.
        source->m_Value = 100 + localID % 100;
        writer.AddObject(*source, localID);
    }
    DestroySingleObject(source);
    const std::string level = PathOf("level0");
    ASSERT_TRUE(writer.WriteToFile(level));

    SInt32 ids[] = {0, 0, 0, 0};
    LogMessageCapture log;
    std::thread loader([&] { EXPECT_EQ(0, m_Manager->LoadFileCompletelyThreaded(level, fileIDs, ids, 4, true, nullptr)); });
    loader.join();
    m_Manager->IntegrateAllThreadedObjects();

    EXPECT_EQ(1u, log.Count());
    EXPECT_TRUE(log.Contains("The level file '" + level + "' holds 2 local identifiers outside the range of instance IDs"));
    // A refused entry keeps its place in the output array with ID 0, so ids still lines up with
    // fileIDs.
    EXPECT_EQ(0, ids[0]);
    EXPECT_EQ(0, ids[3]);
    EXPECT_EQ(asset, Object::IDToPointer(assetID));
    std::vector<Object*> levelObjects;
    for (int i : {1, 2})
    {
        FixtureAsset* loaded = static_cast<FixtureAsset*>(Object::IDToPointer(ids[i]));
        ASSERT_NE(nullptr, loaded) << fileIDs[i];
        EXPECT_EQ(100 + fileIDs[i], loaded->m_Value);
        EXPECT_GT(ids[i], assetID);
        levelObjects.push_back(loaded);
    }
    EXPECT_EQ(awokenBefore + 2, FixtureAwakeOrder().size()) << "only the level objects in range were read";

    // Destroying the level leaves the asset registered, and the counter goes on.
    for (Object* obj : levelObjects)
        DestroySingleObject(obj);
    EXPECT_EQ(asset, Object::IDToPointer(assetID));
    // Local ID 7 is not in the file: an ID is handed out for the pair without looking there. A
    // pair not asked for before is needed, because a known one would return its old ID.
    const int next = m_Manager->GetInstanceIDFromPathAndFileID(assets, 7);
    EXPECT_GT(next, ids[2]);
    EXPECT_EQ(0, next % 2);
}

TEST_F(ThreadedLoadingTest, MissingFilesSkippedIDsAndProgress)
{
    EXPECT_EQ(1, m_Manager->LoadFileCompletelyThreaded(PathOf("missing"), nullptr, nullptr, -1, false, nullptr));
    float value = -1;
    LoadProgress empty;
    empty.progress = &value;
    // The total is left at its default here; a step then reports completion. Starting from -1
    // makes the write visible.
    empty.Step();
    EXPECT_EQ(1.0f, value);

    const std::string path = WriteAssets(3);
    const int one = m_Manager->GetInstanceIDFromPathAndFileID(path, 1);
    const int two = m_Manager->GetInstanceIDFromPathAndFileID(path, 2);
    ASSERT_NE(nullptr, m_Manager->ReadObject(one)); // already registered
    // One entry for each path through the loader: already registered and so skipped, loadable and
    // so queued, and an ID that was never handed out. All three have to step the progress for it
    // to end at 1.
    const SInt32 ids[] = {one, two, 99999};
    LoadProgress progress;
    progress.progress = &value;
    progress.total = 3;
    std::thread loader([&] { m_Manager->LoadObjectsThreaded(ids, 3, &progress); });
    loader.join();
    EXPECT_EQ(1.0f, value) << "skipped IDs advance the progress too";
    EXPECT_FALSE(m_Manager->FindInActivationQueue(one));
    EXPECT_TRUE(m_Manager->FindInActivationQueue(two));
}

TEST_F(ThreadedLoadingTest, AwakeQueueOrdersByClassThenInstanceID)
{
    // Pairs of class ID and expected queue index. Several classes may share an index, as
    // GameObject and Transform do with 4, and within a queue the instance ID decides.
    const int cases[][2] = {{ClassID(GameObject), 4}, {ClassID(Rigidbody), 2}, {ClassID(Rigidbody2D), 2},
                            {ClassID(Animator), 5},   {ClassID(DazuRavodorud), 7}, {ClassID(TerrainData), 6},
                            {ClassID(Canvas), 3},     {ClassID(Transform), 4},    {ClassID(TimeManager), 0},
                            {kFixtureAssetClassID, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], AwakeFromLoadQueue::DetermineQueueIndex(c[0])) << "class " << c[0];

    const std::string path = WriteAssets(3);
    LoadOnThread(path);
    AwakeFromLoadQueue queue;
    // Step 1 moves the objects out of the manager into the local queue, which is why the manager
    // has nothing left to integrate; step 2 awakes them from there. The queue must live until step
    // 2 is done.
    m_Manager->PrepareAllThreadedObjectsStep1(queue);
    EXPECT_EQ(3u, queue.GetQueueSize(AwakeFromLoadQueue::kAssetQueue));
    EXPECT_FALSE(m_Manager->HasThreadedObjectsToIntegrate());
    m_Manager->IntegrateAllThreadedObjectsStep2(queue);
    // The load has already given these objects their IDs, so the calls look them up and the list
    // is in ascending order.
    const std::vector<int> expected = {m_Manager->GetInstanceIDFromPathAndFileID(path, 1), m_Manager->GetInstanceIDFromPathAndFileID(path, 2),
                                       m_Manager->GetInstanceIDFromPathAndFileID(path, 3)};
    EXPECT_EQ(expected, FixtureAwakeOrder());
}

TEST_F(ThreadedLoadingTest, ManagerFreesObjectsThatWereNeverIntegrated)
{
    LoadOnThread(WriteAssets(3));
    EXPECT_TRUE(m_Manager->HasThreadedObjectsToIntegrate());
    const size_t before = Object::GetLoadedObjectCount();
    m_Manager.reset(); // the leak checker of the sanitizer builds sees the rest
    EXPECT_EQ(before, Object::GetLoadedObjectCount());
    // TearDown calls through m_Manager without a check, so the test has to leave a manager behind.
    m_Manager.reset(new PathNamePersistentManager(0, 2));
}
