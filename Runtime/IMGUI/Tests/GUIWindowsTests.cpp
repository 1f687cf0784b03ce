// Windows driven natively: a script pass shows windows by ID, and a window
// function is a test callback reached through the window scripting hooks.

#include "Runtime/IMGUI/Tests/GUITestSupport.h"

#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdarg>
#include <map>
#include <string>
#include <vector>

namespace
{
// Checks the order, focus, modality, painting and dragging of windows by sending hand-made events
// through the same bracket a real script pass would get. SendEvent runs the windows' begin, the
// script's pass with its DoWindow calls, and the windows' end; Frame puts a layout event in front.
// Window functions arrive at CallWindow, which logs the call and runs the test's callback for that
// ID. The log, callbacks, errors and state pointer are globals that SetUp resets, and TearDown
// unhooks everything before the state goes away.
struct WindowCall
{
    int id;
    int type;
    bool operator==(const WindowCall&) const = default;
};

// These are globals because the window hook and the log handler are plain functions, which cannot
// capture the fixture.
std::vector<WindowCall> gWindowCalls;
std::map<int, std::function<void(GUIState&)>> gWindowBodies;
GUIState* gState = nullptr;
std::vector<std::string> gErrors;

void CallWindow(IMGUI::GUIWindow& window)
{
    // Logged before the callback runs, so the entry keeps the event type the window was given even
    // if the callback uses the event. A window without a callback is logged too.
    gWindowCalls.push_back({window.m_ID, gState->m_CurrentEvent->type});
    auto body = gWindowBodies.find(window.m_ID);
    if (body != gWindowBodies.end())
        body->second(*gState);
}

bool CaptureErrors(LogType type, const char* format, va_list args)
{
    // A longer message is cut to 511 characters, so tests compare only how a message begins.
    char buffer[512];
    vsnprintf(buffer, sizeof(buffer), format, args);
    if (type == kLogTypeError)
        gErrors.push_back(buffer);
    return false;
}

class GUIWindowsTest : public GUIPassTest
{
protected:
    void SetUp() override
    {
        GUIPassTest::SetUp();
        // Must be set before any event is sent, as CallWindow reads the current event through it.
        gState = &state;
        gWindowCalls.clear();
        gWindowBodies.clear();
        gErrors.clear();
        IMGUI::GUIWindowScripting scripting;
        scripting.callWindowFunction = &CallWindow;
        IMGUI::SetGUIWindowScripting(scripting);
        SetLogEntryHandler(&CaptureErrors);
    }
    void TearDown() override
    {
        SetLogEntryHandler(nullptr);
        IMGUI::SetGUIWindowScripting(IMGUI::GUIWindowScripting());
        // Cleared after the delete because the fixture's GUIState outlives TearDown and would
        // otherwise hold a dangling pointer.
        delete state.m_Windows;
        state.m_Windows = nullptr;
        gState = nullptr;
        GUIPassTest::TearDown();
    }

    struct Shown
    {
        int id;
        Rectf rect;
        bool modal = false;
    };

    // One event as the GUI manager brings it: the windows' begin, the
    // script's pass showing the windows, the windows' end.
    std::vector<Rectf> SendEvent(const InputEvent& event, const std::vector<Shown>& windows)
    {
        state.SetEvent(event);
        // Read once, before the event, so that begin and end get the same flag even when a window
        // turns modal in between.
        const bool modal = IMGUI::HasModalWindow(state);
        IMGUI::BeginWindows(state, true, !modal);
        std::vector<Rectf> returned;
        // A window may already have used the event in BeginWindows. The script's pass is then
        // skipped and the returned list stays empty.
        if (Event().type != InputEvent::kIgnore && Event().type != InputEvent::kUsed)
            Pass(script, [&] {
                for (const Shown& shown : windows)
                    returned.push_back(IMGUI::DoWindow(state, shown.id, shown.rect, 1, title, 0, 0, false, shown.modal));
                // Asked after the DoWindow calls, so it is set only when no window has used the
                // press by then.
                if (Event().type == InputEvent::kMouseDown)
                    scriptSawMouseDown = true;
            });
        // Pass has closed its own clip bracket, or never ran, so the windows' end needs a fresh
        // one.
        state.m_GUIClipState.BeginOnGUI(Event());
        IMGUI::EndWindows(state, !modal);
        state.m_GUIClipState.EndOnGUI(Event());
        return returned;
    }
    // A layout event, then the input event, as one frame.
    std::vector<Rectf> Frame(const InputEvent& event, const std::vector<Shown>& windows)
    {
        // The layout's rectangles are dropped here; a test that needs them calls SendEvent itself.
        SendEvent(MakeEvent(InputEvent::kLayout), windows);
        return SendEvent(event, windows);
    }
    // IDs from front to back. The window list must exist, so send an event first.
    std::vector<int> Order()
    {
        std::vector<int> ids;
        for (IMGUI::GUIWindow* window : state.m_Windows->m_WindowList)
            ids.push_back(window->m_ID);
        return ids;
    }
    int Focused() { return state.m_Windows->m_FocusedWindow; }

    using GUIPassTest::Event;
    Participant script;
    GUIContent title{"title"};
    bool scriptSawMouseDown = false;
};

// The two overlap only from 50 to 100, so (10, 10) hits just the first and (140, 140) just the
// second.
const Rectf kLeft(0, 0, 100, 100);
const Rectf kOverlap(50, 50, 100, 100);
} // namespace

TEST_F(GUIWindowsTest, NewWindowsComeInFrontInCallOrderAndAClickBringsOneForward)
{
    Frame(MakeEvent(InputEvent::kKeyUp), {{1, kLeft}, {2, kOverlap}});
    EXPECT_EQ((std::vector<int>{1, 2}), Order()) << "the first shown is in front";
    Frame(MakeEvent(InputEvent::kKeyUp), {{1, kLeft}, {2, kOverlap}, {3, kLeft}});
    EXPECT_EQ((std::vector<int>{3, 1, 2}), Order()) << "a new window comes in front";

    gWindowCalls.clear();
    // (140, 140) lies in window 2 alone, the rearmost. It moves to the front while 3 and 1 keep
    // their relative order.
    Frame(MakeEvent(InputEvent::kMouseDown, 140, 140), {{1, kLeft}, {2, kOverlap}, {3, kLeft}});
    EXPECT_EQ((std::vector<int>{2, 3, 1}), Order());
    EXPECT_EQ(2, Focused());
    EXPECT_NE(gWindowCalls.end(), std::find(gWindowCalls.begin(), gWindowCalls.end(), WindowCall{2, InputEvent::kMouseDown}))
        << "the click reaches the clicked window";

    Frame(MakeEvent(InputEvent::kMouseDown, 400, 400), {{1, kLeft}, {2, kOverlap}, {3, kLeft}});
    EXPECT_EQ(-1, Focused()) << "a click on no window removes the focus";
    EXPECT_TRUE(scriptSawMouseDown);
}

// The repaint walks the windows listed when it began, each once, whatever
// the window functions show or make modal meanwhile.
TEST_F(GUIWindowsTest, WindowsShownOrMadeModalWhilePaintingLeaveThePaintWalkWhole)
{
    // Filters by type because every frame also calls the window functions for its layout event.
    const auto paintedIDs = [] {
        std::vector<int> ids;
        for (const WindowCall& call : gWindowCalls)
            if (call.type == InputEvent::kRepaint)
                ids.push_back(call.id);
        return ids;
    };
    // Enough new windows to move the list's storage.
    gWindowBodies[1] = [this](GUIState& s) {
        if (s.m_CurrentEvent->type == InputEvent::kRepaint)
            for (int id = 100; id < 164; ++id)
                IMGUI::DoWindow(s, id, kLeft, 1, title, 0, 0, false, false);
    };
    Frame(MakeEvent(InputEvent::kRepaint), {{1, kLeft}});
    EXPECT_EQ(std::vector<int>{1}, paintedIDs()) << "windows shown while painting wait for the next repaint";
    // Window 1 plus the 64 shown from inside its function, IDs 100 to 163: they are listed at
    // once, though not yet painted.
    EXPECT_EQ(65u, state.m_Windows->m_WindowList.size());
    gWindowBodies.clear();

    // The middle window makes the front one (painted last) modal.
    Frame(MakeEvent(InputEvent::kKeyUp), {{1, kLeft}, {2, kOverlap}, {3, kLeft}});
    // Copied before the repaint, so the result is compared with the order the walk started from.
    const std::vector<int> order = Order();
    ASSERT_EQ(3u, order.size());
    gWindowBodies[order[1]] = [this, &order](GUIState& s) {
        if (s.m_CurrentEvent->type == InputEvent::kRepaint)
            IMGUI::DoWindow(s, order[0], kLeft, 1, title, 0, 0, false, true);
    };
    gWindowCalls.clear();
    Frame(MakeEvent(InputEvent::kRepaint), {{1, kLeft}, {2, kOverlap}, {3, kLeft}});
    // Painting goes from back to front: order[2], then order[1], whose function makes order[0]
    // modal before its turn comes.
    EXPECT_EQ((std::vector<int>{order[2], order[1]}), paintedIDs()) << "the window made modal is left to the modal paint";
    EXPECT_EQ(order[0], state.m_Windows->m_ModalWindow->m_ID);
}

TEST_F(GUIWindowsTest, EndingTheWindowsFromInsideAWindowFunctionIsRefused)
{
    gWindowBodies[1] = [](GUIState& s) { IMGUI::EndWindows(s, true); };
    Frame(MakeEvent(InputEvent::kRepaint), {{1, kLeft}, {2, kOverlap}});
    // Layout visits the windows from front to back and repaint from back to front. A nested end
    // that took effect would show up as extra or missing calls.
    EXPECT_EQ((std::vector<WindowCall>{{1, InputEvent::kLayout}, {2, InputEvent::kLayout}, {2, InputEvent::kRepaint},
                                       {1, InputEvent::kRepaint}}),
              gWindowCalls)
        << "each window once per event";
    // One refusal for each call of window 1's function: the layout and the repaint.
    ASSERT_EQ(2u, gErrors.size());
    EXPECT_EQ(0u, gErrors[0].find("The windows cannot be ended from inside a window function")) << gErrors[0];
    EXPECT_EQ((std::vector<int>{1, 2}), Order());
}

TEST_F(GUIWindowsTest, AWindowNotShownIsGoneAtTheNextLayout)
{
    Frame(MakeEvent(InputEvent::kKeyUp), {{1, kLeft}, {2, kOverlap}});
    // The layout that opens this frame no longer shows window 1, which drops it. Asking for its
    // rectangle then gives an empty one.
    Frame(MakeEvent(InputEvent::kKeyUp), {{2, kOverlap}});
    EXPECT_EQ(std::vector<int>{2}, Order());
    EXPECT_EQ(Rectf(0, 0, 0, 0), IMGUI::GetWindowRect(state, 1));
}

TEST_F(GUIWindowsTest, ADragMovesTheWindowAndTheNextCallReturnsTheDraggedRectangleOnce)
{
    gWindowBodies[1] = [](GUIState& s) { IMGUI::DragWindow(s, Rectf(0, 0, 100, 20)); };
    const std::vector<Shown> shown = {{1, Rectf(10, 10, 100, 100)}};
    // The press is at (10, 5) inside the window, within the 100 x 20 handle.
    Frame(MakeEvent(InputEvent::kMouseDown, 20, 15), shown);
    ASSERT_NE(0, GetEternalGUIState().m_HotControl) << "the press on the handle takes the mouse";
    // The window uses the drag before the script's pass sees it; the next
    // window call returns the dragged rectangle, the one after the script's.
    Frame(MakeEvent(InputEvent::kMouseDrag, 70, 45), shown);
    // SendEvent rather than Frame, since the rectangle is handed back once and Frame would discard
    // it with the layout. The mouse moved by (50, 30), so (10, 10) becomes (60, 40).
    std::vector<Rectf> returned = SendEvent(MakeEvent(InputEvent::kLayout), shown);
    ASSERT_EQ(1u, returned.size());
    EXPECT_EQ(Rectf(60, 40, 100, 100), returned[0]);
    returned = SendEvent(MakeEvent(InputEvent::kLayout), shown);
    ASSERT_EQ(1u, returned.size());
    EXPECT_EQ(Rectf(10, 10, 100, 100), returned[0]) << "then the script's rectangle again";
    Frame(MakeEvent(InputEvent::kMouseUp, 70, 45), shown);
    EXPECT_EQ(0, GetEternalGUIState().m_HotControl) << "the release ends the drag";
}

TEST_F(GUIWindowsTest, BringToFrontAndBackStepPastTheLowestAndHighestDepth)
{
    Frame(MakeEvent(InputEvent::kKeyUp), {{0, kLeft}, {1, kLeft}, {2, kLeft}, {3, kLeft}});
    IMGUI::BringWindowToFront(state, 2);
    // The four windows hold depths 0 to 3. Front takes the lowest minus one, 0 - 1 = -1; back
    // takes the highest plus one, 3 + 1 = 4.
    EXPECT_EQ(-1, state.m_Windows->GetWindow(2)->m_Depth);
    IMGUI::BringWindowToBack(state, 1);
    EXPECT_EQ(4, state.m_Windows->GetWindow(1)->m_Depth);
    Frame(MakeEvent(InputEvent::kKeyUp), {{0, kLeft}, {1, kLeft}, {2, kLeft}, {3, kLeft}});
    // Sorted by depth: -1, 0, 3, 4.
    EXPECT_EQ((std::vector<int>{2, 0, 3, 1}), Order());
}

TEST_F(GUIWindowsTest, AModalWindowTakesEveryMouseDownAndRefusesASecondOne)
{
    Frame(MakeEvent(InputEvent::kKeyUp), {{1, kLeft}, {9, kOverlap, true}});
    ASSERT_TRUE(IMGUI::HasModalWindow(state));
    gErrors.clear();
    // Window 9 is modal already, so the requests for the new window 10 and the existing window 1
    // are both refused. Window 10 is not even created.
    SendEvent(MakeEvent(InputEvent::kLayout), {{1, kLeft}, {9, kOverlap, true}, {10, Rectf(5, 5, 5, 5), true}, {1, kLeft, true}});
    EXPECT_EQ((std::vector<std::string>{"You cannot show two modal windows at once",
                                        "Attempting to show modal windows at once; the newer windows will not be modal"}),
              [] {
                  std::vector<std::string> firstLines;
                  // Only the first line is compared; a message without a line break is kept whole.
                  for (const std::string& error : gErrors)
                      firstLines.push_back(error.substr(0, error.find('\n')));
                  return firstLines;
              }());
    EXPECT_EQ(nullptr, state.m_Windows->GetWindow(10));

    gWindowCalls.clear();
    scriptSawMouseDown = false;
    // (10, 10) is inside window 1 but outside modal window 9, so without the modal window this
    // press would go to window 1.
    Frame(MakeEvent(InputEvent::kMouseDown, 10, 10), {{1, kLeft}, {9, kOverlap, true}});
    EXPECT_FALSE(scriptSawMouseDown) << "under the modal window the script gets no mouse-down";
    for (const WindowCall& call : gWindowCalls)
        EXPECT_FALSE(call.id == 1 && call.type == InputEvent::kMouseDown);
    IMGUI::FocusWindow(state, 1);
    EXPECT_NE(1, Focused()) << "only the modal window can take the focus";
}

TEST_F(GUIWindowsTest, BoundsAlwaysReachTheOrigin)
{
    struct Case
    {
        Rectf window;
        Rectf bounds;
    };
    // The far edges never fall below 0: a window from -200 to -150 gives bounds from -200 to 0.
    // The near edges stay at the window, so one from 100 to 150 is its own bounds.
    const Case cases[] = {
        {Rectf(100, 100, 50, 50), Rectf(100, 100, 50, 50)},
        {Rectf(-200, -200, 50, 50), Rectf(-200, -200, 200, 200)},
    };
    for (const Case& c : cases)
    {
        Frame(MakeEvent(InputEvent::kKeyUp), {{1, c.window}});
        EXPECT_EQ(c.bounds, IMGUI::GetWindowsBounds(state));
    }
}

TEST_F(GUIWindowsTest, DragWindowOutsideAWindowFunctionIsRefused)
{
    Frame(MakeEvent(InputEvent::kKeyUp), {{1, kLeft}});
    // Calls Pass directly, so no window function is running. The refused drag must also leave the
    // event unused.
    Pass(script, MakeEvent(InputEvent::kMouseDown, 5, 5), [&] { IMGUI::DragWindow(state, kLeft); });
    ASSERT_EQ(1u, gErrors.size());
    EXPECT_EQ(0u, gErrors[0].find("Dragwindow can only be called within a window callback"));
    EXPECT_EQ(InputEvent::kMouseDown, Event().type);
}
