// The immediate-mode GUI bindings as OnGUI code uses them: the main-thread
// rule, control IDs, tooltips, the clip stack on an empty state, event
// records and their types, the event queue, calls on freed records, a
// script's button answering a press and release, and GUI styles with their
// borrowed states and offsets.
#include <gtest/gtest.h>
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Mono/NativeClassWrappers.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Misc/Strings/UTF16String.h"

namespace
{
// Calls script probes by name and compares the text or values they return, and the native GUI
// state they leave, with fixed expectations. The fixture makes the GUI state and the event queue
// when they are missing and puts the flags and control IDs that tests share to known values before
// each test. Tests that need a whole OnGUI pass use Pass, which opens the clip state and then the
// pass state around a body and closes them in reverse order. The hot control sits in the eternal
// state, apart from the rest, so it carries over between passes. The style tests need none of this
// and use plain TEST.
class GUIBindingTest : public testing::Test
{
protected:
    // Makes only what is missing and notes it in the two flags, so TearDown frees just what this
    // test made and leaves a state or queue that was already there.
    void SetUp() override
    {
        if (GetGUIStatePtr() == nullptr)
        {
            InitGUIState();
            m_MadeState = true;
        }
        if (GetGUIEventManagerPtr() == nullptr)
        {
            InitGUIEventManager();
            m_MadeQueue = true;
        }
        // A queue that existed before may still hold events, and the popping test counts what is
        // left.
        GetGUIEventManager().ClearEvents();
        // Both flags must be on for a mouse press to read as itself; with either one off the
        // scripts see type 11 instead, as the event type table below shows.
        State().m_OnGUIState.m_Enabled = 1;
        State().m_GUIClipState.m_Enabled = 1;
        GetEternalGUIState().m_HotControl = 0;
        State().m_KeyboardControl = 0;
    }
    void TearDown() override
    {
        // The resets come before the cleanup because State() needs the state to exist still.
        GetEternalGUIState().m_HotControl = 0;
        State().m_KeyboardControl = 0;
        State().m_OnGUIState.m_Enabled = 1;
        if (m_MadeQueue)
            CleanupGUIEventManager();
        if (m_MadeState)
            CleanupGUIState();
    }
    static GUIState& State() { return GetGUIState(); }

    // One pass of the script's GUI code over the event, bracketed as the GUI
    // manager brackets OnGUI.
    template<class Body>
    void Pass(const InputEvent& event, Body body)
    {
        GUIState& state = State();
        // Must come first: the clip state is handed m_CurrentEvent on the next line, and SetEvent
        // is what makes that the master event holding this event.
        state.SetEvent(event);
        state.m_GUIClipState.BeginOnGUI(*state.m_CurrentEvent);
        state.BeginOnGUI(m_Script);
        body();
        // The pass closes before the clip state, the reverse of the order in which they were
        // opened.
        state.EndOnGUI();
        state.m_GUIClipState.EndOnGUI(*state.m_CurrentEvent);
    }

    // One object state serves each Pass of a test, so what a pass keeps in it is still there for
    // the next event.
    ObjectGUIState m_Script;
    bool m_MadeState = false;
    bool m_MadeQueue = false;
};

// Also builds layout, repaint and key events; fields other than the type and position stay as the
// InputEvent constructor leaves them.
InputEvent MouseEvent(int type, float x, float y)
{
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    return event;
}
} // namespace

TEST_F(GUIBindingTest, CallsFromAnotherThreadRaiseTheMainThreadException)
{
    std::string outcome;
    {
        // Lives only for the probe call and must count one logged message for each of the five
        // refused calls.
        LogCollector log;
        outcome = CallProbeText("GUICallsOnOtherThread", {});
        EXPECT_EQ(log.Count(), 5);
    }
    const char* members[] = {"INTERNAL_get_color", "Internal_SetHotControl", "GetTopRect", "get_type", "Internal_GetCursorFlashSpeed"};
    size_t start = 0;
    // The outcome holds five pieces parted by "~~", in the order of the names. At the last piece
    // end is npos, the rest of the text is taken, and start wraps to 1 but is not used again.
    for (const char* member : members)
    {
        const size_t end = outcome.find("~~", start);
        const std::string line = outcome.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // rfind from position 0 can match only at the very start, so this is a prefix test and
        // leaves the rest of the message free.
        EXPECT_EQ(line.rfind("System.ArgumentException: " + std::string(member) + " can only be called from the main thread.", 0), 0u)
            << line;
        start = end + 2;
    }
    EXPECT_EQ(0, GetEternalGUIState().m_HotControl) << "the refused call changed nothing";
}

TEST_F(GUIBindingTest, PermanentControlIDsCountUpFromOne)
{
    const int saved = GetEternalGUIState().m_UniqueID;
    // From a counter of 1 the two calls get 1 and 2, and the counter is left at 3, the next ID to
    // hand out.
    GetEternalGUIState().m_UniqueID = 1;
    EXPECT_EQ("1,2", CallProbeText("PermanentIDs", {}));
    EXPECT_EQ(3, GetEternalGUIState().m_UniqueID);
    // Puts the counter back but not below 3: a saved 10 returns as 10, a saved 1 becomes 3, so the
    // IDs 1 and 2 given out here are not given again.
    GetEternalGUIState().m_UniqueID = saved > 3 ? saved : 3;
}

TEST_F(GUIBindingTest, TheMouseTooltipWinsEvenWhenSetButEmpty)
{
    // A null pointer leaves a tooltip unset, while "" sets an empty one. The row with "" and "k"
    // expects "", since an empty mouse tooltip still hides the key tooltip; with the mouse one
    // unset the same key gives "k".
    const struct
    {
        const char* mouse; // null: unset
        const char* key;
        const char* expected;
    } cases[] = {
        {nullptr, nullptr, ""}, {"m", "k", "m"}, {nullptr, "k", "k"}, {"", "k", ""}, {"h\xc3\xa9", nullptr, "h\xc3\xa9"},
    };
    OnGUIState& pass = State().m_OnGUIState;
    for (const auto& c : cases)
    {
        pass.EndOnGUI(); // frees both tooltips
        if (c.mouse != nullptr)
            pass.SetMouseTooltip(UTF16String(c.mouse));
        if (c.key != nullptr)
            pass.SetKeyTooltip(UTF16String(c.key));
        EXPECT_EQ(c.expected, CallProbeText("Tooltip", {})) << (c.mouse ? c.mouse : "-") << "/" << (c.key ? c.key : "-");
    }
    // One script call fills both tooltips, so the pointers are compared to prove that freeing one
    // cannot free the other.
    CallProbe("SetTooltip", {ManagedString("both")});
    ASSERT_NE(nullptr, pass.m_MouseTooltip);
    ASSERT_NE(nullptr, pass.m_KeyTooltip);
    EXPECT_NE(pass.m_MouseTooltip, pass.m_KeyTooltip) << "each tooltip is its own copy";
    EXPECT_EQ(4, pass.m_KeyTooltip->length);
    pass.EndOnGUI();
}

TEST_F(GUIBindingTest, AnEmptyStateAnswersWithoutCreatingAnything)
{
    EXPECT_FALSE(CallProbeBool("HasModalWindow", {}));
    // Holds only while no earlier test leaves a list behind, which is why the window tests delete
    // theirs and null the pointer.
    EXPECT_EQ(nullptr, State().m_Windows) << "asking creates no window list";
    State().m_GUIClipState.EndThroughException(); // an empty clip stack
    EXPECT_EQ("0,0,0,0|0,0,0,0", CallProbeText("EmptyClipRects", {}));
    EXPECT_EQ(2.0f, CallProbeValue<float>("CursorFlashSpeed", {}));
}

TEST_F(GUIBindingTest, ColoursAndFlagsSetByScriptsLandInThePassState)
{
    EXPECT_EQ("0.75|False|True|-4", CallProbeText("ColorsAndFlags", {}));
    // Reads the native fields too, since the text alone could come from values kept on the script
    // side.
    const OnGUIState& pass = State().m_OnGUIState;
    EXPECT_EQ(ColorRGBAf(0.25f, 0.5f, 0.75f, 1), pass.m_BackgroundColor);
    EXPECT_EQ(1, pass.m_Changed) << "written as 0 or 1";
    EXPECT_EQ(-4, pass.m_Depth);
}

TEST_F(GUIBindingTest, NewEventsAndFieldsRoundTrip)
{
    // A new event starts as type 11, the same number that a press reads as when the GUI is
    // disabled, so a fresh record is not taken for a mouse press, which is 0.
    EXPECT_EQ("11|0|0|0|0|[]", CallProbeText("NewEvent", {}));
    // Key code keeps its low 16 bits; a copy owns its command name.
    EXPECT_EQ("97|233|9|3.5,-2|Copy|Paste|[]|3.5", CallProbeText("FieldRoundTrip", {}));
}

TEST_F(GUIBindingTest, EventTypesAsTheGUISeesThem)
{
    // Disabling the GUI hides presses and keys (0 and 4 read as 11) but lets repaints through as
    // 7. A mouse outside the clip hides only the press; the key still reads 4. An unknown type
    // such as 99 passes unchanged, and after Use both readings are 12 in each row.
    const struct
    {
        bool enabled;
        bool mouseInsideClip;
        int type;
        const char* expected; // raw,seen before Use | after Use
    } cases[] = {
        {true, true, InputEvent::kMouseDown, "0,0|12,12"},
        {false, true, InputEvent::kMouseDown, "0,11|12,12"},
        {false, true, InputEvent::kRepaint, "7,7|12,12"},
        {false, true, InputEvent::kKeyDown, "4,11|12,12"},
        {true, false, InputEvent::kMouseDown, "0,11|12,12"},
        {true, false, InputEvent::kKeyDown, "4,4|12,12"},
        {true, true, 99, "99,99|12,12"},
    };
    for (const auto& c : cases)
    {
        State().m_OnGUIState.m_Enabled = c.enabled ? 1 : 0;
        // Set directly instead of through Pass, so the flag does not depend on a mouse position or
        // a clip rectangle.
        State().m_GUIClipState.m_Enabled = c.mouseInsideClip ? 1 : 0;
        int type = c.type;
        EXPECT_EQ(c.expected, CallProbeText("TypesOf", {&type})) << c.type << " enabled " << c.enabled << " inside " << c.mouseInsideClip;
    }

    // A key press outside the clip while a control holds the mouse reaches
    // only the hot and the keyboard control.
    State().m_OnGUIState.m_Enabled = 1;
    State().m_GUIClipState.m_Enabled = 0;
    // Control 9 is neither hot (5) nor holding the keyboard (7), so it reads kIgnore; 7 and 5 both
    // still read kKeyDown.
    GetEternalGUIState().m_HotControl = 5;
    State().m_KeyboardControl = 7;
    int keyDown = InputEvent::kKeyDown, other = 9, keyboard = 7, hot = 5;
    EXPECT_EQ(InputEvent::kIgnore, CallProbeValue<int>("TypeForControl", {&keyDown, &other}));
    EXPECT_EQ(InputEvent::kKeyDown, CallProbeValue<int>("TypeForControl", {&keyDown, &keyboard}));
    EXPECT_EQ(InputEvent::kKeyDown, CallProbeValue<int>("TypeForControl", {&keyDown, &hot}));
    // TearDown restores only the pass flag, so the clip flag is turned back on here.
    State().m_GUIClipState.m_Enabled = 1;
}

TEST_F(GUIBindingTest, PoppingDrainsTheQueueOldestFirstAndAnEmptyQueueLeavesTheEvent)
{
    // With nothing queued the pop answers False and the record keeps its values, the name "Keep"
    // among them.
    EXPECT_EQ("False|11|2|Keep|0", CallProbeText("PopInto", {}));
    // The release is queued before the press, so reading 1 and then 0 proves the order. The last
    // number is what remains queued: 1 after the first pop, 0 after the second.
    GetGUIEventManager().QueueEvent(MouseEvent(InputEvent::kMouseUp, 1, 1));
    GetGUIEventManager().QueueEvent(MouseEvent(InputEvent::kMouseDown, 2, 2));
    EXPECT_EQ("True|1|0||1", CallProbeText("PopInto", {})) << "the oldest event replaces every field, the name too";
    EXPECT_EQ("True|0|0||0", CallProbeText("PopInto", {}));
}

TEST_F(GUIBindingTest, FreedRecordsRaiseGetRefAndAreFreedOnce)
{
    // Seven calls are joined by line breaks, so a single one that returned normally or raised
    // something else would change the text.
    const std::string getRef = "System.NullReferenceException: GetRef";
    EXPECT_EQ(getRef + "\n" + getRef + "\n" + getRef + "\n" + getRef + "\n" + getRef + "\n" + getRef + "\n" + getRef,
              CallProbeText("FreedRecords", {}));
}

TEST_F(GUIBindingTest, ANullContentWarnsAndDrawsAsEmpty)
{
    LogCollector log;
    // The warning does not stop the call: the script gets through the label and answers "ok".
    EXPECT_EQ("ok", CallProbeText("LabelWithNullContent", {}));
    EXPECT_NE(log.Text().find("GUIContent is null. Use GUIContent.none."), std::string::npos);
}

TEST_F(GUIBindingTest, AScriptButtonClicksOnceOnAPressAndReleaseInside)
{
    float x = 10, y = 10, w = 100, h = 20;
    MonoString* text = ManagedString("OK");
    // The button covers x 10 to 110 and y 10 to 30. The press at (20, 15) and the release at (30,
    // 18) are both inside and click; a second release has no press before it and does not; the
    // last press is inside but its release at x 300 is outside, so it does not click either.
    const struct
    {
        int type;
        float mouseX, mouseY;
        bool clicked;
    } steps[] = {
        {InputEvent::kMouseDown, 20, 15, false},
        {InputEvent::kMouseUp, 30, 18, true},
        {InputEvent::kMouseUp, 30, 18, false},
        {InputEvent::kMouseDown, 20, 15, false},
        {InputEvent::kMouseUp, 300, 18, false},
    };
    for (const auto& step : steps)
    {
        // Starts as the opposite of the expected answer, so a body that never ran would fail the
        // check.
        bool clicked = !step.clicked;
        Pass(MouseEvent(step.type, step.mouseX, step.mouseY), [&] { clicked = CallProbeBool("Button", {&x, &y, &w, &h, text}); });
        EXPECT_EQ(step.clicked, clicked) << step.type << " at " << step.mouseX;
    }
    // The last release was outside the button, yet it must still let go of the mouse.
    EXPECT_EQ(0, GetEternalGUIState().m_HotControl);
}

TEST_F(GUIBindingTest, ScriptWindowsRegisterRunTheirFunctionAndLeaveNoStateBefore)
{
    // Removes any list left by earlier work, so the null check below proves that asking for a
    // window makes none.
    delete State().m_Windows;
    State().m_Windows = nullptr;
    int id = 42;
    EXPECT_EQ("0,0,0,0|False", CallProbeText("WindowRectAndModal", {&id}));
    EXPECT_EQ(nullptr, State().m_Windows) << "asking creates no window list";

    // Showing the window registers it under ID 42, and the script reads back the same rectangle it
    // gave.
    Pass(MouseEvent(InputEvent::kLayout, 0, 0), [&] { EXPECT_EQ("5,6,70,80|5,6,70,80", CallProbeText("ShowWindow", {&id})); });
    // Taken after the layout pass and compared as a difference, so calls counted earlier do not
    // matter.
    const int before = CallProbeValue<int>("WindowCalls", {});
    Pass(MouseEvent(InputEvent::kRepaint, 0, 0), [&] {
        CallProbeText("ShowWindow", {&id});
        // Runs the window functions, so it must come after the script has shown its window and
        // before the pass closes.
        IMGUI::EndWindows(State(), true);
    });
    EXPECT_EQ(before + 1, CallProbeValue<int>("WindowCalls", {})) << "the repaint ran the window's function";
    EXPECT_EQ(42, CallProbeValue<int>("LastWindowID", {}));

    int modal = 7;
    Pass(MouseEvent(InputEvent::kLayout, 0, 0), [&] { CallProbe("ShowModalWindow", {&modal}); });
    EXPECT_EQ("1,2,3,4|True", CallProbeText("WindowRectAndModal", {&modal}));
    delete State().m_Windows; // releases the windows' handles
    // Nulled at once because a state this fixture did not make outlives the test, and later tests
    // read the pointer.
    State().m_Windows = nullptr;
}

namespace
{
// Kept outside the fixture because the draw hook is a plain function pointer and cannot carry a
// test object.
std::vector<Rectf> s_TextureDraws;
// Stands in for the real draw call: it keeps the rectangle and paints nothing.
void RecordTextureDraw(const Rectf& rect, Tovix::Texture*, int, int, int, int, ColorRGBA32, Tovix::Material*)
{
    s_TextureDraws.push_back(rect);
}
} // namespace

TEST_F(GUIBindingTest, AScriptButtonDrawsItsBackgroundOnlyOnRepaintsAndAtItsRectangle)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1);
    // The hook is shared by all GUI drawing, so the previous function is kept and put back at the
    // end.
    const IMGUI::DrawGUITextureFunction previous = IMGUI::SetDrawGUITextureFunction(&RecordTextureDraw);
    s_TextureDraws.clear();
    float x = 10, y = 20, w = 100, h = 30;
    MonoObject* background = WrapperOf(texture);
    Pass(MouseEvent(InputEvent::kLayout, 0, 0), [&] { CallProbeBool("ButtonWithBackground", {&x, &y, &w, &h, background}); });
    EXPECT_TRUE(s_TextureDraws.empty()) << "layout passes draw nothing";
    Pass(MouseEvent(InputEvent::kRepaint, 0, 0), [&] { CallProbeBool("ButtonWithBackground", {&x, &y, &w, &h, background}); });
    ASSERT_EQ(1u, s_TextureDraws.size());
    EXPECT_EQ(Rectf(10, 20, 100, 30), s_TextureDraws[0]);
    IMGUI::SetDrawGUITextureFunction(previous);
    DestroySingleObject(texture);
}

TEST(GUIStyleBindings, EdgeOffsetsMeasureGrowAndShrinkRectangles)
{
    // The results fit offsets of left 2, right 3, top 4 and bottom 5: the sums are 5 and 9, and
    // 10,10,100,50 grows to 8,6,105,59, since 10 - 2 = 8, 10 - 4 = 6, 100 + 5 = 105 and 50 + 9 =
    // 59. Shrinking that gives the first rectangle back.
    EXPECT_EQ("5|9|8,6,105,59|10,10,100,50", CallProbeText("RectOffsetMath", {}));
    EXPECT_EQ("2147483647|-2147483648", CallProbeText("RectOffsetExtremes", {})) << "sums saturate";
}

TEST(GUIStyleBindings, NewStylesAndStatesAnswerTheirDefaults)
{
    EXPECT_EQ("True|False|True|False|[]|0,1|True|True|0|UpperLeft", CallProbeText("NewStyleDefaults", {}));
    // The name mixes two-byte and three-byte UTF-8 sequences, so a conversion that loses or cuts
    // characters in either direction would show.
    EXPECT_EQ("gr\xc3\xbc\xc3\x9f \xe2\x86\x92", CallProbeText("NameRoundTrip", {ManagedString("gr\xc3\xbc\xc3\x9f \xe2\x86\x92")}));
}

TEST(GUIStyleBindings, BorrowedStatesAndOffsetsWriteIntoTheirStyle)
{
    MonoObject* wrapper = CallProbe("StyleWithHoverColor", {});
    // Looks at the native style behind the managed object; a colour or offset written into a
    // detached copy would not appear here.
    const GUIStyle* style = NativeRecordOf<GUIStyle>(wrapper);
    ASSERT_NE(nullptr, style);
    EXPECT_EQ(ColorRGBAf(0.5f, 0.25f, 1, 1), style->m_Hover.m_TextColor);
    EXPECT_EQ(ColorRGBAf(0, 0, 0, 1), style->m_Normal.m_TextColor) << "only state 1 changed";
    EXPECT_EQ(7, style->m_Padding.m_Left);
    EXPECT_EQ(1, style->m_WordWrap);

    // A copy and an assigned offset own their values.
    EXPECT_EQ("a|3|9", CallProbeText("CopiedStyleIsIndependent", {}));
    EXPECT_EQ("0.75", CallProbeText("BorrowedStateOutlivesItsStyle", {}));
}

TEST(GUIStyleBindings, ABackgroundDestroyedLaterReadsNull)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1);
    CallProbe("SetBackground", {WrapperOf(texture)});
    EXPECT_FALSE(CallProbeBool("BackgroundIsNull", {}));
    // The style still refers to the texture at this point and must answer null afterwards, not a
    // stale object.
    DestroySingleObject(texture);
    EXPECT_TRUE(CallProbeBool("BackgroundIsNull", {}));
    // Assigning null outright is a separate path from a destroyed texture and must read the same.
    CallProbe("SetBackground", {nullptr});
    EXPECT_TRUE(CallProbeBool("BackgroundIsNull", {}));
}

TEST(GUIStyleBindings, AFreedStyleRaisesGetRefEverywhere)
{
    const std::string getRef = "System.NullReferenceException: GetRef";
    EXPECT_EQ(getRef + "~~" + getRef + "~~" + getRef + "~~" + getRef + "~~" + getRef, CallProbeText("FreedStyleCalls", {}));
}

// A script's Event.current lasts until the next event: that one goes to the
// master event, and the script's own record keeps what it held.
TEST_F(GUIBindingTest, EachEventMakesTheMasterEventCurrentAgain)
{
    CallProbe("MakeMasterEventCurrent", {});
    CallProbe("MakeOwnEventCurrent", {});
    // SetEvent alone switches the current event, so no pass is opened here.
    State().SetEvent(MouseEvent(InputEvent::kKeyDown, 0, 0));
    EXPECT_EQ("master KeyDown, own MouseUp", CallProbeText("CurrentEventAfterOwn", {}));
}

TEST_F(GUIBindingTest, TheLayoutPassPlacesControlsDownwardsAndGroupsSideBySide)
{
    // An earlier test may have left a script's own event current; the probe must see the events
    // that Pass sends.
    CallProbe("MakeMasterEventCurrent", {});
    int id = 7001;
    bool extra = false;
    std::string rects;
    Pass(MouseEvent(InputEvent::kLayout, 0, 0), [&] { rects = CallProbeText("LayoutPass", {&id, &extra}); });
    EXPECT_EQ("", rects) << "the layout event only asks for sizes";
    // Margins (2, 3, 4, 5): the second control starts below the first's
    // bottom margin and its own top one; the group's two sit side by side.
    const std::string laidOut = "2,4,50,20|2,33,50,20|2,62,50,20|57,62,30,10";
    // A repaint and a mouse press both reuse the places found in the layout pass. The first
    // control ends at y 24, and 24 + 5 + 4 puts the second at 33; that one ends at 53, so the
    // group starts at 62. Inside the group the first control ends at x 52, and 52 + 3 + 2 gives
    // 57.
    for (const int type : {InputEvent::kRepaint, InputEvent::kMouseDown})
    {
        Pass(MouseEvent(type, 0, 0), [&] { rects = CallProbeText("LayoutPass", {&id, &extra}); });
        EXPECT_EQ(laidOut, rects) << "every event after the layout gets the same places, event " << type;
    }
    // A control the layout event never saw gets its size at the origin.
    extra = true;
    // The four known controls keep their places; only the added one, of size 7 by 8, falls back to
    // 0,0.
    Pass(MouseEvent(InputEvent::kRepaint, 0, 0), [&] { rects = CallProbeText("LayoutPass", {&id, &extra}); });
    EXPECT_EQ(laidOut + "|0,0,7,8", rects);
    // Another script keeps a layout of its own.
    int other = 7002;
    extra = false;
    Pass(MouseEvent(InputEvent::kRepaint, 0, 0), [&] { rects = CallProbeText("LayoutPass", {&other, &extra}); });
    EXPECT_EQ("0,0,50,20|0,0,50,20|0,0,50,20|0,0,30,10", rects) << "no layout event yet: sizes at the origin";

    LogCollector log;
    // An End too many is logged once and does not raise, so the script still answers "ok".
    Pass(MouseEvent(InputEvent::kLayout, 0, 0), [&] { EXPECT_EQ("ok", CallProbeText("UnbalancedGroup", {&id})); });
    EXPECT_EQ(1, log.Count());
    EXPECT_NE(std::string::npos, log.Text().find("without a matching Begin"));
}
