// Character look-ups of baked and dynamic fonts: the direct and sorted tables,
// case rules, size and style overrides, line spacing and font names.

#include "Runtime/Filters/Misc/FontServices.h"
#include "Runtime/Filters/Misc/Tests/FontTestSupport.h"

namespace
{
// Builds one baked table entry whose size and style stay as the constructor leaves them. The tests
// tell entries apart by width or uvX, while every entry shares the same 8 by -8 vert rectangle.
Font::CharacterInfo Entry(unsigned index, float width, float uvX = 0)
{
    Font::CharacterInfo info;
    info.index = index;
    info.width = width;
    info.uv = Rectf(uvX, 0, 0.1f, 0.1f);
    info.vert = Rectf(0, 0, 8, -8);
    return info;
}

// Kept at namespace scope because the hook is installed as the address of a free function and so
// has nowhere else to count. A test that uses it must zero it first.
int gApplied = 0;
void CountTableApply()
{
    ++gApplied;
}

class FontTable : public FontTest
{
};
} // namespace

TEST_F(FontTable, CaseRulesUseTheLowByteAndTheOffset)
{
    Font* font = Make();
    // The offset is taken off after case conversion: 'a' becomes 'A', 65, and 65 - 32 gives glyph
    // 33.
    font->SetAsciiStartOffset(32);
    font->SetConvertCase(kUpperCase);
    struct Row
    {
        int convertCase;
        unsigned character;
        int glyph;
    };
    // With a case rule, 0x100 + 'b' (354) is cut to its low byte 98, upper-cased to 66 and gives
    // 34. Without one it stays whole, 354 - 32 = 322. 0xE9 is read as a signed char, -23, so its
    // glyph number is -55. The last row shows that a value outside the named rules leaves the
    // character alone.
    const Row rows[] = {
        {kUpperCase, 'a', 'A' - 32},          {kUpperCase, 'A', 'A' - 32},
        {kUpperCase, 0x100 + 'b', 'B' - 32},  {kUpperCase, 0xE9, int(static_cast<signed char>(0xE9)) - 32},
        {kLowerCase, 'Q', 'q' - 32},          {kLowerCase, '1', '1' - 32},
        {0, 0x100 + 'b', 0x100 + 'b' - 32},   {kDynamicFont, 'a', 'a' - 32},
        {3, 'a', 'a' - 32},
    };
    for (const Row& row : rows)
    {
        font->SetConvertCase(row.convertCase);
        EXPECT_EQ(row.glyph, font->GetGlyphNo(row.character)) << row.convertCase << " " << row.character;
    }
}

TEST_F(FontTable, BakedLookupsAnswerFromTheDirectAndSortedTables)
{
    Font* font = Make();
    font->SetConvertCase(kUpperCase);
    // The factor multiplies stored widths and is not added to them: 'A' is stored as 5 and reads
    // 10, the high entry as 7 and reads 14.
    font->SetKerning(2.0f);
    Font::CharacterInfo high = Entry(300, 7);
    font->SetCharacterRects({Entry('A', 5, 0.25f), Entry('B', 0), high});

    Rectf vert, uv;
    // Starts as true so that the later check proves the look-up wrote it.
    bool flipped = true;
    font->GetCharacterRenderInfo('a', vert, uv, flipped); // upper-cased to 'A'
    EXPECT_EQ(0.25f, uv.x);
    EXPECT_FALSE(flipped);
    EXPECT_EQ(10.0f, font->GetCharacterWidth('A'));
    // A direct entry of width 0 is no glyph in the texture, yet its rectangles are returned.
    EXPECT_TRUE(font->HasCharacterInTexture('A', 0, 0));
    EXPECT_FALSE(font->HasCharacterInTexture('B', 0, 0));
    font->GetCharacterRenderInfo('B', vert, uv, flipped);
    EXPECT_EQ(Rectf(0, 0, 8, -8), vert);
    // Missing glyphs give zero rectangles and width 0.
    font->GetCharacterRenderInfo('C', vert, uv, flipped);
    // Both rectangles still held the values of 'B' before this look-up, so empty ones prove that a
    // miss overwrites its outputs.
    EXPECT_EQ(Rectf(), vert);
    EXPECT_EQ(Rectf(), uv);
    EXPECT_EQ(0.0f, font->GetCharacterWidth('C'));

    // Case conversion keeps only the low byte; no conversion finds the high entry.
    font->SetConvertCase(0);
    EXPECT_EQ(14.0f, font->GetCharacterWidth(300));
    font->SetConvertCase(kUpperCase);
    // 300 is 0x12C, whose low byte 0x2C is a comma. The table has no comma, so the look-up misses
    // although entry 300 is still stored.
    EXPECT_EQ(0.0f, font->GetCharacterWidth(300));
}

TEST_F(FontTable, StoredIndexMinusOneTakesItsPositionAndTheFirstSortedDuplicateWins)
{
    Font* font = Make();
    // The first two entries take the indices 0 and 1 from their places in the list. The last entry
    // then claims index 1 as well, which sets up a clash in the direct table, while the two 400s
    // clash in the sorted one.
    font->SetCharacterRects({Entry(0xffffffffu, 3), Entry(0xffffffffu, 4), Entry(400, 5), Entry(400, 6), Entry(1, 9)});
    EXPECT_EQ(0u, font->GetCharacterRects()[0].index);
    EXPECT_EQ(1u, font->GetCharacterRects()[1].index);
    EXPECT_EQ(3.0f, font->GetCharacterWidth(0));
    EXPECT_EQ(9.0f, font->GetCharacterWidth(1)); // the direct table keeps the last
    EXPECT_EQ(5.0f, font->GetCharacterWidth(400)); // the sorted table the first
}

TEST_F(FontTable, BakedFontsRefuseSizeAndStyleOverrides)
{
    Font* font = Make();
    font->SetFontSize(12);
    font->SetCharacterRects({Entry('x', 6)});
    // Capturing starts after the table is filled, so only messages from look-ups are counted.
    LogMessageCapture log;
    EXPECT_EQ(6.0f, font->GetCharacterWidth('x', 12, 0)); // the font's own size is no override
    EXPECT_TRUE(log.Empty());
    // A refused override is reported but still answered, with the width of the plain entry.
    EXPECT_EQ(6.0f, font->GetCharacterWidth('x', 20, kStyleFlagBold));
    // Comparing the whole list also proves that the message came once.
    EXPECT_EQ(std::vector<std::string>{"Font size and style overrides are only supported for dynamic fonts."}, log.Messages());
}

TEST_F(FontTable, DynamicOverridesFindSizedEntriesOnly)
{
    Font* font = Make();
    font->SetConvertCase(kDynamicFont);
    font->SetFontSize(16);
    // Size and style are part of an entry's key, so the same character can be stored several times
    // with different widths.
    font->AddCharacterInfoEntry(Rectf(), Rectf(), 11, 'k', false, 24, kStyleFlagItalic);
    font->AddCharacterInfoEntry(Rectf(), Rectf(), 7, 'k', false, 16, 0); // the default size files as size 0
    EXPECT_EQ(0, font->GetCharacterRects()[1].size);
    EXPECT_EQ(11.0f, font->GetCharacterWidth('k', 24, kStyleFlagItalic));
    EXPECT_EQ(7.0f, font->GetCharacterWidth('k', 16, 0));
    // An entry of size 24 exists, but only in italic. The look-up wants both parts of the key to
    // match and gives 0 rather than the nearest entry.
    EXPECT_EQ(0.0f, font->GetCharacterWidth('k', 24, 0));
    // Dynamic fonts have every printable character; nothing is rasterised to say so.
    EXPECT_TRUE(font->HasCharacter(0x4E2D));
    EXPECT_FALSE(font->HasCharacter('\t'));
}

TEST_F(FontTable, LineSpacingScalesOnlyWithBothSizes)
{
    Font* font = Make();
    font->SetLineSpacing(20);
    EXPECT_EQ(20.0f, font->GetLineSpacing(0));
    // Without a font size there is nothing to divide by, so the spacing comes back unscaled.
    EXPECT_EQ(20.0f, font->GetLineSpacing(32)); // font size 0
    font->SetFontSize(10);
    // Spacing × asked size / font size: 20 × 20 / 10 = 40.
    EXPECT_EQ(40.0f, font->GetLineSpacing(20));
    EXPECT_EQ(20.0f, font->GetLineSpacing(0));
    // The inverse: 10 × 10 / 20 = 5.
    EXPECT_EQ(5.0f, font->GetFontSizeFromSpacing(10));
}

TEST_F(FontTable, HasCharacterInTextureMarksTheGlyphUsedThisFrame)
{
    Font* font = Make();
    font->SetConvertCase(kDynamicFont);
    font->AddCharacterInfoEntry(Rectf(), Rectf(), 5, 'm', false);
    // Moves past the frame in which the entry was added, so that 'm' no longer counts as in use.
    Font::s_FrameCount += 3;
    std::vector<uint16_t> characters;
    std::vector<int> sizes, styles;
    const uint16_t text[] = {'a'};
    EXPECT_EQ(1, font->CollectAllUsedCharacters(text, 1, characters, sizes, styles)); // not used this frame
    // This query has a side effect the next call depends on: a hit stamps the entry with the
    // current frame.
    EXPECT_TRUE(font->HasCharacterInTexture('m', 0, 0));
    EXPECT_EQ(2, font->CollectAllUsedCharacters(text, 1, characters, sizes, styles));
    // The same vectors went into both calls and hold just two characters, so each call replaces
    // what was there.
    EXPECT_EQ((std::vector<uint16_t>{'a', 'm'}), characters);
    // Characters from the text come with size -1, cached ones with the size they are filed under.
    EXPECT_EQ((std::vector<int>{-1, 0}), sizes);
}

TEST_F(FontTable, FontNamesAreForDynamicFonts)
{
    Font* font = Make();
    LogMessageCapture log;
    font->SetFontNames({"Other"});
    EXPECT_TRUE(font->GetFontNames().empty());
    EXPECT_EQ("Font.names can only be set for dynamic fonts.", log.Last());
    font->SetConvertCase(kDynamicFont);
    // Puts something in the cache, so that finding it empty after the names change means
    // something.
    font->AddCharacterInfoEntry(Rectf(), Rectf(), 5, 'm', false);
    font->SetFontNames({"Other"});
    EXPECT_EQ(std::vector<std::string>{"Other"}, font->GetFontNames());
    EXPECT_TRUE(font->GetCharacterRects().empty()); // the cache was reset
}

TEST_F(FontTable, AwakeningFromCodeReappliesTextMeshesButLoadingFromFileDoesNot)
{
    GetFontServices().applyToTextMeshes = &CountTableApply;
    Font* font = Make();
    // Zeroed after the font is made, so that only the awakenings below are counted.
    gApplied = 0;
    font->AwakeFromLoad(kDidLoadFromDisk);
    font->AwakeFromLoad(kDidLoadThreadedAndIntegrated);
    EXPECT_EQ(0, gApplied);
    font->AwakeFromLoad(kDefaultAwakeFromLoad);
    font->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_EQ(2, gApplied);
    // The services object is shared, so the hook is taken out again for the tests that follow.
    GetFontServices().applyToTextMeshes = nullptr;
}

TEST_F(FontTable, DynamicFontWithoutNamesIsNamedArial)
{
    Font* font = Make();
    // Must come before awakening, which supplies the fallback name and logs the message.
    font->SetConvertCase(kDynamicFont);
    LogMessageCapture log;
    font->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(std::vector<std::string>{"Arial"}, font->GetFontNames());
    EXPECT_EQ(std::vector<std::string>{"Font does not contain font names!"}, log.Messages());
}
