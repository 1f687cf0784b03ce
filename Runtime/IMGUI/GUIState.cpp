#include "Runtime/IMGUI/GUIState.h"

namespace
{
GUIState* s_GUIState = nullptr;
}

void GUIClipState::BeginOnGUI(InputEvent&) {}

void GUIClipState::EndOnGUI(InputEvent&) {}

void GUIClipState::EndThroughException() {}

GUIState::GUIState()
    : m_CurrentEvent(&m_OwnEvent)
    , m_ObjectGUIState(nullptr)
    , m_OnGUIDepth(0)
{
}

GUIState::~GUIState() {}

void GUIState::BeginOnGUI(ObjectGUIState& objectState)
{
    m_ObjectGUIState = &objectState;
    ++m_OnGUIDepth;
}

void GUIState::EndOnGUI()
{
    m_ObjectGUIState = nullptr;
    --m_OnGUIDepth;
}

void InitGUIState()
{
    if (s_GUIState == nullptr)
        s_GUIState = new GUIState();
}

void CleanupGUIState()
{
    delete s_GUIState;
    s_GUIState = nullptr;
}

GUIState& GetGUIState()
{
    return *s_GUIState;
}

GUIState* GetGUIStatePtr()
{
    return s_GUIState;
}
