// Windows shown by compiled script code, driven the way the player drives
// them: events queued and sent through the GUI manager, the script's OnGUI a
// participant of the manager, the window functions managed delegates called
// back through the window hooks.
#include <gtest/gtest.h>
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/Tests/GUIManagerTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
class GUIWindowScriptTest : public GUIManagerTest
{
protected:
    void SetUp() override
    {
        m_SavedScreen = GetScreenManagerPtr();
        GUIManagerTest::SetUp();
        CallProbe("MakeMasterEventCurrent", {});
        CallProbe("TakeWindowLog", {});
        Add("script", 0, [this](GUIState&) {
            CallProbe("ShowPlannedWindows", {});
            if (m_AlsoInOnGUI)
                std::exchange(m_AlsoInOnGUI, nullptr)();
        });
    }
    void TearDown() override
    {
        CallProbe("SetWindowPlan", {ManagedString("")});
        GUIManagerTest::TearDown();
        SetScreenManager(m_SavedScreen);
    }

    static void Plan(const char* plan) { CallProbe("SetWindowPlan", {ManagedString(plan)}); }
    static InputEvent Mouse(int type, float x, float y)
    {
        InputEvent event;
        event.type = type;
        event.mousePosition = Vector2f(x, y);
        return event;
    }
    // One frame of the player: the queued events, then the repaint.
    static void Frame(std::vector<InputEvent> events)
    {
        for (InputEvent& event : events)
            GetGUIEventManager().QueueEvent(event);
        GetGUIManager().SendQueuedEvents();
        GetGUIEventManager().ClearEvents();
        GetGUIManager().Repaint();
    }
    static void Click(float x, float y)
    {
        Frame({Mouse(InputEvent::kMouseDown, x, y), Mouse(InputEvent::kMouseUp, x, y)});
    }
    static std::string Log() { return CallProbeText("TakeWindowLog", {}); }
    // Between events the windows are kept with the manager's keyboard state.
    static IMGUI::GUIWindowState& Windows()
    {
        IMGUI::GUIWindowState* windows = GetGUIManager().GetMasterGUIState().m_Windows;
        EXPECT_NE(nullptr, windows);
        static IMGUI::GUIWindowState none;
        return windows != nullptr ? *windows : none;
    }
    static std::vector<int> Order()
    {
        std::vector<int> ids;
        for (IMGUI::GUIWindow* window : Windows().m_WindowList)
            ids.push_back(window->m_ID);
        return ids;
    }
    static int Focused() { return Windows().m_FocusedWindow; }
    static std::string Returned(int id) { return CallProbeText("TakeReturnedRects", {&id}); }

    ScreenManager* m_SavedScreen = nullptr;
    std::function<void()> m_AlsoInOnGUI; // run once, in the next OnGUI pass
};
} // namespace

TEST_F(GUIWindowScriptTest, NewWindowsComeInFrontAndAClickBringsABackWindowForward)
{
    Plan("1 0 0 100 100 -;2 50 50 100 100 -");
    Frame({});
    EXPECT_EQ((std::vector<int>{1, 2}), Order()) << "two new windows keep the order of their calls";
    Plan("1 0 0 100 100 -;2 50 50 100 100 -;3 20 20 100 100 -");
    Frame({});
    EXPECT_EQ((std::vector<int>{3, 1, 2}), Order()) << "a new window comes in front";
    Log();

    // (140, 140) lies only in window 2, at the back: the press reaches it,
    // focuses it and brings it forward. The script has depth 0, so it is in
    // front of the windows and sees the press first.
    Click(140, 140);
    EXPECT_EQ("script:MouseDown,2:MouseDown,2:MouseUp", Log());
    EXPECT_EQ((std::vector<int>{2, 3, 1}), Order());
    EXPECT_EQ(2, Focused());
    // Now in front, it takes the press where all three overlap.
    Click(60, 60);
    EXPECT_EQ("script:MouseDown,2:MouseDown,2:MouseUp", Log());

    Click(400, 400);
    EXPECT_EQ("script:MouseDown", Log()) << "a press outside every window reaches the script";
    EXPECT_EQ(-1, Focused()) << "and removes the focus";

    Plan("2 50 50 100 100 -");
    Frame({});
    EXPECT_EQ(std::vector<int>{2}, Order()) << "windows not shown are gone at the next layout";
}

TEST_F(GUIWindowScriptTest, ScriptsMoveWindowsInDepthPastTheFrontAndTheBack)
{
    Plan("0 0 0 10 10 -;1 0 0 10 10 -;2 0 0 10 10 -;3 0 0 10 10 -");
    Frame({});
    m_AlsoInOnGUI = [] {
        for (auto [id, front] : {std::pair{2, true}, std::pair{1, false}})
            CallProbe("MoveWindowInDepth", {&id, &front});
        EXPECT_EQ(-1, GetGUIState().m_Windows->GetWindow(2)->m_Depth);
        EXPECT_EQ(4, GetGUIState().m_Windows->GetWindow(1)->m_Depth);
    };
    Frame({});
    EXPECT_EQ((std::vector<int>{2, 0, 3, 1}), Order());
}

TEST_F(GUIWindowScriptTest, AWindowFunctionLaysOutItsControlsInItsOwnPass)
{
    Plan("1 10 10 100 100 l");
    Frame({});
    // Placed one under the other from the window's corner, not the script's.
    EXPECT_EQ("1:laid 0,0,30,12 0,12,20,6", Log());
}

TEST_F(GUIWindowScriptTest, AfterADragTheWindowCallReturnsTheDraggedRectangleOnce)
{
    Plan("1 10 10 100 100 d");
    Frame({});
    Returned(1);
    // The script is in front of the window, so the drag event reaches it
    // before the window moves; the repaint's layout pass is the first call
    // to return the dragged rectangle, and the last.
    Frame({Mouse(InputEvent::kMouseDown, 20, 15), Mouse(InputEvent::kMouseDrag, 70, 45)});
    EXPECT_NE(0, GetEternalGUIState().m_HotControl) << "the press on the strip holds the mouse";
    std::string returned = Returned(1);
    const std::string dragged = "60,40,100,100";
    EXPECT_NE(std::string::npos, returned.find(dragged + "|10,10,100,100")) << returned;
    EXPECT_EQ(returned.find(dragged), returned.rfind(dragged)) << "returned once: " << returned;
    Frame({});
    returned = Returned(1);
    EXPECT_EQ(std::string::npos, returned.find(dragged)) << returned;
    Frame({Mouse(InputEvent::kMouseUp, 70, 45)});
    EXPECT_EQ(0, GetEternalGUIState().m_HotControl) << "the release ends the drag";

    LogCollector log;
    CallProbe("DragOutsideAWindow", {});
    EXPECT_NE(std::string::npos, log.Text().find("Dragwindow can only be called within a window callback"));
}

// A window keeps its rectangle between frames: one that is not finite is
// refused (the script's OnGUI sees the exception), and no window is made.
TEST_F(GUIWindowScriptTest, WindowRectanglesThatAreNotFiniteAreRefused)
{
    const struct
    {
        const char* plan;
        const char* message; // null: shown
    } rows[] = {
        {"7 NaN 0 100 100 -", "GUI.Window: the value must be finite (not NaN or infinite)"},
        {"8 0 0 Infinity 100 -", "GUI.Window: the value must be finite (not NaN or infinite)"},
        {"9 0 NaN 100 100 m", "GUI.ModalWindow: the value must be finite (not NaN or infinite)"},
        {"10 0 0 100 100 -", nullptr},
    };
    for (const auto& row : rows)
    {
        Plan(row.plan);
        Frame({});
        const std::string log = Log();
        const int id = std::atoi(row.plan);
        const std::vector<int> order = GetGUIManager().GetMasterGUIState().m_Windows != nullptr ? Order() : std::vector<int>();
        if (row.message != nullptr)
        {
            EXPECT_NE(std::string::npos, log.find(std::to_string(std::atoi(row.plan)) + ":refused " + row.message)) << row.plan << ": " << log;
            EXPECT_EQ(order.end(), std::find(order.begin(), order.end(), id)) << row.plan;
        }
        else
        {
            EXPECT_NE(order.end(), std::find(order.begin(), order.end(), id)) << row.plan;
        }
        Returned(id);
    }
}

TEST_F(GUIWindowScriptTest, AModalWindowTakesEveryPressAndASecondOneIsRefused)
{
    Plan("1 0 0 100 100 -;9 50 50 100 100 m");
    Frame({});
    ASSERT_NE(nullptr, Windows().m_ModalWindow);
    {
        LogCollector log;
        Plan("1 0 0 100 100 m;9 50 50 100 100 m;10 5 5 5 5 m");
        Frame({});
        EXPECT_NE(std::string::npos, log.Text().find("You cannot show two modal windows at once"));
        EXPECT_NE(std::string::npos, log.Text().find("Attempting to show modal windows at once; the newer windows will not be modal"));
        EXPECT_EQ(nullptr, Windows().GetWindow(10));
        EXPECT_EQ(std::vector<int>{1}, Order()) << "the refused window stays listed and not modal";
    }
    Plan("1 0 0 100 100 -;9 50 50 100 100 m");
    Log();
    // (10, 10) lies in window 1 only: the press goes to the modal window,
    // outside its clip so it reads as ignored, and nothing behind sees it.
    Click(10, 10);
    EXPECT_EQ("9:Ignore,9:Ignore", Log());
    Click(60, 60);
    EXPECT_EQ("9:MouseDown,9:MouseUp", Log());
}

TEST_F(GUIWindowScriptTest, AThrowingWindowFunctionIsLoggedUnlessItLeavesTheGUI)
{
    const struct
    {
        const char* plan;
        bool logged;
    } cases[] = {{"1 0 0 100 100 x", true}, {"1 0 0 100 100 e", false}};
    for (const auto& c : cases)
    {
        Plan(c.plan);
        Frame({});
        LogCollector log;
        Click(10, 10);
        EXPECT_EQ(c.logged, log.Text().find("window 1 failed") != std::string::npos) << c.plan << ": " << log.Text();
        EXPECT_EQ(std::string::npos, log.Text().find("ExitGUIException")) << c.plan;
        Frame({});
        EXPECT_EQ(std::vector<int>{1}, Order()) << "the window lives on";
    }
}
