#pragma once
// The runtime platform of this build and its fixed capability answers. The
// machine's own facts (processor, memory, names) are the host layer's.

#include <string>

typedef int RuntimePlatform;

namespace systeminfo
{
RuntimePlatform GetRuntimePlatform();          // 1
std::string GetRuntimePlatformString();        // "OSXPlayer"
std::string GetRuntimePlatformString(RuntimePlatform platform); // "Unknown" without a name
bool IsPlatformStandalone(RuntimePlatform platform); // 1, 2 and 13
bool IsPlatformWebPlayer(RuntimePlatform platform);  // 3, 4 and 5
bool IsHandheldPlatform();
bool SupportsAccelerometer();
bool SupportsLocationService();
bool SupportsVibration();
int GetDeviceType(); // 3
} // namespace systeminfo
