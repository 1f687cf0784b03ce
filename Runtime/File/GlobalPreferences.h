#pragma once
// Preferences shared by every game of the engine on the machine, kept in one
// file of the user's config folder. Booleans are stored as "yes" and "no".
// Every write goes to the file at once (atomically: temporary file, sync,
// rename). Safe to call from any thread of one process.

#include <string>

// Empty when the key has no value.
std::string GetGlobalPreference(const char* key);
bool SetGlobalPreference(const char* key, const std::string& value);
// "yes" true, "no" false, anything else (missing included) the default.
bool GetGlobalBoolPreference(const char* key, bool defaultValue);
bool SetGlobalBoolPreference(const char* key, bool value);

// The file: "com.tovix.players/GlobalPreferences" in the config folder.
std::string GetGlobalPreferencesPath();
