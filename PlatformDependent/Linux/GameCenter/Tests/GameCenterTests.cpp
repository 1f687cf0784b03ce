/*
 * Tests the notification queue and the answers of the game-service classes, with a recording
 * bridge in place of a script runtime. The fixture installs the recorder and empties the queue
 * around each test, because the bridge pointer and the queue outlive a single test. A test makes
 * requests and reads what was recorded at once, or steps ExecuteGameCenterCallbacks as the player
 * loop would, one call standing for one frame.
 */
#include "PlatformDependent/Linux/GameCenter/GameCenterCallbacks.h"
#include "PlatformDependent/Linux/GameCenter/GcAchievements.h"
#include "PlatformDependent/Linux/GameCenter/GcLocalUser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace GameCenter;

namespace
{
// Records every call as "Method" or "Method(value)" or "Method[Type×count]".
class RecordingScripting : public GameCenterScripting
{
public:
    void CallStaticMethod(const char* method, int value) override
    {
        // The sentinel is recorded as the bare name, so a call without an argument and a call with
        // 0 compare as different: "Second" against "Second(0)".
        calls.push_back(value == kNoArgument ? std::string(method)
                                             : std::string(method) + "(" + std::to_string(value) + ")");
        // Runs after the call is recorded, so whatever the hook sets off lands behind its cause in
        // the list.
        if (onCall)
            onCall(method);
    }
    void CallStaticMethodWithArray(const char* method, const char* type, int count) override
    {
        calls.push_back(std::string(method) + "[" + type + "x" + std::to_string(count) + "]");
    }
    ScriptingObjectPtr CreateBlankUserImage() override
    {
        // A made-up handle, only compared and never dereferenced. Counting up before the cast
        // makes the first one 1, so no image is null and no two are equal.
        return reinterpret_cast<ScriptingObjectPtr>(uintptr_t(++images));
    }

    std::vector<std::string> calls;
    // Stands for script code that reacts to a notification; it runs inside the delivery, before
    // ExecuteGameCenterCallbacks returns.
    std::function<void(const char*)> onCall;
    int images = 0;
};

class GameService : public testing::Test
{
protected:
    void SetUp() override
    {
        ClearGameCenterCallbacks();
        SetGameCenterScripting(&scripting);
    }
    void TearDown() override
    {
        // The bridge is not owned and the recorder dies with the fixture, so the pointer must go
        // before the next test could call through it.
        SetGameCenterScripting(nullptr);
        ClearGameCenterCallbacks();
    }
    // Frames until the queue is empty; one notification each.
    std::vector<std::string> DrainFrames()
    {
        std::vector<std::string> delivered;
        while (GetQueuedGameCenterCallbackCount() > 0)
        {
            // Comparing sizes before and after shows a frame that delivers nothing or two at once,
            // which the final list alone would not reveal. It needs the recorder installed, as a
            // dropped call adds no entry.
            const size_t before = scripting.calls.size();
            ExecuteGameCenterCallbacks();
            EXPECT_EQ(before + 1, scripting.calls.size()) << "one notification per frame";
            delivered.push_back(scripting.calls.back());
        }
        return delivered;
    }

    RecordingScripting scripting;
};

TEST_F(GameService, QueuedNotificationsArriveOnePerFrameInOrder)
{
    TriggerCallbackOnMainThread("First");
    TriggerCallbackOnMainThread("Second", 0);
    TriggerCallbackOnMainThread("Third", 7);
    // Queueing alone must not reach the script, even from the main thread.
    EXPECT_TRUE(scripting.calls.empty());
    EXPECT_EQ(std::vector<std::string>({"First", "Second(0)", "Third(7)"}), DrainFrames());
    ExecuteGameCenterCallbacks(); // an empty queue delivers nothing
    EXPECT_EQ(3u, scripting.calls.size());
}

TEST_F(GameService, ACallbackThatQueuesAgainIsDeliveredNextFrame)
{
    scripting.onCall = [](const char* method) {
        if (std::string(method) == "Outer")
            TriggerCallbackOnMainThread("Inner", 1);
    };
    TriggerCallbackOnMainThread("Outer");
    // The hook queues "Inner" while "Outer" is being delivered. It has to wait for the second
    // call, otherwise a callback that keeps queueing could hold one frame forever.
    ExecuteGameCenterCallbacks();
    EXPECT_EQ(std::vector<std::string>({"Outer"}), scripting.calls);
    ExecuteGameCenterCallbacks();
    EXPECT_EQ(std::vector<std::string>({"Outer", "Inner(1)"}), scripting.calls);
}

// A callback may clear the queue (a script that starts afresh): what it
// queues afterwards is kept, and nothing is taken off an empty queue.
TEST_F(GameService, ACallbackThatClearsTheQueueKeepsWhatItQueuesAfter)
{
    scripting.onCall = [](const char* method) {
        if (std::string(method) != "Clearing")
            return;
        ClearGameCenterCallbacks();
        TriggerCallbackOnMainThread("After", 2);
    };
    TriggerCallbackOnMainThread("Clearing");
    TriggerCallbackOnMainThread("Dropped");
    ExecuteGameCenterCallbacks();
    // "Dropped" was cleared and "After" is the one entry left. If delivery took the front entry
    // off after the callback had run, it would remove "After" here and the count would be 0.
    EXPECT_EQ(1, GetQueuedGameCenterCallbackCount());
    ExecuteGameCenterCallbacks();
    EXPECT_EQ(std::vector<std::string>({"Clearing", "After(2)"}), scripting.calls);
    EXPECT_EQ(0, GetQueuedGameCenterCallbackCount());
}

TEST_F(GameService, NotificationsFromOtherThreadsAreNeitherLostNorDoubled)
{
    // 4 threads of 200 give 800 notifications, with values from 0 to 799 that do not repeat.
    const int kThreads = 4, kEach = 200;
    std::atomic<bool> go(false);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop changes it while the threads run. Each
    // thread spins on the flag, so that they start queueing together and contend for the queue.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t]() {
            while (!go.load()) {}
            for (int i = 0; i < kEach; ++i)
                TriggerCallbackOnMainThread("FromThread", t * kEach + i);
        });
    go.store(true);
    int delivered = 0;
    // Delivers while the threads are still queueing. A frame that finds the queue empty adds 0 and
    // the loop tries again; a lost notification would keep it from ending.
    while (delivered < kThreads * kEach)
    {
        const size_t before = scripting.calls.size();
        ExecuteGameCenterCallbacks();
        delivered += int(scripting.calls.size() - before);
    }
    for (std::thread& thread : threads)
        thread.join();
    // Checked after the join, when nothing more can be queued: a doubled notification would be
    // left over once 800 had been delivered.
    EXPECT_EQ(0, GetQueuedGameCenterCallbackCount());
    EXPECT_EQ(size_t(kThreads * kEach), scripting.calls.size());
}

TEST_F(GameService, TheLocalUserIsNotSupported)
{
    // The one instance lives for the whole process, so other tests see the same object.
    GcLocalUser& user = GcLocalUser::GetInstance();
    EXPECT_FALSE(InitGCClasses());
    EXPECT_FALSE(user.GetSupported());
    EXPECT_FALSE(user.GetAuthenticated());
    EXPECT_EQ("", user.GetUserName());
    EXPECT_EQ("", user.GetUserID());
    EXPECT_FALSE(user.GetIsUnderage());
    // A fresh blank image on every call.
    ScriptingObjectPtr first = user.GetUserImage();
    EXPECT_NE(nullptr, first);
    // The first call gave handle 1 and this one gives 2; a cached image would return the first
    // again and leave the count at 1.
    EXPECT_NE(first, user.GetUserImage());
    EXPECT_EQ(2, scripting.images);
}

// Every request answers the way a failed one does: at once where the service
// would call the script directly, queued where it would queue.
TEST_F(GameService, EveryRequestAnswersNotSupported)
{
    GcLeaderboard leaderboard;
    leaderboard.Create(std::vector<std::string>{"p1"});
    // Each request lists what it calls before returning and what it leaves in the queue. Both
    // lists are compared, so an answer that moves from one way to the other fails, as does an
    // extra one.
    struct Case
    {
        const char* name;
        std::function<void()> request;
        std::vector<std::string> atOnce;
        std::vector<std::string> queued;
    } cases[] = {
        {"authenticate", [] { GcLocalUser::GetInstance().Authenticate(); }, {"AuthenticateCallbackWrapper(0)"}, {}},
        {"friends", [] { GcLocalUser::GetInstance().LoadFriends(); }, {"FriendsCallbackWrapper(0)"}, {}},
        {"users", [] { GcLocalUser::GetInstance().LoadUsers({"a", "b"}); }, {}, {"TriggerUsersCallbackWrapper(0)"}},
        {"no users", [] { GcLocalUser::GetInstance().LoadUsers({}); }, {}, {"TriggerUsersCallbackWrapper(0)"}},
        {"descriptions", [] { GcAchievementDescription::LoadAchievementDescriptions(); }, {},
         {"ClearAchievementDescriptions(0)", "TriggerAchievementDescriptionCallback"}},
        {"achievements", [] { GcAchievement::LoadAchievements(); }, {"AchievementCallbackWrapper[GcAchievementDatax0]"}, {}},
        {"progress", [] { GcAchievement::ReportProgress("a", 50.0); }, {}, {"ProgressCallbackWrapper(0)"}},
        {"reset", [] { GcAchievement::ResetAllAchievements(); }, {}, {"TriggerResetAchievementCallback(0)"}},
        {"report score", [] { GcScore::ReportScore(int64_t(1) << 40, "board"); }, {}, {"ScoreCallbackWrapper(0)"}},
        {"load scores", [] { GcScore::LoadScores("board"); }, {"ScoreLoaderCallbackWrapper[GcScoreDatax0]"}, {}},
        {"leaderboard", [&] { leaderboard.LoadScores("board", 1, 10, 0, 2); }, {}, {"LeaderboardCallbackWrapper(0)"}},
        {"views", [] { GcAchievementDescription::ShowAchievementsUI(); GcLeaderboard::ShowLeaderboardUI(); GcLeaderboard::ShowLeaderboardUI("b", 1); }, {}, {}},
    };
    for (const Case& c : cases)
    {
        // The recorder still holds what the previous case drained.
        scripting.calls.clear();
        c.request();
        EXPECT_EQ(c.atOnce, scripting.calls) << c.name;
        scripting.calls.clear();
        EXPECT_EQ(c.queued, DrainFrames()) << c.name;
    }
    EXPECT_FALSE(leaderboard.Loading());
}

TEST_F(GameService, WithoutAScriptRuntimeCallsAreDropped)
{
    SetGameCenterScripting(nullptr);
    GcLocalUser::GetInstance().Authenticate();
    EXPECT_EQ(nullptr, GcLocalUser::GetInstance().GetUserImage());
    TriggerCallbackOnMainThread("Nobody", 1);
    ExecuteGameCenterCallbacks();
    // The notification is taken off the queue although nobody receives it, so a bridge installed
    // later does not get old ones.
    EXPECT_EQ(0, GetQueuedGameCenterCallbackCount());
    EXPECT_TRUE(scripting.calls.empty());
}
} // namespace
