#pragma once
// The immediate-mode GUI state that one script's OnGUI pass begins and ends:
// the event being processed, the state of the script whose pass runs, the
// nesting depth of passes and the clip stack. Only what a pass needs to
// start and finish is here; controls, keyboard focus, windows and clipping
// join it with the GUI. Main thread only.

#include "Runtime/Input/InputEvent.h"

// A script's own GUI state, kept across events and passes.
class ObjectGUIState
{
};

// The clip stack of a pass: emptied and given its root at the start.
class GUIClipState
{
public:
    void BeginOnGUI(InputEvent& event);
    void EndOnGUI(InputEvent& event);
    // A pass that ended by an exception: the stack is emptied without checks.
    void EndThroughException();
};

class GUIState
{
public:
    GUIState();
    ~GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    void BeginOnGUI(ObjectGUIState& objectState);
    void EndOnGUI();

    // The event being processed: the state's own record (type kIgnore) until
    // the GUI points it at another.
    InputEvent* m_CurrentEvent;
    // The state of the script whose pass runs; null between passes.
    ObjectGUIState* m_ObjectGUIState;
    GUIClipState m_GUIClipState;
    // Passes running now (OnGUI called from inside OnGUI nests).
    int m_OnGUIDepth;

private:
    InputEvent m_OwnEvent;
};

// Made with the GUI manager; GetGUIState is valid between the two.
void InitGUIState();
void CleanupGUIState();
GUIState& GetGUIState();
GUIState* GetGUIStatePtr();
