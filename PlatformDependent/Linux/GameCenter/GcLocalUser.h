#pragma once
// The local player, friends and other players of the game service. This
// platform has no game service: the local user is never supported or
// authenticated, and every request answers through the callback a failed
// request gets, so scripts waiting on one always hear back.

#include "PlatformDependent/Linux/GameCenter/GameCenterScripting.h"

#include <string>
#include <vector>

namespace GameCenter
{
// Whether the game service's classes were found; looked up once.
bool InitGCClasses();

class GcLocalUser
{
public:
    static GcLocalUser& GetInstance();

    void SetGameCenterSupported();
    bool GetSupported() const { return m_Supported; }

    // Calls "AuthenticateCallbackWrapper" at once with the result.
    void Authenticate();
    bool GetAuthenticated() const;
    std::string GetUserName() const;
    std::string GetUserID() const;
    bool GetIsUnderage() const;
    // A fresh blank image on every call until an authentication stores a photo.
    ScriptingObjectPtr GetUserImage();
    // Calls "FriendsCallbackWrapper" at once with false when not authenticated.
    void LoadFriends();
    // Queues "TriggerUsersCallbackWrapper" once the (failed) load is over.
    void LoadUsers(const std::vector<std::string>& userIDs);

private:
    GcLocalUser();

    bool m_Supported = false;
    ScriptingObjectPtr m_UserImage = nullptr;
};
} // namespace GameCenter
