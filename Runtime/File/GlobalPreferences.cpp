#include "Runtime/File/GlobalPreferences.h"

#include "Runtime/File/CreateDirectoryRecursive.h"
#include "Runtime/File/FolderLock.h"
#include "Runtime/File/TypedLineFile.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/UserFolders.h"

#include <cstdio>
#include <map>
#include <mutex>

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
    for (const TypedLine& line : ReadTypedLineFile(path))
        if (line.type == 's') // an unknown type is skipped
            map[line.key] = line.value;
    return map;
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
    const std::string folder = DeleteLastPathNameComponent(path);
    bool ok = !path.empty() && CreateDirectoryRecursive(folder);
    if (ok)
    {
        // Every player of the engine shares the file: the others' lines, and
        // lines of kinds this one does not read, stay as they are.
        FolderLock folderLock(folder);
        const TypedLineFileContents contents = ReadTypedLineFileContents(path);
        ok = !contents.exists || contents.readable;
        std::string text;
        for (const TypedLineFileLine& line : contents.lines)
            if (!line.typed || line.entry.key != key)
                text += line.text + "\n";
        text += EncodeTypedLine({'s', key, value}) + "\n";
        ok = ok && WriteTextFileAtomically(path, text, 0644);
    }
    if (ok)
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
