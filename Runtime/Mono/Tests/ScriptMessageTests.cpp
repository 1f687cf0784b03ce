// Engine messages to script handlers, SendMessage and BroadcastMessage with
// their argument conversions, the component queries and the object search.

#include <cmath>
#include <limits>
#include "Runtime/BaseClasses/ComponentWithScript.h"
#include "Runtime/Misc/MiscCore/GameObjectQueries.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingMessages.h"
#include "Runtime/Misc/ScriptObjectDestruction.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/ScriptComponentFixture.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Tests/Support/LogMessageCapture.h"

typedef std::vector<std::string> Calls;

namespace
{
const CommonScriptingClasses& Common()
{
    return GetMonoManager().GetCommonClasses();
}

// Boxing copies the value into a new managed object, so passing the address of a parameter is
// fine.
MonoObject* BoxInt(int value)
{
    return scripting_value_box(Common().int32, &value);
}

MonoObject* BoxDouble(double value)
{
    return scripting_value_box(Common().floatDouble, &value);
}

// Gives the reflection object for a class. Some of the queries tested here take that object,
// others take the MonoClass itself.
MonoObject* TypeOf(MonoClass* klass)
{
    return scripting_class_get_object(klass);
}

// Invokes a static method of the test class Lists. A null object or a negative count means that
// the argument is left out, not passed as null or -1, so the call has to match the method's
// parameters: "Filled" gets an object and a count, "Describe" the list alone.
MonoObject* CallLists(const char* method, MonoObject* a, int count = -1)
{
    ScriptingInvocation invocation(GetTestScriptClass("Lists"), method);
    if (a != nullptr)
        invocation.arguments.AddObject(a);
    if (count >= 0)
        invocation.arguments.AddInt(count);
    return invocation.Invoke();
}

// The integer is attached only when the message declares an int parameter; for other messages it
// is ignored and the data stays empty.
void SendEngineMessage(Tovix::GameObject& go, const MessageIdentifier& message, int intArgument = 0)
{
    MessageData data;
    if (message.parameterClassId == kIntParameter)
        data.SetData(intArgument, kIntParameter);
    go.SendMessageAny(message, data);
}
} // namespace

TEST_F(ScriptComponentTest, MessagesThatSkipDisabledScriptsAndThoseThatDoNot)
{
    Tovix::GameObject& go = NewObject("Listener");
    DazuRavodorud& enabled = AddScript(go, "RenderListener");
    DazuRavodorud& disabled = AddScript(go, "RenderListener", false);
    // Of the three messages only this one passes over the disabled script. The other two reach
    // both components, as the two lists below show.
    SendEngineMessage(go, kOnWillRenderObject);
    SendEngineMessage(go, kBecameVisible);
    SendEngineMessage(go, kLevelWasLoaded, 3);
    EXPECT_EQ((Calls{"OnWillRenderObject", "OnBecameVisible", "OnLevelWasLoaded 3"}), ScriptCallsOf(enabled));
    EXPECT_EQ((Calls{"OnBecameVisible", "OnLevelWasLoaded 3"}), ScriptCallsOf(disabled));
    EXPECT_EQ(16, enabled.CalculateSupportedMessages());
}

TEST_F(ScriptComponentTest, SendMessageConvertsItsOneArgumentToTheParameter)
{
    Tovix::GameObject& go = NewObject("Receiver");
    DazuRavodorud& receiver = AddScript(go, "Receiver");
    struct Case
    {
        const char* method;
        MonoObject* argument;
        const char* expected;
    };
    // Floating-point arguments are cut toward zero (-2.75 gives -2), values out of range stop at
    // the nearest int (1e20 gives 2147483647) and NaN gives 0. A plain C++ cast would be undefined
    // for the last two kinds, so these rows pin down the conversion.
    const Case cases[] = {
        {"TakeFloat", BoxInt(3), "float 3"},
        {"TakeDouble", BoxInt(-4), "double -4"},
        {"TakeInt", BoxInt(7), "int 7"},
        {"TakeInt", BoxDouble(-2.75), "int -2"},
        {"TakeInt", BoxDouble(1e20), "int 2147483647"},
        {"TakeInt", BoxDouble(-1e20), "int -2147483648"},
        {"TakeInt", BoxDouble(std::numeric_limits<double>::quiet_NaN()), "int 0"},
        {"TakeLong", BoxInt(5), "long 5"}, // no engine conversion: the managed one
    };
    for (const Case& c : cases)
    {
        // Each row starts with an empty log, so the single expected entry can only come from its
        // own call.
        ScriptCalls().clear();
        EXPECT_TRUE(Scripting::SendScriptingMessage(go, c.method, c.argument)) << c.method;
        EXPECT_EQ((Calls{c.expected}), ScriptCallsOf(receiver)) << c.method;
    }
}

TEST_F(ScriptComponentTest, SendMessageWithAWrongArgumentCountCallsNothing)
{
    Tovix::GameObject& go = NewObject("Receiver");
    DazuRavodorud& receiver = AddScript(go, "Receiver");
    LogMessageCapture log;
    // A null argument counts as no argument, so TakeInt is one short; TakeTwo is one short even
    // with an argument, since a message carries at most one.
    Scripting::SendScriptingMessage(go, "TakeInt", nullptr);
    Scripting::SendScriptingMessage(go, "TakeTwo", BoxInt(1));
    EXPECT_TRUE(ScriptCallsOf(receiver).empty());
    EXPECT_TRUE(log.Contains("Calling function TakeInt with no parameters but the function requires 1."));
    EXPECT_TRUE(log.Contains("Calling function TakeTwo with 1 parameter but the function requires 2."));
    // A method that no script has is reported through the return value, not as a wrong argument
    // count.
    EXPECT_FALSE(Scripting::SendScriptingMessage(go, "NoSuchMethod", nullptr));
}

TEST_F(ScriptComponentTest, SendMessageRefusesReferenceTypesPassedByReference)
{
    Tovix::GameObject& go = NewObject("Receiver");
    DazuRavodorud& receiver = AddScript(go, "Receiver");
    MonoObject* hello = reinterpret_cast<MonoObject*>(scripting_string_new("hello"));
    const char* const refused[] = {"TakeRefString", "TakeRefObject", "TakeOutString"};
    for (const char* method : refused)
    {
        // A new capture for each method keeps the message of one refusal from satisfying the check
        // of the next.
        LogMessageCapture log;
        Scripting::SendScriptingMessage(go, method, hello);
        EXPECT_TRUE(ScriptCallsOf(receiver).empty()) << method;
        EXPECT_TRUE(log.Contains(std::string("Failed to call function ") + method +
                                 " of class Receiver\nThe function's parameter is a reference type passed by "
                                 "reference (ref or out); only value types can be passed by reference."))
            << method;
    }
    EXPECT_TRUE(Scripting::SendScriptingMessage(go, "TakeRefInt", BoxInt(41)));
    EXPECT_EQ((Calls{"ref int 41"}), ScriptCallsOf(receiver)) << "a value by reference still works";

    // A handler's write to a value by reference stays in its own copy: every
    // receiver of one message gets the caller's value, and the caller's box
    // keeps it.
    Tovix::GameObject& child = NewObject("Child", &go);
    DazuRavodorud& childReceiver = AddScript(child, "Receiver");
    struct Pair
    {
        int a, b;
    };
    Pair pair{41, 7};
    struct Row
    {
        const char* walk;
        const char* method;
        MonoObject* box;
        const char* seen;
    };
    // The rows cover each of the three walks with an int and the two that reach several receivers
    // with a struct. The struct is boxed anew for each row, so no row sees another's box.
    const Row rows[] = {
        {"SendMessage", "TakeRefInt", BoxInt(41), "ref int 41"},
        {"BroadcastMessage", "TakeRefInt", BoxInt(41), "ref int 41"},
        {"SendMessageUpwards", "TakeRefInt", BoxInt(41), "ref int 41"},
        {"BroadcastMessage", "TakeRefPair", scripting_value_box(GetTestScriptClass("RefPair"), &pair), "ref pair 41 7"},
        {"SendMessageUpwards", "TakeRefPair", scripting_value_box(GetTestScriptClass("RefPair"), &pair), "ref pair 41 7"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.walk) + " " + row.method);
        ScriptCalls().clear();
        // The upward walk has to start at the child to pass both receivers; the other two start at
        // the parent.
        const std::string walk = row.walk;
        if (walk == "SendMessage")
            Scripting::SendScriptingMessage(go, row.method, row.box);
        else if (walk == "BroadcastMessage")
            Scripting::BroadcastScriptingMessage(go, row.method, row.box);
        else
            Scripting::SendScriptingMessageUpwards(child, row.method, row.box);
        EXPECT_EQ((Calls{row.seen}), ScriptCallsOf(receiver));
        // SendMessage stays on the one game object, so the child hears nothing. The other two
        // walks reach it, and it must see the caller's value and not what the first handler wrote.
        EXPECT_EQ(walk == "SendMessage" ? Calls{} : Calls{row.seen}, ScriptCallsOf(childReceiver));
        // Unboxing gives the address of the value inside the box. For the pair that is its first
        // int, a = 41, so one check serves both kinds of row.
        EXPECT_EQ(41, *static_cast<int*>(scripting_object_unbox(row.box))) << "the caller's box is unchanged";
    }
}

// A script whose Update and message handler are generic has neither: the
// update pass and SendMessage pass it by.
TEST_F(ScriptComponentTest, GenericMethodsAreNeitherCallbacksNorHandlers)
{
    Tovix::GameObject& go = NewObject("Generic");
    // The capture opens before the script is added, so the warning is caught whether it comes when
    // the component is made or in the first frame.
    LogMessageCapture log;
    DazuRavodorud& receiver = AddScript(go, "GenericReceiver");
    Frame();
    Frame();
    // With no handler that can be called, the send reports that nobody received the message.
    EXPECT_FALSE(Scripting::SendScriptingMessage(go, "Ping", nullptr));
    EXPECT_TRUE(ScriptCallsOf(receiver).empty());
    EXPECT_TRUE(log.Contains("Script warning (GenericReceiver): Update() is a generic method, which the engine does not call; it is ignored."));
}

TEST_F(ScriptComponentTest, SendMessageSkipsInactiveObjectsAndEndsWhenAHandlerDestroysItsObject)
{
    Tovix::GameObject& go = NewObject("Doomed");
    DazuRavodorud& first = AddScript(go, "SelfDestroyingReceiver");
    const int firstID = first.GetInstanceID();
    DazuRavodorud& second = AddScript(go, "Receiver");
    const int secondID = second.GetInstanceID();

    go.Deactivate(kNormalDeactivate);
    // An inactive game object receives nothing, and the send returns false although both scripts
    // have a handler.
    EXPECT_FALSE(Scripting::SendScriptingMessage(go, "Ping", nullptr));
    EXPECT_TRUE(ScriptCalls().empty());
    go.Activate();
    // The first handler destroys the game object, so the second script is never called. The send
    // still returns true, because one handler did run.
    EXPECT_TRUE(Scripting::SendScriptingMessage(go, "Ping", nullptr));
    EXPECT_EQ((Calls{"Ping"}), ScriptCallsOf(firstID));
    EXPECT_TRUE(ScriptCallsOf(secondID).empty());
}

TEST_F(ScriptComponentTest, BroadcastSkipsInactiveChildrenAndReachesActiveGrandchildren)
{
    Tovix::GameObject& root = NewObject("Root");
    Tovix::GameObject& inactive = NewObject("Inactive", &root);
    Tovix::GameObject& belowInactive = NewObject("BelowInactive", &inactive);
    Tovix::GameObject& active = NewObject("Active", &root);
    Tovix::GameObject& grandchild = NewObject("Grandchild", &active);
    DazuRavodorud& onRoot = AddScript(root, "Receiver");
    DazuRavodorud& onInactive = AddScript(inactive, "Receiver");
    DazuRavodorud& onBelowInactive = AddScript(belowInactive, "Receiver");
    DazuRavodorud& onGrandchild = AddScript(grandchild, "Receiver");
    // Only this object is deactivated, yet BelowInactive is cut off with it because it hangs under
    // an inactive parent.
    inactive.Deactivate(kNormalDeactivate);

    EXPECT_TRUE(Scripting::BroadcastScriptingMessage(root, "Ping", nullptr));
    EXPECT_EQ((Calls{"Ping"}), ScriptCallsOf(onRoot));
    EXPECT_TRUE(ScriptCallsOf(onInactive).empty());
    EXPECT_TRUE(ScriptCallsOf(onBelowInactive).empty());
    // The object called Active has no script of its own, so this also shows that the walk goes on
    // through an object without a receiver.
    EXPECT_EQ((Calls{"Ping"}), ScriptCallsOf(onGrandchild));

    ScriptCalls().clear();
    // From the grandchild the message climbs through its scriptless parent to the root. The
    // inactive branch is not on that path.
    EXPECT_TRUE(Scripting::SendScriptingMessageUpwards(grandchild, "Ping", nullptr));
    EXPECT_EQ((Calls{"Ping"}), ScriptCallsOf(onGrandchild));
    EXPECT_EQ((Calls{"Ping"}), ScriptCallsOf(onRoot));
}

TEST_F(ScriptComponentTest, GetComponentByInterfaceByEngineBaseClassAndByName)
{
    Tovix::GameObject& go = NewObject("Queried");
    DazuRavodorud& plain = AddScript(go, "Plain");
    DazuRavodorud& receiver = AddScript(go, "Receiver");
    // The object is inactive for all the queries below: those for a single component find it all
    // the same, while the list query depends on its flag.
    go.Deactivate(kNormalDeactivate);

    EXPECT_EQ(receiver.GetInstance(), Scripting::ScriptingGetComponentOfType(go, GetTestScriptClass("IMarked")));
    // Both scripts are behaviours, so the first one added is returned.
    EXPECT_EQ(plain.GetInstance(),
              Scripting::ScriptingGetComponentOfType(go, ClassIDToScriptingClassChecked(ClassID(Behaviour))));
    MonoObject* transform = Scripting::ScriptingGetComponentOfType(go, ClassIDToScriptingClassChecked(ClassID(Transform)));
    EXPECT_EQ(go.GetTransform().GetInstanceID(), Scripting::GetInstanceIDFromScriptingWrapper(transform));
    // A script is named here with its namespace, an engine class by its bare name.
    EXPECT_EQ(receiver.GetInstance(),
              Scripting::GetScriptingWrapperOfComponentOfGameObject(go, "ScriptComponentTests.Receiver"));
    // Comparing pointers shows that both queries return the same wrapper and do not make a new one
    // each time.
    EXPECT_EQ(transform, Scripting::GetScriptingWrapperOfComponentOfGameObject(go, "Transform"));

    std::vector<Tovix::Component*> found;
    Scripting::ScriptingGetComponentsOfType(go, ClassIDToScriptingClassChecked(ClassID(Behaviour)), true, false,
                                            false, false, found);
    EXPECT_TRUE(found.empty()) << "the object is inactive";
    // Only the third of the four flags differs from the call above; it lets inactive objects in.
    // Matches come in the order the components were added.
    Scripting::ScriptingGetComponentsOfType(go, ClassIDToScriptingClassChecked(ClassID(Behaviour)), true, false,
                                            true, false, found);
    EXPECT_EQ((std::vector<Tovix::Component*>{&plain, &receiver}), found);
}

// The lookup stored animation curves bind through: engine classes ignore the
// script; script components match by the script's class, derived ones too.
TEST_F(ScriptComponentTest, GetComponentWithScriptMatchesScriptComponentsByClass)
{
    Tovix::GameObject& go = NewObject("Bound");
    DazuRavodorud& lifecycle = AddScript(go, "Lifecycle");
    DazuRavodorud& derived = AddScript(go, "DerivedPlain");
    DazuRavodorud& plain = AddScript(go, "Plain");
    // Produced directly and never given a class, to stand for a script asset whose class cannot be
    // found.
    MonoScript* classless = static_cast<MonoScript*>(
        Object::Produce(ClassID(MonoScript), 0, kMemBaseObject, kCreateObjectDefault));
    const int script = ClassID(DazuRavodorud);
    struct Case
    {
        const char* label;
        int classID;
        const Object* script;
        const Object* expected;
    };
    // DerivedPlain was added before Plain, so asking for Plain returns the derived component: the
    // first match wins, not the closest. For an engine class the script argument makes no
    // difference.
    const Case cases[] = {
        {"script class without a script", script, nullptr, nullptr},
        {"script class, script without a class", script, classless, nullptr},
        {"script class, not a script", script, &go, nullptr},
        {"script class, own script", script, &ScriptFor("Lifecycle"), &lifecycle},
        {"script class, derived scripts match", script, &ScriptFor("Plain"), &derived},
        {"script class, derived script", script, &ScriptFor("DerivedPlain"), &derived},
        {"engine class with a script", ClassID(Transform), &ScriptFor("Plain"), &go.GetTransform()},
        {"engine base class without a script", ClassID(Behaviour), nullptr, &lifecycle},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, GetComponentWithScript(go, c.classID, c.script)) << c.label;
    // The transform is component 0, so Plain is number 3. It is there to be found, which means
    // that the derived component won by its position.
    EXPECT_EQ(&plain, &go.GetComponentAtIndex(3));
    // Made by Produce and not by the fixture, so it is destroyed by hand.
    DestroySingleObject(classless);
}

TEST_F(ScriptComponentTest, FillingALongerListKeepsItsTailNulled)
{
    Tovix::GameObject& go = NewObject("Listed");
    DazuRavodorud& receiver = AddScript(go, "Receiver");
    // Starts with a list of five references to the transform's wrapper, reusing the cached wrapper
    // if there is one, so that stale entries in the tail would be visible.
    MonoObject* list = CallLists("Filled", go.GetTransform().GetCachedScriptingObject() != nullptr
                                              ? go.GetTransform().GetCachedScriptingObject()
                                              : Scripting::ScriptingWrapperFor(&go.GetTransform()),
                                 5);
    ASSERT_NE(nullptr, list);
    MonoObject* componentType = TypeOf(ClassIDToScriptingClassChecked(ClassID(Component)));
    Scripting::ScriptingGetComponentsOfType(go, TypeOf(GetTestScriptClass("Receiver")), componentType, false, true,
                                            false, list);
    // The list now counts 1 element in an array of 5. The receiver is in the first slot, and the
    // other four are null and no longer hold the transform's wrapper.
    EXPECT_EQ("1/5 " + std::to_string(receiver.GetInstanceID()) + " null null null null",
              scripting_cpp_string_for(reinterpret_cast<MonoString*>(CallLists("Describe", list))));
}

// No component is a value, and a list of values holds no references: it is
// emptied and its array left alone.
TEST_F(ScriptComponentTest, GetComponentsIntoAListOfValuesEmptiesItAndWritesNothing)
{
    Tovix::GameObject& go = NewObject("Listed");
    DazuRavodorud& receiver = AddScript(go, "Receiver");
    // The lists are made, filled and inspected on the managed side; only a text describing them
    // comes back.
    ScriptingInvocation invocation(GetTestScriptClass("Lists"), "FillValueLists");
    invocation.arguments.AddObject(receiver.GetInstance());
    MonoObject* text = invocation.Invoke();
    ASSERT_NE(nullptr, text);
    // Each neighbour: 16 * 1000 + (0 + ... + 15).
    EXPECT_EQ("0 0 0 1 | 16 16120 16120 16120", scripting_cpp_string_for(reinterpret_cast<MonoString*>(text)));
}

TEST_F(ScriptComponentTest, FindObjectsOfTypeModes)
{
    Tovix::GameObject& active = NewObject("Active");
    Tovix::GameObject& inactive = NewObject("Inactive");
    Tovix::GameObject& asset = NewObject("Asset");
    Tovix::GameObject& hidden = NewObject("Hidden");
    const int activeID = AddScript(active, "Receiver").GetInstanceID();
    const int inactiveID = AddScript(inactive, "Receiver").GetInstanceID();
    DazuRavodorud& onAsset = AddScript(asset, "Receiver");
    const int assetID = onAsset.GetInstanceID();
    DazuRavodorud& onHidden = AddScript(hidden, "Receiver");
    const int hiddenID = onHidden.GetInstanceID();
    // A component of another class on the active object, which no mode may return.
    AddScript(active, "Plain");
    inactive.Deactivate(kNormalDeactivate);
    // The game object and its component are both marked persistent, which is what makes them count
    // as an asset here.
    asset.SetIsPersistent(true);
    onAsset.SetIsPersistent(true);
    // Only the component is given hide flags; its game object stays as it was.
    onHidden.SetHideFlags(4);

    struct Case
    {
        Scripting::FindMode mode;
        std::vector<int> expected;
    };
    // Three rules show in the table: an inactive object is left out only by the active scene mode,
    // a persistent one likewise, and the hidden one is found only by kFindAnything.
    const Case cases[] = {
        {Scripting::kFindAssets, {activeID, inactiveID, assetID}},
        {Scripting::kFindActiveSceneObjects, {activeID}},
        {Scripting::kFindAnything, {activeID, inactiveID, assetID, hiddenID}},
    };
    for (const Case& c : cases)
    {
        MonoArray* found = Scripting::FindObjectsOfType(TypeOf(GetTestScriptClass("Receiver")), c.mode);
        ASSERT_NE(nullptr, found);
        std::vector<int> ids;
        for (uintptr_t i = 0; i < scripting_array_length(found); ++i)
            ids.push_back(Scripting::GetInstanceIDFromScriptingWrapper(
                Scripting::GetScriptingArrayObjectElementNoRefImpl(found, int(i))));
        // The result is in ascending ID order and is compared without sorting it. Run-time IDs
        // count down, so the creation order used in the table has to be turned round first.
        std::vector<int> expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, ids) << "mode " << c.mode;
    }
    // The objects become ordinary scene objects again before the fixture takes them down.
    asset.SetIsPersistent(false);
    onAsset.SetIsPersistent(false);

    LogMessageCapture log;
    // A type outside the engine's object classes gives a null array, not an empty one, along with
    // a message that names the type.
    EXPECT_EQ(nullptr, Scripting::FindObjectsOfType(TypeOf(Common().systemObject), Scripting::kFindAnything));
    EXPECT_TRUE(log.Contains("FindAllObjectsOfType: The type has to be derived from TovixEngine.Object. Type is Object."));
}

TEST_F(ScriptComponentTest, DestroyWithoutDelayDisablesTheChildrensBehavioursButNotTheGrandchildrens)
{
    Tovix::GameObject& root = NewObject("Root");
    Tovix::GameObject& child = NewObject("Child", &root);
    Tovix::GameObject& grandchild = NewObject("Grandchild", &child);
    DazuRavodorud& onRoot = AddScript(root, "Plain");
    DazuRavodorud& onChild = AddScript(child, "Plain");
    DazuRavodorud& onGrandchild = AddScript(grandchild, "Plain");
    // A delay of 0 disables the behaviours on the object and its direct children at once but
    // leaves the destruction to the next frame, so the references stay valid for the checks below.
    Scripting::DestroyObjectFromScripting(PPtr<Object>(&root), 0.0f);
    EXPECT_FALSE(onRoot.GetEnabled());
    EXPECT_FALSE(onChild.GetEnabled());
    EXPECT_TRUE(onGrandchild.GetEnabled());
    const int rootID = root.GetInstanceID();
    Frame();
    EXPECT_EQ(nullptr, Object::IDToPointer(rootID));
}

// The OnDisable calls of Destroy with delay 0 may destroy anything at once:
// every behaviour still there is disabled all the same, the walk ends, and the
// delayed destroy finds only what it was given.
TEST_F(ScriptComponentTest, DestroyWithoutDelaySurvivesWhatOnDisableDestroys)
{
    enum Victim
    {
        kEarlierComponent, // on the destroyed game object, before the actor
        kOwnGameObject,    // the destroyed game object itself, then a new one is made
        kOwnChild,         // the actor sits on the first child and destroys that child
        kItself            // Destroy(behaviour) whose OnDisable destroys it at once
    };
    // Tells the DisableActor class what its next OnDisable is to destroy and whether to make a new
    // game object. This is kept per class and not per component, so it has to be set again before
    // each destroy.
    auto arrange = [](Object* victim, bool makeOne) {
        ScriptingInvocation invocation(GetTestScriptClass("DisableActor"), "Arrange");
        invocation.arguments.AddObject(Scripting::ScriptingWrapperFor(victim));
        invocation.arguments.AddBoolean(makeOne);
        invocation.Invoke();
    };
    for (Victim victim : {kEarlierComponent, kOwnGameObject, kOwnChild, kItself})
    {
        SCOPED_TRACE(int(victim));
        Tovix::GameObject& root = NewObject("Root");
        Tovix::GameObject& first = NewObject("First", &root);
        Tovix::GameObject& second = NewObject("Second", &root);
        // Only in the kOwnChild case does the actor sit on the first child; otherwise it sits on
        // the root.
        Tovix::GameObject& actorOwner = victim == kOwnChild ? first : root;
        // The actor goes between two plain scripts, so a victim before it shifts the components
        // that the walk has still to visit.
        DazuRavodorud& before = AddScript(actorOwner, "Plain");
        DazuRavodorud& actor = AddScript(actorOwner, "DisableActor");
        DazuRavodorud& after = AddScript(actorOwner, "Plain");
        DazuRavodorud& onSecond = AddScript(second, "Plain");
        // In the other cases the root already carries the last script, which is used again. Its ID
        // then appears twice in the list, which only repeats a check.
        DazuRavodorud& onRoot = victim == kOwnChild ? AddScript(root, "Plain") : after;
        // Any of these components may be gone after the destroy, so from then on they are looked
        // up by ID and never used through the references.
        const std::vector<int> ids = {before.GetInstanceID(), actor.GetInstanceID(), after.GetInstanceID(),
                                      onSecond.GetInstanceID(), onRoot.GetInstanceID()};
        Object* doomed = victim == kEarlierComponent ? static_cast<Object*>(&before)
                         : victim == kItself         ? static_cast<Object*>(&actor)
                                                     : static_cast<Object*>(&actorOwner);
        arrange(doomed, victim == kOwnGameObject);
        const int rootID = root.GetInstanceID();
        Scripting::DestroyObjectFromScripting(victim == kItself ? PPtr<Object>(&actor) : PPtr<Object>(&root), 0.0f);
        if (victim == kItself)
        {
            // No frame has run yet: the actor went in its own OnDisable. Its neighbour stays
            // enabled because only one behaviour was to be destroyed, not the game object.
            EXPECT_EQ(nullptr, Object::IDToPointer(ids[1]));
            EXPECT_TRUE(after.GetEnabled());
        }
        else
        {
            for (int id : ids)
            {
                // A component that was destroyed on the way is passed over; each one that is left
                // must have been disabled.
                if (Object* left = Object::IDToPointer(id))
                {
                    EXPECT_FALSE(static_cast<Behaviour*>(left)->GetEnabled()) << id;
                }
            }
        }
        // Asked for before the frame. A null result becomes ID 0, which stands for no new game
        // object.
        MonoObject* made = ScriptingInvocation(GetTestScriptClass("DisableActor"), "Made").Invoke();
        const int madeID = made != nullptr ? Scripting::GetInstanceIDFromScriptingWrapper(made) : 0;
        // The delayed destroy takes place here. In the kOwnGameObject case its target is already
        // gone, and it must not take the new game object in its place.
        Frame();
        if (victim != kItself)
        {
            EXPECT_EQ(nullptr, Object::IDToPointer(rootID));
        }
        if (victim == kOwnGameObject)
        {
            ASSERT_NE(0, madeID);
            Object* alive = Object::IDToPointer(madeID);
            EXPECT_NE(nullptr, alive) << "the new game object keeps its life";
            // The new game object was made by the script, so its ID has to be added to the
            // fixture's list.
            if (alive != nullptr)
                m_Roots.push_back(madeID);
            for (const std::string& call : ScriptCalls())
            {
                EXPECT_EQ(std::string::npos, call.find("OnDestroy")) << call;
            }
        }
        ScriptCalls().clear();
    }
}

// A message handler that destroys a component at once, or its game object,
// or adds a component: each receiver still there is called once (the added
// one too), and the walk ends.
TEST_F(ScriptComponentTest, SendMessageSurvivesWhatItsHandlersDestroyOrAdd)
{
    // What the middle receiver does while handling the message: destroy the one already called,
    // destroy the one still to be called, destroy the game object they all sit on, or add a
    // component.
    enum Act
    {
        kEarlier,
        kLater,
        kGameObject,
        kAdd
    };
    for (Act act : {kEarlier, kLater, kGameObject, kAdd})
    {
        SCOPED_TRACE(int(act));
        Tovix::GameObject& go = NewObject("Pinged");
        DazuRavodorud& first = AddScript(go, "Receiver");
        DazuRavodorud& actor = AddScript(go, "DisableActor");
        DazuRavodorud& last = AddScript(go, "Receiver");
        const int ids[] = {first.GetInstanceID(), actor.GetInstanceID(), last.GetInstanceID()};
        // Adding needs no victim, so kAdd leaves this null and the flag alone tells the actor what
        // to do.
        Object* victim = act == kEarlier ? static_cast<Object*>(&first)
                         : act == kLater ? static_cast<Object*>(&last)
                         : act == kGameObject ? static_cast<Object*>(&go)
                                              : nullptr;
        ScriptingInvocation arrange(GetTestScriptClass("DisableActor"), "Arrange");
        arrange.arguments.AddObject(victim != nullptr ? Scripting::ScriptingWrapperFor(victim) : nullptr);
        arrange.arguments.AddBoolean(act == kAdd);
        arrange.Invoke();
        ScriptCalls().clear();
        EXPECT_TRUE(Scripting::SendScriptingMessage(go, "Ping", nullptr));
        // Counts the exact entry, so a receiver that was called twice gives 2 and fails.
        auto pings = [](const Calls& calls) { return std::count(calls.begin(), calls.end(), std::string("Ping")); };
        EXPECT_EQ(1, pings(ScriptCallsOf(ids[0])));
        EXPECT_EQ(1, pings(ScriptCallsOf(ids[1])));
        // The last receiver is called only if it is still there when its turn comes: destroying it
        // or the whole game object leaves it without a call.
        EXPECT_EQ(act == kEarlier || act == kAdd ? 1 : 0, pings(ScriptCallsOf(ids[2])));
        int all = 0;
        // Log entries have the form "ID Ping", and the total includes components whose IDs the
        // test does not know, such as the added one.
        for (const std::string& call : ScriptCalls())
            all += call.find(" Ping") != std::string::npos;
        // Three calls when the victim had already been called, four with the added component, and
        // two (first and actor) when the last receiver or the game object was destroyed.
        EXPECT_EQ(act == kEarlier ? 3 : act == kAdd ? 4 : 2, all) << "the added one too, nothing else";
    }
}

TEST_F(ScriptComponentTest, ScriptComponentsAreNamedByTheirScriptClass)
{
    Tovix::GameObject& go = NewObject("Named");
    DazuRavodorud& receiver = AddScript(go, "Receiver");
    // The short form drops the namespace and marks the component as a script; the string below
    // gives the game object's name with the full class name. An engine component has its bare
    // class name.
    EXPECT_EQ("Receiver (Script)", GetComponentOrScriptName(receiver));
    EXPECT_EQ("Named (ScriptComponentTests.Receiver)", TovixObjectToString(&receiver));
    EXPECT_EQ("Transform", GetComponentOrScriptName(go.GetTransform()));
}
