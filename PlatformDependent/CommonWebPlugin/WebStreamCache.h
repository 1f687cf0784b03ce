#pragma once
// What the disk-cache sinks need of the download cache, which lives above
// this library: the caching manager installs itself here when it is made.
// Without one, a disk sink fails at its first data and the stream goes on in
// memory instead.
//
// Thread warnings: called on decompression threads; installed on the main
// thread before any stream writes into the cache.

#include <cstdint>
#include <string>
#include <vector>

class IWebStreamCache
{
public:
    virtual ~IWebStreamCache() {}
    // A new, empty folder for a download being written; empty on failure.
    virtual std::string GetTempFolder() = 0;
    // Whether the current cache has room for the bytes, after freeing what it can.
    virtual bool MakeRoom(std::uint64_t bytes) = 0;
    // The cache folder, created when missing; empty on failure.
    virtual std::string GetCacheFolder() = 0;
    // The entry folder of (url, version) in the cache folder, not created.
    virtual std::string GetEntryFolder(const std::string& url, int version) = 0;
    // An entry's info file listing the names; the bytes written, 0 on failure.
    virtual size_t WriteInfoFile(const std::string& folder, const std::vector<std::string>& names) = 0;
    virtual bool MoveTempFolder(const std::string& from, const std::string& to) = 0;
    virtual void AddToCache(const std::string& entryFolder, std::uint64_t size) = 0;
};

void SetWebStreamCache(IWebStreamCache* cache);
IWebStreamCache* GetWebStreamCache();

// The name of the lock file that keeps a download's temporary folder from
// being cleared by another process while it is written.
extern const char kCacheLockFileName[];
