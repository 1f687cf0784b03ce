// Styles with real textures and the built-in font on the GL device (EGL):
// the state they pick, what they hand the GUI texture routine, text-field
// carets and selections, measuring, the shared resources, and repaints read
// back from the frame buffer.

#include "Runtime/Camera/RenderLayers/Tests/GUITestSupport.h"

#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/Tessaline.h"
#include "External/tessaline/Library/TexEnv.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/Tests/GUITestSupport.h"
#include "Runtime/Misc/MiscCore/PlayerSubsystemHooks.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Tests/Support/LogMessageCapture.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
// Draws styles and controls on a real GL device and checks them in two ways. Tests that call
// Record replace the texture and text routines with functions that note the calls in s_Draws and
// s_TextDraws, so the rectangle, borders, tint and material can be compared exactly. Tests of
// GUIReadBackTest leave the real routines in place, call Screen first and read pixels from the
// frame buffer. Both go through Pass, which wraps a body in the begin and end calls of clip state
// and GUI state. Hooks, hot control and screen pointer are global, so TearDown puts them back.
struct TextureDraw
{
    Rectf rect;
    Tovix::Texture* texture;
    int left, right, top, bottom;
    ColorRGBA32 color;
    Tovix::Material* material;
};
// Global because the hooks are plain function pointers and cannot carry a fixture with them. SetUp
// empties both, and tests clear the list again between steps where they count draws.
std::vector<TextureDraw> s_Draws;
int s_TextDraws = 0;

void RecordDraw(const Rectf& rect, Tovix::Texture* texture, int left, int right, int top, int bottom, ColorRGBA32 color,
                Tovix::Material* material)
{
    // Filled by position, so the fields of TextureDraw must stay in the order of these arguments.
    s_Draws.push_back({rect, texture, left, right, top, bottom, color, material});
}

// Counts the calls and ignores what would be drawn, which is enough to tell whether a style got as
// far as its text.
void CountText(const Rectf&, TextMeshGenerator2&, ColorRGBA32)
{
    ++s_TextDraws;
}

class GUIStyleGLTest : public GUIGLTest
{
protected:
    void SetUp() override
    {
        GUIGLTest::SetUp();
        // The base may skip the test, and then nothing is set up here. TearDown asks the same
        // question so that it does not clean up what was never made.
        if (IsSkipped())
            return;
        InitGUIState();
        s_Draws.clear();
        s_TextDraws = 0;
    }
    void TearDown() override
    {
        if (!IsSkipped())
        {
            // The recording functions come off first, so that they do not stay installed for tests
            // that draw for real.
            IMGUI::SetDrawGUITextureFunction(nullptr);
            IMGUI::SetRenderGUITextFunction(nullptr);
            CleanupGUIStyleResources();
            CleanupGUIState();
            // The global pointer refers to a member of this fixture, so it has to be dropped
            // before the fixture is destroyed.
            SetScreenManager(nullptr);
            // This value outlives the GUI state cleaned up above; left set, it would suppress the
            // hover look in a later test.
            GetEternalGUIState().m_HotControl = 0;
        }
        // Last, in the reverse of SetUp, so that the cleanup above still has what the base set up.
        GUIGLTest::TearDown();
    }
    // Tests opt in to recording. One that reads pixels back must not call this, since recorded
    // draws do not reach the frame buffer.
    void Record()
    {
        IMGUI::SetDrawGUITextureFunction(&RecordDraw);
        IMGUI::SetRenderGUITextFunction(&CountText);
    }
    // A frame buffer and a screen of that size.
    void Screen(int width, int height)
    {
        // The same numbers go to the frame buffer and to the screen manager, so that one GUI unit
        // is one pixel in the read-back tests.
        MakeFrameBuffer(width, height);
        screen.SetupScreenManagerEditor(float(width), float(height));
        SetScreenManager(&screen);
    }
    GUIState& State() { return GetGUIState(); }
    void Pass(Participant& who, const InputEvent& event, const std::function<void()>& body)
    {
        GUIState& state = State();
        // The event must be set first, because the clip state begins with the state's current
        // event. The clip state is also the last to end, so it encloses the whole GUI pass.
        state.SetEvent(event);
        state.m_GUIClipState.BeginOnGUI(*state.m_CurrentEvent);
        state.BeginOnGUI(who.objectState);
        body();
        state.EndOnGUI();
        state.m_GUIClipState.EndOnGUI(*state.m_CurrentEvent);
    }
    void Repaint(const std::function<void()>& body) { Pass(participant, MakeEvent(InputEvent::kRepaint), body); }

    ScreenManager screen;
    // One script for all the passes of a test, so the IDs of its controls carry over from pass to
    // pass.
    Participant participant;
};

TEST_F(GUIStyleGLTest, TheStateDrawnIsTheFirstWithABackgroundInTheSelectionOrder)
{
    Record();
    // The first eight values double as state indices for SetStyleState and as indices into
    // textures, so their order is fixed. kNone stands for no draw at all.
    enum { kNormal, kHover, kActive, kFocused, kOnNormal, kOnHover, kOnActive, kOnFocused, kNone };
    Texture2D* textures[8];
    // All eight are white: the states are told apart by the address of the texture and not by its
    // look.
    for (Texture2D*& texture : textures)
        texture = &SolidTexture(kWhite);
    // One bit for each of the eight states. Taking out bit 3, kFocused, leaves 0xf7, a style with
    // every look but the focused one.
    const unsigned kAll = 0xff;
    const struct
    {
        unsigned backgrounds; // bit n: state n has one
        bool hover, active, on, focused, enabled, allowHover;
        int expected;
    } cases[] = {
        {kAll, false, false, false, false, true, true, kNormal},
        {kAll, true, false, false, false, true, true, kHover},
        {kAll, true, true, false, false, true, true, kActive},
        {kAll, false, true, false, false, true, true, kNormal}, // active needs the hover
        {kAll, false, false, false, true, true, true, kFocused},
        {kAll & ~(1u << kFocused), false, false, false, true, true, true, kHover}, // focus without its look shows hover
        {kAll & ~(1u << kActive), true, true, false, false, true, true, kHover},
        {kAll, true, true, false, true, false, true, kNormal}, // disabled
        {kAll, true, false, false, false, true, false, kNormal}, // hover not allowed
        {kAll, false, false, true, false, true, true, kOnNormal},
        {kAll, true, true, true, false, true, true, kOnActive},
        {kAll, false, false, true, true, true, true, kOnFocused},
        {kAll & ~(1u << kOnHover), true, false, true, false, true, true, kOnNormal},
        {kAll & ~(1u << kOnHover) & ~(1u << kOnNormal), true, false, true, false, true, true, kNormal},
        {kAll, true, true, true, true, false, true, kOnNormal}, // disabled and on
        {0, true, true, false, true, true, true, kNone},
    };
    for (const auto& c : cases)
    {
        // A new style for each row, so that no background from the row before is left in a state
        // that should have none.
        GUIStyle style;
        for (int i = 0; i < 8; ++i)
            style.SetStyleState(i, ColorRGBAf(0, 0, 0, 1), (c.backgrounds & (1u << i)) ? textures[i] : nullptr);
        // Kept in the eternal state, outside the GUI state, so it carries over between rows and is
        // set back to true after the loop.
        GetEternalGUIState().m_AllowHover = c.allowHover;
        s_Draws.clear();
        Repaint([&] {
            State().m_OnGUIState.m_Enabled = c.enabled;
            // Empty content, so the background is the one thing the style could draw and a single
            // recorded draw is the whole result.
            GUIContent content;
            style.Draw(State(), Rectf(0, 0, 10, 10), content, c.hover, c.active, c.on, c.focused);
        });
        if (c.expected == kNone)
        {
            EXPECT_TRUE(s_Draws.empty()) << "row " << (&c - cases);
        }
        else
        {
            ASSERT_EQ(1u, s_Draws.size()) << "row " << (&c - cases);
            EXPECT_EQ(textures[c.expected], s_Draws[0].texture) << "row " << (&c - cases);
        }
    }
    GetEternalGUIState().m_AllowHover = true;
}

TEST_F(GUIStyleGLTest, BackgroundsTakeTheFixedSizeTheOverflowBordersAndTheTint)
{
    Record();
    GUIStyle style;
    style.SetStyleState(0, ColorRGBAf(0, 0, 0, 1), &SolidTexture(kWhite));
    style.m_FixedWidth = 50;
    // Four different borders here and four different overflows below, so that two swapped sides
    // would show in the recorded values.
    style.m_Border = RectOffset{1, 2, 3, 4};
    style.m_Overflow = RectOffset{5, 6, 7, 8};
    Repaint([&] {
        GUIContent content;
        State().m_OnGUIState.m_Color = ColorRGBAf(1, 0.5f, 1, 1);
        // The width of 300 gives way to the fixed 50, while the height has no fixed size and stays
        // 30.
        style.Draw(State(), Rectf(10.4f, 20.6f, 300, 30), content, false, false, false, false);
        State().m_OnGUIState.m_Enabled = 0;
        style.Draw(State(), Rectf(0, 0, 300, 30), content, false, false, false, false);
    });
    ASSERT_EQ(2u, s_Draws.size());
    // The corner 10.4, 20.6 rounds to 10, 21. Taking off the left overflow 5 and the top overflow
    // 7 gives 5, 14. The size becomes 50 + 5 + 6 = 61 by 30 + 7 + 8 = 45.
    EXPECT_EQ(Rectf(10 - 5, 21 - 7, 50 + 11, 30 + 15), s_Draws[0].rect) << "50 wide, rounded, grown by the overflow";
    EXPECT_EQ(1, s_Draws[0].left);
    EXPECT_EQ(4, s_Draws[0].bottom);
    EXPECT_EQ(ColorRGBA32(255, 128, 255, 255), s_Draws[0].color);
    EXPECT_EQ(GetGUIBlendMaterial(), s_Draws[0].material);
    EXPECT_EQ(128, s_Draws[1].color.a) << "a disabled GUI halves the alpha";

    // Wholly above or below the visible area: nothing at all.
    s_Draws.clear();
    Repaint([&] {
        // Has text this time, so the count of 0 below shows that the text is skipped along with
        // the background.
        GUIContent content("hidden");
        style.Draw(State(), Rectf(0, 50000, 10, 10), content, false, false, false, false);
    });
    EXPECT_TRUE(s_Draws.empty());
    EXPECT_EQ(0, s_TextDraws);
}

TEST_F(GUIStyleGLTest, ControlsDrawOnlyDuringRepaintAndTheirSituationComesFromTheState)
{
    Record();
    GUIStyle style;
    Texture2D& normal = SolidTexture(kWhite);
    Texture2D& hover = SolidTexture(kRed);
    style.SetStyleState(0, ColorRGBAf(0, 0, 0, 1), &normal);
    style.SetStyleState(1, ColorRGBAf(0, 0, 0, 1), &hover);
    const Rectf rect(10, 10, 80, 20);
    GUIContent content("Press", "the tip");
    const int types[] = {InputEvent::kLayout, InputEvent::kMouseMove, InputEvent::kMouseDown, InputEvent::kMouseUp,
                         InputEvent::kKeyDown, InputEvent::kUsed};
    for (int type : types)
    {
        // The mouse at 20, 20 lies inside the rectangle, so these controls do react to the events;
        // what is checked is that none of them draws.
        Pass(participant, MakeEvent(type, 20, 20), [&] {
            IMGUI::GUIButton(State(), rect, content, style);
            IMGUI::GUIToggle(State(), rect, true, content, style);
            IMGUI::GUILabel(State(), rect, content, style);
        });
        EXPECT_TRUE(s_Draws.empty()) << type;
        EXPECT_EQ(0, s_TextDraws) << type;
    }
    // Starts the repaint with nobody holding the mouse, whatever the events above left behind. A
    // hot control would hide the hover look, as the last part of this test shows.
    GetEternalGUIState().m_HotControl = 0;

    bool offered = false;
    Pass(participant, MakeEvent(InputEvent::kRepaint, 20, 20), [&] {
        IMGUI::GUIButton(State(), rect, content, style);
        // Read inside the body, because the tooltip is dropped when the pass ends.
        offered = State().m_OnGUIState.m_MouseTooltip != nullptr;
    });
    ASSERT_EQ(1u, s_Draws.size());
    EXPECT_EQ(&hover, s_Draws[0].texture) << "the mouse is over it and nothing holds the mouse";
    EXPECT_EQ(1, s_TextDraws);
    EXPECT_TRUE(offered);
    EXPECT_TRUE(State().m_MouseUsed);

    s_Draws.clear();
    // Stands for some other control. With it hot, the button under the mouse falls back to its
    // normal look.
    GetEternalGUIState().m_HotControl = 12345;
    Pass(participant, MakeEvent(InputEvent::kRepaint, 20, 20), [&] { IMGUI::GUIButton(State(), rect, content, style); });
    ASSERT_EQ(1u, s_Draws.size());
    EXPECT_EQ(&normal, s_Draws[0].texture) << "another control holds the mouse: no hover";
}

TEST_F(GUIStyleGLTest, CaretsAndSelectionsFollowTheLayout)
{
    Record();
    GUIStyle style;
    const float line = style.GetLineHeight();
    // The heights compared below are multiples of the line height, so a height of 0 would make
    // those checks mean nothing.
    ASSERT_GT(line, 0);

    // A caret after the last character of a field its text overfills stays inside.
    GUIContent full("WWWWWWWWWW");
    const Rectf narrow(0, 0, 40, 20);
    // Makes sure the text really overfills the field; with narrower glyphs the caret would stay
    // inside by itself and the test would show nothing.
    ASSERT_GE(style.GetCursorPixelPosition(narrow, full, full.m_Text.length).x, narrow.width);
    // Both ends are 10, so there is nothing selected and a caret is drawn. It takes the first
    // colour, red; the second is for selections.
    Repaint([&] { style.DrawTextSelection(State(), narrow, full, 10, 10, ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 0, 1, 1)); });
    ASSERT_EQ(1u, s_Draws.size());
    // The bar sits one pixel left of the cursor position. For a position of 40, the field's right
    // edge, it covers 39 to 40 and stays inside.
    EXPECT_EQ(style.GetCursorPixelPosition(narrow, full, 10).x - 1, s_Draws[0].rect.x);
    EXPECT_EQ(1, s_Draws[0].rect.width);
    EXPECT_EQ(line, s_Draws[0].rect.height);
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), s_Draws[0].color);

    // Three lines: from the middle of the first to the middle or the start of the third.
    GUIContent lines("abcd\nefgh\nijkl");
    const Rectf box(0, 0, 200, 100);
    const struct
    {
        // With the line breaks counted, the lines start at 0, 5 and 10. From 2 to 12 touches all
        // three lines. From 2 to 10 ends right at the start of the third, where nothing is
        // selected, so two rectangles are left. Swapped ends must give the same result.
        int first, last;
        size_t rectangles;
    } cases[] = {{2, 12, 3}, {12, 2, 3}, {2, 10, 2}, {1, 3, 1}};
    for (const auto& c : cases)
    {
        s_Draws.clear();
        Repaint([&] { style.DrawTextSelection(State(), box, lines, c.first, c.last, ColorRGBAf(1, 1, 1, 1), ColorRGBAf(0, 0, 1, 1)); });
        EXPECT_EQ(c.rectangles, s_Draws.size()) << c.first << ".." << c.last;
        // The shape is checked for the three-line selections, the ones that have a full line
        // between a first and a last part.
        if (c.rectangles == 3)
        {
            EXPECT_EQ(200 - s_Draws[0].rect.x, s_Draws[0].rect.width) << "the first line's rest";
            EXPECT_EQ(Rectf(0, s_Draws[0].rect.y + line, 200, line), s_Draws[1].rect) << "the full line between";
        }
    }

    // A disabled GUI shows neither caret nor selection.
    s_Draws.clear();
    Repaint([&] {
        State().m_OnGUIState.m_Enabled = 0;
        style.DrawTextSelection(State(), box, lines, 2, 12, ColorRGBAf(1, 1, 1, 1), ColorRGBAf(0, 0, 1, 1));
        style.DrawCursor(State(), box, lines, 2, ColorRGBAf(1, 1, 1, 1));
    });
    EXPECT_TRUE(s_Draws.empty());

    // A composition underline over two lines draws one bar per line.
    s_Draws.clear();
    // Characters 2 to 7 cover the end of the first line and the start of the second, which begins
    // at 5.
    Repaint([&] { style.DrawTextUnderline(State(), box, lines, 2, 7, style.m_Normal); });
    ASSERT_EQ(2u, s_Draws.size());
    EXPECT_LT(s_Draws[0].rect.y, s_Draws[1].rect.y);
    // The bar is at least one pixel thick, so that it does not vanish at small sizes.
    EXPECT_GE(s_Draws[0].rect.height, 1);
}

TEST_F(GUIStyleGLTest, AnUnderlineEndsEvenWhenTheFontReportsNoLineHeight)
{
    Record();
    GUIStyle style;
    GUIContent lines("abcd\nefgh\nijkl");
    const Rectf box(0, 0, 200, 100);
    // Has to come before the spacing is set to 0. The cached layout keeps the three lines at
    // different heights, so the underline must cross real distances with a line height of 0 to
    // step by.
    style.GetCursorPixelPosition(box, lines, 0); // the layout is cached with the lines apart
    Font* font = style.GetCurrentFont();
    const float spacing = font->GetLineSpacing();
    font->SetLineSpacing(0);
    Repaint([&] { style.DrawTextUnderline(State(), box, lines, 1, 12, style.m_Normal); });
    // The spacing was changed on the font itself and not on the style, so it is put back for
    // whoever uses the font next.
    font->SetLineSpacing(spacing);
    EXPECT_FALSE(s_Draws.empty());
    // The box is 100 high. Stepping by at least a pixel keeps the count below that, whereas
    // stepping by the reported 0 would not get to the last line.
    EXPECT_LT(s_Draws.size(), 100u) << "one bar per pixel row at most";
}

TEST_F(GUIStyleGLTest, SizesCountThePaddingTheFixedSizesAndTheWrapMinimum)
{
    GUIStyle style;
    style.m_Padding = RectOffset{2, 2, 2, 2};
    GUIContent empty;
    EXPECT_EQ(Vector2f(4, style.GetLineHeight() + 4), style.CalcSize(empty)) << "an empty label is one line tall";

    GUIContent word("Hello");
    const Vector2f size = style.CalcSize(word);
    style.m_FixedWidth = 80;
    // A fixed width is the whole width: 80, not 80 plus the padding of 4. The height stays as
    // measured.
    EXPECT_EQ(Vector2f(80, size.y), style.CalcSize(word));
    style.m_FixedHeight = 7;
    EXPECT_EQ(Vector2f(80, 7), style.CalcSize(word));
    // The fixed height wins even at a width of 10, which is too narrow for the word.
    EXPECT_EQ(7, style.CalcHeight(word, 10));
    // 0 means not fixed, so the measurements below depend on the content again.
    style.m_FixedWidth = style.m_FixedHeight = 0;

    GUIContent sentence("The quick brown fox jumps over the lazy dog");
    float low = 0, high = 0;
    style.CalcMinMaxWidth(sentence, &low, &high);
    EXPECT_GT(high, 100);
    EXPECT_EQ(high, low) << "without wrapping both are the sentence";
    const float unwrapped = high;
    style.m_WordWrap = true;
    style.CalcMinMaxWidth(sentence, &low, &high);
    // With wrapping on, the minimum is 32 for the text plus 2 + 2 of padding, 36, and no longer
    // the width of the sentence. The maximum still is the unwrapped width.
    EXPECT_EQ(32 + 4, low);
    EXPECT_EQ(unwrapped, high);
    EXPECT_GT(style.CalcHeight(sentence, 60), style.CalcHeight(sentence, 1000)) << "narrower wraps into more lines";
}

// A size is never negative: a negative fixed size a script set measures 0,
// on its own or with the other side fixed too.
TEST_F(GUIStyleGLTest, NegativeFixedSizesMeasureZero)
{
    const struct
    {
        float fixedWidth, fixedHeight;
    } rows[] = {{-1, 0}, {0, -1}, {-1e9f, 1e9f}, {1e9f, -1e9f}, {-3e38f, -3e38f}};
    GUIContent word("Hello");
    for (const auto& row : rows)
    {
        GUIStyle style;
        style.m_FixedWidth = row.fixedWidth;
        style.m_FixedHeight = row.fixedHeight;
        const Vector2f size = style.CalcSize(word);
        EXPECT_GE(size.x, 0) << row.fixedWidth << " " << row.fixedHeight;
        EXPECT_GE(size.y, 0) << row.fixedWidth << " " << row.fixedHeight;
        // A positive fixed width must come back unchanged and a negative one as 0. For a width of
        // 0, meaning not fixed, size.x is compared with itself, so that row claims nothing here.
        EXPECT_EQ(row.fixedWidth > 0 ? row.fixedWidth : row.fixedWidth < 0 ? 0 : size.x, size.x);
        EXPECT_GE(style.CalcHeight(word, 100), 0) << row.fixedHeight;
        // Both start below zero, so a call that left them untouched would fail the checks.
        float low = -1, high = -1;
        style.CalcMinMaxWidth(word, &low, &high);
        EXPECT_GE(low, 0) << row.fixedWidth;
        EXPECT_GE(high, 0) << row.fixedWidth;
    }
}

// Scripts may set any int on each side: the two sides add up as wide
// integers, never wrapping to the other sign.
TEST_F(GUIStyleGLTest, PaddingAndOverflowSumsNeverWrap)
{
    const int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    // The second row adds up to 2000000000, which still fits an int. The third gives 2147483648
    // and the fourth -2147483649, each one past the range, where a 32-bit sum would change sign.
    const RectOffset rows[] = {{10, 20, 5, 7}, {1000000000, 1000000000, 0, 0}, {kMax, 1, kMax, 1}, {kMin, -1, kMin, -1}};
    for (const RectOffset& padding : rows)
    {
        GUIStyle style;
        style.m_Padding = padding;
        // A negative padding shrinks a size down to 0, not below.
        const float horizontal = std::max(0.0f, float(int64_t(padding.m_Left) + padding.m_Right));
        // Not limited to 0 yet, unlike the horizontal sum: an empty label is one line tall, so a
        // negative padding first eats into that line and the limit applies to the total.
        const float vertical = float(int64_t(padding.m_Top) + padding.m_Bottom);
        GUIContent empty;
        const float height = std::max(0.0f, style.GetLineHeight() + vertical);
        EXPECT_EQ(Vector2f(horizontal, height), style.CalcSize(empty)) << padding.m_Left;
        EXPECT_EQ(height, style.CalcHeight(empty, 100)) << padding.m_Left;
        float low = 0, high = 0;
        style.CalcMinMaxWidth(empty, &low, &high);
        EXPECT_EQ(horizontal, low) << padding.m_Left;
        EXPECT_EQ(horizontal, high) << padding.m_Left;
        // True for the second and third rows, where the padding alone is wider than the 100 on
        // offer. The first row has just 30.
        if (horizontal > 100)
        {
            EXPECT_EQ(0, style.GetNumCharactersThatFitWithinWidth(UTF16String("ii"), 100)) << "no room past the padding";
        }
    }

    Record();
    GUIStyle style;
    style.SetStyleState(0, ColorRGBAf(0, 0, 0, 1), &SolidTexture(kWhite));
    // Left and right add up to 2147483648, as do top and bottom. A wrapped sum would make the
    // background narrower than its 300 instead of wider.
    style.m_Overflow = RectOffset{kMax, 1, kMax, 1};
    Repaint([&] {
        GUIContent content;
        style.Draw(State(), Rectf(0, 0, 300, 30), content, false, false, false, false);
    });
    ASSERT_EQ(1u, s_Draws.size());
    EXPECT_EQ(300 + 2147483648.0f, s_Draws[0].rect.width) << "grown, not shrunk by a wrapped sum";
}

TEST_F(GUIStyleGLTest, CharactersThatFitAreMeasuredAtTheStylesOwnSizeAndStyle)
{
    GUIStyle style;
    Font* font = style.GetCurrentFont();
    ASSERT_NE(nullptr, font);
    ASSERT_TRUE(font->IsDynamic());
    // 3 + 5 = 8 pixels go to the padding before any character fits, which is why 8 is the width
    // that holds none.
    style.m_Padding = RectOffset{3, 5, 0, 0};
    const UTF16String text("iiii");
    const struct
    {
        int size, fontStyle;
    } settings[] = {{0, 0}, {24, 0}, {30, 1}};
    for (const auto& s : settings)
    {
        style.m_FontSize = s.size;
        style.m_FontStyle = s.fontStyle;
        EXPECT_EQ(0, style.GetNumCharactersThatFitWithinWidth(text, 8)) << "a width of just the padding";
        EXPECT_EQ(4, style.GetNumCharactersThatFitWithinWidth(text, 1000)) << "size " << s.size << " style " << s.fontStyle;
        // Measured on the font directly with the style's size and font style, so the next check
        // fails if the style measures with other settings.
        const float one = font->GetCharacterWidth('i', s.size, unsigned(s.fontStyle));
        // Room for two characters and half a pixel more. The half keeps rounding from losing the
        // second one and is too little for a third.
        EXPECT_EQ(2, style.GetNumCharactersThatFitWithinWidth(text, 8 + 2 * one + 0.5f)) << "size " << s.size;
    }
}

TEST_F(GUIStyleGLTest, TheSharedMaterialsClipTextureFontsAndSkinComeFromTheBuiltinResources)
{
    {
        // The block limits the capture to loading the font, so messages from the checks after it
        // do not count.
        LogMessageCapture log;
        ASSERT_NE(nullptr, GUIStyle::GetBuiltinFont());
        EXPECT_TRUE(log.Empty()) << "the font and its texture load quietly: " << log.Last();
    }
    // Same order as the shader names below; the loop pairs them by index.
    Tovix::Material* materials[] = {GetGUIBlitMaterial(), GetGUIBlendMaterial(), GetGUITextMaterial()};
    const char* shaders[] = {"Hidden/Internal-GUITextureBlit", "Hidden/Internal-GUITextureClip", "Hidden/Internal-GUITextureClipText"};
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_NE(nullptr, materials[i]) << shaders[i];
        EXPECT_EQ(13, materials[i]->GetHideFlags());
        ASSERT_NE(nullptr, materials[i]->GetShader());
        EXPECT_EQ(shaders[i], materials[i]->GetShader()->GetScriptClassName());
    }
    // The second call must give the same object as the one in the array, as other code compares
    // the material by address.
    EXPECT_EQ(materials[1], GetGUIBlendMaterial()) << "made once";

    Texture2D* clip = GUIStyle::GetClipTexture();
    ASSERT_NE(nullptr, clip);
    EXPECT_EQ(16, clip->GetDataWidth());
    EXPECT_EQ(kTexFormatAlpha8, clip->GetTextureFormat());
    // One byte per texel in rows of 16, so texel x, y is at 16 * y + x. The checks find 0 at 0, 0
    // and 15, 0 and at 7, 15 on the last row, and 255 at 1, 1 and 14, 14: an empty border one
    // texel wide around a full inside.
    const uint8_t* texels = clip->GetRawImageData();
    EXPECT_EQ(0, texels[0]);
    EXPECT_EQ(0, texels[15]);
    EXPECT_EQ(255, texels[16 + 1]);
    EXPECT_EQ(255, texels[16 * 14 + 14]);
    EXPECT_EQ(0, texels[16 * 15 + 7]);
    Tessaline::FastPropertyName clipName;
    clipName.Init("_GUIClipTexture");
    // The clip texture is a global shader property. Its generated coordinates and its matrix name
    // have to be set along with it, since shaders use them to find the clip area.
    const Tessaline::TexEnv* texEnv = Tessaline::g_GlobalProperties->GetTexEnv(clipName);
    ASSERT_NE(nullptr, texEnv);
    EXPECT_EQ(kTexGenEyeLinear, texEnv->GetTexGen());
    EXPECT_EQ(clip, texEnv->GetTexture());
    Tessaline::FastPropertyName matrixName;
    matrixName.Init("_GUIClipTextureMatrix");
    EXPECT_EQ(matrixName.index, texEnv->GetMatrixName().index);

    ASSERT_NE(nullptr, GetPlayerSubsystemHooks().resetDefaultGUIFont);
    // Goes through the hook, as the player does, and the default font has to be the built-in one
    // afterwards.
    GetPlayerSubsystemHooks().resetDefaultGUIFont();
    ASSERT_NE(nullptr, GUIStyle::GetDefaultFont());
    EXPECT_EQ(GUIStyle::GetBuiltinFont(), GUIStyle::GetDefaultFont());
    EXPECT_EQ(std::string("Arial.ttf"), GUIStyle::GetDefaultFont()->GetName());

    EXPECT_EQ(nullptr, GetBuiltinSkin(0)) << "written without the engine assembly, the file has no skin";
    EXPECT_EQ(nullptr, GetBuiltinSkin(1));
    EXPECT_EQ(nullptr, GetDefaultSkin(7));
}

// ---------------------------------------------------------------------------
// Read back from the frame buffer

// GUI coordinates run down from the top; the frame buffer's rows run up.
class GUIReadBackTest : public GUIStyleGLTest
{
protected:
    // Turns a GUI row into a frame buffer row: with a height of 64, GUI row 8 is frame buffer row
    // 55.
    std::array<int, 4> At(int x, int y) { return Pixel(x, kHeight - 1 - y); }
    // At uses kHeight for its flip, so a test must pass these same sizes to Screen.
    static constexpr int kWidth = 96, kHeight = 64;
};

TEST_F(GUIReadBackTest, ANineSlicedButtonKeepsItsCornerTexels)
{
    Screen(kWidth, kHeight);
    const ColorRGBA32 grey(128, 128, 128, 255), yellow(255, 255, 0, 255);
    // Corner blocks of 2 x 2; the texture's top row is its last.
    Texture2D& texture = PaintedTexture(8, 8, [&](int x, int y) {
        // Texture rows run upwards, so y of 6 and 7 is the top. Each corner gets its own colour,
        // which makes a flipped or mirrored draw visible.
        const bool left = x < 2, right = x >= 6, top = y >= 6, bottom = y < 2;
        if (left && top)
            return kRed;
        if (right && top)
            return kGreen;
        if (left && bottom)
            return kBlue;
        if (right && bottom)
            return yellow;
        return grey;
    });
    GUIStyle style;
    style.SetStyleState(0, ColorRGBAf(0, 0, 0, 1), &texture);
    // Equal to the corner blocks of the texture, so each corner is drawn texel for pixel and just
    // the grey between them is stretched.
    style.m_Border = RectOffset{2, 2, 2, 2};
    GUIContent content;
    // Covers columns 10 to 69 and rows 8 to 47. The corner checks below use exactly these outer
    // pixels, and the checks for nothing drawn use the ones just beyond.
    const Rectf rect(10, 8, 60, 40);
    Repaint([&] { IMGUI::GUIButton(State(), rect, content, style); });

    EXPECT_EQ(RGBA(kRed), At(10, 8));
    EXPECT_EQ(RGBA(kRed), At(11, 9));
    EXPECT_EQ(RGBA(kGreen), At(69, 8));
    EXPECT_EQ(RGBA(kBlue), At(10, 47));
    EXPECT_EQ(RGBA(yellow), At(69, 47));
    EXPECT_EQ(RGBA(grey), At(40, 28)) << "the middle stretches";
    // Column 12 is the first one after the two border columns 10 and 11, so it already shows the
    // stretched grey.
    EXPECT_EQ(RGBA(grey), At(12, 28)) << "the edge just inside the border";
    EXPECT_EQ(0, At(9, 8)[3]) << "nothing outside";
    EXPECT_EQ(0, At(70, 48)[3]);
}

TEST_F(GUIReadBackTest, AClippedLabelDrawsNoTextPastTheClipEdge)
{
    Screen(kWidth, kHeight);
    GUIStyle style;
    style.m_Normal.m_TextColor = ColorRGBAf(1, 1, 1, 1);
    GUIContent content("WWWWWWWWWWWW");
    // Columns 20 to 49 and rows 10 to 39. Inside it the label starts at 20 - 10 = 10 on the screen
    // and its rectangle ends at 210, so it crosses both side edges.
    const Rectf clip(20, 10, 30, 30);
    Repaint([&] {
        State().m_GUIClipState.Push(State().GetCurrentEvent(), clip, Vector2f(0, 0), Vector2f(0, 0), false);
        // Starts left of the clip and runs far past its right edge.
        IMGUI::GUILabel(State(), Rectf(-10, 0, 200, 30), content, style);
        // Balances the Push before the pass ends, while the clip state still has its own levels to
        // close.
        State().m_GUIClipState.Pop(State().GetCurrentEvent());
    });
    int inside = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            // Alpha 0 is a pixel nothing was drawn on, so any other alpha counts as text, soft
            // glyph edges included.
            if (At(x, y)[3] == 0)
                continue;
            if (clip.Contains(float(x), float(y)))
                ++inside;
            else
                ++outside;
        }
    // Guards the next check, which an empty picture would pass as well.
    EXPECT_GT(inside, 20) << "the text shows inside the clip";
    EXPECT_EQ(0, outside) << "and nowhere else";
}

TEST_F(GUIReadBackTest, AClippingStyleCutsItsTextAtThePaddingAndAnotherDrawsOverIt)
{
    Screen(kWidth, kHeight);
    GUIContent content("WWWWWWWWWWWW");
    const Rectf rect(10, 10, 50, 30);
    // The same label is drawn with clipping and then without. The second round shows that the text
    // really is long enough to run past the padding, so the 0 of the first round is the clip's
    // work.
    for (int clipping : {1, 0})
    {
        // Both rounds draw in the same place, so the pixels of the first must go before the second
        // is counted.
        glClear(GL_COLOR_BUFFER_BIT);
        GUIStyle style;
        style.m_Normal.m_TextColor = ColorRGBAf(1, 1, 1, 1);
        style.m_Padding = RectOffset{5, 10, 5, 5};
        // The one setting that differs between the rounds.
        style.m_TextClipping = clipping;
        Repaint([&] { IMGUI::GUILabel(State(), rect, content, style); });
        int past = 0, within = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (At(x, y)[3] != 0)
                    ++(x >= 50 ? past : within); // the padding starts at 60 - 10
        EXPECT_GT(within, 20) << "clipping " << clipping;
        if (clipping != 0)
        {
            EXPECT_EQ(0, past);
        }
        else
        {
            EXPECT_GT(past, 20) << "unclipped text runs over the padding";
        }
    }
}

TEST_F(GUIReadBackTest, ClipsAndTheGUIMatrixPlaceWhatIsDrawnInsideThem)
{
    Screen(kWidth, kHeight);
    GUIStyle style;
    style.SetStyleState(0, ColorRGBAf(0, 0, 0, 1), &SolidTexture(kRed));
    GUIContent content;
    Repaint([&] {
        GUIClipState& clips = State().m_GUIClipState;
        // A clip at (30, 20) scrolled 5 to the left: the button's (5, 0) is the clip's corner.
        clips.Push(State().GetCurrentEvent(), Rectf(30, 20, 40, 30), Vector2f(-5, 0), Vector2f(0, 0), false);
        // Lands at 30 + 5 - 5 = 30 across and 20 down. At 10 by 6 it covers columns 30 to 39 and
        // rows 20 to 25, which the checks below test at two opposite corners and just outside.
        IMGUI::GUIButton(State(), Rectf(5, 0, 10, 6), content, style);
        // Cut off by the clip: only its first 10 columns show.
        IMGUI::GUIButton(State(), Rectf(40, 10, 20, 6), content, style);
        clips.Pop(State().GetCurrentEvent());
    });
    EXPECT_EQ(RGBA(kRed), At(30, 20));
    EXPECT_EQ(RGBA(kRed), At(39, 25));
    EXPECT_EQ(0, At(29, 20)[3]);
    EXPECT_EQ(0, At(40, 20)[3]);
    // The second button starts at 30 + 40 - 5 = 65 and would run to column 84. The clip ends after
    // column 69, so that is the last one with colour.
    EXPECT_EQ(RGBA(kRed), At(69, 30));
    EXPECT_EQ(0, At(70, 30)[3]) << "masked at the clip's right edge";

    // Removes the clipped buttons, so the checks for empty pixels below see the scaled button
    // alone.
    glClear(GL_COLOR_BUFFER_BIT);
    Repaint([&] {
        Matrix4x4f scale;
        scale.SetScale(Vector3f(2, 2, 1));
        State().m_GUIClipState.SetMatrix(State().GetCurrentEvent(), scale);
        IMGUI::GUIButton(State(), Rectf(5, 4, 10, 6), content, style);
    });
    // The matrix doubles position and size: 5, 4 becomes 10, 8 and 10 by 6 becomes 20 by 12. The
    // button covers columns 10 to 29 and rows 8 to 19.
    EXPECT_EQ(RGBA(kRed), At(10, 8));
    EXPECT_EQ(RGBA(kRed), At(29, 19));
    EXPECT_EQ(0, At(9, 8)[3]);
    EXPECT_EQ(0, At(30, 19)[3]);
}
} // namespace
