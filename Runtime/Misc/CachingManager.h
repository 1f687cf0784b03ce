#pragma once
// The on-disk download cache: one entry folder per (URL, version) inside a
// per-application cache folder under the user's caches root, an index of the
// entries ordered by last use (built on a thread of its own), disk-space
// accounting with eviction of the least recently used, expiry of entries and
// of whole caches, temporary folders for downloads being written, and the
// background operation that loads a cached entry as an asset bundle.
//
// Layout: root/name/"__info" (cache info), root/name/<sha1>/"__info" (entry
// info) and the entry's files, root/"Temp"/<guid> (a download being written).
//
// Thread warnings: the index, the bytes used and the cache info file are
// guarded by the cache mutex; queries by URL go to the file system directly.

#include "PlatformDependent/CommonWebPlugin/WebStreamCache.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class AssetBundle;

// Seconds since 1970.
typedef std::int64_t CacheTime;

const int kMaxCacheExpirationDelay = 12960000; // 150 days
extern const char kCacheInfoFileName[];
extern const char kCacheTempFolderName[];

// The caches root: the user's cache folder.
std::string GetPlatformCachePath();
// The root for an empty name without create; else root/name, created with
// its parents when asked (empty when that fails). Names that would leave the
// root are refused (empty).
std::string GetCachingManagerPath(const std::string& name, bool create);
// "Tovix/company_product" from the player settings, or the application's
// identifier (its executable's file name).
std::string GetDefaultApplicationIdentifierForCache(bool companyProduct);
// The sum of the sizes of the files below the folder.
std::uint64_t GetFolderSizeRecursive(const std::string& folder);
// 40 lower-case hexadecimal digits of the SHA-1 of the bytes.
std::string GenerateHash(const unsigned char* bytes, size_t count);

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

class CachingManager : public IWebStreamCache
{
public:
    CachingManager();
    ~CachingManager() override;

    // Chooses the cache, renews it, starts its reader, removes expired caches
    // and abandoned temporary folders.
    void Reset();
    void SetCurrentCache(const std::string& name, std::uint64_t maximumBytes);
    void Dispose();

    Cache* GetCurrentCache() { return m_Cache; }
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    bool GetIsReady() const { return m_Cache != nullptr && m_Cache->IsReady(); }
    int GetExpirationDelay() const;
    std::uint64_t GetCachingDiskSpaceUsed();
    std::uint64_t GetCachingDiskSpaceFree();
    std::uint64_t GetMaximumDiskSpaceAvailable() const;
    void SetMaximumDiskSpaceAvailable(std::uint64_t bytes);

    bool IsCached(const std::string& url, int version);
    bool MarkAsUsed(const std::string& url, int version);
    // Queued with the preload manager; the caller holds one reference.
    class AsyncCachedTovixWebStream* LoadCached(const std::string& url, int version, std::uint32_t crc);

    static bool CleanCache(const std::string& name);
    static void ClearTempFolder();
    static bool MoveTempFolderStatic(const std::string& from, const std::string& to);

    static bool ReadInfoFile(const std::string& folder, CacheTime* time, std::vector<std::string>* names);
    static size_t WriteInfoFile(const std::string& folder, const std::vector<std::string>& names, CacheTime time);
    static CacheTime GenerateTimeStamp();

    // The disk sinks' side.
    std::string GetTempFolder() override;
    bool MakeRoom(std::uint64_t bytes) override;
    std::string GetCacheFolder() override;
    std::string GetEntryFolder(const std::string& url, int version) override;
    size_t WriteInfoFile(const std::string& folder, const std::vector<std::string>& names) override;
    bool MoveTempFolder(const std::string& from, const std::string& to) override;
    void AddToCache(const std::string& entryFolder, std::uint64_t size) override;

private:
    Cache* m_Cache;
    bool m_Enabled;
};

// Made (and installed for the disk sinks) on first use.
CachingManager& GetCachingManager();
void CleanupCachingManager();

// Every cache folder under the caches root.
class GlobalCachingManager
{
public:
    ~GlobalCachingManager() { Dispose(); }
    const std::vector<Cache*>& GetCacheIndices();
    void RebuildAllCaches() { Dispose(); }
    static void ClearAllExpiredCaches();
    // Caches whose valid info file has expired are deleted, not listed.
    static void ReadCacheIndices(std::vector<Cache*>& list, bool threaded);
    void Dispose();

private:
    std::vector<Cache*> m_Caches;
    bool m_Built = false;
};

GlobalCachingManager& GetGlobalCachingManager();

// Loads a cached entry as an asset bundle: the files are registered on the
// loading thread, the bundle object is finished on the main thread.
class AsyncCachedTovixWebStream : public PreloadManagerOperation
{
public:
    AsyncCachedTovixWebStream(const std::string& url, int version, std::uint32_t crc);

    void Perform() override;
    bool HasIntegrateMainThread() override { return true; }
    void IntegrateMainThread() override;
    std::string GetDebugName() override { return "AsyncCachedTovixWebStream"; }

    // 0 until integrated, or when nothing was loaded.
    int GetAssetBundleInstanceID() const { return m_AssetBundle; }
    AssetBundle* GetAssetBundle() const;
    // Valid once done; empty on success.
    const std::string& GetError() const { return m_Error; }
    bool HasFileConflict() const { return m_FileConflict; }

private:
    void LoadCachedTovixWebStream();

    int m_AssetBundle;
    AssetBundle* m_LoadingBundle;
    std::string m_URL;
    std::string m_Error;
    int m_Version;
    std::uint32_t m_CRC;
    bool m_FileConflict;
};
