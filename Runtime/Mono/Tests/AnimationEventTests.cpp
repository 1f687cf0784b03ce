// Animation events delivered to the script components of a game object: the
// parameter kinds and the signature error, inactive objects, coroutines,
// exceptions, deferred destruction, the read-only event views (also when a
// receiver fires further events), and the clip's window walk.
#include <mono/metadata/loader.h>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/ScriptingWrapperFields.h"
#include "Runtime/Mono/Tests/ScriptComponentFixture.h"
#include "Tests/Support/LogMessageCapture.h"

// Lists of more than one entry need extra parentheses inside the EXPECT macros, because the
// preprocessor splits arguments at commas within braces.
typedef std::vector<std::string> Calls;

namespace
{
// The internal calls are plain functions that cannot reach the fixture, so a test hands them its
// event and clip through these two globals.
AnimationEvent gNested;
AnimationClip* gClip = nullptr;

DazuRavodorud* BehaviourOf(MonoObject* wrapper)
{
    return static_cast<DazuRavodorud*>(Scripting::GetCachedPtrFromScriptingWrapper(wrapper));
}

void FireNestedICall(MonoObject* self)
{
    if (DazuRavodorud* behaviour = BehaviourOf(self))
        FireEvent(gNested, nullptr, *behaviour);
}

void AddEventsICall(int count)
{
    // gClip is used unchecked: a test must set it before any script can get here.
    for (int i = 0; i < count; ++i)
    {
        AnimationEvent event;
        event.time = 2.0f + 0.001f * float(i); // after the walk's window: the list grows and moves
        event.functionName = "Unheard";
        gClip->AddRuntimeEvent(event);
    }
}

// Each parameter kind has its own value (7, 2.5, "text"), so a receiver's record shows which one
// it was given.
AnimationEvent Event(const char* name, float time = 0.0f)
{
    AnimationEvent event;
    event.time = time;
    event.functionName = name;
    event.intParameter = 7;
    event.floatParameter = 2.5f;
    event.data = "text";
    return event;
}

// The event name F is part of the text, so SignatureError matches only events fired under that
// name.
const std::string kSignatureError =
    "Failed to call AnimationEvent F of class %s.\nThe function must have either 0 or 1 parameters and the "
    "parameter can only be: string, float, int, enum, Object and AnimationEvent.";

std::string SignatureError(const char* className)
{
    std::string text = kSignatureError;
    return text.replace(text.find("%s"), 2, className);
}
} // namespace

class AnimationEventTest : public ScriptComponentTest
{
protected:
    void SetUp() override
    {
        ScriptComponentTest::SetUp();
        // Static because the runtime keeps internal calls for the whole process, while each test
        // gets a fixture object of its own.
        static bool installed = false;
        if (!installed)
        {
            mono_add_internal_call("ScriptComponentTests.EventCalls::FireNested", reinterpret_cast<const void*>(FireNestedICall));
            mono_add_internal_call("ScriptComponentTests.EventCalls::AddEvents", reinterpret_cast<const void*>(AddEventsICall));
            installed = true;
        }
    }

    AnimationClip& NewClip()
    {
        AnimationClip* clip = static_cast<AnimationClip*>(
            Object::Produce(ClassID(AnimationClip), 0, kMemBaseObject, kCreateObjectDefault));
        clip->Reset();
        clip->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        // The ID is kept rather than the pointer, so TearDown can look the clip up and pass over
        // one that is already gone.
        m_Clips.push_back(clip->GetInstanceID());
        return *clip;
    }

    void TearDown() override
    {
        for (int id : m_Clips)
            if (Object* clip = Object::IDToPointer(id))
                DestroySingleObject(clip);
        // Cleared so that the next test does not start with a pointer to a destroyed clip.
        gClip = nullptr;
        ScriptComponentTest::TearDown();
    }

    std::vector<int> m_Clips;
};

// The event is fired once, at the first script, yet all six components of the game object are
// walked. EventTwo sits in the middle on purpose: its wrong signature logs an error, and the
// scripts after it must still be called.
TEST_F(AnimationEventTest, EachReceiverGetsTheArgumentOfItsParameterInComponentOrder)
{
    Tovix::GameObject& go = NewObject("Animated");
    DazuRavodorud& asInt = AddScript(go, "EventInt");
    DazuRavodorud& asFloat = AddScript(go, "EventFloat");
    AddScript(go, "EventTwo");
    DazuRavodorud& asString = AddScript(go, "EventString");
    DazuRavodorud& none = AddScript(go, "EventNone");
    DazuRavodorud& asEnum = AddScript(go, "EventEnum");
    LogMessageCapture log;
    AnimationEvent event = Event("F");
    EXPECT_TRUE(FireEvent(event, nullptr, asInt));
    EXPECT_EQ(Calls{"int 7"}, ScriptCallsOf(asInt));
    EXPECT_EQ(Calls{"float 2.5"}, ScriptCallsOf(asFloat));
    EXPECT_EQ(Calls{"string text"}, ScriptCallsOf(asString));
    EXPECT_EQ(Calls{"none"}, ScriptCallsOf(none));
    // The enum receiver takes its value from intParameter, the same 7 as the int receiver.
    EXPECT_EQ(Calls{"enum 7"}, ScriptCallsOf(asEnum));
    EXPECT_EQ(Calls{SignatureError("EventTwo")}, log.MessagesOfType(kLogTypeError));
    // In component order: int before float before the others.
    ASSERT_GE(ScriptCalls().size(), 2u);
    EXPECT_NE(std::string::npos, ScriptCalls()[0].find("int 7"));
    EXPECT_NE(std::string::npos, ScriptCalls()[1].find("float 2.5"));
}

TEST_F(AnimationEventTest, UnsupportedParameterTypesGiveTheSignatureError)
{
    for (const char* script : {"EventDouble", "EventLong", "EventBool", "EventOtherClass"})
    {
        Tovix::GameObject& go = NewObject("Animated");
        DazuRavodorud& receiver = AddScript(go, script);
        LogMessageCapture log;
        AnimationEvent event = Event("F");
        // True although no method ran: a signature error is logged but does not turn the result to
        // false.
        EXPECT_TRUE(FireEvent(event, nullptr, receiver));
        EXPECT_TRUE(ScriptCallsOf(receiver).empty()) << script;
        EXPECT_EQ(Calls{SignatureError(script)}, log.MessagesOfType(kLogTypeError)) << script;
    }
}

TEST_F(AnimationEventTest, AnObjectParameterGetsTheReferencedObjectOrNull)
{
    Tovix::GameObject& go = NewObject("Animated");
    Tovix::GameObject& other = NewObject("Other");
    DazuRavodorud& receiver = AddScript(go, "EventGameObject");
    AnimationEvent event = Event("F");
    // The reference is held by instance ID, and the default PPtr below refers to nothing. The
    // second call must still reach the receiver, with null as its argument.
    event.objectReferenceParameter = PPtr<Object>(other.GetInstanceID());
    FireEvent(event, nullptr, receiver);
    event.objectReferenceParameter = PPtr<Object>();
    FireEvent(event, nullptr, receiver);
    EXPECT_EQ((Calls{"object", "null"}), ScriptCallsOf(receiver));
}

TEST_F(AnimationEventTest, AnInactiveObjectReceivesNothing)
{
    Tovix::GameObject& go = NewObject("Animated");
    DazuRavodorud& receiver = AddScript(go, "EventNone");
    go.Deactivate(kNormalDeactivate);
    AnimationEvent event = Event("F");
    // Here the result is false, unlike the signature error case, where the object is active but
    // its method does not fit.
    EXPECT_FALSE(FireEvent(event, nullptr, receiver));
    EXPECT_TRUE(ScriptCallsOf(receiver).empty());
}

// One event passes four receivers in component order, and each of the first three does something
// that could end the walk: it starts a coroutine, throws, or asks for destruction. The last one
// shows that the walk reaches its end.
TEST_F(AnimationEventTest, CoroutinesExceptionsAndDestructionDuringTheWalk)
{
    Tovix::GameObject& go = NewObject("Animated");
    DazuRavodorud& coroutine = AddScript(go, "EventCoroutine");
    DazuRavodorud& throws = AddScript(go, "EventThrows");
    DazuRavodorud& destroys = AddScript(go, "EventDestroys");
    DazuRavodorud& after = AddScript(go, "EventNone");
    const int goID = go.GetInstanceID();
    LogMessageCapture log;
    AnimationEvent event = Event("F");
    EXPECT_TRUE(FireEvent(event, nullptr, coroutine));
    EXPECT_EQ(Calls{"started"}, ScriptCallsOf(coroutine));
    EXPECT_EQ(Calls{"throwing"}, ScriptCallsOf(throws));
    EXPECT_TRUE(log.Contains("receiver failed"));
    EXPECT_EQ(Calls{"asked"}, ScriptCallsOf(destroys));
    EXPECT_EQ(Calls{"none"}, ScriptCallsOf(after)); // the walk went on
    // Looked up by ID, so the check does not depend on the go reference still being good.
    EXPECT_NE(nullptr, Object::IDToPointer(goID)); // not destroyed during the walk
    // The walk must leave immediate destruction allowed again once it is over.
    EXPECT_FALSE(GetDisableImmediateDestruction());
    // The coroutine has recorded only "started" so far; a frame has to run before it resumes.
    Frame();
    EXPECT_EQ((Calls{"started", "resumed"}), ScriptCallsOf(coroutine));
}

TEST_F(AnimationEventTest, ViewsAreValidOnlyDuringTheirOwnCall)
{
    Tovix::GameObject& go = NewObject("Animated");
    DazuRavodorud& view = AddScript(go, "EventView");
    AnimationEvent event = Event("F");
    FireEvent(event, nullptr, view);
    // The second event goes to another method of the same script, which reports on the view kept
    // from the first call. That view must be out of scope by then.
    AnimationEvent later = Event("Later");
    FireEvent(later, nullptr, view);
    EXPECT_EQ((Calls{"in scope view", "kept out of scope"}), ScriptCallsOf(view));

    // A receiver that fires a nested event keeps its own view in scope.
    Tovix::GameObject& other = NewObject("Reentrant");
    DazuRavodorud& reenters = AddScript(other, "EventReenters");
    // Has to be set before the outer event is fired, because the script fires gNested from inside
    // its own handler.
    gNested = Event("Nested");
    AnimationEvent outer = Event("F");
    FireEvent(outer, nullptr, reenters);
    // The last record is the point of the test: the end of the nested call must not close the
    // outer view.
    EXPECT_EQ((Calls{"outer True", "nested True", "outer after True"}), ScriptCallsOf(reenters));
}

TEST_F(AnimationEventTest, TheClipFiresTheEventsOfTheTimeWindow)
{
    Tovix::GameObject& go = NewObject("Animated");
    DazuRavodorud& receiver = AddScript(go, "EventString");
    AnimationClip& clip = NewClip();
    const char* names[] = {"a", "b", "c"};
    const float times[] = {0, 0, 1};
    for (int i = 0; i < 3; ++i)
    {
        AnimationEvent event = Event("F", times[i]);
        event.data = names[i];
        clip.AddRuntimeEvent(event);
    }
    // AddRuntimeEvent puts equal times first: the list is b, a, c.
    struct Row
    {
        // When to is smaller than from, the window wraps around the end of the clip. From 0.9 to
        // 0.1 fires c at time 1 first, then b and a at time 0. The start is exclusive, so from 1
        // to 0.5 does not fire c again. An empty window, 0.5 to 0.5, fires nothing.
        float from, to;
        Calls fired;
    } rows[] = {
        {0, 1, {"string b", "string c"}},
        {0.9f, 0.1f, {"string c", "string b", "string a"}},
        {1, 0.5f, {"string b", "string a"}},
        {1, 0, {}},
        {0.5f, 0.5f, {}},
    };
    for (const Row& row : rows)
    {
        // The records pile up over the rows otherwise, and each row would also see the calls of
        // the rows before it.
        ScriptCalls().clear();
        clip.FireAnimationEvents(row.from, row.to, receiver);
        EXPECT_EQ(row.fired, ScriptCallsOf(receiver)) << row.from << " " << row.to;
    }
}

TEST_F(AnimationEventTest, AReceiverAddingEventsDoesNotDisturbTheWalk)
{
    Tovix::GameObject& go = NewObject("Animated");
    DazuRavodorud& receiver = AddScript(go, "EventAddsEvents");
    AnimationClip& clip = NewClip();
    // The script adds its events through this pointer, so it has to be set before the clip fires.
    gClip = &clip;
    clip.AddRuntimeEvent(Event("F", 0.5f));
    clip.AddRuntimeEvent(Event("F", 0.75f));
    clip.FireAnimationEvents(0.25f, 1.0f, receiver);
    EXPECT_EQ((Calls{"added 7", "added 7"}), ScriptCallsOf(receiver));
    // The 2 events added here plus 100 from each of the 2 calls. The new ones start at time 2,
    // beyond the window's end at 1, so they are stored but not fired.
    EXPECT_EQ(202u, clip.GetEvents().size());
}
