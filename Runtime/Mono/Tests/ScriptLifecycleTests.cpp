// Awake, OnEnable, Start, the per-frame callbacks, OnDisable and OnDestroy at
// the object model's moments.

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Mono/ManagedLivenessCalls.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/Tests/ScriptComponentFixture.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapperFields.h"
#include "Tests/Support/LogMessageCapture.h"

// Expected calls are compared as whole lists, so a missing call, an extra one or a wrong order all
// fail.
typedef std::vector<std::string> Calls;

TEST_F(ScriptComponentTest, AwakeOnEnableStartThenTenUpdatesPerComponent)
{
    Tovix::GameObject& go = NewObject("Lifecycle");
    DazuRavodorud& first = AddScript(go, "Lifecycle");
    DazuRavodorud& second = AddScript(go, "Lifecycle");
    for (int i = 0; i < 10; ++i)
        Frame();

    // Ten frames give 3 + 10 * 2 = 23 entries: Start appears once, ahead of the first Update, and
    // each Update is followed by its LateUpdate.
    Calls expected{"Awake", "OnEnable", "Start"};
    for (int i = 0; i < 10; ++i)
    {
        expected.push_back("Update");
        expected.push_back("LateUpdate");
    }
    // The log is split by component, so this fixes the order within each script but says nothing
    // about how the calls of the two interleave.
    EXPECT_EQ(expected, ScriptCallsOf(first));
    EXPECT_EQ(expected, ScriptCallsOf(second));
}

TEST_F(ScriptComponentTest, StartComesBeforeAnUpdateThatRunsBeforeTheDelayedCallPass)
{
    Tovix::GameObject& go = NewObject("Early");
    DazuRavodorud& behaviour = AddScript(go, "StartAndUpdate");
    // Two updates are run directly, outside a frame, so Start cannot have come from the frame's
    // delayed call pass. The frame then adds the third Update, and no second Start.
    GetBehaviourManager().Update();
    GetBehaviourManager().Update();
    Frame();
    EXPECT_EQ((Calls{"Start", "Update", "Update", "Update"}), ScriptCallsOf(behaviour));
}

TEST_F(ScriptComponentTest, AThrowingAwakeDisablesTheScript)
{
    Tovix::GameObject& go = NewObject("Thrower");
    // Awake runs inside AddScript, so the capture has to be open before the component is added or
    // the exception's message would be missed.
    LogMessageCapture log;
    DazuRavodorud& behaviour = AddScript(go, "ThrowingAwake");
    Frame();
    EXPECT_FALSE(behaviour.GetEnabled());
    // OnDisable follows although OnEnable was never called, and the frame adds neither Start nor
    // Update.
    EXPECT_EQ((Calls{"Awake", "OnDisable"}), ScriptCallsOf(behaviour));
    EXPECT_TRUE(log.Contains("awake fails"));
}

TEST_F(ScriptComponentTest, DestroyingItsOwnObjectInAwakeEndsTheSequence)
{
    Tovix::GameObject& go = NewObject("Doomed");
    // The IDs are read before the first frame because the references are dead after it. The call
    // log is keyed by ID and can still be asked.
    const int goID = go.GetInstanceID();
    DazuRavodorud& behaviour = AddScript(go, "DestroysItselfInAwake");
    const int id = behaviour.GetInstanceID();
    Frame();
    Frame();
    EXPECT_EQ(nullptr, Object::IDToPointer(goID));
    EXPECT_EQ((Calls{"Awake"}), ScriptCallsOf(id));
}

TEST_F(ScriptComponentTest, EnablingTwiceGivesOneOnEnableAndReenablingNeverAwakesAgain)
{
    Tovix::GameObject& go = NewObject("Toggled");
    // The last argument adds the component disabled.
    DazuRavodorud& behaviour = AddScript(go, "Lifecycle", false);
    EXPECT_EQ((Calls{"Awake"}), ScriptCallsOf(behaviour)) << "a disabled script is awoken, not enabled";
    behaviour.SetEnabled(true);
    // Enabling an enabled script changes nothing, so the four calls leave only OnEnable,
    // OnDisable, OnEnable after the Awake. Start is absent because no frame runs.
    behaviour.SetEnabled(true);
    behaviour.SetEnabled(false);
    behaviour.SetEnabled(true);
    EXPECT_EQ((Calls{"Awake", "OnEnable", "OnDisable", "OnEnable"}), ScriptCallsOf(behaviour));
}

TEST_F(ScriptComponentTest, AScriptOnAnInactiveObjectWaitsForActivation)
{
    Tovix::GameObject& go = NewObject("Sleeper");
    // The object has to be inactive before the script is added; on an active one AddScript would
    // already have called Awake.
    go.Deactivate(kNormalDeactivate);
    DazuRavodorud& behaviour = AddScript(go, "Lifecycle");
    Frame();
    EXPECT_TRUE(ScriptCallsOf(behaviour).empty());
    go.Activate();
    Frame();
    // The frame run while the object slept left nothing to catch up on: the script gets its first
    // calls and one frame's worth of updates.
    EXPECT_EQ((Calls{"Awake", "OnEnable", "Start", "Update", "LateUpdate"}), ScriptCallsOf(behaviour));
}

// An activation wakes its scripts in their execution order, not in the order
// the pass met them; equal orders by instance ID, descending (run-time IDs
// count down, so the older component first).
TEST_F(ScriptComponentTest, ActivationAwakesScriptsInTheirExecutionOrder)
{
    struct Case
    {
        int lifecycleOrder, recorderOrder;
        const char* first;
    };
    // The lower order wakes first. With 10 for Lifecycle and -10 for AwakeRecorder the recorder
    // leads, although it was added second; with 0 and 0 the tie goes to Lifecycle, which was added
    // first and so has the higher ID.
    const Case cases[] = {{10, -10, "recorder"}, {-10, 10, "lifecycle"}, {0, 0, "lifecycle"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lifecycleOrder);
        // The order is set on the script asset and not on a component, so it holds for every
        // component of that script.
        ScriptFor("Lifecycle").SetExecutionOrder(c.lifecycleOrder);
        ScriptFor("AwakeRecorder").SetExecutionOrder(c.recorderOrder);
        Tovix::GameObject& go = NewObject("Sleeper");
        go.Deactivate(kNormalDeactivate);
        const int lifecycle = AddScript(go, "Lifecycle").GetInstanceID();
        const int recorder = AddScript(go, "AwakeRecorder").GetInstanceID();
        ScriptCalls().clear();
        go.Activate();
        const std::string expected = std::to_string(std::string(c.first) == "recorder" ? recorder : lifecycle) + " Awake";
        ASSERT_FALSE(ScriptCalls().empty());
        // The first entry is enough to decide which of the two scripts woke first, whatever calls
        // come between the two Awakes.
        EXPECT_EQ(expected, ScriptCalls().front());
    }
    // Both scripts go back to order 0, since the last case is not bound to stay the one that
    // leaves them there.
    ScriptFor("Lifecycle").SetExecutionOrder(0);
    ScriptFor("AwakeRecorder").SetExecutionOrder(0);
}

TEST_F(ScriptComponentTest, DeactivationDisablesAndDestructionCallsOnDestroyOnlyAfterAwake)
{
    Tovix::GameObject& awake = NewObject("Awake");
    DazuRavodorud& woken = AddScript(awake, "Lifecycle");
    Tovix::GameObject& asleep = NewObject("Asleep");
    asleep.Deactivate(kNormalDeactivate);
    DazuRavodorud& sleeping = AddScript(asleep, "Lifecycle");
    // Both game objects are destroyed below, so the final checks look the calls up by ID.
    const int wokenID = woken.GetInstanceID();
    const int sleepingID = sleeping.GetInstanceID();

    awake.Deactivate(kNormalDeactivate);
    EXPECT_EQ((Calls{"Awake", "OnEnable", "OnDisable"}), ScriptCallsOf(woken));
    awake.Activate();
    DestroyObjectHighLevel(&awake);
    DestroyObjectHighLevel(&asleep);
    // Destroying an active object disables its scripts first, hence the second OnDisable before
    // OnDestroy. The script that was never awoken gets no call at all, not even OnDestroy.
    EXPECT_EQ((Calls{"Awake", "OnEnable", "OnDisable", "OnEnable", "OnDisable", "OnDestroy"}), ScriptCallsOf(wokenID));
    EXPECT_TRUE(ScriptCallsOf(sleepingID).empty());
}

TEST_F(ScriptComponentTest, ScriptObjectsAreAwokenAndEnabledAtCreationAndDisabledAtDestruction)
{
    DazuRavodorud& settings = NewScriptObject("Settings");
    EXPECT_TRUE(settings.IsScriptableObject());
    // A script object needs neither a game object nor a frame: both calls have been made by the
    // time it is returned.
    EXPECT_EQ((Calls{"Awake", "OnEnable"}), ScriptCallsOf(settings));
    const int id = settings.GetInstanceID();
    DestroyObjectHighLevel(&settings);
    EXPECT_EQ((Calls{"Awake", "OnEnable", "OnDisable", "OnDestroy"}), ScriptCallsOf(id));
}

TEST_F(ScriptComponentTest, TheInstanceIsTheComponentsWrapperAndDiesWithIt)
{
    Tovix::GameObject& go = NewObject("Wrapped");
    DazuRavodorud& behaviour = AddScript(go, "Plain");
    MonoObject* instance = behaviour.GetInstance();
    ASSERT_NE(nullptr, instance);
    // The link is checked from the managed side by ID and by native pointer, so the instance is
    // itself the wrapper and not a second object beside it.
    EXPECT_EQ(behaviour.GetInstanceID(), Scripting::GetInstanceIDFromScriptingWrapper(instance));
    EXPECT_EQ(&behaviour, Scripting::GetCachedPtrFromScriptingWrapper(instance));
    EXPECT_NE(0u, behaviour.GetScriptHandle());
    // Only natives hold it from here: a stack root keeps it for the check.
    MonoObject* volatile kept = instance;
    DestroyObjectHighLevel(&go);
    // The managed object outlives the component; destruction has cleared its native pointer, so
    // managed code that still holds it cannot reach freed memory.
    EXPECT_EQ(nullptr, Scripting::GetCachedPtrFromScriptingWrapper(kept));
}

namespace
{
// A managed walk that reaches one chosen script object from the statics.
MonoObject* gReachedFromStatics = nullptr;
// Packs the callback and its user data into the state that is handed back to the other walk
// functions. The array is static so that it outlives this call, which also means that only one
// walk can be under way at a time. The class and the count are ignored.
void* BeginWalk(MonoClass*, int, ManagedLivenessCalls::ReachedCallback* callback, void* userData)
{
    static void* state[2];
    state[0] = reinterpret_cast<void*>(callback);
    state[1] = userData;
    return state;
}
// Unpacks the state in the order BeginWalk filled it and reports an array of one object.
// gReachedFromStatics has to be set before the collection starts.
void WalkFromStatics(void* state)
{
    void** parts = static_cast<void**>(state);
    MonoObject* reached[] = {gReachedFromStatics};
    reinterpret_cast<ManagedLivenessCalls::ReachedCallback*>(parts[0])(reached, 1, parts[1]);
}
// Nothing is ever reported from a root, so the statics are the only way an object can be reached
// in this walk.
void WalkFromRoot(MonoObject*, void*) {}
// The state is static storage, so there is nothing to free.
void EndWalk(void*) {}
} // namespace

TEST_F(ScriptComponentTest, UnusedScriptObjectsAreDisabledAndUnloadedUnlessManagedStaticsReachThem)
{
    DazuRavodorud& unused = NewScriptObject("Settings");
    DazuRavodorud& reached = NewScriptObject("Settings");
    const int unusedID = unused.GetInstanceID();
    const int reachedID = reached.GetInstanceID();
    gReachedFromStatics = reached.GetInstance();
    ManagedLivenessCalls walk;
    walk.begin = &BeginWalk;
    walk.fromStatics = &WalkFromStatics;
    walk.fromRoot = &WalkFromRoot;
    walk.end = &EndWalk;
    const ManagedLivenessCalls installed = GetManagedLivenessCalls() != nullptr ? *GetManagedLivenessCalls() : ManagedLivenessCalls();
    SetManagedLivenessCalls(&walk);
    {
        LogCapture quiet;
        // The argument asks for managed references to be followed; with false the walk's findings
        // would not protect the object.
        GarbageCollectSharedAssets(true);
    }
    SetManagedLivenessCalls(installed.begin != nullptr ? &installed : nullptr);
    gReachedFromStatics = nullptr;

    EXPECT_EQ(nullptr, Object::IDToPointer(unusedID));
    // An unused script object is unloaded, not destroyed: it gets OnDisable but no OnDestroy,
    // unlike one passed to DestroyObjectHighLevel.
    EXPECT_EQ((Calls{"Awake", "OnEnable", "OnDisable"}), ScriptCallsOf(unusedID));
    ASSERT_NE(nullptr, Object::IDToPointer(reachedID));
    EXPECT_EQ((Calls{"Awake", "OnEnable"}), ScriptCallsOf(reachedID));
    // The reached object survived the collection by design, so the test has to destroy it itself.
    DestroyObjectHighLevel(&reached);
}

TEST_F(ScriptComponentTest, TheRuntimesWalkKeepsScriptObjectsThatAManagedStaticHolds)
{
    // This test depends on the runtime's own walk being installed, which the test above replaces
    // for a while and then puts back.
    ASSERT_NE(nullptr, GetManagedLivenessCalls());
    DazuRavodorud& unused = NewScriptObject("Settings");
    DazuRavodorud& held = NewScriptObject("Settings");
    const int unusedID = unused.GetInstanceID();
    const int heldID = held.GetInstanceID();
    // Hold is invoked on the class, without an instance, and keeps its argument in a managed
    // static.
    ScriptingInvocation hold(GetTestScriptClass("Keep"), "Hold");
    hold.arguments.AddObject(held.GetInstance());
    hold.Invoke();
    {
        LogCapture quiet;
        GarbageCollectSharedAssets(true);
    }
    EXPECT_EQ(nullptr, Object::IDToPointer(unusedID));
    ASSERT_NE(nullptr, Object::IDToPointer(heldID));
    // The static outlives the test, so it is set to null; otherwise it would go on holding the
    // wrapper of the object destroyed next.
    ScriptingInvocation release(GetTestScriptClass("Keep"), "Hold");
    release.arguments.AddObject(nullptr);
    release.Invoke();
    DestroyObjectHighLevel(&held);
}

TEST_F(ScriptComponentTest, ARunningCoroutineKeepsWhatItsStateHoldsUntilItIsStopped)
{
    ASSERT_NE(nullptr, GetManagedLivenessCalls());
    DazuRavodorud& holder = AddScript(NewObject("Holder"), "CoroutineHolder");
    // Only the ID is kept here. The coroutine's state is then the one thing that holds the object.
    const int heldID = NewScriptObject("Settings").GetInstanceID();
    ScriptingInvocation start(holder.GetInstance(), "StartHolding");
    start.arguments.AddObject(static_cast<DazuRavodorud*>(Object::IDToPointer(heldID))->GetInstance());
    start.Invoke();
    std::vector<MonoObject*> enumerators;
    holder.GetCoroutineEnumerators(enumerators);
    // Exactly one enumerator shows that the coroutine has started and is still suspended, without
    // which the first collection would prove nothing.
    ASSERT_EQ(1u, enumerators.size());
    {
        LogCapture quiet;
        GarbageCollectSharedAssets(true);
    }
    EXPECT_NE(nullptr, Object::IDToPointer(heldID)) << "reached only through the running coroutine";

    // The second collection is the same as the first. Only the stopped coroutine differs, so that
    // is what lets the object go.
    ScriptingInvocation(holder.GetInstance(), "StopHolding").Invoke();
    {
        LogCapture quiet;
        GarbageCollectSharedAssets(true);
    }
    EXPECT_EQ(nullptr, Object::IDToPointer(heldID)) << "nothing holds it once the coroutine is gone";
}

TEST_F(ScriptComponentTest, WithoutManagedReferencesAStaticHoldsNothing)
{
    DazuRavodorud& held = NewScriptObject("Settings");
    const int heldID = held.GetInstanceID();
    ScriptingInvocation hold(GetTestScriptClass("Keep"), "Hold");
    hold.arguments.AddObject(held.GetInstance());
    hold.Invoke();
    {
        LogCapture quiet;
        // With false the collection does not follow managed references, so the object is unloaded
        // although the static still refers to its wrapper.
        GarbageCollectSharedAssets(false);
    }
    EXPECT_EQ(nullptr, Object::IDToPointer(heldID));
    // The native object is gone but the static still holds the managed one, so it has to be
    // cleared here too.
    ScriptingInvocation release(GetTestScriptClass("Keep"), "Hold");
    release.arguments.AddObject(nullptr);
    release.Invoke();
}

TEST_F(ScriptComponentTest, AClonedScriptGetsItsOwnInstanceOfTheSameClass)
{
    Tovix::GameObject& go = NewObject("Original");
    DazuRavodorud& original = AddScript(go, "Lifecycle");
    Object* copy = CloneObject(go);
    ASSERT_NE(nullptr, copy);
    // The clone was not made through NewObject, so its ID is added to the fixture's list by hand.
    m_Roots.push_back(copy->GetInstanceID());
    Tovix::GameObject& clone = *static_cast<Tovix::GameObject*>(copy);
    DazuRavodorud* cloned = clone.QueryComponent<DazuRavodorud>();
    ASSERT_NE(nullptr, cloned);
    EXPECT_EQ(original.GetClass(), cloned->GetClass());
    EXPECT_EQ(original.GetScript().GetInstanceID(), cloned->GetScript().GetInstanceID());
    ASSERT_NE(nullptr, cloned->GetInstance());
    // Original and clone share the script asset and the class, but state lives in the instance, so
    // a shared instance would make a change to one show in the other.
    EXPECT_NE(original.GetInstance(), cloned->GetInstance());
    EXPECT_EQ((Calls{"Awake", "OnEnable"}), ScriptCallsOf(*cloned));
}

TEST_F(ScriptComponentTest, AddingAComponentByScriptNameBuildsAndWakesTheScript)
{
    Tovix::GameObject& go = NewObject("Added");
    // The two scripts have to exist before they can be found by name; the returned references are
    // not needed.
    ScriptFor("Lifecycle");
    ScriptFor("Settings");
    std::string error;
    Tovix::Component* added = AddComponent(go, "Lifecycle", &error);
    ASSERT_NE(nullptr, added) << error;
    ASSERT_EQ(ClassID(DazuRavodorud), added->GetClassID());
    DazuRavodorud& behaviour = static_cast<DazuRavodorud&>(*added);
    EXPECT_EQ(GetTestScriptClass("Lifecycle"), behaviour.GetClass());
    EXPECT_EQ((Calls{"Awake", "OnEnable"}), ScriptCallsOf(behaviour));

    // Settings is a known script but not a component, so it is refused with a different message
    // from the unknown name below. The same string takes both errors, each replacing the one
    // before.
    EXPECT_EQ(nullptr, AddComponent(go, "Settings", &error));
    EXPECT_EQ("Can't add script behaviour Settings. The script needs to derive from DazuRavodorud!", error);
    EXPECT_EQ(nullptr, AddComponent(go, "NoSuchScript", &error));
    EXPECT_EQ("Can't add component because class 'NoSuchScript' doesn't exist!", error);
}
