// Streams that write into the download cache, through a cache of the test's
// own in a temporary folder: the entry appears only when the data is
// complete, a failure leaves none, and a cache that cannot take the download
// leaves the stream in memory.

#include "PlatformDependent/CommonWebPlugin/CompressedFileStreamDiskCache.h"
#include "PlatformDependent/CommonWebPlugin/Tests/WebStreamTestSupport.h"
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStreamDiskCache.h"
#include "PlatformDependent/CommonWebPlugin/WebStreamCache.h"
#include "Runtime/File/File.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Tests/TempFolder.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// A cache on real folders: downloads are written under Temp and finished entries live under Cache.
// It records what the sinks ask for and report, so the tests can compare those values.
class FolderCache : public IWebStreamCache
{
public:
    explicit FolderCache(const std::string& root) : m_Root(root)
    {
        CreateDirectory(AppendPathName(root, "Temp"));
    }

    std::string GetTempFolder() override
    {
        // The counter gives each call a folder of its own (Temp/1, Temp/2), so sinks alive
        // together do not share one. An empty text reports failure.
        const std::string folder = AppendPathName(m_Root, "Temp/" + std::to_string(++m_TempCount));
        return CreateDirectory(folder) ? folder : std::string();
    }
    bool MakeRoom(std::uint64_t bytes) override
    {
        askedRoom = bytes;
        return hasRoom;
    }
    std::string GetCacheFolder() override
    {
        const std::string folder = AppendPathName(m_Root, "Cache");
        CreateDirectory(folder);
        return folder;
    }
    std::string GetEntryFolder(const std::string& url, int version) override
    {
        return AppendPathName(m_Root, "Cache/" + GetLastPathNameComponent(url) + "@" + std::to_string(version));
    }
    size_t WriteInfoFile(const std::string& folder, const std::vector<std::string>& names) override
    {
        // For CAB-first and CAB-second.resS this gives 33 bytes: 7 for the three number lines and
        // 26 for the names with their line ends. The byte count is returned, with 0 for a failed
        // write.
        std::string text = "-1\n0\n" + std::to_string(names.size()) + "\n";
        for (const std::string& name : names)
            text += name + "\n";
        return WriteBytesToFile(text.data(), int(text.size()), AppendPathName(folder, "__info")) ? text.size() : 0;
    }
    bool MoveTempFolder(const std::string& from, const std::string& to) override { return MoveFileOrDirectory(from, to); }
    void AddToCache(const std::string& entryFolder, std::uint64_t size) override
    {
        // The entries pile up until a test clears them, while addedSize keeps just the latest
        // value.
        added.push_back(entryFolder);
        addedSize = size;
    }

    std::string TempRoot() const { return AppendPathName(m_Root, "Temp"); }

    bool hasRoom = true;
    std::uint64_t askedRoom = 0;
    std::vector<std::string> added;
    std::uint64_t addedSize = 0;

private:
    std::string m_Root;
    int m_TempCount = 0;
};

Bytes FileBytes(const std::string& path)
{
    std::string text;
    ReadStringFromFile(&text, path);
    return Bytes(text.begin(), text.end());
}

// Reduces the paths to their last components, so a comparison with a set of names depends on
// neither the root nor the listing order, and one unexpected file makes it fail.
std::set<std::string> Listing(const std::string& folder)
{
    std::set<std::string> paths;
    GetFolderContentsAtPath(folder, paths);
    std::set<std::string> names;
    for (const std::string& path : paths)
        names.insert(GetLastPathNameComponent(path));
    return names;
}

// Installs the cache for the length of one test. m_Folder is declared before m_Cache because the
// cache is built from its path, and so it also outlives the cache.
class DiskCacheSink : public testing::Test
{
protected:
    void SetUp() override { SetWebStreamCache(&m_Cache); }
    // Uninstalls the cache before the fixture's members are destroyed, so no pointer to a dead
    // cache stays behind.
    void TearDown() override { SetWebStreamCache(nullptr); }

    TempFolder m_Folder;
    FolderCache m_Cache{m_Folder.Path()};
    const std::string m_URL = "http://host/path/Bundle.dat";
};
} // namespace

TEST_F(DiskCacheSink, WritesTheFilesIntoANewEntryWhenTheDataIsComplete)
{
    const std::vector<WebStreamFile> files = MakeFiles(400000, 150000);
    // Both passes use the same URL and version, so the stored pass runs after the compressed one
    // has already made that entry.
    for (bool compressed : {true, false})
    {
        WebStreamLayout layout;
        layout.compressed = compressed;
        layout.preset = 1;
        const Bytes container = PackWebStream(files, layout);
        TovixWebStream* stream = NewStream(m_URL.c_str(), 3, 0);
        // Drops the record of the earlier pass; the comparison below expects exactly one entry.
        m_Cache.added.clear();
        FeedAll(*stream, container, 4096);
        ASSERT_FALSE(stream->HasError()) << stream->GetError();
        EXPECT_EQ(compressed ? FileStream::kCompressedDiskCache : FileStream::kUncompressedDiskCache,
                  stream->GetFileStream()->GetType());
        EXPECT_EQ(m_URL, stream->GetCacheURL());
        EXPECT_TRUE(stream->IsReady());

        const std::string entry = m_Cache.GetEntryFolder(m_URL, 3);
        ASSERT_EQ(std::vector<std::string>{entry}, m_Cache.added);
        EXPECT_EQ((std::set<std::string>{"CAB-first", "CAB-second.resS", "__info"}), Listing(entry))
            << "the lock file stays behind in the temporary folder";
        for (const WebStreamFile& file : files)
            EXPECT_EQ(file.bytes, FileBytes(AppendPathName(entry, file.name))) << file.name;
        // The reported size is the files' bytes plus the info file. The room asked for is
        // different: it covers the whole decompressed data, with the directory at its start.
        EXPECT_EQ(files[0].bytes.size() + files[1].bytes.size() + GetFileLength(AppendPathName(entry, "__info")),
                  m_Cache.addedSize);
        EXPECT_EQ(BuildWebStreamData(files).size(), m_Cache.askedRoom);
        // Checked before Release, so it is the move that emptied the folder and not the sink's
        // destruction.
        EXPECT_TRUE(Listing(m_Cache.TempRoot()).empty()) << "moved into place";
        stream->Release();
    }
}

TEST_F(DiskCacheSink, AFailureMidwayLeavesNoEntryAndRemovesThePreviousOne)
{
    // Stands in for the entry of an earlier download. It is an empty folder, so its absence
    // afterwards shows that the failed stream removed it.
    const std::string entry = m_Cache.GetEntryFolder(m_URL, 1);
    ASSERT_TRUE(CreateDirectory(AppendPathName(m_Folder.Path(), "Cache")));
    ASSERT_TRUE(CreateDirectory(entry));
    WebStreamLayout layout;
    layout.preset = 1;
    const Bytes container = PackWebStream(MakeFiles(300000, 300000), layout);
    TovixWebStream* stream = NewStream(m_URL.c_str(), 1, 0);
    // Leaves off the last 5000 bytes, so the stream fails after part of the payload has already
    // been decompressed.
    FeedAll(*stream, Bytes(container.begin(), container.end() - 5000), 4096);
    EXPECT_EQ("Bad file length.", stream->GetError());
    EXPECT_FALSE(IsDirectoryCreated(entry));
    EXPECT_TRUE(m_Cache.added.empty());
    EXPECT_EQ(1u, Listing(m_Cache.TempRoot()).size()) << "the temporary folder lives as long as its sink";
    stream->Release();
    EXPECT_TRUE(Listing(m_Cache.TempRoot()).empty());
}

TEST_F(DiskCacheSink, ACacheThatCannotTakeTheDownloadLeavesItInMemory)
{
    const std::vector<WebStreamFile> files = MakeFiles(50000, 20000);
    // Covers two causes with one expected outcome: an installed cache that refuses the room, and
    // no cache at all.
    for (bool installed : {true, false})
    {
        m_Cache.hasRoom = false;
        SetWebStreamCache(installed ? &m_Cache : nullptr);
        for (bool compressed : {true, false})
        {
            WebStreamLayout layout;
            layout.compressed = compressed;
            TovixWebStream* stream = NewStream(m_URL.c_str(), 2, 0);
            FeedAll(*stream, PackWebStream(files, layout), 4096);
            ASSERT_FALSE(stream->HasError()) << stream->GetError();
            // The stream was given a URL, yet reports none once its data stays in memory.
            EXPECT_EQ("", stream->GetCacheURL());
            FileStream* sink = stream->GetFileStream();
            EXPECT_TRUE(sink->IsMemoryStream());
            ASSERT_EQ(2u, sink->GetFileCount());
            EXPECT_EQ(files[1].bytes, MemoryFileBytes(sink->GetFiles()[1]));
            stream->Release();
        }
    }
    // Runs after every stream is released: neither an entry nor a temporary folder remains from
    // the four downloads.
    EXPECT_FALSE(IsDirectoryCreated(m_Cache.GetEntryFolder(m_URL, 2)));
    EXPECT_TRUE(Listing(m_Cache.TempRoot()).empty());
}

TEST_F(DiskCacheSink, TheTemporaryFolderIsLockedWhileItIsWritten)
{
    // Built directly and fed nothing, so the folder and its lock must exist as soon as the
    // constructor returns.
    UncompressedFileStreamDiskCache sink(m_URL, 0);
    ASSERT_FALSE(sink.GetTempFolder().empty());
    EXPECT_TRUE(IsFileOrDirectoryInUse(sink.GetTempFolder()));
    EXPECT_TRUE(IsFileCreated(AppendPathName(sink.GetTempFolder(), "__lock")));
}

TEST_F(DiskCacheSink, TwoFilesThatMeetInsideOnePieceAreBothWritten)
{
    // Small files: every piece holds the end of one and the start of the next.
    std::vector<WebStreamFile> files;
    // Sizes grow by 37, from 1000 to 1185 bytes, so the file ends drift against the 700-byte
    // pieces instead of falling at a fixed place in them.
    for (int i = 0; i < 6; ++i)
        files.push_back({"CAB-" + std::to_string(i), MakeFileBytes(size_t(1000 + 37 * i), std::uint32_t(i))});
    const Bytes data = BuildWebStreamData(files);
    UncompressedFileStreamDiskCache sink(m_URL, 4);
    // No stream drives this sink, so the test supplies the total before the first Feed and calls
    // Finish itself after the last.
    sink.SetTotalSize(std::uint32_t(data.size()));
    for (size_t at = 0; at < data.size(); at += 700)
        sink.Feed(data.data() + at, std::min<size_t>(700, data.size() - at));
    sink.Finish();
    ASSERT_FALSE(sink.HasError()) << sink.GetError();
    // Reads from the entry folder and not the temporary one, so this also shows that Finish moved
    // the files into place.
    for (const WebStreamFile& file : files)
        EXPECT_EQ(file.bytes, FileBytes(AppendPathName(m_Cache.GetEntryFolder(m_URL, 4), file.name))) << file.name;
}
