// Coroutines of script components: every kind of yield, waits on other
// coroutines and on operations, stopping, and the native objects' lifetime
// against the managed finaliser. Frames run on a clock of 1/64 s, exact in
// binary, so "half a second later" is exactly 32 frames later.

#include <map>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/DelayedCallUtility.h"
#include "Runtime/Misc/MiscCore/AsyncOperation.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/CoroutineTestFixture.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Tests/Support/LogMessageCapture.h"

#include <cstring>

// Runs test scripts through simulated frames and compares the calls they record, with or without
// frame numbers, against exact lists. A test adds a script, lets frames start its coroutines, then
// stops, resumes or destroys something and reads the record again. Where lifetime matters it also
// compares the live native coroutine count, the delayed-call entry count or an operation's
// reference count with a known value. Finalisers merely queue native coroutines for release, so a
// count that depends on them needs a collection and then a frame.
typedef std::vector<std::string> Calls;

namespace
{
int LiveNativeCoroutines()
{
    return Coroutine::GetLiveCount();
}

// The collector scans native stacks conservatively: an uninitialised slot of
// a frame it runs under may still hold a pointer an earlier, deeper call left
// there, and keep a dead coroutine alive. Zeroing the stack below the caller
// first makes a collection's count depend on the test, not on stack layout.
__attribute__((noinline)) void ScrubStack()
{
    // Volatile makes each store a visible effect, so the zeroing loop is not dropped although
    // nothing reads the array. The function must also stay out of line, so that its frame lies
    // below the caller's and is gone before the collector runs.
    volatile char scratch[64 * 1024];
    for (size_t i = 0; i < sizeof(scratch); ++i)
        scratch[i] = 0;
}

void CallCollector(const char* method)
{
    // Has to come right before the invocation: other calls in between could leave fresh pointers
    // on the stack.
    ScrubStack();
    ScriptingInvocation invocation(GetTestScriptClass("Collector"), method);
    invocation.Invoke();
}
} // namespace

TEST_F(CoroutineTest, EachYieldResumesAtItsPlaceInTime)
{
    struct Case
    {
        const char* script;
        Calls timeline;
    };
    // Half a second is 32 frames of 1/64 s, so a wait begun in frame 1 ends in frame 33, while a
    // wait of zero still costs one frame and ends in frame 2.
    const Case cases[] = {
        {"YieldNull", {"before@1", "after@2"}},
        {"YieldHalfSecond", {"before@1", "after@33"}},
        {"YieldZeroSeconds", {"before@1", "after@2"}},
        // A NaN wait counts as none; it must not stop the delayed calls behind it.
        {"YieldNaNSeconds", {"before@1", "after@2"}},
        {"YieldNumber", {"before@1", "after@2"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        DazuRavodorud& behaviour = AddScript(NewObject(c.script), c.script);
        // Without this the second case would start at frame 41, since the first has already run
        // 40. Earlier scripts live on until the test ends, but TimelineOf picks out one
        // behaviour's calls.
        RestartFrameCount();
        Frames(40);
        EXPECT_EQ(c.timeline, TimelineOf(behaviour));
    }
}

TEST_F(CoroutineTest, ANaNWaitDoesNotHoldBackLaterResumes)
{
    DazuRavodorud& nan = AddScript(NewObject("NaN"), "YieldNaNSeconds");
    DazuRavodorud& later = AddScript(NewObject("Later"), "YieldNull");
    Frames(3);
    EXPECT_EQ((Calls{"before@1", "after@2"}), TimelineOf(nan));
    EXPECT_EQ((Calls{"before@1", "after@2"}), TimelineOf(later));
}

TEST_F(CoroutineTest, EndOfFrameResumesInTheSameFrameAfterLateUpdate)
{
    DazuRavodorud& behaviour = AddScript(NewObject("EndOfFrame"), "YieldEndOfFrame");
    Frames(2);
    // LateUpdate@1 sits between the two halves, which tells this resume from a null yield: that
    // one would give after@2.
    EXPECT_EQ((Calls{"before@1", "LateUpdate@1", "after@1", "LateUpdate@2"}), TimelineOf(behaviour));
}

TEST_F(CoroutineTest, FixedUpdateYieldResumesRightAfterTheNextFixedStep)
{
    DazuRavodorud& behaviour = AddScript(NewObject("Fixed"), "YieldFixedUpdate");
    // Ten frames cover 10/64 = 0.156 s, more than seven fixed steps of 0.02 s, so a step is sure
    // to fall within them.
    Frames(10);
    const Calls calls = ScriptCallsOf(behaviour);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ("before", calls[0]);
    EXPECT_EQ("FixedUpdate", calls[1]);
    EXPECT_EQ("after", calls[2]);
    // Frames of 1/64 s against fixed steps of 1/50 s: some frames have none,
    // and the resume waits for the first step wherever it falls.
    const Calls timeline = TimelineOf(behaviour);
    // Compares the parts from the @ on, such as @2 with @2: the frame may vary as long as the step
    // and the resume share it.
    EXPECT_EQ(timeline[1].substr(timeline[1].find('@')), timeline[2].substr(timeline[2].find('@')));
}

TEST_F(CoroutineTest, WaitingForAnotherCoroutine)
{
    struct Case
    {
        const char* script;
        Calls timeline;
        bool logsSecondWaiter;
    };
    const Case cases[] = {
        {"WaitsForAnother", {"inner end@3", "outer resumed@3"}, false},
        // Yielding a finished coroutine goes on in the same step, however often.
        {"YieldsFinished", {"waiting@3", "continued@3"}, false},
        // Only one coroutine may wait for another: the second is never resumed.
        {"TwoWaiters", {"inner end@3", "first resumed@3"}, true},
        // A stopped waiter is freed; the awaited one ends and resumes nobody.
        {"StopsAWaiter", {"inner end@3"}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        LogMessageCapture log;
        DazuRavodorud& behaviour = AddScript(NewObject(c.script), c.script);
        RestartFrameCount();
        Frames(6);
        EXPECT_EQ(c.timeline, TimelineOf(behaviour));
        EXPECT_EQ(c.logsSecondWaiter, log.Contains("Another coroutine is already waiting for this coroutine!\n"
                                                   "Currently only one coroutine can wait for another coroutine!"));
    }
}

TEST_F(CoroutineTest, EachStopEndsOnlyItsCoroutines)
{
    struct Case
    {
        const char* stopper;
        // In alphabetical order, because it is compared with the keys of a std::map, which come
        // out sorted.
        std::vector<std::string> stillTicking;
    };
    const Case cases[] = {
        {"StopByName", {"enumerator", "handle"}},
        {"StopByEnumerator", {"handle", "named"}},
        {"StopByHandle", {"enumerator", "named"}},
        {"StopAll", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stopper);
        DazuRavodorud& behaviour = AddScript(NewObject(c.stopper), "Ticker");
        Frames(2);
        ScriptCalls().clear();
        behaviour.CallMethodInactive(c.stopper);
        Frames(2);
        std::map<std::string, int> ticks;
        for (const std::string& call : ScriptCallsOf(behaviour))
            ++ticks[call];
        std::vector<std::string> ticking;
        for (const auto& entry : ticks)
        {
            ticking.push_back(entry.first);
            // A running coroutine ticks once a frame, so two frames give 2; a higher count would
            // mean a doubled resume, a lower one a lost resume.
            EXPECT_EQ(2, entry.second) << entry.first;
        }
        EXPECT_EQ(c.stillTicking, ticking);
    }
}

TEST_F(CoroutineTest, DisablingKeepsCoroutinesDeactivatingAndDestroyingStopThem)
{
    // Taken before the scripts exist, so that the last check can prove that none of the three left
    // a delayed call behind.
    const size_t entriesBefore = GetDelayedCallManager().GetEntryCount();

    Tovix::GameObject& disabledGO = NewObject("Disabled");
    DazuRavodorud& disabled = AddScript(disabledGO, "Ticker");
    Tovix::GameObject& inactiveGO = NewObject("Inactive");
    DazuRavodorud& inactive = AddScript(inactiveGO, "Ticker");
    Tovix::GameObject& destroyedGO = NewObject("Destroyed");
    // Keeps the ID instead of a reference, because the component is gone after the destroy call
    // and its record is still looked up.
    const int destroyedID = AddScript(destroyedGO, "Ticker").GetInstanceID();
    Frames(1);
    ScriptCalls().clear();

    disabled.SetEnabled(false);
    inactiveGO.SetSelfActive(false);
    DestroyObjectHighLevel(&destroyedGO);
    Frames(2);
    // Three ticking coroutines over two frames give six calls.
    EXPECT_EQ(6u, ScriptCallsOf(disabled).size());
    EXPECT_TRUE(ScriptCallsOf(inactive).empty());
    EXPECT_TRUE(ScriptCallsOf(destroyedID).empty());

    // Activating again does not bring them back.
    inactiveGO.SetSelfActive(true);
    Frames(2);
    EXPECT_TRUE(ScriptCallsOf(inactive).empty());

    // The disabled component's coroutines still run and hold entries, so they must be stopped
    // before the count can return to its start.
    disabled.CallMethodInactive("StopAll");
    Frames(1);
    EXPECT_EQ(entriesBefore, GetDelayedCallManager().GetEntryCount());
}

TEST_F(CoroutineTest, StartingReportsWhatCannotStart)
{
    Tovix::GameObject& go = NewObject("Starter");
    DazuRavodorud& behaviour = AddScript(go, "StartChecks");
    LogMessageCapture log;
    for (const char* method : {"StartEmpty", "StartPending", "StartMissing", "StartByName", "StartNullName",
                               "StartNullRoutine"})
        behaviour.CallMethodInactive(method);
    EXPECT_EQ((Calls{"null", "coroutine", "null", "coroutine", "NullReferenceException '(null)'",
                     "NullReferenceException '(null)'"}),
              ScriptCallsOf(behaviour));
    EXPECT_TRUE(log.Contains("Coroutine 'Missing' couldn't be started!"));

    ScriptCalls().clear();
    // StartByName gave a coroutine a moment ago; with the object inactive the same call must give
    // null.
    go.SetSelfActive(false);
    behaviour.CallMethodInactive("StartByName");
    EXPECT_EQ((Calls{"null"}), ScriptCallsOf(behaviour));
    EXPECT_TRUE(log.Contains("Coroutine 'Pending' couldn't be started because the the game object 'Starter' is inactive!"));
}

TEST_F(CoroutineTest, ANullNameRaisesBeforeTheBehaviourIsResolved)
{
    Tovix::GameObject& go = NewObject("Gone");
    DazuRavodorud& behaviour = AddScript(go, "StartChecks");
    // The handle keeps the managed object reachable after its native side is destroyed, so a
    // script method can still be called with it.
    const ScriptingGCHandle handle = scripting_gchandle_new(behaviour.GetInstance());
    DestroyObjectHighLevel(&go);

    // Hands the orphaned managed object to the script as an argument, since the behaviour
    // reference must not be used any more. The method returns the exception it met as text.
    auto callOnGone = [&](const char* method) {
        ScriptingInvocation invocation(GetTestScriptClass("StartChecks"), method);
        invocation.arguments.AddObject(scripting_gchandle_get_target(handle));
        return scripting_cpp_string_for(reinterpret_cast<MonoString*>(invocation.Invoke()));
    };
    // The message tells which check came first: '(null)' belongs to the null argument, the empty
    // one to the behaviour that no longer resolves. If the behaviour were resolved first, both
    // calls would give the empty one.
    EXPECT_EQ("NullReferenceException '(null)'", callOnGone("StartNullNameOn"));
    EXPECT_EQ("NullReferenceException ''", callOnGone("StartPendingOn"));
    scripting_gchandle_free(handle);
}

namespace
{
// Completes by hand. Setting done merely changes what IsDone answers; a waiting coroutine is
// resumed by the separate call to InvokeCoroutine, so tests set done first and then invoke.
class TestOperation : public AsyncOperation
{
public:
    bool IsDone() override { return done; }
    float GetProgress() override { return done ? 1.0f : 0.0f; }
    bool done = false;
};

// A managed AsyncOperation pointing to the native one. It owns a reference of
// its own, which its finaliser releases (after the test has let go of it).
MonoObject* ManagedOperation(AsyncOperation* operation)
{
    operation->Retain();
    MonoObject* object = scripting_object_new(GetScriptingManager().GetCommonClasses().asyncOperation);
    // The native pointer is written straight after the object header, which is where the managed
    // class must keep it as its first field.
    std::memcpy(reinterpret_cast<char*>(object) + scripting_object_header_size(), &operation, sizeof(operation));
    return object;
}
} // namespace

TEST_F(CoroutineTest, AnOperationResumesItsCoroutineOnCompletionAndOnlyOne)
{
    TestOperation* operation = new TestOperation;
    const ScriptingGCHandle managed = scripting_gchandle_new(ManagedOperation(operation));
    DazuRavodorud& first = AddScript(NewObject("First"), "OperationWaiter");
    DazuRavodorud& second = AddScript(NewObject("Second"), "OperationWaiter");
    Frames(1);
    RestartFrameCount();

    LogMessageCapture log;
    first.StartCoroutine("WaitOn", scripting_gchandle_get_target(managed));
    EXPECT_EQ(3, operation->GetRefCount()); // the test's, the managed object's, the wait's
    // The second script is refused the operation but not left hanging: it goes on in the next
    // frame, as its resumed@1 shows.
    second.StartCoroutine("WaitOn", scripting_gchandle_get_target(managed));
    EXPECT_TRUE(log.Contains("This asynchronous operation is already being yielded from another coroutine. An "
                             "asynchronous operation can only be yielded once."));
    Frames(3);
    EXPECT_TRUE(ScriptCallsOf(first).empty());
    EXPECT_EQ((Calls{"resumed@1"}), TimelineOf(second));

    operation->done = true;
    // Resumes the first script inside this call, without a frame, and gives back the wait's
    // reference, so the count drops from 3 to 2.
    operation->InvokeCoroutine();
    EXPECT_EQ((Calls{"resumed"}), ScriptCallsOf(first));
    EXPECT_EQ(2, operation->GetRefCount());

    // A done operation resumes next frame.
    ScriptCalls().clear();
    first.StartCoroutine("WaitOn", scripting_gchandle_get_target(managed));
    EXPECT_TRUE(ScriptCallsOf(first).empty());
    Frames(1);
    EXPECT_EQ((Calls{"resumed"}), ScriptCallsOf(first));
    scripting_gchandle_free(managed);
    operation->Release();
}

TEST_F(CoroutineTest, StoppingAWaitOnAnOperationLetsTheOperationGo)
{
    TestOperation* operation = new TestOperation;
    const ScriptingGCHandle managed = scripting_gchandle_new(ManagedOperation(operation));
    DazuRavodorud& behaviour = AddScript(NewObject("Stopped"), "OperationWaiter");
    Frames(1);
    behaviour.StartCoroutine("WaitOn", scripting_gchandle_get_target(managed));
    // Has to undo both halves of the wait: the callback registered on the operation and the
    // reference taken on it, which brings the count from 3 to 2.
    behaviour.StopAllCoroutines();
    EXPECT_FALSE(operation->HasCoroutineCallback());
    EXPECT_EQ(2, operation->GetRefCount());
    operation->done = true;
    // Completing after the stop must find no callback; a stale one would resume a stopped
    // coroutine.
    operation->InvokeCoroutine();
    Frames(1);
    EXPECT_TRUE(ScriptCallsOf(behaviour).empty());
    scripting_gchandle_free(managed);
    operation->Release();
}

// Each completion resumes the coroutine, which then waits on the next
// operation; the wait it leaves must still be cleaned up.
TEST_F(CoroutineTest, ACoroutineWaitingOnOperationsInARowEndsAndResumesItsWaiter)
{
    for (int count = 1; count <= 3; ++count)
    {
        SCOPED_TRACE(count);
        DazuRavodorud& behaviour = AddScript(NewObject("Chained"), "OperationChainWaiter");
        // Clears out coroutines whose managed objects are already garbage, and the frame after it
        // releases them; otherwise they could go later and make the count fall below the baseline.
        CallCollector("CollectAll");
        Frames(1);
        const int before = LiveNativeCoroutines();
        std::vector<TestOperation*> operations;
        MonoArray* array = scripting_array_new(GetScriptingManager().GetCommonClasses().asyncOperation,
                                               sizeof(MonoObject*), uintptr_t(count));
        // Keeps the array, and through it the managed operations, alive until the chain is done.
        const ScriptingGCHandle held = scripting_gchandle_new(reinterpret_cast<MonoObject*>(array));
        for (int i = 0; i < count; ++i)
        {
            operations.push_back(new TestOperation);
            Scripting::SetScriptingArrayObjectElementImpl(array, i, ManagedOperation(operations.back()));
        }
        behaviour.StartCoroutine("WaitOnAll", reinterpret_cast<MonoObject*>(array));
        // No frame runs between completions, so the coroutine must already be waiting on the next
        // operation when InvokeCoroutine for this one returns.
        for (TestOperation* operation : operations)
        {
            operation->done = true;
            operation->InvokeCoroutine();
        }
        Frames(1);
        EXPECT_EQ((Calls{"chain end", "outer resumed"}), ScriptCallsOf(behaviour));
        // Checked before the collection below, whose finalisers may release the managed objects'
        // references; until then 2 stands for the test's and the managed object's.
        for (TestOperation* operation : operations)
            EXPECT_EQ(2, operation->GetRefCount()) << "the wait gave its reference back";
        scripting_gchandle_free(held);
        CallCollector("CollectAll");
        Frames(1);
        EXPECT_EQ(before, LiveNativeCoroutines());
        for (TestOperation* operation : operations)
            operation->Release();
        ScriptCalls().clear();
    }
}

// Three scripts wait on an operation each, completed in order; the middle
// one acts when resumed.
TEST_F(CoroutineTest, OperationsCompleteWhateverTheCoroutineTheyResumeDestroysOrAdds)
{
    struct Case
    {
        WalkAction action;
        std::vector<int> counts; // first, actor, last, added
    };
    // Operations complete in the order first, actor, last. Destroying the first sibling therefore
    // still gives {1, 1, 1, 0}, as it has been resumed already, while destroying the last gives 0
    // for it. The added component starts no wait, so its count stays 0.
    const Case cases[] = {
        {kDestroyOwnGameObject, {1, 1, 0, 0}}, {kDestroyParent, {1, 1, 0, 0}},
        {kDestroyEarlierSibling, {1, 1, 1, 0}}, {kDestroyLaterSibling, {1, 1, 0, 0}},
        {kAddComponent, {1, 1, 1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WalkActionName(c.action));
        ScriptCalls().clear();
        WalkScene scene = NewWalkScene("OperationActor");
        Frames(1);
        const int before = LiveNativeCoroutines();
        std::vector<TestOperation*> operations;
        std::vector<ScriptingGCHandle> handles;
        for (int id : {scene.first, scene.actor, scene.last})
        {
            operations.push_back(new TestOperation);
            handles.push_back(scripting_gchandle_new(ManagedOperation(operations.back())));
            static_cast<DazuRavodorud*>(Object::IDToPointer(id))
                ->StartCoroutine("WaitOn", scripting_gchandle_get_target(handles.back()));
        }
        // Set before the first completion, since the actor performs it from inside its own resume.
        // The stored action refers to scene, which therefore has to outlive the loop below.
        SetWalkAction(scene, c.action, "OperationActor");
        // An operation is completed even if the actor has destroyed its component; with the wait
        // cancelled, the call must resume nobody and leave no callback.
        for (TestOperation* operation : operations)
        {
            operation->done = true;
            operation->InvokeCoroutine();
            EXPECT_FALSE(operation->HasCoroutineCallback());
        }
        EXPECT_EQ(c.counts, WalkCallCounts(scene, "resumed"));
        for (TestOperation* operation : operations)
            EXPECT_EQ(2, operation->GetRefCount()) << "the wait gave its reference back";
        Frames(1);
        EXPECT_EQ(before, LiveNativeCoroutines());
        for (size_t i = 0; i < operations.size(); ++i)
        {
            scripting_gchandle_free(handles[i]);
            operations[i]->Release();
        }
        // Missing after kDestroyParent, where the actor has destroyed it already; otherwise it
        // goes now, so that its scripts do not run on into the next case.
        if (Object* parent = Object::IDToPointer(scene.parent))
            DestroyObjectHighLevel(parent);
    }
}

TEST_F(CoroutineTest, FinalisedCoroutineObjectsFreeTheirNativeCoroutines)
{
    DazuRavodorud& behaviour = AddScript(NewObject("Churn"), "Churn");
    CallCollector("CollectAll");
    Frames(1);
    const int before = LiveNativeCoroutines();
    behaviour.CallMethodInactive("StartAndStopMany");
    // Stopped, but each stays until its managed object is finalised.
    EXPECT_EQ(before + 10000, LiveNativeCoroutines());
    CallCollector("CollectAll");
    // The finaliser only hands them over: the frame releases them.
    EXPECT_EQ(before + 10000, LiveNativeCoroutines());
    Frames(1);
    EXPECT_EQ(before, LiveNativeCoroutines());
}

TEST_F(CoroutineTest, CollectionsOnAnotherThreadRaceCoroutineEndsSafely)
{
    DazuRavodorud& behaviour = AddScript(NewObject("Racer"), "Churn");
    CallCollector("CollectAll");
    Frames(1);
    const int before = LiveNativeCoroutines();
    CallCollector("StartCollecting");
    for (int i = 0; i < 150; ++i)
    {
        behaviour.CallMethodInactive("StartManyShort");
        Frames(1);
    }
    // Background collections must end before the final count. The last collection then finalises
    // what is left and the frame after it releases that, so a surplus would mean a leak and a
    // shortfall a double release.
    CallCollector("StopCollecting");
    Frames(1);
    CallCollector("CollectAll");
    Frames(1);
    EXPECT_EQ(before, LiveNativeCoroutines());
}

TEST_F(CoroutineTest, AnExceptionInMoveNextOrCurrentIsLoggedAndEndsThatCoroutineOnly)
{
    LogMessageCapture log;
    DazuRavodorud& behaviour = AddScript(NewObject("Failing"), "FailingSteps");
    RestartFrameCount();
    Frames(3);
    // The counting coroutine goes on through all three frames while the failing ones log and end,
    // so an exception stays with its own coroutine.
    EXPECT_EQ((Calls{"first step@1", "count 0@1", "count 1@2", "count 2@3"}), TimelineOf(behaviour));
    EXPECT_TRUE(log.Contains("step fails"));
    EXPECT_TRUE(log.Contains("current fails"));
    behaviour.StopAllCoroutines();
    Frames(1);
    EXPECT_EQ(4u, TimelineOf(behaviour).size());
}

TEST_F(CoroutineTest, AMessageHandlerThatReturnsAnEnumeratorRunsAsACoroutine)
{
    Tovix::GameObject& go = NewObject("Handlers");
    DazuRavodorud& behaviour = AddScript(go, "CoroutineHandlers");
    Frames(1);
    RestartFrameCount();
    // The handler runs up to its first yield inside this call, hence ping 0@0 before a frame has
    // passed; the rest follows in frame 1.
    behaviour.CallMethodInactive("SendPingToSelf");
    Frames(2);
    EXPECT_EQ((Calls{"ping 0@0", "ping 1@1"}), TimelineOf(behaviour));
}

TEST_F(CoroutineTest, AResumeForAnotherObjectIsRefused)
{
    DazuRavodorud& owner = AddScript(NewObject("Owner"), "StartChecks");
    DazuRavodorud& other = AddScript(NewObject("Other"), "StartChecks");
    Coroutine* pending = owner.StartCoroutine("Pending", nullptr);
    ASSERT_NE(nullptr, pending);
    {
        LogMessageCapture log;
        // The coroutine belongs to owner, so continuing it on other must log and return without
        // advancing it or changing its reference count.
        Coroutine::ContinueCoroutine(&other, pending);
        EXPECT_TRUE(log.Contains("Coroutine continue failure"));
    }
    // Its own resume still comes, once.
    EXPECT_EQ(1, pending->m_RefCount);
    EXPECT_FALSE(pending->m_Finished);
    owner.StopAllCoroutines();
}
