// Engine walks that call scripts, each with a table of what the script does
// from inside the call: destroys its own game object, its parent, an earlier
// or a later sibling, or adds a component. Every receiver still there is
// called once, nothing destroyed is called afterwards, and the walk ends.

#include <algorithm>
#include <functional>
#include <map>
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/ScriptingMessages.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/ScriptComponentFixture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/UI/RectTransform.h"
#include "Tests/Support/LogMessageCapture.h"

namespace
{
struct Row
{
    const char* victim; // a game object of the scene; null: the actor adds a component
};

// P: [A, B: [X], C], an Actor on each; B's is the one that acts.
const Row kRows[] = {{"B"}, {"P"}, {"A"}, {"C"}, {nullptr}};

class ScriptWalkTest : public ScriptComponentTest
{
protected:
    void Build()
    {
        m_GameObjects.clear();
        m_Actors.clear();
        Make("P", nullptr);
        Make("A", "P");
        Make("B", "P");
        Make("X", "B");
        Make("C", "P");
    }

    void Make(const char* name, const char* parent)
    {
        Tovix::GameObject& go = NewObject(name, parent ? GameObjectNamed(parent) : nullptr);
        m_GameObjects[name] = go.GetInstanceID();
        m_Actors[name] = AddScript(go, m_ActorClass).GetInstanceID();
    }

    // Calls the scripts received after their engine objects were gone.
    static std::vector<std::string> DeadCalls()
    {
        std::vector<std::string> dead;
        for (const std::string& call : ScriptCalls())
            if (call.find(" dead ") != std::string::npos)
                dead.push_back(call);
        return dead;
    }

    Tovix::GameObject* GameObjectNamed(const std::string& name)
    {
        return static_cast<Tovix::GameObject*>(Object::IDToPointer(m_GameObjects[name]));
    }

    void Arrange(const char* when, const Row& row)
    {
        ScriptingInvocation invocation(GetTestScriptClass("Actor"), "Arrange");
        invocation.arguments.AddObject(Scripting::ScriptingWrapperFor(Object::IDToPointer(m_Actors["B"])));
        invocation.arguments.AddString(when);
        invocation.arguments.AddObject(row.victim ? Scripting::ScriptingWrapperFor(GameObjectNamed(row.victim)) : nullptr);
        invocation.arguments.AddBoolean(row.victim == nullptr);
        invocation.Invoke();
    }

    // The first Actor on a game object of that name acts at its (skip+1)-th call of `when`.
    static void ArrangeByName(const char* actor, const char* when, const char* relation, int skip = 0)
    {
        ScriptingInvocation arrange(GetTestScriptClass("Actor"), "ArrangeByNameAfter");
        arrange.arguments.AddString(actor);
        arrange.arguments.AddString(when);
        arrange.arguments.AddString(relation);
        arrange.arguments.AddInt(skip);
        arrange.Invoke();
    }

    void Disarm()
    {
        ScriptingInvocation invocation(GetTestScriptClass("Actor"), "Arrange");
        invocation.arguments.AddObject(nullptr);
        invocation.arguments.AddString("");
        invocation.arguments.AddObject(nullptr);
        invocation.arguments.AddBoolean(false);
        invocation.Invoke();
    }

    int CallsOf(const std::string& name, const char* callback)
    {
        const std::vector<std::string> calls = ScriptCallsOf(m_Actors[name]);
        return int(std::count(calls.begin(), calls.end(), std::string(callback)));
    }

    // Every actor of the walk that still exists was called once; one that
    // is gone at most once.
    void ExpectEachSurvivorOnce(const char* callback, std::initializer_list<const char*> walk)
    {
        for (const char* name : walk)
        {
            if (Object::IDToPointer(m_Actors[name]) != nullptr)
            {
                EXPECT_EQ(1, CallsOf(name, callback)) << name;
            }
            else
            {
                EXPECT_LE(CallsOf(name, callback), 1) << name;
            }
        }
    }

    // Runs `walk` once per row on a new scene, after `prepare`.
    void ForEachRow(const char* callback, std::initializer_list<const char*> walk, const std::function<void()>& prepare,
                    const std::function<void()>& run)
    {
        for (const Row& row : kRows)
        {
            SCOPED_TRACE(row.victim ? std::string("destroys ") + row.victim : "adds a component");
            Build();
            prepare();
            Arrange(callback, row);
            ScriptCalls().clear();
            run();
            Disarm();
            ExpectEachSurvivorOnce(callback, walk);
            EXPECT_EQ(std::vector<std::string>(), DeadCalls());
            if (row.victim != nullptr)
            {
                EXPECT_EQ(nullptr, GameObjectNamed(row.victim)) << "the destruction took place";
            }
            if (Tovix::GameObject* root = GameObjectNamed("P"))
                DestroyObjectHighLevel(root);
        }
    }

    const char* m_ActorClass = "Actor";
    std::map<std::string, int> m_GameObjects;
    std::map<std::string, int> m_Actors;
};
} // namespace

TEST_F(ScriptWalkTest, TheUpdatePass)
{
    ForEachRow("Update", {"P", "A", "B", "X", "C"}, [this] { Frame(); }, [this] { Frame(); });
}

TEST_F(ScriptWalkTest, DelayedCalls)
{
    ForEachRow("Delayed", {"P", "A", "B", "X", "C"},
               [this] {
                   Frame();
                   for (const char* name : {"P", "A", "B", "X", "C"})
                       static_cast<DazuRavodorud*>(Object::IDToPointer(m_Actors[name]))->CallMethodInactive("ScheduleDelayed");
               },
               [this] { Frame(); });
}

TEST_F(ScriptWalkTest, SendMessageUpwards)
{
    ForEachRow("Ping", {"X", "B", "P"}, [] {},
               [this] { EXPECT_TRUE(Scripting::SendScriptingMessageUpwards(*GameObjectNamed("X"), "Ping", nullptr)); });
}

TEST_F(ScriptWalkTest, BroadcastMessage)
{
    ForEachRow("Ping", {"P", "A", "B", "X", "C"}, [] {},
               [this] { EXPECT_TRUE(Scripting::BroadcastScriptingMessage(*GameObjectNamed("P"), "Ping", nullptr)); });
}

// Activation wakes the components after its pass, from a queue of IDs: an
// OnEnable may destroy anything, and the rest are still woken once.
TEST_F(ScriptWalkTest, Activation)
{
    ForEachRow("OnEnable", {"P", "A", "B", "X", "C"}, [this] { GameObjectNamed("P")->SetSelfActive(false); },
               [this] { GameObjectNamed("P")->SetSelfActive(true); });
}

// Deactivation disables inside its pass, which refuses destruction: every
// OnDisable is called once and the victim stays.
TEST_F(ScriptWalkTest, Deactivation)
{
    for (const Row& row : kRows)
    {
        SCOPED_TRACE(row.victim ? std::string("destroys ") + row.victim : "adds a component");
        Build();
        Arrange("OnDisable", row);
        ScriptCalls().clear();
        {
            LogMessageCapture log;
            GameObjectNamed("P")->SetSelfActive(false);
            if (row.victim != nullptr)
            {
                EXPECT_TRUE(log.Contains("Cannot destroy GameObject while it is being activated or deactivated."));
            }
        }
        Disarm();
        ExpectEachSurvivorOnce("OnDisable", {"P", "A", "B", "X", "C"});
        if (row.victim != nullptr)
        {
            EXPECT_NE(nullptr, GameObjectNamed(row.victim)) << "refused while deactivating";
        }
        if (Tovix::GameObject* root = GameObjectNamed("P"))
            DestroyObjectHighLevel(root);
    }
}

// Destroying B tells its hierarchy with OnDestroy before anything is freed:
// B's own OnDestroy may destroy its father (not yet on its way out), a
// sibling, or add a component. Every actor destroyed is told once, the rest
// not at all.
TEST_F(ScriptWalkTest, DestructionOfAHierarchy)
{
    for (const Row& row : kRows)
    {
        SCOPED_TRACE(row.victim ? std::string("destroys ") + row.victim : "adds a component");
        Build();
        Arrange("OnDestroy", row);
        ScriptCalls().clear();
        {
            LogMessageCapture log; // B destroying itself again is refused
            DestroyObjectHighLevel(GameObjectNamed("B"));
        }
        Disarm();
        EXPECT_EQ(nullptr, GameObjectNamed("B"));
        EXPECT_EQ(nullptr, GameObjectNamed("X"));
        for (const auto& [name, id] : m_Actors)
        {
            const bool gone = Object::IDToPointer(id) == nullptr;
            EXPECT_EQ(gone ? 1 : 0, CallsOf(name, "OnDestroy")) << name;
        }
        if (Tovix::GameObject* root = GameObjectNamed("P"))
            DestroyObjectHighLevel(root);
    }
}

// B's OnDisable, run by B's own destruction, destroys its father P at once.
// P's collection meets B in its deactivation: B is detached and left alive
// until its own destruction goes on, and every other game object of P's
// hierarchy goes with P; none is skipped and left under a freed father.
TEST_F(ScriptWalkTest, DestructionOfAnAncestorFromTheOnDisableOfADestruction)
{
    Build();
    Arrange("OnDisable", {"P"});
    {
        LogMessageCapture log; // B in its deactivation is not destroyed with P
        DestroyObjectHighLevel(GameObjectNamed("B"));
        EXPECT_TRUE(log.Contains("Cannot destroy GameObject while it is being activated or deactivated."));
    }
    Disarm();
    for (const char* name : {"P", "A", "B", "X", "C"})
        EXPECT_EQ(nullptr, GameObjectNamed(name)) << name;
}

// A clone's components wake from a queue of instance IDs: an Awake that
// destroys part of the clone leaves the rest woken once.
TEST_F(ScriptWalkTest, TheAwakeQueueOfAClone)
{
    for (const char* relation : {"self", "parent", "earlier", "later", "add"})
    {
        SCOPED_TRACE(relation);
        Build();
        ArrangeByName("B", "Awake", relation);
        ScriptCalls().clear();
        Object* clone = CloneObject(*GameObjectNamed("P"));
        Disarm();
        // The copy's root is gone when its Awake destroyed it.
        EXPECT_EQ(std::string(relation) == "parent", clone == nullptr);
        const int cloneID = clone != nullptr ? clone->GetInstanceID() : 0;
        // Every Actor woken was woken once; the originals not at all.
        std::map<std::string, int> awakes;
        for (const std::string& call : ScriptCalls())
            if (call.size() > 6 && call.compare(call.size() - 6, 6, " Awake") == 0)
                ++awakes[call];
        for (const auto& [call, count] : awakes)
            EXPECT_EQ(1, count) << call;
        for (const auto& [name, id] : m_Actors)
            EXPECT_EQ(0, CallsOf(name, "Awake")) << name;
        Tovix::GameObject* copy = static_cast<Tovix::GameObject*>(Object::IDToPointer(cloneID));
        int left = 0;
        for (std::vector<Transform*> open{copy ? &copy->GetTransform() : nullptr}; !open.empty();)
        {
            Transform* t = open.back();
            open.pop_back();
            if (t == nullptr)
                continue;
            ++left;
            for (int i = 0; i < t->GetChildrenCount(); ++i)
                open.push_back(&t->GetChild(i));
        }
        EXPECT_EQ(std::string(relation) == "add" ? 5 : std::string(relation) == "self" ? 3 : std::string(relation) == "parent" ? 0 : 4, left)
            << "the destruction took place";
        if (copy != nullptr)
        {
            for (int i = 0; i < copy->GetComponentCount(); ++i)
            {
                if (copy->GetComponentClassIDAtIndex(i) != ClassID(DazuRavodorud))
                    continue;
                const std::string awake = std::to_string(copy->GetComponentPtrAtIndex(i)->GetInstanceID()) + " Awake";
                EXPECT_EQ(1, int(std::count(ScriptCalls().begin(), ScriptCalls().end(), awake)));
            }
            DestroyObjectHighLevel(copy);
        }
        DestroyObjectHighLevel(GameObjectNamed("P"));
    }
}

// A clone runs the serialization hooks of the scripts it copies inside its
// transfers: the source's OnBeforeSerialize in the write, the copy's
// OnAfterDeserialize in the read, and both of the copy's in the remap. B's
// hook, at each of its turns, destroys B's game object, its parent or a
// sibling at once, or adds a component: no hook runs on a script already
// gone (the remap's OnAfterDeserialize after its OnBeforeSerialize destroyed
// the copy did), the original stays whole unless B destroyed part of it, and
// the clone returns.
TEST_F(ScriptWalkTest, TheSerializationHooksOfAClone)
{
    m_ActorClass = "HookActor";
    struct Turn
    {
        const char* hook;
        int skip; // B's earlier calls of that hook in the clone
        const char* where;
    };
    const Turn turns[] = {{"OnBeforeSerialize", 0, "the source's write"},
                          {"OnAfterDeserialize", 0, "the copy's read"},
                          {"OnBeforeSerialize", 1, "the copy's remap, first hook"},
                          {"OnAfterDeserialize", 1, "the copy's remap, last hook"}};
    for (const Turn& turn : turns)
        for (const char* relation : {"self", "parent", "earlier", "later", "add"})
        {
            SCOPED_TRACE(std::string(turn.where) + ": " + relation);
            Build();
            ArrangeByName("B", turn.hook, relation, turn.skip);
            ScriptCalls().clear();
            Object* clone = nullptr;
            {
                LogMessageCapture log;
                clone = CloneObject(*GameObjectNamed("P"));
            }
            Disarm();
            EXPECT_EQ(std::vector<std::string>(), DeadCalls());
            const bool onSource = turn.skip == 0 && std::string(turn.hook) == "OnBeforeSerialize";
            if (!onSource)
            {
                for (const auto& [name, id] : m_Actors)
                    EXPECT_NE(nullptr, Object::IDToPointer(id)) << name << " of the original";
            }
            if (clone != nullptr)
                DestroyObjectHighLevel(clone);
            for (const char* name : {"P", "A", "B", "X", "C"})
                if (Tovix::GameObject* left = GameObjectNamed(name); left != nullptr && left->GetTransform().GetParent() == nullptr)
                    DestroyObjectHighLevel(left);
        }
    m_ActorClass = "Actor";
}

// A rect transform's awake tells the scripts of its game object of its rect,
// then lets the scripts reapply what they drive on it: a script that destroys
// the game object at the first notice hears only of the destruction's own
// reapply, never of one through the destroyed rect transform.
TEST_F(ScriptWalkTest, TheAwakeOfARectTransform)
{
    Tovix::GameObject& go = CreateGameObject("R", "RectTransform", nullptr);
    const int goID = go.GetInstanceID();
    const int rectID = go.GetTransform().GetInstanceID();
    AddScript(go, "Actor");
    ScriptingInvocation listen(GetTestScriptClass("Actor"), "ListenToReapply");
    listen.Invoke();
    ArrangeByName("R", "OnRectTransformDimensionsChange", "self");
    ScriptCalls().clear();
    UI::RectTransform& rect = static_cast<UI::RectTransform&>(go.GetTransform());
    rect.SetSizeDeltaRaw(Vector2f(37, 41)); // as a load leaves it before the awake
    rect.AwakeFromLoad(kDefaultAwakeFromLoad);
    Disarm();
    EXPECT_EQ(nullptr, Object::IDToPointer(goID));
    EXPECT_EQ(std::vector<std::string>(), DeadCalls());
    // The destruction's own notice, while the rect transform still exists.
    std::vector<std::string> reapplied;
    for (const std::string& call : ScriptCalls())
        if (call.size() > 8 && call.compare(call.size() - 8, 8, " reapply") == 0)
            reapplied.push_back(call);
    EXPECT_EQ(std::vector<std::string>{std::to_string(rectID) + " reapply"}, reapplied);
}

// An Awake that throws switches its script off, but not when it destroyed its
// own game object first: the scripts made afterwards, which may take its
// freed block, stay enabled.
TEST_F(ScriptWalkTest, AnAwakeThatDestroysItselfAndThrows)
{
    Tovix::GameObject& go = NewObject("T", nullptr);
    const int goID = go.GetInstanceID();
    {
        LogMessageCapture log;
        AddScript(go, "ThrowingActor");
        EXPECT_TRUE(log.Contains("thrown by Awake"));
    }
    EXPECT_EQ(nullptr, Object::IDToPointer(goID));
    ScriptingInvocation take(GetTestScriptClass("ThrowingActor"), "TakeEnabledMade");
    MonoObject* enabled = take.Invoke();
    ASSERT_NE(nullptr, enabled);
    EXPECT_EQ(8, *static_cast<int*>(scripting_object_unbox(enabled)));
}

// The update pass logs an exception of a script that destroyed itself before
// throwing without reading the freed script (a sanitizer build sees it).
TEST_F(ScriptWalkTest, AnUpdateThatDestroysItselfAndThrows)
{
    Tovix::GameObject& go = NewObject("T", nullptr);
    const int goID = go.GetInstanceID();
    AddScript(go, "ThrowingUpdater");
    {
        LogMessageCapture log;
        Frame();
        EXPECT_TRUE(log.Contains("thrown by Update"));
    }
    EXPECT_EQ(nullptr, Object::IDToPointer(goID));
    ScriptingInvocation take(GetTestScriptClass("ThrowingActor"), "TakeEnabledMade");
    take.Invoke();
}

// SendMessage and the engine's messages start a coroutine when the handler
// returns an enumerator, but not on a script that the handler destroyed (a
// new script in its block ran it, or the player crashed).
TEST_F(ScriptWalkTest, AHandlerThatDestroysItselfAndReturnsAnEnumerator)
{
    for (const bool engineMessage : {false, true})
    {
    SCOPED_TRACE(engineMessage ? "OnTransformParentChanged" : "SendMessage");
    Tovix::GameObject& go = NewObject("E", nullptr);
    Tovix::GameObject& father = NewObject("F", nullptr);
    const int goID = go.GetInstanceID();
    AddScript(go, "EnumeratorActor");
    ScriptCalls().clear();
    if (engineMessage)
        go.GetTransform().SetParent(&father.GetTransform());
    else
        EXPECT_TRUE(Scripting::SendScriptingMessage(go, "Spawn", nullptr));
    EXPECT_EQ(nullptr, Object::IDToPointer(goID));
    EXPECT_EQ(std::vector<std::string>(), DeadCalls());
    Frame();
    EXPECT_EQ(std::vector<std::string>(), DeadCalls());
    ScriptingInvocation take(GetTestScriptClass("ThrowingActor"), "TakeEnabledMade");
    take.Invoke();
    DestroyObjectHighLevel(&father);
    }
}
