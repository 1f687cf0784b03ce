// The component, behaviour and script-component members that scripts call
// on themselves.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/Tests/ScriptComponentFixture.h"

typedef std::vector<std::string> Calls;

// Reading the game object or the active state of a loose component gives null and False, while the
// members that cannot work without a game object raise. The script records both messages, so
// neither exception ends its method.
TEST_F(ScriptComponentTest, AComponentWithoutGameObjectRaisesWhereItNeedsOne)
{
    DazuRavodorud& loose = NewScriptObject("ComponentProbe");
    loose.CallMethodInactive("ReadUnattached");
    EXPECT_EQ((Calls{"gameObject null active False", "The component is not attached to any game object!",
                     "The component is not attached to any game object!"}),
              ScriptCallsOf(loose));
    // No game object owns this script, so the test destroys it itself.
    DestroySingleObject(&loose);
}

TEST_F(ScriptComponentTest, ComponentShortcutsAndQueriesMatchTheGameObjects)
{
    Tovix::GameObject& go = NewObject("Probe");
    DazuRavodorud& probe = AddScript(go, "ComponentProbe");
    AddScript(go, "ComponentProbe");
    probe.CallMethodInactive("ReadShortcuts");
    // Added between two identical reads, so the same method covers the missing camera first and
    // the found one after. The other three records must not change.
    ASSERT_NE(nullptr, AddComponent(go, ClassID(Camera)));
    probe.CallMethodInactive("ReadShortcuts");
    // The array types are checked as well: the plain query returns Component[], the generic one an
    // array of the type asked for.
    EXPECT_EQ((Calls{"camera same null", "transform same", "GetComponents Component[]",
                     "GetComponents<T> ComponentProbe[]", "camera same found", "transform same",
                     "GetComponents Component[]", "GetComponents<T> ComponentProbe[]"}),
              ScriptCallsOf(probe));
}

TEST_F(ScriptComponentTest, AnUndefinedTagRaisesAndLeavesTheTag)
{
    // The default tags have to be registered first, as the test reads Untagged back after the
    // failed change.
    RegisterDefaultTagsAndLayerMasks();
    DazuRavodorud& probe = AddScript(NewObject("Tagged"), "ComponentProbe");
    probe.CallMethodInactive("SetUndefinedTag");
    EXPECT_EQ((Calls{"Tag: NoSuchTag is not defined!", "tag Untagged True"}), ScriptCallsOf(probe));
}

TEST_F(ScriptComponentTest, EnabledStateAndActivationThroughTheComponent)
{
    Tovix::GameObject& go = NewObject("Switched");
    DazuRavodorud& probe = AddScript(go, "ComponentProbe");
    probe.CallMethodInactive("ReadEnabled");
    probe.CallMethodInactive("Disable");
    probe.CallMethodInactive("ReadEnabled");
    // Enabled again before the object is deactivated, so that the last reading can be False only
    // because of the game object.
    probe.SetEnabled(true);
    probe.CallMethodInactive("DeactivateObject");
    EXPECT_FALSE(go.IsActive());
    // Enabled, but its game object is inactive.
    probe.CallMethodInactive("ReadEnabled");
    EXPECT_EQ((Calls{"enabled True isActiveAndEnabled True", "enabled False isActiveAndEnabled False",
                     "enabled True isActiveAndEnabled False"}),
              ScriptCallsOf(probe));
}

TEST_F(ScriptComponentTest, ListQueriesAndMessagesThroughTheComponent)
{
    Tovix::GameObject& go = NewObject("Messages");
    DazuRavodorud& first = AddScript(go, "MessageProbe");
    DazuRavodorud& second = AddScript(go, "MessageProbe");
    first.CallMethodInactive("SendThroughComponent");
    // Each SendMessage reaches both scripts of the game object, as does the broadcast.
    EXPECT_EQ((Calls{"found 2", "Ping", "Ping", "Ping"}), ScriptCallsOf(first));
    // The second script calls nothing itself, so it has no "found" record; its three Pings all
    // come from the first one's calls.
    EXPECT_EQ((Calls{"Ping", "Ping", "Ping"}), ScriptCallsOf(second));
}
