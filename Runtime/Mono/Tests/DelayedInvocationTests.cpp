// Invoke, InvokeRepeating, CancelInvoke and IsInvoking of scripts, on the
// delayed-call manager and the clock of 1/64 s.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/DelayedCallUtility.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/Tests/CoroutineTestFixture.h"

// Schedules delayed calls from a test script, runs frames by hand and compares what the script
// recorded: the calls that came due and its own answers to whether something is pending. Some
// tests change the component in between, since a disabled or inactive one must still get its calls
// and a destroyed one must not. Entry counts of the manager show whether something was left
// behind.
typedef std::vector<std::string> Calls;

// Reuses the coroutine fixture under a name of its own, which becomes the suite name of these
// tests.
typedef CoroutineTest DelayedInvocationTest;

TEST_F(DelayedInvocationTest, CancelByNameLeavesTheOtherNames)
{
    DazuRavodorud& behaviour = AddScript(NewObject("Invoker"), "Invoker");
    Frames(1);
    RestartFrameCount();
    behaviour.CallMethodInactive("ScheduleBoth");
    behaviour.CallMethodInactive("CancelPing");
    behaviour.CallMethodInactive("RecordIsInvoking");
    Frames(20);
    behaviour.CallMethodInactive("RecordIsInvoking");
    // Pong comes after 16 frames, 16/64 = 0.25 s. In the first record the cancelled Ping is
    // already gone while Pong keeps the overall answer true; by frame 20 neither is pending.
    EXPECT_EQ((Calls{"IsInvoking True Ping False Pong True@0", "Pong@16", "IsInvoking False Ping False Pong False@20"}),
              TimelineOf(behaviour));

    ScriptCalls().clear();
    behaviour.CallMethodInactive("ScheduleBoth");
    behaviour.CallMethodInactive("CancelAll");
    behaviour.CallMethodInactive("RecordIsInvoking");
    Frames(20);
    EXPECT_EQ((Calls{"IsInvoking False Ping False Pong False"}), ScriptCallsOf(behaviour));
}

TEST_F(DelayedInvocationTest, ADueInvocationWaitsForTheNextPassAndSkipsWhatItCannotCall)
{
    DazuRavodorud& behaviour = AddScript(NewObject("Invoker"), "Invoker");
    Frames(1);
    behaviour.CallMethodInactive("InvokeNow");
    // A call due at once must not run inside the Invoke that schedules it, so the script gets to
    // finish its own method first.
    EXPECT_EQ((Calls{"scheduled"}), ScriptCallsOf(behaviour));
    Frames(1);
    EXPECT_EQ((Calls{"scheduled", "Ping"}), ScriptCallsOf(behaviour));

    // A misspelt name and a method with parameters are not called, silently.
    ScriptCalls().clear();
    behaviour.CallMethodInactive("InvokeMisspeltAndWithArgument");
    Frames(1);
    EXPECT_EQ((Calls{"Pong"}), ScriptCallsOf(behaviour));
}

TEST_F(DelayedInvocationTest, ANaNDelayCountsAsNone)
{
    DazuRavodorud& behaviour = AddScript(NewObject("Invoker"), "Invoker");
    Frames(1);
    behaviour.CallMethodInactive("InvokeNaNThenNow");
    Frames(1);
    // Pong was scheduled behind the NaN entry, so its arrival shows that NaN does not block the
    // queue.
    EXPECT_EQ((Calls{"Ping", "Pong"}), ScriptCallsOf(behaviour));
}

TEST_F(DelayedInvocationTest, RepeatRatesAtOrBelowTheMinimumRaiseAndScheduleNothing)
{
    struct Case
    {
        const char* method;
        const char* result;
    };
    // NaN belongs with the refused rates: it compares false with any number, so a plain test for
    // "too small" would let it through.
    const Case cases[] = {
        {"RepeatTooFast", "raised Invoke repeat rate has to be larger than 0.00001F)"},
        {"RepeatNegative", "raised Invoke repeat rate has to be larger than 0.00001F)"},
        {"RepeatNaN", "raised Invoke repeat rate has to be larger than 0.00001F)"},
        {"RepeatFast", "accepted"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method);
        DazuRavodorud& behaviour = AddScript(NewObject(c.method), "Invoker");
        Frames(1);
        behaviour.CallMethodInactive(c.method);
        behaviour.CallMethodInactive("RecordIsInvoking");
        const bool accepted = std::string(c.result) == "accepted";
        ASSERT_EQ(2u, ScriptCallsOf(behaviour).size());
        EXPECT_EQ(c.result, ScriptCallsOf(behaviour)[0]);
        EXPECT_EQ(accepted ? "IsInvoking True Ping False Pong False" : "IsInvoking False Ping False Pong False",
                  ScriptCallsOf(behaviour)[1]);
        ScriptCalls().clear();
        Frames(1);
        const size_t runs = ScriptCallsOf(behaviour).size();
        if (accepted)
        {
            EXPECT_GE(runs, 1u);
            // The manager caps the runs of one entry per update, so a fast repeat cannot hold up a
            // frame for good.
            EXPECT_LE(runs, 4u * DelayedCallManager::kMaxRunsOfOneEntryPerUpdate) << "bounded in every pass";
        }
        else
        {
            EXPECT_EQ(0u, runs);
        }
        // An accepted repeat would otherwise go on running during the frames of later cases.
        behaviour.CallMethodInactive("CancelAll");
    }
}

TEST_F(DelayedInvocationTest, DisabledOrInactiveBehavioursStillRunTheirInvocations)
{
    Tovix::GameObject& inactiveGO = NewObject("Inactive");
    DazuRavodorud& disabled = AddScript(NewObject("Disabled"), "Invoker");
    DazuRavodorud& inactive = AddScript(inactiveGO, "Invoker");
    Frames(1);
    disabled.CallMethodInactive("ScheduleBoth");
    inactive.CallMethodInactive("ScheduleBoth");
    disabled.SetEnabled(false);
    inactiveGO.SetSelfActive(false);
    Frames(20);
    EXPECT_EQ((Calls{"Ping", "Pong"}), ScriptCallsOf(disabled));
    EXPECT_EQ((Calls{"Ping", "Pong"}), ScriptCallsOf(inactive));
}

TEST_F(DelayedInvocationTest, DestroyingTheBehaviourDropsItsInvocations)
{
    const size_t entriesBefore = GetDelayedCallManager().GetEntryCount();
    Tovix::GameObject& go = NewObject("Doomed");
    DazuRavodorud& behaviour = AddScript(go, "Invoker");
    const int id = behaviour.GetInstanceID();
    Frames(1);
    behaviour.CallMethodInactive("PingInAQuarterPongRepeating");
    // The repeating call takes one entry, just as the single call does, hence two.
    EXPECT_EQ(entriesBefore + 2, GetDelayedCallManager().GetEntryCount());
    DestroyObjectHighLevel(&go);
    // Forty frames are 0.625 s, well past the quarter second, so a surviving Ping would have
    // shown.
    Frames(40);
    EXPECT_TRUE(ScriptCallsOf(id).empty());
    EXPECT_EQ(entriesBefore, GetDelayedCallManager().GetEntryCount());
}
