/*
 * Feeds hand-made SDL events to DidSendEvent and checks what comes out: key states, queued GUI
 * events, typed characters and whether the event counts as consumed. Small builders make the
 * events, by default for the player's window, and Started supplies the state of a running player
 * that owns this window. The InputRecorder is not passed to DidSendEvent, so a test creates it
 * before sending its first event. SDL reports a key and the text it types as separate events, so
 * typing is sent as press, text, release.
 */
#include "PlatformDependent/LinuxPlayer/Window/EventRouting.h"
#include "PlatformDependent/LinuxPlayer/Window/Tests/InputRecorder.h"

#include <SDL2/SDL_events.h>
#include <cstring>
#include <gtest/gtest.h>

namespace
{
// The two differ and neither is 0, because 0 stands for no window in the tests below.
const uint32_t kPlayerWindow = 7, kOtherWindow = 9;

SDL_Event MouseButton(bool down, int sdlButton, uint32_t window = kPlayerWindow)
{
    SDL_Event e = {};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = uint8_t(sdlButton);
    e.button.windowID = window;
    e.button.x = 10;
    e.button.y = 20;
    e.button.clicks = 1;
    return e;
}

SDL_Event Key(bool down, SDL_Scancode scancode, uint16_t mod = 0, uint32_t window = kPlayerWindow)
{
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = scancode;
    // SDL looks up the key code in its current layout, so scancode and key code agree as they
    // would in an event from a keyboard.
    e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    e.key.keysym.mod = mod;
    e.key.windowID = window;
    return e;
}

SDL_Event Text(const char* utf8, uint32_t window = kPlayerWindow)
{
    SDL_Event e = {};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = window;
    // Copies at most one byte less than the buffer holds. The event was zeroed, so the last byte
    // stays 0 and even a shortened text is terminated.
    strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
    return e;
}

// Tests for a player that has not started pass a plain EventRoutingState instead.
EventRoutingState Started()
{
    EventRoutingState state;
    state.didStart = true;
    state.playerWindowID = kPlayerWindow;
    return state;
}

// A press, its text (when it types one) and the release, as SDL sends them.
void TypeKey(SDL_Scancode scancode, uint16_t mod = 0, const char* text = nullptr)
{
    DidSendEvent(Key(true, scancode, mod), Started());
    if (text != nullptr)
        DidSendEvent(Text(text), Started());
    DidSendEvent(Key(false, scancode, mod), Started());
}
} // namespace

TEST(EventRouting, MouseButtonsBecomeKeyCodesFrom323AndReachTheGUI)
{
    InputRecorder input;
    struct Case
    {
        // SDL numbers the buttons left 1, middle 2, right 3, so a plain offset would not do: right
        // has to become 324 and middle 325.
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
    // Four buttons with a press and a release each make 8 events, with the presses at even
    // indices. Index 6 is thus the press of the fourth button, which the GUI numbers 3, counting
    // from 0.
    ASSERT_EQ(8u, input.guiEvents.size());
    EXPECT_EQ(InputEvent::kMouseDown, input.guiEvents[0].type);
    EXPECT_EQ(0, input.guiEvents[0].button);
    EXPECT_EQ(10.0f, input.guiEvents[0].mousePosition.x);
    EXPECT_EQ(3, input.guiEvents[6].button);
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
    EXPECT_EQ(InputEvent::kScrollWheel, input.guiEvents.back().type);
    // The GUI gets the vertical scroll with its sign turned round: the 1 that is logged as "scroll
    // 0 1" arrives as -1.
    EXPECT_EQ(-1.0f, input.guiEvents.back().delta.y);
}

TEST(EventRouting, KeysQueueTheKeyThenTheCharacterTheyType)
{
    InputRecorder input;
    struct Case
    {
        SDL_Scancode scancode;
        uint16_t mod;
        const char* text; // SDL's text event, when SDL sends one
        // A pair is the key code and the character of one event, and "(97 up)" is a release. The
        // key and its character are two events, each with 0 in the other place: A gives (97,0) and
        // then (0,97).
        const char* queue;
    } cases[] = {
        {SDL_SCANCODE_A, 0, "a", "(97,0)(0,97)(97 up)"},
        {SDL_SCANCODE_B, KMOD_LSHIFT, "B", "(98,0)(0,66)(98 up)"},
        {SDL_SCANCODE_RETURN, 0, nullptr, "(13,0)(0,10)(13 up)"},
        {SDL_SCANCODE_KP_ENTER, 0, nullptr, "(271,0)(0,10)(271 up)"},
        {SDL_SCANCODE_TAB, 0, nullptr, "(9,0)(0,9)(9 up)"},
        {SDL_SCANCODE_TAB, KMOD_LSHIFT, nullptr, "(9,0)(0,25)(9 up)"},
        {SDL_SCANCODE_ESCAPE, 0, nullptr, "(27,0)(0,27)(27 up)"},
        {SDL_SCANCODE_BACKSPACE, 0, nullptr, "(8,0)(8 up)"},
        {SDL_SCANCODE_DELETE, 0, nullptr, "(127,0)(127 up)"},
        {SDL_SCANCODE_LEFT, 0, nullptr, "(276,0)(276 up)"},
        {SDL_SCANCODE_F3, 0, nullptr, "(284,0)(284 up)"},
        {SDL_SCANCODE_A, KMOD_LCTRL, nullptr, "(97,0)(97 up)"},
        {SDL_SCANCODE_RETURN, KMOD_LCTRL, nullptr, "(13,0)(13 up)"},
        {SDL_SCANCODE_LSHIFT, 0, nullptr, ""},
        {SDL_SCANCODE_CAPSLOCK, 0, nullptr, ""},
    };
    for (const Case& c : cases)
    {
        // The events and key states start afresh for each case, but the typed text is left to
        // grow, so the check after the loop covers the whole table.
        input.guiEvents.clear();
        input.keys.clear();
        DidSendEvent(Key(true, c.scancode, c.mod), Started());
        // Checked before the release is sent. Shift and Caps Lock queue no GUI event, so this is
        // the only place where their effect shows.
        EXPECT_FALSE(input.keys.empty()) << c.queue << ": every key sets its state";
        if (c.text != nullptr)
            DidSendEvent(Text(c.text), Started());
        DidSendEvent(Key(false, c.scancode, c.mod), Started());
        EXPECT_EQ(c.queue, input.KeyQueue()) << SDL_GetScancodeName(c.scancode) << " mod " << c.mod;
    }
    // After "aB" come Return and keypad Enter, Tab with and without Shift, Escape and Backspace.
    // Typed text and queue differ in two cases: Shift+Tab queues 25 but types a tab, and Backspace
    // types although it queues no character.
    EXPECT_EQ("aB\n\n\t\t\x1b\b", input.typed) << "ctrl types nothing; Delete and the arrows neither";
}

TEST(EventRouting, KeyEventsCarryModifiersAndTheFunctionKeyBit)
{
    InputRecorder input;
    DidSendEvent(Key(true, SDL_SCANCODE_LEFT, KMOD_LSHIFT | KMOD_CAPS), Started());
    DidSendEvent(Key(true, SDL_SCANCODE_KP_4, KMOD_NUM), Started());
    DidSendEvent(Key(true, SDL_SCANCODE_INSERT, KMOD_RALT | KMOD_RGUI), Started());
    ASSERT_EQ(3u, input.guiEvents.size());
    // Shift and caps lock come from SDL's modifier bits, while the function-key bit follows from
    // the key itself, here the left arrow.
    EXPECT_EQ(InputEvent::kShift | InputEvent::kCapsLock | InputEvent::kFunctionKey, input.guiEvents[0].modifiers);
    EXPECT_EQ(260, input.guiEvents[1].keyCode);
    EXPECT_EQ(0, input.guiEvents[1].modifiers) << "no keypad bit, no function-key bit";
    EXPECT_EQ(InputEvent::kAlt | InputEvent::kCommand, input.guiEvents[2].modifiers) << "insert is no function key";
}

TEST(EventRouting, TextBecomesOneEventPerUTF16UnitAndIllFormedTextIsDropped)
{
    InputRecorder input;
    DidSendEvent(Text("h\xc3\xa9"), Started());
    DidSendEvent(Text("\xf0\x9f\x98\x80"), Started()); // U+1F600: a surrogate pair
    DidSendEvent(Text("x\xc3("), Started());           // cut off inside a sequence
    DidSendEvent(Text("\xed\xa0\x80"), Started());     // an encoded surrogate
    // The bytes c3 a9 are U+00E9, or 233. U+1F600 less 0x10000 is 0xF600: its upper ten bits,
    // 0x3D, plus 0xD800 give 55357, and its lower ten, 0x200, plus 0xDC00 give 56832. The
    // ill-formed texts add nothing, not even the valid x and bracket around the bad byte.
    EXPECT_EQ("(0,104)(0,233)(0,55357)(0,56832)", input.KeyQueue());
    EXPECT_EQ("h\xc3\xa9\xf0\x9f\x98\x80", input.typed);

    // A text that fills SDL's buffer without a terminator is read to the buffer's end only.
    input.guiEvents.clear();
    SDL_Event full;
    memset(&full, 'z', sizeof(full)); // the bytes after the text too
    full.text.type = SDL_TEXTINPUT;
    full.text.windowID = kPlayerWindow;
    DidSendEvent(full, Started());
    // A 'z' is one byte and one UTF-16 unit, so the count equals the buffer's size. A higher count
    // would mean that reading went on into the bytes behind it.
    EXPECT_EQ(sizeof(full.text.text), input.guiEvents.size());
}

TEST(EventRouting, AFocusedTextFieldThatEatsKeysStillGetsTheText)
{
    InputRecorder input;
    input.textField = input.eat = true;
    TypeKey(SDL_SCANCODE_X, 0, "x");
    TypeKey(SDL_SCANCODE_BACKSPACE);
    // Eaten keys leave no key state behind, yet the text and the queue come out the same as
    // without eating.
    EXPECT_TRUE(input.keys.empty());
    EXPECT_EQ("x\b", input.typed);
    EXPECT_EQ("(120,0)(0,120)(120 up)(8,0)(8 up)", input.KeyQueue());
}

TEST(EventRouting, ShortcutsGoOnUnlessATextFieldTakesSelectCopyOrPaste)
{
    InputRecorder input;
    EXPECT_FALSE(DidSendEvent(Key(true, SDL_SCANCODE_Q, KMOD_LCTRL), Started()));
    EXPECT_FALSE(DidSendEvent(Key(true, SDL_SCANCODE_C, KMOD_LCTRL), Started()));
    input.textField = true;
    EXPECT_FALSE(DidSendEvent(Key(true, SDL_SCANCODE_Q, KMOD_LCTRL), Started()));
    // These three are consumed because the text field acts on them itself; Ctrl+Q just above is
    // still passed on with the field focused.
    for (SDL_Scancode key : {SDL_SCANCODE_C, SDL_SCANCODE_V, SDL_SCANCODE_A})
        EXPECT_TRUE(DidSendEvent(Key(true, key, KMOD_LCTRL), Started()));
    EXPECT_EQ("", input.typed);
    EXPECT_EQ(InputEvent::kControl, input.guiEvents.back().modifiers);
}

TEST(EventRouting, KeysForAnotherWindowAreConsumedWithoutEvents)
{
    InputRecorder input;
    EXPECT_TRUE(DidSendEvent(Key(true, SDL_SCANCODE_RETURN, 0, kOtherWindow), Started()));
    EXPECT_TRUE(DidSendEvent(Text("z", kOtherWindow), Started()));
    EXPECT_EQ("", input.typed);
    EXPECT_TRUE(input.guiEvents.empty());

    // Without a player window (exclusive full screen) every key types.
    EventRoutingState noWindow = Started();
    // With 0 the window comparison no longer applies, so the text for window 9 that was swallowed
    // above is typed now.
    noWindow.playerWindowID = 0;
    DidSendEvent(Text("z", kOtherWindow), noWindow);
    EXPECT_EQ("z", input.typed);
}

TEST(EventRouting, WhileConfiguringOnlyMouseButtonsCountAndNothingIsConsumed)
{
    InputRecorder input;
    gIsConfiguring = true;
    // A default state is enough here, and the button counts even for another window: while
    // configuring, neither the start nor the window is asked for.
    EXPECT_FALSE(DidSendEvent(MouseButton(true, SDL_BUTTON_RIGHT, kOtherWindow), EventRoutingState()));
    EXPECT_FALSE(DidSendEvent(Key(true, SDL_SCANCODE_A), EventRoutingState()));
    // The flag is global and has to be set back, or later tests would be routed as if still
    // configuring.
    gIsConfiguring = false;
    EXPECT_EQ((std::vector<std::string>{"key 324 down"}), input.log);
    EXPECT_TRUE(input.guiEvents.empty());
}

TEST(EventRouting, NothingIsRoutedBeforeTheEngineStarted)
{
    InputRecorder input;
    EXPECT_FALSE(DidSendEvent(Key(true, SDL_SCANCODE_A), EventRoutingState()));
    // The same default state let a button through while configuring; without that flag even the
    // buttons are ignored.
    EXPECT_FALSE(DidSendEvent(MouseButton(true, SDL_BUTTON_LEFT), EventRoutingState()));
    EXPECT_TRUE(input.log.empty());
}
