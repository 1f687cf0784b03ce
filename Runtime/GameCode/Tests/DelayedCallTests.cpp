#include "Runtime/GameCode/DelayedCallUtility.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Interfaces/ITimeManager.h"
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace
{
struct FakeClock : ITimeManager
{
    double time = 10.0;
    int frame = 1;
    double GetCurTime() const override { return time; }
    int GetFrameCount() const override { return frame; }
};

// What the callbacks saw, in order: the label passed as user data.
std::vector<std::string> gCalls;
std::vector<std::string> gCleanups;

void Record(Object*, void* userData) { gCalls.push_back(static_cast<const char*>(userData)); }
void RecordCleanup(void* userData) { gCleanups.push_back(static_cast<const char*>(userData)); }

class DelayedCalls : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        SetITimeManager(&clock);
        manager = static_cast<DelayedCallManager*>(
            Object::Produce(ClassID(DelayedCallManager), 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, manager);
        target = Object::Produce(ClassID(Material), 0, kMemBaseObject, kCreateObjectDefault);
        gCalls.clear();
        gCleanups.clear();
    }
    void TearDown() override
    {
        DestroyAllObjectsForTests();
        SetITimeManager(nullptr);
    }

    static void* Label(const char* text) { return const_cast<char*>(text); }

    FakeClock clock;
    DelayedCallManager* manager = nullptr;
    Object* target = nullptr;
};
} // namespace

TEST_F(DelayedCalls, EqualTimesRunInSchedulingOrderAndZeroDelaySortsFirst)
{
    CallDelayed(&Record, target, 1.0f, Label("b"));
    CallDelayed(&Record, target, 1.0f, Label("c"));
    CallDelayed(&Record, target, 0.0f, Label("a")); // due a second in the past
    clock.time += 1.0;
    manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), gCalls);
    EXPECT_EQ(0u, manager->GetEntryCount());
}

TEST_F(DelayedCalls, EntriesRunOnlyInPassesSharingAModeBit)
{
    struct Case { int mode; std::vector<int> passesThatRunIt; };
    const Case cases[] = {
        {kRunStartupFrame, {kRunStartupFrame}},
        {kRunFixedFrameRate, {kRunFixedFrameRate}},
        {kRunDynamicFrameRate, {kRunDynamicFrameRate}},
        {kEndOfFrame, {kEndOfFrame}},
        {kRunFixedFrameRate | kRunDynamicFrameRate, {kRunFixedFrameRate, kRunDynamicFrameRate}},
        {kAfterLoadingCompleted, {}},
    };
    const int passes[] = {kRunStartupFrame, kRunFixedFrameRate, kRunDynamicFrameRate, kEndOfFrame};
    for (const Case& c : cases)
    {
        for (int pass : passes)
        {
            gCalls.clear();
            manager->ClearAll();
            CallDelayed(&Record, target, -1.0f, Label("x"), 0.0f, nullptr, c.mode);
            manager->Update(pass);
            const bool expected = std::find(c.passesThatRunIt.begin(), c.passesThatRunIt.end(), pass) != c.passesThatRunIt.end();
            EXPECT_EQ(expected ? 1u : 0u, gCalls.size()) << "mode " << c.mode << " pass " << pass;
        }
    }
}

namespace
{
void ScheduleFromInside(Object* object, void*)
{
    gCalls.push_back("outer");
    CallDelayed(&Record, object, 0.0f, const_cast<char*>("inner"));
}
} // namespace

TEST_F(DelayedCalls, ACallScheduledByACallbackWaitsForTheNextUpdate)
{
    CallDelayed(&ScheduleFromInside, target, -1.0f);
    manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ((std::vector<std::string>{"outer"}), gCalls);
    manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ((std::vector<std::string>{"outer", "inner"}), gCalls);
}

TEST_F(DelayedCalls, NextFrameCallRunsAtTheFirstMatchingPassOfTheNextFrame)
{
    manager->Update(kRunDynamicFrameRate); // frame N, after Update
    CallDelayed(&Record, target, 0.0f, Label("coroutine"), 0.0f, nullptr, kRunDynamicFrameRate | kWaitForNextFrame);
    manager->Update(kRunDynamicFrameRate); // frame N, after LateUpdate
    EXPECT_TRUE(gCalls.empty());
    ++clock.frame;
    clock.time += 0.02;
    manager->Update(kRunStartupFrame);
    EXPECT_TRUE(gCalls.empty());
    manager->Update(kRunDynamicFrameRate); // frame N + 1, after Update
    EXPECT_EQ((std::vector<std::string>{"coroutine"}), gCalls);
}

TEST_F(DelayedCalls, RepeatingCallCatchesUpAfterAHitch)
{
    CallDelayed(&Record, target, 0.5f, Label("tick"), 0.5f);
    clock.time += 0.5;
    manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(1u, gCalls.size());
    // A one-second hitch: the copy at +1.0 is still due and lands after the
    // cursor, which stands on the call due between the two ticks.
    CallDelayed(&Record, target, 0.75f, Label("between"));
    clock.time += 1.0;
    manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ((std::vector<std::string>{"tick", "tick", "between", "tick"}), gCalls);
    EXPECT_EQ(1u, manager->GetEntryCount());
}

TEST_F(DelayedCalls, NegativeRateWithNextFrameBitRunsOncePerFrame)
{
    CallDelayed(&Record, target, 0.0f, Label("poll"), -1.0f, nullptr, kRunDynamicFrameRate | kWaitForNextFrame);
    for (int frame = 0; frame < 3; ++frame)
    {
        ++clock.frame;
        manager->Update(kRunDynamicFrameRate);
        manager->Update(kRunDynamicFrameRate);
    }
    EXPECT_EQ(3u, gCalls.size());
    manager->CancelCallDelayed(target, &Record, nullptr, nullptr);
    EXPECT_EQ(0u, manager->GetEntryCount());
}

namespace
{
Object* gCancelTarget = nullptr;
void CancelTheNext(Object*, void*)
{
    gCalls.push_back("canceller");
    GetDelayedCallManager().CancelAllCallDelayed(gCancelTarget);
}
} // namespace

TEST_F(DelayedCalls, CancellingTheNextEntryFromACallbackKeepsTheWalkValid)
{
    Object* other = Object::Produce(ClassID(Material), 0, kMemBaseObject, kCreateObjectDefault);
    gCancelTarget = other;
    CallDelayed(&CancelTheNext, target, -2.0f);
    CallDelayed(&Record, other, -1.5f, Label("cancelled"), 0.0f, &RecordCleanup);
    CallDelayed(&Record, target, -1.0f, Label("last"));
    manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ((std::vector<std::string>{"canceller", "last"}), gCalls);
    EXPECT_EQ((std::vector<std::string>{"cancelled"}), gCleanups);
}

TEST_F(DelayedCalls, CallsOfADestroyedObjectAreDroppedWithTheirCleanup)
{
    Object* doomed = Object::Produce(ClassID(Material), 0, kMemBaseObject, kCreateObjectDefault);
    CallDelayed(&Record, doomed, 1.0f, Label("never"), 0.0f, &RecordCleanup);
    CallDelayed(&Record, PPtr<Object>(), -1.0f, Label("no object"), 0.0f, &RecordCleanup);
    DestroySingleObject(doomed);
    clock.time += 2.0;
    manager->Update(kRunDynamicFrameRate);
    manager->Update(kRunDynamicFrameRate);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ((std::vector<std::string>{"no object", "never"}), gCleanups);
}

TEST_F(DelayedCalls, CancelAndQueryMatchObjectCallbackAndUserData)
{
    auto sameText = [](void* entryData, void* wanted) {
        return std::string(static_cast<const char*>(entryData)) == static_cast<const char*>(wanted);
    };
    bool (*match)(void*, void*) = sameText;
    CallDelayed(&Record, target, 1.0f, Label("a"), 0.0f, &RecordCleanup);
    CallDelayed(&Record, target, 1.0f, Label("b"), 0.0f, &RecordCleanup);
    CallDelayed(&CancelTheNext, target, 1.0f, Label("c"));
    EXPECT_TRUE(manager->HasDelayedCall(target, &Record, match, Label("b")));
    manager->CancelCallDelayed(target, &Record, match, Label("b"));
    EXPECT_FALSE(manager->HasDelayedCall(target, &Record, match, Label("b")));
    EXPECT_TRUE(manager->HasDelayedCall(target, &Record, nullptr, nullptr));
    EXPECT_EQ((std::vector<std::string>{"b"}), gCleanups);
    manager->CancelCallDelayed2(target, &Record, &CancelTheNext);
    EXPECT_EQ(0u, manager->GetEntryCount());
    CallDelayed(&Record, target, 1.0f, Label("d"), 0.0f, &RecordCleanup);
    manager->ClearAll();
    EXPECT_EQ((std::vector<std::string>{"b", "a", "d"}), gCleanups);
}

// Rates below half a float step of the time: float due times stop moving and
// two such entries would overtake each other for ever inside one Update.
TEST_F(DelayedCalls, TinyRepeatRatesAdvanceInDoublePrecision)
{
    clock.time = 1000.0; // a float step here is about 6e-5
    CallDelayed(&Record, target, 0.5f, Label("x"), 2e-5f);
    CallDelayed(&Record, target, 0.5f, Label("y"), 2e-5f);
    clock.time += 0.5 + 1.1e-4;
    manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(12u, gCalls.size()) << "each runs at +0, +2e-5, ... +1e-4";
    EXPECT_EQ(2u, manager->GetEntryCount());
}

TEST_F(DelayedCalls, ANaNDelayIsDueAtOnceAndHoldsNothingBack)
{
    CallDelayed(&Record, target, std::numeric_limits<float>::quiet_NaN(), Label("nan"));
    CallDelayed(&Record, target, 0.5f, Label("later"));
    clock.time += 1.0;
    manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ((std::vector<std::string>{"nan", "later"}), gCalls);
}

TEST_F(DelayedCalls, RepeatsThatCannotMoveTheirTimeAreBoundedPerUpdate)
{
    clock.time = 1000.0;
    CallDelayed(&Record, target, -1.0f, Label("x"), 1e-30f);
    CallDelayed(&Record, target, -1.0f, Label("y"), 1e-30f);
    manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(2u * DelayedCallManager::kMaxRunsOfOneEntryPerUpdate, gCalls.size());
    gCalls.clear();
    manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(2u * DelayedCallManager::kMaxRunsOfOneEntryPerUpdate, gCalls.size()) << "the next Update runs them again";
}
