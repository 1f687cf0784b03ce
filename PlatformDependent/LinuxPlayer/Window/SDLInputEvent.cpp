/*
 * Translates one SDL mouse, wheel or key event into the GUI's InputEvent. InitInputEventFromSDL
 * resets the target and then branches by type: mouse events bring their own position, which is
 * scaled to player pixels, while wheel and key events borrow the last position known to the input
 * manager. Key events also pass through SanitizeKeyEvent, which settles the character and the
 * function-key flag from the key code. Other event types leave the event as Init made it.
 */
#include "PlatformDependent/LinuxPlayer/Window/SDLInputEvent.h"

#include "PlatformDependent/LinuxPlayer/Window/SDLKeyTables.h"
#include "PlatformDependent/LinuxPlayer/Window/ScreenManagerLinuxStandalone.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"

#include <SDL2/SDL_events.h>
#include <cmath>

namespace
{
// Scroll steps smaller than this are no scroll.
const float kMinimumScroll = 0.000001f;

void GetMouseScale(float& x, float& y)
{
    // Set first, so that without a player screen positions pass through unscaled.
    x = y = 1.0f;
    if (const auto* screen = dynamic_cast<const ScreenManagerLinuxStandalone*>(GetScreenManagerPtr()))
        screen->GetMouseScale(x, y);
}

bool IsKeypadCode(int code)
{
    return code >= 256 && code <= 272;
}

// Keys that type no character but edit or move: backspace, delete, the arrows,
// home, end, the page keys and f1 to f15 (insert is not one of them).
bool IsFunctionKeyCode(int code)
{
    return code == 8 || code == 127 || (code >= 273 && code <= 276) || (code >= 278 && code <= 296);
}

void InitMouseEvent(InputEvent& e, const SDL_Event& sdl, bool ignoreAboveTop)
{
    float scaleX = 1.0f, scaleY = 1.0f;
    GetMouseScale(scaleX, scaleY);
    float x = 0, y = 0;
    switch (sdl.type)
    {
        case SDL_MOUSEMOTION:
            // The motion event's state is a mask of held buttons; any bit set makes the move a
            // drag.
            e.type = sdl.motion.state != 0 ? InputEvent::kMouseDrag : InputEvent::kMouseMove;
            x = float(sdl.motion.x);
            y = float(sdl.motion.y);
            e.delta = Vector2f(float(sdl.motion.xrel), float(sdl.motion.yrel));
            break;
        // Only button presses and releases get here, as the caller passes no other types.
        default:
            e.type = sdl.type == SDL_MOUSEBUTTONDOWN ? InputEvent::kMouseDown : InputEvent::kMouseUp;
            x = float(sdl.button.x);
            y = float(sdl.button.y);
            e.button = MouseButtonFromSDLButton(sdl.button.button);
            e.clickCount = e.type == InputEvent::kMouseDown ? int(sdl.button.clicks) : 1;
            break;
    }
    // Rounds to the nearest whole pixel, halves upward: 3 at scale 1.5 is 4.5 and becomes 5.
    e.mousePosition = Vector2f(std::floor(x * scaleX + 0.5f), std::floor(y * scaleY + 0.5f));
    e.pressure = 1.0f;
    // A negative y lies above the window's content. Just the press is ignored; releases and drags
    // there still count, so a drag begun inside can end outside.
    if (e.type == InputEvent::kMouseDown && e.mousePosition.y < 0 && ignoreAboveTop)
        e.type = InputEvent::kIgnore;
}
} // namespace

void GetMousePositionFromInputManager(float& x, float& y)
{
    x = y = 0;
    const InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    const ScreenManager* screen = GetScreenManagerPtr();
    x = input->GetMousePosition()[0];
    // The manager counts y from the bottom and the GUI from the top: at height 600, 150 becomes
    // 450.
    y = float(screen != nullptr ? screen->GetHeight() : 0) - input->GetMousePosition()[1];
}

// Expects modifiers, key code and character to be filled in already. Control combinations and
// editing keys end up with no character, and a carriage return (13) becomes a line feed (10).
void SanitizeKeyEvent(InputEvent& e)
{
    if (e.modifiers & InputEvent::kControl)
        e.character = 0;
    if (IsKeypadCode(e.keyCode))
        e.modifiers &= ~InputEvent::kFunctionKey;
    if (IsFunctionKeyCode(e.keyCode))
    {
        e.modifiers |= InputEvent::kFunctionKey;
        e.character = 0;
    }
    else if (e.character == 13)
        e.character = 10;
}

void ProcessSDLKeyInput(InputEvent& e, unsigned short character, int scancode)
{
    e.character = character;
    // Has to be set before SanitizeKeyEvent, which chooses its rules by key code.
    e.keyCode = (unsigned short)MapScancodeToKeyCode(scancode);
    SanitizeKeyEvent(e);
}

void InitInputEventFromSDL(InputEvent& e, const SDL_Event& sdl, bool ignoreAboveTop)
{
    e.Init();
    switch (sdl.type)
    {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            e.modifiers = ConvertSDLModifiers(SDL_GetModState());
            InitMouseEvent(e, sdl, ignoreAboveTop);
            return;
        case SDL_MOUSEWHEEL:
        {
            const float dx = sdl.wheel.preciseX, dy = sdl.wheel.preciseY;
            // Returns before a type is set, so a wheel event without real movement does not become
            // a scroll.
            if (std::fabs(dx) < kMinimumScroll && std::fabs(dy) < kMinimumScroll)
                return;
            e.type = InputEvent::kScrollWheel;
            e.modifiers = ConvertSDLModifiers(SDL_GetModState());
            // SDL's wheel y is positive away from the user, while the GUI's y grows downward, so 1
            // becomes -1.
            e.delta = Vector2f(-dx, -dy);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            e.type = sdl.type == SDL_KEYDOWN ? InputEvent::kKeyDown : InputEvent::kKeyUp;
            // Taken from the event itself, so it matches the moment of the key press even if the
            // modifiers changed while it was queued.
            e.modifiers = ConvertSDLModifiers(sdl.key.keysym.mod);
            // The character is 0 here, since a key event carries a key and no text.
            ProcessSDLKeyInput(e, 0, sdl.key.keysym.scancode);
            break;
        default:
            return;
    }
    float x = 0, y = 0;
    GetMousePositionFromInputManager(x, y);
    e.mousePosition = Vector2f(x, y);
}
