/*
 * Keeps a time-ordered index of the entry folders in one cache and uses it to account for disk
 * space and evict the oldest. ReadCacheIndex takes the expiry from the info file and can start a
 * thread that sizes each entry, drops expired ones and adds the rest through AddToCache. That
 * thread and the callers share the index and byte count under m_Mutex, while m_Ready tells callers
 * that listing has ended and tells the thread to stop. The thread must be stopped before the cache
 * is renamed or emptied.
 */
#include "Runtime/Misc/Cache.h"

#include "Runtime/File/CreateDirectoryRecursive.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <set>

namespace
{
const CacheTime kDefaultCacheExpiry = 2147483647;

// Takes the number after the last '@': "name@12" gives 12. A name without '@', or with anything
// but a number after it, gives 0.
int VersionOfEntryFolder(const std::string& folder)
{
    const std::string name = GetLastPathNameComponent(folder);
    const size_t at = name.rfind('@');
    std::int64_t version = 0;
    if (at == std::string::npos || !ParseCacheInteger(name.substr(at + 1), version))
        return 0;
    return int(version);
}
} // namespace

Cache::Cache()
    : m_Expires(kDefaultCacheExpiry), m_BytesUsed(0), m_MaximumBytes(kUnlimitedCacheBytes),
      m_ExpirationDelay(kMaxCacheExpirationDelay), m_Ready(true), m_ValidInfoFile(false)
{
    m_Thread.SetName("TovixCacheIndex");
}

Cache::~Cache()
{
    StopIndexReader();
}

// Setting m_Ready makes the reader leave its loop before the next entry, and the join then waits
// for it to finish. Do not call this with m_Mutex held: the reader takes that mutex on its way
// out, so both threads would wait forever.
void Cache::StopIndexReader()
{
    m_Ready.store(true, std::memory_order_release);
    m_Thread.WaitForExit(true);
}

void Cache::WaitForIndex()
{
    m_Thread.WaitForExit(false);
}

// For "files/level.bundle?x=1" and version 3 the hashed text is "level.bundle@3". Directories are
// left out, so equal file names with equal versions share one entry.
std::string Cache::URLToPath(const std::string& url, int version)
{
    std::string key = GetLastPathNameComponent(url);
    const size_t query = key.find('?');
    if (query != std::string::npos)
        key.erase(query);
    if (version != 0)
        key += Format("@%d", version);
    return GenerateHash(reinterpret_cast<const unsigned char*>(key.data()), key.size());
}

std::string Cache::GetFolder(const std::string& folderName, bool create)
{
    if (!folderName.empty() && !IsCacheNameInsideRoot(folderName))
        return std::string();
    const std::string folder = GetCachingManagerPath(m_Name, false);
    if (folder.empty())
        return std::string();
    const std::string path = folderName.empty() ? folder : AppendPathName(folder, folderName);
    if (create && !CreateDirectoryRecursive(path))
        return std::string();
    return path;
}

bool Cache::ReadCacheInfoFile(const std::string& folder, CacheTime* expiry, CacheTime* oldest)
{
    std::vector<std::string> lines;
    if (!ReadNonEmptyLines(AppendPathName(folder, kCacheInfoFileName), lines) || lines.empty())
        return false;
    std::int64_t values[3] = {0, 0, 0};
    const size_t count = std::min<size_t>(lines.size(), 3);
    for (size_t i = 0; i < count; ++i)
        if (!ParseCacheInteger(lines[i], values[i]))
            return false;
    // A single line holding just the expiry is accepted, two lines are rejected, and with three or
    // more the second must be positive. The outputs are written only after these checks, so a
    // rejected file leaves them unchanged.
    if (lines.size() == 2 || (lines.size() >= 3 && values[1] <= 0))
        return false;
    if (expiry != nullptr)
        *expiry = values[0];
    if (oldest != nullptr && lines.size() >= 3)
        *oldest = values[2];
    return true;
}

bool Cache::ReadCacheIndex(const std::string& name, bool threaded)
{
    // The reader builds its paths from m_Name, so it has to be gone before the name changes.
    StopIndexReader();
    m_Name = name;
    m_Expires = CachingManager::GenerateTimeStamp() + m_ExpirationDelay;
    CacheTime expiry = 0;
    m_ValidInfoFile = ReadCacheInfoFile(GetFolder(std::string(), false), &expiry, nullptr);
    if (m_ValidInfoFile)
        m_Expires = expiry;
    if (!threaded)
    {
        m_Ready.store(true, std::memory_order_release);
        return true;
    }
    {
        Mutex::AutoLock lock(m_Mutex);
        m_Index.clear();
        m_BytesUsed = 0;
    }
    // Must come before Run: a reader that still saw true would take it as a request to stop and
    // list nothing.
    m_Ready.store(false, std::memory_order_release);
    m_Thread.Run(&Cache::ReadCacheIndexThreaded, this);
    return true;
}

void* Cache::ReadCacheIndexThreaded(void* self)
{
    Cache& cache = *static_cast<Cache*>(self);
    std::set<std::string> entries;
    GetFolderContentsAtPath(cache.GetFolder(std::string(), false), entries);
    for (const std::string& entry : entries)
    {
        if (cache.m_Ready.load(std::memory_order_acquire) || cache.m_Thread.IsQuitRequested())
            break;
        // The folder is measured before AddToCache takes the mutex, so other threads are not
        // blocked during the disk walk.
        if (IsDirectoryCreated(entry))
            cache.AddToCache(entry, GetFolderSizeRecursive(entry));
    }
    Mutex::AutoLock lock(cache.m_Mutex);
    cache.WriteCacheInfoFileLocked(false);
    cache.m_Ready.store(true, std::memory_order_release);
    return nullptr;
}

void Cache::AddToCache(const std::string& entryFolder, std::uint64_t size)
{
    CacheTime time = 0;
    CachingManager::ReadInfoFile(entryFolder, &time, nullptr);
    // With a delay of 100 at time 1000, an entry last used at 899 is deleted and one at 900 is
    // kept. A time of 0 counts as unknown: the entry does not expire here, but it sorts first and
    // is evicted first.
    if (time > 0 && time < CachingManager::GenerateTimeStamp() - m_ExpirationDelay)
    {
        DeleteFileOrDirectory(entryFolder);
        return;
    }
    Mutex::AutoLock lock(m_Mutex);
    m_BytesUsed += size;
    CachedFile file;
    file.path = entryFolder;
    file.size = size;
    file.version = VersionOfEntryFolder(entryFolder);
    file.time = time;
    m_Index.insert(std::make_pair(time, file));
}

void Cache::UpdateTimestamp(const std::string& entryFolder, CacheTime time)
{
    Mutex::AutoLock lock(m_Mutex);
    for (Index::iterator i = m_Index.begin(); i != m_Index.end(); ++i)
    {
        if (i->second.path != entryFolder)
            continue;
        // The time is the map key, so the entry has to be erased and inserted again to move. It is
        // copied first because erasing destroys the original. A path that is not indexed changes
        // nothing.
        CachedFile file = i->second;
        file.time = time;
        m_Index.erase(i);
        m_Index.insert(std::make_pair(time, file));
        return;
    }
}

bool Cache::FreeSpace(std::uint64_t bytes)
{
    Mutex::AutoLock lock(m_Mutex);
    // The first test keeps the unsigned subtraction from wrapping when more is used than allowed.
    // With a maximum of 100, 90 used and 30 wanted, only 10 are free; evicting an entry of 25
    // leaves 35, which fits. Nothing is reserved: the bytes count only once AddToCache is called.
    const auto fits = [&] { return m_MaximumBytes >= m_BytesUsed && m_MaximumBytes - m_BytesUsed >= bytes; };
    for (Index::iterator i = m_Index.begin(); !fits() && i != m_Index.end();)
    {
        const std::string& path = i->second.path;
        // A folder that has already vanished is just dropped from the index. One in use, or one
        // that cannot be deleted, stays indexed and the search moves on to the next oldest.
        if (!IsDirectoryCreated(path) || (!IsFileOrDirectoryInUse(path) && DeleteFileOrDirectory(path)))
        {
            m_BytesUsed -= std::min(m_BytesUsed, i->second.size);
            i = m_Index.erase(i);
        }
        else
            ++i;
    }
    return fits();
}

bool Cache::CleanCache()
{
    StopIndexReader();
    Mutex::AutoLock lock(m_Mutex);
    const bool cleaned = CachingManager::CleanCache(m_Name);
    if (cleaned)
    {
        m_BytesUsed = 0;
        m_Index.clear();
    }
    return cleaned;
}

void Cache::SetExpirationDelay(int seconds)
{
    m_ExpirationDelay = seconds;
    if (seconds > kMaxCacheExpirationDelay)
    {
        ErrorString(Format("Cache expiration may not be higher then %d", kMaxCacheExpirationDelay).c_str());
        m_ExpirationDelay = kMaxCacheExpirationDelay;
    }
    WriteCacheInfoFile(true);
}

bool Cache::WriteCacheInfoFile(bool renewExpiry)
{
    Mutex::AutoLock lock(m_Mutex);
    return WriteCacheInfoFileLocked(renewExpiry);
}

// The caller must hold m_Mutex. The second line is written as 1 because ReadCacheInfoFile rejects
// values of 0 or less there, and the third is the first key of the index, its oldest time.
bool Cache::WriteCacheInfoFileLocked(bool renewExpiry)
{
    const std::string folder = GetFolder(std::string(), false);
    if (folder.empty() || !IsDirectoryCreated(folder))
        return false;
    if (renewExpiry)
        m_Expires = CachingManager::GenerateTimeStamp() + m_ExpirationDelay;
    const CacheTime oldest = m_Index.empty() ? 0 : m_Index.begin()->first;
    return WriteTextFile(AppendPathName(folder, kCacheInfoFileName),
                     Format("%llu\n%d\n%llu\n", (unsigned long long)m_Expires, 1, (unsigned long long)oldest));
}

std::uint64_t Cache::GetBytesUsed()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_BytesUsed;
}

std::vector<Cache::CachedFile> Cache::GetIndex()
{
    Mutex::AutoLock lock(m_Mutex);
    std::vector<CachedFile> files;
    for (const Index::value_type& entry : m_Index)
        files.push_back(entry.second);
    return files;
}
