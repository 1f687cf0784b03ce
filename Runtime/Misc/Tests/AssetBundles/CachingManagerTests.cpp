// The download cache over a caches root of the test's own: entry names,
// info files, the index reader with expiry, eviction around entries in use,
// temporary folders, and cached bundle loads written by a disk sink.

#include "Runtime/Misc/AssetBundleLoading.h"
#include "Runtime/Misc/AssetBundleUtility.h"
#include "Runtime/Misc/AsyncCachedTovixWebStream.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/Tests/AssetBundles/AssetBundleTestSupport.h"
#include "PlatformDependent/CommonWebPlugin/TovixWebStream.h"
#include "Runtime/File/File.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Verification.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Support/LogMessageCapture.h"
#include "Tests/Support/PythonScript.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <set>

namespace
{
// Points the caches root at a folder inside the test's data folder through XDG_CACHE_HOME, so the
// caches of the user running the tests stay out of play. Each test starts with an empty root.
class DownloadCache : public AssetBundleTest
{
protected:
    void SetUp() override
    {
        AssetBundleTest::SetUp();
        const char* previous = std::getenv("XDG_CACHE_HOME");
        m_HadPrevious = previous != nullptr;
        // The text is copied because the pointer from getenv may no longer be valid once setenv
        // changes the variable.
        if (m_HadPrevious)
            m_Previous = previous;
        m_Root = PathOf("caches");
        ASSERT_TRUE(CreateDirectory(m_Root));
        setenv("XDG_CACHE_HOME", m_Root.c_str(), 1);
    }
    void TearDown() override
    {
        // The manager goes first, while the variable still names the test's root and the folder
        // still exists. The base class tears down the data folder last.
        CleanupCachingManager();
        if (m_HadPrevious)
            setenv("XDG_CACHE_HOME", m_Previous.c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
        AssetBundleTest::TearDown();
    }
    // An entry folder in the cache folder with an info file of that time.
    std::string MakeEntry(Cache& cache, const std::string& name, CacheTime time, size_t bytes)
    {
        // The entry is written straight to disk: a folder, an info file listing one name, and a
        // data file of the given size. No index learns of it here, so a test either reads the
        // index afterwards or calls AddToCache.
        const std::string folder = cache.GetFolder(name, true);
        EXPECT_FALSE(folder.empty());
        EXPECT_LT(0u, CachingManager::WriteInfoFile(folder, {"CAB-data"}, time));
        const std::string data(bytes, 'd');
        EXPECT_TRUE(WriteBytesToFile(data.data(), int(data.size()), AppendPathName(folder, "CAB-data")));
        return folder;
    }
    // Computes the digest outside the tested code, so the two can't share a mistake. The text is
    // pasted into a Python bytes literal and so must hold no quotes or backslashes. The result
    // carries the line end that print adds.
    static std::string Sha1Sum(const std::string& text)
    {
        return RunPythonScript("import hashlib\nprint(hashlib.sha1(b'" + text + "').hexdigest())\n");
    }
    static std::set<std::string> Listing(const std::string& folder)
    {
        std::set<std::string> entries;
        GetFolderContentsAtPath(folder, entries);
        // Reduces full paths to their last component, so tests can compare against plain names, in
        // no particular order.
        std::set<std::string> names;
        for (const std::string& entry : entries)
            names.insert(GetLastPathNameComponent(entry));
        return names;
    }

    std::string m_Root;
    std::string m_Previous;
    bool m_HadPrevious = false;
};

std::string Trimmed(std::string text)
{
    // Removes the line end left by the script's output, which would otherwise make every digest
    // comparison fail.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}
} // namespace

TEST_F(DownloadCache, EntryNamesAreTheDigestOfTheFileNameAndVersion)
{
    const std::string withVersion = Trimmed(Sha1Sum("Bundle.dat@3"));
    const std::string without = Trimmed(Sha1Sum("Bundle.dat"));
    // No output means that the script could not run, which says nothing about the cache, so the
    // test is skipped.
    if (withVersion.empty() || without.empty())
    {
        GTEST_SKIP() << "python3 is not available";
    }
    // The digest input is the last path component without its query, followed by "@" and the
    // version. Version 0 adds no suffix, so the second expectation uses the digest of the bare
    // file name.
    EXPECT_EQ(withVersion, Cache::URLToPath("http://h/x/Bundle.dat?x=1", 3));
    EXPECT_EQ(without, Cache::URLToPath("http://h/x/Bundle.dat?x=1", 0));
    EXPECT_EQ(Cache::URLToPath("http://other/y/Bundle.dat", 3), Cache::URLToPath("http://h/x/Bundle.dat?x=1", 3))
        << "the host and the path do not count";
}

TEST_F(DownloadCache, InfoFilesReadOnlyWhenWellFormed)
{
    const std::string folder = PathOf("entry");
    ASSERT_TRUE(CreateDirectory(folder));
    // The return value is the number of bytes written. The lines are -1, the time, the number of
    // names, and then the names.
    EXPECT_EQ(std::string("-1\n1234\n2\nCAB-a\nCAB-b\n").size(),
              CachingManager::WriteInfoFile(folder, {"CAB-a", "CAB-b"}, 1234));
    CacheTime time = 0;
    std::vector<std::string> names;
    ASSERT_TRUE(CachingManager::ReadInfoFile(folder, &time, &names));
    EXPECT_EQ(1234, time);
    EXPECT_EQ((std::vector<std::string>{"CAB-a", "CAB-b"}), names);

    // Each text is read twice, because asking for names is stricter than asking for the time. A
    // count of 3 with one name still yields the time, but the names are refused. A text that ends
    // after the time has no count line and fails both ways.
    struct Case
    {
        const char* text;
        bool withTime;  // read for its time only
        bool withNames; // read with its names
    } cases[] = {
        {"-1\n\n5\n\n1\nCAB-a\nextra\n", true, true}, // empty lines are skipped, extra names ignored
        {"1\n5\n1\nCAB-a\n", false, false},            // the first line must be negative
        {"-1\n5\n", false, false},
        {"-1\n5\n3\nCAB-a\n", true, false},            // fewer names than counted
        {"-1\n5\n99999999999\nCAB-a\n", true, false},
        {"-1\n5\n1\n../../outside\n", true, false},    // a name that leaves the entry folder
        {"-1\n5\n1\n/etc/passwd\n", true, false},
    };
    for (const Case& c : cases)
    {
        const std::string text = c.text;
        ASSERT_TRUE(WriteBytesToFile(text.data(), int(text.size()), AppendPathName(folder, kCacheInfoFileName)));
        EXPECT_EQ(c.withTime, CachingManager::ReadInfoFile(folder, &time, nullptr)) << c.text;
        EXPECT_EQ(c.withNames, CachingManager::ReadInfoFile(folder, nullptr, &names)) << c.text;
    }

    // The cache's own info file has another format. An expiry alone is accepted, and so are three
    // lines with 1 in the second; two lines, or 0 in the second, are refused.
    struct CacheInfoCase
    {
        const char* text;
        bool valid;
    } infos[] = {
        {"4000000000\n", true}, {"4000000000\n1\n", false}, {"4000000000\n1\n77\n", true}, {"4000000000\n0\n77\n", false},
    };
    for (const CacheInfoCase& c : infos)
    {
        const std::string text = c.text;
        ASSERT_TRUE(WriteBytesToFile(text.data(), int(text.size()), AppendPathName(folder, kCacheInfoFileName)));
        CacheTime expiry = 0;
        EXPECT_EQ(c.valid, Cache::ReadCacheInfoFile(folder, &expiry, nullptr)) << c.text;
        // The expiry is compared just for accepted texts. 4000000000 is above 2147483647, the
        // largest signed 32-bit value, so a narrower time type would fail here.
        if (c.valid)
        {
            EXPECT_EQ(4000000000LL, expiry) << "times past 2038 are kept";
        }
    }
}

TEST_F(DownloadCache, NamesThatLeaveTheCachesRootAreRefused)
{
    // The names cover climbing out directly, climbing out from a subfolder, an absolute path, an
    // empty component and a lone dot. Creation is requested in each case, so a refusal must also
    // leave no folder behind.
    for (const char* name : {"../escape", "a/../../b", "/abs", "a//b", "."})
        EXPECT_EQ("", GetCachingManagerPath(name, true)) << name;
    EXPECT_EQ(AppendPathName(m_Root, "Tovix/Co_Game"), GetCachingManagerPath("Tovix/Co_Game", true));
    EXPECT_TRUE(IsDirectoryCreated(AppendPathName(m_Root, "Tovix/Co_Game")));
    // The root is the folder "caches" in the data folder, so "../escape" would have ended up here,
    // right beside it.
    EXPECT_FALSE(IsDirectoryCreated(PathOf("escape")));
}

TEST_F(DownloadCache, TheExpirationDelayIsCappedAt150Days)
{
    Cache cache;
    cache.ReadCacheIndex("app", false);
    LogMessageCapture log;
    // The cap is 150 * 24 * 3600 = 12960000 seconds, and this value is one above it. The call logs
    // an error and applies the cap instead of keeping the previous delay.
    cache.SetExpirationDelay(12960001);
    // Comparing the whole list also proves that exactly one error was logged.
    EXPECT_EQ(std::vector<std::string>{"Cache expiration may not be higher then 12960000"}, log.MessagesOfType(kLogTypeError));
    EXPECT_EQ(12960000, cache.GetExpirationDelay());
}

TEST_F(DownloadCache, TheIndexReaderDeletesExpiredEntriesAndOrdersTheRestByUse)
{
    // This cache serves to lay out entries on disk. A second one reads them below, so the results
    // come from the files and not from state left in memory.
    Cache writer;
    writer.ReadCacheIndex("app", false);
    const CacheTime now = CachingManager::GenerateTimeStamp();
    // Its time lies 100 seconds beyond the longest delay allowed, so the entry counts as expired
    // whatever delay is set.
    const std::string expired = MakeEntry(writer, "aaa", now - kMaxCacheExpirationDelay - 100, 100);
    const std::string recent = MakeEntry(writer, "bbb", now - 10, 200);
    const std::string older = MakeEntry(writer, "ccc@7", now - 500, 300);

    Cache cache;
    cache.ReadCacheIndex("app", true);
    // The folder and index checks have to wait for the reader, otherwise they could see a
    // half-read cache.
    cache.WaitForIndex();
    EXPECT_TRUE(cache.IsReady());
    EXPECT_FALSE(IsDirectoryCreated(expired));
    const std::vector<Cache::CachedFile> index = cache.GetIndex();
    ASSERT_EQ(2u, index.size());
    // The least recently used entry comes first: 500 seconds ago before 10 seconds ago. The
    // version is taken from the folder name, 7 from "ccc@7" and 0 where there is no "@".
    EXPECT_EQ(older, index[0].path);
    EXPECT_EQ(7, index[0].version);
    EXPECT_EQ(recent, index[1].path);
    EXPECT_EQ(0, index[1].version);
    // The total counts whole folders, info files included, so it is larger than the 500 data bytes
    // of the two entries.
    EXPECT_EQ(GetFolderSizeRecursive(older) + GetFolderSizeRecursive(recent), cache.GetBytesUsed());

    CacheTime expiry = 0, oldest = 0;
    // An empty name gives the folder of the cache itself. The oldest time in its info file is that
    // of the remaining entries, so the expired one no longer counts.
    ASSERT_TRUE(Cache::ReadCacheInfoFile(cache.GetFolder("", false), &expiry, &oldest));
    EXPECT_EQ(now - 500, oldest);

    // The older entry gets the time now, which is later than the other entry's now - 10, so the
    // two change places.
    cache.UpdateTimestamp(older, now);
    EXPECT_EQ(recent, cache.GetIndex()[0].path) << "a used entry moves to the end";
}

TEST_F(DownloadCache, EvictionSkipsEntriesInUseAndFailsWhenAllAre)
{
    Cache writer;
    writer.ReadCacheIndex("app", false);
    const CacheTime now = CachingManager::GenerateTimeStamp();
    const std::string first = MakeEntry(writer, "e1", now - 300, 1000);
    const std::string second = MakeEntry(writer, "e2", now - 200, 1000);
    const std::string third = MakeEntry(writer, "e3", now - 100, 1000);

    Cache cache;
    cache.ReadCacheIndex("app", true);
    cache.WaitForIndex();
    const std::uint64_t used = cache.GetBytesUsed();
    // With the limit equal to the bytes in use the cache is exactly full, and a request for any
    // space at all forces an eviction.
    cache.SetMaximumDiskSpaceAvailable(used);

    File holder;
    ASSERT_TRUE(holder.Open(AppendPathName(first, "CAB-data"), File::kReadPermission));
    // A shared lock on a file inside the entry is what marks it as in use. It lasts until the file
    // is closed.
    ASSERT_TRUE(holder.Lock(File::kSharedLock, false));
    // Each entry holds over 1000 bytes, so one eviction covers the 500 asked for. The walk starts
    // at the oldest entry, passes over the locked e1, deletes e2 and stops before e3.
    EXPECT_TRUE(cache.FreeSpace(500));
    EXPECT_TRUE(IsDirectoryCreated(first)) << "in use";
    EXPECT_FALSE(IsDirectoryCreated(second)) << "the oldest entry not in use goes";
    EXPECT_TRUE(IsDirectoryCreated(third));

    File holder3;
    ASSERT_TRUE(holder3.Open(AppendPathName(third, "CAB-data"), File::kReadPermission));
    ASSERT_TRUE(holder3.Lock(File::kSharedLock, false));
    const std::uint64_t before = cache.GetBytesUsed();
    // Both remaining entries are locked, so nothing can go. The call reports failure, and the byte
    // count must stay as it was, or later evictions would work from a wrong total.
    EXPECT_FALSE(cache.FreeSpace(used));
    EXPECT_TRUE(IsDirectoryCreated(first));
    EXPECT_TRUE(IsDirectoryCreated(third));
    EXPECT_EQ(before, cache.GetBytesUsed());
    holder.Close();
    holder3.Close();
}

TEST_F(DownloadCache, TemporaryFoldersSurviveOnlyWhileTheirLockIsHeld)
{
    const std::string temp = GetCachingManagerPath(kCacheTempFolderName, true);
    // The names have 32 hexadecimal digits, the form that the clean-up recognises as a download
    // folder.
    const std::string held = AppendPathName(temp, "0123456789abcdef0123456789abcdef");
    const std::string abandoned = AppendPathName(temp, "fedcba9876543210fedcba9876543210");
    const std::string unlocked = AppendPathName(temp, "00000000000000000000000000000001");
    // The caches root is shared: a folder not named as downloads name theirs stays.
    const std::string foreign = AppendPathName(temp, "someone-elses");
    for (const std::string& folder : {held, abandoned, unlocked, foreign})
        ASSERT_TRUE(CreateDirectory(folder));
    File lock;
    ASSERT_TRUE(lock.Open(AppendPathName(held, kCacheLockFileName), File::kWritePermission));
    ASSERT_TRUE(lock.Lock(File::kExclusiveLock, false));
    {
        // The file is closed at the end of this block, which leaves a lock file that nobody holds,
        // as after a process that ended early. The folder "unlocked" has no lock file at all, and
        // both must go.
        File stale;
        ASSERT_TRUE(stale.Open(AppendPathName(abandoned, kCacheLockFileName), File::kWritePermission));
    }
    CachingManager::ClearTempFolder();
    EXPECT_EQ((std::set<std::string>{"0123456789abcdef0123456789abcdef", "someone-elses"}), Listing(temp));
    lock.Close();
    // Asked for after the listing, because the manager's own temporary folder lies in the same
    // place and would show up there. Its name must have the 32 characters that the clean-up looks
    // for.
    EXPECT_EQ(32u, GetLastPathNameComponent(GetCachingManager().GetTempFolder()).size());
}

TEST_F(DownloadCache, CachesWhoseInfoExpiredAreRemovedAndThoseWithoutInfoKept)
{
    const std::string stale = GetCachingManagerPath("stale", true);
    const std::string fresh = GetCachingManagerPath("fresh", true);
    const std::string bare = GetCachingManagerPath("bare", true);
    // The first line is the expiry, here 10 seconds in the past for one cache and 1000 seconds
    // ahead for the other. The casts match the argument type that %lld requires.
    const std::string past = Format("%lld\n1\n0\n", (long long)(CachingManager::GenerateTimeStamp() - 10));
    const std::string future = Format("%lld\n1\n0\n", (long long)(CachingManager::GenerateTimeStamp() + 1000));
    ASSERT_TRUE(WriteBytesToFile(past.data(), int(past.size()), AppendPathName(stale, kCacheInfoFileName)));
    ASSERT_TRUE(WriteBytesToFile(future.data(), int(future.size()), AppendPathName(fresh, kCacheInfoFileName)));
    GlobalCachingManager::ClearAllExpiredCaches();
    EXPECT_EQ((std::set<std::string>{"bare", "fresh"}), Listing(m_Root));
    // The global manager finds the two folders that survived. A cache without an info file counts
    // as well.
    EXPECT_EQ(2u, GetGlobalCachingManager().GetCacheIndices().size());
}

TEST_F(DownloadCache, ADiskSinkMakesAnEntryThatLoadsAsABundle)
{
    BundleContents contents;
    contents.entries = {{"assets/cached.asset", 77}};
    const Bytes file = BuildFixtureBundleFile(contents);
    // The cache entry is made from this compressed container, while the CRC further down is taken
    // over the plain file inside it.
    const Bytes container = PackFiles({{"CAB-cached", file}}, true);
    const std::string url = "http://host/path/cached.tovix3d?session=1";
    CachingManager& caching = GetCachingManager();

    TovixWebStream* stream = TOVIX_NEW_AS_ROOT(TovixWebStream(url.c_str(), 2, 0), kMemFile, "WebStream", "");
    stream->Retain();
    stream->FeedDownloadData(container.data(), container.size(), true);
    // Decompression runs on a thread of its own, so the error state means nothing until that
    // thread has finished.
    stream->WaitForThreadDecompression();
    ASSERT_FALSE(stream->HasError()) << stream->GetError();
    EXPECT_EQ(url, stream->GetCacheURL());
    stream->Release();
    ASSERT_TRUE(caching.IsCached(url, 2));
    // The version is part of the entry's identity, so the same URL with version 3 isn't found.
    EXPECT_FALSE(caching.IsCached(url, 3));
    EXPECT_TRUE(caching.MarkAsUsed(url, 2));

    // The check covers the uncompressed file, so the value doesn't depend on how the container was
    // compressed.
    const std::uint32_t crc = CRCDone(CRCFeed(CRCBegin(), file.data(), file.size()));
    AsyncCachedTovixWebStream* load = caching.LoadCached(url, 2, crc);
    ASSERT_TRUE(FramesUntil([&] { return load->IsDone(); }));
    EXPECT_EQ("", load->GetError());
    // Registered before the assertions below, so that TearDown still unloads the bundle if one of
    // them ends the test early.
    AssetBundle* bundle = Keep(load->GetAssetBundle());
    ASSERT_NE(nullptr, bundle);
    ASSERT_NE(nullptr, bundle->GetCachedFiles());
    EXPECT_EQ(2, bundle->GetCachedFiles()->version);
    EXPECT_EQ(77, FixtureValue(LoadNamedObjectFromAssetBundle(*bundle, "assets/cached.asset", kFixtureAssetClassID)));
    load->Release();

    // The bundle from the first load still has its file open under the name "CAB-cached". A second
    // load of the same entry therefore ends with the conflict flag and without a bundle.
    AsyncCachedTovixWebStream* conflict = caching.LoadCached(url, 2, 0);
    ASSERT_TRUE(FramesUntil([&] { return conflict->IsDone(); }));
    EXPECT_TRUE(conflict->HasFileConflict());
    EXPECT_EQ(nullptr, conflict->GetAssetBundle());
    conflict->Release();
    // Must come before the next load, which would otherwise stop at the file conflict and never
    // reach the CRC check.
    Unload(bundle);

    // Flipping the lowest bit gives a value that is sure to differ from the real CRC. The message
    // has to show both values in hexadecimal.
    AsyncCachedTovixWebStream* mismatch = caching.LoadCached(url, 2, crc ^ 1);
    ASSERT_TRUE(FramesUntil([&] { return mismatch->IsDone(); }));
    EXPECT_EQ(Format("CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load cached AssetBundle",
                     crc ^ 1, crc),
              mismatch->GetError());
    EXPECT_EQ(nullptr, mismatch->GetAssetBundle());
    EXPECT_FALSE(caching.IsCached(url, 2)) << "the damaged entry is deleted";
    mismatch->Release();

    // The mismatch deleted the entry, so this load fails at the info file, the first thing it
    // needs from the folder.
    AsyncCachedTovixWebStream* missing = caching.LoadCached(url, 2, 0);
    ASSERT_TRUE(FramesUntil([&] { return missing->IsDone(); }));
    EXPECT_EQ("Could not read __info file.", missing->GetError());
    missing->Release();
}

TEST_F(DownloadCache, TheManagerPicksItsCacheRenewsItAndCleansItOnlyWhenNothingIsInUse)
{
    CachingManager& caching = GetCachingManager();
    Cache* cache = caching.GetCurrentCache();
    ASSERT_NE(nullptr, cache);
    EXPECT_EQ(GetDefaultApplicationIdentifierForCache(false), cache->GetName())
        << "no company and product folder exists yet";
    EXPECT_EQ(&caching, GetWebStreamCache()) << "the disk sinks write through the manager";

    const std::string temp = caching.GetTempFolder();
    EXPECT_EQ(AppendPathName(m_Root, kCacheTempFolderName), DeleteLastPathNameComponent(temp));
    EXPECT_TRUE(IsDirectoryCreated(temp));

    // An existing cache folder is in use again: its expiry moves on.
    const std::string folder = GetCachingManagerPath("game", true);
    // An expiry of 5 is long past, so the check below can pass only if choosing the cache writes a
    // new one.
    const std::string stale = "5\n1\n0\n";
    ASSERT_TRUE(WriteBytesToFile(stale.data(), int(stale.size()), AppendPathName(folder, kCacheInfoFileName)));
    // The second argument becomes the cache's disk space limit, which is read back below.
    caching.SetCurrentCache("game", 1000);
    cache = caching.GetCurrentCache();
    cache->WaitForIndex();
    CacheTime expiry = 0;
    ASSERT_TRUE(Cache::ReadCacheInfoFile(folder, &expiry, nullptr));
    // The clock is read again here, later than at the renewal. The 60 seconds of slack keep the
    // check from failing on a slow machine.
    EXPECT_GE(expiry, CachingManager::GenerateTimeStamp() + kMaxCacheExpirationDelay - 60);
    EXPECT_EQ(1000u, caching.GetMaximumDiskSpaceAvailable());

    const std::string entry = MakeEntry(*cache, "held", CachingManager::GenerateTimeStamp(), 10);
    // The index was read before this entry existed, so it has to be told about the folder and its
    // full size, info file included.
    cache->AddToCache(entry, GetFolderSizeRecursive(entry));
    File holder;
    ASSERT_TRUE(holder.Open(AppendPathName(entry, "CAB-data"), File::kReadPermission));
    ASSERT_TRUE(holder.Lock(File::kSharedLock, false));
    // One locked entry is enough to make the clean-up fail and leave that entry in place.
    EXPECT_FALSE(cache->CleanCache());
    EXPECT_TRUE(IsDirectoryCreated(entry));
    holder.Close();
    // With the lock gone the clean-up takes the cache's folder along with its entries, and the
    // byte count returns to 0.
    EXPECT_TRUE(cache->CleanCache());
    EXPECT_FALSE(IsDirectoryCreated(folder));
    EXPECT_EQ(0u, cache->GetBytesUsed());
}
