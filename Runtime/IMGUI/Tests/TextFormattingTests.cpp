// Rich-text tags: the records of each tag, colour forms, quoted values, tags
// that do not nest, quads and their parameters, and tags cut off by the end
// of the text.

#include "Runtime/IMGUI/TextFormatting.h"
#include "Runtime/Misc/Strings/UTF16String.h"

#include <gtest/gtest.h>

namespace
{
std::vector<TextFormatChange> Parse(const char* utf8)
{
    UTF16String text(utf8);
    std::vector<TextFormatChange> changes;
    GetFormatString(text, changes);
    return changes;
}

// Packs red into the highest byte, so the expected values read like #rrggbbaa: opaque red is
// 0xff0000ff.
uint32_t Rgba(const ColorRGBA32& c)
{
    return uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | c.a;
}

// Meant for text with a single tag pair, whose first record is the opening one. The check is an
// EXPECT because ASSERT needs a function returning void, so the empty case gets a default colour
// instead of reading past the list.
ColorRGBA32 ColorOf(const char* utf8)
{
    const std::vector<TextFormatChange> changes = Parse(utf8);
    EXPECT_EQ(2u, changes.size()) << utf8;
    return changes.empty() ? ColorRGBA32() : changes[0].color;
}
} // namespace

TEST(TextFormatting, BoldTagsOfEitherCaseGiveAnOpeningAndAClosingRecord)
{
    // The opening tag fills positions 0 to 2, x stands at 3, and the four characters of the
    // closing tag start at 4.
    const std::vector<TextFormatChange> changes = Parse("<B>x</b>");
    ASSERT_EQ(2u, changes.size());
    EXPECT_EQ(0, changes[0].startPosition);
    EXPECT_EQ(3, changes[0].skipCharacters);
    EXPECT_EQ(1u, changes[0].flags);
    EXPECT_EQ(4, changes[1].startPosition);
    EXPECT_EQ(4, changes[1].skipCharacters);
    // A closing record has the flag of its tag plus 0x8000.
    EXPECT_EQ(0x8001u, changes[1].flags);
}

TEST(TextFormatting, SizeMaterialAndItalicRecords)
{
    // Records come in text order, three openings and then three closings, so the last one, 0x8008,
    // closes the size tag that came first.
    const std::vector<TextFormatChange> changes = Parse("<size=24><material=3><i>a</i></material></size>");
    ASSERT_EQ(6u, changes.size());
    EXPECT_EQ(8u, changes[0].flags);
    EXPECT_EQ(24, changes[0].size);
    EXPECT_EQ(9, changes[0].skipCharacters);
    EXPECT_EQ(0x10u, changes[1].flags);
    EXPECT_EQ(3, changes[1].material);
    EXPECT_EQ(2u, changes[2].flags);
    EXPECT_EQ(0x8008u, changes[5].flags);
}

TEST(TextFormatting, ColourForms)
{
    struct Row
    {
        const char* text;
        uint32_t rgba;
    };
    // Short forms double each digit, so #F008 becomes ff000088, and forms without alpha are
    // opaque. Names ignore case but must match whole: "red " with its space gives white, as do
    // unknown names, an empty value and a five-digit number.
    const Row rows[] = {
        {"<color=#f00>a</color>", 0xff0000ff},      {"<color=#ff000080>a</color>", 0xff000080},
        {"<color=#F008>a</color>", 0xff000088},     {"<color=#00ff00>a</color>", 0x00ff00ff},
        {"<color=ReD>a</color>", 0xff0000ff},       {"<color=lightblue>a</color>", 0xadd8e6ff},
        {"<color=red >a</color>", 0xffffffff},      {"<color='red'>a</color>", 0xff0000ff},
        {"<color=\"#00f\">a</color>", 0x0000ffff},  {"<color=#12345>a</color>", 0xffffffff},
        {"<color=nosuch>a</color>", 0xffffffff},    {"<color=>a</color>", 0xffffffff},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.rgba, Rgba(ColorOf(row.text))) << row.text;
}

TEST(TextFormatting, QuotesAreRemovedOnlyAroundAValue)
{
    struct Row
    {
        const char* value;
        const char* expected;
    };
    // A pair of quotes goes only if both are the same sign and something stands between them. A
    // lone quote, an empty pair and a mixed pair stay in the value.
    const Row rows[] = {{"='abc'>", "abc"}, {"=\"abc\">", "abc"}, {"='>", "'"}, {"=''>", "''"}, {"='a\">", "'a\""}, {"=>", ""}};
    for (const Row& row : rows)
    {
        UTF16String text(row.value);
        // Scanning starts on the equals sign and ends on the closing bracket, the last character
        // of each row: for ='abc'> that is position 6 of 7 characters.
        int position = 0;
        EXPECT_EQ(row.expected, GetParameter(text.text, text.length, position, false)) << row.value;
        EXPECT_EQ(text.length - 1, position);
    }
}

TEST(TextFormatting, MarkupThatDoesNotNestGivesNoRecords)
{
    // One tag that does not match costs the whole list, not just its own record. In the first text
    // both tags are known and closed, yet their crossing leaves no records at all.
    const char* const texts[] = {
        "<b><i>a</b></i>", "<b>a", "a</b>", "<x=1>a", "<b>a</i>", "<color=red>a</size>",
    };
    for (const char* text : texts)
        EXPECT_TRUE(Parse(text).empty()) << text;
}

TEST(TextFormatting, TextThatOnlyLooksLikeTagsIsPlain)
{
    // Tag names have to match whole: "bold" begins with b and "sizes" with size, but neither
    // counts as a tag.
    const char* const texts[] = {"</color=red>", "<bold>", "<b", "<", "a < b > c", "<sizes=3>", "<quadx>"};
    for (const char* text : texts)
        EXPECT_TRUE(Parse(text).empty()) << text;
    // An empty list alone would not show that this is no tag, because a lone closing tag gives no
    // records either. Asking GetTag directly tells the two apart.
    UTF16String closing("</color=red>");
    int position = 0;
    bool isClosing = false;
    EXPECT_EQ(-1, GetTag(closing.text, closing.length, position, isClosing));
}

TEST(TextFormatting, QuadIsOneRecordAndItsClosingRecord)
{
    // The tag starts at 1, after the a, and is 43 characters long, all of them skipped by the
    // opening record.
    const std::vector<TextFormatChange> changes = Parse("a<quad size=20 x=0.5 y=0 width=0.5 height=1>b");
    ASSERT_EQ(2u, changes.size());
    // 0x28 is the quad flag 0x20 plus the size flag 8.
    EXPECT_EQ(0x28u, changes[0].flags);
    EXPECT_EQ(20, changes[0].size);
    EXPECT_EQ(Rectf(0.5f, 0, 0.5f, 1), changes[0].imageRect);
    EXPECT_EQ(1, changes[0].startPosition);
    EXPECT_EQ(43, changes[0].skipCharacters);
    // The text has no closing tag for a quad. The parser adds this record itself, so it skips no
    // characters, and it repeats the size.
    EXPECT_EQ(0x8028u, changes[1].flags);
    EXPECT_EQ(0, changes[1].skipCharacters);
    EXPECT_EQ(20, changes[1].size);

    const std::vector<TextFormatChange> coloured = Parse("<quad color=#0f0 material=2>");
    ASSERT_EQ(2u, coloured.size());
    // 0x34 is quad 0x20, material 0x10 and colour 4.
    EXPECT_EQ(0x34u, coloured[0].flags);
    EXPECT_EQ(0x00ff00ffu, Rgba(coloured[0].color));
    // Without position or size parameters the quad shows the whole image.
    EXPECT_EQ(Rectf(0, 0, 1, 1), coloured[0].imageRect);
}

TEST(TextFormatting, ScansStopAtTheEndOfTheText)
{
    // Cut-off tags, values and quads: every record stays within the text.
    const char* const texts[] = {"<quad x=0.5", "<quad width=", "<quad ", "<color=#ff0000", "<size=1", "<b>x</b"};
    for (const char* utf8 : texts)
    {
        UTF16String text(utf8);
        std::vector<TextFormatChange> changes;
        GetFormatString(text, changes);
        for (const TextFormatChange& change : changes)
            EXPECT_LE(change.startPosition + change.skipCharacters, text.length) << utf8;
        // Starting on the last character, a tag scan has nothing left to read and must report no
        // tag.
        int position = text.length - 1;
        bool closing = false;
        EXPECT_EQ(-1, GetTag(text.text, text.length, position, closing)) << utf8;
    }
    // A quad cut off by the end still nests: its records cover the rest of the text.
    const std::vector<TextFormatChange> cut = Parse("ab<quad x=0.5");
    ASSERT_EQ(2u, cut.size());
    EXPECT_EQ(0.5f, cut[0].imageRect.x);
    // The text has 13 characters and the tag starts at 2, so the record covers the remaining 11.
    EXPECT_EQ(11, cut[0].skipCharacters);
}

TEST(TextFormatting, FormatStackAppliesAndRemovesChanges)
{
    TextFormat base;
    base.size = 12;
    FormatStack stack(base);
    const std::vector<TextFormatChange> changes = Parse("<b><color=#0000ff><size=30>a</size></color></b>");
    ASSERT_EQ(6u, changes.size());
    // Records 0 to 2 are the opening tags and 3 to 5 the closing ones, innermost first, so each
    // later push undoes the latest change still on the stack.
    for (size_t i = 0; i < 3; ++i)
        stack.PushFormat(changes[i]);
    EXPECT_EQ(1u, stack.Current().style);
    EXPECT_EQ(0x0000ffffu, Rgba(stack.Current().color));
    EXPECT_EQ(30, stack.Current().size);
    stack.PushFormat(changes[3]);
    // With the size tag closed, the size falls back to the base's 12.
    EXPECT_EQ(12, stack.Current().size);
    stack.PushFormat(changes[4]);
    stack.PushFormat(changes[5]);
    EXPECT_EQ(1u, stack.Depth());
    EXPECT_EQ(0u, stack.Current().style);
    // One closing record too many: the stack must keep its base entry, or Current would have
    // nothing to return.
    stack.PushFormat(changes[5]); // the base format stays
    EXPECT_EQ(1u, stack.Depth());
}
