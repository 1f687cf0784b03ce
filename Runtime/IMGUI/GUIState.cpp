/*
 * Holds the state that controls share during a GUI pass and moves it between its owners. Keyboard
 * focus, named controls and window data live in a GUIKeyboardState between events and are lent to
 * the GUIState for one event by LoadIntoGUIState and SaveFromGUIState, which must come in pairs.
 * GetPushState and PopAndDelete set a whole state aside and bring it back in the same way. The
 * strings, lists and window data are raw owned pointers, so each transfer frees what the receiver
 * had and clears the giver. The event filters decide which type a control sees from the enabled
 * flag, the clip and the hot control.
 */
#include "Runtime/IMGUI/GUIState.h"

#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Misc/Strings/UTF16String.h"

namespace
{
GUIState* s_GUIState = nullptr;
EternalGUIState* s_EternalGUIState = nullptr;

template<class T> void DeleteAndNull(T*& pointer)
{
    delete pointer;
    pointer = nullptr;
}

template<class T> void MoveInto(T*& target, T*& source)
{
    // When both already hold the same object it must survive; only the source pointer is then
    // cleared.
    if (target != source)
        delete target;
    target = source;
    source = nullptr;
}
} // namespace

EternalGUIState& GetEternalGUIState()
{
    // Made on first use and left alone by CleanupGUIState, so the hot control and the ID counter
    // carry over to a GUIState made later.
    if (s_EternalGUIState == nullptr)
        s_EternalGUIState = new EternalGUIState();
    return *s_EternalGUIState;
}

// ---------------------------------------------------------------------------
// Named controls and windows

namespace IMGUI
{
void NamedKeyControlList::AddNamedControl(const std::string& name, int id, int windowID)
{
    // A name used again overwrites the earlier entry, so the control drawn last under it wins.
    NamedControl& control = m_Controls[name];
    control.m_ID = id;
    control.m_WindowID = windowID;
}

NamedControl* NamedKeyControlList::GetControlNamed(const std::string& name)
{
    auto found = m_Controls.find(name);
    // Points into the list's own storage; do not keep it past a Clear.
    return found != m_Controls.end() ? &found->second : nullptr;
}

std::string NamedKeyControlList::GetNameOfControl(int id) const
{
    // A linear search by ID, as the entries are keyed by name. An unknown ID gives the empty
    // string.
    for (const auto& entry : m_Controls)
        if (entry.second.m_ID == id)
            return entry.first;
    return std::string();
}

void FocusWindow(GUIState& state, int windowID)
{
    GUIWindowState* windows = state.m_Windows;
    // While a modal window is open only it can take the focus.
    if (windows != nullptr && (windows->m_ModalWindow == nullptr || windows->m_ModalWindow->m_ID == windowID))
        windows->m_FocusedWindow = windowID;
}

int GetCurrentWindowID(const GUIState& state)
{
    const GUIWindowState* windows = state.m_Windows;
    return windows != nullptr && windows->m_CurrentWindow != nullptr ? windows->m_CurrentWindow->m_ID : -1;
}

int GetEventType(const GUIState& state, const InputEvent& event)
{
    const int type = event.type;
    // A disabled GUI still has to lay out and paint, so only those types and kUsed get through.
    if (!state.IsEnabled())
        return type == InputEvent::kRepaint || type == InputEvent::kLayout || type == InputEvent::kUsed ? type : InputEvent::kIgnore;
    if (state.m_GUIClipState.m_Enabled)
        return type;
    // Outside the clip, presses, releases and drops are withheld. Mouse drags and keys still pass,
    // as they need not belong to the spot under the mouse.
    switch (type)
    {
        case InputEvent::kMouseDown:
        case InputEvent::kMouseUp:
        case InputEvent::kDragUpdated:
        case InputEvent::kDragPerform:
            return InputEvent::kIgnore;
        default:
            return type;
    }
}

int GetEventTypeForControl(const GUIState& state, const InputEvent& event, int controlID)
{
    // While a control is hot, mouse events outside the clip go to it alone. With control 7 hot, a
    // release out there reaches 7 as kMouseUp and control 8 as kIgnore. Inside the clip every
    // enabled control sees the type, so controls must compare the hot ID themselves.
    const int hot = state.m_EternalGUIState->m_HotControl;
    if (hot == 0)
        return GetEventType(state, event);
    const int type = event.type;
    bool key = false;
    switch (type)
    {
        case InputEvent::kMouseDown:
        case InputEvent::kMouseUp:
        case InputEvent::kMouseMove:
        case InputEvent::kMouseDrag:
            break;
        case InputEvent::kKeyDown:
        case InputEvent::kKeyUp:
        case InputEvent::kScrollWheel:
            // Keys and the scroll wheel also reach the control with keyboard focus, although
            // another one is hot.
            key = true;
            break;
        default:
            return type;
    }
    if (!state.IsEnabled())
        return InputEvent::kIgnore;
    if (state.m_GUIClipState.m_Enabled)
        return type;
    if (controlID == hot || (key && controlID == state.m_KeyboardControl))
        return type;
    return InputEvent::kIgnore;
}
} // namespace IMGUI

// ---------------------------------------------------------------------------
// Per-pass state

OnGUIState::~OnGUIState()
{
    EndOnGUI();
}

void OnGUIState::BeginOnGUI()
{
    m_Color = m_BackgroundColor = m_ContentColor = ColorRGBAf(1, 1, 1, 1);
    m_Enabled = 1;
    m_Changed = 0;
    // The depth a participant reports if it sets none; being above 0, it places it behind the
    // windows. m_ShowKeyboardControl is not reset here because it comes from the keyboard state.
    m_Depth = 1;
    ClearNameOfNextKeyboardControl();
    DeleteAndNull(m_MouseTooltip);
    DeleteAndNull(m_KeyTooltip);
}

void OnGUIState::EndOnGUI()
{
    ClearNameOfNextKeyboardControl();
    DeleteAndNull(m_MouseTooltip);
    DeleteAndNull(m_KeyTooltip);
}

void OnGUIState::SetNameOfNextKeyboardControl(const std::string& name)
{
    ClearNameOfNextKeyboardControl();
    m_NameOfNextKeyboardControl = new std::string(name);
}

void OnGUIState::ClearNameOfNextKeyboardControl()
{
    DeleteAndNull(m_NameOfNextKeyboardControl);
}

void OnGUIState::SetMouseTooltip(const UTF16String& text)
{
    // Copied before the old text is freed, since text may refer to the current tooltip itself.
    UTF16String* copy = new UTF16String(text);
    delete m_MouseTooltip;
    m_MouseTooltip = copy;
}

void OnGUIState::SetKeyTooltip(const UTF16String& text)
{
    UTF16String* copy = new UTF16String(text);
    delete m_KeyTooltip;
    m_KeyTooltip = copy;
}

void OnGUIState::MoveOwnedTo(OnGUIState& target)
{
    MoveInto(target.m_NameOfNextKeyboardControl, m_NameOfNextKeyboardControl);
    MoveInto(target.m_MouseTooltip, m_MouseTooltip);
    MoveInto(target.m_KeyTooltip, m_KeyTooltip);
}

// ---------------------------------------------------------------------------
// The keyboard part

IMGUI::NamedControl* MultiFrameGUIState::GetControlNamed(const std::string& name)
{
    return m_NamedKeyControlList != nullptr ? m_NamedKeyControlList->GetControlNamed(name) : nullptr;
}

void MultiFrameGUIState::AddNamedControl(const std::string& name, int id, IMGUI::GUIWindowState* window)
{
    if (m_NamedKeyControlList == nullptr)
        m_NamedKeyControlList = new IMGUI::NamedKeyControlList();
    // -1 stands for a control outside any window, the same value GetCurrentWindowID gives.
    m_NamedKeyControlList->AddNamedControl(name, id, window != nullptr && window->m_CurrentWindow != nullptr ? window->m_CurrentWindow->m_ID : -1);
}

void MultiFrameGUIState::ClearNamedControls()
{
    if (m_NamedKeyControlList != nullptr)
        m_NamedKeyControlList->Clear();
}

void MultiFrameGUIState::Reset()
{
    DeleteAndNull(m_Windows);
    DeleteAndNull(m_NamedKeyControlList);
}

void GUIKeyboardState::LoadIntoGUIState(GUIState& state)
{
    state.m_KeyboardControl = m_KeyboardControl;
    state.m_OnGUIState.m_ShowKeyboardControl = m_ShowKeyboardControl;
    // The list, unlike the windows, is referenced from both sides during the event, so the
    // pointers are compared first: deleting a list both share would leave this side dangling.
    if (state.m_NamedKeyControlList != m_NamedKeyControlList)
        delete state.m_NamedKeyControlList;
    state.m_NamedKeyControlList = m_NamedKeyControlList;
    MoveInto(state.m_Windows, m_Windows);
}

void GUIKeyboardState::SaveFromGUIState(GUIState& state)
{
    m_KeyboardControl = state.m_KeyboardControl;
    m_ShowKeyboardControl = state.m_OnGUIState.m_ShowKeyboardControl;
    if (m_NamedKeyControlList != state.m_NamedKeyControlList)
        delete m_NamedKeyControlList;
    // This also picks up a list first made during the event, when the master state had none.
    // Clearing the state's pointer leaves one owner.
    m_NamedKeyControlList = state.m_NamedKeyControlList;
    state.m_NamedKeyControlList = nullptr;
    MoveInto(m_Windows, state.m_Windows);
}

void GUIKeyboardState::Reset()
{
    m_KeyboardControl = 0;
    DeleteAndNull(m_Windows);
    DeleteAndNull(m_NamedKeyControlList);
}

// ---------------------------------------------------------------------------
// The global state

GUIState::GUIState()
    : m_ObjectGUIState(nullptr)
    , m_MouseUsed(0)
    , m_EternalGUIState(&GetEternalGUIState())
    , m_CurrentEvent(&m_OwnEvent)
    , m_OnGUIDepth(0)
{
}

GUIState::~GUIState() {}

namespace
{
MakeMasterEventCurrentCall* gMakeMasterEventCurrent = nullptr;
}

void SetMakeMasterEventCurrentCall(MakeMasterEventCurrentCall* call)
{
    gMakeMasterEventCurrent = call;
}

void GUIState::SetEvent(const InputEvent& event)
{
    // The event lands in the record the state points at: the scripts' master
    // event once the script runtime made it current, else the state's own.
    // Copied first: `event` may be the record the call moves away from.
    const InputEvent copy = event;
    // The call may change m_CurrentEvent, so the write has to follow it.
    if (gMakeMasterEventCurrent != nullptr)
        gMakeMasterEventCurrent();
    *m_CurrentEvent = copy;
}

void GUIState::BeginOnGUI(ObjectGUIState& objectState)
{
    // Only the address is kept, so objectState must outlive the pass.
    m_ObjectGUIState = &objectState;
    m_OnGUIState.BeginOnGUI();
    objectState.BeginOnGUI();
    ++m_OnGUIDepth;
}

void GUIState::EndOnGUI()
{
    m_OnGUIState.EndOnGUI();
    // Set to null, not back to the object of an enclosing pass; a caller that needs that one again
    // has to save it, as GetPushState does.
    m_ObjectGUIState = nullptr;
    --m_OnGUIDepth;
}

int GUIState::GetControlID(int hint, FocusType focusType)
{
    // Outside a pass there is no ID list, so a running number is given out. Such an ID differs on
    // each call, and a pending name is not attached to it.
    if (m_ObjectGUIState == nullptr)
        return m_EternalGUIState->m_UniqueID++;
    return RecordName(m_ObjectGUIState->m_IDList.GetNext(*this, hint, focusType), focusType);
}

int GUIState::GetControlID(int hint, FocusType focusType, const Rectf& rect)
{
    if (m_ObjectGUIState == nullptr)
        return m_EternalGUIState->m_UniqueID++;
    return RecordName(m_ObjectGUIState->m_IDList.GetNext(*this, hint, focusType, rect), focusType);
}

int GUIState::RecordName(int id, FocusType focusType)
{
    // A passive control leaves the name pending. If a name is set and a passive and then a native
    // control follow, the native one gets it.
    if (focusType == kFocusPassive || m_OnGUIState.m_NameOfNextKeyboardControl == nullptr)
        return id;
    AddNamedControl(*m_OnGUIState.m_NameOfNextKeyboardControl, id, m_Windows);
    m_OnGUIState.ClearNameOfNextKeyboardControl();
    return id;
}

std::string GUIState::GetNameOfFocusedControl() const
{
    return m_NamedKeyControlList != nullptr ? m_NamedKeyControlList->GetNameOfControl(m_KeyboardControl) : std::string();
}

void GUIState::FocusKeyboardControl(const std::string& name)
{
    if (const IMGUI::NamedControl* control = GetControlNamed(name))
    {
        m_KeyboardControl = control->m_ID;
        IMGUI::FocusWindow(*this, control->m_WindowID);
        return;
    }
    // An unknown name takes the focus from both control and window, though FocusWindow refuses the
    // -1 while a modal window with another ID is open.
    m_KeyboardControl = 0;
    IMGUI::FocusWindow(*this, -1);
}

void GUIState::CycleKeyboardFocus(const std::vector<IDList*>& lists, bool forward)
{
    m_KeyboardControl = GetNextKeyboardControlID(lists, forward);
}

int GUIState::GetIDOfNamedControl(const std::string& name)
{
    const IMGUI::NamedControl* control = GetControlNamed(name);
    // 0 is also the value of m_KeyboardControl when nothing has focus, so it cannot be mistaken
    // for a named control.
    return control != nullptr ? control->m_ID : 0;
}

GUIState* GUIState::GetPushState()
{
    GUIState* saved = new GUIState();
    // This state loses its named controls, windows and pending strings but keeps the plain values
    // such as colours and depth. The caller owns the result and returns it through PopAndDelete.
    MoveAllDataTo(*saved, true);
    return saved;
}

void GUIState::PopAndDelete(GUIState* saved)
{
    if (saved == nullptr)
        return;
    // Whatever windows, names or tooltips this state gained since the push are freed here and
    // replaced by the saved ones. The saved state is left without them, so deleting it frees
    // nothing twice.
    saved->MoveAllDataTo(*this, false);
    delete saved;
}

void GUIState::MoveAllDataTo(GUIState& target, bool takeEvent)
{
    target.m_KeyboardControl = m_KeyboardControl;
    MoveInto(target.m_NamedKeyControlList, m_NamedKeyControlList);
    MoveInto(target.m_Windows, m_Windows);

    const OnGUIState& from = m_OnGUIState;
    OnGUIState& to = target.m_OnGUIState;
    to.m_Color = from.m_Color;
    to.m_BackgroundColor = from.m_BackgroundColor;
    to.m_ContentColor = from.m_ContentColor;
    to.m_Enabled = from.m_Enabled;
    to.m_Changed = from.m_Changed;
    to.m_Depth = from.m_Depth;
    to.m_ShowKeyboardControl = from.m_ShowKeyboardControl;
    m_OnGUIState.MoveOwnedTo(to);

    target.m_ObjectGUIState = m_ObjectGUIState;
    target.m_GUIClipState = m_GUIClipState;
    target.m_MouseUsed = m_MouseUsed;
    target.m_EternalGUIState = m_EternalGUIState;
    target.m_OnGUIDepth = m_OnGUIDepth;
    if (takeEvent)
    {
        // The contents are saved along with the pointer, because a nested pass may write to the
        // same record. If it turns a saved kMouseDown into kUsed, the pop writes kMouseDown back.
        target.m_OwnEvent = *m_CurrentEvent;
        target.m_CurrentEvent = m_CurrentEvent;
    }
    else
        *target.m_CurrentEvent = m_OwnEvent;
}

void InitGUIState()
{
    // A second call keeps the existing state, so pointers to it stay valid.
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
    // Needs InitGUIState to have run; GetGUIStatePtr gives null instead when there is no state.
    return *s_GUIState;
}

GUIState* GetGUIStatePtr()
{
    return s_GUIState;
}
