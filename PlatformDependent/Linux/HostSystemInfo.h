#pragma once
// Facts about the machine and the operating system, read from uname, sysconf,
// CPUID, /proc and /sys. Language, identifier, name and model are cached once
// computed (main thread). The processor count can be fixed for tests.

#include <string>

namespace systeminfo
{
int GetOperatingSystemNumeric();       // major * 100 + minor * 10 + patch
std::string GetOperatingSystem();      // "Linux <major>.<minor>.<patch>"
const char* GetDeviceSystemName();     // "Linux"
std::string GetDeviceSystemVersion();  // as GetOperatingSystem
std::string GetProcessorType();        // CPUID brand, white space collapsed; "Unknown" without one
int GetProcessorSpeed();               // MHz; 0 when unknown
int GetProcessorCount();               // logical processors
int GetNumberOfCores();                // physical cores; 1 when unknown
int GetPhysicalMemoryMB();
int GetUsedVirtualMemoryMB();          // 0
// The executable and every loaded shared object, MB, truncated.
int GetExecutableSizeMB();
std::string GetPersistentDataPath();   // the user data folder; empty without a home
std::string GetTemporaryCachePath();   // $TMPDIR; empty when not set
int GetSystemLanguage();               // from LANG; 40 when none is recognised
const char* GetDeviceUniqueIdentifier();
const char* GetDeviceName();
const char* GetDeviceModel();
// The first non-loopback network interface's address, "aa:bb:cc:dd:ee:ff";
// empty when there is none. Never written to any output.
std::string GetMacAddress();

// 0 restores the machine's own count.
void SetProcessorCountOverride(int count);
// Each run of white space shrinks to its last character.
std::string CollapseWhiteSpace(const std::string& text);
// The language code of a locale name such as "pt_BR.UTF-8"; 40 when none matches.
int LanguageCodeForLocale(const std::string& locale);
} // namespace systeminfo
