// xdotool types and clicks on a real SDL window of the test display; the
// events go through the window layer's routing into the input manager and the
// GUI event queue, as in the player. The display's keyboard is the private
// Xvfb's, never the machine's.
#include "PlatformDependent/LinuxPlayer/Window/EventRouting.h"
#include "PlatformDependent/LinuxPlayer/Window/InputManagerPlayerInput.h"
#include "PlatformDependent/LinuxPlayer/Window/SDLInput.h"
#include "PlatformDependent/LinuxPlayer/Window/SDLKeyTables.h"
#include "PlatformDependent/LinuxPlayer/Window/ScreenManagerLinuxStandalone.h"
#include "PlatformDependent/LinuxPlayer/Window/Tests/WindowTestSupport.h"
#include "PlatformDependent/LinuxPlayer/Window/WindowSystem.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/Tests/InputTestSupport.h"
#include "PlatformDependent/LinuxPlayer/Window/Tests/GermanLayoutKeyCodes.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace
{
// Lets the shell look the program up: "command -v" exits with 0 when it finds the name, and its
// output is thrown away.
bool HasProgram(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Blocks until the command has ended and is true only for exit status 0. The events it caused may
// still be on their way to SDL by then, which is why the tests call Drain afterwards.
bool RunCommand(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

// Owns a focused SDL window whose events Drain routes by hand, as no player loop runs here.
// TearDown also runs after a skipped or failed SetUp, so it has to cope with members that are
// still null.
class TypedOnAWindow : public InputFixture
{
protected:
    void SetUp() override
    {
        // The skips come before InputFixture::SetUp, so a skipped test leaves input null, and
        // TearDown takes that as the sign that there is nothing more to undo.
        if (!InitializeWindowSystem())
        {
            GTEST_SKIP() << "no window system";
        }
        if (!HasProgram("xdotool"))
        {
            GTEST_SKIP() << "no xdotool";
        }
        InputFixture::SetUp();
        InitGUIEventManager();
        InstallInputManagerPlayerInput();
        // The table is filled from the layout SDL knows at this moment, so the window system has
        // to be up already.
        BuildScancodeKeyTable(SDL_GetKeyFromScancode);
        window = SDL_CreateWindow("keys", 0, 0, 200, 200, SDL_WINDOW_SHOWN);
        ASSERT_NE(nullptr, window) << SDL_GetError();
        SDL_SysWMinfo info;
        // SDL compares this version with its own and refuses to fill the structure if it was not
        // set.
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));
        xWindow = std::to_string(info.info.x11.window);
        // "xdotool type" and "xdotool key" send to whichever window has the focus, and --sync
        // waits until this one has it.
        ASSERT_TRUE(RunCommand("xdotool windowfocus --sync " + xWindow));
        // Showing and focusing the window cause events of their own. They are routed, then the
        // queue and the frame's key states are cleared, so a test sees only what it typed.
        Drain();
        GetGUIEventManager().ClearEvents();
        input->InputEndFrame();
    }
    void TearDown() override
    {
        if (window != nullptr)
            SDL_DestroyWindow(window);
        if (input == nullptr)
            return;
        // The input target and the queue are unhooked before the GUI event manager behind them is
        // taken down.
        SetPlayerInput(nullptr);
        SetGUIEventQueue(nullptr);
        CleanupGUIEventManager();
        InputFixture::TearDown();
    }

    // Routes SDL's events until none came for a while (bounded).
    void Drain()
    {
        EventRoutingState state;
        state.didStart = true;
        state.playerWindowID = SDL_GetWindowID(window);
        int quietMilliseconds = 0;
        // Each round lasts about 10 ms. The loop ends after 30 empty rounds in a row (300 ms), or
        // after 300 rounds (3000 ms) if events keep coming; one event sets the quiet time back to
        // 0.
        for (int waited = 0; waited < 3000 && quietMilliseconds < 300; waited += 10)
        {
            SDL_Event event;
            bool any = false;
            while (SDL_PollEvent(&event))
            {
                DidSendEvent(event, state);
                any = true;
            }
            quietMilliseconds = any ? 0 : quietMilliseconds + 10;
            SDL_Delay(10);
        }
    }

    // Writes the real queue in the form InputRecorder::KeyQueue uses: "(97,0)" for a key, "(0,97)"
    // for a character, "(97 up)" for a release. Other events, such as mouse clicks, are passed
    // over.
    std::string KeyQueue() const
    {
        std::string out;
        GUIEventManager& queue = GetGUIEventManager();
        for (int i = 0; i < queue.GetEventCount(); ++i)
        {
            const InputEvent& e = queue.GetEventAtIndex(i);
            if (e.type == InputEvent::kKeyUp)
                out += "(" + std::to_string(e.keyCode) + " up)";
            else if (e.type == InputEvent::kKeyDown)
                out += "(" + std::to_string(e.keyCode) + "," + std::to_string(e.character) + ")";
        }
        return out;
    }

    SDL_Window* window = nullptr;
    std::string xWindow;
};
} // namespace

TEST_F(TypedOnAWindow, TypedKeysQueueTheKeyThenTheCharacterAndTypeTheirText)
{
    ASSERT_TRUE(RunCommand("xdotool type --delay 20 aB"));
    ASSERT_TRUE(RunCommand("xdotool key --delay 20 Return Tab BackSpace Escape shift+Tab Left"));
    Drain();
    // A press queues the key without a character, then the character without a key. B is key 98
    // with character 66, and the shift held for it leaves no entry. Return is key 13 but types 10,
    // shift+Tab types 25, and BackSpace and Left queue no character.
    EXPECT_EQ("(97,0)(0,97)(97 up)(98,0)(0,66)(98 up)"
              "(13,0)(0,10)(13 up)(9,0)(0,9)(9 up)(8,0)(8 up)(27,0)(0,27)(27 up)(9,0)(0,25)(9 up)(276,0)(276 up)",
              KeyQueue());
    // The input string differs from the queue: BackSpace does add \b here, and shift+Tab adds a
    // plain tab, not 25. Left adds nothing.
    EXPECT_EQ("aB\n\t\b\x1b\t", input->GetInputString());
    EXPECT_TRUE(input->GetKeyUp(276));
    // Down and up states last until InputEndFrame, which has not run since SetUp, so both edges of
    // a key can still be seen here.
    EXPECT_TRUE(input->GetKeyDown(304)) << "shift went down and up";
    EXPECT_FALSE(input->IsKeyHeld(304));
}

TEST_F(TypedOnAWindow, ADoubleClickCountsTwo)
{
    ASSERT_TRUE(RunCommand("xdotool mousemove --window " + xWindow + " 50 60 click --repeat 2 --delay 60 1"));
    Drain();
    std::vector<int> counts;
    GUIEventManager& queue = GetGUIEventManager();
    for (int i = 0; i < queue.GetEventCount(); ++i)
        if (queue.GetEventAtIndex(i).type == InputEvent::kMouseDown)
        {
            counts.push_back(queue.GetEventAtIndex(i).clickCount);
            // GUI events count y from the top of the window, so the 60 given to xdotool comes back
            // unchanged.
            EXPECT_EQ(Vector2f(50, 60), queue.GetEventAtIndex(i).mousePosition);
        }
    EXPECT_EQ((std::vector<int>{1, 2}), counts);
    EXPECT_TRUE(input->GetKeyUp(kKeyCodeMouse0));
}

// Needs only the input manager of InputFixture; the window comes from a screen manager in the
// test, and the position is read directly, with no events routed.
class MouseOnThePlayerWindow : public InputFixture
{
};

TEST_F(MouseOnThePlayerWindow, ThePositionIsInThePlayersPixelsFromTheBottomLeft)
{
    REQUIRE_WINDOW_AND_GL();
    if (!HasProgram("xdotool"))
    {
        GTEST_SKIP() << "no xdotool";
    }
    {
        // The inner scope ends the screen manager, and with it its use of the GL context, before
        // DestroyMainContextGL runs.
        ScreenManagerLinuxStandalone screen;
        SetScreenManager(&screen);
        ASSERT_TRUE(screen.SetResolutionImmediate(320, 240, false, 0));
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(screen.GetWindow(), &info));
        ASSERT_TRUE(RunCommand("xdotool mousemove --sync --window " + std::to_string(info.info.x11.window) + " 30 40"));
        InputReadMousePosition();
        EXPECT_EQ(30.0f, input->GetMousePosition()[0]);
        // The y axis is turned: 40 pixels below the top of a window 240 high is 240 - 40 = 200
        // from the bottom.
        EXPECT_EQ(200.0f, input->GetMousePosition()[1]);
        SetScreenManager(nullptr);
    }
    DestroyMainContextGL();
}

// On a display of its own (TOVIX_TEST_OWN_DISPLAY), switched to the German layout.
TEST(KeyboardLayout, TheGermanLayoutGivesWorldCodesInScancodeOrder)
{
    if (std::getenv("TOVIX_TEST_OWN_DISPLAY") == nullptr)
    {
        GTEST_SKIP() << "changes the display's keyboard layout: runs on a display of its own";
    }
    // The layout is switched before SDL starts, so that SDL reads the new keymap when it comes up.
    if (!HasProgram("setxkbmap") || !RunCommand("setxkbmap de"))
    {
        GTEST_SKIP() << "no setxkbmap, or no German layout";
    }
    if (!InitializeWindowSystem())
    {
        GTEST_SKIP() << "no window system";
    }
    // Some X servers take the request without changing their keymap.
    if (SDL_GetKeyFromScancode(SDL_SCANCODE_Y) != 'z')
    {
        GTEST_SKIP() << "the display kept its layout";
    }
    // Built only now, as a table made under another layout would still hold that layout's codes.
    BuildScancodeKeyTable(SDL_GetKeyFromScancode);
    for (const GermanLayoutKeyCode& c : kGermanLayoutKeyCodes)
        EXPECT_EQ(c.code, MapScancodeToKeyCode(c.scancode))
            << SDL_GetScancodeName(c.scancode) << " types " << SDL_GetKeyFromScancode(c.scancode);
}
