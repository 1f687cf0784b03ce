#pragma once
// Turns the frame's GUI events into OnGUI passes. Script components link
// their own node while they are enabled on an active game object and unlink
// it when they leave; the manager never owns them. For every event it runs a
// layout pass over all participants (the scripts, then the developer
// console), sorts them by the GUI depth they set, and delivers the event
// front to back (input) or back to front (repaint), with the GUI windows
// fitted in between and the rules for used events, mouse use, keyboard
// focus and Tab. Main thread only.

#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"

#include <vector>

namespace Tovix
{
class Component;
}

class GUIManager
{
public:
    typedef List<Behaviour> GUIScripts;

    // One participant: its object, its pass for the current event (layout
    // type, skin mode; true when it used the event) and its control-ID state.
    struct GUIObjectWrapper
    {
        typedef bool DoGUIFunction(void* object, int layoutType, int skinMode);
        typedef ObjectGUIState& GetStateFunction(void* object);

        void* object = nullptr;
        DoGUIFunction* doGUI = nullptr;
        GetStateFunction* getState = nullptr;
        // The object's instance ID when it is an engine object (0 otherwise):
        // a GUI function may destroy another participant, so each call looks
        // it up again.
        int instanceID = 0;
    };
    // How a listed script takes part; the script host installs its own.
    struct ScriptParticipant
    {
        bool (*usesLayout)(BehaviourListNode& node) = nullptr;
        GUIObjectWrapper (*wrap)(BehaviourListNode& node) = nullptr;
    };
    static void SetScriptParticipant(const ScriptParticipant& participant);
    // The dialog of a pending user authorization request, which alone takes
    // the events while it is up: the player's services above install the
    // query during static initialisation (UserAuthorizationManager.cpp);
    // unset, there is never a dialog.
    typedef Tovix::Component* AuthorizationDialogQuery();
    static void SetAuthorizationDialogQuery(AuthorizationDialogQuery* query);

    struct SortedScript
    {
        int m_Depth;
        GUIObjectWrapper m_Wrapper;
    };

    GUIManager();

    // Unlinks the node from any list and appends it; the list's own head is ignored.
    void AddGUIScript(BehaviourListNode& node);
    GUIScripts& GetGUIScripts() { return m_GUIScripts; }

    // Every queued event in arrival order (mouse moves skipped); the used
    // ones leave the queue, the rest stay for other readers.
    void SendQueuedEvents();
    // One repaint of the last queued event; clears the text-field flag.
    void Repaint();
    // On return the event carries the resulting type (kUsed when used).
    void DoGUIEvent(InputEvent& event, bool isInput);

    void ProcessEventForCursorFlash(const InputEvent& event);
    void ResetCursorFlash();
    float GetLastInputEventTime() const { return m_LastInputEventTime; }

    bool GetMouseUsed() const { return m_MouseUsed; }
    GUIKeyboardState& GetMasterGUIState() { return m_MasterGUIState; }
    void SetDidGUIWindowsEatLastEvent(bool eaten) { m_DidGUIWindowsEatLastEvent = eaten; }
    bool GetDidGUIWindowsEatLastEvent() const { return m_DidGUIWindowsEatLastEvent; }

private:
    GUIScripts m_GUIScripts;
    bool m_MouseUsed;
    bool m_DidGUIWindowsEatLastEvent;
    std::vector<SortedScript> m_SortedScripts;
    float m_LastInputEventTime;
    InputEvent m_LastEvent;
    GUIKeyboardState m_MasterGUIState;
};

// Made at engine start-up (with the global GUI state and the developer
// console), destroyed at shutdown; the scripts still listed are unlinked,
// not destroyed.
void InitGUIManager();
void CleanupGUIManager();
// Null outside start-up and shutdown.
GUIManager* GetGUIManagerPtr();
GUIManager& GetGUIManager();
