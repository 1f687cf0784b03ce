/*
 * Pins the exact results of the string toolbox, edge cases included, so that a change in rounding,
 * sign handling or cut-off length shows up as a failure. Tables of input and expected result drive
 * the number, size, version and integer parsing checks, and their loops stream the input so that a
 * failure names its row. Hexadecimal text, newline escapes and the XOR scrambler are run in both
 * directions. The tests share no state and can run in any order.
 */
#include "Runtime/Utilities/Word.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Word, CaseInsensitiveComparison)
{
    EXPECT_LT(StrICmp("ABC", "abd"), 0);
    EXPECT_EQ(0, StrICmp("a", "A"));
    // As signed chars this is -61 minus 97, or -158; unsigned bytes would give 195 minus 97 and
    // flip the order.
    EXPECT_LT(StrICmp("\xC3", "a"), 0); // bytes above 0x7F are negative
    EXPECT_EQ(0, StrNICmp("abcX", "ABCy", 3));
    EXPECT_NE(0, StrCmp("a", "A"));
    EXPECT_TRUE(BeginsWith("Assets/x", "Assets"));
    EXPECT_FALSE(BeginsWith("assets/x", "Assets"));
    EXPECT_TRUE(BeginsWithCaseInsensitive("assets/x", "ASSETS"));
}

TEST(Word, IsStringNumber)
{
    struct Case { const char* text; bool number; };
    const Case cases[] = {
        {"1.5", true}, {"-.5", true}, {"1,5", true}, {"+7", true}, {"12", true},
        {".", false},  {"+", false},  {"1.2.3", false}, {"1e5", false}, {"", false}, {"1-", false}, {"1.,2", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.number, IsStringNumber(c.text)) << c.text;
}

TEST(Word, NumbersToText)
{
    EXPECT_EQ("-3", IntToString(-3));
    EXPECT_EQ("4294967295", UnsignedIntToString(0xFFFFFFFFu));
    EXPECT_EQ("-9223372036854775807", Int64ToString(-9223372036854775807LL));
    EXPECT_EQ("NaN", FloatToString(NAN));
    EXPECT_EQ("-Infinity", FloatToString(-INFINITY));
    EXPECT_EQ("Infinity", FloatToString(INFINITY));
    EXPECT_EQ("1.50", FloatToString(1.5f, "%.2f"));
}

TEST(Word, FormatBytes)
{
    struct Case { long long n; const char* text; };
    // Rows straddle the switches to KB and MB. 524287 / 1024 is 511.999, which one decimal rounds
    // up to 512.0 KB.
    const Case cases[] = {
        {-1, "Unknown"},       {0, "0 B"},           {511, "511 B"},         {512, "0.5 KB"},
        {524287, "512.0 KB"},  {524288, "0.5 MB"},   {536870912, "0.50 GB"}, {3221225472LL, "3.00 GB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, FormatBytes(c.n)) << c.n;
}

TEST(Word, GetNumericVersion)
{
    struct Case { const char* text; uint32_t code; };
    // Without a stage letter the code carries the same 0x8000 as an f build, as in 2.1. An unknown
    // letter such as x gives stage 0, which sorts below d.
    const Case cases[] = {
        {"5.2.1f3", 0x05218003}, {"2.1", 0x02108000},     {"3.5.0b12", 0x03506012}, {"5.2.1p2", 0x0521A002},
        {"19.0.0", 0x19008000},  {"10.0.0a1", 0x10004001}, {"", 0},                  {"4.0.0d1", 0x04002001},
        {"4.0.0r5", 0x04008005}, {"4.0.0x5", 0x04000005}, {"4.0.0F1", 0x04008001},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.code, GetNumericVersion(c.text)) << c.text;
    // The stage outweighs the build number: 0x6009 is below 0x8001.
    EXPECT_LT(GetNumericVersion("5.2.1b9"), GetNumericVersion("5.2.1f1"));
}

TEST(Word, SimpleStringToFloat)
{
    int consumed = 0;
    EXPECT_FLOAT_EQ(-12.5f, SimpleStringToFloat("-12.5x", &consumed));
    // The sign, two digits, the point and one digit make five; the x ends the scan and is not
    // counted.
    EXPECT_EQ(5, consumed);
    EXPECT_FLOAT_EQ(0.25f, SimpleStringToFloat("0.25"));
}

TEST(Word, TryStringToIntTakesOnlyAWholeNumberThatFits)
{
    struct Case { const char* text; bool ok; int value; };
    const Case cases[] = {
        {"42", true, 42},        {"-7", true, -7},          {"2147483647", true, 2147483647},
        {"", false, 99},         {"12x", false, 99},        {"x12", false, 99},
        {"2147483648", false, 99}, {"-99999999999", false, 99}, {"1.5", false, 99},
    };
    for (const Case& c : cases)
    {
        // No row parses to 99, so finding it afterwards proves that a failed call left the value
        // alone.
        int value = 99;
        EXPECT_EQ(c.ok, TryStringToInt(c.text, value)) << c.text;
        EXPECT_EQ(c.value, value) << c.text;
    }
}

TEST(Word, HexConversions)
{
    const unsigned char bytes[] = {0x00, 0x0A, 0xFF, 0x7B};
    EXPECT_EQ("000aff7b", BytesToHexString(bytes, 4));
    unsigned char back[4];
    HexStringToBytes("000AfF7b", 4, back);
    EXPECT_EQ(0, memcmp(bytes, back, 4));
    unsigned char md5[16] = {0xde, 0xad};
    EXPECT_EQ("dead0000000000000000000000000000", MD5ToString(md5));
}

TEST(Word, FormatCutsLongResults)
{
    const std::string big(20000, 'x');
    EXPECT_EQ(10239u, Format("%s", big.c_str()).size());
    EXPECT_EQ("a-3", Format("%s-%d", "a", 3));
}

TEST(Word, TrimAndSplit)
{
    EXPECT_EQ("a b", Trim("  a b\t", " \t"));
    EXPECT_EQ("", Trim("   ", " "));
    std::vector<std::string> pieces;
    Split(",a,,b,", ',', pieces);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), pieces);
    // Split appends to its output, so the earlier pieces have to go first.
    pieces.clear();
    Split("a;b,c", ";,", pieces);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), pieces);
}

TEST(Word, NewlineEscapes)
{
    std::string s = "a\\b\nc";
    EncodeStringWithNewlines(s);
    EXPECT_EQ("a\\\\b\\nc", s);
    DecodeStringWithNewlines(s);
    EXPECT_EQ("a\\b\nc", s);
    std::string separators = "a\tb\rc";
    EncodeStringWithNewlines(separators);
    EXPECT_EQ("a\\tb\\rc", separators);
    DecodeStringWithNewlines(separators);
    EXPECT_EQ("a\tb\rc", separators);
    std::string other = "\\x";
    DecodeStringWithNewlines(other);
    EXPECT_EQ("\\x", other);
    // A backslash at the very end has no partner to form an escape with and is kept.
    std::string trailing = "x\\";
    DecodeStringWithNewlines(trailing);
    EXPECT_EQ("x\\", trailing);
}

TEST(Word, XORScramblerRoundTrips)
{
    const std::string hex = XOREncryptToHexString("hello", "key");
    EXPECT_EQ(10u, hex.size());
    EXPECT_EQ("hello", XORDecryptFromHexString(hex, "key"));
}
