// Buttons, toggles and labels reacting to hand-made events: the hot control
// protocol, keyboard clicks, used events, and label tooltips.

#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/Tests/GUITestSupport.h"

namespace
{
// Covers x 10 to 110 and y 10 to 30: (20, 20) and (25, 15) hit it, (5, 5) and (300, 15) miss.
const Rectf kButtonRect(10, 10, 100, 20);

// The hot control lives in the eternal GUI state and outlasts a pass, which is how a press in one
// Button() call meets its release in the next. That works only while the button gets the same
// control ID in both passes.
class GUIControlsTest : public GUIPassTest
{
protected:
    // One pass drawing the button alone; returns whether it clicked.
    bool Button(const InputEvent& event, int* id = nullptr)
    {
        bool clicked = false;
        Pass(script, event, [&] {
            GUIContent content("OK");
            // Asked for inside the pass with the same hint, focus type and rectangle every time,
            // so the ID a test got from one call still names the button in the next.
            const int controlID = state.GetControlID(IMGUI::kButtonHint, kFocusNative, kButtonRect);
            if (id != nullptr)
                *id = controlID;
            clicked = IMGUI::GUIButton(state, kButtonRect, content, style, controlID);
        });
        return clicked;
    }
    int Hot() { return GetEternalGUIState().m_HotControl; }

    Participant script;
    GUIStyle style;
};

TEST_F(GUIControlsTest, APressAndReleaseInsideClicksAndReleasingOutsideDoesNot)
{
    int id = 0;
    EXPECT_FALSE(Button(MakeEvent(InputEvent::kMouseDown, 20, 20), &id));
    EXPECT_EQ(InputEvent::kUsed, Event().type);
    EXPECT_EQ(id, Hot());
    // Leaving the rectangle does not give up the press. The position of the release decides, so
    // coming back to (25, 15) clicks.
    EXPECT_FALSE(Button(MakeEvent(InputEvent::kMouseDrag, 500, 500)));
    EXPECT_EQ(InputEvent::kUsed, Event().type) << "drags are the button's while it holds the mouse, inside or not";
    EXPECT_TRUE(Button(MakeEvent(InputEvent::kMouseUp, 25, 15)));
    EXPECT_EQ(InputEvent::kUsed, Event().type);
    EXPECT_EQ(0, Hot());

    EXPECT_FALSE(Button(MakeEvent(InputEvent::kMouseDown, 20, 20)));
    EXPECT_FALSE(Button(MakeEvent(InputEvent::kMouseUp, 300, 15))) << "released outside: no click";
    EXPECT_EQ(InputEvent::kUsed, Event().type) << "yet the release is used";
    EXPECT_EQ(0, Hot()) << "and the mouse is free";
}

TEST_F(GUIControlsTest, EventsThatAreNotTheButtonsPassOn)
{
    const struct
    {
        int hot; // -1: some other control holds the mouse
        InputEvent event;
        const char* what;
    } cases[] = {
        {0, MakeEvent(InputEvent::kMouseDown, 5, 5), "a press outside"},
        {0, MakeEvent(InputEvent::kMouseUp, 20, 20), "a release without a press"},
        {-1, MakeEvent(InputEvent::kMouseUp, 20, 20), "a release while another control holds the mouse"},
        {0, MakeEvent(InputEvent::kMouseDrag, 20, 20), "a drag without a press"},
        {0, KeyDown(' '), "space without keyboard focus"},
        {0, MakeEvent(InputEvent::kScrollWheel, 20, 20), "a scroll"},
    };
    for (const auto& c : cases)
    {
        // Set anew for each row, so that no row depends on what an earlier one left in the hot
        // control.
        GetEternalGUIState().m_HotControl = c.hot == -1 ? 999999 : c.hot;
        EXPECT_FALSE(Button(c.event)) << c.what;
        EXPECT_EQ(c.event.type, Event().type) << c.what;
    }
}

TEST_F(GUIControlsTest, SpaceClicksOnlyTheControlWithKeyboardFocus)
{
    int id = 0;
    // A layout pass yields the ID without pressing anything; keyboard focus cannot be given before
    // the ID is known.
    Button(MakeEvent(InputEvent::kLayout), &id);
    state.m_KeyboardControl = id;
    EXPECT_FALSE(Button(KeyDown('a')));
    EXPECT_EQ(InputEvent::kKeyDown, Event().type) << "other keys are not used";
    // The key press alone clicks, with no release to wait for.
    EXPECT_TRUE(Button(KeyDown(' ')));
    EXPECT_EQ(InputEvent::kUsed, Event().type);
    state.m_KeyboardControl = id + 1;
    EXPECT_FALSE(Button(KeyDown(' ')));
}

TEST_F(GUIControlsTest, AToggleClickNegatesItsValueAndMarksTheGUIChanged)
{
    const Rectf rect(0, 0, 20, 20);
    GUIContent content("");
    const struct
    {
        InputEvent event;
        bool value;
        bool expected;
        int changed;
    } cases[] = {
        {MakeEvent(InputEvent::kMouseDown, 5, 5), false, false, 0},
        {MakeEvent(InputEvent::kMouseUp, 5, 5), false, true, 1},
        {MakeEvent(InputEvent::kMouseDown, 5, 5), true, true, 0},
        {MakeEvent(InputEvent::kMouseUp, 5, 5), true, false, 1},
        {MakeEvent(InputEvent::kMouseMove, 5, 5), true, true, 0},
        {MakeEvent(InputEvent::kLayout, 5, 5), false, false, 0},
    };
    // Row order matters: a release flips the value only because the press in the row before made
    // the toggle the hot control. The toggle does not store the value; it returns the negated one
    // on a click and otherwise the one it was given.
    for (const auto& c : cases)
    {
        // Starts as the wrong answer, as does the -1 below, so a pass that never ran the lambda
        // would fail.
        bool result = !c.expected;
        int changed = -1;
        Pass(script, c.event, [&] {
            result = IMGUI::GUIToggle(state, rect, c.value, content, style);
            changed = state.m_OnGUIState.m_Changed;
        });
        EXPECT_EQ(c.expected, result) << "type " << c.event.type << " value " << c.value;
        EXPECT_EQ(c.changed, changed) << "type " << c.event.type;
    }
}

TEST_F(GUIControlsTest, ALabelOffersItsTooltipOnlyOverItsVisiblePart)
{
    GUIContent content("", "tip");
    GUIContent silent("", "");
    const Rectf label(0, 0, 100, 20); // half of it scrolled out of the clip
    const struct
    {
        float x, y;
        GUIContent* content;
        int type;
        bool expected;
    } cases[] = {
        {70, 10, &content, InputEvent::kRepaint, true},
        {20, 10, &content, InputEvent::kRepaint, false}, // over the label but outside the clip
        {70, 30, &content, InputEvent::kRepaint, false}, // in the clip, below the label
        {70, 10, &silent, InputEvent::kRepaint, false},
        {70, 10, &content, InputEvent::kMouseMove, false},
    };
    for (const auto& c : cases)
    {
        bool offered = false;
        // x and y are positions in the scrolled content. For x 70 the mouse is at 170 on screen,
        // and 170 - 150 + 50 = 70 inside the clip. For x 20 it is at 120, left of the clip's edge
        // at 150, though 20 is still on the label.
        Pass(script, MakeEvent(c.type, 100 + c.x, 100 + c.y), [&] {
            // A clip at (150, 100) whose content is scrolled 50 to the left.
            state.m_GUIClipState.Push(Event(), Rectf(150, 100, 100, 100), Vector2f(-50, 0), Vector2f(0, 0), false);
            IMGUI::GUILabel(state, label, *c.content, style);
            offered = state.m_OnGUIState.m_MouseTooltip != nullptr;
            state.m_GUIClipState.Pop(Event());
        });
        EXPECT_EQ(c.expected, offered) << c.x << "," << c.y << " type " << c.type;
    }
}
} // namespace
