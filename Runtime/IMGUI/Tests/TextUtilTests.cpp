// Text measuring in the current text font, and the fall-back to the
// default font (absent in tests: the process has no built-in resources).

#include "Runtime/IMGUI/Tests/TextTestSupport.h"
#include "Runtime/IMGUI/TextUtil.h"

namespace
{
class TextUtil : public TextTest
{
protected:
    // The text font set by a test is cleared before the base class tears its objects down, so it
    // does not carry over into the next test.
    void TearDown() override
    {
        SetTextFont(nullptr);
        TextTest::TearDown();
    }
};

TEST_F(TextUtil, TheTextFontFallsBackToTheDefaultFontAndAMissingOneIsLoggedOnce)
{
    SetTextFont(font);
    EXPECT_EQ(font, GetTextFont());

    Font* gone = Make<Font>();
    SetTextFont(gone);
    // The new font is the last one in `made`. It leaves the list because the next line destroys
    // it.
    made.pop_back();
    DestroySingleObject(gone);
    // Capturing starts after the destruction, so the count covers the two lookups below.
    LogMessageCapture log;
    EXPECT_EQ(nullptr, GetTextFont());
    EXPECT_EQ(nullptr, GetTextFont());
    EXPECT_EQ(1, log.CountContaining("Couldn't load default font or font material!")) << "not at every attempt";
    EXPECT_TRUE(log.Contains("Couldn't load default font or font material!", kLogTypeLog));
}

TEST_F(TextUtil, MeasuresInTheTextFontThroughOneCacheEntry)
{
    SetTextFont(font);
    const UTF16String hello("Hello");
    EXPECT_EQ(Vector2f(FreeTypeWidth("Hello", kTestFontSize), kTestLineSpacing), CalcTextSize(hello));
    EXPECT_EQ(Vector2f(FreeTypeWidth("Hello", kTestFontSize), kTestLineSpacing), CalcTextSize(hello));
    EXPECT_EQ(1u, TextMeshGenerator2::GetEntryCount()) << "measured twice, laid out once";

    EXPECT_EQ(Vector2f(0, kTestLineSpacing), CalcTextSize(UTF16String("")));
    // The width holds "aaaa" and one pixel more, so "bbbb" wraps: two lines of 19 give 38.
    EXPECT_EQ(2 * kTestLineSpacing, CalcTextHeight(UTF16String("aaaa bbbb"), FreeTypeWidth("aaaa", kTestFontSize) + 1));

    const Rectf rect(10, 20, 200, 100);
    EXPECT_EQ(Vector2f(10 + FreeTypeAdvance('H', kTestFontSize), 20), GetCursorPosition(rect, hello, kUpperLeft, false, 1));
    // Index 5 is the end of "Hello", and the right edge is 10 + 200 = 210.
    EXPECT_EQ(Vector2f(210, 20), GetCursorPosition(rect, hello, kUpperRight, false, 5)) << "a right-aligned line ends at the edge";
}
} // namespace
