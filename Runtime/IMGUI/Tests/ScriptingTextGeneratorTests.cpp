// The script text generator natively: best fit, placement by anchor and
// pivot with vertical overflow, the flip to y up, and its vertex array.

#include "Runtime/IMGUI/ScriptingTextGenerator.h"
#include "Runtime/IMGUI/Tests/TextTestSupport.h"
#include "Runtime/IMGUI/TextLayoutLimits.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Tests/Support/LogMessageCapture.h"

#include <cstring>
#include <limits>

namespace
{
// Lays out short strings with a script text generator and checks the font size, cursors, lines and
// vertices it reports. Generate fixes the settings that most tests share, while tests of missing
// fonts or extreme numbers call GetStringRenderInfo themselves. One generator serves all the calls
// of a test, so each layout must fully replace the one before. Results are y up: with the default
// pivot (0, 1) the top left corner is the origin and rows run downwards into negative y.
const ColorRGBA32 kGeneratorWhite(255, 255, 255, 255);

class ScriptingText : public TextTest
{
protected:
    // Scale and line spacing are fixed at 1 and lines wrap horizontally. A font size of 0 falls
    // back to the font's own size.
    void Generate(const char* text, int fontSize, bool bestFit, int minSize, int maxSize, int verticalMode, int anchor,
                  Vector2f extents, Vector2f pivot = Vector2f(0, 1))
    {
        generator.GetStringRenderInfo(text, font, kGeneratorWhite, fontSize, 1, 1, 0, false, bestFit, minSize, maxSize, verticalMode,
                                      ScriptingTextGenerator::kHorizontalWrap, false, anchor, extents, pivot, false, false);
    }
    ScriptingTextGenerator generator;
};

TEST_F(ScriptingText, BestFitSearchesTheLargestSizeThatFits)
{
    struct Row
    {
        const char* name;
        Vector2f extents;
        int expected;
    } rows[] = {
        {"room for the largest", Vector2f(1000, 1000), 30},
        {"even the minimum overflows", Vector2f(1000, 5), 30}, // the first size, clamped into 20..30
        {"a middle size", Vector2f(1000, 30), 25},              // 25 × 19 ÷ 16 rounds to 30, 26 to 31
    };
    for (const Row& row : rows)
    {
        // The requested 40 is first clamped to 30. A height of 1000 takes that at once; a height
        // of 30 makes the search go down to 25; at a height of 5 even size 20 is too tall, and the
        // result is the clamped 30, not the minimum.
        Generate("Hello", 40, true, 20, 30, ScriptingTextGenerator::kVerticalWrap, kUpperLeft, row.extents);
        EXPECT_TRUE(generator.IsPopulated()) << row.name;
        EXPECT_EQ(row.expected, generator.GetFontSizeUsedForBestFit()) << row.name;
    }
    // 40 is above the maximum of 30, which shows that the limits count only for best fit.
    Generate("Hello", 40, false, 20, 30, ScriptingTextGenerator::kVerticalWrap, kUpperLeft, Vector2f(1000, 1000));
    EXPECT_EQ(40, generator.GetFontSizeUsedForBestFit()) << "without best fit the size as given";
}

TEST_F(ScriptingText, VerticalOverflowNeverRemapsTheAnchor)
{
    const Vector2f small(200, 5);
    Generate("Hello", 0, false, 0, 0, ScriptingTextGenerator::kVerticalOverflow, kLowerLeft, small);
    const float area = 5 + 0.0001f;
    EXPECT_FLOAT_EQ(-std::floor(area - kTestLineSpacing + 0.5f), generator.GetCharacters()[0].cursorPos.y) << "still the lower row";

    Generate("Hello", 0, false, 0, 0, ScriptingTextGenerator::kVerticalWrap, kLowerLeft, small);
    EXPECT_FLOAT_EQ(0, generator.GetCharacters()[0].cursorPos.y) << "a line taller than the area takes the upper row";
}

TEST_F(ScriptingText, ResultsAreFlippedToYUpAndCutToTheVerticesWritten)
{
    Generate("ab\ncd", 0, false, 0, 0, ScriptingTextGenerator::kVerticalWrap, kUpperLeft, Vector2f(200, 100), Vector2f(0, 1));
    ASSERT_TRUE(generator.IsPopulated());
    // Four vertices for each of six entries: the five characters, line break included, and one for
    // the end of the text.
    EXPECT_EQ(24, generator.GetVertexCount());
    EXPECT_EQ(24u, generator.GetVertices().size());
    ASSERT_EQ(2u, generator.GetLines().size());
    // Indices count the line break: a is 0, b is 1, the break is 2, so c starts the second line at
    // 3.
    EXPECT_EQ(3, generator.GetLines()[1].startCharIdx);
    EXPECT_EQ(int(kTestLineSpacing), generator.GetLines()[1].height);
    ASSERT_EQ(6u, generator.GetCharacters().size());
    EXPECT_EQ(Vector2f(0, -kTestLineSpacing), generator.GetCharacters()[3].cursorPos);
    EXPECT_EQ(FreeTypeAdvance('c', kTestFontSize), generator.GetCharacters()[3].charWidth);
    for (const UI::UIVertex& v : generator.GetVertices())
        EXPECT_LE(v.position.y, 0) << "y up, below the top edge";

    // The generator still holds the layout from above, so this also shows that a failed call
    // clears the populated state.
    generator.GetStringRenderInfo("x", nullptr, kGeneratorWhite, 0, 1, 1, 0, false, false, 0, 0, 0, 0, false, 0, Vector2f(10, 10),
                                  Vector2f(0, 1), false, false);
    EXPECT_FALSE(generator.IsPopulated()) << "no font, nothing laid out";
}

TEST_F(ScriptingText, NewVerticesAreTheNeutralVertex)
{
    generator.InitVerts(2);
    // Room for one character more than asked, for the end of the text: (2 + 1) x 4 = 12.
    ASSERT_EQ(12u, generator.GetVertices().size());
    for (const UI::UIVertex& v : generator.GetVertices())
    {
        EXPECT_EQ(Vector3f(0, 0, 0), v.position);
        EXPECT_EQ(Vector3f(0, 0, -1), v.normal);
        // All four channels are 255, so the check does not depend on their byte order.
        EXPECT_EQ(0xffffffffu, v.color.GetUInt32());
        EXPECT_EQ(Vector2f(0, 0), v.uv0);
        EXPECT_EQ(Vector2f(0, 0), v.uv1);
        EXPECT_TRUE(v.tangent.x == 1 && v.tangent.y == 0 && v.tangent.z == 0 && v.tangent.w == -1);
    }
}
// Settings whose area, offsets or line heights leave the float range are
// refused with one message; the rest lay out finite vertices and cursors.
TEST_F(ScriptingText, SettingsThatWouldPlaceTextOutsideTheFloatRangeAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Finite inputs can be refused too, because their products overflow: 2e38 at scale 2 is 4e38,
    // past the float maximum of about 3.4e38. Values exactly at a limit are still accepted, with
    // either sign.
    struct Row
    {
        const char* name;
        float lineSpacing, scale;
        Vector2f extents, pivot;
        bool populated;
    } rows[] = {
        {"control", 1, 1, Vector2f(200, 40), Vector2f(0.5f, 0.5f), true},
        {"the largest line spacing", -kMaxTextLineSpacing, 1, Vector2f(200, 40), Vector2f(0.5f, 0.5f), true},
        {"the largest area and pivot", 1, 1, Vector2f(kMaxTextLayoutArea, kMaxTextLayoutArea), Vector2f(-kMaxTextPivot, kMaxTextPivot), true},
        {"line spacing 1e30", 1e30f, 1, Vector2f(200, 40), Vector2f(0.5f, 0.5f), false},
        {"line spacing 3e38", 3e38f, 1, Vector2f(200, 40), Vector2f(0.5f, 0.5f), false},
        {"line spacing -3e38", -3e38f, 1, Vector2f(200, 40), Vector2f(0.5f, 0.5f), false},
        {"extents 2e38 at scale 2", 1, 2, Vector2f(2e38f, 2e38f), Vector2f(0.5f, 0.5f), false},
        {"extents 3e38 with pivot (-1, 2)", 1, 1, Vector2f(3e38f, 3e38f), Vector2f(-1, 2), false},
        {"scale 3e38", 1, 3e38f, Vector2f(200, 40), Vector2f(0.5f, 0.5f), false},
        {"pivot NaN", 1, 1, Vector2f(200, 40), Vector2f(nan, 0.5f), false},
        {"extents NaN", 1, 1, Vector2f(200, nan), Vector2f(0.5f, 0.5f), false},
        {"line spacing NaN", nan, 1, Vector2f(200, 40), Vector2f(0.5f, 0.5f), false},
        {"scale NaN", 1, nan, Vector2f(200, 40), Vector2f(0.5f, 0.5f), false},
    };
    for (const Row& row : rows)
    {
        // Made anew for each row, so the count covers that row's call alone.
        LogMessageCapture log;
        // The call takes scale before line spacing, the reverse of their order in Row. Both are
        // floats, so swapping them would still compile.
        generator.GetStringRenderInfo("Hello world\nline two", font, kGeneratorWhite, 14, row.scale, row.lineSpacing, 0, false, false,
                                      0, 0, ScriptingTextGenerator::kVerticalOverflow, ScriptingTextGenerator::kHorizontalOverflow,
                                      true, kMiddleCenter, row.extents, row.pivot, false, false);
        EXPECT_EQ(row.populated, generator.IsPopulated()) << row.name;
        EXPECT_EQ(row.populated ? 0u : 1u, log.Count()) << row.name;
        // A refused row has no layout to inspect.
        if (!row.populated)
            continue;
        // 11 characters, the line break, 8 more and the end of the text make 21 entries, times 4
        // is 84. The count is the same for every accepted row, as placement does not change it.
        EXPECT_EQ(84, generator.GetVertexCount()) << row.name;
        for (const UI::UIVertex& v : generator.GetVertices())
            EXPECT_TRUE(IsFinite(v.position)) << row.name;
        for (const UICharInfo& c : generator.GetCharacters())
            EXPECT_TRUE(IsFinite(c.cursorPos)) << row.name;
        // Checked apart from the vertices, since the extents could overflow while every position
        // stays finite.
        EXPECT_TRUE(IsFinite(generator.GetRectExtents())) << row.name;
    }
}
} // namespace
