/*
 * Adapts the current download cache to the table of functions that the procedural materials' disk
 * cache calls. The functions that need the cache ask the caching manager for it afresh, so no
 * cache pointer is held here. Info files go through the caching manager's static functions, with
 * full paths cut to bare names on writing and rebuilt on reading.
 */
#include "Runtime/Misc/ProceduralCacheStoreInstall.h"

#include "Runtime/Graphics/ProceduralMaterial/ProceduralCacheStore.h"
#include "Runtime/Misc/CachingManager.h"

namespace
{
// The info file names files inside its own folder only; the procedural side
// works with full paths.
std::string FileNameOf(const std::string& path)
{
    // "a/b/c.bin" gives "c.bin"; a name without a slash comes back whole.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string GetFolder(const std::string& name, bool create)
{
    Cache* cache = GetCachingManager().GetCurrentCache();
    // An empty folder name tells the caller that there is no current cache.
    return cache != nullptr ? cache->GetFolder(name, create) : std::string();
}

bool ReadInfoFile(const std::string& folder, int64_t* time, std::vector<std::string>* names)
{
    std::vector<std::string> listed;
    if (!CachingManager::ReadInfoFile(folder, time, &listed))
        return false;
    if (names != nullptr)
    {
        names->clear();
        // Undoes the shortening done by WriteInfoFile: "c.bin" listed in folder "a/b" comes back
        // as "a/b/c.bin".
        for (const std::string& name : listed)
            names->push_back(folder + "/" + name);
    }
    return true;
}

void WriteInfoFile(const std::string& folder, const std::vector<std::string>& names, int64_t time)
{
    std::vector<std::string> listed;
    for (const std::string& path : names)
        listed.push_back(FileNameOf(path));
    CachingManager::WriteInfoFile(folder, listed, time);
}

int64_t GenerateTimeStamp()
{
    return CachingManager::GenerateTimeStamp();
}

void UpdateTimestamp(const std::string& folder, int64_t time)
{
    if (Cache* cache = GetCachingManager().GetCurrentCache())
        cache->UpdateTimestamp(folder, time);
}

bool FreeSpace(uint64_t bytes)
{
    Cache* cache = GetCachingManager().GetCurrentCache();
    return cache != nullptr && cache->FreeSpace(bytes);
}

// The entries are positional, so their order must follow the members of the struct.
const ProceduralCacheStore kStore = {&GetFolder, &ReadInfoFile, &WriteInfoFile, &GenerateTimeStamp, &UpdateTimestamp, &FreeSpace};
} // namespace

void InstallProceduralCacheStore()
{
    SetProceduralCacheStore(&kStore);
}
