#pragma once
// Driving the immediate-mode GUI natively: participants with their own
// ObjectGUIState run passes over hand-made events on a GUI state of the
// test's own, bracketed as the GUI manager brackets a script's OnGUI.

#include "Runtime/IMGUI/GUIState.h"

#include <gtest/gtest.h>
#include <functional>

inline InputEvent MakeEvent(int type, float x = 0, float y = 0)
{
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    return event;
}

inline InputEvent KeyDown(unsigned short character, unsigned short keyCode = 0)
{
    InputEvent event = MakeEvent(InputEvent::kKeyDown);
    event.character = character;
    event.keyCode = keyCode;
    return event;
}

struct Participant
{
    ObjectGUIState objectState;
};

class GUIPassTest : public testing::Test
{
protected:
    void SetUp() override { GetEternalGUIState().m_HotControl = 0; }
    void TearDown() override { GetEternalGUIState().m_HotControl = 0; }

    // One pass of the participant over the state's current event.
    void Pass(Participant& who, const std::function<void()>& body)
    {
        InputEvent& event = *state.m_CurrentEvent;
        state.m_GUIClipState.BeginOnGUI(event);
        state.BeginOnGUI(who.objectState);
        body();
        state.EndOnGUI();
        state.m_GUIClipState.EndOnGUI(event);
    }
    void Pass(Participant& who, const InputEvent& event, const std::function<void()>& body)
    {
        state.SetEvent(event);
        Pass(who, body);
    }
    InputEvent& Event() { return *state.m_CurrentEvent; }

    GUIState state;
};
