#pragma once
// One cache folder of the download cache: its index of entries ordered by
// last use, built on a thread of its own, disk-space accounting with
// eviction of the least recently used entries, expiry, and its info file.
//
// Thread warnings: the index, the bytes used and the info file writes are
// guarded by the cache mutex.

#include "Runtime/Misc/CacheFiles.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

const std::uint64_t kUnlimitedCacheBytes = std::uint64_t(std::numeric_limits<std::int64_t>::max());

class Cache
{
public:
    struct CachedFile
    {
        std::string path;
        std::uint64_t size = 0;
        int version = 0;
        CacheTime time = 0;
    };
    // Oldest first; equal times keep their insertion order.
    typedef std::multimap<CacheTime, CachedFile> Index;

    Cache();
    // Stops the index reader.
    ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    // The entry name of (url, version): SHA-1 of the URL's last path
    // component cut before "?", with "@version" when the version is not 0.
    static std::string URLToPath(const std::string& url, int version);

    // name/folderName in the cache folder, created when asked; empty on failure.
    std::string GetFolder(const std::string& folderName, bool create);
    bool ReadCacheIndex(const std::string& name, bool threaded);
    void AddToCache(const std::string& entryFolder, std::uint64_t size);
    void UpdateTimestamp(const std::string& entryFolder, CacheTime time);
    // Evicts the least recently used entries not in use until the bytes fit.
    bool FreeSpace(std::uint64_t bytes);
    bool CleanCache();
    void SetExpirationDelay(int seconds);
    void SetMaximumDiskSpaceAvailable(std::uint64_t bytes) { m_MaximumBytes = bytes; }
    bool WriteCacheInfoFile(bool renewExpiry);
    // False for a missing or malformed file.
    static bool ReadCacheInfoFile(const std::string& folder, CacheTime* expiry, CacheTime* oldest);

    const std::string& GetName() const { return m_Name; }
    bool IsReady() const { return m_Ready.load(std::memory_order_acquire); }
    // Waits until the index reader has listed every entry.
    void WaitForIndex();
    // Asks a running index reader to stop and joins it.
    void StopIndexReader();
    CacheTime GetExpires() const { return m_Expires; }
    int GetExpirationDelay() const { return m_ExpirationDelay; }
    std::uint64_t GetBytesUsed();
    std::uint64_t GetMaximumBytes() const { return m_MaximumBytes; }
    // A copy, under the mutex.
    std::vector<CachedFile> GetIndex();
    // Whether the last ReadCacheIndex found a valid cache info file.
    bool HadValidInfoFile() const { return m_ValidInfoFile; }

private:
    static void* ReadCacheIndexThreaded(void* self);
    bool WriteCacheInfoFileLocked(bool renewExpiry);

    std::string m_Name;
    CacheTime m_Expires;
    std::uint64_t m_BytesUsed;
    std::uint64_t m_MaximumBytes;
    int m_ExpirationDelay;
    Thread m_Thread;
    Mutex m_Mutex;
    std::atomic<bool> m_Ready;
    bool m_ValidInfoFile;
    Index m_Index;
};
