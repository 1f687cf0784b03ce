#include "PlatformDependent/CommonWebPlugin/WebStreamCache.h"

#include <atomic>

const char kCacheLockFileName[] = "__lock";

namespace
{
std::atomic<IWebStreamCache*> gWebStreamCache{nullptr};
}

void SetWebStreamCache(IWebStreamCache* cache)
{
    gWebStreamCache.store(cache);
}

IWebStreamCache* GetWebStreamCache()
{
    return gWebStreamCache.load();
}
