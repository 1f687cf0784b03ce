// The layout generator over DejaVu Sans at 16 pixels (ascent 15, line
// spacing 19): pens against FreeType's rounded advances, tabs, alignment,
// size and quad tags, line breaks by word wrap and the common baseline, and
// the limits on characters and materials.

#include "Runtime/IMGUI/Tests/TextTestSupport.h"

#include <string>

namespace
{
// The tab test checks this value against FreeType before its rows rely on it; the trailing-space
// test uses it to widen its first line.
const float kSpace = 5; // DejaVu Sans's space at 16 pixels, rounded

// The first letter whose rounded advance at 16 pixels is this width.
char LetterOfAdvance(float advance)
{
    // Comparing floats for equality works because rounded advances are whole numbers. The range
    // also takes in the six ASCII signs between Z and a, which serve as well, since only the width
    // matters to the caller.
    for (char c = 'A'; c <= 'z'; ++c)
        if (FreeTypeAdvance(static_cast<unsigned char>(c), kTestFontSize) == advance)
            return c;
    // Zero means that no character has this width; the caller asserts against it.
    return 0;
}

TEST_F(TextTest, PenPositionsAreTheSumsOfRoundedAdvances)
{
    Layout layout;
    LayOut(layout, "Hello", Settings());
    const std::vector<Vector2f>& positions = layout.generator->GetCharacterPositions();
    // Five characters give six positions: one in front of each and one after the last, where a
    // cursor at the end would stand.
    ASSERT_EQ(6u, positions.size());
    float pen = 0;
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(pen, positions[size_t(i)].x) << i;
        EXPECT_EQ(0, positions[size_t(i)].y) << i;
        EXPECT_EQ(FreeTypeAdvance(static_cast<unsigned char>("Hello"[i]), kTestFontSize), layout.generator->GetCharacterWidths()[size_t(i)]);
        // Each advance is rounded before it is added. Rounding only the sum could give a different
        // pen after a few letters.
        pen += FreeTypeAdvance(static_cast<unsigned char>("Hello"[i]), kTestFontSize);
    }
    EXPECT_EQ(pen, positions[5].x);
    const Rectf bounds = layout.generator->GetBounds();
    EXPECT_EQ(pen, bounds.width);
    EXPECT_EQ(kTestLineSpacing, bounds.height);
    EXPECT_TRUE(layout.fits);
}

TEST_F(TextTest, TabsStopAtMultiplesOfTheTabWidth)
{
    ASSERT_EQ(kSpace, FreeTypeAdvance(' ', kTestFontSize));
    // Stops lie 20 pixels apart, four spaces of 5. A tab moves to the next stop past the pen: from
    // 25 it goes to 40, and from exactly 20 it also goes to 40 rather than staying. The middle
    // column is the index of the x.
    struct Row
    {
        const char* text;
        int position;
        float x;
    } rows[] = {
        {"\tx", 1, 20},      // from pen 0
        {"\t\tx", 2, 40},    // from pen 20
        {"     \tx", 6, 40}, // from pen 25, past the first stop
    };
    for (const Row& row : rows)
    {
        Layout layout;
        LayOut(layout, row.text, Settings());
        EXPECT_EQ(row.x, layout.generator->GetCharacterPositions()[size_t(row.position)].x) << row.text;
    }
}

TEST_F(TextTest, CentredLinesMoveByTheRoundedHalfWhileBoundsRoundTheOtherWay)
{
    // An odd width is needed to tell the two roundings apart. Half of 13 is 6.5: the pen goes to
    // floor(-6.5 + 0.5) = -6, the bounds to floor(-6.5) = -7. A width of 12 would give -6 for
    // both.
    const char letter = LetterOfAdvance(13);
    ASSERT_NE(0, letter) << "no letter 13 pixels wide";
    const char text[2] = {letter, 0};
    Settings centred;
    centred.alignment = 1;
    Layout layout;
    LayOut(layout, text, centred);
    EXPECT_EQ(-6, layout.generator->GetCharacterPositions()[0].x);
    const Rectf bounds = layout.generator->GetBounds();
    EXPECT_EQ(-7, bounds.x);
    EXPECT_EQ(13, bounds.width);

    Settings right;
    right.alignment = 2;
    Layout rightLayout;
    LayOut(rightLayout, text, right);
    // Right alignment moves the line by its full width, so there is no half to round and the pen
    // and the bounds agree.
    EXPECT_EQ(-13, rightLayout.generator->GetCharacterPositions()[0].x);
    EXPECT_EQ(-13, rightLayout.generator->GetBounds().x);
}

TEST_F(TextTest, SizeTagsScaleByTheTagScale)
{
    // The scale applies to tagged sizes only: size 0 stands for the base size, 14 × 2 = 28, and 20
    // × 1.5 gives 30, while untagged text stays at 14.
    struct Row
    {
        const char* text;
        int fontSize;
        float tagScale;
        int laidOutSize;
    } rows[] = {
        {"<size=0>x</size>", 14, 2, 28},  // 0: the working size times the scale
        {"<size=20>x</size>", 14, 1.5f, 30},
        {"x", 14, 2, 14},                 // untagged text keeps the base size
    };
    for (const Row& row : rows)
    {
        Settings settings;
        settings.fontSize = row.fontSize;
        settings.tagSizeScale = row.tagScale;
        Layout layout;
        LayOut(layout, row.text, settings);
        // Widths are stored per character of the source text, tags included, so the x has to be
        // looked up by its place in the whole string.
        const int x = int(std::string(row.text).find('x'));
        EXPECT_EQ(FreeTypeAdvance('x', row.laidOutSize), layout.generator->GetCharacterWidths()[size_t(x)]) << row.text;
    }
}

TEST_F(TextTest, AQuadTagIsASquareOfTheAscentOnTheBaseline)
{
    const char* text = "<quad x=0 y=0 width=1 height=1>";
    Layout layout;
    LayOut(layout, text, Settings());
    // The image takes the vertex slot of the tag's closing bracket. The tag has 31 characters, so
    // that is character 30 and its quad starts at vertex 120.
    const int last = int(std::strlen(text)) - 1;
    const UI::UIVertex* quad = &layout.vertices[size_t(4 * last)];
    EXPECT_EQ(Vector3f(0, 0, 0), quad[0].position);
    EXPECT_EQ(Vector3f(kTestAscent, 0, 0), quad[1].position);
    EXPECT_EQ(Vector3f(kTestAscent, kTestAscent, 0), quad[2].position); // bottom on the baseline
    EXPECT_EQ(Vector3f(0, kTestAscent, 0), quad[3].position);
    // Texture coordinates run upward while positions run downward, so the top left corner has v 1
    // and the bottom right has v 0.
    EXPECT_EQ(Vector2f(0, 1), quad[0].uv0);
    EXPECT_EQ(Vector2f(1, 0), quad[2].uv0);
    // Six indices make one quad, so the other characters of the tag draw nothing.
    EXPECT_EQ(6u, layout.generator->GetIndices(0).size());
    EXPECT_EQ(kTestAscent, layout.generator->GetCharacterPositions()[size_t(last + 1)].x) << "the pen moves past the image";
}

TEST_F(TextTest, AnEmptyTextIsOneLineOfTheBaseHeight)
{
    Layout layout;
    LayOut(layout, "", Settings());
    ASSERT_EQ(1u, layout.generator->GetLines().size());
    EXPECT_EQ(kTestLineSpacing, layout.generator->GetLines()[0].height);
    // Even an empty text gets the closing four vertices. No index refers to them, so nothing is
    // drawn.
    EXPECT_EQ(4, layout.generator->GetVertexCount());
    EXPECT_TRUE(layout.generator->GetIndices(0).empty());
    const Rectf bounds = layout.generator->GetBounds();
    EXPECT_EQ(0, bounds.width);
    EXPECT_EQ(kTestLineSpacing, bounds.height);
}

TEST_F(TextTest, WordWrapBreaksLongWordsBeforeTheFirstCharacterPastTheWidth)
{
    Settings wrapped;
    // One pixel more than the first four letters need: d still fits and e does not. The word has
    // no space to break at, so the break falls inside it.
    wrapped.extents = Vector2f(FreeTypeWidth("abcd", kTestFontSize) + 1, FLT_MAX);
    Layout layout;
    LayOut(layout, "abcdefgh", wrapped);
    const std::vector<Vector2f>& positions = layout.generator->GetCharacterPositions();
    EXPECT_EQ(Vector2f(FreeTypeWidth("abc", kTestFontSize), 0), positions[3]);
    EXPECT_EQ(Vector2f(0, kTestLineSpacing), positions[4]);
    // A lower limit rather than an exact count, because the remaining letters may need a third
    // line, depending on their widths.
    ASSERT_LE(2u, layout.generator->GetLines().size());
    EXPECT_EQ(0, layout.generator->GetLines()[0].firstCharacter);
    EXPECT_EQ(4, layout.generator->GetLines()[1].firstCharacter);
}

TEST_F(TextTest, ALoneOverWideCharacterFollowsAnEmptyLine)
{
    Settings narrow;
    // Narrower than a W, which therefore fits on no line. It still has to be placed, so it goes to
    // the second line and leaves the first one empty, rather than breaking again and again.
    narrow.extents = Vector2f(5, FLT_MAX);
    Layout layout;
    LayOut(layout, "W", narrow);
    EXPECT_EQ(Vector2f(0, kTestLineSpacing), layout.generator->GetCharacterPositions()[0]);
    ASSERT_EQ(2u, layout.generator->GetLines().size());
    EXPECT_EQ(0, layout.generator->GetLines()[0].firstCharacter);
    EXPECT_EQ(2 * kTestLineSpacing, layout.generator->GetBounds().height);
}

TEST_F(TextTest, TrailingSpacesCountForTheWidestLineOnly)
{
    const float ab = FreeTypeWidth("ab", kTestFontSize), abSpaces = ab + 2 * kSpace;
    // The bounds take the widest line, so the line with the spaces has to be the wider one for the
    // last check to mean anything.
    ASSERT_GT(abSpaces, FreeTypeWidth("cd", kTestFontSize));
    Settings centred;
    centred.alignment = 1;
    // One pixel less than the whole text needs, so cd wraps while ab and its two spaces stay on
    // the first line.
    centred.extents = Vector2f(abSpaces + FreeTypeWidth("cd", kTestFontSize) - 1, FLT_MAX);
    Layout layout;
    LayOut(layout, "ab  cd", centred);
    const std::vector<Vector2f>& positions = layout.generator->GetCharacterPositions();
    // If ab were 20 wide, the line would start at -10; counting the 10 pixels of spaces would put
    // it at -15.
    EXPECT_EQ(std::floor(-ab / 2 + 0.5f), positions[0].x) << "aligned without the spaces";
    EXPECT_EQ(kTestLineSpacing, positions[4].y) << "the word wrapped";
    EXPECT_EQ(abSpaces, layout.generator->GetBounds().width) << "the widest line with the spaces";
}

TEST_F(TextTest, ALineWithASizeTagMovesAllItsGlyphsOntoOneBaseline)
{
    Layout layout;
    LayOut(layout, "a<size=32>b</size>", Settings());
    // Line height at 32 pixels: 19 × 2; baseline shift (32 ÷ 16 − 1) × 15.
    const float shift = kTestAscent;
    const std::vector<Vector2f>& positions = layout.generator->GetCharacterPositions();
    // The a keeps its own size, but its position moves down with the taller line. Position 10 is
    // the b, after one letter and the nine characters of the tag.
    EXPECT_EQ(shift, positions[0].y);
    EXPECT_EQ(shift, positions[10].y);
    EXPECT_EQ(2 * kTestLineSpacing, layout.generator->GetBounds().height);

    // The same letter without the tag is the reference. Comparing its four vertices shows that the
    // drawn quad moves by the shift, not just the cursor position.
    Layout plain;
    LayOut(plain, "a", Settings());
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(plain.vertices[size_t(k)].position.y + shift, layout.vertices[size_t(k)].position.y) << k;
}

TEST_F(TextTest, TextsStopAtTheSixteenBitIndexLimit)
{
    // Without a limit this text would need 4 × 20000 + 4 = 80004 vertices, more than the 65536
    // that a 16-bit index can address.
    const std::string longText(20000, 'a');
    Layout layout;
    LayOut(layout, longText.c_str(), Settings());
    EXPECT_EQ(kMaxTextCharacters, layout.generator->GetMaxCharacters());
    // Four vertices for each character laid out, plus the closing four. The vertex arrays in these
    // tests are sized by the same sum.
    EXPECT_EQ(4 * kMaxTextCharacters + 4, layout.generator->GetVertexCount());
    for (uint16_t index : layout.generator->GetIndices(0))
        ASSERT_LT(index, 4 * kMaxTextCharacters + 4);

    // The caller's vertex array bounds the characters too.
    std::vector<UI::UIVertex> few(10);
    UTF16String hello("Hello");
    // The generator writes into the vector passed last. Ten vertices hold two whole groups of
    // four; one is kept for the closing group, which leaves room for one character and gives 8
    // vertices in use.
    NativeTextGenerator short_(hello, *font, ColorRGBA32(255, 255, 255, 255), 0, 1, Vector2f(0, FLT_MAX), false, 0, 1, 0, 4, true, 1,
                               false, false, few);
    short_.Setup();
    short_.ProcessString();
    EXPECT_EQ(1, short_.GetMaxCharacters());
    EXPECT_EQ(8, short_.GetVertexCount());

    // Three vertices cannot hold even the closing group, so both steps report failure and no
    // vertex counts as written.
    std::vector<UI::UIVertex> none(3);
    NativeTextGenerator empty(hello, *font, ColorRGBA32(255, 255, 255, 255), 0, 1, Vector2f(0, FLT_MAX), false, 0, 1, 0, 4, true, 1,
                              false, false, none);
    EXPECT_FALSE(empty.Setup());
    EXPECT_FALSE(empty.ProcessString());
    EXPECT_EQ(0, empty.GetVertexCount());
}

TEST_F(TextTest, MaterialTagsPickTheIndexListAndOnlyEightExist)
{
    // There is one index list for each material up to the highest one used, so material 2 alone
    // gives three lists. 7 is the last one allowed; 8 and 9 warn and fall back to list 0.
    struct Row
    {
        const char* text;
        int materialCount;
        int material;
        bool warns;
    } rows[] = {
        {"<material=2>x</material>", 3, 2, false},
        {"<material=7>x</material>", 8, 7, false},
        {"<material=9>x</material>", 1, 0, true},
        {"<quad material=8 width=1 height=1>", 1, 0, true},
    };
    for (const Row& row : rows)
    {
        // A new capture for each row, set up before the layout runs, so that a warning from one
        // row cannot count for the next.
        LogMessageCapture log;
        Layout layout;
        LayOut(layout, row.text, Settings());
        EXPECT_EQ(row.materialCount, layout.generator->GetMaterialCount()) << row.text;
        // One visible character or one quad makes six indices, all of them in the chosen list.
        EXPECT_EQ(6u, layout.generator->GetIndices(row.material).size()) << row.text;
        EXPECT_EQ(row.warns, log.Contains("Only 8 materials are allowed per TextMesh.", kLogTypeWarning)) << row.text;
    }
}

TEST_F(TextTest, ALayoutThatStopsEarlyLeavesTheRestNeutral)
{
    Settings low;
    // The area is 28.5 pixels high: one line of 19 fits, but two need 38.
    low.extents = Vector2f(0, 1.5f * kTestLineSpacing);
    Layout layout;
    LayOut(layout, "aaaa\nbbbb\ncccc", low);
    EXPECT_FALSE(layout.fits);
    EXPECT_EQ(1u, layout.generator->GetLines().size()) << "the second line does not fit";
    // The vertex array is sized for the whole text. What lies past the reported count must equal a
    // default vertex, byte for byte, so that a caller who uses the full array sees no leftovers.
    const UI::UIVertex neutral;
    for (size_t i = size_t(layout.generator->GetVertexCount()); i < layout.vertices.size(); ++i)
        ASSERT_EQ(0, std::memcmp(&neutral, &layout.vertices[i], sizeof(neutral))) << i;

    Settings beyond = low;
    // This setting changes how far the layout goes, not what it reports: the text still counts as
    // not fitting.
    beyond.outOfBounds = true;
    Layout all;
    LayOut(all, "aaaa\nbbbb\ncccc", beyond);
    EXPECT_FALSE(all.fits);
    EXPECT_EQ(3u, all.generator->GetLines().size()) << "out-of-bounds generation goes on below the area";
}
} // namespace

namespace
{
TEST_F(TextTest, ATagCutByTheCharacterLimitLeavesNoStaleVertex)
{
    // The bold tag starts two characters before the limit and ends past it.
    std::string longText(kMaxTextCharacters - 2, 'a');
    // The three characters of the tag fall at the limit minus 2, the limit minus 1 and the limit
    // itself, so its end is cut off.
    longText += "<b>xx</b>";
    UTF16String units(longText.c_str());
    // The marker fills the array beforehand; a vertex that the generator skips still holds it
    // afterwards.
    UI::UIVertex stale;
    stale.position = Vector3f(-12345, -12345, -12345);
    // Sized for the full text, so the character limit ends the layout and not the length of the
    // array.
    std::vector<UI::UIVertex> vertices(size_t(4) * size_t(units.length) + 4, stale);
    NativeTextGenerator generator(units, *font, ColorRGBA32(255, 255, 255, 255), 0, 1, Vector2f(0, FLT_MAX), true, 0, 1, 0, 4, true, 1,
                                  false, false, vertices);
    generator.Setup();
    generator.ProcessString();
    ASSERT_EQ(4 * kMaxTextCharacters + 4, generator.GetVertexCount());
    for (int i = 0; i < generator.GetVertexCount(); ++i)
        ASSERT_NE(-12345, vertices[size_t(i)].position.z) << "vertex " << i << " left from before";
}
} // namespace

// The layout finds kerning pairs by binary search: a font whose stored pairs
// are out of order (written by another program) is put in order when it
// loads, so that every pair applies.
TEST_F(TextTest, KerningPairsStoredOutOfOrderAllApply)
{
    // Each call lays the text out anew, so it sees the kerning pairs that the font holds at that
    // moment. Vertex 4 is the first one of the second character.
    const auto secondPen = [&](const char* text) {
        Layout layout;
        LayOut(layout, text, Settings());
        return layout.vertices[4].position.x; // the second character's quad
    };
    // Both pens are measured before the font's pairs are replaced below.
    const float plainAV = secondPen("AV"), plainVA = secondPen("VA");
    // A sorts before V, so this order is the wrong way round for a binary search.
    font->GetKerningValues() = {{Font::KerningPair('V', 'A'), -2.0f}, {Font::KerningPair('A', 'V'), -3.0f}};
    // Loading puts the pairs in order. Without this call the search over the reversed list could
    // miss one of them.
    font->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_NE(plainAV, secondPen("AV")) << "the pair (A, V) applies";
    EXPECT_NE(plainVA, secondPen("VA")) << "the pair (V, A) applies";
}
