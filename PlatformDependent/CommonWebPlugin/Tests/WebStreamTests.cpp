// Web streams fed from memory into memory sinks: decoding against Python's
// LZMA decoder, chunking, back-pressure, levels, the CRC and every error a
// stream reports.

#include "PlatformDependent/CommonWebPlugin/CacheDownloadBuffers.h"
#include "PlatformDependent/CommonWebPlugin/CompressedFileStreamMemory.h"
#include "PlatformDependent/CommonWebPlugin/LZMADecoder.h"
#include "PlatformDependent/CommonWebPlugin/Tests/WebStreamTestSupport.h"
#include "PlatformDependent/CommonWebPlugin/TovixWebStream.h"
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStreamMemory.h"
#include "Runtime/File/File.h"
#include "Runtime/Utilities/Tests/TempFolder.h"
#include "Runtime/Utilities/Verification.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Support/HangGuard.h"
#include "Tests/Support/LogMessageCapture.h"
#include "Tests/Support/PythonScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace
{
// Whole error texts are compared, so these must match the wording of the stream and its sinks to
// the letter.
const char kHeaderError[] = "Invalid Tovix Web File (Can't parse header).";
const char kDirectoryError[] = "Invalid Tovix Web File (Can't read Directory).";
const char kDecompressionError[] = "Invalid Tovix Web File (Decompression Failure).";

bool WriteBytes(const std::string& path, const Bytes& bytes)
{
    return WriteBytesToFile(bytes.data(), int(bytes.size()), path);
}

// An unreadable file and an empty one both come back as no bytes, so callers compare with the size
// they expect.
Bytes ReadBytes(const std::string& path)
{
    std::string text;
    if (!ReadStringFromFile(&text, path))
        return Bytes();
    return Bytes(text.begin(), text.end());
}

// Python's LZMA-alone decoding of the payload, or empty when Python fails.
Bytes DecodeWithPython(const TempFolder& folder, const Bytes& payload)
{
    const std::string in = folder / "payload.lzma";
    const std::string out = folder / "decoded";
    if (!WriteBytes(in, payload))
        return Bytes();
    const std::string script = "import lzma\n"
                               "data = lzma.decompress(open('" + in + "', 'rb').read(), format=lzma.FORMAT_ALONE)\n"
                               "open('" + out + "', 'wb').write(data)\n"
                               "print(len(data))\n";
    // Printing the length is the script's last step, so even zero decoded bytes print "0"; empty
    // output means that the script did not get that far.
    if (RunPythonScript(script).empty())
        return Bytes();
    return ReadBytes(out);
}

// zlib's CRC-32 of the files' bytes in order, as Python computes it.
std::uint32_t PythonCRC(const TempFolder& folder, const std::vector<WebStreamFile>& files)
{
    // Only the files' contents are joined, without directory or padding bytes, since that is what
    // a stream's CRC covers.
    Bytes joined;
    for (const WebStreamFile& file : files)
        joined.insert(joined.end(), file.bytes.begin(), file.bytes.end());
    const std::string path = folder / "joined";
    if (!WriteBytes(path, joined))
        return 0;
    const std::string output =
        RunPythonScript("import zlib\nprint(zlib.crc32(open('" + path + "', 'rb').read()))\n");
    // A failed run gives 0, which a stream takes as "no CRC to check", so callers must rule 0 out
    // before they rely on the result.
    return std::uint32_t(std::stoul(output.empty() ? std::string("0") : output));
}

// Holds one reference to each stream it makes until the test ends, so several streams, each with
// its own thread, may live side by side in one test.
class WebStream : public testing::Test
{
protected:
    void TearDown() override
    {
        for (TovixWebStream* stream : m_Streams)
            stream->Release();
        // The releases above drop the last references, and the destructor unlinks a stream before
        // it returns. A count above 0 points to a stream made outside the fixture and not
        // released.
        EXPECT_EQ(0, TovixWebStream::GetLiveStreamCount());
    }

    TovixWebStream& Stream(std::uint32_t crc = 0)
    {
        m_Streams.push_back(NewStream(nullptr, 0, crc));
        return *m_Streams.back();
    }

    // Returns after the decompression thread has ended, so the checks that follow see a settled
    // stream and need no polling.
    TovixWebStream& Decode(const Bytes& container, size_t chunk = 4096, std::uint32_t crc = 0)
    {
        TovixWebStream& stream = Stream(crc);
        FeedAll(stream, container, chunk);
        return stream;
    }

    // Pointers, so references handed out by Stream stay valid when the vector grows.
    std::vector<TovixWebStream*> m_Streams;
};
} // namespace

TEST_F(WebStream, FiveMegabytesDecodeAsPythonDecodesThemInAnyChunkSize)
{
    TempFolder folder;
    const std::vector<WebStreamFile> files = MakeFiles(3 * 1024 * 1024 + 17, 2 * 1024 * 1024 - 5);
    WebStreamLayout layout;
    layout.preset = 1;
    const Bytes container = PackWebStream(files, layout);
    ASSERT_FALSE(container.empty());
    const Bytes decoded = DecodeWithPython(folder, PayloadOf(container));
    ASSERT_EQ(BuildWebStreamData(files).size(), decoded.size()) << "python3's lzma decodes the payload";

    // The chunk size must not show in the result. Single bytes use the path that takes the last
    // partial buffer back from the queue and tops it up.
    for (size_t chunk : {size_t(1), size_t(4096), size_t(1024 * 1024)})
    {
        TovixWebStream& stream = Decode(container, chunk);
        ASSERT_FALSE(stream.HasError()) << chunk << ": " << stream.GetError();
        EXPECT_TRUE(stream.IsDecompressionComplete());
        EXPECT_TRUE(stream.IsReady());
        EXPECT_TRUE(stream.IsFinished());
        EXPECT_EQ(1.0f, stream.GetProgressUntilLoadable());
        FileStream* sink = stream.GetFileStream();
        ASSERT_NE(nullptr, sink);
        EXPECT_EQ(FileStream::kCompressedMemory, sink->GetType());
        EXPECT_EQ(decoded.size(), sink->GetProcessedBytes());
        const std::vector<FileStream::Data> stored = sink->GetFiles();
        ASSERT_EQ(files.size(), stored.size()) << chunk;
        for (size_t i = 0; i < files.size(); ++i)
        {
            EXPECT_EQ(files[i].name, stored[i].name);
            // Stored offsets count from the start of the decoded data, directory included, so the
            // same range of Python's output must hold the file.
            const Bytes bytes = MemoryFileBytes(stored[i]);
            EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), decoded.begin() + stored[i].start,
                                   decoded.begin() + stored[i].end))
                << chunk << " " << files[i].name;
            EXPECT_EQ(files[i].bytes, bytes);
        }
        // The thread gives each buffer back after decoding it, so a finished stream holds none.
        EXPECT_EQ(0, stream.GetHeldBufferCount());
    }
    EXPECT_LE(CacheDownloadBuffers::GetFreeBufferCount(), int(CacheDownloadBuffers::kMaxFreeBuffers));
}

TEST_F(WebStream, StoredBytesWaitForAFullBufferWhileTheDownloadRuns)
{
    WebStreamLayout layout;
    layout.compressed = false;
    const Bytes container = PackWebStream(MakeFiles(150000, 60000), layout);
    TovixWebStream& stream = Stream();
    const size_t buffer = CacheDownloadBuffers::kBufferSize;
    // Stops one byte short of a full buffer: until the download is marked finished, the thread
    // leaves a partial buffer in the queue.
    for (size_t i = 0; i + 1 < buffer; ++i)
        stream.FeedDownloadData(&container[i], 1, false);
    // Several passes of the decompression thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(nullptr, stream.GetFileStream()) << "nothing decompressed from a partial buffer";
    EXPECT_EQ(0u, stream.GetPayloadBytesFed());

    // This byte fills the buffer and wakes the thread, which then decodes the buffer in one go.
    // The header's bytes do not count as payload.
    stream.FeedDownloadData(&container[buffer - 1], 1, false);
    for (HangGuard guard; stream.GetPayloadBytesFed() == 0;)
        ASSERT_FALSE(guard.Expired());
    EXPECT_EQ(buffer - HeaderSizeOf(container), stream.GetPayloadBytesFed());

    stream.FeedDownloadData(&container[buffer], container.size() - buffer, true);
    stream.WaitForThreadDecompression();
    EXPECT_FALSE(stream.HasError()) << stream.GetError();
    EXPECT_EQ(FileStream::kUncompressedMemory, stream.GetFileStream()->GetType());
    EXPECT_EQ(2u, stream.GetFileStream()->GetFileCount());
}

TEST_F(WebStream, TheCRCCoversEveryFileInDirectoryOrder)
{
    TempFolder folder;
    const std::vector<WebStreamFile> files = MakeFiles(70000, 45000);
    const std::uint32_t crc = PythonCRC(folder, files);
    // 0 would switch the check off, and it is also what a failed Python run gives.
    ASSERT_NE(0u, crc);
    std::vector<WebStreamFile> flipped = files;
    // One flipped bit in the second file shows that the CRC goes on past the first.
    flipped[1].bytes[1234] ^= 0x10;
    const std::uint32_t flippedCRC = PythonCRC(folder, flipped);

    for (bool compressed : {false, true})
    {
        WebStreamLayout layout;
        layout.compressed = compressed;
        TovixWebStream& good = Decode(PackWebStream(files, layout), 4096, crc);
        EXPECT_FALSE(good.HasError()) << good.GetError();
        EXPECT_TRUE(good.IsFinished());

        TovixWebStream& bad = Decode(PackWebStream(flipped, layout), 4096, crc);
        ASSERT_TRUE(bad.HasError()) << compressed;
        EXPECT_EQ(Format("CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle", crc,
                         flippedCRC),
                  bad.GetError());
        // An error finishes a stream without making it ready, so code that waits for IsFinished
        // must still look for an error.
        EXPECT_TRUE(bad.IsFinished());
        EXPECT_FALSE(bad.IsReady());
    }
}

TEST_F(WebStream, BrokenContainersFailWithTheirMessage)
{
    const std::vector<WebStreamFile> files = MakeFiles(5000, 3000);
    WebStreamLayout compressedLayout;
    WebStreamLayout storedLayout;
    storedLayout.compressed = false;
    const Bytes compressed = PackWebStream(files, compressedLayout);
    const Bytes stored = PackWebStream(files, storedLayout);
    const size_t header = HeaderSizeOf(compressed);
    const size_t storedHeader = HeaderSizeOf(stored);
    const Bytes data = BuildWebStreamData(files);

    // An LZMA-alone payload opens with 13 bytes: one of properties, four of dictionary size and
    // eight of uncompressed size, both sizes little-endian. The uncompressed size therefore starts
    // at byte 5.
    auto withSize = [&](std::uint64_t size) {
        Bytes bytes = compressed;
        for (int i = 0; i < 8; ++i)
            bytes[header + 5 + size_t(i)] = std::uint8_t(size >> (8 * i));
        return bytes;
    };
    // Packs hand-made data, so the directory can be wrong while the container's header stays
    // valid.
    auto storedData = [&](Bytes customData) {
        return PackWebStreamPayload(customData, std::uint32_t(customData.size()), 4, storedLayout);
    };
    Bytes pastTheEnd = data;
    // After 4 leading bytes the directory holds, for each file, its name, a terminating byte, a
    // 4-byte offset and a 4-byte size. "CAB-first" has 9 characters, so its size is at 4 + 9 + 1 +
    // 4 = 18. It becomes 5000 + 999999 = 1004999, far beyond the data.
    PatchBigEndian32(pastTheEnd, 4 + files[0].name.size() + 1 + 4, std::uint32_t(files[0].bytes.size() + 999999));
    Bytes overlapping = data;
    // Skips the first entry and the second name: 4 + 9 + 1 + 8 + 15 + 1 = 38. The new offset, 10
    // bytes after the directory, falls inside the first file's 5000 bytes.
    const size_t secondOffsetAt = 4 + files[0].name.size() + 1 + 8 + files[1].name.size() + 1;
    PatchBigEndian32(overlapping, secondOffsetAt, WebStreamDirectorySize(files) + 10);
    Bytes belowHeader = stored;
    // The complete size sits in the 4 bytes that begin 8 before the header's end. One less than
    // the header size would leave a payload of -1 bytes.
    PatchBigEndian32(belowHeader, storedHeader - 8, std::uint32_t(storedHeader - 1));
    Bytes longer = stored;
    longer.insert(longer.end(), 100, 0);
    Bytes badProperties = compressed;
    // A properties byte is valid only below 225 (9 * 5 * 5), so 0xFF cannot be decoded.
    badProperties[header] = 0xFF;

    struct Case
    {
        const char* what;
        Bytes container;
        std::string error;
    };
    // The message tells which check caught the container. 0x80000001 is 2147483649, one byte more
    // than 2 GiB.
    std::vector<Case> cases = {
        {"twelve payload bytes", Bytes(compressed.begin(), compressed.begin() + std::ptrdiff_t(header + 12)),
         "Invalid Tovix Web File (LZMA header to short, got 12, needed 13)."},
        {"the unknown-size marker", withSize(~std::uint64_t(0)), kDecompressionError},
        {"a size above 2 GiB", withSize(0x80000001u), kDecompressionError},
        {"bad properties", badProperties,
         Format("Invalid Tovix Web File (Couldn't Decode LZMA Header, Error 4, props: ff%02x%02x%02x%02x)",
                compressed[header + 1], compressed[header + 2], compressed[header + 3], compressed[header + 4])},
        {"a cut compressed payload", Bytes(compressed.begin(), compressed.end() - 100), "Bad file length."},
        {"a cut stored payload", Bytes(stored.begin(), stored.end() - 100), "Bad file length."},
        {"stored bytes past the complete size", longer, "Bad file length."},
        {"a complete size below the header size", belowHeader, kHeaderError},
        {"not a container", Bytes(200, 'x'), kHeaderError},
        {"no bytes at all", Bytes(), kHeaderError},
        {"a file past the data", storedData(pastTheEnd), kDirectoryError},
        {"overlapping files", storedData(overlapping), kDirectoryError},
    };
    // Names that leave the folder or name no file are refused. In "a/../../outside" the first ".."
    // only undoes "a"; the second goes above the folder, so a check of the first step alone would
    // miss it.
    for (const char* name : {"../outside", "/etc/absolute", "a/../../outside", ".", ""})
    {
        std::vector<WebStreamFile> named = files;
        named[1].name = name;
        cases.push_back({name, PackWebStream(named, storedLayout), kDirectoryError});
    }
    {
        // Version 1 stores no complete size: a stored payload has no size.
        WebStreamLayout v1 = storedLayout;
        v1.streamVersion = 1;
        cases.push_back({"a stored version-1 container", PackWebStream(files, v1), kHeaderError});
    }

    for (const Case& c : cases)
    {
        LogMessageCapture log;
        TovixWebStream& stream = Decode(c.container);
        ASSERT_TRUE(stream.HasError()) << c.what;
        EXPECT_EQ(c.error, stream.GetError()) << c.what;
        EXPECT_TRUE(stream.IsFinished()) << c.what;
        EXPECT_FALSE(stream.IsReady()) << c.what;
        // Compared as strings, because two character pointers would compare their addresses.
        if (std::string(c.what) == "stored bytes past the complete size")
        {
            EXPECT_TRUE(log.Contains("Processing more than expected", kLogTypeError));
        }
    }
}

TEST_F(WebStream, NamesAreFlattenedInsideTheirFolder)
{
    std::vector<WebStreamFile> files = MakeFiles(100, 100);
    // "." steps vanish and "x/.." cancels out, so both files end up directly in "sub".
    files[0].name = "./sub/./CAB-one";
    files[1].name = "sub/x/../CAB-two";
    WebStreamLayout layout;
    layout.compressed = false;
    TovixWebStream& stream = Decode(PackWebStream(files, layout));
    ASSERT_FALSE(stream.HasError()) << stream.GetError();
    // The extra parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ((std::vector<std::string>{"sub/CAB-one", "sub/CAB-two"}), stream.GetFileStream()->GetFileNames());
}

TEST(WebStreamSink, FilesBecomeVisibleAsTheyComplete)
{
    const std::vector<WebStreamFile> files = MakeFiles(3000, 2000);
    const Bytes data = BuildWebStreamData(files);
    UncompressedFileStream sink;
    // The sink is used without a stream or a thread, so its state can be checked between feeds.
    sink.SetTotalSize(std::uint32_t(data.size()));

    // Ten bytes end inside the first file's name, which takes up bytes 4 to 12 of the data.
    sink.Feed(data.data(), 10);
    EXPECT_FALSE(sink.LoadFiles(true)) << "the directory is not complete";
    EXPECT_FALSE(sink.HasError());

    // The writer starts files at multiples of 4.
    const size_t firstEnd = ((WebStreamDirectorySize(files) + 3) & ~size_t(3)) + files[0].bytes.size();
    // Adding 3 and clearing the two low bits rounds up: a directory of 46 bytes would put the
    // first file at 48. This feed stops exactly at that file's end.
    sink.Feed(data.data() + 10, firstEnd - 10);
    EXPECT_TRUE(sink.LoadFiles(true));
    EXPECT_EQ((std::vector<std::string>{"CAB-first"}), sink.GetFileNames()) << "the second file is not in yet";

    sink.Feed(data.data() + firstEnd, data.size() - firstEnd);
    sink.Finish();
    EXPECT_FALSE(sink.HasError());
    EXPECT_EQ(2u, sink.GetFileCount());

    UncompressedFileStream cut;
    cut.SetTotalSize(std::uint32_t(data.size()));
    cut.Feed(data.data(), 10);
    // With true, an incomplete directory only means "not yet"; with false it is an error.
    EXPECT_FALSE(cut.LoadFiles(false));
    EXPECT_EQ(kDirectoryError, cut.GetError());

    // Data without files is valid: the directory is all there is, and Finish must accept it.
    const Bytes none = BuildWebStreamData({});
    UncompressedFileStream empty;
    empty.SetTotalSize(std::uint32_t(none.size()));
    empty.Feed(none.data(), none.size());
    empty.Finish();
    EXPECT_FALSE(empty.HasError());
    EXPECT_EQ(0u, empty.GetFileCount());
}

TEST_F(WebStream, LeadingLevelsMakeTheStreamReadyWhileTheRestArrives)
{
    std::vector<WebStreamFile> files = {{"BuildPlayer-one", MakeFileBytes(60000, 3)},
                                        {"BuildPlayer-two", MakeFileBytes(300000, 4)},
                                        {"BuildPlayer-three", MakeFileBytes(300000, 5)}};
    const std::uint32_t directory = WebStreamDirectorySize(files);
    WebStreamLayout layout;
    layout.compressed = false;
    // Level ends count uncompressed bytes from the start of the data, so the directory comes on
    // top of the files' sizes.
    layout.levelEnds = {directory + 60000, directory + 360000, directory + 660000};
    layout.levelsToDownload = 1;
    const Bytes container = PackWebStream(files, layout);

    std::uint32_t crc = CRCBegin();
    for (const WebStreamFile& file : files)
        crc = CRCFeed(crc, file.bytes.data(), file.bytes.size());
    // 0 runs without a CRC check, the other value with one; before the data is complete, only
    // IsFinished may differ between the two.
    for (std::uint32_t expected : {0u, CRCDone(crc)})
    {
        TovixWebStream& stream = Stream(expected);
        const size_t early = 400000;
        // 400000 bytes take in the first level and stop short of the third, which ends beyond
        // 660000. The last piece is 400000 - 97 * 4096 = 2688 bytes.
        for (size_t at = 0; at < early; at += 4096)
            stream.FeedDownloadData(&container[at], std::min<size_t>(4096, early - at), false);
        // Readiness is set by an update, not by the decompression thread, so the loop has to run
        // updates itself.
        for (HangGuard guard; !stream.IsReady();)
        {
            ASSERT_FALSE(guard.Expired());
            TovixWebStream::UpdateAllTovixWebStreams();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_FALSE(stream.IsDecompressionComplete());
        // One or two levels may be in, depending on how far the thread has got.
        EXPECT_GE(stream.GetLevelsLoaded(), 1);
        EXPECT_LT(stream.GetLevelsLoaded(), 3);
        EXPECT_EQ(1.0f, stream.GetProgressUntilLoadable());
        // A stream with a CRC is finished only once the data is checked.
        EXPECT_EQ(expected == 0, stream.IsFinished());

        stream.FeedDownloadData(&container[early], container.size() - early, true);
        stream.WaitForThreadDecompression();
        // WaitForThreadDecompression ends with an update of its own, so the remaining levels are
        // counted without another frame.
        EXPECT_EQ(3, stream.GetLevelsLoaded()) << stream.GetError();
        EXPECT_TRUE(stream.IsFinished());
    }
}

TEST_F(WebStream, ProgressCountsPayloadBytesAgainstTheLevelsCompressedEnd)
{
    WebStreamLayout layout;
    layout.compressed = false;
    const Bytes container = PackWebStream(MakeFiles(400000, 100000), layout);
    TovixWebStream& stream = Stream();
    EXPECT_EQ(0.0f, stream.GetProgressUntilLoadable()) << "before the header";
    // Exactly two full buffers, so the thread takes both although the download is still running.
    stream.FeedDownloadData(container.data(), 2 * CacheDownloadBuffers::kBufferSize, false);
    for (HangGuard guard; stream.GetPayloadBytesFed() == 0;)
        ASSERT_FALSE(guard.Expired());
    // The header is left out above and below the line, since progress compares payload bytes with
    // payload bytes.
    const float expected = float(2 * CacheDownloadBuffers::kBufferSize - HeaderSizeOf(container)) /
                           float(container.size() - HeaderSizeOf(container));
    // Bytes are counted buffer by buffer, so the first count above 0 may cover only one of the
    // two.
    for (HangGuard guard; stream.GetProgressUntilLoadable() < expected;)
        ASSERT_FALSE(guard.Expired());
    EXPECT_FLOAT_EQ(expected, stream.GetProgressUntilLoadable());
}

TEST_F(WebStream, AFeederNeverHoldsMoreThanNineBuffersAndGivesUpOnAFailedStream)
{
    WebStreamLayout layout;
    layout.compressed = false;
    const Bytes container = PackWebStream(MakeFiles(2500000, 500000), layout);
    TovixWebStream& stream = Stream();
    std::atomic<bool> done(false);
    std::atomic<int> most(0);
    std::thread watcher([&] {
        while (!done.load())
            most.store(std::max(most.load(), stream.GetHeldBufferCount()));
    });
    FeedAll(stream, container, 65536);
    // Has to come before the join, or the watcher would never leave its loop.
    done.store(true);
    watcher.join();
    EXPECT_FALSE(stream.HasError()) << stream.GetError();
    // How many buffers the stream held at once depends on scheduling: only
    // the ceiling is a fact.
    EXPECT_LE(most.load(), int(CacheDownloadBuffers::kMaxBuffersPerStream));

    // A stream that fails on its first buffer never takes the rest: the
    // feeder stops waiting instead of hanging.
    Bytes junk(3 * 1024 * 1024, 'j');
    TovixWebStream& failed = Stream();
    failed.FeedDownloadData(junk.data(), junk.size(), true);
    failed.WaitForThreadDecompression();
    EXPECT_EQ(kHeaderError, failed.GetError());
}

TEST_F(WebStream, ReleasingWhileDecompressingStopsTheThread)
{
    WebStreamLayout layout;
    layout.preset = 1;
    const Bytes container = PackWebStream(MakeFiles(2000000, 10), layout);
    // Made outside the fixture, because the test drops the only reference itself and TearDown
    // would release the stream a second time.
    TovixWebStream* stream = NewStream();
    stream->FeedDownloadData(container.data(), container.size() / 2, false);
    EXPECT_EQ(1, TovixWebStream::GetLiveStreamCount());
    // The destructor runs here and must stop a thread that still waits for data, as the download
    // was never marked finished.
    stream->Release();
    EXPECT_EQ(0, TovixWebStream::GetLiveStreamCount());
}

TEST_F(WebStream, TheEightMegabyteDictionaryIsSharedAndAHostileOneIsCut)
{
    const std::vector<WebStreamFile> files = MakeFiles(20000, 7000);
    WebStreamLayout layout; // preset 6: an 8 MiB dictionary
    const Bytes container = PackWebStream(files, layout);
    const size_t header = HeaderSizeOf(container);
    // Little-endian: 00 00 80 00 reads as 0x00800000, which is 8388608.
    ASSERT_EQ((Bytes{0x00, 0x00, 0x80, 0x00}), Bytes(container.begin() + std::ptrdiff_t(header + 1),
                                                     container.begin() + std::ptrdiff_t(header + 5)))
        << "8 MiB";

    TovixWebStream& stream = Decode(container);
    EXPECT_FALSE(stream.HasError()) << stream.GetError();
    EXPECT_TRUE(IsLZMASharedBufferAllocated());
    EXPECT_FALSE(IsLZMASharedBufferInUse()) << "freed with the finished decoder";

    // Four gigabytes of dictionary for 27 kB of data: cut, decoded the same.
    Bytes hostile = container;
    // Bytes 1 to 4 of the payload are the dictionary size, and all ones make 4294967295. Matches
    // cannot reach back further than the data already decoded, so a dictionary cut to the data's
    // size gives the same bytes.
    for (int i = 1; i <= 4; ++i)
        hostile[header + size_t(i)] = 0xFF;
    TovixWebStream& cut = Decode(hostile);
    ASSERT_FALSE(cut.HasError()) << cut.GetError();
    EXPECT_EQ(files[1].bytes, MemoryFileBytes(cut.GetFileStream()->GetFiles()[1]));
}
