#pragma once
// Achievements, scores and leaderboards of the game service. Without a game
// service each request ends the way a failed one does: with its failure
// notification (queued) or an empty result array (called at once), and no
// views are shown.

#include "PlatformDependent/Linux/GameCenter/GameCenterScripting.h"

#include <cstdint>
#include <string>
#include <vector>

namespace GameCenter
{
class GcAchievementDescription
{
public:
    // Queues "ClearAchievementDescriptions" (0), then "TriggerAchievementDescriptionCallback".
    static void LoadAchievementDescriptions();
    static void ShowAchievementsUI();
};

class GcAchievement
{
public:
    // Calls "AchievementCallbackWrapper" with an empty array of records.
    static void LoadAchievements();
    // Queues "ProgressCallbackWrapper" (0).
    static void ReportProgress(const std::string& identifier, double percent);
    // Queues "TriggerResetAchievementCallback" (0).
    static void ResetAllAchievements();
    static void ShowDefaultAchievementBanner(bool show) { s_ShowBanner = show; }
    static bool GetShowDefaultAchievementBanner() { return s_ShowBanner; }

private:
    static bool s_ShowBanner;
};

class GcScore
{
public:
    // Queues "ScoreCallbackWrapper" (0).
    static void ReportScore(int64_t value, const std::string& category);
    // Calls "ScoreLoaderCallbackWrapper" with an empty array of records.
    static void LoadScores(const std::string& category);
};

// The native half of one managed leaderboard, alive from the script's load
// call to the managed object's disposal.
class GcLeaderboard
{
public:
    void Create() {}
    void Create(const std::vector<std::string>& playerIDs) { m_PlayerIDs = playerIDs; }
    void RegisterManagedSelf(ScriptingObjectPtr managed) { m_Managed = managed; }
    // Queues "LeaderboardCallbackWrapper" (0); the managed leaderboard gets no scores.
    void LoadScores(const std::string& category, int rangeStart, int rangeLength, int playerScope, int timeScope);
    bool Loading() const { return false; }
    ScriptingObjectPtr GetManagedSelf() const { return m_Managed; }

    static void ShowLeaderboardUI();
    static void ShowLeaderboardUI(const std::string& category, int timeScope);

private:
    std::vector<std::string> m_PlayerIDs;
    ScriptingObjectPtr m_Managed = nullptr;
};
} // namespace GameCenter
