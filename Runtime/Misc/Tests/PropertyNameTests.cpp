/*
 * Checks that a managed string yields the same property index whichever way its text is read.
 * FakeStrings plays the scripting runtime once installed through SetScriptingStringAccess: it
 * hands out UTF-16 units and counts conversions and unreturned buffers, which shows the path a
 * string took. InternDirectly supplies the index to compare with.
 */
#include "Runtime/Misc/ScriptingStringToProperty.h"

#include "External/tessaline/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Misc/UTF8.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>

namespace
{
// Managed strings of this test are plain UTF-16 arrays; the fake runtime
// counts its UTF-8 conversions and checks each buffer comes back.
class FakeStrings : public IScriptingStringAccess
{
public:
    int GetLength(ScriptingStringPtr string) override { return int(Units(string).size()); }
    const uint16_t* GetChars(ScriptingStringPtr string) override { return Units(string).data(); }
    char* ToUTF8(ScriptingStringPtr string) override
    {
        ++conversions;
        std::string utf8;
        const UTF16Array& units = Units(string);
        EXPECT_TRUE(ConvertUTF16toUTF8(units, utf8));
        // One byte more than the text, so the copy takes the terminating zero of c_str along.
        char* out = static_cast<char*>(std::malloc(utf8.size() + 1));
        std::memcpy(out, utf8.c_str(), utf8.size() + 1);
        ++outstanding;
        return out;
    }
    void FreeUTF8(char* text) override
    {
        --outstanding;
        std::free(text);
    }

    // The handle is just the address of the array, so the array must outlive it.
    static ScriptingStringPtr Make(const UTF16Array& units) { return reinterpret_cast<ScriptingStringPtr>(const_cast<UTF16Array*>(&units)); }
    int conversions = 0;
    int outstanding = 0;

private:
    static const UTF16Array& Units(ScriptingStringPtr string) { return *reinterpret_cast<const UTF16Array*>(string); }
};

UTF16Array ToUnits(const std::string& utf8)
{
    UTF16Array units;
    EXPECT_TRUE(ConvertUTF8toUTF16(utf8, units));
    return units;
}

int InternDirectly(const std::string& utf8)
{
    Tessaline::FastPropertyName name;
    name.Init(utf8.c_str());
    return name.index;
}
} // namespace

TEST(ScriptingStringToProperty, ShortAsciiStaysOnTheStackOthersGoThroughUTF8)
{
    FakeStrings strings;
    SetScriptingStringAccess(&strings);
    // Lengths 255 and 256 pin the limit from both sides: 255 ASCII units need no conversion, 256
    // do. A non-ASCII unit forces the conversion at any length.
    struct Case
    {
        std::string text;
        bool throughUTF8;
    } cases[] = {
        {"_MainTex", false},
        {"", false},
        {std::string(255, 'a'), false},
        {std::string(256, 'b'), true},
        {"_Farbe\xC3\xA4", true},  // a non-ASCII unit anywhere
        {"_Glow\xF0\x9F\x98\x80", true}, // outside the basic plane
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text.substr(0, 20));
        const UTF16Array units = ToUnits(c.text);
        const int before = strings.conversions;
        const int index = ScriptingStringToProperty(FakeStrings::Make(units));
        EXPECT_EQ(strings.conversions - before, c.throughUTF8 ? 1 : 0);
        EXPECT_EQ(index, InternDirectly(c.text)) << "the same text gives the same index on either path";
        EXPECT_NE(index, -1);
    }
    EXPECT_EQ(strings.outstanding, 0) << "every runtime buffer is freed";
    EXPECT_EQ(ScriptingStringToProperty(nullptr), -1);
    // The fake is a local variable, so it is uninstalled before it goes out of scope.
    SetScriptingStringAccess(nullptr);
}

TEST(ScriptingStringToProperty, WithoutARuntimeConversionFailsCleanly)
{
    LogCapture log;
    // No string access is installed here, and 300 units are more than the path without conversion
    // takes, so the result is -1 and a logged error.
    UTF16Array units = ToUnits(std::string(300, 'x'));
    EXPECT_EQ(ScriptingStringToProperty(FakeStrings::Make(units)), -1);
    EXPECT_NE(log.Stop().find("could not be converted"), std::string::npos);
}
