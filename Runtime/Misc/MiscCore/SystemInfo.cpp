/*
 * Gives fixed answers for this build and classifies platform numbers, without asking the machine
 * anything.
 */
#include "Runtime/Misc/MiscCore/SystemInfo.h"

namespace systeminfo
{
RuntimePlatform GetRuntimePlatform() { return 1; }

std::string GetRuntimePlatformString() { return "OSXPlayer"; }

std::string GetRuntimePlatformString(RuntimePlatform platform)
{
    // The position is the platform number, so a name inserted in the middle would shift all later
    // ones.
    static const char* const kNames[] = {
        "OSXEditor", "OSXPlayer", "WindowsPlayer", "OSXWebPlayer", "OSXDashboardPlayer", "WindowsWebPlayer",
        "WiiPlayer", "WindowsEditor", "IPhonePlayer", "XBOX360", "PS3", "Android", "NaCl", "LinuxPlayer"};
    // Fourteen names cover 0 to 13; the cast keeps the comparison signed.
    if (platform >= 0 && platform < int(sizeof(kNames) / sizeof(kNames[0])))
        return kNames[platform];
    return "Unknown";
}

// OSXPlayer, WindowsPlayer and LinuxPlayer in the table above.
bool IsPlatformStandalone(RuntimePlatform platform) { return platform == 1 || platform == 2 || platform == 13; }
// The range takes in 4, OSXDashboardPlayer, too.
bool IsPlatformWebPlayer(RuntimePlatform platform) { return platform >= 3 && platform <= 5; }
bool IsHandheldPlatform() { return false; }
bool SupportsAccelerometer() { return false; }
bool SupportsLocationService() { return false; }
bool SupportsVibration() { return false; }
int GetDeviceType() { return 3; }
} // namespace systeminfo
