#include "PlatformDependent/LinuxPlayer/Window/EventRouting.h"
#include "PlatformDependent/LinuxPlayer/Window/SDLKeyCodes.h"
#include "PlatformDependent/LinuxPlayer/Window/Tests/InputRecorder.h"

#include <SDL2/SDL_events.h>
#include <cstring>
#include <gtest/gtest.h>

namespace
{
const uint32_t kPlayerWindow = 7, kOtherWindow = 9;

SDL_Event MouseButton(bool down, int sdlButton, uint32_t window = kPlayerWindow)
{
    SDL_Event e = {};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = uint8_t(sdlButton);
    e.button.windowID = window;
    e.button.x = 10;
    e.button.y = 20;
    return e;
}

SDL_Event Key(bool down, SDL_Keycode sym, uint16_t mod = 0, uint32_t window = kPlayerWindow)
{
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.windowID = window;
    return e;
}

SDL_Event Text(const char* utf8, uint32_t window = kPlayerWindow)
{
    SDL_Event e = {};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = window;
    strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
    return e;
}

EventRoutingState Started()
{
    EventRoutingState state;
    state.didStart = true;
    state.playerWindowID = kPlayerWindow;
    return state;
}
} // namespace

TEST(EventRouting, MouseButtonsBecomeKeyCodesFrom323AndReachTheGUI)
{
    InputRecorder input;
    struct Case
    {
        int sdlButton;
        int keyCode;
    } cases[] = {{SDL_BUTTON_LEFT, 323}, {SDL_BUTTON_RIGHT, 324}, {SDL_BUTTON_MIDDLE, 325}, {SDL_BUTTON_X1, 326}};
    for (const Case& c : cases)
    {
        EXPECT_FALSE(DidSendEvent(MouseButton(true, c.sdlButton), Started()));
        EXPECT_TRUE(input.keys[c.keyCode]) << c.keyCode;
        DidSendEvent(MouseButton(false, c.sdlButton), Started());
        EXPECT_FALSE(input.keys[c.keyCode]) << c.keyCode;
    }
    ASSERT_EQ(8u, input.guiEvents.size());
    EXPECT_EQ(PlatformInputEvent::kMouseDown, input.guiEvents[0].type);
    EXPECT_EQ(0, input.guiEvents[0].button);
    EXPECT_EQ(10.0f, input.guiEvents[0].mouseX);
}

TEST(EventRouting, AClickInAnotherWindowChangesNoKeyStateButAMoveAnywhereMoves)
{
    InputRecorder input;
    DidSendEvent(MouseButton(true, SDL_BUTTON_LEFT, kOtherWindow), Started());
    EXPECT_TRUE(input.keys.empty());
    DidSendEvent(MouseButton(true, SDL_BUTTON_LEFT, 0), Started()); // no window: counts
    EXPECT_TRUE(input.keys[323]);

    SDL_Event move = {};
    move.type = SDL_MOUSEMOTION;
    move.motion.windowID = kOtherWindow;
    move.motion.xrel = 3;
    move.motion.yrel = -2;
    EXPECT_FALSE(DidSendEvent(move, Started()));
    SDL_Event wheel = {};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseX = 0;
    wheel.wheel.preciseY = 1;
    EXPECT_FALSE(DidSendEvent(wheel, Started()));
    EXPECT_EQ((std::vector<std::string>{"key 323 down", "move 3 -2", "scroll 0 1"}), input.log);
    EXPECT_EQ(PlatformInputEvent::kScrollWheel, input.guiEvents.back().type);
}

TEST(EventRouting, KeysSetKeyStatesAndTextReachesTheTypedText)
{
    InputRecorder input;
    EXPECT_TRUE(DidSendEvent(Key(true, SDLK_a), Started()));
    EXPECT_TRUE(input.keys['a']);
    EXPECT_FALSE(DidSendEvent(Key(false, SDLK_a), Started()));
    EXPECT_FALSE(input.keys['a']);
    DidSendEvent(Key(true, SDLK_LSHIFT), Started());
    EXPECT_TRUE(input.keys[304]);

    EXPECT_TRUE(DidSendEvent(Text("h\xc3\xa9"), Started()));
    DidSendEvent(Key(true, SDLK_RETURN), Started());
    DidSendEvent(Key(true, SDLK_KP_ENTER), Started());
    DidSendEvent(Key(true, SDLK_BACKSPACE), Started());
    EXPECT_EQ("h\xc3\xa9\n\n\b", input.typed);
    EXPECT_TRUE(input.keys[13]);
    EXPECT_TRUE(input.keys[271]);
}

TEST(EventRouting, ShortcutsGoOnUnlessATextFieldTakesSelectCopyOrPaste)
{
    InputRecorder input;
    EXPECT_FALSE(DidSendEvent(Key(true, SDLK_q, KMOD_LCTRL), Started()));
    EXPECT_FALSE(DidSendEvent(Key(true, SDLK_c, KMOD_LCTRL), Started()));
    EXPECT_EQ("", input.typed);

    input.textField = true;
    EXPECT_FALSE(DidSendEvent(Key(true, SDLK_q, KMOD_LCTRL), Started()));
    for (SDL_Keycode key : {SDLK_c, SDLK_v, SDLK_a})
        EXPECT_TRUE(DidSendEvent(Key(true, key, KMOD_LCTRL), Started()));
    EXPECT_EQ("cva", input.typed);
}

TEST(EventRouting, AFocusedTextFieldThatEatsKeysStillGetsTheText)
{
    InputRecorder input;
    input.textField = input.eat = true;
    DidSendEvent(Key(true, SDLK_x), Started());
    DidSendEvent(Text("x"), Started());
    DidSendEvent(Key(true, SDLK_BACKSPACE), Started());
    EXPECT_TRUE(input.keys.empty());
    EXPECT_EQ("x\b", input.typed);
}

TEST(EventRouting, KeysForAnotherWindowAreConsumedWithoutText)
{
    InputRecorder input;
    EXPECT_TRUE(DidSendEvent(Key(true, SDLK_RETURN, 0, kOtherWindow), Started()));
    EXPECT_TRUE(DidSendEvent(Text("z", kOtherWindow), Started()));
    EXPECT_EQ("", input.typed);

    // Without a player window (exclusive full screen) every key types.
    EventRoutingState noWindow = Started();
    noWindow.playerWindowID = 0;
    DidSendEvent(Text("z", kOtherWindow), noWindow);
    EXPECT_EQ("z", input.typed);
}

TEST(EventRouting, WhileConfiguringOnlyMouseButtonsCountAndNothingIsConsumed)
{
    InputRecorder input;
    gIsConfiguring = true;
    EXPECT_FALSE(DidSendEvent(MouseButton(true, SDL_BUTTON_RIGHT, kOtherWindow), EventRoutingState()));
    EXPECT_FALSE(DidSendEvent(Key(true, SDLK_a), EventRoutingState()));
    gIsConfiguring = false;
    EXPECT_EQ((std::vector<std::string>{"key 324 down"}), input.log);
    EXPECT_TRUE(input.guiEvents.empty());
}

TEST(EventRouting, NothingIsRoutedBeforeTheEngineStarted)
{
    InputRecorder input;
    EXPECT_FALSE(DidSendEvent(Key(true, SDLK_a), EventRoutingState()));
    EXPECT_FALSE(DidSendEvent(MouseButton(true, SDL_BUTTON_LEFT), EventRoutingState()));
    EXPECT_TRUE(input.log.empty());
}

TEST(EventRouting, KeyCodesOfTheInputManager)
{
    struct Case
    {
        SDL_Keycode sym;
        int code;
    } cases[] = {{SDLK_a, 97},      {SDLK_ESCAPE, 27}, {SDLK_F1, 282},  {SDLK_F5, 286},    {SDLK_F15, 296},
                 {SDLK_KP_0, 256},  {SDLK_KP_9, 265},  {SDLK_UP, 273},  {SDLK_LEFT, 276},  {SDLK_RCTRL, 305},
                 {SDLK_LALT, 308},  {SDLK_DELETE, 127}, {SDLK_AUDIOPLAY, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.code, KeyCodeFromSDLKey(c.sym)) << SDL_GetKeyName(c.sym);
}
