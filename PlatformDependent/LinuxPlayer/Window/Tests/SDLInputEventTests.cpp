/*
 * Checks how SDL events turn into InputEvent values and how key events are adjusted afterwards.
 * The mouse and quit tests fill an SDL_Event in memory and pass it through InitInputEventFromSDL
 * by way of From; the key test skips that conversion and gives an InputEvent straight to
 * SanitizeKeyEvent. Neither a window nor SDL's event queue is used, and the tests share no state.
 */
#include "PlatformDependent/LinuxPlayer/Window/SDLInputEvent.h"

#include "Runtime/Input/InputEvent.h"

#include <SDL2/SDL_events.h>
#include <gtest/gtest.h>

namespace
{
InputEvent From(const SDL_Event& sdl, bool ignoreAboveTop = true)
{
    InputEvent e;
    InitInputEventFromSDL(e, sdl, ignoreAboveTop);
    return e;
}

SDL_Event Button(uint32_t type, int x, int y, int clicks)
{
    SDL_Event e = {};
    e.type = type;
    // SDL numbers the right button 3, while the converted event must say 1, so the tests also
    // cover the renumbering.
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = x;
    e.button.y = y;
    e.button.clicks = uint8_t(clicks);
    return e;
}

SDL_Event Wheel(float x, float y)
{
    SDL_Event e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseX = x;
    e.wheel.preciseY = y;
    return e;
}
} // namespace

TEST(SDLInputEvent, MouseButtonsCarryTheirClickCountOnAPressOnly)
{
    InputEvent down = From(Button(SDL_MOUSEBUTTONDOWN, 10, 20, 2));
    EXPECT_EQ(InputEvent::kMouseDown, down.type);
    EXPECT_EQ(2, down.clickCount);
    EXPECT_EQ(1, down.button);
    EXPECT_EQ(1.0f, down.pressure);
    EXPECT_EQ(Vector2f(10, 20), down.mousePosition);
    InputEvent up = From(Button(SDL_MOUSEBUTTONUP, 10, 20, 2));
    EXPECT_EQ(InputEvent::kMouseUp, up.type);
    EXPECT_EQ(1, up.clickCount);

    // A press at y -1 is dropped only while ignoreAboveTop is on. A release there gets through
    // even then, so a button pressed further down still receives its release.
    EXPECT_EQ(InputEvent::kIgnore, From(Button(SDL_MOUSEBUTTONDOWN, 10, -1, 1)).type) << "above the top";
    EXPECT_EQ(InputEvent::kMouseDown, From(Button(SDL_MOUSEBUTTONDOWN, 10, -1, 1), false).type);
    EXPECT_EQ(InputEvent::kMouseUp, From(Button(SDL_MOUSEBUTTONUP, 10, -1, 1)).type);
}

TEST(SDLInputEvent, MotionIsAMoveOrWithAButtonHeldADrag)
{
    SDL_Event motion = {};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 5;
    motion.motion.y = 6;
    motion.motion.xrel = 3;
    motion.motion.yrel = -4;
    InputEvent move = From(motion);
    EXPECT_EQ(InputEvent::kMouseMove, move.type);
    EXPECT_EQ(Vector2f(3, -4), move.delta);
    EXPECT_EQ(0, move.clickCount);
    motion.motion.state = SDL_BUTTON_LMASK;
    EXPECT_EQ(InputEvent::kMouseDrag, From(motion).type);
}

TEST(SDLInputEvent, ScrollIsNegatedAndATinyOneIsNone)
{
    InputEvent scroll = From(Wheel(0, 3));
    EXPECT_EQ(InputEvent::kScrollWheel, scroll.type);
    EXPECT_EQ(-3.0f, scroll.delta.y);
    // Negating 0 gives -0.0, which compares equal to 0; only the sign bit shows that x was negated
    // too.
    EXPECT_TRUE(std::signbit(scroll.delta.x));
    EXPECT_EQ(InputEvent::kIgnore, From(Wheel(0.0000005f, 0)).type);
}

TEST(SDLInputEvent, KeyRules)
{
    // A row holds the event going in and the character and modifiers expected out. {13, 13, 0, 10,
    // 0} must have its character changed from 13 to 10, {8, 127, ...} must lose its character and
    // gain kFunctionKey, and {256, '0', ...} must keep its character but lose the kFunctionKey it
    // came with.
    struct Case
    {
        int keyCode;
        unsigned short character;
        int modifiers;
        unsigned short expectCharacter;
        int expectModifiers;
    } cases[] = {
        {32, 32, 0, 32, 0},
        {32, 32, InputEvent::kControl, 0, InputEvent::kControl},
        {13, 13, 0, 10, 0},
        {276, 0, 0, 0, InputEvent::kFunctionKey},
        {8, 127, 0, 0, InputEvent::kFunctionKey},
        {296, 0, 0, 0, InputEvent::kFunctionKey},
        {277, 0, 0, 0, 0},
        {256, '0', InputEvent::kFunctionKey, '0', 0},
    };
    for (const Case& c : cases)
    {
        InputEvent e;
        e.type = InputEvent::kKeyDown;
        e.keyCode = (unsigned short)c.keyCode;
        e.character = c.character;
        e.modifiers = c.modifiers;
        SanitizeKeyEvent(e);
        EXPECT_EQ(c.expectCharacter, e.character) << c.keyCode;
        EXPECT_EQ(c.expectModifiers, e.modifiers) << c.keyCode;
    }
}

TEST(SDLInputEvent, OtherEventsAreIgnored)
{
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    EXPECT_EQ(InputEvent::kIgnore, From(quit).type);
}
