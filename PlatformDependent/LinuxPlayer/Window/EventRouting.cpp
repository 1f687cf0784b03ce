/*
 * Hands each SDL event to the player's input, the GUI event queue or the text input, and returns
 * true when the event is consumed and should go no further. DidSendEvent tests in a fixed order:
 * joysticks first, then the configuration dialog, then whether the player has started, and only
 * then the event's type. Mouse events are queued for the GUI and pass on; key presses and text are
 * mostly consumed.
 */
#include "PlatformDependent/LinuxPlayer/Window/EventRouting.h"

#include "PlatformDependent/LinuxPlayer/Window/PlayerInput.h"
#include "PlatformDependent/LinuxPlayer/Window/SDLInputEvent.h"
#include "PlatformDependent/LinuxPlayer/Window/SDLJoysticks.h"
#include "PlatformDependent/LinuxPlayer/Window/SDLKeyTables.h"
#include "PlatformDependent/LinuxPlayer/Window/SDLTextInput.h"
#include "Runtime/Input/InputEvent.h"

#include <SDL2/SDL_events.h>
#include <string>

// While true, events other than joystick ones go to RouteWhileConfiguring, even before the player
// has started.
bool gIsConfiguring = false;

namespace
{
// Control (and Super) is this platform's shortcut modifier.
bool HasCommandModifier(uint16_t mod)
{
    return (mod & (KMOD_CTRL | KMOD_GUI)) != 0;
}

// Lock and modifier keys: held states only, like the flag changes of other platforms.
bool IsModifierKeyCode(int code)
{
    return code == 301 || (code >= 303 && code <= 313);
}

bool IsForPlayerWindow(uint32_t window, const EventRoutingState& state)
{
    // With a player window ID of 0 events from every window are accepted.
    return state.playerWindowID == 0 || window == state.playerWindowID;
}

void QueueGUIEvent(const SDL_Event& event)
{
    // Without a queue only the GUI misses the event; the callers still update the input.
    IGUIEventQueue* queue = GetGUIEventQueue();
    if (queue == nullptr)
        return;
    InputEvent e;
    InitInputEventFromSDL(e, event, true);
    queue->QueueEvent(e);
}

// While the dialog collects a binding, mouse buttons are key states and nothing is consumed.
bool RouteWhileConfiguring(const SDL_Event& event, IPlayerInput* input)
{
    // Other events, keys included, change nothing here and pass on.
    if ((event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) && input != nullptr)
        input->SetKeyState(kKeyCodeMouse0 + MouseButtonFromSDLButton(event.button.button),
                           event.type == SDL_MOUSEBUTTONDOWN);
    return false;
}

// True when the key is consumed. A plain press in the player's window is, a release is not. Ctrl+C
// is consumed only while a text field has the focus; Ctrl+Z passes on either way.
bool RouteKey(const SDL_Event& event, const EventRoutingState& state, IPlayerInput* input)
{
    const bool textField = input != nullptr && input->GetTextFieldInput();
    const bool eat = textField && input->GetEatKeyPressOnTextFieldFocus();
    const bool down = event.type == SDL_KEYDOWN;
    const int code = MapScancodeToKeyCode(event.key.keysym.scancode);
    // Set before the window test, so a key in another window changes the state too, unlike a mouse
    // button.
    if (input != nullptr && !eat)
        input->SetKeyState(code, down);
    if (IsModifierKeyCode(code))
        return false;
    // For another window a press is consumed and its release passes on; neither adds text.
    if (!IsForPlayerWindow(event.key.windowID, state))
        return down;

    // Releases reach TextInputKey as well, since the test for a press comes after it.
    std::string typed;
    TextInputKey(event.key, typed);
    if (!typed.empty() && input != nullptr)
        input->AppendTypedText(typed);
    if (!down)
        return false;
    // A shortcut goes on, unless a focused text field takes it (select all, copy, paste).
    if (HasCommandModifier(event.key.keysym.mod))
        return textField && (code == 'a' || code == 'c' || code == 'v');
    return true;
}

bool RouteText(const SDL_Event& event, const EventRoutingState& state, IPlayerInput* input)
{
    // Text meant for another window is consumed without being added.
    if (!IsForPlayerWindow(event.text.windowID, state))
        return true;
    std::string typed;
    TextInputText(event.text, typed);
    if (input != nullptr && !typed.empty())
        input->AppendTypedText(typed);
    return true;
}
} // namespace

bool DidSendEvent(const SDL_Event& event, const EventRoutingState& state)
{
    // Joysticks are read while the dialog shows too.
    if (HandleJoystickEvent(event))
        return false;
    // May be null, so each use below checks it; the GUI queue is served even without it.
    IPlayerInput* input = GetPlayerInput();
    if (gIsConfiguring)
        return RouteWhileConfiguring(event, input);
    // Before the start an event passes on and touches neither input nor queue.
    if (!state.didStart)
        return false;

    switch (event.type)
    {
        case SDL_MOUSEMOTION:
            QueueGUIEvent(event);
            if (input != nullptr)
                input->ProcessMouseMove(float(event.motion.xrel), float(event.motion.yrel));
            return false;
        case SDL_MOUSEWHEEL:
            QueueGUIEvent(event);
            // The precise values keep the fractions of a step that a smooth wheel or touchpad
            // reports; the whole-number fields would lose them.
            if (input != nullptr)
                input->AddScrollDelta(event.wheel.preciseX, event.wheel.preciseY);
            return false;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        {
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            // On a press only, and before the click is queued for the GUI.
            if (down && input != nullptr)
                input->ResetUnicodeInput();
            QueueGUIEvent(event);
            // A click in another window of the player changes no key state.
            const uint32_t window = event.button.windowID;
            // Window 0 means SDL named no window, and such a click counts as the player's. The GUI
            // event above was queued whichever window it was.
            if (input != nullptr && (window == 0 || IsForPlayerWindow(window, state)))
                input->SetKeyState(kKeyCodeMouse0 + MouseButtonFromSDLButton(event.button.button), down);
            return false;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return RouteKey(event, state, input);
        case SDL_TEXTINPUT:
            return RouteText(event, state, input);
        case SDL_TEXTEDITING:
            if (IsForPlayerWindow(event.edit.windowID, state))
                TextInputEditing(event.edit);
            // Consumed for other windows too, though only the player's window updates the
            // composition.
            return true;
        default:
            return false;
    }
}
