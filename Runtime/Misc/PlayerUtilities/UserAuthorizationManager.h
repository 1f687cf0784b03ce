#pragma once
// Permissions that scripts must ask the user for before they use the web
// camera or the microphone. This player grants both from the start, so those
// requests complete at once; any other permission bit goes through a dialog
// (a managed script on a hidden game object) that answers through
// ReplyToUserAuthorizationRequest. One request may be pending at a time.
// Main thread.

class AsyncOperation;
namespace Tovix { class Component; class GameObject; }

enum UserAuthorization
{
    kUserAuthorizationWebCam = 1,
    kUserAuthorizationMicrophone = 2
};

// Adds the managed "UserAuthorizationDialog" script to the dialog's game
// object and returns it; set by the script runtime. Without one no dialog
// shows and the request waits for a reply from elsewhere.
typedef Tovix::Component* UserAuthorizationDialogFactory(Tovix::GameObject& dialog);
void SetUserAuthorizationDialogFactory(UserAuthorizationDialogFactory* factory);

class UserAuthorizationManager
{
public:
    // The caller owns one reference of the returned operation.
    AsyncOperation* RequestUserAuthorization(int mode);
    void ReplyToUserAuthorizationRequest(bool granted, bool unused = false);
    // Called by the immediate-mode GUI for every GUI event: the dialog's
    // script component while a request is outstanding, else null (and the
    // dialog is destroyed).
    Tovix::Component* GetAuthorizationDialog();
    void Reset();

    bool HasUserAuthorization(int mode) const { return (m_AuthorizationMode & mode) == mode; }
    int GetAuthorizationMode() const { return m_AuthorizationMode; }
    int GetRequestedMode() const { return m_RequestedMode; }

private:
    int m_AuthorizationMode = kUserAuthorizationWebCam | kUserAuthorizationMicrophone;
    int m_RequestedMode = 0;
    AsyncOperation* m_PendingOperation = nullptr; // retained
    int m_DialogID = 0;
};

UserAuthorizationManager& GetUserAuthorizationManager();
