#include "PlatformDependent/Linux/GameCenter/GcLocalUser.h"

#include "PlatformDependent/Linux/GameCenter/GameCenterCallbacks.h"

namespace GameCenter
{
namespace
{
bool gGCClassesInited = false;
bool gGCClassesFound = false;
} // namespace

bool InitGCClasses()
{
    if (!gGCClassesInited)
    {
        // No game-service framework exists on this platform; the attempt is
        // made once, like a failed load, and never retried.
        gGCClassesFound = false;
        gGCClassesInited = true;
    }
    return gGCClassesFound;
}

GcLocalUser::GcLocalUser() { SetGameCenterSupported(); }

GcLocalUser& GcLocalUser::GetInstance()
{
    static GcLocalUser s_Instance;
    return s_Instance;
}

void GcLocalUser::SetGameCenterSupported() { m_Supported = InitGCClasses(); }

void GcLocalUser::Authenticate()
{
    InvokeGameCenterCallback("AuthenticateCallbackWrapper", GetAuthenticated() ? 1 : 0);
}

bool GcLocalUser::GetAuthenticated() const { return false; }
std::string GcLocalUser::GetUserName() const { return std::string(); }
std::string GcLocalUser::GetUserID() const { return std::string(); }
bool GcLocalUser::GetIsUnderage() const { return false; }

ScriptingObjectPtr GcLocalUser::GetUserImage()
{
    // Only an authenticated user's photo is kept between calls.
    GameCenterScripting* scripting = GetGameCenterScripting();
    m_UserImage = scripting ? scripting->CreateBlankUserImage() : nullptr;
    return m_UserImage;
}

void GcLocalUser::LoadFriends()
{
    InvokeGameCenterCallback("FriendsCallbackWrapper", 0);
}

void GcLocalUser::LoadUsers(const std::vector<std::string>&)
{
    // With or without identifiers the load ends without players: it failed.
    TriggerCallbackOnMainThread("TriggerUsersCallbackWrapper", 0);
}
} // namespace GameCenter
