#pragma once
// What the engine asks of the host platform: stored preferences, the
// monotonic clock, small host services, facts about the machine and the game
// service's notifications. Declared here, with the core, so that the player's
// code names no platform; the platform layer (PlatformDependent/Linux)
// implements it, and only libraries that link that layer call it (the core
// libraries themselves never do).

#include <cstddef>
#include <cstdint>
#include <string>

// ---- Stored preferences ----------------------------------------------------

// The player's persistent key-value store: integers, floats and strings in one
// file per application, "<config folder>/<application identifier>/PlayerPrefs".
// The file is read on first use; changes are kept in memory until Sync, which
// reads the file again under the folder's lock, applies this player's changes
// to it and replaces it atomically (temporary file, sync, rename): a crash or
// kill never leaves a torn file, and two players saving keep each other's
// keys. Lines the player cannot read (an unknown type, a value that does not
// parse) are written back as they were unless the key was changed; a file of
// which no line reads is set aside as "PlayerPrefs.corrupt" beside it. Every
// "@" of a key is read as "_". A getter returns its default when the stored
// value has another type. Safe from any thread; the engine calls it from the
// main thread.

namespace PlayerPrefs
{
bool SetInt(const std::string& key, int value);
bool SetFloat(const std::string& key, float value);
bool SetString(const std::string& key, const std::string& value);
int GetInt(const std::string& key, int defaultValue = 0);
float GetFloat(const std::string& key, float defaultValue = 0.0f);
std::string GetString(const std::string& key, const std::string& defaultValue = std::string());
// Any value of any type, registered defaults included.
bool HasKey(const std::string& key);
void DeleteKey(const std::string& key);
// Removes every stored key; registered defaults stay.
void DeleteAll();
// Writes the stored keys to the file; false (and an error) when it cannot.
bool Sync();
// The end of a frame: the changes as they stand now are what
// SyncAsOfLastCompletedFrame writes, for a player that must end in the
// middle of a later frame.
void NoteFrameCompleted();
bool SyncAsOfLastCompletedFrame();

// Answers the getters and HasKey while nothing is stored under the key; never written.
void RegisterDefaultInt(const std::string& key, int value);

// The mapped form of a key: "@" becomes "_".
std::string GetPreferencesKey(const std::string& key);
// The store's file; empty when there is no config folder.
std::string GetPlayerPrefsPath();
} // namespace PlayerPrefs

// ---- The clock -------------------------------------------------------------

// Real seconds since the process started, from the monotonic clock: never
// moved by changes of the wall-clock date. Any thread.
double GetTimeSinceStartup();

// Replaces the clock (tests drive time by hand); null restores the monotonic one.
typedef double TimeSinceStartupSource();
void SetTimeSinceStartupSource(TimeSinceStartupSource* source);

// ---- Host services ---------------------------------------------------------

// Small host services: digests, the proxy for a URL, opening a URL in the
// user's browser and locating a native plug-in.

// Over OpenSSL; output holds 16 (MD5) or 20 (SHA-1) bytes. False when the library fails.
bool ComputeMD5Hash(const unsigned char* data, size_t length, unsigned char output[16]);
bool ComputeSHA1Hash(const unsigned char* data, size_t length, unsigned char output[20]);

// From https_proxy (for https URLs) or http_proxy, either case: proxy "host:port",
// authentication "user:" or "user:password". Both empty and false when none applies.
bool GetProxyForURL(const std::string& url, std::string& proxy, std::string& authentication);

// Only http and https URLs with a host are opened.
bool IsOpenableURL(const std::string& url);
// Hands the URL to xdg-open as one argument (never through a shell); false when
// the URL is refused or the program cannot be started.
bool OpenURL(const std::string& url);
// The same for a file the engine itself names (its log), never a script's
// path; false when the path is empty or xdg-open cannot start.
bool OpenEngineFile(const std::string& path);

// A plug-in name is a plain file name: no "/", no "..", not empty.
bool IsSafePluginName(const std::string& name);
// The plug-in's shared library "<name>.so" in the "Plugins" folder beside the
// executable (or "Contents/Plugins" below it), or an empty text when the name
// is refused or no such file exists: a bare name is never handed on to the
// system's library search. The text stays valid until the next call.
const char* FindPluginExecutable(const std::string& name);
// The plug-in folders searched, beside the executable first.
std::string GetPluginFolder(bool contentsLayout);
// The folder of the application's native libraries: the plug-in folder that
// exists ("Plugins" beside the executable first), else the first one.
std::string GetApplicationNativeLibsPath();

// ---- The machine -----------------------------------------------------------

// Facts about the machine and the operating system, read from uname, sysconf,
// CPUID, /proc and /sys. Language, identifier, name and model are cached once
// computed (main thread). The processor count can be fixed for tests.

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

// ---- The game service ------------------------------------------------------

namespace GameCenter
{
// Delivers at most one queued notification (see GameCenterCallbacks.h). Main
// thread; the player loop calls it once per frame.
void ExecuteGameCenterCallbacks();
} // namespace GameCenter
