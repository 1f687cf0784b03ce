#pragma once
// One OnGUI participant for a player test: starts the GUI manager and puts
// one script node in its list, whose every GUI pass calls doGUI with object.
// The destructor takes the node, the manager and the participant down again.
// One at a time: the manager's participant hooks are plain functions.

#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/IDList.h"

class TestGUIParticipant
{
public:
    typedef GUIManager::GUIObjectWrapper::DoGUIFunction DoGUIFunction;

    TestGUIParticipant(void* object, DoGUIFunction* doGUI) : m_Object(object), m_DoGUI(doGUI)
    {
        Active() = this;
        InitGUIManager();
        GUIManager::ScriptParticipant participant;
        participant.wrap = &Wrap;
        GUIManager::SetScriptParticipant(participant);
        GetGUIManager().AddGUIScript(m_Node);
    }
    ~TestGUIParticipant()
    {
        m_Node.RemoveFromList();
        CleanupGUIManager();
        GUIManager::SetScriptParticipant(GUIManager::ScriptParticipant());
        Active() = nullptr;
    }
    TestGUIParticipant(const TestGUIParticipant&) = delete;
    TestGUIParticipant& operator=(const TestGUIParticipant&) = delete;

private:
    static TestGUIParticipant*& Active()
    {
        static TestGUIParticipant* active = nullptr;
        return active;
    }
    static GUIManager::GUIObjectWrapper Wrap(BehaviourListNode&)
    {
        GUIManager::GUIObjectWrapper wrapper;
        wrapper.object = Active()->m_Object;
        wrapper.doGUI = Active()->m_DoGUI;
        wrapper.getState = &State;
        return wrapper;
    }
    static ObjectGUIState& State(void*) { return Active()->m_State; }

    void* m_Object;
    DoGUIFunction* m_DoGUI;
    ObjectGUIState m_State;
    BehaviourListNode m_Node;
};
