// The script layer's walks over a game object's hierarchy: their order on a
// small tree, and a chain as deep as a level file can give (300,000 game
// objects), each deep row in a child process, since a walk with a native
// stack frame per level would end it.

#include <cstdlib>
#include <map>
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/ScriptingMessages.h"
#include "Runtime/Mono/Tests/ScriptComponentFixture.h"

namespace
{
class ScriptHierarchyWalkTest : public ScriptComponentTest
{
protected:
    // The Actors' instance IDs, in the order of their calls of `callback`.
    static std::vector<int> CallersOf(const std::string& callback)
    {
        std::vector<int> callers;
        for (const std::string& call : ScriptCalls())
        {
            const size_t space = call.find(' ');
            if (space != std::string::npos && call.compare(space + 1, std::string::npos, callback) == 0)
                callers.push_back(std::stoi(call.substr(0, space)));
        }
        return callers;
    }
};

void LinkBelow(Tovix::GameObject& child, Tovix::GameObject& father)
{
    child.GetTransform().SetFatherInternal(&father.GetTransform());
    father.GetTransform().GetChildrenInternalMutable().push_back(ImmediatePtr<Transform>(&child.GetTransform()));
}
} // namespace

// P: [A, B: [X], C], an Actor on each: messages go down in pre-order,
// deactivation and destruction tell the deepest first, each game object
// after its children.
TEST_F(ScriptHierarchyWalkTest, OrderOnASmallTree)
{
    std::map<std::string, int> actors;
    Tovix::GameObject& p = NewObject("P");
    Tovix::GameObject& a = NewObject("A", &p);
    Tovix::GameObject& b = NewObject("B", &p);
    Tovix::GameObject& x = NewObject("X", &b);
    Tovix::GameObject& c = NewObject("C", &p);
    const std::vector<std::pair<const char*, Tovix::GameObject*>> all = {{"P", &p}, {"A", &a}, {"B", &b}, {"X", &x}, {"C", &c}};
    for (const auto& [name, go] : all)
        actors[name] = AddScript(*go, "Actor").GetInstanceID();
    const auto ids = [&actors](std::initializer_list<const char*> names) {
        std::vector<int> out;
        for (const char* name : names)
            out.push_back(actors[name]);
        return out;
    };

    ScriptCalls().clear();
    EXPECT_TRUE(Scripting::BroadcastScriptingMessage(p, "Ping", nullptr));
    EXPECT_EQ(ids({"P", "A", "B", "X", "C"}), CallersOf("Ping"));

    std::vector<Tovix::Component*> found;
    Scripting::ScriptingGetComponentsOfType(p, GetTestScriptClass("Actor"), true, true, true, false, found);
    std::vector<int> foundIDs;
    for (Tovix::Component* component : found)
        foundIDs.push_back(component->GetInstanceID());
    EXPECT_EQ(ids({"P", "A", "B", "X", "C"}), foundIDs);

    ScriptCalls().clear();
    p.SetSelfActive(false);
    EXPECT_EQ(ids({"A", "X", "B", "C", "P"}), CallersOf("OnDisable"));

    p.SetSelfActive(true);
    ScriptCalls().clear();
    DestroyObjectHighLevel(&p);
    EXPECT_EQ(ids({"A", "X", "B", "C", "P"}), CallersOf("OnDisable"));
    EXPECT_EQ(ids({"P", "A", "B", "X", "C"}), CallersOf("OnDestroy"));
}

TEST_F(ScriptHierarchyWalkTest, DeepChainsAreWalkedWithoutNesting)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int depth = 300000;
    const int actorEvery = 1000;
    for (const char* walk : {"GetComponentsInChildren", "BroadcastMessage"})
    {
        SCOPED_TRACE(walk);
        EXPECT_EXIT(
            {
                Tovix::GameObject& root = NewObject("root");
                std::vector<int> actors;
                Tovix::GameObject* above = &root;
                for (int level = 1; level <= depth; ++level)
                {
                    Tovix::GameObject& go = NewGameObject("link");
                    if (level % actorEvery == 0)
                        actors.push_back(AddScript(go, "Actor").GetInstanceID());
                    LinkBelow(go, *above);
                    above = &go;
                }
                std::vector<int> seen;
                if (std::string(walk) == "BroadcastMessage")
                {
                    ScriptCalls().clear();
                    Scripting::BroadcastScriptingMessage(root, "Ping", nullptr);
                    seen = CallersOf("Ping");
                }
                else
                {
                    std::vector<Tovix::Component*> found;
                    Scripting::ScriptingGetComponentsOfType(root, GetTestScriptClass("Actor"), true, true, true, false,
                                                            found);
                    for (Tovix::Component* component : found)
                        seen.push_back(component->GetInstanceID());
                }
                std::_Exit(seen == actors ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}
