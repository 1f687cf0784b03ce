/*
 * Checks the conversions between UTF-8 and UTF-16 for their result code, their output and the
 * position where they stop. ToUtf16 and ToUtf8 wrap the pointer-based forms: they supply a target
 * of limited room with a sentinel behind it and turn the moved pointers into counts. Tables of
 * cases cover valid, malformed and cut-off input in strict and lenient mode. Later tests cover the
 * convenience forms, which drop a cut-off end but refuse illegal input, and place input against a
 * protected page to catch reads past its end.
 */
#include "Runtime/Misc/Strings/UTF8.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <cstring>
#include <vector>

namespace
{
typedef std::vector<UTF8> Bytes;
typedef std::vector<UTF16> Units;

struct Utf8ToUtf16Result
{
    ConversionResult result;
    Units units;
    size_t consumed;
};

// The room is given apart from the input so that tests can make the target too small. The
// converter advances both pointers, and their final positions yield the units written and the
// bytes consumed.
Utf8ToUtf16Result ToUtf16(const Bytes& bytes, ConversionFlags flags, size_t room)
{
    Units out(room + 1, 0xBEEF);  // one sentinel unit past the room
    const UTF8* source = bytes.data();
    UTF16* target = out.data();
    Utf8ToUtf16Result r;
    r.result = ConvertUTF8toUTF16(&source, bytes.data() + bytes.size(), &target, out.data() + room, flags);
    EXPECT_EQ(0xBEEF, out[room]) << "wrote past the target end";
    // Only units before the advanced target pointer are kept, so the 0xBEEF filler never shows up
    // in a result.
    r.units.assign(out.data(), target);
    r.consumed = size_t(source - bytes.data());
    return r;
}

struct Utf16ToUtf8Result
{
    ConversionResult result;
    Bytes bytes;
    size_t consumed;
};

// The mirror of ToUtf16: consumed counts UTF-16 units here, and the room counts bytes.
Utf16ToUtf8Result ToUtf8(const Units& units, ConversionFlags flags, size_t room)
{
    Bytes out(room + 1, 0xEE);
    const UTF16* source = units.data();
    UTF8* target = out.data();
    Utf16ToUtf8Result r;
    r.result = ConvertUTF16toUTF8(&source, units.data() + units.size(), &target, out.data() + room, flags);
    EXPECT_EQ(0xEE, out[room]) << "wrote past the target end";
    r.bytes.assign(out.data(), target);
    r.consumed = size_t(source - units.data());
    return r;
}
}  // namespace

TEST(UTF8Conversion, RoundTripsThroughUTF16)
{
    struct Case { const char* text; Units units; };
    // Example: F0 9F 98 80 decodes to 0x1F600. Less 0x10000 that is 0xF600, whose upper ten bits
    // 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
    const Case cases[] = {
        {"abc", {'a', 'b', 'c'}},
        {"", {}},
        {"\xC3\xA9", {0x00E9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        {"a\xF0\x9F\x98\x80z\xF4\x8F\xBF\xBF", {'a', 0xD83D, 0xDE00, 'z', 0xDBFF, 0xDFFF}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        UTF16Array utf16;
        ASSERT_TRUE(ConvertUTF8toUTF16(std::string(c.text), utf16));
        EXPECT_EQ(c.units, Units(utf16.begin(), utf16.end()));

        std::string back;
        ASSERT_TRUE(ConvertUTF16toUTF8(utf16, back));
        EXPECT_EQ(std::string(c.text), back);
    }
}

TEST(UTF8Conversion, UTF8ToUTF16ResultsAndStopPositions)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        ConversionFlags flags;
        ConversionResult result;
        Units units;
        size_t consumed;
    };
    // On failure the source stops at the start of the offending sequence, never inside it: {'x',
    // 0x80} consumes 1. Illegal and cut-off input are told apart, since a cut-off sequence could
    // still be completed by more bytes. ED A0 80 would decode to 0xD800 and F4 90 80 80 to
    // 0x110000, so both are refused, while ED 9F BF, just below the surrogates, passes.
    const Case cases[] = {
        {"overlong U+0000", {0xC0, 0x80}, strictConversion, sourceIllegal, {}, 0},
        {"overlong U+0000 lenient", {0xC0, 0x80}, lenientConversion, sourceIllegal, {}, 0},
        {"overlong three bytes", {0xE0, 0x80, 0x80}, lenientConversion, sourceIllegal, {}, 0},
        {"overlong four bytes", {0xF0, 0x8F, 0xBF, 0xBF}, lenientConversion, sourceIllegal, {}, 0},
        {"encoded surrogate strict", {'a', 0xED, 0xA0, 0x80}, strictConversion, sourceIllegal, {'a'}, 1},
        {"encoded surrogate lenient", {0xED, 0xA0, 0x80, 'b'}, lenientConversion, sourceIllegal, {}, 0},
        {"last code point below surrogates", {0xED, 0x9F, 0xBF}, strictConversion, conversionOK, {0xD7FF}, 3},
        {"past U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, lenientConversion, sourceIllegal, {}, 0},
        {"lead byte F5", {0xF5, 0x80, 0x80, 0x80}, lenientConversion, sourceIllegal, {}, 0},
        {"five-byte sequence", {0xF8, 0x88, 0x80, 0x80, 0x80}, lenientConversion, sourceIllegal, {}, 0},
        {"stray trailing byte", {'x', 0x80}, lenientConversion, sourceIllegal, {'x'}, 1},
        {"ASCII as trailing byte after ED", {0xED, 0x41, 0x41}, lenientConversion, sourceIllegal, {}, 0},
        {"ASCII as trailing byte after F4", {0xF4, 0x41, 0x80, 0x80}, lenientConversion, sourceIllegal, {}, 0},
        {"ASCII as third byte", {0xE2, 0x82, 0x41}, lenientConversion, sourceIllegal, {}, 0},
        {"cut-off sequence", {'a', 0xE2, 0x82}, strictConversion, sourceExhausted, {'a'}, 1},
        {"cut-off lead byte only", {0xF0}, strictConversion, sourceExhausted, {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One unit per input byte is always enough room, because even a four-byte sequence gives
        // only two units.
        const Utf8ToUtf16Result r = ToUtf16(c.bytes, c.flags, c.bytes.size());
        EXPECT_EQ(c.result, r.result);
        EXPECT_EQ(c.units, r.units);
        EXPECT_EQ(c.consumed, r.consumed);
    }
}

TEST(UTF8Conversion, UTF8ToUTF16StopsWhenTheTargetIsFull)
{
    // A pair needs two units: with one left the sequence stays unconverted.
    Utf8ToUtf16Result r = ToUtf16({'a', 0xF0, 0x9F, 0x98, 0x80}, strictConversion, 2);
    EXPECT_EQ(targetExhausted, r.result);
    EXPECT_EQ(Units({'a'}), r.units);
    EXPECT_EQ(1u, r.consumed);

    // Single units are checked too: a target shorter than the source is not overrun.
    r = ToUtf16({'a', 'b', 'c'}, strictConversion, 2);
    EXPECT_EQ(targetExhausted, r.result);
    EXPECT_EQ(Units({'a', 'b'}), r.units);
    EXPECT_EQ(2u, r.consumed);

    // With no room at all, a valid two-byte sequence must be left entirely unread.
    r = ToUtf16({0xC3, 0xA9}, lenientConversion, 0);
    EXPECT_EQ(targetExhausted, r.result);
    EXPECT_EQ(0u, r.consumed);
}

TEST(UTF8Conversion, UTF16ToUTF8ResultsAndStopPositions)
{
    struct Case
    {
        const char* name;
        Units units;
        ConversionFlags flags;
        ConversionResult result;
        Bytes bytes;
        size_t consumed;
    };
    // Strict mode refuses a lone low surrogate and a high one followed by another unit, while
    // lenient mode writes each as three bytes. A high surrogate at the very end is written that
    // way even in strict mode, as no following unit contradicts it.
    const Case cases[] = {
        {"pair", {0xD83D, 0xDE00}, strictConversion, conversionOK, {0xF0, 0x9F, 0x98, 0x80}, 2},
        {"two and three bytes", {0x00E9, 0x20AC}, strictConversion, conversionOK, {0xC3, 0xA9, 0xE2, 0x82, 0xAC}, 2},
        {"lone low strict", {'a', 0xDC00}, strictConversion, sourceIllegal, {'a'}, 1},
        {"lone low lenient", {0xDC00}, lenientConversion, conversionOK, {0xED, 0xB0, 0x80}, 1},
        {"high then other strict", {0xD83D, 'A'}, strictConversion, sourceIllegal, {}, 0},
        {"high then other lenient", {0xD83D, 'A'}, lenientConversion, conversionOK, {0xED, 0xA0, 0xBD, 'A'}, 2},
        {"high at the end strict", {'a', 0xD83D}, strictConversion, conversionOK, {'a', 0xED, 0xA0, 0xBD}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // More than enough: a single unit needs at most three bytes, and a pair needs four for two
        // units.
        const Utf16ToUtf8Result r = ToUtf8(c.units, c.flags, c.units.size() * 4);
        EXPECT_EQ(c.result, r.result);
        EXPECT_EQ(c.bytes, r.bytes);
        EXPECT_EQ(c.consumed, r.consumed);
    }
}

TEST(UTF8Conversion, UTF16ToUTF8StopsWhenTheTargetIsFull)
{
    // The letter takes one of the four bytes, leaving three for a pair that needs four. Neither
    // half of the pair may be consumed.
    const Utf16ToUtf8Result r = ToUtf8({'a', 0xD83D, 0xDE00}, strictConversion, 4);
    EXPECT_EQ(targetExhausted, r.result);
    EXPECT_EQ(Bytes({'a'}), r.bytes);
    EXPECT_EQ(1u, r.consumed);
}

TEST(UTF8Conversion, ConvenienceFormsDropCutOffSequencesAndRefuseIllegalOnes)
{
    UTF16Array utf16;
    EXPECT_TRUE(ConvertUTF8toUTF16(std::string("ab\xE2\x82"), utf16));
    EXPECT_EQ(Units({'a', 'b'}), Units(utf16.begin(), utf16.end()));

    EXPECT_FALSE(ConvertUTF8toUTF16(std::string("ab\xC0\x80"), utf16));
    // The array still held two units from the call before, so a refusal must also empty it, not
    // just return false.
    EXPECT_TRUE(utf16.empty());

    // Encoded surrogates are illegal sequences, lenient or not.
    EXPECT_FALSE(ConvertUTF8toUTF16(std::string("a\xED\xA0\x80"), utf16));
    EXPECT_TRUE(utf16.empty());

    UTF16 buffer[3];
    // Starts at a value no conversion would report, to prove that the failing call writes the
    // count.
    int count = -1;
    EXPECT_FALSE(ConvertUTF8toUTF16("\x80", 1, buffer, count));
    EXPECT_EQ(0, count);
}

TEST(UTF8Conversion, SingleUnitToUTF8)
{
    struct Case { UTF16 unit; const char* utf8; };
    const Case cases[] = {{'A', "A"}, {0x00E9, "\xC3\xA9"}, {0x20AC, "\xE2\x82\xAC"}, {0xD83D, "\xED\xA0\xBD"},
                          {0xDE00, "\xED\xB8\x80"}};
    for (const Case& c : cases)
    {
        // Old content shows that the result replaces the string instead of being appended.
        std::string out = "old";
        EXPECT_TRUE(ConvertUTF16toUTF8(c.unit, out));
        EXPECT_EQ(std::string(c.utf8), out) << std::hex << c.unit;
    }
}

// Inputs placed against an unreadable page: a read past their end faults.
TEST(UTF8Conversion, MalformedInputIsNotReadPastItsEnd)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    void* mapping = mmap(nullptr, page * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(MAP_FAILED, mapping);
    // Points at the start of the second page, which is made inaccessible. Inputs are copied so
    // that their last byte lies directly before it.
    UTF8* guard = static_cast<UTF8*>(mapping) + page;
    ASSERT_EQ(0, mprotect(guard, page, PROT_NONE));

    const Bytes utf8Inputs[] = {{0xE2}, {'a', 0xF0, 0x9F, 0x98}, {0xFC, 0x80, 0x80}, {0xED}, {0xC3}};
    for (const Bytes& input : utf8Inputs)
    {
        UTF8* source = guard - input.size();
        std::memcpy(source, input.data(), input.size());
        UTF16 out[8];
        int count = -1;
        // Every input is a sequence cut short, which this form accepts and drops. Only the one
        // starting with a letter leaves a unit behind, hence the count of 1.
        EXPECT_TRUE(ConvertUTF8toUTF16(reinterpret_cast<const char*>(source), int(input.size()), out, count));
        EXPECT_EQ(input[0] == 'a' ? 1 : 0, count);
    }

    const UTF16 lastHigh = 0xD83D;
    // The last unit of the readable page: looking for a low surrogate after it would touch the
    // protected page.
    UTF16* unitSource = reinterpret_cast<UTF16*>(guard) - 1;
    *unitSource = lastHigh;
    char bytes[4];
    int byteCount = 0;
    EXPECT_TRUE(ConvertUTF16toUTF8(unitSource, 1, bytes, byteCount));
    // The lone surrogate becomes ED A0 BD, which fits the four-byte buffer.
    EXPECT_EQ(3, byteCount);

    munmap(mapping, page * 2);
}
