/*
 * Sends events into the GUI manager and checks which scripts it calls, in what order, and what
 * becomes of the event. The manager reaches a script through RunScript(), which logs the call in
 * Calls(), runs the script's onGUI and returns true once the event's type is kUsed. DoGUIEvent()
 * changes the caller's event, so the tests read the outcome from its type, from the call log and
 * from the master GUI state. The log grows until it is cleared, so a test that compares it for a
 * second event clears it first.
 */
#include "Runtime/IMGUI/Tests/GUIManagerTestSupport.h"

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIStyle.h"

namespace
{
typedef std::vector<std::string> Names;

InputEvent Event(int type, float x = 10, float y = 10)
{
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    return event;
}

// Leaves layout events alone, so that a script with layout uses the real event in its second call
// and not the layout before it.
void Use(GUIState& state)
{
    if (state.m_CurrentEvent->type != InputEvent::kLayout)
        state.m_CurrentEvent->type = InputEvent::kUsed;
}
} // namespace

TEST_F(GUIManagerTest, WithNothingToDispatchAnEventDoesNothing)
{
    InputEvent event = Event(InputEvent::kMouseDown);
    GetGUIManager().DoGUIEvent(event, true);
    EXPECT_FALSE(GetGUIManager().GetMouseUsed());
    EXPECT_EQ(InputEvent::kMouseDown, event.type);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(GUIManagerTest, InputGoesFrontToBackByDepthAndRepaintBackToFront)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, int>> scripts; // name, depth, in the order added
        Names input;
        Names repaint;
    };
    const Case cases[] = {
        {"depths -1, 0, 2", {{"zero", 0}, {"front", -1}, {"back", 2}}, {"front", "zero", "back"}, {"back", "zero", "front"}},
        {"equal depths keep the order added", {{"a", 0}, {"b", 0}, {"c", 0}}, {"a", "b", "c"}, {"c", "b", "a"}},
    };
    for (const Case& c : cases)
    {
        for (auto& [name, depth] : c.scripts)
            Add(name, depth);
        InputEvent down = Event(InputEvent::kMouseDown);
        GetGUIManager().DoGUIEvent(down, true);
        EXPECT_EQ(c.input, EventCalls()) << c.what;
        // EventCalls() drops the layout entries, so the difference counts them: three scripts make
        // 6 calls, 3 of them layouts.
        EXPECT_EQ(c.scripts.size(), Calls().size() - EventCalls().size()) << c.what << ": one layout pass each";
        Calls().clear();
        GetGUIManager().Repaint();
        EXPECT_EQ(c.repaint, EventCalls()) << c.what;
        Calls().clear();
        // The list nodes are members of the scripts, so they are unlinked before the scripts are
        // destroyed; Scripts() holds plain pointers to them and is emptied too.
        for (auto& script : m_Scripts)
            script->node.RemoveFromList();
        m_Scripts.clear();
        Scripts().clear();
    }
}

TEST_F(GUIManagerTest, AUsedEventStopsTheWalkAndSetsTheMouseUsedFlagUntilTheRepaint)
{
    Add("front", -1, &Use);
    Add("back", 0);
    InputEvent down = Event(InputEvent::kMouseDown);
    GetGUIManager().DoGUIEvent(down, true);
    EXPECT_EQ(Names{"front"}, EventCalls());
    EXPECT_EQ(InputEvent::kUsed, down.type);
    EXPECT_TRUE(GetGUIManager().GetMouseUsed());

    InputEvent key = Event(InputEvent::kKeyDown);
    GetGUIManager().DoGUIEvent(key, true);
    EXPECT_TRUE(GetGUIManager().GetMouseUsed()) << "stays set for the rest of the frame";
    GetGUIManager().Repaint();
    EXPECT_FALSE(GetGUIManager().GetMouseUsed());
}

TEST_F(GUIManagerTest, AMouseDownNobodyUsesClearsTheKeyboardControl)
{
    struct Case
    {
        bool used;
        int keyboardControlAfter;
    };
    for (const Case& c : {Case{true, 42}, Case{false, 0}})
    {
        FakeScript& script = Add("script", 0);
        if (c.used)
            script.onGUI = &Use;
        GetGUIManager().GetMasterGUIState().m_KeyboardControl = 42;
        InputEvent down = Event(InputEvent::kMouseDown);
        GetGUIManager().DoGUIEvent(down, true);
        EXPECT_EQ(c.keyboardControlAfter, GetGUIManager().GetMasterGUIState().m_KeyboardControl) << "used " << c.used;
        // Otherwise the first row's script would stay ahead of the next one at equal depth and use
        // its press as well.
        script.node.RemoveFromList();
    }
}

TEST_F(GUIManagerTest, ALayoutOffScriptIsCalledOncePerEventAndNeverSeesTheLayout)
{
    FakeScript& plain = Add("plain", 0);
    // Takes effect although the script is already added: the participant's usesLayout reads the
    // field whenever the manager asks.
    plain.layout = false;
    Add("laid out", 0);
    InputEvent down = Event(InputEvent::kMouseDown);
    GetGUIManager().DoGUIEvent(down, true);
    EXPECT_EQ((Names{"plain off", "laid out layout", "laid out"}), Calls());

    Calls().clear();
    plain.onGUI = &Use;
    InputEvent key = Event(InputEvent::kKeyDown);
    GetGUIManager().DoGUIEvent(key, true);
    // Layout-off calls run in the same walk as the layouts, and that walk goes on after the use;
    // only the input call of the other script falls away.
    EXPECT_EQ((Names{"plain off", "laid out layout"}), Calls()) << "its use ends the event for the others";
    EXPECT_EQ(InputEvent::kUsed, key.type);
}

TEST_F(GUIManagerTest, AnUnusedTabMovesKeyboardFocus)
{
    int ids[3] = {};
    bool useTab = false;
    Add("fields", 0, [&](GUIState& state) {
        for (int& id : ids)
            id = state.GetControlID(7, kFocusKeyboard);
        if (useTab && state.m_CurrentEvent->type == InputEvent::kKeyDown)
            state.m_CurrentEvent->type = InputEvent::kUsed;
    });
    InputEvent repaint = Event(InputEvent::kRepaint);
    // Runs the script once to fill ids, which the rows below index.
    GetGUIManager().DoGUIEvent(repaint, false);

    struct Case
    {
        // 9 is the tab character; 25 is taken as a tab too. Direction comes from the shift
        // modifier: 25 without shift still goes forward, from 1 to 2, and 9 with shift goes back,
        // from 2 to 1.
        unsigned short character;
        int modifiers;
        bool used;
        int from, to; // indices into ids
    };
    const Case cases[] = {
        {9, 0, false, 0, 1},
        {25, 0, false, 1, 2},
        {9, InputEvent::kShift, false, 2, 1},
        {9, 0, true, 1, 1},
    };
    for (const Case& c : cases)
    {
        GetGUIManager().GetMasterGUIState().m_KeyboardControl = ids[c.from];
        useTab = c.used;
        InputEvent tab = Event(InputEvent::kKeyDown);
        tab.character = c.character;
        tab.modifiers = c.modifiers;
        GetGUIManager().DoGUIEvent(tab, true);
        EXPECT_EQ(ids[c.to], GetGUIManager().GetMasterGUIState().m_KeyboardControl)
            << "character " << c.character << " modifiers " << c.modifiers << " used " << c.used;
    }
}

TEST_F(GUIManagerTest, WithTheCursorLockedControlsSeeTheMouseFarAway)
{
    Vector2f seen;
    bool clicked = false;
    Add("button", 0, [&](GUIState& state) {
        seen = state.m_CurrentEvent->mousePosition;
        GUIContent content("b");
        GUIStyle style;
        // The call stands first so that the button runs in every pass; with clicked in front, a
        // true value would skip it.
        clicked = IMGUI::GUIButton(state, Rectf(0, 0, 100, 100), content, style) || clicked;
    });
    screen.locked = true;
    // (10, 10) lies on the button; the position the script sees instead does not.
    InputEvent down = Event(InputEvent::kMouseDown, 10, 10);
    GetGUIManager().DoGUIEvent(down, true);
    EXPECT_EQ(Vector2f(-10000, -10000), seen);
    EXPECT_NE(InputEvent::kUsed, down.type) << "the button cannot be pressed";
}

TEST_F(GUIManagerTest, UsedQueuedEventsLeaveTheQueueOthersStayAndMovesAreSkipped)
{
    Add("keys", 0, [](GUIState& state) {
        if (state.m_CurrentEvent->type == InputEvent::kKeyDown)
            state.m_CurrentEvent->type = InputEvent::kUsed;
    });
    GUIEventManager& queue = GetGUIEventManager();
    const int types[] = {InputEvent::kKeyDown, InputEvent::kMouseMove, InputEvent::kMouseDown, InputEvent::kKeyDown,
                         InputEvent::kKeyUp};
    for (int type : types)
        queue.QueueEvent(Event(type));
    GetGUIManager().SendQueuedEvents();
    // Five queued, two key presses used. Asserted, because the indices below need three events.
    ASSERT_EQ(3, queue.GetEventCount());
    EXPECT_EQ(InputEvent::kMouseMove, queue.GetEventAtIndex(0).type);
    EXPECT_EQ(InputEvent::kMouseDown, queue.GetEventAtIndex(1).type);
    EXPECT_EQ(InputEvent::kKeyUp, queue.GetEventAtIndex(2).type);
    // 5 events less the move, which nobody could use and which therefore still sits in the queue.
    EXPECT_EQ(4u, EventCalls().size()) << "the move reached no script";
}

TEST_F(GUIManagerTest, ScriptsAddedOrRemovedDuringAnEventWaitOrAreSkipped)
{
    FakeScript* late = nullptr;
    FakeScript* victim = nullptr;
    // A layout-off script runs while the list is walked.
    FakeScript& adder = Add("adder", 0, [&](GUIState&) {
        // One time only, or the second event would add another script.
        if (late == nullptr)
        {
            late = &Add("late", 0);
            // Unlinks a script that the current walk has not reached yet; the object itself lives
            // on in m_Scripts.
            victim->node.RemoveFromList();
        }
    });
    adder.layout = false;
    victim = &Add("victim", 0);
    InputEvent key = Event(InputEvent::kKeyDown);
    GetGUIManager().DoGUIEvent(key, true);
    EXPECT_EQ(Names{"adder off"}, Calls());
    Calls().clear();
    // Nobody used the key, so the same event can be sent again. Now late takes part, and victim
    // stays gone.
    GetGUIManager().DoGUIEvent(key, true);
    EXPECT_EQ((Names{"adder off", "late layout", "late"}), Calls());
}
