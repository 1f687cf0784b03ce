// Internal calls of the game service's managed classes GameCenterPlatform
// and GcLeaderboard. Requests return at once; their results come back later
// through the static methods of GameCenterPlatform, some at once and the
// final ones queued, one per frame (see the back end).
#include <cstring>
#include <string>
#include <vector>
#include "PlatformDependent/Linux/GameCenter/GcAchievements.h"
#include "PlatformDependent/Linux/GameCenter/GcLocalUser.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/GameCenterScriptingBridge.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

namespace
{
using GameCenter::GcAchievement;
using GameCenter::GcAchievementDescription;
using GameCenter::GcLeaderboard;
using GameCenter::GcLocalUser;
using GameCenter::GcScore;
typedef ScriptingObjectWithIntPtrField<GcLeaderboard> LeaderboardArg;

// Every request starts on the main thread, in the scripts' domain: the bridge
// keeps that domain for the service's own threads to attach to.
#define TOVIX_GAMECENTER_CALL(memberName)      \
    TOVIX_BINDING_MAIN_THREAD(memberName); \
    RememberGameCenterScriptingDomain()

// Null entries read as empty identifiers.
std::vector<std::string> StringsOf(MonoArray* array)
{
    std::vector<std::string> strings;
    if (array == nullptr)
        return strings;
    const uintptr_t length = scripting_array_length_safe(array);
    for (uintptr_t i = 0; i < length; ++i)
    {
        MonoString* text = *static_cast<MonoString**>(scripting_array_element_ptr(array, int(i), sizeof(MonoString*)));
        strings.push_back(text != nullptr ? scripting_cpp_string_for(text) : std::string());
    }
    return strings;
}

void SetLeaderboardPointer(MonoObject* managed, GcLeaderboard* leaderboard)
{
    std::memcpy(reinterpret_cast<char*>(managed) + scripting_detail::kFirstFieldOffset, &leaderboard,
                sizeof(leaderboard));
}

// A new native leaderboard bound to the managed one, replacing (and freeing)
// any it had from an earlier query.
GcLeaderboard* AttachLeaderboard(LeaderboardArg self)
{
    delete self.GetPtr();
    GcLeaderboard* leaderboard = new GcLeaderboard();
    SetLeaderboardPointer(self.GetScriptingObject(), leaderboard);
    return leaderboard;
}

void GameCenterPlatform_CUSTOM_Internal_Authenticate()
{
    TOVIX_GAMECENTER_CALL("Internal_Authenticate");
    GcLocalUser::GetInstance().Authenticate();
}

ScriptingBool GameCenterPlatform_CUSTOM_Internal_Authenticated()
{
    TOVIX_GAMECENTER_CALL("Internal_Authenticated");
    GcLocalUser& user = GcLocalUser::GetInstance();
    return user.GetSupported() && user.GetAuthenticated();
}

MonoString* GameCenterPlatform_CUSTOM_Internal_UserName()
{
    TOVIX_GAMECENTER_CALL("Internal_UserName");
    return scripting_string_new(GcLocalUser::GetInstance().GetUserName());
}

MonoString* GameCenterPlatform_CUSTOM_Internal_UserID()
{
    TOVIX_GAMECENTER_CALL("Internal_UserID");
    return scripting_string_new(GcLocalUser::GetInstance().GetUserID());
}

ScriptingBool GameCenterPlatform_CUSTOM_Internal_Underage()
{
    TOVIX_GAMECENTER_CALL("Internal_Underage");
    GcLocalUser& user = GcLocalUser::GetInstance();
    return user.GetSupported() && user.GetIsUnderage();
}

MonoObject* GameCenterPlatform_CUSTOM_Internal_UserImage()
{
    TOVIX_GAMECENTER_CALL("Internal_UserImage");
    return GcLocalUser::GetInstance().GetUserImage();
}

void GameCenterPlatform_CUSTOM_Internal_LoadFriends()
{
    TOVIX_GAMECENTER_CALL("Internal_LoadFriends");
    GcLocalUser::GetInstance().LoadFriends();
}

void GameCenterPlatform_CUSTOM_Internal_LoadUsers(MonoArray* userIDs)
{
    TOVIX_GAMECENTER_CALL("Internal_LoadUsers");
    GcLocalUser::GetInstance().LoadUsers(StringsOf(userIDs));
}

void GameCenterPlatform_CUSTOM_Internal_LoadAchievementDescriptions()
{
    TOVIX_GAMECENTER_CALL("Internal_LoadAchievementDescriptions");
    GcAchievementDescription::LoadAchievementDescriptions();
}

void GameCenterPlatform_CUSTOM_Internal_LoadAchievements()
{
    TOVIX_GAMECENTER_CALL("Internal_LoadAchievements");
    GcAchievement::LoadAchievements();
}

void GameCenterPlatform_CUSTOM_Internal_ReportProgress(ICallString identifier, double progress)
{
    TOVIX_GAMECENTER_CALL("Internal_ReportProgress");
    GcAchievement::ReportProgress(identifier.AsUTF8(), progress);
}

void GameCenterPlatform_CUSTOM_Internal_ReportScore(int64_t score, ICallString leaderboardID)
{
    TOVIX_GAMECENTER_CALL("Internal_ReportScore");
    GcScore::ReportScore(score, leaderboardID.AsUTF8());
}

void GameCenterPlatform_CUSTOM_Internal_LoadScores(ICallString leaderboardID)
{
    TOVIX_GAMECENTER_CALL("Internal_LoadScores");
    GcScore::LoadScores(leaderboardID.AsUTF8());
}

void GameCenterPlatform_CUSTOM_Internal_ShowAchievementsUI()
{
    TOVIX_GAMECENTER_CALL("Internal_ShowAchievementsUI");
    GcAchievementDescription::ShowAchievementsUI();
}

void GameCenterPlatform_CUSTOM_Internal_ShowLeaderboardUI()
{
    TOVIX_GAMECENTER_CALL("Internal_ShowLeaderboardUI");
    GcLeaderboard::ShowLeaderboardUI();
}

void GameCenterPlatform_CUSTOM_Internal_ShowSpecificLeaderboardUI(ICallString leaderboardID, int timeScope)
{
    TOVIX_GAMECENTER_CALL("Internal_ShowSpecificLeaderboardUI");
    GcLeaderboard::ShowLeaderboardUI(leaderboardID.AsUTF8(), timeScope);
}

void GameCenterPlatform_CUSTOM_Internal_ResetAllAchievements()
{
    TOVIX_GAMECENTER_CALL("Internal_ResetAllAchievements");
    GcAchievement::ResetAllAchievements();
}

void GameCenterPlatform_CUSTOM_Internal_ShowDefaultAchievementBanner(ScriptingBool value)
{
    TOVIX_GAMECENTER_CALL("Internal_ShowDefaultAchievementBanner");
    GcAchievement::ShowDefaultAchievementBanner(value != 0);
}

void GcLeaderboard_CUSTOM_Internal_LoadScores(LeaderboardArg self, ICallString leaderboardID, int from, int count,
                                              int userScope, int timeScope)
{
    TOVIX_GAMECENTER_CALL("Internal_LoadScores");
    const std::string category = leaderboardID.AsUTF8();
    GcLeaderboard* leaderboard = AttachLeaderboard(self);
    leaderboard->Create();
    leaderboard->RegisterManagedSelf(self.GetScriptingObject());
    leaderboard->LoadScores(category, from, count, userScope, timeScope);
}

void GcLeaderboard_CUSTOM_Internal_LoadScoresWithUsers(LeaderboardArg self, ICallString leaderboardID, int timeScope,
                                                       MonoArray* userIDs)
{
    TOVIX_GAMECENTER_CALL("Internal_LoadScoresWithUsers");
    const std::string category = leaderboardID.AsUTF8();
    GcLeaderboard* leaderboard = AttachLeaderboard(self);
    leaderboard->Create(StringsOf(userIDs));
    leaderboard->RegisterManagedSelf(self.GetScriptingObject());
    leaderboard->LoadScores(category, 1, 10, 0, timeScope);
}

ScriptingBool GcLeaderboard_CUSTOM_Loading(LeaderboardArg self)
{
    TOVIX_GAMECENTER_CALL("Loading");
    GcLeaderboard* leaderboard = self.GetPtr();
    return leaderboard != nullptr && leaderboard->Loading();
}

// From the finaliser: no main-thread rule.
void GcLeaderboard_CUSTOM_Dispose(LeaderboardArg self)
{
    if (self.IsNull())
        return;
    delete self.GetPtr();
    SetLeaderboardPointer(self.GetScriptingObject(), nullptr);
}

#define TOVIX_GAMECENTER_ICALLS(X)                                                                                   \
    X("TovixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticate",                           \
      GameCenterPlatform_CUSTOM_Internal_Authenticate)                                                              \
    X("TovixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticated",                          \
      GameCenterPlatform_CUSTOM_Internal_Authenticated)                                                             \
    X("TovixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserName",                               \
      GameCenterPlatform_CUSTOM_Internal_UserName)                                                                  \
    X("TovixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserID",                                 \
      GameCenterPlatform_CUSTOM_Internal_UserID)                                                                    \
    X("TovixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Underage",                               \
      GameCenterPlatform_CUSTOM_Internal_Underage)                                                                  \
    X("TovixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserImage",                              \
      GameCenterPlatform_CUSTOM_Internal_UserImage)                                                                 \
    X("TovixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadFriends",                            \
      GameCenterPlatform_CUSTOM_Internal_LoadFriends)                                                               \
    X("TovixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadUsers",                              \
      GameCenterPlatform_CUSTOM_Internal_LoadUsers)                                                                 \
    X("TovixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievementDescriptions",            \
      GameCenterPlatform_CUSTOM_Internal_LoadAchievementDescriptions)                                               \
    X("TovixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievements",                       \
      GameCenterPlatform_CUSTOM_Internal_LoadAchievements)                                                          \
    X("TovixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportProgress",                         \
      GameCenterPlatform_CUSTOM_Internal_ReportProgress)                                                            \
    X("TovixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportScore",                            \
      GameCenterPlatform_CUSTOM_Internal_ReportScore)                                                               \
    X("TovixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadScores",                             \
      GameCenterPlatform_CUSTOM_Internal_LoadScores)                                                                \
    X("TovixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowAchievementsUI",                     \
      GameCenterPlatform_CUSTOM_Internal_ShowAchievementsUI)                                                        \
    X("TovixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowLeaderboardUI",                      \
      GameCenterPlatform_CUSTOM_Internal_ShowLeaderboardUI)                                                         \
    X("TovixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowSpecificLeaderboardUI",              \
      GameCenterPlatform_CUSTOM_Internal_ShowSpecificLeaderboardUI)                                                 \
    X("TovixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ResetAllAchievements",                   \
      GameCenterPlatform_CUSTOM_Internal_ResetAllAchievements)                                                      \
    X("TovixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowDefaultAchievementBanner",           \
      GameCenterPlatform_CUSTOM_Internal_ShowDefaultAchievementBanner)                                              \
    X("TovixEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScores", GcLeaderboard_CUSTOM_Internal_LoadScores) \
    X("TovixEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScoresWithUsers",                         \
      GcLeaderboard_CUSTOM_Internal_LoadScoresWithUsers)                                                            \
    X("TovixEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading", GcLeaderboard_CUSTOM_Loading)                \
    X("TovixEngine.SocialPlatforms.GameCenter.GcLeaderboard::Dispose", GcLeaderboard_CUSTOM_Dispose)

TOVIX_ICALL_TABLES(GameCenterServices, TOVIX_GAMECENTER_ICALLS)
} // namespace

void ExportGameCenterServices()
{
    InstallGameCenterScriptingBridge();
    RegisterGameCenterServicesTable();
}
