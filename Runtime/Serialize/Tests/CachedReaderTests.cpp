// Block cache, cached reader and writer, resource images.

#include "Runtime/File/ApplicationFolders.h"
#include "Runtime/File/File.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
// A temporary file of `size` bytes whose byte i is i * 7 mod 251.
class TempFile
{
public:
    // The pattern repeats after 251 bytes, which does not divide the block sizes used here, so
    // data from a wrong block shows up: byte 0 is 0, but byte 256 is 1792 mod 251 = 35.
    explicit TempFile(size_t size, const char* suffix = "")
    {
        m_Path = GetUniqueTempPath("serialize_test") + suffix;
        m_Bytes.resize(size);
        for (size_t i = 0; i < size; ++i)
            m_Bytes[i] = static_cast<std::uint8_t>(i * 7 % 251);
        EXPECT_TRUE(WriteBytesToFile(m_Bytes.data(), static_cast<int>(size), m_Path));
    }
    // The file lives as long as this object, so the tests declare it before the cacher or image
    // that opens it; locals are destroyed in reverse order.
    ~TempFile() { unlink(m_Path.c_str()); }
    const std::string& Path() const { return m_Path; }
    const Bytes& Contents() const { return m_Bytes; }

private:
    std::string m_Path;
    Bytes m_Bytes;
};

// Counts how the cached reader reaches the file.
class CountingFileCacher : public FileCacherRead
{
public:
    using FileCacherRead::FileCacherRead;
    // Notes the request, then lets the base class do the real read, so counting does not change
    // what the reader gets.
    void DirectRead(void* data, size_t position, size_t size) override
    {
        directReads.push_back({position, size});
        FileCacherRead::DirectRead(data, position, size);
    }
    void LockCacheBlock(int block, std::uint8_t** start, std::uint8_t** end) override
    {
        lockedBlocks.push_back(block);
        FileCacherRead::LockCacheBlock(block, start, end);
    }
    std::vector<std::pair<size_t, size_t>> directReads;
    std::vector<int> lockedBlocks;
};
} // namespace

TEST(CachedReader, LargeReadGoesThroughCacheThenFileThenCache)
{
    TempFile file(4 * kFileCacheBlockSize);
    CountingFileCacher cacher(file.Path(), kFileCacheBlockSize, 4);
    // The read starts 100 bytes before the end of block 0 and ends inside block 2, so it meets a
    // partial block, a whole one and another partial one.
    const size_t start = kFileCacheBlockSize - 100;
    CachedReader reader;
    reader.InitRead(cacher, 0, file.Contents().size());
    reader.SetPosition(start);
    Bytes out(10000);
    reader.Read(out.data(), out.size());
    EXPECT_EQ(out, Bytes(file.Contents().begin() + start, file.Contents().begin() + start + 10000));
    // 100 bytes from block 0, block 1 whole from the file, 2732 from block 2.
    ASSERT_EQ(cacher.directReads.size(), 1u);
    // One direct read, starting at block 1 and one block long. The partial blocks at either end do
    // not appear in this list because they went through LockCacheBlock.
    EXPECT_EQ(cacher.directReads[0], (std::pair<size_t, size_t>(kFileCacheBlockSize, kFileCacheBlockSize)));
    EXPECT_EQ(cacher.lockedBlocks.back(), 2);
    EXPECT_EQ(reader.GetPosition(), start + 10000);
    // True only for a block size of 7168. If the constant changes, this fails and tells the
    // maintainer that the numbers above no longer describe the read.
    EXPECT_EQ(10000 - 100 - kFileCacheBlockSize, 2732);
    reader.End();
}

// Bytes that claim to be a file at `path`.
class NamedMemorySource : public MemoryCacheReader
{
public:
    NamedMemorySource(const std::vector<std::uint8_t>& data, std::string path) : MemoryCacheReader(data), m_Path(std::move(path)) {}
    // The reader's damage message names this path, and the path also decides which advice the
    // message gives.
    std::string GetPathName() const override { return m_Path; }

private:
    std::string m_Path;
};

// Removing a damaged file the game shipped with would leave it unstartable:
// only a file of the player's own gets that advice.
TEST(CachedReader, ADamagedFileOfTheGameSaysReinstallAndAnyOtherSaysRemoveIt)
{
    const std::string gameFile = GetApplicationPath() + "/Data/level0";
    const struct
    {
        std::string path;
        std::string said;
    } cases[] = {
        {gameFile, "The game's data file '" + gameFile + "' is damaged ([Position out of bounds! 12 > 10]): reinstall the game"},
        {"/home/someone/.cache/Tovix/bundle",
         "The file '/home/someone/.cache/Tovix/bundle' is corrupted! Remove it and launch tovix again!\n[Position out of bounds! 12 > 10]"},
        // A name that only begins like the game's folder is no file of it.
        {GetApplicationPath() + "-old/level0", "The file '" + GetApplicationPath() +
                                                   "-old/level0' is corrupted! Remove it and launch tovix again!\n[Position out of bounds! 12 > 10]"},
    };
    for (const auto& c : cases)
    {
        // 64 bytes are there, but the reader is given a range of 10. Reading 4 bytes from position
        // 8 ends at 12, so it is the range and not the source that is exceeded, which gives the
        // "12 > 10" in the expected texts.
        Bytes bytes(64, 0xAB);
        NamedMemorySource source(bytes, c.path);
        LogMessageCapture log;
        CachedReader reader;
        reader.InitRead(source, 0, 10);
        reader.SetPosition(8);
        std::uint32_t value = 1;
        reader.Read(value);
        // An assertion, not an expectation, because the next line indexes the first message.
        ASSERT_EQ(log.Count(), 1u) << c.path;
        EXPECT_EQ(log.Messages()[0], c.said);
        reader.End();
    }
}

TEST(CachedReader, ReadPastTheRangeLogsOnceAndReadsZeros)
{
    // Nonzero filling, and value starts at 1, so a zero result can come only from the reader
    // clearing it. Bytes 8 and 9 are inside the range, yet the whole value reads as zero: a partly
    // valid read delivers nothing.
    Bytes bytes(64, 0xAB);
    MemoryCacheReader source(bytes);
    LogMessageCapture log;
    CachedReader reader;
    reader.InitRead(source, 0, 10);
    reader.SetPosition(8);
    std::uint32_t value = 1;
    reader.Read(value);
    EXPECT_EQ(value, 0u);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0], "The file 'MemoryStream' is corrupted! Remove it and launch tovix again!\n[Position out of bounds! 12 > 10]");
    // Every further read of the object delivers zeros without new messages.
    reader.SetPosition(0);
    // Position 0 is back inside the range and holds 0xAB, so a zero there shows that the failed
    // state outlasts SetPosition.
    std::uint8_t later[20];
    reader.Read(later, sizeof(later));
    EXPECT_EQ(later[0], 0);
    EXPECT_EQ(log.Count(), 1u);
    reader.End();
}

TEST(CachedReader, LaterBlocksAreClippedToTheRangeToo)
{
    // Reads past the object never return the neighbour's bytes, also when
    // the range ends in a block locked after the first.
    Bytes bytes(1000, 0xCD);
    MemoryCacheReader source(bytes);
    LogMessageCapture log;
    CachedReader reader;
    // The read covers 598 to 602, two bytes past the range, while the source itself goes on to
    // 1000. Without clipping it would succeed and return 0xCD bytes.
    reader.InitRead(source, 0, 600);
    reader.SetPosition(598);
    std::uint32_t value = 1;
    reader.Read(value);
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(reader.IsOutOfBounds());
    reader.End();
}

TEST(FileCacherRead, KeepsAtMostTheMaximumOfUnlockedBlocks)
{
    TempFile file(5 * 256);
    // Blocks of 256 bytes, with at most two kept once nobody holds them. Three different blocks
    // are then needed to force one out.
    FileCacherRead cacher(file.Path(), 256, 2);
    std::uint8_t* start;
    std::uint8_t* end;
    for (int block = 0; block < 3; ++block)
    {
        cacher.LockCacheBlock(block, &start, &end);
        // The pointers are used between lock and unlock, since an unlocked block may be dropped to
        // make room.
        EXPECT_EQ(start[0], file.Contents()[block * 256]);
        cacher.UnlockCacheBlock(block);
        EXPECT_LE(cacher.GetCachedBlockCount(), 2u);
    }
    // All locked: a third block is added, and dropped again once released.
    cacher.LockCacheBlock(0, &start, &end);
    cacher.LockCacheBlock(1, &start, &end);
    cacher.LockCacheBlock(2, &start, &end);
    // The maximum does not bind locked blocks: their memory is in use, so the cache grows past its
    // limit and does not fail the lock.
    EXPECT_EQ(cacher.GetCachedBlockCount(), 3u);
    // Blocks 0 and 1 are still locked, so the released block 2 is the one that can go, which
    // brings the count back to 2.
    cacher.UnlockCacheBlock(2);
    EXPECT_EQ(cacher.GetCachedBlockCount(), 2u);
    cacher.UnlockCacheBlock(0);
    cacher.UnlockCacheBlock(1);
    // The last block is short; blocks past the end are empty.
    cacher.LockCacheBlock(4, &start, &end);
    EXPECT_EQ(end - start, 256);
    cacher.UnlockCacheBlock(4);
    // Block 9 would start at 2304, beyond the 1280 bytes of the file. The lock still succeeds with
    // an empty range and is paired with an unlock like any other.
    cacher.LockCacheBlock(9, &start, &end);
    EXPECT_EQ(end, start);
    cacher.UnlockCacheBlock(9);
}

TEST(FileCacherRead, MissingFileIsReported)
{
    LogMessageCapture log;
    FileCacherRead cacher("/nonexistent/serialize/file", kFileCacheBlockSize, 2);
    // A failed open does not throw: the cacher exists, reports itself closed and has length 0.
    EXPECT_FALSE(cacher.IsOpen());
    EXPECT_TRUE(log.Contains("Could not open file /nonexistent/serialize/file for read"));
    EXPECT_EQ(cacher.GetFileLength(), 0u);
}

TEST(CachedWriter, BlockBoundariesAndAlignment)
{
    Bytes bytes;
    MemoryCacheWriter sink(bytes);
    CachedWriter writer;
    writer.InitWrite(sink);
    // Exactly the space left in the block moves the writer to the next one.
    Bytes fill(MemoryCacheWriter::kCacheSize - 1, 1);
    // Leaves exactly one free byte in the first block, so the next one-byte write fills it to the
    // brim and the one after that must land in a new block.
    writer.Write(fill.data(), fill.size());
    const std::uint8_t one = 2;
    writer.Write(one);
    EXPECT_EQ(writer.GetPosition(), static_cast<size_t>(MemoryCacheWriter::kCacheSize));
    writer.Write(one);
    // The position is one past the block size, a multiple of 4, so three zero bytes are added to
    // reach the next multiple.
    writer.Align4Write();
    EXPECT_EQ(writer.GetPosition(), MemoryCacheWriter::kCacheSize + 4u);
    // Finishes the writing before the sink's bytes are checked. The size must be the position
    // reached, not a whole number of blocks.
    EXPECT_TRUE(writer.CompleteWriting());
    ASSERT_EQ(bytes.size(), MemoryCacheWriter::kCacheSize + 4u);
    // The first 02 is the last byte of block one; the second 02 and its three padding zeros are
    // block two.
    EXPECT_EQ(ToHex(Bytes(bytes.end() - 5, bytes.end())), "02 02 00 00 00");
}

TEST(MemoryCacherReadBlocks, ServesBlocksAndZeroFillsPastTheEnd)
{
    std::uint8_t a[4] = {1, 2, 3, 4};
    std::uint8_t b[4] = {5, 6, 0, 0};
    std::uint8_t* blocks[] = {a, b};
    // Two blocks of 4 bytes, of which 6 bytes in total count as data.
    MemoryCacherReadBlocks source(blocks, 6, 4);
    std::uint8_t out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    // Positions 2 and 3 come from the first block, 4 and 5 from the second, and 6 and 7 lie past
    // the end and become zero. The last two bytes of out were not asked for and keep their 9.
    source.DirectRead(out, 2, 6);
    EXPECT_EQ(ToHex(Bytes(out, out + 8)), "03 04 05 06 00 00 09 09");
    EXPECT_EQ(source.GetPathName(), "none");
}

TEST(ResourceImage, ArraysComeFromTheImageWithinItsBounds)
{
    TempFile imageFile(64, ".resS");
    ResourceImage image(imageFile.Path(), false);
    ASSERT_TRUE(image.IsValid());
    ResourceImageGroup group;
    // The group holds the image's address, so the image must outlive the readers that use it.
    group.resourceImages[kResourceImageDefault] = &image;

    struct Case
    {
        const char* hex;
        size_t expected;
        bool error;
    };
    // Each record is a 32-bit size and then a 32-bit offset, low byte first. 0x3c is 60, and 60 +
    // 8 = 68 passes the 64-byte image. In the last case a sum kept in 32 bits would wrap from
    // 0xffffffff + 4 to 3 and look as if it were inside.
    const Case cases[] = {
        {"08 00 00 00 04 00 00 00", 8, false},
        {"08 00 00 00 3c 00 00 00", 0, true}, // runs past the image
        {"ff ff ff ff 00 00 00 00", 0, true}, // hostile size
        {"04 00 00 00 ff ff ff ff", 0, true}, // hostile offset
    };
    for (const Case& c : cases)
    {
        const Bytes bytes = HexBytes(c.hex);
        MemoryCacheReader source(bytes);
        StreamedBinaryRead<false> reader;
        CachedReader& cache = reader.Init(0);
        cache.InitRead(source, 0, bytes.size());
        // The images are handed over and one is made active before the transfer. It is the active
        // image that makes the reader take the stream's words as size and offset, not as a count
        // with inline elements.
        cache.InitResourceImages(group);
        cache.SetActiveResourceImage(kResourceImageDefault);
        LogMessageCapture log;
        std::vector<std::uint8_t> values;
        reader.Transfer(values, "values");
        EXPECT_EQ(values.size(), c.expected) << c.hex;
        EXPECT_EQ(log.Count() != 0, c.error) << c.hex;
        if (!c.error)
        {
            // Size 8 at offset 4 selects bytes 4 to 12 of the image file.
            EXPECT_EQ(values, Bytes(imageFile.Contents().begin() + 4, imageFile.Contents().begin() + 12));
        }
        // The transfer uses up the active image, after an error as well, so a later array is not
        // read from the image by accident.
        EXPECT_EQ(cache.GetActiveResourceImage(), nullptr);
        cache.End();
    }
}

TEST(ResourceImage, MissingImageIsNotUsed)
{
    LogMessageCapture log;
    ResourceImage image("/nonexistent/image.res", false);
    EXPECT_FALSE(image.IsValid());
    EXPECT_TRUE(log.Contains("Resource image couldn't be loaded completely"));
    // An image that failed to load answers with null, so callers can ask without checking IsValid
    // first.
    EXPECT_EQ(image.Fetch(0, 1), nullptr);

    // A streamed image keeps its path; the reader hands it out with the range.
    ResourceImage streamed("Data/level.resS", true);
    ResourceImageGroup group;
    group.resourceImages[kStreamingResourceImage] = &streamed;
    // Size 0x10 = 16 and offset 0x20 = 32, low byte first.
    const Bytes bytes = HexBytes("10 00 00 00 20 00 00 00");
    MemoryCacheReader source(bytes);
    StreamedBinaryRead<false> reader;
    CachedReader& cache = reader.Init(0);
    cache.InitRead(source, 0, bytes.size());
    cache.InitResourceImages(group);
    StreamingInfo info;
    // With no active image the call fails and consumes nothing: the second call still finds the
    // size at the start of the stream.
    EXPECT_FALSE(reader.ReadStreamingInfo(&info));
    cache.SetActiveResourceImage(kStreamingResourceImage);
    EXPECT_TRUE(reader.ReadStreamingInfo(&info));
    EXPECT_EQ(info.size, 16u);
    EXPECT_EQ(info.offset, 32u);
    EXPECT_EQ(info.path, "Data/level.resS");
    cache.End();
}
