// Name keys against zlib's crc32: random names and paths, the built-in table.

#include "Runtime/kinemar/generic/crc32.h"
#include "Runtime/kinemar/generic/stringtable.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
// Returns the finished checksum: zlib starts from 0 and does its own inversions, so the result
// compares directly with processCRC32, while a running path hash must be complemented first.
std::uint32_t Zlib(const std::string& text)
{
    return std::uint32_t(::crc32(0, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size())));
}

// ASCII letters, digits and punctuation, and two- to four-byte UTF-8 characters.
std::string RandomName(std::mt19937& random)
{
    static const char* const kPieces[] = {"a", "Z", "0", "_", " ", ".", "-", "é", "ß", "中", "文", "😀", "Ω"};
    std::uniform_int_distribution<int> length(1, 24);
    std::uniform_int_distribution<int> piece(0, int(sizeof(kPieces) / sizeof(kPieces[0])) - 1);
    std::uniform_int_distribution<int> ascii(33, 126);
    std::string name;
    // The length counts pieces, not bytes, and is at least 1, so no name or path element is empty;
    // 24 emoji would make 96 bytes.
    for (int n = length(random); n > 0; --n)
    {
        if (random() % 2 == 0)
        {
            const int c = ascii(random);
            // A slash inside a name would act as a path separator, so it is swapped out; the
            // pieces in the table hold none either.
            name += char(c == '/' ? 'x' : c);
        }
        else
            name += kPieces[piece(random)];
    }
    return name;
}
} // namespace

TEST(CRC32, NamesAndPathsEqualZlib)
{
    std::mt19937 random(20240611u);
    for (int i = 0; i < 10000; ++i)
    {
        const std::string name = RandomName(random);
        ASSERT_EQ(kinemar::processCRC32(name.c_str()), Zlib(name)) << name;

        const int depth = 1 + int(random() % 6);
        // The running value stays uncomplemented from element to element, since each call
        // continues from the state the last one left; only the comparison below inverts it.
        std::uint32_t running = kinemar::crc32::kPreset;
        std::string path;
        for (int e = 0; e < depth; ++e)
        {
            const std::string element = RandomName(random);
            running = kinemar::AppendPathToHash(running, element.c_str());
            // The reference gets its separators here, whereas AppendPathToHash receives bare
            // elements and so has to hash the slash before every element but the first.
            path += (e == 0 ? "" : "/") + element;
        }
        ASSERT_EQ(~running, Zlib(path)) << path;
    }
}

TEST(CRC32, EdgeKeys)
{
    EXPECT_EQ(kinemar::processCRC32(""), 0u);
    const std::uint32_t hips = kinemar::AppendPathToHash(kinemar::crc32::kPreset, "Hips");
    EXPECT_EQ(~hips, kinemar::processCRC32("Hips"));
    EXPECT_EQ(~kinemar::AppendPathToHash(hips, "Spine"), kinemar::processCRC32("Hips/Spine"));
    static_assert(kinemar::processCRC32("T") == 0xbe047a60u, "keys are usable at compile time");
    // Every byte value is tried, including those from 128 up, which a signed char would turn
    // negative.
    for (int i = 0; i < 256; ++i)
    {
        const unsigned char byte = static_cast<unsigned char>(i);
        kinemar::crc32 c;
        c.process_byte(byte);
        ASSERT_EQ(c.checksum(), std::uint32_t(::crc32(0, &byte, 1))) << i;
    }
    kinemar::init_table();
    EXPECT_TRUE(kinemar::IsCRC32TableInitialized());
}

TEST(CRC32, NameTable)
{
    const kinemar::ReserveKeyword* table = kinemar::ReserveKeywordTable();
    for (int i = 0; i < kinemar::eLastString; ++i)
    {
        ASSERT_EQ(table[i].m_ID, Zlib(table[i].m_Keyword)) << table[i].m_Keyword;
        ASSERT_EQ(kinemar::CRCKey(kinemar::eString(i)), table[i].m_ID);
    }
    EXPECT_STREQ(table[0].m_Keyword, "T");
    EXPECT_EQ(kinemar::CRCKey(kinemar::eT), kinemar::processCRC32("T"));
    EXPECT_EQ(kinemar::CRCKey(kinemar::eString(43)), kinemar::processCRC32("GravityWeight"));
    const char* const components[] = {"PositionX",   "PositionY",   "PositionZ",   "QuaternionX", "QuaternionY",
                                      "QuaternionZ", "QuaternionW", "ScaleX",      "ScaleY",      "ScaleZ"};
    // Fixed positions pin the table's order: ten components fill 92 to 101 and DynamicCurve
    // follows at 102, so an entry inserted earlier breaks these checks.
    for (int i = 0; i < 10; ++i)
        EXPECT_STREQ(table[92 + i].m_Keyword, components[i]);
    EXPECT_STREQ(table[67].m_Keyword, "LeftFoot.WeightT");
    EXPECT_STREQ(table[102].m_Keyword, "DynamicCurve");
}
