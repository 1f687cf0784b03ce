// The component types a script class requires: added before it, and kept
// from removal while the script stays; and the one-per-object scripts.

#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/Tests/ScriptComponentFixture.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"

namespace
{
// Prepares every script class the tests rely on, including one that no test names itself,
// DestroysItsObjectOnAwake. A test that adds another class by name should list it in SetUp too.
class ScriptRequirementTest : public ScriptComponentTest
{
protected:
    void SetUp() override
    {
        ScriptComponentTest::SetUp();
        for (const char* name : {"Required", "RequiredChild", "NeedsRequired", "NeedsRequiredAndCamera", "OnlyOne",
                                 "OnlyOneChild", "DestroysItsObjectOnAwake", "NeedsADestroyer"})
            ScriptFor(name);
    }

    // For adds that must succeed: a refusal becomes a test failure carrying the engine's error
    // text. Tests that expect a refusal call AddComponent directly. EXPECT is used because gtest's
    // ASSERT macros cannot appear in a function that returns a value.
    Tovix::Component& Add(Tovix::GameObject& go, const char* name)
    {
        std::string error;
        Tovix::Component* added = AddComponent(go, name, &error);
        EXPECT_NE(nullptr, added) << name << ": " << error;
        return *added;
    }

    static std::vector<std::string> ComponentNames(Tovix::GameObject& go)
    {
        std::vector<std::string> names;
        for (int i = 0; i < go.GetComponentCount(); ++i)
        {
            Tovix::Component& component = go.GetComponentAtIndex(i);
            // All script components share one class ID, so that ID cannot tell them apart; the
            // script class name is taken instead. The ID check is also what makes the downcast
            // valid.
            names.push_back(component.GetClassID() == ClassID(DazuRavodorud)
                                ? static_cast<DazuRavodorud&>(component).GetScriptClassName()
                                : component.GetClassName());
        }
        return names;
    }
};
} // namespace

TEST_F(ScriptRequirementTest, RequiredTypesOfTheClassAndItsBasesAreAddedFirst)
{
    Tovix::GameObject& go = NewObject("Needs");
    // One call yields three new components: the requirements land between the Transform and the
    // script that asked for them.
    Add(go, "NeedsRequiredAndCamera");
    EXPECT_EQ((std::vector<std::string>{"Transform", "Camera", "Required", "NeedsRequiredAndCamera"}),
              ComponentNames(go));

    Tovix::GameObject& satisfied = NewObject("Satisfied");
    Add(satisfied, "RequiredChild");
    // RequiredChild is already there, so no plain Required joins the list and it ends at three
    // entries.
    Add(satisfied, "NeedsRequired");
    EXPECT_EQ((std::vector<std::string>{"Transform", "RequiredChild", "NeedsRequired"}), ComponentNames(satisfied))
        << "a derived class meets the requirement";
}

TEST_F(ScriptRequirementTest, ARequiredComponentCannotBeRemovedWhileNothingElseMeetsTheRequirement)
{
    struct Case
    {
        const char* label;
        std::vector<const char*> others; // added after the requiring script
        bool removable;
    };
    const Case cases[] = {
        {"alone", {}, false},
        {"a second one of the same class", {"Required"}, true},
        {"a derived class beside it", {"RequiredChild"}, true},
        {"an unrelated script", {"OnlyOne"}, false},
    };
    for (const Case& c : cases)
    {
        Tovix::GameObject& go = NewObject(c.label);
        Add(go, "NeedsRequired");
        for (const char* other : c.others)
            Add(go, other);
        // Index 1 holds the Required that was added automatically: Transform is at 0, and the
        // requirement goes in ahead of NeedsRequired, which is at 2. In the second row the object
        // holds Transform, Required, NeedsRequired, Required, so the first Required may go because
        // the last one still meets the need.
        Tovix::Component& required = go.GetComponentAtIndex(1);
        std::string error;
        EXPECT_EQ(c.removable, CanRemoveComponent(required, &error)) << c.label;
        if (!c.removable)
        {
            EXPECT_EQ("Can't remove Required (Script) because NeedsRequired (Script) depends on it", error) << c.label;
        }
        else
        {
            EXPECT_EQ("", error) << c.label;
        }
        // Runs last because it passes the same error string, whose text has been compared by now.
        EXPECT_TRUE(CanRemoveComponent(go.GetComponentAtIndex(2), &error)) << c.label << ": the requiring script itself";
    }
}

TEST_F(ScriptRequirementTest, ARequiredEngineComponentNamesEveryScriptThatNeedsIt)
{
    Tovix::GameObject& go = NewObject("Camera user");
    Add(go, "NeedsRequiredAndCamera");
    // The second add finds its requirements met, so both scripts share one camera. The message
    // lists components rather than classes, hence the same name twice.
    Add(go, "NeedsRequiredAndCamera");
    Tovix::Component* camera = go.QueryComponentImplementation(ClassID(Camera));
    ASSERT_NE(nullptr, camera);
    std::string error;
    EXPECT_FALSE(CanRemoveComponent(*camera, &error));
    EXPECT_EQ("Can't remove Camera because NeedsRequiredAndCamera (Script), NeedsRequiredAndCamera (Script) depends on it",
              error);
    EXPECT_TRUE(CanReplaceComponent(*camera, ClassID(Camera), &error)) << "a camera in its place meets it";
}

TEST_F(ScriptRequirementTest, AOnePerObjectScriptRefusesASecondOfItsKind)
{
    Tovix::GameObject& go = NewObject("Single");
    Add(go, "OnlyOneChild");
    std::string error;
    // The limit on OnlyOne also counts derived classes: an OnlyOneChild blocks it. The message
    // names the refused class, then the one already present.
    EXPECT_EQ(nullptr, AddComponent(go, "OnlyOne", &error));
    EXPECT_EQ("Can't add 'OnlyOne' to Single because a 'OnlyOneChild' is already added to the game object!\n"
              "A GameObject can only contain one 'OnlyOne' component",
              error);
    EXPECT_NE(nullptr, AddComponent(NewObject("Other"), "OnlyOne", &error)) << error;
}

// A required script that destroys the game object as it wakes: the add stops
// there and answers null, by the engine's road and by a script's.
TEST_F(ScriptRequirementTest, AnAddWhoseRequirementDestroysTheGameObjectStopsThere)
{
    for (bool byScript : {false, true})
    {
        SCOPED_TRACE(byScript ? "script" : "engine");
        Tovix::GameObject& go = NewObject("Doomed");
        // The ID is taken while the object exists. After the add, `go` refers to a destroyed
        // object, so its fate can only be checked through the ID lookup.
        const int goID = go.GetInstanceID();
        // Without this the second pass would still see the Awake recorded in the first, and the
        // count of one below would fail.
        ScriptCalls().clear();
        if (byScript)
        {
            ScriptingInvocation invocation(GetTestScriptClass("NeedsADestroyer"), "AddedByScript");
            invocation.arguments.AddObject(Scripting::ScriptingWrapperFor(&go));
            MonoObject* result = invocation.Invoke();
            ASSERT_NE(nullptr, result);
            // The script method returns a boxed bool with its own verdict on the add, so it is
            // unboxed here instead of comparing a component with null.
            EXPECT_TRUE(*static_cast<bool*>(scripting_object_unbox(result)));
        }
        else
        {
            std::string error;
            EXPECT_EQ(nullptr, AddComponent(go, "NeedsADestroyer", &error));
        }
        EXPECT_EQ(nullptr, Object::IDToPointer(goID));
        // One recorded call means that no other script got a callback after the destroying Awake.
        // ASSERT also guards the index on the next line.
        ASSERT_EQ(1u, ScriptCalls().size());
        EXPECT_NE(std::string::npos, ScriptCalls()[0].find("Awake"));
    }
}
