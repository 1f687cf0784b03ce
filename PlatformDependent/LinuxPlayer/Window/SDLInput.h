#pragma once
// The windowed player's input back end over SDL: start-up and shut-down of
// the key table, text input and joysticks, its steps of ResetInput, and the
// mouse and keyboard reads of each frame. Main thread only.

// Installs the back end that InputInit, InputShutdown and ResetInput call.
void InstallSDLInputBackend();

void SDLInputInit();
void SDLInputShutdown();
// Commits text composition and drops pending movement and buffered joystick values.
void SDLResetInput();

// Motion of one SDL event in window pixels (y down): a quarter of it, y up,
// waits for the next InputReadMouseState.
void InputProcessMouseMove(float dx, float dy);
// The waiting motion becomes this frame's mouse delta.
void InputReadMouseState();
// The cursor in the player's pixels, origin at the bottom left.
void InputReadMousePosition();
// The configuration dialog's keyboard: key states from SDL's keyboard state.
void InputReadKeyboardState();
// No input method is ever reported selected; the candidate window follows the composition cursor.
void InputGetKeyboardIMEMode();
