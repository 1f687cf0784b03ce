#include "Runtime/Misc/PlayerUtilities/UserAuthorizationManager.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/MiscCore/AsyncOperation.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
// Microphones record only while the user has granted them.
bool MicrophoneAuthorized() { return GetUserAuthorizationManager().HasUserAuthorization(kUserAuthorizationMicrophone); }
void InstallMicrophoneQuery() { SetMicrophoneAuthorizationQuery(&MicrophoneAuthorized); }
void RemoveMicrophoneQuery() { SetMicrophoneAuthorizationQuery(nullptr); }
RegisterRuntimeInitializeAndCleanup gMicrophoneQuery(&InstallMicrophoneQuery, &RemoveMicrophoneQuery);

const int kDialogHideFlags = 1;
const int kScriptBehaviourClassID = 114;

UserAuthorizationDialogFactory* gDialogFactory = nullptr;

// Done once the manager's request has been answered.
class UserAuthorizationManagerOperation : public AsyncOperation
{
public:
    explicit UserAuthorizationManagerOperation(const UserAuthorizationManager& manager) : m_Manager(manager) {}
    bool IsDone() override { return m_Manager.GetRequestedMode() == 0; }
    float GetProgress() override { return 0.0f; }

private:
    const UserAuthorizationManager& m_Manager;
};

// Done at once: the request needed no answer, or could not be made.
class UserAuthorizationManagerErrorOperation : public AsyncOperation
{
public:
    bool IsDone() override { return true; }
    float GetProgress() override { return 0.0f; }
};

Tovix::Component* FindScriptBehaviour(Tovix::GameObject& go)
{
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (go.GetComponentClassIDAtIndex(i) == kScriptBehaviourClassID)
            return &go.GetComponentAtIndex(i);
    return nullptr;
}
} // namespace

void SetUserAuthorizationDialogFactory(UserAuthorizationDialogFactory* factory) { gDialogFactory = factory; }

UserAuthorizationManager& GetUserAuthorizationManager()
{
    static UserAuthorizationManager gUserAuthorizationManager;
    return gUserAuthorizationManager;
}

// A pending request's dialog takes the GUI's events (the GUI sits below).
static const bool sAuthorizationDialogInstalled = (GUIManager::SetAuthorizationDialogQuery([]() {
    return GetUserAuthorizationManager().GetAuthorizationDialog();
}), true);

AsyncOperation* UserAuthorizationManager::RequestUserAuthorization(int mode)
{
    if (m_PendingOperation)
    {
        ErrorString("A RequestUserAuthorization is already pending.");
        return new UserAuthorizationManagerErrorOperation();
    }
    if (HasUserAuthorization(mode))
        return new UserAuthorizationManagerErrorOperation();
    m_RequestedMode = mode;
    m_PendingOperation = new UserAuthorizationManagerOperation(*this);
    m_PendingOperation->Retain();
    return m_PendingOperation;
}

void UserAuthorizationManager::ReplyToUserAuthorizationRequest(bool granted, bool)
{
    if (granted)
        m_AuthorizationMode |= m_RequestedMode;
    m_RequestedMode = 0;
    if (m_PendingOperation)
    {
        AsyncOperation* operation = m_PendingOperation;
        m_PendingOperation = nullptr;
        operation->InvokeCoroutine();
        operation->Release();
    }
}

Tovix::Component* UserAuthorizationManager::GetAuthorizationDialog()
{
    Object* found = Object::IDToPointer(m_DialogID);
    Tovix::GameObject* dialog =
        found && found->IsDerivedFrom<Tovix::GameObject>() ? static_cast<Tovix::GameObject*>(found) : nullptr;
    if (m_RequestedMode == 0)
    {
        if (dialog)
            DestroyObjectHighLevel(dialog);
        m_DialogID = 0;
        return nullptr;
    }
    if (!dialog)
    {
        dialog = &CreateGameObject("", "Transform", nullptr);
        dialog->SetHideFlags(kDialogHideFlags);
        m_DialogID = dialog->GetInstanceID();
        if (gDialogFactory)
            gDialogFactory(*dialog);
    }
    return FindScriptBehaviour(*dialog);
}

void UserAuthorizationManager::Reset()
{
    m_AuthorizationMode = kUserAuthorizationWebCam | kUserAuthorizationMicrophone;
    if (m_PendingOperation)
    {
        m_PendingOperation->Release();
        m_PendingOperation = nullptr;
    }
    m_RequestedMode = 0;
}
