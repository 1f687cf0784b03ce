#pragma once
// The download cache's front end: the current cache (per application, under
// the user's caches root), its enabled flag and limits, queries by URL and
// version, temporary folders for downloads being written, cached loads, and
// the list of every cache folder with the removal of expired ones. It serves
// the web streams' disk sinks once made.
//
// Layout: root/name/"__info" (cache info), root/name/<sha1>/"__info" (entry
// info) and the entry's files, root/"Temp"/<guid> (a download being written).
// Queries by URL go to the file system directly, not to the index.

#include "PlatformDependent/CommonWebPlugin/WebStreamCache.h"
#include "Runtime/Misc/Cache.h"

#include <cstdint>
#include <string>
#include <vector>

class AsyncCachedTovixWebStream;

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
    AsyncCachedTovixWebStream* LoadCached(const std::string& url, int version, std::uint32_t crc);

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
