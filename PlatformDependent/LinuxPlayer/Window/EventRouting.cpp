#include "PlatformDependent/LinuxPlayer/Window/EventRouting.h"

#include "PlatformDependent/LinuxPlayer/Window/PlayerInput.h"
#include "PlatformDependent/LinuxPlayer/Window/SDLKeyCodes.h"
#include "Runtime/Input/InputManager.h"

#include <SDL2/SDL_events.h>
#include <string>

bool gIsConfiguring = false;

// Control (and Super) is this platform's shortcut modifier.
static bool HasCommandModifier(uint16_t mod)
{
    return (mod & (KMOD_CTRL | KMOD_GUI)) != 0;
}

bool MakePlatformInputEvent(const SDL_Event& event, PlatformInputEvent* out)
{
    PlatformInputEvent e;
    const uint16_t mod = SDL_GetModState();
    switch (event.type)
    {
        case SDL_MOUSEMOTION:
            e.type = event.motion.state != 0 ? PlatformInputEvent::kMouseDrag : PlatformInputEvent::kMouseMove;
            e.mouseX = float(event.motion.x);
            e.mouseY = float(event.motion.y);
            e.deltaX = float(event.motion.xrel);
            e.deltaY = float(event.motion.yrel);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            e.type = event.type == SDL_MOUSEBUTTONDOWN ? PlatformInputEvent::kMouseDown : PlatformInputEvent::kMouseUp;
            e.mouseX = float(event.button.x);
            e.mouseY = float(event.button.y);
            e.button = MouseButtonFromSDLButton(event.button.button);
            break;
        case SDL_MOUSEWHEEL:
            e.type = PlatformInputEvent::kScrollWheel;
            e.deltaX = event.wheel.preciseX;
            e.deltaY = event.wheel.preciseY;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            e.type = event.type == SDL_KEYDOWN ? PlatformInputEvent::kKeyDown : PlatformInputEvent::kKeyUp;
            e.keyCode = KeyCodeFromSDLKey(event.key.keysym.sym);
            e.command = HasCommandModifier(event.key.keysym.mod);
            e.shift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
            e.alt = (event.key.keysym.mod & KMOD_ALT) != 0;
            *out = e;
            return true;
        default:
            return false;
    }
    e.command = HasCommandModifier(mod);
    e.shift = (mod & KMOD_SHIFT) != 0;
    e.alt = (mod & KMOD_ALT) != 0;
    *out = e;
    return true;
}

static void QueueGUIEvent(const SDL_Event& event)
{
    IGUIEventQueue* queue = GetGUIEventQueue();
    PlatformInputEvent e;
    if (queue != nullptr && MakePlatformInputEvent(event, &e))
        queue->QueueEvent(e);
}

// While the dialog collects a binding, mouse buttons are key states and nothing is consumed.
static bool RouteWhileConfiguring(const SDL_Event& event, IPlayerInput* input)
{
    if ((event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) && input != nullptr)
        input->SetKeyState(kKeyCodeMouse0 + MouseButtonFromSDLButton(event.button.button),
                           event.type == SDL_MOUSEBUTTONDOWN);
    return false;
}

// Keys that type a character which SDL's text events leave out.
static uint32_t ControlCharacterForKey(SDL_Keycode key)
{
    switch (key)
    {
        case SDLK_RETURN: return 13;
        case SDLK_KP_ENTER: return 3;
        case SDLK_BACKSPACE: return 8;
        case SDLK_TAB: return 9;
        default: return 0;
    }
}

static bool RouteKey(const SDL_Event& event, const EventRoutingState& state, IPlayerInput* input)
{
    const bool eat = input != nullptr && input->GetTextFieldInput() && input->GetEatKeyPressOnTextFieldFocus();
    const bool down = event.type == SDL_KEYDOWN;
    if (input != nullptr)
    {
        PlatformInputEvent e;
        MakePlatformInputEvent(event, &e);
        input->ForwardKeyToTextInput(e);
        if (!eat)
            input->SetKeyState(KeyCodeFromSDLKey(event.key.keysym.sym), down);
    }
    if (!down)
        return false;

    const SDL_Keycode sym = event.key.keysym.sym;
    uint32_t character = ControlCharacterForKey(sym);
    if (HasCommandModifier(event.key.keysym.mod))
    {
        // Select all, copy and paste reach a focused text field as their letter.
        const bool textField = input != nullptr && input->GetTextFieldInput();
        if (!textField || (sym != SDLK_a && sym != SDLK_c && sym != SDLK_v))
            return false;
        character = uint32_t(sym);
    }
    if (state.playerWindowID != 0 && event.key.windowID != state.playerWindowID)
        return true;
    if (character != 0 && input != nullptr)
        input->AppendTypedText(std::string(1, char(InputManager::NormalizeInputCharacter((unsigned short)character))));
    return true;
}

static bool RouteText(const SDL_Event& event, const EventRoutingState& state, IPlayerInput* input)
{
    if (state.playerWindowID != 0 && event.text.windowID != state.playerWindowID)
        return true;
    // SDL hands the text over as UTF-8 already; only its control characters need normalising.
    std::string text;
    for (const char* p = event.text.text; *p != '\0'; ++p)
    {
        const unsigned char c = static_cast<unsigned char>(*p);
        text.push_back(c < 128 ? char(InputManager::NormalizeInputCharacter(c)) : char(c));
    }
    if (input != nullptr && !text.empty())
        input->AppendTypedText(text);
    return true;
}

bool DidSendEvent(const SDL_Event& event, const EventRoutingState& state)
{
    IPlayerInput* input = GetPlayerInput();
    if (gIsConfiguring)
        return RouteWhileConfiguring(event, input);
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
            if (input != nullptr)
                input->AddScrollDelta(event.wheel.preciseX, event.wheel.preciseY);
            return false;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        {
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            if (down && input != nullptr)
                input->ResetUnicodeInput();
            QueueGUIEvent(event);
            // A click in another window of the player changes no key state.
            const uint32_t window = event.button.windowID;
            if (input != nullptr && (window == 0 || state.playerWindowID == 0 || window == state.playerWindowID))
                input->SetKeyState(kKeyCodeMouse0 + MouseButtonFromSDLButton(event.button.button), down);
            return false;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return RouteKey(event, state, input);
        case SDL_TEXTINPUT:
            return RouteText(event, state, input);
        default:
            return false;
    }
}
