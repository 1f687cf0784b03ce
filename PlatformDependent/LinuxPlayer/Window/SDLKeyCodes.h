#pragma once
// SDL's key symbols to the input manager's key codes (8 backspace, 13 return,
// 27 escape, printable keys as their lower-case character, 256.. the keypad,
// 273.. the arrows and editing keys, 282.. F1 to F15, 300.. the lock and
// modifier keys). 0 for a key the input manager has no code for.

#include <SDL2/SDL_keycode.h>

int KeyCodeFromSDLKey(SDL_Keycode key);
// Mouse button number for an SDL button: 0 left, 1 right, 2 middle, 3 and 4 the extra ones.
int MouseButtonFromSDLButton(int sdlButton);
