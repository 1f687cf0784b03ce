// The container header: complete, cut short, and not a container at all
// (told from the first bytes).

#include "PlatformDependent/CommonWebPlugin/TovixWebStreamHeader.h"
#include "PlatformDependent/CommonWebPlugin/Tests/WebStreamTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
Bytes HeaderOf(const WebStreamLayout& layout)
{
    Bytes container = PackWebStream(MakeFiles(100, 50), layout);
    container.resize(HeaderSizeOf(container));
    return container;
}

int Parse(const Bytes& bytes, TovixWebStreamHeader* out = nullptr)
{
    TovixWebStreamHeader header;
    const int result = ParseStreamHeader(header, bytes.data(), bytes.data() + bytes.size());
    if (out != nullptr)
        *out = header;
    return result;
}

// Offset of the levels-to-download field in a header of the writer's defaults.
const size_t kLevelsToDownloadOffset = 9 + 4 + 6 + 8 + 4 + 4;
} // namespace

TEST(WebStreamHeader, ReadsEveryFieldOfEachVersion)
{
    struct Case
    {
        std::uint32_t version;
        bool compressed;
        bool hasCompleteSize;
    };
    for (const Case& c : {Case{1, true, false}, Case{2, false, true}, Case{3, true, true}})
    {
        WebStreamLayout layout;
        layout.streamVersion = c.version;
        layout.compressed = c.compressed;
        layout.levelEnds = {40, 120, 190};
        layout.levelsToDownload = 2;
        const Bytes container = PackWebStream(MakeFiles(100, 50), layout);
        TovixWebStreamHeader header;
        ASSERT_EQ(kParseHeaderComplete, Parse(container, &header)) << c.version;
        EXPECT_TRUE(header.parsed);
        EXPECT_EQ(c.compressed, header.compressed);
        EXPECT_EQ(c.version, header.streamVersion);
        EXPECT_EQ("1.0.0", header.playerVersion);
        EXPECT_EQ("4.6.0f1", header.engineVersion);
        EXPECT_EQ(2u, header.levelsToDownload);
        ASSERT_EQ(3u, header.levels.size());
        EXPECT_EQ(120u, header.levels[1].uncompressedEnd);
        EXPECT_EQ(container.size() - header.headerSize, header.levels[2].compressedEnd);
        EXPECT_EQ(c.hasCompleteSize ? container.size() : 0u, header.completeFileSize) << c.version;
        // The writer's texts put the level entries at byte 43; it pads the header to a multiple of 4.
        const std::uint32_t fieldsEnd = 43u + 24u + (c.version >= 2 ? 4u : 0u) + (c.version >= 3 ? 4u : 0u);
        EXPECT_EQ((fieldsEnd + 3u) & ~3u, header.headerSize);
    }
}

TEST(WebStreamHeader, EveryShorterPrefixAsksForMore)
{
    const Bytes header = HeaderOf(WebStreamLayout());
    for (size_t length = 0; length < header.size(); ++length)
        EXPECT_EQ(kParseHeaderNeedsMoreData, Parse(Bytes(header.begin(), header.begin() + std::ptrdiff_t(length))))
            << length;
    EXPECT_EQ(kParseHeaderComplete, Parse(header));
}

TEST(WebStreamHeader, WhatIsNotAContainer)
{
    Bytes other = HeaderOf(WebStreamLayout());
    other[5] = 'X'; // "TovixXeb"
    EXPECT_EQ(kParseHeaderNotAContainer, Parse(other));
    EXPECT_EQ(kParseHeaderNotAContainer, Parse(Bytes{'a', 0}));

    WebStreamLayout layout;
    layout.levelEnds = {10, 20};
    Bytes tooMany = HeaderOf(layout);
    PatchBigEndian32(tooMany, kLevelsToDownloadOffset, 3);
    EXPECT_EQ(kParseHeaderNotAContainer, Parse(tooMany)) << "levels to download above the level count";

    // A few bytes that claim four billion levels (and as many to download):
    // their entries cannot lie inside the header, so nothing is sized for them.
    Bytes claim = HeaderOf(WebStreamLayout());
    PatchBigEndian32(claim, kLevelsToDownloadOffset, 0xFFFFFFFFu);
    PatchBigEndian32(claim, kLevelsToDownloadOffset + 4, 0xFFFFFFFFu);
    TovixWebStreamHeader header;
    EXPECT_EQ(kParseHeaderNotAContainer, Parse(claim, &header));
    EXPECT_EQ(0u, header.levels.capacity());
}

TEST(WebStreamHeader, AHeaderSizePastTheBytesAsksForMore)
{
    Bytes header = HeaderOf(WebStreamLayout());
    PatchBigEndian32(header, kLevelsToDownloadOffset - 4, std::uint32_t(header.size() + 1));
    EXPECT_EQ(kParseHeaderNeedsMoreData, Parse(header));
}

// A download is looked at as bytes arrive: one that cannot begin a signature
// is told apart at once, before any terminator comes.
TEST(WebStreamHeader, BytesThatCannotBeginASignatureAreNoContainerAtOnce)
{
    struct Case
    {
        const char* text;
        int result;
    };
    for (const Case& c : {Case{"", kParseHeaderNeedsMoreData}, Case{"Tov", kParseHeaderNeedsMoreData},
                          Case{"TovixRa", kParseHeaderNeedsMoreData}, Case{"TovixWeb", kParseHeaderNeedsMoreData},
                          Case{"<html><body>", kParseHeaderNotAContainer}, Case{"Tovia", kParseHeaderNotAContainer},
                          Case{"TovixWebs", kParseHeaderNotAContainer}})
    {
        const Bytes bytes(c.text, c.text + std::strlen(c.text));
        EXPECT_EQ(c.result, Parse(bytes)) << c.text;
    }
    const Bytes text(4u << 20, 'a');
    EXPECT_EQ(kParseHeaderNotAContainer, Parse(text)) << "a long text without any 0 byte";
}
