/*
 * Checks how UTF16String is built from UTF-8, when it owns its text and how it becomes a scripting
 * string. Conversion cases run through both the constructor and UTF8ToUTF16String, and UnitsOf
 * makes the results comparable. A fake maker stands in for the script host and fills one shared
 * record, so a second string overwrites the first. The maker is installed and removed within the
 * last test.
 */
#include "Runtime/Misc/Strings/UTF16String.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <vector>

namespace
{
// Managed strings as a length and units; the pointer is the record itself.
struct FakeManagedString
{
    std::vector<uint16_t> units;
};

struct FakeStrings
{
    static FakeManagedString* Of(ScriptingStringPtr s) { return reinterpret_cast<FakeManagedString*>(s); }
};

FakeManagedString gMade;
ScriptingStringPtr MakeString(const uint16_t* units)
{
    gMade.units.clear();
    // Stops at the first zero unit, so the text handed over must be zero-terminated.
    for (const uint16_t* p = units; *p != 0; ++p)
        gMade.units.push_back(*p);
    return reinterpret_cast<ScriptingStringPtr>(&gMade);
}

std::vector<uint16_t> UnitsOf(const UTF16String& s)
{
    return std::vector<uint16_t>(s.text, s.text + s.length);
}
} // namespace

TEST(UTF16String, ConversionsFromUTF8)
{
    struct Case
    {
        const char* utf8;
        std::vector<uint16_t> units;
    } cases[] = {
        {"abc", {'a', 'b', 'c'}},
        {"a\xc3\x28", {}},                          // a bad continuation fails the whole text
        {"\xf0\x9f\x98\x80", {0xd83d, 0xde00}},     // outside the basic plane: a surrogate pair
        {"h\xc3\xa9", {'h', 0xe9}},
        {"ok\xe2\x82", {'o', 'k'}},                 // cut off by the end: the units before stay
        {"\xed\xa0\x80", {}},                       // an encoded surrogate
        {"\xc0\xaf", {}},                           // overlong
    };
    for (const Case& c : cases)
    {
        UTF16String s(c.utf8);
        // Holds for the failing rows as well: non-empty input that yields no units still owns,
        // unlike the empty text tested below.
        EXPECT_TRUE(s.owns) << c.utf8;
        EXPECT_EQ(c.units, UnitsOf(s)) << c.utf8;
        UTF16String out;
        UTF8ToUTF16String(c.utf8, out);
        EXPECT_EQ(c.units, UnitsOf(out)) << c.utf8;
    }
}

TEST(UTF16String, EmptyTextAllocatesNothing)
{
    {
        UTF16String empty("");
        EXPECT_EQ(nullptr, empty.text);
        EXPECT_EQ(0, empty.length);
        EXPECT_FALSE(empty.owns);
        UTF16String copy(empty);
        EXPECT_EQ(nullptr, copy.text);
        EXPECT_FALSE(copy.owns);
        EXPECT_EQ(nullptr, empty.GetScriptingString());
    }
    // Starts with text in place, so the conversion has to discard it. The result still counts as
    // owning, although its pointer is null.
    UTF16String out("abc");
    UTF8ToUTF16String("", out);
    EXPECT_EQ(0, out.length);
    EXPECT_EQ(nullptr, out.text);
    EXPECT_TRUE(out.owns);
}

TEST(UTF16String, ScriptingStringsThroughTheHostsMaker)
{
    UTF16String abc("abc");
    EXPECT_EQ(nullptr, abc.GetScriptingString()) << "no script host yet";
    SetScriptingStringFromUTF16(&MakeString);
    ScriptingStringPtr made = abc.GetScriptingString();
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(3u, FakeStrings::Of(made)->units.size());
    EXPECT_EQ(nullptr, UTF16String("").GetScriptingString());
    // The maker is process-wide; removing it restores the state without a host.
    SetScriptingStringFromUTF16(nullptr);
}
