#pragma once
// The one global record of the immediate-mode GUI's current event.
//
// No widget objects exist: each script's OnGUI is called once per event, and
// the controls it draws identify themselves by control IDs handed out again
// in the same order on every pass (IDList). Around that the state keeps the
// event, the colours and enabled flag scripts set during a pass (OnGUIState,
// reset at each pass start), tooltips, the clip stack and GUI matrix, the
// hot control (the one that owns the mouse) and the keyboard control.
//
// What must outlive one event (keyboard focus, named controls, windows) is
// the state's multi-frame part: the GUI manager moves it in and out of its
// GUIKeyboardState around every event. The ID counter and the hot control
// live in EternalGUIState, which is never freed, so IDs never repeat in a
// run. Main thread only.

#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/IMGUI/IDList.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Math/Color.h"

#include <map>
#include <string>

struct UTF16String;

namespace IMGUI
{
struct NamedControl
{
    int m_ID = 0;
    int m_WindowID = -1; // the window the control was named in; -1 outside windows
};

// Names given to controls, in byte order.
class NamedKeyControlList
{
public:
    void AddNamedControl(const std::string& name, int id, int windowID);
    // Null when the name is unknown.
    NamedControl* GetControlNamed(const std::string& name);
    // The first name in byte order whose ID is id; "" when none.
    std::string GetNameOfControl(int id) const;
    void Clear() { m_Controls.clear(); }

private:
    std::map<std::string, NamedControl> m_Controls;
};

// The GUI windows of a frame (GUIWindows.h).
struct GUIWindowState;
} // namespace IMGUI

class GUIState;

// The script runtime's call that makes the scripts' master event current (it
// points the state's m_CurrentEvent at that event's record). Every SetEvent
// runs it first, so a script's own Event.current lasts one GUI pass at most.
typedef void MakeMasterEventCurrentCall();
void SetMakeMasterEventCurrentCall(MakeMasterEventCurrentCall* call);

namespace IMGUI
{
// Gives the window focus (-1: none) when the state has windows.
void FocusWindow(GUIState& state, int windowID);
// The window whose function is running, -1 outside windows.
int GetCurrentWindowID(const GUIState& state);

// The event type as every control sees it: a disabled GUI shows only
// repaint, layout and used events; a mouse outside the clip hides presses,
// releases and drops.
int GetEventType(const GUIState& state, const InputEvent& event);
// The same for one control: while a control holds the mouse, the mouse and
// key events outside the clip reach only it (keys also the keyboard control).
int GetEventTypeForControl(const GUIState& state, const InputEvent& event, int controlID);
} // namespace IMGUI

// Per process; made on first use, never freed.
struct EternalGUIState
{
    int m_UniqueID = 1;  // the next control ID
    int m_HotControl = 0; // the control that owns the mouse; 0 = none
    bool m_AllowHover = true;
};
EternalGUIState& GetEternalGUIState();

// Reset at the start of every script pass, except m_ShowKeyboardControl.
struct OnGUIState
{
    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 1);
    ColorRGBAf m_BackgroundColor = ColorRGBAf(1, 1, 1, 1);
    ColorRGBAf m_ContentColor = ColorRGBAf(1, 1, 1, 1);
    int m_Enabled = 1;
    int m_Changed = 0;
    int m_Depth = 0;
    int m_ShowKeyboardControl = 1;
    std::string* m_NameOfNextKeyboardControl = nullptr; // owned
    UTF16String* m_MouseTooltip = nullptr;              // owned
    UTF16String* m_KeyTooltip = nullptr;                // owned

    OnGUIState() {}
    ~OnGUIState();
    OnGUIState(const OnGUIState&) = delete;
    OnGUIState& operator=(const OnGUIState&) = delete;

    void BeginOnGUI();
    // Frees the pending name and both tooltips.
    void EndOnGUI();
    void SetNameOfNextKeyboardControl(const std::string& name);
    void ClearNameOfNextKeyboardControl();
    void SetMouseTooltip(const UTF16String& text);
    void SetKeyTooltip(const UTF16String& text);
    // Moves the owned pointers into target (whose own are freed) and nulls them here.
    void MoveOwnedTo(OnGUIState& target);
};

// The keyboard part of the state, kept across events by the GUI manager.
struct MultiFrameGUIState
{
    int m_KeyboardControl = 0;
    IMGUI::NamedKeyControlList* m_NamedKeyControlList = nullptr; // owned
    IMGUI::GUIWindowState* m_Windows = nullptr;                  // owned

    MultiFrameGUIState() {}
    ~MultiFrameGUIState() { Reset(); }
    MultiFrameGUIState(const MultiFrameGUIState&) = delete;
    MultiFrameGUIState& operator=(const MultiFrameGUIState&) = delete;

    IMGUI::NamedControl* GetControlNamed(const std::string& name);
    void AddNamedControl(const std::string& name, int id, IMGUI::GUIWindowState* window);
    void ClearNamedControls();
    // Destroys the window state and the named-control list.
    void Reset();
};

// The keyboard part comes first: keyboard control, named controls, windows.
class GUIState : public MultiFrameGUIState
{
public:
    GUIState();
    ~GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    // Makes the master event current (see SetMakeMasterEventCurrentCall),
    // then copies the event into the record m_CurrentEvent points at.
    void SetEvent(const InputEvent& event);
    // Points m_CurrentEvent at another record (the scripts' current event).
    void Internal_SetManagedEvent(InputEvent* event) { m_CurrentEvent = event; }
    // Back to the state's own record, keeping the event: for when the script
    // runtime, which owns the other records, goes away.
    void UseOwnEvent()
    {
        if (m_CurrentEvent != &m_OwnEvent)
            m_OwnEvent = *m_CurrentEvent;
        m_CurrentEvent = &m_OwnEvent;
    }

    void BeginOnGUI(ObjectGUIState& objectState);
    void EndOnGUI();
    void BeginFrame() {}
    void EndFrame() {}

    int GetControlID(int hint, FocusType focusType);
    int GetControlID(int hint, FocusType focusType, const Rectf& rect);

    std::string GetNameOfFocusedControl() const;
    // An unknown name clears the keyboard focus.
    void FocusKeyboardControl(const std::string& name);
    void CycleKeyboardFocus(const std::vector<IDList*>& lists, bool forward);
    int GetIDOfNamedControl(const std::string& name);

    // Saving and restoring the whole state around a nested use of the GUI.
    GUIState* GetPushState();
    void PopAndDelete(GUIState* saved);
    void MoveAllDataTo(GUIState& target, bool takeEvent);

    const InputEvent& GetCurrentEvent() const { return *m_CurrentEvent; }
    InputEvent& GetCurrentEvent() { return *m_CurrentEvent; }
    InputEvent& GetOwnEvent() { return m_OwnEvent; }
    bool IsEnabled() const { return m_OnGUIState.m_Enabled != 0; }

    OnGUIState m_OnGUIState;
    // The state of the script whose pass runs; null between passes.
    ObjectGUIState* m_ObjectGUIState;
    GUIClipState m_GUIClipState;
    int m_MouseUsed;
    EternalGUIState* m_EternalGUIState;
    // The event being processed: the state's own record (type kIgnore) until
    // the scripts' event points it at theirs.
    InputEvent* m_CurrentEvent;
    // Passes running now (OnGUI called from inside OnGUI nests).
    int m_OnGUIDepth;

private:
    int RecordName(int id, FocusType focusType);

    InputEvent m_OwnEvent;
};

// Owned by the GUI manager: the keyboard part of the state between events.
class GUIKeyboardState
{
public:
    GUIKeyboardState() {}
    ~GUIKeyboardState() { Reset(); }
    GUIKeyboardState(const GUIKeyboardState&) = delete;
    GUIKeyboardState& operator=(const GUIKeyboardState&) = delete;

    // The window state moves into the state; the list is shared until saved.
    void LoadIntoGUIState(GUIState& state);
    // Takes everything back and nulls the state's pointers.
    void SaveFromGUIState(GUIState& state);
    void EndFrame() {}
    void Reset();

    int m_KeyboardControl = 0;
    int m_ShowKeyboardControl = 1;
    IMGUI::GUIWindowState* m_Windows = nullptr;                  // owned
    IMGUI::NamedKeyControlList* m_NamedKeyControlList = nullptr; // owned
};

// Made with the GUI manager; GetGUIState is valid between the two.
void InitGUIState();
void CleanupGUIState();
GUIState& GetGUIState();
GUIState* GetGUIStatePtr();
