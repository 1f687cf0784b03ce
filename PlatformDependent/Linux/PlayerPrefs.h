#pragma once
// The player's persistent key-value store: integers, floats and strings in one
// file per application, "<config folder>/<application identifier>/PlayerPrefs".
// The file is read on first use; changes are kept in memory until Sync, which
// replaces the file atomically (temporary file, sync, rename), so a crash or
// kill never leaves a torn file. Every "@" of a key is read as "_". A getter
// returns its default when the stored value has another type. Safe from any
// thread; the engine calls it from the main thread.

#include <string>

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

// Answers the getters and HasKey while nothing is stored under the key; never written.
void RegisterDefaultInt(const std::string& key, int value);

// The mapped form of a key: "@" becomes "_".
std::string GetPreferencesKey(const std::string& key);
// The store's file; empty when there is no config folder.
std::string GetPlayerPrefsPath();
} // namespace PlayerPrefs
