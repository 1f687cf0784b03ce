/*
 * Queued input and the frame's repaint both end in DoGUIEvent, which works on the global GUIState.
 * It lends the master keyboard state to that state, collects the participants, runs a layout pass
 * to learn their depths, and then delivers the real event in depth order. Afterwards the keyboard
 * state is taken back and the resulting event type is handed to the caller. Since the participants
 * share one state and one event record, the depth and the event type have to be read or restored
 * at set points between the calls.
 */
#include "Runtime/IMGUI/GUIManager.h"

#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/IMGUI/DeveloperConsole.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/MiscCore/ReproductionLog.h"
#include "Runtime/Profiler/Profiler.h"

#include <algorithm>

namespace
{
GUIManager* s_GUIManager = nullptr;
// Until a host installs its functions both pointers are null, and scripts take no part.
GUIManager::ScriptParticipant s_ScriptParticipant;
// Constant-initialised: installed from another file's static initialiser.
GUIManager::AuthorizationDialogQuery* s_AuthorizationDialog = nullptr;

const ProfilerInformation gGUIRepaint("GUI.Repaint", kProfilerGUI);
const ProfilerInformation gGUIProcessEvents("GUI.ProcessEvents", kProfilerGUI);

bool ConsoleDoGUI(void* console, int, int)
{
    return static_cast<DeveloperConsole*>(console)->DoGUI();
}

ObjectGUIState& ConsoleGetState(void* console)
{
    return static_cast<DeveloperConsole*>(console)->GetObjectGUIState();
}

bool IsGone(const GUIManager::GUIObjectWrapper& wrapper)
{
    // Instance ID 0 means there is nothing to look up, so such a wrapper counts as present as long
    // as its object pointer is set.
    return wrapper.object == nullptr || (wrapper.instanceID != 0 && Object::IDToPointer(wrapper.instanceID) == nullptr);
}

bool CallParticipant(const GUIManager::GUIObjectWrapper& wrapper, int layoutType)
{
    if (IsGone(wrapper) || wrapper.doGUI == nullptr)
        return false;
    return wrapper.doGUI(wrapper.object, layoutType, 0);
}

float RealTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? float(time->GetRealtime()) : 0.0f;
}

// A fresh clip pass around one windows call, so window code sees a clean stack.
template<class Function>
void InClipPass(GUIState& state, Function function)
{
    // BeginOnGUI empties the clip stack, so this must not be used while a clip pushed outside is
    // still needed.
    state.m_GUIClipState.BeginOnGUI(*state.m_CurrentEvent);
    function();
    state.m_GUIClipState.EndOnGUI(*state.m_CurrentEvent);
}
} // namespace

void GUIManager::SetScriptParticipant(const ScriptParticipant& participant)
{
    s_ScriptParticipant = participant;
}

void GUIManager::SetAuthorizationDialogQuery(AuthorizationDialogQuery* query)
{
    s_AuthorizationDialog = query;
}

GUIManager::GUIManager() : m_MouseUsed(false), m_DidGUIWindowsEatLastEvent(false), m_LastInputEventTime(0.0f)
{
    m_LastEvent.Init();
    m_LastEvent.type = 0;
}

void GUIManager::AddGUIScript(BehaviourListNode& node)
{
    if (&node == m_GUIScripts.end())
        return;
    m_GUIScripts.push_back(node);
}

void GUIManager::ProcessEventForCursorFlash(const InputEvent& event)
{
    if (event.type != InputEvent::kMouseDown && event.type != InputEvent::kMouseUp &&
        event.type != InputEvent::kKeyDown)
        return;
    // While a reproduction runs the stored time stays as it is, so it does not take on the real
    // time of the replaying machine.
    if (!RunningReproduction())
        m_LastInputEventTime = RealTime();
}

void GUIManager::ResetCursorFlash()
{
    if (!RunningReproduction())
        m_LastInputEventTime = RealTime();
}

void GUIManager::SendQueuedEvents()
{
    GUIEventManager* queue = GetGUIEventManagerPtr();
    if (queue == nullptr)
        return;
    const int count = queue->GetEventCount();
    // Taken before the loop and with mouse moves included, so that Repaint gets the newest mouse
    // position even when nothing else was queued.
    if (count > 0)
        m_LastEvent = queue->GetEventAtIndex(count - 1);
    std::vector<int> used;
    for (int i = 0; i < count; ++i)
    {
        // A copy: the queue's own entry keeps its type, and only the index remembers that the
        // event was used.
        InputEvent event = queue->GetEventAtIndex(i);
        if (event.type == InputEvent::kMouseMove)
            continue;
        ProcessEventForCursorFlash(event);
        DoGUIEvent(event, true);
        if (event.type == InputEvent::kUsed)
            used.push_back(i);
    }
    // Removed from the back so that the remaining indices stay right. With 1 and 3 used, removing
    // 1 first would shift event 3 to index 2.
    for (auto index = used.rbegin(); index != used.rend(); ++index)
        queue->RemoveEventAtIndex(*index);
}

void GUIManager::Repaint()
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(false);
    InputEvent event = m_LastEvent;
    event.type = InputEvent::kRepaint;
    DoGUIEvent(event, false);
}

void GUIManager::DoGUIEvent(InputEvent& eventIn, bool isInput)
{
    ProfilerScope sample(eventIn.type == InputEvent::kRepaint ? gGUIRepaint : gGUIProcessEvents);
    GUIState* statePtr = GetGUIStatePtr();
    if (statePtr == nullptr)
        return;
    GUIState& state = *statePtr;
    state.SetEvent(eventIn);
    // Fetched after SetEvent, because that call may switch the state to another event record.
    InputEvent& event = state.GetCurrentEvent();

    Tovix::Component* dialog = s_AuthorizationDialog != nullptr ? s_AuthorizationDialog() : nullptr;
    DeveloperConsole* console = GetDeveloperConsolePtr();
    if (m_GUIScripts.empty() && dialog == nullptr && (console == nullptr || !console->IsVisible()))
    {
        m_MouseUsed = false;
        return;
    }

    // From here on the state holds the window data and the named controls, so every path must
    // reach SaveFromGUIState below; a return in between would leave them out of the master state.
    m_MasterGUIState.LoadIntoGUIState(state);
    // A locked cursor has no meaningful position, so the mouse is put far outside normal screen
    // coordinates.
    if (ScreenManager* screen = GetScreenManagerPtr())
        if (screen->GetLockCursor())
            event.mousePosition = Vector2f(-10000.0f, -10000.0f);

    // The layout pass overwrites event.type, so the type is kept here to be restored and to judge
    // mouse use later.
    const int originalType = event.type;
    int tabDirection = 0;
    // Shift alone gives the direction, whichever of the two characters arrived.
    if (event.type == InputEvent::kKeyDown && (event.character == 9 || event.character == 25))
        tabDirection = (event.modifiers & InputEvent::kShift) != 0 ? -1 : 1;

    // Participants: layout-off scripts run right here, once.
    std::vector<GUIObjectWrapper> participants;
    bool used = false;
    if (dialog != nullptr)
    {
        if (s_ScriptParticipant.wrap != nullptr)
            if (Behaviour* behaviour = dynamic_cast<Behaviour*>(dialog))
            {
                BehaviourListNode node(behaviour);
                participants.push_back(s_ScriptParticipant.wrap(node));
            }
    }
    else if (s_ScriptParticipant.wrap != nullptr)
    {
        // Scripts added meanwhile wait for the next event; removed ones are skipped.
        GUIScripts pending;
        // All nodes move to pending, and each goes back to m_GUIScripts before it is called. With
        // A and B listed, a C added during A's call is linked behind A and not visited, and the
        // list ends as A, C, B. If A removes B instead, B drops out of pending and the loop ends.
        pending.append(m_GUIScripts);
        while (!pending.empty())
        {
            BehaviourListNode& node = *pending.front();
            m_GUIScripts.push_back(node);
            const bool layout = s_ScriptParticipant.usesLayout == nullptr || s_ScriptParticipant.usesLayout(node);
            if (layout)
                participants.push_back(s_ScriptParticipant.wrap(node));
            else if (!used)
                used = CallParticipant(s_ScriptParticipant.wrap(node), 0);
        }
    }
    GUIObjectWrapper consoleWrapper;
    consoleWrapper.object = console;
    consoleWrapper.doGUI = &ConsoleDoGUI;
    consoleWrapper.getState = &ConsoleGetState;
    // Pushed even when there is no console: its null object makes IsGone skip it.
    participants.push_back(consoleWrapper);

    // Asked once, so that all window calls of this event agree even if a participant opens or
    // closes a modal window meanwhile.
    const bool modal = IMGUI::HasModalWindow(state);
    m_SortedScripts.clear();

    // Layout pass: every participant reports its depth.
    event.type = InputEvent::kLayout;
    IMGUI::BeginWindows(state, true, !modal);
    for (const GUIObjectWrapper& participant : participants)
    {
        if (IsGone(participant))
            continue;
        CallParticipant(participant, 1);
        // The depth is read straight after the call because the next participant's pass resets it.
        // The second IsGone check drops a participant that was destroyed during its own layout.
        if (!IsGone(participant))
            m_SortedScripts.push_back(SortedScript{state.m_OnGUIState.m_Depth, participant});
    }
    InClipPass(state, [&] { IMGUI::EndWindows(state, !modal); });
    // Lower depth is nearer the front. The sort is stable, so participants of equal depth keep
    // their list order.
    std::stable_sort(m_SortedScripts.begin(), m_SortedScripts.end(),
                     [](const SortedScript& a, const SortedScript& b) { return a.m_Depth < b.m_Depth; });
    event.type = originalType;
    if (used)
        event.type = InputEvent::kUsed;

    if (isInput)
    {
        state.m_MouseUsed = m_MouseUsed;
        bool windowsDone = false;
        for (size_t i = 0; i < m_SortedScripts.size() && !used; ++i)
        {
            const SortedScript& script = m_SortedScripts[i];
            bool bracket = false;
            // The windows go around one script: the first if a window is modal, else the first
            // with a depth above 0, or the last if there is none. For depths -1, 0, 1, 2 that is
            // the script at 1, so those at -1 and 0 get the event before the windows do.
            if (modal)
                bracket = i == 0;
            else if (!windowsDone && (script.m_Depth > 0 || i + 1 == m_SortedScripts.size()))
                bracket = true;
            if (bracket)
            {
                windowsDone = true;
                IMGUI::BeginWindows(state, true, !modal);
            }
            used = CallParticipant(script.m_Wrapper, 1);
            if (bracket)
                IMGUI::EndWindows(state, !modal);
            used = used || event.type == InputEvent::kUsed;
        }
        used = used || event.type == InputEvent::kUsed;
        // A press that nobody wanted takes the keyboard focus away.
        if (originalType == InputEvent::kMouseDown && !used)
            state.m_KeyboardControl = 0;
        if ((originalType == InputEvent::kMouseDown || originalType == InputEvent::kMouseUp) && used)
            state.m_MouseUsed = true;
    }
    else
    {
        state.m_MouseUsed = false;
        m_MouseUsed = false;
        IMGUI::BeginWindows(state, true, !modal);
        bool windowsPainted = false;
        for (size_t i = m_SortedScripts.size(); i-- > 0;)
        {
            CallParticipant(m_SortedScripts[i].m_Wrapper, 1);
            const bool frontMost = i == 0;
            // The mirror image of the input order: for depths -1, 0, 1, 2 the scripts at 2 and 1
            // are painted, then the windows, then those at 0 and -1 on top.
            if (!windowsPainted && (frontMost || m_SortedScripts[i - 1].m_Depth <= 0))
            {
                windowsPainted = true;
                InClipPass(state, [&] { IMGUI::EndWindows(state, !modal); });
            }
        }
        // Painted after everything else so that it covers all participants.
        if (modal)
            InClipPass(state, [&] { IMGUI::RepaintModalWindow(state); });
    }

    if (tabDirection != 0 && event.type != InputEvent::kUsed && !m_SortedScripts.empty())
    {
        std::vector<IDList*> lists;
        // With a focused window Tab stays within its controls; otherwise it runs through the
        // participants in depth order.
        if (IDList* window = IMGUI::GetFocusedWindowIDList(state))
            lists.push_back(window);
        else
            for (const SortedScript& script : m_SortedScripts)
                if (script.m_Wrapper.getState != nullptr && !IsGone(script.m_Wrapper))
                    lists.push_back(&script.m_Wrapper.getState(script.m_Wrapper.object).m_IDList);
        state.CycleKeyboardFocus(lists, tabDirection > 0);
    }

    m_MasterGUIState.SaveFromGUIState(state);
    m_MasterGUIState.EndFrame();
    m_MouseUsed = state.m_MouseUsed != 0;
    // Only the type goes back; the caller's mouse position is not touched by the changes made
    // above.
    eventIn.type = event.type;
}

namespace
{
void RepaintGUI()
{
    if (s_GUIManager != nullptr)
        s_GUIManager->Repaint();
}
} // namespace

void InitGUIManager()
{
    if (s_GUIManager == nullptr)
        s_GUIManager = new GUIManager();
    InitGUIState();
    InitializeDeveloperConsole();
    gPlayerLoopCallbacks.GUIRepaint = &RepaintGUI;
}

void CleanupGUIManager()
{
    // The callback goes first, so the player loop cannot ask for a repaint while the objects below
    // are being destroyed.
    gPlayerLoopCallbacks.GUIRepaint = nullptr;
    CleanupDeveloperConsole();
    CleanupGUIState();
    delete s_GUIManager;
    s_GUIManager = nullptr;
}

GUIManager* GetGUIManagerPtr()
{
    return s_GUIManager;
}

GUIManager& GetGUIManager()
{
    // Valid only between InitGUIManager and CleanupGUIManager; use GetGUIManagerPtr where the
    // manager may not exist.
    return *s_GUIManager;
}
