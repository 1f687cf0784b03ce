#pragma once
// A scene built in code, frames of the player loop on a clock moved by hand,
// and the game objects a test made, destroyed at its end.

#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/Tests/Player/PlayerTestSupport.h"
#include "Runtime/Mono/Tests/ScriptComponentTestSupport.h"

class ScriptComponentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ScriptCalls().clear();
        ScriptActions().clear();
    }
    void TearDown() override
    {
        for (int id : m_Roots)
            if (Object* root = Object::IDToPointer(id))
                DestroyObjectHighLevel(root);
        ScriptCalls().clear();
        ScriptActions().clear();
    }

    Tovix::GameObject& NewObject(const char* name, Tovix::GameObject* parent = nullptr)
    {
        Tovix::GameObject& go = NewGameObject(name, parent != nullptr ? &parent->GetTransform() : nullptr);
        if (parent == nullptr)
            m_Roots.push_back(go.GetInstanceID());
        return go;
    }

    void Frame()
    {
        m_Clock.Advance(1.0 / 60.0);
        PlayerLoop(true, false, nullptr);
    }

    // What a script does from inside an engine walk's call to it, for the
    // tables that check the walk survives it.
    enum WalkAction
    {
        kDestroyOwnGameObject,
        kDestroyParent,
        kDestroyEarlierSibling,
        kDestroyLaterSibling,
        kAddComponent
    };
    static const char* WalkActionName(WalkAction action)
    {
        const char* const names[] = {"destroys its game object", "destroys its parent", "destroys an earlier sibling",
                                     "destroys a later sibling", "adds a component"};
        return names[action];
    }
    // A parent and its child, which carries three scripts of one class: the
    // middle one acts; `added` is the component it adds.
    struct WalkScene
    {
        int parent, go, first, actor, last;
        int added = 0;
    };
    WalkScene NewWalkScene(const char* className)
    {
        Tovix::GameObject& parent = NewObject("Parent");
        Tovix::GameObject& go = NewObject("Walked", &parent);
        const int first = AddScript(go, className).GetInstanceID();
        const int actor = AddScript(go, className).GetInstanceID();
        const int last = AddScript(go, className).GetInstanceID();
        return WalkScene{parent.GetInstanceID(), go.GetInstanceID(), first, actor, last};
    }
    // The actor's next `Calls.Act` does the action.
    void SetWalkAction(WalkScene& scene, WalkAction action, const char* addedClassName)
    {
        ScriptActions()[scene.actor] = [&scene, action, addedClassName] {
            const auto destroy = [](int id) {
                if (Object* object = Object::IDToPointer(id))
                    DestroyObjectHighLevel(object);
            };
            switch (action)
            {
            case kDestroyOwnGameObject: destroy(scene.go); break;
            case kDestroyParent: destroy(scene.parent); break;
            case kDestroyEarlierSibling: destroy(scene.first); break;
            case kDestroyLaterSibling: destroy(scene.last); break;
            case kAddComponent:
                if (Object* go = Object::IDToPointer(scene.go))
                    scene.added = AddScript(*static_cast<Tovix::GameObject*>(go), addedClassName).GetInstanceID();
                break;
            }
        };
    }
    // How often each of the scene's scripts recorded `what`: first, actor, last, added.
    static std::vector<int> WalkCallCounts(const WalkScene& scene, const std::string& what)
    {
        std::vector<int> counts;
        for (int id : {scene.first, scene.actor, scene.last, scene.added})
        {
            const std::vector<std::string> calls = id != 0 ? ScriptCallsOf(id) : std::vector<std::string>();
            counts.push_back(int(std::count(calls.begin(), calls.end(), what)));
        }
        return counts;
    }

    FakeClock m_Clock;
    PlayerFrameManagers m_Managers;
    std::vector<int> m_Roots;
};
