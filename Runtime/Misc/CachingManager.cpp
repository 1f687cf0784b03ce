/*
 * Keeps one current disk cache, looks up its entries by URL and version, and removes caches that
 * have expired. GetCachingManager makes the manager on first use; its constructor runs Reset,
 * which picks a cache name, opens and renews that cache and then sweeps the folders beside it.
 * Entry queries turn URL and version into a folder and read the info file there. Two globals made
 * on demand hold the manager and the list of all caches, and Dispose on the manager also empties
 * that list, so Cache pointers taken from either end there.
 */
#include "Runtime/Misc/CachingManager.h"

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/AsyncCachedTovixWebStream.h"
#include "Runtime/Misc/MiscCore/PreloadManager.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/Word.h"

#include <ctime>
#include <set>

namespace
{
// One bad name refuses the whole list. A name passes if ContainerFileNameOrEmpty gives it back
// unchanged and it is not the info file's own name, which would let an entry file stand in for the
// entry's description. An empty list passes.
bool HasValidEntryNames(const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        if (name == kCacheInfoFileName || ContainerFileNameOrEmpty(name) != name)
            return false;
    return true;
}

// Both are made by their getters and deleted by CleanupCachingManager. Code that must not create
// them, such as Dispose and CleanCache, tests the pointer instead of calling the getter.
CachingManager* gCachingManager = nullptr;
GlobalCachingManager* gGlobalCachingManager = nullptr;

// A GUID as text: 32 lower-case hexadecimal digits.
bool IsTempFolderName(const std::string& name)
{
    if (name.size() != size_t(kGUIDStringLength))
        return false;
    for (char c : name)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// The index readers stop before the process ends.
RegisterRuntimeInitializeAndCleanup gCachingManagerCallbacks(nullptr, &CleanupCachingManager);
} // namespace

// m_Cache must be null before Reset runs, because Reset starts with Dispose, which deletes it.
CachingManager::CachingManager() : m_Cache(nullptr), m_Enabled(true)
{
    Reset();
}

CachingManager::~CachingManager()
{
    // Withdrawn before the cache is deleted, so the web streams are not left with a pointer to a
    // dead manager. A different cache installed meanwhile stays in place.
    if (GetWebStreamCache() == this)
        SetWebStreamCache(nullptr);
    Dispose();
}

void CachingManager::Reset()
{
    Dispose();
    std::string name = GetDefaultApplicationIdentifierForCache(true);
    // Asked without create, so probing for the company and product folder does not make it. When
    // that folder does not exist, the executable's identifier names the cache.
    const std::string named = GetCachingManagerPath(name, false);
    if (named.empty() || !IsDirectoryCreated(named))
        name = GetDefaultApplicationIdentifierForCache(false);
    // This has to come before the sweep for expired caches: renewing the current cache moves its
    // expiry on, while a folder still past its expiry would be deleted by the sweep.
    SetCurrentCache(name, kUnlimitedCacheBytes);
    GlobalCachingManager::ClearAllExpiredCaches();
    ClearTempFolder();
    m_Enabled = true;
}

// Pointers from an earlier GetCurrentCache are dead after this call. WriteCacheInfoFile takes no
// name, so the unthreaded ReadCacheIndex must come before it; the second read then starts the
// threaded one, after the info file has been written.
void CachingManager::SetCurrentCache(const std::string& name, std::uint64_t maximumBytes)
{
    delete m_Cache;
    m_Cache = new Cache();
    m_Cache->SetMaximumDiskSpaceAvailable(maximumBytes);
    m_Cache->ReadCacheIndex(name, false);
    // An existing cache is in use again: its expiry moves on.
    m_Cache->WriteCacheInfoFile(true);
    m_Cache->ReadCacheIndex(name, true);
}

// Drops the list of all caches as well as the current one. The GlobalCachingManager object itself
// stays and reads its list again when next asked.
void CachingManager::Dispose()
{
    if (gGlobalCachingManager != nullptr)
        gGlobalCachingManager->Dispose();
    delete m_Cache;
    m_Cache = nullptr;
}

int CachingManager::GetExpirationDelay() const
{
    return m_Cache != nullptr ? m_Cache->GetExpirationDelay() : kMaxCacheExpirationDelay;
}

std::uint64_t CachingManager::GetCachingDiskSpaceUsed()
{
    return m_Cache != nullptr ? m_Cache->GetBytesUsed() : 0;
}

std::uint64_t CachingManager::GetCachingDiskSpaceFree()
{
    if (m_Cache == nullptr)
        return 0;
    const std::uint64_t used = m_Cache->GetBytesUsed();
    // Compared before subtracting because the values are unsigned: with a limit of 100 and 120
    // bytes used the answer is 0, not a huge wrapped number.
    return m_Cache->GetMaximumBytes() > used ? m_Cache->GetMaximumBytes() - used : 0;
}

std::uint64_t CachingManager::GetMaximumDiskSpaceAvailable() const
{
    return m_Cache != nullptr ? m_Cache->GetMaximumBytes() : 0;
}

// Without a current cache the limit is dropped, not remembered; SetCurrentCache takes its own.
void CachingManager::SetMaximumDiskSpaceAvailable(std::uint64_t bytes)
{
    if (m_Cache != nullptr)
        m_Cache->SetMaximumDiskSpaceAvailable(bytes);
}

bool CachingManager::IsCached(const std::string& url, int version)
{
    std::vector<std::string> names;
    // Passing a names vector makes ReadInfoFile check the count and the names too; with null it
    // would stop after the first two lines.
    return m_Cache != nullptr && ReadInfoFile(m_Cache->GetFolder(Cache::URLToPath(url, version), false), nullptr, &names);
}

bool CachingManager::MarkAsUsed(const std::string& url, int version)
{
    if (m_Cache == nullptr)
        return false;
    const std::string folder = m_Cache->GetFolder(Cache::URLToPath(url, version), false);
    std::vector<std::string> names;
    if (!ReadInfoFile(folder, nullptr, &names))
        return false;
    // One time serves both the file and the index, so they agree. The file is written first: if
    // that fails, the index keeps its old time.
    const CacheTime now = GenerateTimeStamp();
    if (WriteInfoFile(folder, names, now) == 0)
        return false;
    m_Cache->UpdateTimestamp(folder, now);
    return true;
}

AsyncCachedTovixWebStream* CachingManager::LoadCached(const std::string& url, int version, std::uint32_t crc)
{
    AsyncCachedTovixWebStream* operation = new AsyncCachedTovixWebStream(url, version, crc);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

bool CachingManager::CleanCache(const std::string& name)
{
    const std::string folder = GetCachingManagerPath(name, false);
    // An empty name stands for the caches root itself, so deleting it would take every cache
    // along. A folder in use is left alone and reported as false.
    if (folder.empty() || name.empty() || IsFileOrDirectoryInUse(folder))
        return false;
    // The list may hold a Cache for this folder, so it is dropped before the folder goes.
    if (gGlobalCachingManager != nullptr)
        gGlobalCachingManager->Dispose();
    return DeleteFileOrDirectory(folder);
}

void CachingManager::ClearTempFolder()
{
    const std::string temp = GetCachingManagerPath(kCacheTempFolderName, false);
    std::set<std::string> folders;
    if (temp.empty() || !GetFolderContentsAtPath(temp, folders))
        return;
    for (const std::string& folder : folders)
    {
        // The caches root is shared with other programs: only folders named
        // as GetTempFolder names them are ours to clear.
        if (!IsTempFolderName(GetLastPathNameComponent(folder)))
            continue;
        // A folder without a lock file is deleted without asking whether it is in use; one with a
        // lock file stays for as long as it is in use.
        const bool locked = IsFileCreated(AppendPathName(folder, kCacheLockFileName));
        if (!locked || !IsFileOrDirectoryInUse(folder))
            DeleteFileOrDirectory(folder);
    }
}

bool CachingManager::MoveTempFolderStatic(const std::string& from, const std::string& to)
{
    return MoveFileOrDirectory(from, to);
}

// Expects a negative marker, a time, a name count and then the names. The time may already be
// stored when a bad count or name makes the result false, but names is changed only on success.
bool CachingManager::ReadInfoFile(const std::string& folder, CacheTime* time, std::vector<std::string>* names)
{
    std::vector<std::string> lines;
    if (folder.empty() || !ReadNonEmptyLines(AppendPathName(folder, kCacheInfoFileName), lines) || lines.size() < 3)
        return false;
    std::int64_t marker = 0, stamp = 0;
    if (!ParseCacheInteger(lines[0], marker) || marker >= 0 || !ParseCacheInteger(lines[1], stamp))
        return false;
    if (time != nullptr)
        *time = stamp;
    if (names == nullptr)
        return true;
    std::int64_t count = 0;
    // The lines -1, 1000, 2, a, b give five lines, so a count up to 5 - 3 = 2 passes and 3 is
    // refused. The size check above keeps the subtraction from wrapping, and the sign is tested
    // before the cast to unsigned. Lines beyond the count are ignored.
    if (!ParseCacheInteger(lines[2], count) || count < 0 || std::uint64_t(count) > lines.size() - 3)
        return false;
    std::vector<std::string> listed(lines.begin() + 3, lines.begin() + 3 + std::ptrdiff_t(count));
    // The names become paths inside the entry folder.
    if (!HasValidEntryNames(listed))
        return false;
    *names = listed;
    return true;
}

// Returns the bytes written. The three leading lines make the text non-empty, so 0 can only mean
// failure. Names must be non-empty and free of line breaks: the reader skips empty lines, and the
// count would then no longer fit.
size_t CachingManager::WriteInfoFile(const std::string& folder, const std::vector<std::string>& names, CacheTime time)
{
    std::string text = Format("%d\n%lld\n%d\n", -1, (long long)time, int(names.size()));
    for (const std::string& name : names)
        text += name + "\n";
    return WriteTextFile(AppendPathName(folder, kCacheInfoFileName), text) ? text.size() : 0;
}

size_t CachingManager::WriteInfoFile(const std::string& folder, const std::vector<std::string>& names)
{
    return WriteInfoFile(folder, names, GenerateTimeStamp());
}

CacheTime CachingManager::GenerateTimeStamp()
{
    return CacheTime(std::time(nullptr));
}

std::string CachingManager::GetTempFolder()
{
    TovixGUID guid;
    guid.Init();
    // The GUID's text form is what IsTempFolderName recognises; a change to one needs the other,
    // or ClearTempFolder would pass over abandoned folders. The result is empty when the folder
    // cannot be created.
    const std::string folder = GetCachingManagerPath(AppendPathName(kCacheTempFolderName, GUIDToString(guid)), true);
    return folder;
}

bool CachingManager::MakeRoom(std::uint64_t bytes)
{
    return m_Cache != nullptr && m_Cache->FreeSpace(bytes);
}

std::string CachingManager::GetCacheFolder()
{
    return m_Cache != nullptr ? m_Cache->GetFolder(std::string(), true) : std::string();
}

std::string CachingManager::GetEntryFolder(const std::string& url, int version)
{
    return m_Cache != nullptr ? m_Cache->GetFolder(Cache::URLToPath(url, version), false) : std::string();
}

bool CachingManager::MoveTempFolder(const std::string& from, const std::string& to)
{
    return MoveTempFolderStatic(from, to);
}

void CachingManager::AddToCache(const std::string& entryFolder, std::uint64_t size)
{
    if (m_Cache != nullptr)
        m_Cache->AddToCache(entryFolder, size);
}

CachingManager& GetCachingManager()
{
    if (gCachingManager == nullptr)
    {
        // The global is still null while the constructor runs, so nothing that Reset calls may
        // come back to this function: it would start a second manager.
        gCachingManager = new CachingManager();
        SetWebStreamCache(gCachingManager);
    }
    return *gCachingManager;
}

void CleanupCachingManager()
{
    // The manager goes first, since its destructor still reaches the global list through Dispose.
    // That pointer must then be either valid or null.
    delete gCachingManager;
    gCachingManager = nullptr;
    delete gGlobalCachingManager;
    gGlobalCachingManager = nullptr;
}

// ---- GlobalCachingManager ------------------------------------------------

const std::vector<Cache*>& GlobalCachingManager::GetCacheIndices()
{
    // A flag and not an empty list marks the work as done, because a root without caches is a
    // valid result. The pointers handed out belong to this object and last until its Dispose,
    // which the manager's Reset and CleanCache also trigger.
    if (!m_Built)
    {
        ReadCacheIndices(m_Caches, true);
        m_Built = true;
    }
    return m_Caches;
}

// The list owns its caches: old ones are deleted here, and the caller must delete the new ones.
void GlobalCachingManager::ReadCacheIndices(std::vector<Cache*>& list, bool threaded)
{
    for (Cache* cache : list)
        delete cache;
    list.clear();
    std::set<std::string> folders;
    GetFolderContentsAtPath(GetPlatformCachePath(), folders);
    const CacheTime now = CachingManager::GenerateTimeStamp();
    for (const std::string& folder : folders)
    {
        const std::string name = GetLastPathNameComponent(folder);
        if (name == kCacheTempFolderName || !IsDirectoryCreated(folder))
            continue;
        Cache* cache = new Cache();
        cache->ReadCacheIndex(name, threaded);
        // A folder without a valid info file never counts as expired, so it is listed and kept. A
        // cache that expires exactly now is kept too.
        if (cache->HadValidInfoFile() && cache->GetExpires() < now)
        {
            // The Cache object goes before its folder, so it does not outlive the files it
            // describes.
            delete cache;
            DeleteFileOrDirectory(folder);
            continue;
        }
        list.push_back(cache);
    }
}

// The removal is a side effect of ReadCacheIndices; the surviving caches are not needed and are
// deleted at once, so no threaded reading is asked for.
void GlobalCachingManager::ClearAllExpiredCaches()
{
    std::vector<Cache*> list;
    ReadCacheIndices(list, false);
    for (Cache* cache : list)
        delete cache;
}

void GlobalCachingManager::Dispose()
{
    for (Cache* cache : m_Caches)
        delete cache;
    m_Caches.clear();
    // Makes the next GetCacheIndices read the folders again, which is all RebuildAllCaches relies
    // on.
    m_Built = false;
}

GlobalCachingManager& GetGlobalCachingManager()
{
    if (gGlobalCachingManager == nullptr)
        gGlobalCachingManager = new GlobalCachingManager();
    return *gGlobalCachingManager;
}
