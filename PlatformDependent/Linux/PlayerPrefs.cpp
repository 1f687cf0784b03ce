#include "PlatformDependent/Linux/PlayerPrefs.h"

#include "Runtime/File/ApplicationFolders.h"
#include "Runtime/File/File.h"
#include "Runtime/File/TypedLineFile.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/UserFolders.h"
#include "Runtime/Utilities/Word.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace
{
enum ValueType { kInt = 'i', kFloat = 'f', kString = 's' };

struct Value
{
    char type = kString;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

typedef std::map<std::string, Value> ValueMap;

// The file's keys as last read or set, and the path they belong to.
struct Store
{
    std::mutex mutex;
    std::string path;
    bool loaded = false;
    ValueMap values;
    ValueMap registered;
};

Store& GetStore()
{
    static Store store;
    return store;
}

bool ParseFloat(const std::string& text, float& out)
{
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0')
        return false;
    out = value;
    return true;
}

// Typed lines; a broken line or a number that does not parse is skipped.
ValueMap ReadFile(const std::string& path)
{
    ValueMap values;
    for (const TypedLine& line : ReadTypedLineFile(path))
    {
        Value value;
        value.type = line.type;
        bool ok = true;
        if (value.type == kInt)
            ok = TryStringToInt(line.value, value.intValue);
        else if (value.type == kFloat)
            ok = ParseFloat(line.value, value.floatValue);
        else if (value.type == kString)
            value.stringValue = line.value;
        else
            ok = false;
        if (ok)
            values[line.key] = value;
    }
    return values;
}

bool WriteFile(const std::string& path, const ValueMap& values)
{
    std::vector<TypedLine> lines;
    for (const auto& [key, value] : values)
    {
        std::string text;
        if (value.type == kInt)
            text = std::to_string(value.intValue);
        else if (value.type == kFloat)
        {
            char number[32];
            std::snprintf(number, sizeof(number), "%.9g", double(value.floatValue));
            text = number;
        }
        else
            text = value.stringValue;
        lines.push_back({value.type, key, text});
    }
    // Only the user reads a game's preferences.
    return WriteTypedLineFileAtomically(path, lines, 0600);
}

// The store for the current path, read from its file when the path is new.
// Caller holds the mutex.
Store& LoadedStore()
{
    Store& store = GetStore();
    const std::string path = PlayerPrefs::GetPlayerPrefsPath();
    if (!store.loaded || path != store.path)
    {
        store.path = path;
        store.values = ReadFile(path);
        store.loaded = true;
    }
    return store;
}

const Value* Find(Store& store, const std::string& key)
{
    const std::string mapped = PlayerPrefs::GetPreferencesKey(key);
    auto found = store.values.find(mapped);
    if (found != store.values.end())
        return &found->second;
    found = store.registered.find(mapped);
    return found != store.registered.end() ? &found->second : nullptr;
}

bool Set(const std::string& key, const Value& value)
{
    Store& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    LoadedStore().values[PlayerPrefs::GetPreferencesKey(key)] = value;
    return true;
}
} // namespace

namespace PlayerPrefs
{
std::string GetPreferencesKey(const std::string& key)
{
    std::string mapped = key;
    for (char& c : mapped)
        if (c == '@')
            c = '_';
    return mapped;
}

std::string GetPlayerPrefsPath()
{
    const std::string config = GetUserConfigFolder();
    if (config.empty())
        return std::string();
    return AppendPathName(AppendPathName(config, GetApplicationIdentifier()), "PlayerPrefs");
}

bool SetInt(const std::string& key, int value)
{
    Value v;
    v.type = kInt;
    v.intValue = value;
    return Set(key, v);
}

bool SetFloat(const std::string& key, float value)
{
    Value v;
    v.type = kFloat;
    v.floatValue = value;
    return Set(key, v);
}

bool SetString(const std::string& key, const std::string& value)
{
    Value v;
    v.type = kString;
    v.stringValue = value;
    return Set(key, v);
}

int GetInt(const std::string& key, int defaultValue)
{
    Store& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    const Value* value = Find(LoadedStore(), key);
    return value && value->type == kInt ? value->intValue : defaultValue;
}

float GetFloat(const std::string& key, float defaultValue)
{
    Store& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    const Value* value = Find(LoadedStore(), key);
    return value && value->type == kFloat ? value->floatValue : defaultValue;
}

std::string GetString(const std::string& key, const std::string& defaultValue)
{
    Store& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    const Value* value = Find(LoadedStore(), key);
    return value && value->type == kString ? value->stringValue : defaultValue;
}

bool HasKey(const std::string& key)
{
    Store& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    return Find(LoadedStore(), key) != nullptr;
}

void DeleteKey(const std::string& key)
{
    Store& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    LoadedStore().values.erase(GetPreferencesKey(key));
}

void DeleteAll()
{
    Store& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    LoadedStore().values.clear();
}

bool Sync()
{
    Store& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    Store& loaded = LoadedStore();
    if (WriteFile(loaded.path, loaded.values))
        return true;
    ErrorString(("Failed to write the player preferences to " + loaded.path).c_str());
    return false;
}

void RegisterDefaultInt(const std::string& key, int value)
{
    Value v;
    v.type = kInt;
    v.intValue = value;
    Store& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    store.registered[GetPreferencesKey(key)] = v;
}
} // namespace PlayerPrefs
