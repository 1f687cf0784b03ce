/*
 * Connects SDL's devices to the input manager. Start-up fills the scancode table, clears leftover
 * text and motion, and opens the joysticks. From then on motion events add to a pending sum that
 * the per-frame mouse read moves into the manager, while cursor position and keyboard state are
 * read from SDL directly.
 */
#include "PlatformDependent/LinuxPlayer/Window/SDLInput.h"

#include "PlatformDependent/LinuxPlayer/Window/SDLJoysticks.h"
#include "PlatformDependent/LinuxPlayer/Window/SDLKeyTables.h"
#include "PlatformDependent/LinuxPlayer/Window/SDLTextInput.h"
#include "PlatformDependent/LinuxPlayer/Window/ScreenManagerLinuxStandalone.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Input/InputBackend.h"
#include "Runtime/Input/InputManager.h"

#include <SDL2/SDL.h>

namespace
{
float gPendingDeltaX = 0, gPendingDeltaY = 0;

const InputBackend kSDLInputBackend = [] {
    InputBackend backend;
    backend.init = SDLInputInit;
    backend.shutdown = SDLInputShutdown;
    backend.reset = SDLResetInput;
    backend.getJoystickNames = GetSDLJoystickNames;
    return backend;
}();
} // namespace

void InstallSDLInputBackend()
{
    SetInputBackend(&kSDLInputBackend);
}

void SDLInputInit()
{
    InitScancodeKeyTable();
    ClearTextInputState();
    gPendingDeltaX = gPendingDeltaY = 0;
    // Text input is started just when SDL's video part is running, since it belongs to that
    // subsystem.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_StartTextInput();
    InputInitJoysticks();
    // A resolution switch then resets input; SDLInputShutdown takes the callback out again.
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RegisterDidSwitchResolutions(ResetInput);
}

void SDLInputShutdown()
{
    InputShutdownJoysticks();
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RegisterDidSwitchResolutions(nullptr);
}

void SDLResetInput()
{
    ResetUnicodeInput();
    gPendingDeltaX = gPendingDeltaY = 0;
    ClearJoystickEvents();
}

void InputProcessMouseMove(float dx, float dy)
{
    // A move of 8 right and 4 down adds 2 to x and takes 1 from y.
    gPendingDeltaX = float(double(gPendingDeltaX) + double(dx) * 0.25);
    gPendingDeltaY = float(double(gPendingDeltaY) - double(dy) * 0.25);
}

void InputReadMouseState()
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    input->SetMouseDelta(gPendingDeltaX, gPendingDeltaY);
    // Emptied so the same motion is not counted again next frame; without a manager the early
    // return keeps it waiting.
    gPendingDeltaX = gPendingDeltaY = 0;
}

void InputReadMousePosition()
{
    InputManager* input = GetInputManagerPtr();
    const auto* screen = dynamic_cast<const ScreenManagerLinuxStandalone*>(GetScreenManagerPtr());
    if (input == nullptr || screen == nullptr || screen->GetWindow() == nullptr)
        return;
    int globalX = 0, globalY = 0;
    // Desktop coordinates, so the result can lie outside the window. With the cursor at (500,
    // 300), origin (100, 100), scale 2 and height 1080, the position becomes (800, 680).
    SDL_GetGlobalMouseState(&globalX, &globalY);
    float originX = 0, originY = 0, scaleX = 1, scaleY = 1;
    screen->GetMouseOrigin(originX, originY);
    screen->GetMouseScale(scaleX, scaleY);
    const float x = (float(globalX) - originX) * scaleX;
    const float y = (float(globalY) - originY) * scaleY;
    input->SetMousePosition(x, float(screen->GetHeight()) - y);
}

void InputReadKeyboardState()
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr || (input->GetTextFieldInput() && input->GetEatKeyPressOnTextFieldFocus()))
        return;
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    for (int s = 0; s < count && s < SDL_NUM_SCANCODES; ++s)
    {
        const int code = MapScancodeToKeyCode(s);
        // Writes just the differences: a key that stays held gets no new down edge on each read.
        // Code 0 means the scancode has no key code.
        if (code != 0 && (state[s] != 0) != input->IsKeyHeld(code))
            input->SetKeyState(code, state[s] != 0);
    }
}

void InputGetKeyboardIMEMode()
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetIMEIsSelected(false);
    UpdateTextInputRect();
}
