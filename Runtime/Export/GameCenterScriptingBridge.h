#pragma once
// The script side of the game service: its results reach the managed
// GameCenterPlatform class by name, its record arrays are built field by
// field at the offsets the runtime gives (the managed records are laid out
// for the platform's pointer size), and the blank user image is a Texture2D.
// Installed when the internal calls are registered; a call made while the
// engine assembly lacks the class is dropped.

#include <cstdint>
#include <string>
#include <vector>
#include "PlatformDependent/Linux/GameCenter/GameCenterScripting.h"

struct _MonoArray;
typedef _MonoArray MonoArray;

// The native form of a GcScoreData record.
struct GcScoreRecord
{
    std::string category;
    int64_t value = 0;
    int date = 0; // seconds since 1970
    std::string formattedValue;
    std::string playerID;
    int rank = 0;
};

// The native form of a GcAchievementData record.
struct GcAchievementRecord
{
    std::string identifier;
    double percentCompleted = 0.0;
    bool completed = false;
    bool hidden = false;
    int lastReportedDate = 0; // seconds since 1970
};

// Managed arrays of the records, null when the engine assembly lacks the
// record class. Strings are stored through the collector's write barrier.
MonoArray* NewGcScoreDataArray(const std::vector<GcScoreRecord>& scores);
MonoArray* NewGcAchievementDataArray(const std::vector<GcAchievementRecord>& achievements);

// Keeps the calling thread's managed domain for the game service's threads,
// which attach to it for their calls. Main thread.
void RememberGameCenterScriptingDomain();

// The bridge the game service calls; installed by InstallGameCenterScriptingBridge.
GameCenter::GameCenterScripting& GetGameCenterScriptingBridge();
void InstallGameCenterScriptingBridge();
