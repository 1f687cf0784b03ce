#include "Runtime/File/GlobalPreferences.h"

#include "Runtime/File/CreateDirectoryRecursive.h"
#include "Runtime/File/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/UserFolders.h"
#include "Runtime/Utilities/Word.h"

#include <cstdio>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <unistd.h>

// The one domain shared by all players of the engine.
static const char kGlobalPreferencesDomain[] = "com.tovix.players";

// Lines of "s<TAB>key<TAB>value", keys and values with backslashes and line
// feeds escaped; "s" types the value as a string.
typedef std::map<std::string, std::string> PreferenceMap;

static std::mutex gPreferencesMutex;

std::string GetGlobalPreferencesPath()
{
    const std::string config = GetUserConfigFolder();
    if (config.empty())
        return std::string();
    return AppendPathName(AppendPathName(config, kGlobalPreferencesDomain), "GlobalPreferences");
}

static PreferenceMap ReadPreferences(const std::string& path)
{
    PreferenceMap map;
    std::string text;
    if (path.empty() || !IsFileCreated(path) || !ReadStringFromFile(&text, path))
        return map;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t tab1 = line.find('\t');
        const size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos || line.compare(0, tab1, "s") != 0)
            continue; // an unknown or broken line is skipped
        std::string key = line.substr(tab1 + 1, tab2 - tab1 - 1);
        std::string value = line.substr(tab2 + 1);
        DecodeStringWithNewlines(key);
        DecodeStringWithNewlines(value);
        map[key] = value;
    }
    return map;
}

static bool WritePreferences(const std::string& path, const PreferenceMap& map)
{
    if (path.empty() || !CreateDirectoryRecursive(DeleteLastPathNameComponent(path)))
        return false;
    std::string text;
    for (const auto& [key, value] : map)
    {
        std::string k = key, v = value;
        EncodeStringWithNewlines(k);
        EncodeStringWithNewlines(v);
        text += "s\t" + k + "\t" + v + "\n";
    }
    const std::string temp = path + ".tmp";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = true;
    for (size_t done = 0; ok && done < text.size();)
    {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        ok = n > 0;
        done += ok ? (size_t)n : 0;
    }
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok && rename(temp.c_str(), path.c_str()) == 0)
        return true;
    unlink(temp.c_str());
    return false;
}

std::string GetGlobalPreference(const char* key)
{
    std::lock_guard<std::mutex> lock(gPreferencesMutex);
    const PreferenceMap map = ReadPreferences(GetGlobalPreferencesPath());
    const auto it = map.find(key);
    return it == map.end() ? std::string() : it->second;
}

bool SetGlobalPreference(const char* key, const std::string& value)
{
    std::lock_guard<std::mutex> lock(gPreferencesMutex);
    const std::string path = GetGlobalPreferencesPath();
    PreferenceMap map = ReadPreferences(path);
    map[key] = value;
    if (WritePreferences(path, map))
        return true;
    ErrorString(("Failed to write the global preferences to " + path).c_str());
    return false;
}

bool GetGlobalBoolPreference(const char* key, bool defaultValue)
{
    const std::string value = GetGlobalPreference(key);
    if (value == "yes")
        return true;
    if (value == "no")
        return false;
    return defaultValue;
}

bool SetGlobalBoolPreference(const char* key, bool value)
{
    return SetGlobalPreference(key, value ? "yes" : "no");
}
