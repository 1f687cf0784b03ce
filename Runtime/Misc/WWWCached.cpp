#include "Runtime/Misc/WWWCached.h"

#include "PlatformDependent/CommonWebPlugin/TovixWebStream.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/AssetBundleUtility.h"
#include "Runtime/Misc/AsyncCachedTovixWebStream.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/MiscCore/PreloadManager.h"
#include "Runtime/Utilities/LogAssert.h"

const char kWWWCachedAccessError[] = "WWWCached data can only be accessed using the assetBundle property!";
const char kWWWCachedHeldBackError[] =
    "The cached AssetBundle could not be waited for: a level load waiting for scene activation holds back the "
    "loading queue.";

namespace
{
const double kPollSeconds = 0.05;
}

WWWCached::WWWCached(const char* url, int version, std::uint32_t crc)
    : WWW(false, version, crc), m_Url(url != nullptr ? url : ""), m_Reloading(false), m_Complete(false),
      m_Inner(nullptr), m_CachedLoad(nullptr), m_BundleTaken(false)
{
    if (!GetCachingManager().GetEnabled() || !StartCachedLoad())
        StartDownload(false);
}

WWWCached::~WWWCached()
{
    ReleaseCachedLoad();
    ReleaseInner();
}

bool WWWCached::StartCachedLoad()
{
    ReleaseCachedLoad();
    m_CachedLoad = GetCachingManager().LoadCached(m_Url, m_CacheVersion, m_RequestedCRC);
    return m_CachedLoad != nullptr;
}

void WWWCached::ReleaseInner()
{
    if (m_Inner != nullptr)
        m_Inner->Release();
    m_Inner = nullptr;
}

void WWWCached::ReleaseCachedLoad()
{
    if (m_CachedLoad != nullptr)
        m_CachedLoad->Release();
    m_CachedLoad = nullptr;
}

void WWWCached::StartDownload(bool cacheIt)
{
    ReleaseInner();
    printf_console("starting www download: %s\n", m_Url.c_str());
    m_Inner = WWW::Create(m_Url.c_str(), nullptr, -1, WWWHeaders(), true, cacheIt, m_CacheVersion, m_RequestedCRC);
    m_Inner->SetThreadPriority(m_ThreadPriority);
}

bool WWWCached::IsDoneImpl()
{
    if (m_Complete)
        return true;
    if (m_Inner != nullptr)
    {
        if (!m_Inner->IsDone())
            return false;
        const bool cached = m_Inner->IsCached();
        const std::string error = m_Inner->GetError();
        if (!cached)
        {
            if (error.empty())
                return true; // the bundle is made from the downloaded bytes
            m_Error = error;
            m_Complete = true;
            ReleaseInner();
            return false;
        }
        if (error.empty())
        {
            m_Reloading = true;
            printf_console("loading from cache: %s\n", m_Url.c_str());
            if (!StartCachedLoad())
                StartDownload(false);
            else
                ReleaseInner();
            return false;
        }
        TovixWebStream* stream = m_Inner->GetTovixWebStream();
        if (stream != nullptr && stream->HasError())
        {
            // Decompression, CRC or cache writing failed: once more, without the cache.
            StartDownload(false);
            return false;
        }
        m_Error = error;
        m_Complete = true;
        ReleaseInner();
        return false;
    }
    if (m_CachedLoad != nullptr)
    {
        if (!m_CachedLoad->IsDone())
            return false;
        const int bundleID = m_CachedLoad->GetAssetBundleInstanceID();
        if (bundleID != 0)
        {
            AssetBundle* bundle = m_CachedLoad->GetAssetBundle();
            if (bundle == nullptr)
                return true;
            if (TestAssetBundleCompatibility(*bundle, m_Url, m_Error))
                return true;
            // A refused bundle must not stay loaded: its files would block
            // its rebuilt version for the rest of the run.
            UnloadAssetBundle(*bundle, true);
            ReleaseCachedLoad();
            m_Complete = true;
            return false;
        }
        if (m_CachedLoad->HasFileConflict())
        {
            m_Error = m_CachedLoad->GetError();
            m_Complete = true;
        }
        else if (m_Reloading)
            StartDownload(false);
        else
            StartDownload(GetCachingManager().GetIsReady());
        ReleaseCachedLoad();
        return false;
    }
    return false;
}

float WWWCached::GetProgress() const
{
    if (m_Reloading)
        return 1;
    if (m_CachedLoad != nullptr && m_CachedLoad->IsDone() && m_CachedLoad->GetAssetBundleInstanceID() != 0)
        return 1;
    if (m_Inner != nullptr)
        return m_Inner->GetProgress();
    return 0;
}

double WWWCached::GetETA() const
{
    if (m_Reloading)
        return 0;
    if (m_CachedLoad != nullptr && m_CachedLoad->IsDone() && m_CachedLoad->GetAssetBundleInstanceID() != 0)
        return 0;
    if (m_Inner != nullptr)
        return m_Inner->GetETA();
    return 0;
}

std::string WWWCached::GetError()
{
    if (!m_Error.empty())
        return m_Error;
    if (m_Inner != nullptr)
        return m_Inner->GetError();
    return std::string();
}

bool WWWCached::HasDownloadedOrMayBlock()
{
    if (LogDownloadError())
        return false;
    if (m_Inner != nullptr)
        return m_Inner->HasDownloadedOrMayBlock();
    return true;
}

bool WWWCached::WaitingOnHeldBackQueue()
{
    PreloadManager* preload = GetPreloadManagerPtr();
    if (preload == nullptr || !preload->IsHeldBackBySceneActivation())
        return false;
    ErrorString(kWWWCachedHeldBackError);
    m_Error = kWWWCachedHeldBackError;
    m_Complete = true;
    return true;
}

void WWWCached::BlockUntilDone()
{
    while (!IsDone())
    {
        if (m_Inner != nullptr)
            m_Inner->BlockUntilDone();
        if (m_CachedLoad != nullptr)
        {
            if (WaitingOnHeldBackQueue())
                return;
            GetPreloadManager().UpdatePreloading();
        }
        if (!IsDone())
            Thread::Sleep(kPollSeconds);
    }
}

void WWWCached::Cancel()
{
    if (m_Inner != nullptr)
        m_Inner->Cancel();
    if (m_CachedLoad != nullptr && !m_BundleTaken)
    {
        while (!m_CachedLoad->IsDone())
        {
            if (WaitingOnHeldBackQueue())
                return;
            GetPreloadManager().UpdatePreloading();
            if (!m_CachedLoad->IsDone())
                Thread::Sleep(kPollSeconds);
        }
        if (AssetBundle* bundle = m_CachedLoad->GetAssetBundle())
            UnloadAssetBundle(*bundle, true);
    }
    m_Complete = true;
}

void WWWCached::SetThreadPriority(ThreadPriority priority)
{
    m_ThreadPriority = priority;
    if (m_Inner != nullptr)
        m_Inner->SetThreadPriority(priority);
}

const unsigned char* WWWCached::GetData()
{
    ErrorString(kWWWCachedAccessError);
    return nullptr;
}

const unsigned char* WWWCached::GetPartialData() const
{
    ErrorString(kWWWCachedAccessError);
    return nullptr;
}

size_t WWWCached::GetSize()
{
    ErrorString(kWWWCachedAccessError);
    return 0;
}

size_t WWWCached::GetPartialSize() const
{
    ErrorString(kWWWCachedAccessError);
    return 0;
}

AssetBundle* WWWCached::GetAssetBundle()
{
    BlockUntilDone();
    if (m_Inner != nullptr && !m_Inner->IsCached())
        return ExtractAssetBundle(*m_Inner);
    if (m_CachedLoad == nullptr)
        return nullptr;
    m_BundleTaken = true;
    return m_CachedLoad->GetAssetBundle();
}

AssetBundle* ExtractAssetBundle(WWW& download)
{
    if (download.GetType() == WWW::kWWWTypeCached)
        return static_cast<WWWCached&>(download).GetAssetBundle();
    download.BlockUntilDone();
    if (TovixWebStream* stream = download.GetTovixWebStream())
        return ExtractAssetBundle(stream, download.GetUrl(), true);
    const unsigned char* data = download.GetData();
    return ExtractAssetBundle(data, download.GetSize(), true);
}
