#pragma once
// The GUI manager driven natively: scripts are plain records linked into the
// manager's list, taking part through the manager's participant interface as
// script components do, and a screen of a chosen size.

#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Input/GUIEventManager.h"

#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TestScreen : public ScreenManager
{
public:
    int GetWidth() const override { return width; }
    int GetHeight() const override { return height; }
    bool GetLockCursor() const override { return locked; }

    int width = 800;
    int height = 600;
    bool locked = false;
};

// One OnGUI script: its depth, whether it uses layout, and what it does in
// its pass (true uses the event).
struct FakeScript
{
    std::string name;
    int depth = 0;
    bool layout = true;
    std::function<void(GUIState&)> onGUI;
    BehaviourListNode node;
    ObjectGUIState objectState;
};

class GUIManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (GetGUIEventManagerPtr() == nullptr)
        {
            InitGUIEventManager();
            m_OwnQueue = true;
        }
        GetGUIEventManager().ClearEvents();
        SetScreenManager(&screen);
        InitGUIManager();
        GetEternalGUIState().m_HotControl = 0;
        GUIManager::ScriptParticipant participant;
        participant.usesLayout = [](BehaviourListNode& node) { return Scripts()[&node]->layout; };
        participant.wrap = [](BehaviourListNode& node) {
            GUIManager::GUIObjectWrapper wrapper;
            wrapper.object = Scripts()[&node];
            wrapper.doGUI = &RunScript;
            wrapper.getState = [](void* script) -> ObjectGUIState& {
                return static_cast<FakeScript*>(script)->objectState;
            };
            return wrapper;
        };
        GUIManager::SetScriptParticipant(participant);
        Calls().clear();
    }
    void TearDown() override
    {
        CleanupGUIManager();
        GUIManager::SetScriptParticipant(GUIManager::ScriptParticipant());
        SetScreenManager(nullptr);
        Scripts().clear();
        GetGUIEventManager().ClearEvents();
        if (m_OwnQueue)
            CleanupGUIEventManager();
        GetEternalGUIState().m_HotControl = 0;
    }

    FakeScript& Add(const std::string& name, int depth, std::function<void(GUIState&)> onGUI = {})
    {
        m_Scripts.emplace_back(new FakeScript());
        FakeScript& script = *m_Scripts.back();
        script.name = name;
        script.depth = depth;
        script.onGUI = std::move(onGUI);
        Scripts()[&script.node] = &script;
        GetGUIManager().AddGUIScript(script.node);
        return script;
    }

    // The calls of one event, "name" for input and repaint passes,
    // "name layout" for layout passes, "name off" for layout-off calls.
    static std::vector<std::string>& Calls()
    {
        static std::vector<std::string> calls;
        return calls;
    }
    static std::map<BehaviourListNode*, FakeScript*>& Scripts()
    {
        static std::map<BehaviourListNode*, FakeScript*> scripts;
        return scripts;
    }

    static bool RunScript(void* object, int layoutType, int)
    {
        FakeScript& script = *static_cast<FakeScript*>(object);
        GUIState& state = GetGUIState();
        InputEvent& event = *state.m_CurrentEvent;
        const char* suffix = layoutType == 0 ? " off" : event.type == InputEvent::kLayout ? " layout" : "";
        Calls().push_back(script.name + suffix);
        state.m_GUIClipState.BeginOnGUI(event);
        state.BeginOnGUI(script.objectState);
        state.m_OnGUIState.m_Depth = script.depth;
        if (script.onGUI)
            script.onGUI(state);
        state.EndOnGUI();
        state.m_GUIClipState.EndOnGUI(event);
        return state.m_CurrentEvent->type == InputEvent::kUsed;
    }

    // Only the input or repaint calls, in order.
    static std::vector<std::string> EventCalls()
    {
        std::vector<std::string> calls;
        for (const std::string& call : Calls())
            if (call.find(" layout") == std::string::npos)
                calls.push_back(call);
        return calls;
    }

    TestScreen screen;
    std::vector<std::unique_ptr<FakeScript>> m_Scripts;
    bool m_OwnQueue = false;
};
