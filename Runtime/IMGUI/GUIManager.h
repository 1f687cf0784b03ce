#pragma once
// The immediate-mode GUI's list of scripts that draw with OnGUI. Script
// components link their own node while they are enabled on an active game
// object and unlink it when they leave; the manager never owns them. It
// dispatches no events yet: that arrives with the GUI itself, which walks
// this list and calls each script's DoGUI. Main thread only.

#include "Runtime/GameCode/BehaviourManager.h"

class GUIManager
{
public:
    typedef List<Behaviour> GUIScripts;

    // Unlinks the node from any list and appends it; the list's own head is ignored.
    void AddGUIScript(BehaviourListNode& node);
    GUIScripts& GetGUIScripts() { return m_GUIScripts; }

private:
    GUIScripts m_GUIScripts;
};

// Made at engine start-up, destroyed at shutdown; the scripts still listed
// are unlinked, not destroyed.
void InitGUIManager();
void CleanupGUIManager();
// Null outside start-up and shutdown.
GUIManager* GetGUIManagerPtr();
GUIManager& GetGUIManager();
