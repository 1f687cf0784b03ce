#include "PlatformDependent/Linux/GameCenter/GcAchievements.h"

#include "PlatformDependent/Linux/GameCenter/GameCenterCallbacks.h"

namespace GameCenter
{
bool GcAchievement::s_ShowBanner = false;

void GcAchievementDescription::LoadAchievementDescriptions()
{
    TriggerCallbackOnMainThread("ClearAchievementDescriptions", 0);
    TriggerCallbackOnMainThread("TriggerAchievementDescriptionCallback");
}

// There is no view to present on this platform.
void GcAchievementDescription::ShowAchievementsUI() {}

void GcAchievement::LoadAchievements()
{
    InvokeGameCenterCallbackWithArray("AchievementCallbackWrapper", "GcAchievementData", 0);
}

void GcAchievement::ReportProgress(const std::string&, double)
{
    // The achievements cannot be loaded, so the report is never sent: say so,
    // rather than leave the script waiting.
    TriggerCallbackOnMainThread("ProgressCallbackWrapper", 0);
}

void GcAchievement::ResetAllAchievements()
{
    TriggerCallbackOnMainThread("TriggerResetAchievementCallback", 0);
}

void GcScore::ReportScore(int64_t, const std::string&)
{
    TriggerCallbackOnMainThread("ScoreCallbackWrapper", 0);
}

void GcScore::LoadScores(const std::string&)
{
    InvokeGameCenterCallbackWithArray("ScoreLoaderCallbackWrapper", "GcScoreData", 0);
}

void GcLeaderboard::LoadScores(const std::string&, int, int, int, int)
{
    TriggerCallbackOnMainThread("LeaderboardCallbackWrapper", 0);
}

void GcLeaderboard::ShowLeaderboardUI() {}
void GcLeaderboard::ShowLeaderboardUI(const std::string&, int) {}
} // namespace GameCenter
