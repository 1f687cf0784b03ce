// Bundles asked for by URL, version and CRC through the download cache,
// served by a local web server whose access log shows every download: a miss
// downloads into the cache and loads from there, a hit downloads nothing, a
// damaged entry is fetched again, a clash with a loaded bundle is final, a
// refused bundle is unloaded, and cancelling or waiting never leaves a bundle
// behind or hangs.
#include "Runtime/Misc/WWWCached.h"

#include "PlatformDependent/CommonWebPlugin/TovixWebStream.h"
#include "Runtime/Export/WWW/WWWCurl.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/AssetBundleLoading.h"
#include "Runtime/Misc/AssetBundleUtility.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/MiscCore/PreloadManager.h"
#include "Runtime/Misc/Tests/AssetBundles/AssetBundleTestSupport.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Verification.h"
#include "Tests/HttpServer/LocalHttpServer.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>

namespace
{
// Requests are reference counted, so the smart pointer must give up its reference through Release
// instead of deleting the object.
struct ReleaseWWW
{
    void operator()(WWW* download) const { download->Release(); }
};
typedef std::unique_ptr<WWW, ReleaseWWW> Download;

class CachedDownloads : public AssetBundleTest
{
protected:
    // The cache variable is set before the first call to GetCachingManager, so the manager picks
    // its cache below the test's root. The served folder has to exist before the server starts on
    // it.
    void SetUp() override
    {
        AssetBundleTest::SetUp();
        ClearProxyEnvironment();
        const char* previous = std::getenv("XDG_CACHE_HOME");
        m_HadPrevious = previous != nullptr;
        if (m_HadPrevious)
            m_Previous = previous;
        const std::string root = PathOf("caches");
        ASSERT_TRUE(CreateDirectory(root));
        setenv("XDG_CACHE_HOME", root.c_str(), 1);
        ASSERT_TRUE(CreateDirectory(PathOf("served")));
        LocalHttpServer::Options options;
        options.root = PathOf("served");
        options.accessLog = PathOf("access.log");
        m_Server.reset(new LocalHttpServer(options));
        ASSERT_TRUE(m_Server->IsRunning());
        // Requests should find a finished index, so the set-up waits here and no test has to deal
        // with a cache that is still being read.
        GetCachingManager().GetCurrentCache()->WaitForIndex();
        ASSERT_TRUE(GetCachingManager().GetIsReady());
    }
    void TearDown() override
    {
        // The server stops before its folders go, and the manager is cleaned up while the variable
        // still names the test's root.
        m_Server.reset();
        CleanupCachingManager();
        if (m_HadPrevious)
            setenv("XDG_CACHE_HOME", m_Previous.c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
        AssetBundleTest::TearDown();
    }

    // Serves a bundle of one asset with that value; returns the CRC of its file.
    std::uint32_t Serve(const std::string& name, int value, std::function<void(AssetBundle&)> edit = nullptr)
    {
        // Bundles served here share one asset key and the inner file name "CAB-served", whatever
        // their URL. Two of them can't be loaded at once, which is why tests unload one before
        // asking for the next. Serving a name again replaces its file.
        BundleContents contents;
        contents.entries = {{"assets/served.asset", value}};
        contents.edit = std::move(edit);
        const Bytes file = BuildFixtureBundleFile(contents);
        const Bytes container = PackFiles({{"CAB-served", file}}, true);
        EXPECT_TRUE(WriteBytesToFile(container.data(), int(container.size()), PathOf("served/" + name)));
        // Taken over the uncompressed file and not the container, because that is what the cached
        // load compares.
        return CRCDone(CRCFeed(CRCBegin(), file.data(), file.size()));
    }

    // Counts the entries in the server's access log. A request answered from the cache never
    // reaches the server and leaves the count unchanged.
    size_t Downloads() const { return m_Server->AccessLog().size(); }

    // Frames as the player loop runs them for downloads: web streams, then preloading.
    bool FramesUntilDone(WWW& request)
    {
        return FramesUntil([&] {
            TovixWebStream::UpdateAllTovixWebStreams();
            return request.IsDone();
        });
    }

    Download Request(const std::string& name, int version, std::uint32_t crc)
    {
        return Download(new WWWCached(m_Server->Url("/files/" + name).c_str(), version, crc));
    }

    // The bundle's asset value once the request is done; -1 without a bundle.
    int LoadedValue(WWW& request)
    {
        // A request that never finishes gives -2, which keeps a hang apart from a request that
        // ended without a bundle.
        if (!FramesUntilDone(request))
            return -2;
        // The cast holds for requests made by Request, which creates no other class.
        AssetBundle* bundle = static_cast<WWWCached&>(request).GetAssetBundle();
        if (bundle == nullptr)
            return -1;
        // The bundle outlives the request that loaded it, so it is registered for tear-down here.
        // A test that needs its file name free earlier calls Unload.
        Keep(bundle);
        return FixtureValue(LoadNamedObjectFromAssetBundle(*bundle, "assets/served.asset", kFixtureAssetClassID));
    }

    std::unique_ptr<LocalHttpServer> m_Server;
    std::string m_Previous;
    bool m_HadPrevious = false;
};

// Waits for a scene activation that only the test allows.
class HeldBackOperation : public PreloadManagerOperation
{
public:
    void Perform() override {}
    // Asking for integration on the main thread makes the manager stop at this operation until
    // activation is allowed. IntegrateMainThread then completes it, and whatever is queued behind
    // it can go on.
    bool HasIntegrateMainThread() override { return true; }
    void IntegrateMainThread() override { Complete(); }
    bool GetAllowSceneActivation() override { return m_Allowed.load(); }
    void SetAllowSceneActivation(bool allowed) override { m_Allowed.store(allowed); }
    std::string GetDebugName() override { return "HeldBackOperation"; }

private:
    std::atomic<bool> m_Allowed{false};
};
} // namespace

TEST_F(CachedDownloads, AMissDownloadsIntoTheCacheAndAHitDownloadsNothing)
{
    const std::uint32_t crc = Serve("hero.tovix3d", 41);
    const std::string url = m_Server->Url("/files/hero.tovix3d");
    {
        Download first = Request("hero.tovix3d", 1, crc);
        EXPECT_EQ(41, LoadedValue(*first));
        EXPECT_EQ("", first->GetError());
        EXPECT_FLOAT_EQ(1.0f, first->GetProgress());
        EXPECT_EQ(1u, Downloads());
        EXPECT_TRUE(GetCachingManager().IsCached(url, 1));
        // Frees the inner file name. With the bundle still loaded, the second request would end in
        // a file conflict instead of a cache hit.
        Unload(static_cast<WWWCached&>(*first).GetAssetBundle());
    }
    Download second = Request("hero.tovix3d", 1, crc);
    EXPECT_EQ(41, LoadedValue(*second));
    EXPECT_EQ(1u, Downloads()) << "served from the cache";
    EXPECT_FLOAT_EQ(1.0f, second->GetProgress());
}

TEST_F(CachedDownloads, ADamagedEntryIsDeletedAndDownloadedAgain)
{
    const std::uint32_t oldCRC = Serve("bundle.tovix3d", 1);
    {
        Download first = Request("bundle.tovix3d", 2, oldCRC);
        ASSERT_EQ(1, LoadedValue(*first));
        Unload(static_cast<WWWCached&>(*first).GetAssetBundle());
    }
    // The URL and the version stay the same, so the request finds the old entry, whose content now
    // fails the new CRC. The entry is dropped and the file fetched again, which makes two
    // downloads in total.
    const std::uint32_t newCRC = Serve("bundle.tovix3d", 2);
    // If both files had the same CRC, the cached copy would pass and the test would prove nothing.
    ASSERT_NE(oldCRC, newCRC);
    Download again = Request("bundle.tovix3d", 2, newCRC);
    EXPECT_EQ(2, LoadedValue(*again)) << "the cached copy no longer matches the CRC asked for";
    EXPECT_EQ(2u, Downloads());
}

TEST_F(CachedDownloads, AFileConflictWithALoadedBundleIsFinal)
{
    const std::uint32_t crc = Serve("clash.tovix3d", 5);
    Download first = Request("clash.tovix3d", 1, crc);
    ASSERT_EQ(5, LoadedValue(*first));
    // The first bundle stays loaded on purpose. Its download is counted before the clash, so an
    // unchanged count shows that the conflict did not lead to a new attempt over the network.
    const size_t downloads = Downloads();

    Download clash = Request("clash.tovix3d", 1, crc);
    ASSERT_TRUE(FramesUntilDone(*clash));
    EXPECT_EQ("Cannot load cached AssetBundle. A file of the same name is already loaded from another AssetBundle.",
              clash->GetError());
    EXPECT_EQ(downloads, Downloads()) << "no download was started";
}

TEST_F(CachedDownloads, ARefusedCachedBundleIsUnloadedAndItsRebuildLoads)
{
    // The edit clears the compatibility value before the file is written. The CRC is taken from
    // the edited file, so the request passes that check and the bundle is refused for its
    // compatibility alone.
    const std::uint32_t oldCRC = Serve("stale.tovix3d", 6, [](AssetBundle& bundle) { bundle.m_RuntimeCompatibility = 0; });
    {
        Download stale = Request("stale.tovix3d", 1, oldCRC);
        EXPECT_EQ(-1, LoadedValue(*stale)) << "no bundle is handed out";
        EXPECT_NE(std::string::npos, stale->GetError().find("not compatible with this newer version")) << stale->GetError();
        // If the refused bundle kept its file open, the rebuilt one below, which has the same
        // inner name, would run into a conflict.
        EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-served")) << "the refused bundle went with its files";
    }
    const std::uint32_t newCRC = Serve("stale.tovix3d", 7);
    // The new version gives the rebuilt bundle a cache entry of its own, so the refused copy under
    // version 1 plays no part.
    Download rebuilt = Request("stale.tovix3d", 2, newCRC);
    EXPECT_EQ(7, LoadedValue(*rebuilt)) << rebuilt->GetError();
}

TEST_F(CachedDownloads, CancellingACachedLoadUnloadsItsBundle)
{
    const std::uint32_t crc = Serve("cancel.tovix3d", 9);
    {
        // Fills the cache and then unloads, so that the next request is answered from the cache
        // with no bundle in memory.
        Download fill = Request("cancel.tovix3d", 1, crc);
        ASSERT_EQ(9, LoadedValue(*fill));
        Unload(static_cast<WWWCached&>(*fill).GetAssetBundle());
    }
    // Without this check the one after the cancel could not tell which request had left the file
    // open.
    ASSERT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-served"));
    Download cancelled = Request("cancel.tovix3d", 1, crc);
    // No frame runs between the request and the cancel, so the request must be done as soon as
    // Cancel returns.
    cancelled->Cancel();
    EXPECT_TRUE(cancelled->IsDone());
    EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-served")) << "the loaded bundle went with the cancel";
}

TEST_F(CachedDownloads, WithCachingOffTheBundleIsMadeFromTheDownloadAndRawDataIsRefused)
{
    const std::uint32_t crc = Serve("plain.tovix3d", 3);
    // Switched off before the request is made, so the bundle has to come from the download itself.
    GetCachingManager().SetEnabled(false);
    Download plain = Request("plain.tovix3d", 1, crc);
    {
        LogMessageCapture log;
        EXPECT_EQ(nullptr, plain->GetData());
        EXPECT_EQ(0u, plain->GetSize());
        // One error comes from GetData and one from GetSize. Neither call spoils the request,
        // which still delivers its bundle below.
        EXPECT_EQ(2, log.CountContaining(kWWWCachedAccessError));
    }
    EXPECT_EQ(3, LoadedValue(*plain));
    EXPECT_FALSE(GetCachingManager().IsCached(m_Server->Url("/files/plain.tovix3d"), 1));
    GetCachingManager().SetEnabled(true);
}

TEST_F(CachedDownloads, WaitingBehindAHeldBackLevelLoadEndsWithAnError)
{
    const std::uint32_t crc = Serve("held.tovix3d", 4);
    HeldBackOperation* held = new HeldBackOperation;
    GetPreloadManager().AddToQueue(held);
    // The wait ends once the manager is really stuck at the held operation. A request made earlier
    // might still slip past it.
    ASSERT_TRUE(FramesUntil([&] { return GetPreloadManager().IsHeldBackBySceneActivation(); }));

    Download waiting = Request("held.tovix3d", 1, crc);
    {
        LogMessageCapture log;
        // The activation can be allowed only by this thread, which is the one blocking here, so
        // waiting for the load would never end. The call gives up with an error that is both
        // logged and kept on the request.
        waiting->BlockUntilDone();
        EXPECT_TRUE(log.Contains(kWWWCachedHeldBackError, kLogTypeError));
    }
    EXPECT_TRUE(waiting->IsDone());
    EXPECT_EQ(kWWWCachedHeldBackError, waiting->GetError());

    held->SetAllowSceneActivation(true);
    // The queue must run empty before tear-down releases the preload manager, so the test waits
    // for the held operation and for anything queued behind it.
    ASSERT_TRUE(FramesUntil([&] { return held->IsDone() && !GetPreloadManager().IsLoadingOrQueued(); }));
    held->Release();
}
