#pragma once
// What the disk cache of generated textures needs of the download cache: a
// folder of its current cache, the folder's info file and its time stamps,
// and room for new files. Installed by the download cache's owner; without
// it, nothing is read from or written to disk.

#include <cstdint>
#include <string>
#include <vector>

struct ProceduralCacheStore
{
    // The folder's path in the current cache, made when asked; empty on failure.
    std::string (*getFolder)(const std::string& name, bool create) = nullptr;
    bool (*readInfoFile)(const std::string& folder, int64_t* time, std::vector<std::string>* names) = nullptr;
    void (*writeInfoFile)(const std::string& folder, const std::vector<std::string>& names, int64_t time) = nullptr;
    int64_t (*generateTimeStamp)() = nullptr;
    void (*updateTimestamp)(const std::string& folder, int64_t time) = nullptr;
    bool (*freeSpace)(uint64_t bytes) = nullptr;
};

// Null clears it.
void SetProceduralCacheStore(const ProceduralCacheStore* store);
// Null when none is installed.
const ProceduralCacheStore* GetProceduralCacheStore();
