#include "PlatformDependent/Linux/PlayerPrefs.h"

#include "Runtime/File/ApplicationFolders.h"
#include "Runtime/File/CreateDirectoryRecursive.h"
#include "Runtime/File/File.h"
#include "Runtime/File/FolderLock.h"
#include "Runtime/File/TypedLineFile.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/UserFolders.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sys/stat.h>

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

// What the file holds. Lines this player cannot read stay as they were: an
// entry of an unknown type or with a value that does not parse under its key,
// a line without the typed form in file order.
struct FileState
{
    ValueMap values;
    std::map<std::string, std::string> unreadEntries;
    std::vector<std::string> strayLines;
};

// What this player changed since it last wrote: per key a value or, for a
// deletion, none; all keys before those when it deleted them all. Writing
// applies the changes to the file as it is then, so that another player's
// keys saved meanwhile are kept.
struct Changes
{
    bool cleared = false;
    std::map<std::string, std::optional<Value>> keys;
};

struct Store
{
    std::mutex mutex;
    std::string path;
    bool loaded = false;
    FileState file;
    Changes changes;
    unsigned changeSerial = 0;
    // The changes as they stood at the end of the last completed frame.
    Changes frameChanges;
    unsigned frameSerial = 0;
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

bool ParseEntry(const TypedLine& line, Value& value)
{
    value.type = line.type;
    if (value.type == kInt)
        return TryStringToInt(line.value, value.intValue);
    if (value.type == kFloat)
        return ParseFloat(line.value, value.floatValue);
    if (value.type == kString)
    {
        value.stringValue = line.value;
        return true;
    }
    return false;
}

// A file of which no line has the typed form is not a preference file that
// lost a line: it is set aside whole, never overwritten. Caller holds the
// folder's lock.
void SetAsideUnreadableFile(const std::string& path)
{
    const std::string aside = AppendPathName(DeleteLastPathNameComponent(path), "PlayerPrefs.corrupt");
    if (std::rename(path.c_str(), aside.c_str()) == 0)
        WarningString(("The player preferences '" + path + "' could not be read; they were moved to '" + aside +
                       "' and the player starts with none stored")
                          .c_str());
    else
        WarningString(("The player preferences '" + path + "' could not be read, nor moved to '" + aside +
                       "': " + std::strerror(errno))
                          .c_str());
}

// The file as it is now; false when it exists but cannot be read (nothing may
// then replace it). Caller holds the folder's lock.
bool ReadFileState(const std::string& path, FileState& state)
{
    state = FileState();
    const TypedLineFileContents contents = ReadTypedLineFileContents(path);
    if (contents.exists && !contents.readable)
        return false;
    bool anyTyped = false;
    for (const TypedLineFileLine& line : contents.lines)
        anyTyped = anyTyped || line.typed;
    if (!contents.lines.empty() && !anyTyped)
    {
        SetAsideUnreadableFile(path);
        return true;
    }
    for (const TypedLineFileLine& line : contents.lines)
    {
        Value value;
        if (!line.typed)
            state.strayLines.push_back(line.text);
        else if (ParseEntry(line.entry, value))
        {
            state.values[line.entry.key] = value;
            state.unreadEntries.erase(line.entry.key);
        }
        else
        {
            state.unreadEntries[line.entry.key] = line.text;
            state.values.erase(line.entry.key);
        }
    }
    return true;
}

void Apply(const Changes& changes, FileState& state)
{
    if (changes.cleared)
        state = FileState();
    for (const auto& [key, value] : changes.keys)
    {
        state.unreadEntries.erase(key);
        if (value)
            state.values[key] = *value;
        else
            state.values.erase(key);
    }
}

std::string FileText(const FileState& state)
{
    std::string text;
    for (const auto& [key, value] : state.values)
    {
        std::string written;
        if (value.type == kInt)
            written = std::to_string(value.intValue);
        else if (value.type == kFloat)
        {
            char number[32];
            std::snprintf(number, sizeof(number), "%.9g", double(value.floatValue));
            written = number;
        }
        else
            written = value.stringValue;
        text += EncodeTypedLine({value.type, key, written}) + "\n";
    }
    for (const auto& entry : state.unreadEntries)
        text += entry.second + "\n";
    for (const std::string& line : state.strayLines)
        text += line + "\n";
    return text;
}

// Why the folder cannot be made: a part of it that is no folder, else the system's reason.
std::string FolderFailure(const std::string& folder, int error)
{
    for (std::string part = folder; !part.empty(); part = DeleteLastPathNameComponent(part))
    {
        if (IsDirectoryCreated(part))
            break;
        struct stat st;
        if (stat(part.c_str(), &st) == 0)
            return "'" + part + "' is not a folder";
    }
    return std::string("its folder cannot be made: ") + std::strerror(error);
}

// The line that says a write failed, with why.
std::string WriteFailureLine(const std::string& path, const std::string& reason)
{
    if (path.empty())
        return "Failed to write the player preferences: there is no folder for them (neither HOME nor "
               "XDG_CONFIG_HOME is set)";
    return "Failed to write the player preferences to '" + path + "' (" + reason + ")";
}

// A save's temporary beside the file ("PlayerPrefs.XXXXXX"), left by a player
// killed while it saved. Removed under the folder's lock, when no save of any
// player is under way.
void RemoveStaleTemporaries(const std::string& path)
{
    const std::string folder = DeleteLastPathNameComponent(path);
    const std::string prefix = GetLastPathNameComponent(path) + ".";
    std::set<std::string> entries;
    if (!GetFolderContentsAtPath(folder, entries))
        return;
    for (const std::string& entry : entries)
    {
        const std::string name = GetLastPathNameComponent(entry);
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        if (std::all_of(name.begin() + prefix.size(), name.end(), [](char c) { return std::isalnum((unsigned char)c); }))
            DeleteFile(entry);
    }
}

// Read, merge, write, under the folder's lock (one player at a time); false
// with the failure's line. Caller holds the store's mutex.
bool WriteChanges(Store& store, const Changes& changes, std::string& failure)
{
    const std::string& path = store.path;
    const std::string folder = DeleteLastPathNameComponent(path);
    if (path.empty())
    {
        failure = WriteFailureLine(path, std::string());
        return false;
    }
    errno = 0;
    if (!CreateDirectoryRecursive(folder))
    {
        failure = WriteFailureLine(path, FolderFailure(folder, errno));
        return false;
    }
    FolderLock lock(folder);
    RemoveStaleTemporaries(path);
    FileState merged;
    errno = 0;
    if (!ReadFileState(path, merged))
    {
        failure = WriteFailureLine(path, std::string("it cannot be read: ") + std::strerror(errno));
        return false;
    }
    Apply(changes, merged);
    // Only the user reads a game's preferences.
    errno = 0;
    if (!WriteTextFileAtomically(path, FileText(merged), 0600))
    {
        failure = WriteFailureLine(path, std::strerror(errno));
        return false;
    }
    store.file = std::move(merged);
    return true;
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
        store.changes = Changes();
        store.frameChanges = Changes();
        store.frameSerial = ++store.changeSerial;
        store.loaded = true;
        const std::string folder = DeleteLastPathNameComponent(path);
        if (!path.empty() && IsFileCreated(path))
        {
            FolderLock lock(folder);
            if (!ReadFileState(path, store.file))
                ErrorString(("Failed to read the player preferences " + path).c_str());
        }
        else
            store.file = FileState();
    }
    return store;
}

// The value under the mapped key: the changes first, then the file, then the
// registered defaults. An entry this player cannot read is not there for it.
const Value* Find(Store& store, const std::string& key)
{
    const std::string mapped = PlayerPrefs::GetPreferencesKey(key);
    const auto changed = store.changes.keys.find(mapped);
    if (changed != store.changes.keys.end() && changed->second)
        return &*changed->second;
    if (changed == store.changes.keys.end() && !store.changes.cleared)
    {
        const auto found = store.file.values.find(mapped);
        if (found != store.file.values.end())
            return &found->second;
    }
    const auto registered = store.registered.find(mapped);
    return registered != store.registered.end() ? &registered->second : nullptr;
}

void Change(const std::string& key, const std::optional<Value>& value)
{
    Store& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    LoadedStore().changes.keys[PlayerPrefs::GetPreferencesKey(key)] = value;
    ++store.changeSerial;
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
    Change(key, v);
    return true;
}

bool SetFloat(const std::string& key, float value)
{
    Value v;
    v.type = kFloat;
    v.floatValue = value;
    Change(key, v);
    return true;
}

bool SetString(const std::string& key, const std::string& value)
{
    Value v;
    v.type = kString;
    v.stringValue = value;
    Change(key, v);
    return true;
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
    Change(key, std::nullopt);
}

void DeleteAll()
{
    Store& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    Store& loaded = LoadedStore();
    loaded.changes = Changes();
    loaded.changes.cleared = true;
    ++loaded.changeSerial;
}

bool Sync()
{
    Store& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    Store& loaded = LoadedStore();
    std::string failure;
    if (WriteChanges(loaded, loaded.changes, failure))
    {
        loaded.changes = Changes();
        ++loaded.changeSerial;
        return true;
    }
    ErrorString(failure.c_str());
    return false;
}

void NoteFrameCompleted()
{
    Store& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    if (store.frameSerial == store.changeSerial)
        return;
    store.frameChanges = store.changes;
    store.frameSerial = store.changeSerial;
}

bool SyncAsOfLastCompletedFrame()
{
    Store& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    if (!store.loaded)
        return true;
    std::string failure;
    if (WriteChanges(store, store.frameChanges, failure))
        return true;
    // From the watching thread, with the main thread held up: straight to the console.
    printf_console("%s\n", failure.c_str());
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
