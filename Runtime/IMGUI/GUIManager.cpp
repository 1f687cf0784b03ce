#include "Runtime/IMGUI/GUIManager.h"

#include "Runtime/IMGUI/GUIState.h"

namespace
{
GUIManager* s_GUIManager = nullptr;
}

void GUIManager::AddGUIScript(BehaviourListNode& node)
{
    if (&node == m_GUIScripts.end())
        return;
    m_GUIScripts.push_back(node);
}

void InitGUIManager()
{
    if (s_GUIManager == nullptr)
        s_GUIManager = new GUIManager();
    InitGUIState();
}

void CleanupGUIManager()
{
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
    return *s_GUIManager;
}
