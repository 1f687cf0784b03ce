// Control IDs across passes, Tab cycling, named controls, the per-control
// event filter, and moving the state's keyboard part and whole state around.

#include "Runtime/IMGUI/Tests/GUITestSupport.h"

#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Misc/Strings/UTF16String.h"

#include <vector>

namespace
{
// Drives a GUIState through hand-made passes and checks what it keeps between them, what it drops
// and what it hands over. A Participant plays one script: its objectState holds the ID list, so
// reusing it across passes lets a later pass find the IDs an earlier one gave out. Keyboard focus
// lives in the state while the neighbours of the focused control live in the script's list, so
// focus has to be set before the key-down pass that records them. The cycling and event filter
// tests skip the passes and feed tables of rows straight to the functions.
const int kA = 100, kB = 200, kC = 300, kX = 400;

// Adds nothing to GUIPassTest but a suite name, so state, Pass and Event all come from the base.
class GUIControlIDTest : public GUIPassTest
{
};

TEST_F(GUIControlIDTest, TheSameHintsInTheSameOrderGetTheSameIDsAndAMissRenewsTheRest)
{
    // Shared by the three requests below, since the IDs are remembered in its list and a fresh
    // Participant would have nothing to match.
    Participant script;
    std::vector<int> first, second, third;
    // Runs one layout pass that asks for the hints in the given order and appends the IDs to out.
    // The order matters as much as the values, because matching goes on from the last record
    // found.
    auto request = [&](std::vector<int>& out, std::initializer_list<int> hints) {
        Pass(script, MakeEvent(InputEvent::kLayout), [&] {
            for (int hint : hints)
                out.push_back(state.GetControlID(hint, kFocusNative));
        });
    };
    request(first, {kA, kB, kC});
    request(second, {kA, kB, kC});
    EXPECT_EQ(first, second);
    EXPECT_NE(first[0], first[1]);

    // Against the records A, B, C: A matches the first and the search moves on to B. X matches
    // neither B nor C, so it gets a new ID and leaves the search at the end. B then finds nothing,
    // although its old record exists.
    request(third, {kA, kX, kB});
    EXPECT_EQ(first[0], third[0]) << "A is found where the search starts";
    // New IDs grow, so one above first[2], the highest handed out so far, cannot be a reused one.
    EXPECT_GT(third[1], first[2]) << "X is new";
    EXPECT_GT(third[2], third[1]) << "the search now starts past the end: B is new too";
}

TEST_F(GUIControlIDTest, OutsideAPassEveryRequestIsNewAndAUsedEventGetsMinusOne)
{
    // There is no pass around these two calls and so no script list to match against; the same
    // hint gives two different IDs.
    const int a = state.GetControlID(kA, kFocusNative);
    const int b = state.GetControlID(kA, kFocusNative);
    EXPECT_GT(b, a);

    Participant script;
    Pass(script, MakeEvent(InputEvent::kLayout), [&] { state.GetControlID(kA, kFocusKeyboard); });
    // Taken after one layout pass has recorded kA. The used pass asks for kB, which has no record
    // yet, so a request that did record would change the count.
    const size_t records = script.objectState.m_IDList.GetRecordCount();
    Pass(script, MakeEvent(InputEvent::kUsed), [&] {
        state.m_OnGUIState.SetNameOfNextKeyboardControl("late");
        EXPECT_EQ(-1, state.GetControlID(kB, kFocusKeyboard));
    });
    EXPECT_EQ(records, script.objectState.m_IDList.GetRecordCount()) << "nothing recorded";
    EXPECT_EQ(-1, state.GetIDOfNamedControl("late")) << "the pending name still lands, on -1";
}

TEST_F(GUIControlIDTest, RectanglesAreStoredForFocusableControlsOutsideLayout)
{
    Participant script;
    int keyboard = 0, native = 0;
    const Rectf rect(1, 2, 3, 4);
    Pass(script, MakeEvent(InputEvent::kLayout), [&] {
        // The rectangle is passed in the layout pass as well, so the failed lookup afterwards is
        // due to the kind of event and not to a missing argument.
        keyboard = state.GetControlID(kA, kFocusKeyboard, rect);
        native = state.GetControlID(kB, kFocusNative, rect);
    });
    Rectf stored;
    EXPECT_FALSE(script.objectState.m_IDList.GetRectOfControl(keyboard, stored)) << "not during layout";
    Pass(script, MakeEvent(InputEvent::kRepaint), [&] {
        // Same hints in the same order as in the layout pass, so the IDs kept in keyboard and
        // native still name these controls and the results can be ignored.
        state.GetControlID(kA, kFocusKeyboard, rect);
        state.GetControlID(kB, kFocusNative, rect);
    });
    ASSERT_TRUE(script.objectState.m_IDList.GetRectOfControl(keyboard, stored));
    EXPECT_EQ(rect, stored);
    // The native control was given the same rectangle in the same repaint; its focus type alone
    // keeps it from being stored.
    EXPECT_FALSE(script.objectState.m_IDList.GetRectOfControl(native, stored));
    EXPECT_TRUE(script.objectState.m_IDList.CanHaveKeyboardFocus(keyboard));
    EXPECT_FALSE(script.objectState.m_IDList.CanHaveKeyboardFocus(native));
}

// Three focusable controls in a key-down pass with the middle one focused.
TEST_F(GUIControlIDTest, AKeyDownPassRecordsTheNeighboursOfTheKeyboardControl)
{
    Participant script;
    int ids[3] = {};
    // Used for every pass of this test, so the hints 100, 101, 102 and 400 come in the same order
    // and ids keeps its values while records match.
    auto controls = [&] {
        for (int i = 0; i < 3; ++i)
            ids[i] = state.GetControlID(kA + i, kFocusKeyboard);
        state.GetControlID(kX, kFocusNative); // native controls take no part
    };
    Pass(script, MakeEvent(InputEvent::kLayout), controls);
    // Has to happen between the two passes: the layout pass supplies the ID, and the key-down pass
    // compares the requests with the focused control as they come in.
    state.m_KeyboardControl = ids[1];
    Pass(script, KeyDown('\t'), controls);
    const IDList& list = script.objectState.m_IDList;
    EXPECT_EQ(ids[0], list.m_FirstKeyControl);
    EXPECT_EQ(ids[0], list.m_PreviousKeyControl);
    EXPECT_EQ(ids[2], list.m_NextKeyControl);
    // The native control is requested after ids[2] and still does not become the last one, so Tab
    // would not land on it.
    EXPECT_EQ(ids[2], list.m_LastKeyControl);
    EXPECT_TRUE(list.m_HasKeyboardControl);

    std::vector<IDList*> lists = {&script.objectState.m_IDList};
    state.CycleKeyboardFocus(lists, true);
    EXPECT_EQ(ids[2], state.m_KeyboardControl);
    // The cycle above moved the focus to ids[2], but the list still describes the neighbours of
    // ids[1]. Putting the focus back makes state and list agree before going backwards.
    state.m_KeyboardControl = ids[1];
    state.CycleKeyboardFocus(lists, false);
    EXPECT_EQ(ids[0], state.m_KeyboardControl);

    // A disabled GUI does no bookkeeping.
    Pass(script, KeyDown('\t'), [&] {
        // Cleared before the controls are requested, so that all the requests of this pass run
        // disabled.
        state.m_OnGUIState.m_Enabled = 0;
        controls();
    });
    // list refers to the script's own list, so this reads the result of the latest pass: the
    // neighbours from the earlier key-down pass are gone and -1 stands for no control.
    EXPECT_EQ(-1, list.m_FirstKeyControl);
    EXPECT_FALSE(list.m_HasKeyboardControl);
    state.CycleKeyboardFocus(lists, true);
    // With no focusable control recorded the cycle answers 0, which takes the focus away from
    // ids[0] instead of leaving it there.
    EXPECT_EQ(0, state.m_KeyboardControl);
}

// Builds by hand what a key-down pass would leave in a list, so the rows below need no pass. -1
// means there is no such control.
IDList MadeList(int first, int last, int previous, int next, bool hasKeyboard)
{
    IDList list;
    list.m_FirstKeyControl = first;
    list.m_LastKeyControl = last;
    list.m_PreviousKeyControl = previous;
    list.m_NextKeyControl = next;
    list.m_HasKeyboardControl = hasKeyboard;
    return list;
}

// The current list is the one that has the keyboard control. Its own neighbour is tried first,
// then the other lists in the direction of travel, and the current list again at the end. With at7
// and two going forward, next is -1, so the answer is the first control of two, 9. With at5 and
// two going backwards, previous is -1, the search wraps to the last list and takes its last
// control, again 9.
TEST(GUIKeyboardCycling, TheNextControlAcrossScriptsWrapsAndVisitsTheCurrentListLast)
{
    // Script one has 5, 6, 7; script two has 9 alone; script three nothing.
    const IDList at6 = MadeList(5, 7, 5, 7, true), at7 = MadeList(5, 7, 6, -1, true), at5 = MadeList(5, 7, -1, 6, true);
    // In the lists without focus, previous holds the last control and next is -1. These values
    // must not be taken for neighbours of a focused control, which is why the flag is false here.
    const IDList unfocused1 = MadeList(5, 7, 7, -1, false), two = MadeList(9, 9, 9, -1, false), none = MadeList(-1, -1, -1, -1, false);
    // The focused control is the only one, so it has no neighbour on either side, yet first and
    // last both name it.
    const IDList twoFocused = MadeList(9, 9, -1, -1, true);
    const struct
    {
        std::vector<IDList> lists;
        bool forward;
        int expected;
    } cases[] = {
        {{at6}, true, 7},
        {{at6}, false, 5},
        {{at7, two}, true, 9},
        {{at7}, true, 5},          // alone: wraps to its own first
        {{at5, two}, false, 9},    // backwards into the previous list (wrapping to the last)
        {{twoFocused}, true, 9},   // a single focusable control keeps the focus
        {{unfocused1, two}, true, 5}, // no current list: the first list's first
        {{unfocused1, two}, false, 9}, // no current list: the last list's last
        {{none, none}, true, 0},
        {{none, two, none}, false, 9},
    };
    for (const auto& c : cases)
    {
        // The function takes pointers to non-const lists and the rows are const, so it works on
        // copies. copies is complete before its addresses are taken and is not resized afterwards.
        std::vector<IDList> copies = c.lists;
        std::vector<IDList*> lists;
        for (IDList& list : copies)
            lists.push_back(&list);
        EXPECT_EQ(c.expected, GetNextKeyboardControlID(lists, c.forward)) << "forward " << c.forward << " expected " << c.expected;
    }
}

TEST_F(GUIControlIDTest, NamedControlsAreFoundAndTheFirstNameInByteOrderWins)
{
    Participant script;
    int named = 0, passive = 0, next = 0;
    Pass(script, MakeEvent(InputEvent::kLayout), [&] {
        state.m_OnGUIState.SetNameOfNextKeyboardControl("b");
        named = state.GetControlID(kA, kFocusNative);
        state.m_OnGUIState.SetNameOfNextKeyboardControl("Z");
        // Requested while "Z" is pending: it must neither take the name nor use it up, so that the
        // keyboard control after it still gets it.
        passive = state.GetControlID(kB, kFocusPassive); // passive controls cannot be named
        next = state.GetControlID(kC, kFocusKeyboard);
    });
    EXPECT_EQ(named, state.GetIDOfNamedControl("b"));
    EXPECT_EQ(next, state.GetIDOfNamedControl("Z")) << "the name waits for the next control that can carry it";
    EXPECT_NE(passive, next);

    // Added after "b" for the same ID, so getting "a" back below shows that byte order decides and
    // not the order of adding.
    state.AddNamedControl("a", named, nullptr);
    state.FocusKeyboardControl("b");
    EXPECT_EQ(named, state.m_KeyboardControl);
    EXPECT_EQ("a", state.GetNameOfFocusedControl()) << "two names of one control: the first in byte order";
    // An unknown name clears the focus to 0; the control focused before does not keep it.
    state.FocusKeyboardControl("unknown");
    EXPECT_EQ(0, state.m_KeyboardControl);
    EXPECT_EQ("", state.GetNameOfFocusedControl());
}

TEST_F(GUIControlIDTest, TheKeyboardPartMovesThroughTheKeyboardStateAndTheWholeStateThroughAPushState)
{
    GUIKeyboardState keyboard;
    keyboard.m_KeyboardControl = 42;
    keyboard.m_ShowKeyboardControl = 0;
    // The window state is held by one side at a time: loading moves the pointer into the state and
    // leaves null here, and saving takes it back out of the state.
    keyboard.m_Windows = new IMGUI::GUIWindowState();
    keyboard.LoadIntoGUIState(state);
    EXPECT_EQ(42, state.m_KeyboardControl);
    EXPECT_EQ(0, state.m_OnGUIState.m_ShowKeyboardControl);
    EXPECT_NE(nullptr, state.m_Windows);
    EXPECT_EQ(nullptr, keyboard.m_Windows) << "the window state moves";
    state.AddNamedControl("n", 7, nullptr);
    // Differs from the 42 loaded above, so the check after saving shows that the state's current
    // value was taken.
    state.m_KeyboardControl = 43;
    keyboard.SaveFromGUIState(state);
    EXPECT_EQ(43, keyboard.m_KeyboardControl);
    ASSERT_NE(nullptr, keyboard.m_NamedKeyControlList);
    EXPECT_EQ(7, keyboard.m_NamedKeyControlList->GetControlNamed("n")->m_ID);
    EXPECT_EQ(nullptr, state.m_NamedKeyControlList);
    EXPECT_EQ(nullptr, state.m_Windows);
    keyboard.Reset();
    EXPECT_EQ(0, keyboard.m_KeyboardControl);
    EXPECT_EQ(nullptr, keyboard.m_NamedKeyControlList);

    // A nested use of the GUI finds a clean state and the old one comes back.
    state.SetEvent(MakeEvent(InputEvent::kMouseDown, 3, 4));
    state.m_KeyboardControl = 5;
    state.AddNamedControl("kept", 5, nullptr);
    state.m_OnGUIState.SetMouseTooltip(UTF16String("tip"));
    state.m_OnGUIState.m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 1);
    // Moves the whole state into a new object and leaves this one without names or tooltip. The
    // pointer has to go back through PopAndDelete, which restores the contents and deletes the
    // object, so saved must not be used after that.
    GUIState* saved = state.GetPushState();
    EXPECT_EQ(nullptr, state.m_NamedKeyControlList);
    EXPECT_EQ(nullptr, state.m_OnGUIState.m_MouseTooltip);
    // Replaces the event as a nested GUI would; without it the mouse-down found below could simply
    // have stayed in place.
    state.SetEvent(MakeEvent(InputEvent::kRepaint));
    state.PopAndDelete(saved);
    EXPECT_EQ(InputEvent::kMouseDown, Event().type) << "the event comes back";
    EXPECT_EQ(Vector2f(3, 4), Event().mousePosition);
    EXPECT_EQ(5, state.GetIDOfNamedControl("kept"));
    ASSERT_NE(nullptr, state.m_OnGUIState.m_MouseTooltip);
    EXPECT_EQ(3, state.m_OnGUIState.m_MouseTooltip->length);
    EXPECT_EQ(0.5f, state.m_OnGUIState.m_Color.r);
}

TEST_F(GUIControlIDTest, TooltipsAndThePendingNameDoNotOutliveTheirPass)
{
    Participant script;
    Pass(script, MakeEvent(InputEvent::kRepaint), [&] {
        state.m_OnGUIState.SetMouseTooltip(UTF16String("a"));
        state.m_OnGUIState.SetKeyTooltip(UTF16String("b"));
        // No control is requested in this pass, so the name is still pending at its end and must
        // be dropped there instead of reaching the next pass.
        state.m_OnGUIState.SetNameOfNextKeyboardControl("c");
        state.m_OnGUIState.m_Color = ColorRGBAf(0, 0, 0, 0);
        EXPECT_EQ(1, state.m_OnGUIDepth);
        EXPECT_EQ(&script.objectState, state.m_ObjectGUIState);
    });
    EXPECT_EQ(nullptr, state.m_OnGUIState.m_MouseTooltip);
    EXPECT_EQ(nullptr, state.m_OnGUIState.m_KeyTooltip);
    EXPECT_EQ(nullptr, state.m_OnGUIState.m_NameOfNextKeyboardControl);
    EXPECT_EQ(nullptr, state.m_ObjectGUIState);
    EXPECT_EQ(0, state.m_OnGUIDepth);
    Pass(script, MakeEvent(InputEvent::kRepaint), [&] {
        // The pass before set the colour to all zeros, so white here shows that beginning a pass
        // resets it.
        EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), state.m_OnGUIState.m_Color);
        EXPECT_EQ(1, state.m_OnGUIState.m_Depth);
    });
}

// ---------------------------------------------------------------------------
// Event filter

TEST_F(GUIControlIDTest, TheEventFilterHidesWhatAControlMayNotSee)
{
    const int kMe = 11, kHot = 12, kKeyboard = 13;
    enum { kDisabled, kInside, kOutside };
    // A row names the place of the mouse, the hot control, the event and the asking control, then
    // the event type that control should be told. For example, a key-up asked for by 11 while 12
    // is hot and 13 has the keyboard becomes kIgnore, since 11 is neither of them.
    const struct
    {
        int where;
        int hot;
        int type;
        int controlID;
        int expected;
    } cases[] = {
        // No hot control: the shared filter.
        {kDisabled, 0, InputEvent::kMouseDown, kMe, InputEvent::kIgnore},
        {kDisabled, 0, InputEvent::kRepaint, kMe, InputEvent::kRepaint},
        {kDisabled, 0, InputEvent::kLayout, kMe, InputEvent::kLayout},
        {kDisabled, 0, InputEvent::kKeyDown, kMe, InputEvent::kIgnore},
        {kInside, 0, InputEvent::kMouseDown, kMe, InputEvent::kMouseDown},
        {kOutside, 0, InputEvent::kMouseDown, kMe, InputEvent::kIgnore},
        {kOutside, 0, InputEvent::kMouseUp, kMe, InputEvent::kIgnore},
        {kOutside, 0, InputEvent::kDragPerform, kMe, InputEvent::kIgnore},
        {kOutside, 0, InputEvent::kMouseDrag, kMe, InputEvent::kMouseDrag},
        {kOutside, 0, InputEvent::kKeyDown, kMe, InputEvent::kKeyDown},
        // A hot control with the mouse outside: mouse events reach only it.
        {kOutside, kHot, InputEvent::kMouseUp, kHot, InputEvent::kMouseUp},
        {kOutside, kHot, InputEvent::kMouseUp, kMe, InputEvent::kIgnore},
        {kOutside, kHot, InputEvent::kMouseDrag, kMe, InputEvent::kIgnore},
        {kOutside, kHot, InputEvent::kKeyDown, kKeyboard, InputEvent::kKeyDown},
        {kOutside, kHot, InputEvent::kScrollWheel, kHot, InputEvent::kScrollWheel},
        {kOutside, kHot, InputEvent::kKeyUp, kMe, InputEvent::kIgnore},
        {kOutside, kHot, InputEvent::kRepaint, kMe, InputEvent::kRepaint},
        {kOutside, kHot, InputEvent::kDragUpdated, kMe, InputEvent::kDragUpdated},
        {kInside, kHot, InputEvent::kMouseDown, kMe, InputEvent::kMouseDown},
        {kDisabled, kHot, InputEvent::kMouseUp, kHot, InputEvent::kIgnore},
        {kDisabled, kHot, InputEvent::kRepaint, kMe, InputEvent::kRepaint},
    };
    for (const auto& c : cases)
    {
        // One value sets two flags. kInside turns on both, kOutside leaves the GUI enabled with
        // the clip off, and kDisabled turns off both.
        state.m_OnGUIState.m_Enabled = c.where != kDisabled;
        state.m_GUIClipState.m_Enabled = c.where == kInside;
        state.m_KeyboardControl = kKeyboard;
        // The hot control lives in the eternal state and not in the GUIState passed to the filter,
        // so it is set again for every row, including the rows where it is 0.
        GetEternalGUIState().m_HotControl = c.hot;
        const InputEvent event = MakeEvent(c.type);
        EXPECT_EQ(c.expected, IMGUI::GetEventTypeForControl(state, event, c.controlID))
            << "where " << c.where << " hot " << c.hot << " type " << c.type << " control " << c.controlID;
    }
}
} // namespace
