#pragma once
// The download a script gets when it asks for an asset bundle by URL,
// version and CRC through the download cache: the entry is loaded from the
// cache; when it is missing, damaged or caching is off, the container is
// downloaded (into the cache when the cache is ready) and loaded again from
// there, else the bundle is made from the downloaded bytes. Its only product
// is the bundle: raw data access is refused. Main thread.

#include "Runtime/Export/WWW/WWW.h"

#include <string>

class AssetBundle;
class AsyncCachedTovixWebStream;

class WWWCached : public WWW
{
public:
    WWWCached(const char* url, int version, std::uint32_t crc);

    const unsigned char* GetData() override;
    const unsigned char* GetPartialData() const override;
    size_t GetSize() override;
    size_t GetPartialSize() const override;
    double GetETA() const override;
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override;
    float GetProgress() const override;
    float GetUploadProgress() const override { return 0; }
    std::string GetError() override;
    const char* GetUrl() const override { return m_Url.c_str(); }
    bool HasDownloadedOrMayBlock() override;
    void BlockUntilDone() override;
    Type GetType() const override { return kWWWTypeCached; }
    // No web stream of its own: the inner download's is not handed on.
    TovixWebStream* GetTovixWebStream() const override { return nullptr; }
    void SetThreadPriority(ThreadPriority priority) override;

    // Blocks until done; the bundle, or null.
    AssetBundle* GetAssetBundle();

protected:
    ~WWWCached() override;
    bool IsDownloadingDone() const override { return const_cast<WWWCached*>(this)->IsDoneImpl(); }
    const unsigned char* GetReceivedBytes(size_t& count) override
    {
        count = 0;
        return nullptr;
    }

private:
    bool IsDoneImpl();
    void StartDownload(bool cacheIt);
    bool StartCachedLoad();
    void ReleaseInner();
    void ReleaseCachedLoad();
    // A wait that only preload updates can end stops when nothing will
    // integrate: a level load held back by its scene activation blocks the queue.
    bool WaitingOnHeldBackQueue();

    std::string m_Url;
    bool m_Reloading;
    bool m_Complete;
    WWW* m_Inner;
    AsyncCachedTovixWebStream* m_CachedLoad;
    bool m_BundleTaken;
};

// The bundle of a finished download: a cached download's, or the one made
// from the bytes (through the web stream when the body was a container).
// Null, with the error logged, when there is none.
AssetBundle* ExtractAssetBundle(WWW& download);

extern const char kWWWCachedAccessError[];
extern const char kWWWCachedHeldBackError[];
