// Containers cut short or damaged at random, through every parser: the
// header, the directory, the LZMA path and the stored path. Each ends in a
// reported error or a success, never a crash, a hang or a huge allocation
// (the sanitizer build runs these too).

#include "PlatformDependent/CommonWebPlugin/CompressedFileStreamMemory.h"
#include "PlatformDependent/CommonWebPlugin/Tests/WebStreamTestSupport.h"
#include "PlatformDependent/CommonWebPlugin/TovixWebStreamHeader.h"
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStreamMemory.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
// Hands the payload to a sink in uneven pieces, then finishes it as the
// stream would; true when the sink ended without an error.
template<class Sink>
bool Drain(Sink& sink, const Bytes& payload, std::mt19937& random)
{
    size_t at = 0;
    while (at < payload.size() && !sink.HasError())
    {
        const size_t piece = std::min<size_t>(payload.size() - at, 1 + random() % 70000);
        sink.Feed(payload.data() + at, piece);
        at += piece;
        sink.LoadFiles(true);
    }
    if (!sink.HasError() && sink.GetProcessedBytes() == sink.GetTotalSize())
        sink.Finish();
    for (const FileStream::Data& file : sink.GetFiles())
    {
        EXPECT_LE(file.start, file.end);
        EXPECT_LE(file.end, sink.GetTotalSize());
        EXPECT_FALSE(file.name.empty());
        EXPECT_NE('/', file.name[0]);
    }
    return !sink.HasError();
}

void Damage(Bytes& bytes, std::mt19937& random)
{
    const int changes = 1 + int(random() % 8);
    for (int i = 0; i < changes && !bytes.empty(); ++i)
    {
        switch (random() % 3)
        {
            case 0: bytes[random() % bytes.size()] ^= std::uint8_t(1 + random() % 255); break;
            case 1: bytes[random() % bytes.size()] = 0xFF; break;
            default: bytes.resize(random() % bytes.size()); break;
        }
    }
}
} // namespace

TEST(HostileContainer, HeadersCutAndDamaged)
{
    WebStreamLayout layout;
    layout.levelEnds = {100, 200, 300};
    const Bytes container = PackWebStream(MakeFiles(200, 150), layout);
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round)
    {
        Bytes bytes(container.begin(), container.begin() + std::ptrdiff_t(HeaderSizeOf(container)));
        Damage(bytes, random);
        TovixWebStreamHeader header;
        const int result = ParseStreamHeader(header, bytes.data(), bytes.data() + bytes.size());
        ASSERT_GE(result, 0);
        ASSERT_LE(result, 2);
        if (result == kParseHeaderComplete)
        {
            EXPECT_LE(header.headerSize, bytes.size());
            EXPECT_LE(header.levelsToDownload, header.levels.size());
            EXPECT_LE(header.levels.size() * 8, bytes.size());
        }
    }
}

TEST(HostileContainer, DirectoriesAndLZMAPayloadsCutAndDamaged)
{
    const std::vector<WebStreamFile> files = {
        {"CAB-a", MakeFileBytes(90000, 1)}, {"CAB-b", MakeFileBytes(300, 2)}, {"CAB-c", MakeFileBytes(150000, 3)}};
    const Bytes data = BuildWebStreamData(files);
    const Bytes lzma = CompressLZMAAlone(data, 1);
    std::mt19937 random(11);
    LogMessageCapture log;
    int stored = 0, compressed = 0;
    for (int round = 0; round < 300; ++round)
    {
        Bytes damagedData = data;
        // Mostly the directory: that is where the structure is.
        Bytes head(damagedData.begin(), damagedData.begin() + 80);
        Damage(head, random);
        damagedData.erase(damagedData.begin(), damagedData.begin() + 80);
        damagedData.insert(damagedData.begin(), head.begin(), head.end());
        UncompressedFileStream storedSink;
        storedSink.SetTotalSize(std::uint32_t(data.size()));
        storedSink.SetExpectedCRC(round % 2 == 0 ? 0x12345678u : 0u);
        stored += Drain(storedSink, damagedData, random) ? 1 : 0;

        Bytes damagedLZMA = lzma;
        Damage(damagedLZMA, random);
        CompressedFileStreamMemory compressedSink;
        compressed += Drain(compressedSink, damagedLZMA, random) ? 1 : 0;
    }
    // Some damage leaves a readable result (a changed byte inside a file);
    // what matters is that the rest failed cleanly.
    EXPECT_LT(stored, 300);
    EXPECT_LT(compressed, 300);
}

TEST(HostileContainer, WholeStreamsOfDamagedBytes)
{
    for (bool compressedLayout : {true, false})
    {
        WebStreamLayout layout;
        layout.compressed = compressedLayout;
        layout.preset = 1;
        const Bytes container = PackWebStream(MakeFiles(140000, 9000), layout);
        std::mt19937 random(compressedLayout ? 3 : 5);
        LogMessageCapture log;
        for (int round = 0; round < 12; ++round)
        {
            Bytes bytes = container;
            Damage(bytes, random);
            TovixWebStream* stream = NewStream();
            FeedAll(*stream, bytes, 1 + random() % 50000);
            EXPECT_TRUE(stream->IsFinished() || stream->IsDecompressionComplete() || stream->HasError());
            stream->Release();
        }
    }
    EXPECT_EQ(0, TovixWebStream::GetLiveStreamCount());
}
