#include "PlatformDependent/Linux/PlayerPrefs.h"

#include "Runtime/File/ApplicationFolders.h"
#include "Runtime/File/CreateDirectoryRecursive.h"
#include "Runtime/File/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/UserFolders.h"
#include "Runtime/Utilities/Word.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <unistd.h>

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

bool ParseInt(const std::string& text, int& out)
{
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0' || value < INT_MIN || value > INT_MAX)
        return false;
    out = int(value);
    return true;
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

// Lines of "<type><TAB>key<TAB>value"; a broken line is skipped.
ValueMap ReadFile(const std::string& path)
{
    ValueMap values;
    std::string text;
    if (path.empty() || !IsFileCreated(path) || !ReadStringFromFile(&text, path))
        return values;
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
        if (tab1 != 1 || tab2 == std::string::npos)
            continue;
        std::string key = line.substr(2, tab2 - 2);
        std::string field = line.substr(tab2 + 1);
        DecodeStringWithNewlines(key);
        Value value;
        value.type = line[0];
        bool ok = true;
        if (value.type == kInt)
            ok = ParseInt(field, value.intValue);
        else if (value.type == kFloat)
            ok = ParseFloat(field, value.floatValue);
        else if (value.type == kString)
        {
            DecodeStringWithNewlines(field);
            value.stringValue = field;
        }
        else
            ok = false;
        if (ok)
            values[key] = value;
    }
    return values;
}

bool WriteFile(const std::string& path, const ValueMap& values)
{
    if (path.empty() || !CreateDirectoryRecursive(DeleteLastPathNameComponent(path)))
        return false;
    std::string text;
    for (const auto& [key, value] : values)
    {
        std::string k = key;
        EncodeStringWithNewlines(k);
        std::string v;
        char number[32];
        if (value.type == kInt)
            v = std::to_string(value.intValue);
        else if (value.type == kFloat)
        {
            std::snprintf(number, sizeof(number), "%.9g", double(value.floatValue));
            v = number;
        }
        else
        {
            v = value.stringValue;
            EncodeStringWithNewlines(v);
        }
        text += std::string(1, value.type) + "\t" + k + "\t" + v + "\n";
    }
    const std::string temp = path + ".tmp";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = true;
    for (size_t done = 0; ok && done < text.size();)
    {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        ok = n > 0;
        done += ok ? size_t(n) : 0;
    }
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok && rename(temp.c_str(), path.c_str()) == 0)
        return true;
    unlink(temp.c_str());
    return false;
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
