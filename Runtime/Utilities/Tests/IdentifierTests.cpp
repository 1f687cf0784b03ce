/*
 * Pins down the exact results of small identifier and checksum helpers: the text forms of GUIDs
 * and 128-bit hashes, the ordering and byte order of dates, the reuse of freed IDs and the CRC-32.
 * Most checks compare with fixed values, so a change to a text form or an order shows up at once.
 * The tests share no state and can run in any order.
 */
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/UniqueIDGenerator.h"
#include "Runtime/Utilities/Verification.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

TEST(GUID, TextForm)
{
    const TovixGUID g(0x12345678, 0, 0, 0);
    // Each word is written from its lowest nibble up, so 0x12345678 reads "87654321".
    EXPECT_EQ("87654321000000000000000000000000", GUIDToString(g));
    EXPECT_EQ(g, StringToGUID(GUIDToString(g)));

    TovixGUID random;
    random.Init();
    EXPECT_TRUE(random.IsValid());
    // A random value also fills the three words that the fixed one leaves at zero.
    EXPECT_EQ(random, StringToGUID(GUIDToString(random)));
    TovixGUID other;
    other.Init();
    EXPECT_NE(random, other);
}

TEST(GUID, InvalidTextGivesZero)
{
    // Each entry breaks a single rule: the length, the hex alphabet or the lower case.
    const char* bad[] = {
        "8765432100000000000000000000000",   // 31
        "876543210000000000000000000000000", // 33
        "G7654321000000000000000000000000",
        "A7654321000000000000000000000000", // upper case is not valid
    };
    for (const char* text : bad)
        EXPECT_FALSE(StringToGUID(std::string(text)).IsValid()) << text;
}

TEST(GUID, StringOrder)
{
    // Word 0's least significant nibble is the first character.
    EXPECT_TRUE(CompareGUIDStringLess(TovixGUID(0x10, 0, 0, 0), TovixGUID(0x01, 0, 0, 0)));
    // 0x01 is written "10..." and 0x10 is written "01...", so the order of the texts is the
    // reverse of the order of the numbers.
    EXPECT_FALSE(CompareGUIDStringLess(TovixGUID(0x01, 0, 0, 0), TovixGUID(0x10, 0, 0, 0)));
}

TEST(Hash128, TextForm)
{
    // Two characters make one byte, high nibble first, unlike in a GUID. Both letter cases are
    // accepted, and bytes without text stay zero.
    const Hash128 h = StringToHash128("0aFf");
    EXPECT_EQ(0x0A, h.bytes[0]);
    EXPECT_EQ(0xFF, h.bytes[1]);
    for (int i = 2; i < 16; ++i)
        EXPECT_EQ(0, h.bytes[i]);
    EXPECT_EQ("0aff0000000000000000000000000000", Hash128ToString(h));
    // An odd last character, and anything after 32, is ignored.
    EXPECT_EQ(h, StringToHash128("0aFf0"));
    EXPECT_EQ(StringToHash128(std::string(32, '1')), StringToHash128(std::string(40, '1')));
    // Characters that are not hex digits give a zero byte, so the result cannot be told from that
    // of "00".
    EXPECT_EQ(0, StringToHash128("zz").bytes[0]);
}

TEST(DateTime, OrderAndByteSwap)
{
    DateTime a, b;
    a.fraction = 1;
    b.fraction = 2;
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    b.fraction = 1;
    EXPECT_TRUE(a == b);
    a.highSeconds = 1;
    b.lowSeconds = 100;
    // The high part decides before the low one: 1 and 0 is later than 0 and 100.
    EXPECT_TRUE(b < a);
    DateTime s;
    s.highSeconds = 0x0102;
    s.fraction = 0x0304;
    s.lowSeconds = 0x05060708;
    // Swaps the bytes inside each field; the fields themselves keep their places.
    ByteSwapDateTime(s);
    EXPECT_EQ(0x0201, s.highSeconds);
    EXPECT_EQ(0x0403, s.fraction);
    EXPECT_EQ(0x08070605u, s.lowSeconds);
}

TEST(UniqueIDGenerator, ReusesMostRecentlyRemovedFirst)
{
    UniqueIDGenerator ids;
    EXPECT_EQ(1u, ids.AllocateID());
    EXPECT_EQ(2u, ids.AllocateID());
    EXPECT_EQ(3u, ids.AllocateID());
    // Freed IDs come back last in, first out: 2 and then 1 are removed, so 1 is handed out first,
    // then 2, and only then the new ID 4.
    ids.RemoveID(2);
    ids.RemoveID(1);
    EXPECT_EQ(1u, ids.AllocateID());
    EXPECT_EQ(2u, ids.AllocateID());
    EXPECT_EQ(4u, ids.AllocateID());
}

TEST(CRC32, CheckValuesAndPieces)
{
    // The published check value of the reflected CRC-32, and the empty input.
    const char digits[] = "123456789";
    // The length is 9 because the array also holds a terminating zero, which must not be fed.
    EXPECT_EQ(0xCBF43926u, CRCDone(CRCFeed(CRCBegin(), digits, 9)));
    EXPECT_EQ(0u, CRCDone(CRCFeed(CRCBegin(), digits, 0)));

    // Any split of the input gives the same value as one feed.
    std::vector<unsigned char> bytes(1000);
    // As 31 is odd, the first 256 entries take every byte value once.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 31 + 7);
    const std::uint32_t whole = CRCDone(CRCFeed(CRCBegin(), bytes.data(), bytes.size()));
    // Covers single bytes, 333 pieces of 3 with 1 left over, and 999 bytes followed by 1.
    for (size_t split : {size_t(1), size_t(3), size_t(999)})
    {
        std::uint32_t crc = CRCBegin();
        for (size_t at = 0; at < bytes.size(); at += split)
            crc = CRCFeed(crc, bytes.data() + at, std::min(split, bytes.size() - at));
        EXPECT_EQ(whole, CRCDone(crc)) << split;
    }
}
