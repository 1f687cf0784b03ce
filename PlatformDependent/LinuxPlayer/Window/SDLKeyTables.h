#pragma once
// Engine key codes (KeyNames.h) from SDL's scancodes, which are the USB HID
// usages of the keyboard page. The fixed table names every key by its
// position; the layout pass then gives the keys that type a character on the
// current keyboard layout that character's code (letters lower case), and
// the keys that type a character outside ASCII the "world" codes 160 to 255
// in scancode order. Keypad keys always keep their keypad codes. Built once at
// input start-up, so a later change of layout is not picked up. Main thread only.

#include <SDL2/SDL_keyboard.h>

// What the layout pass asks of the keyboard layout; SDL_GetKeyFromScancode in the player.
typedef SDL_Keycode (*KeyFromScancodeFunction)(SDL_Scancode scancode);

// Builds the table with SDL's current layout; a second call does nothing.
void InitScancodeKeyTable();
// Builds the table afresh with the given layout (tests).
void BuildScancodeKeyTable(KeyFromScancodeFunction keyFromScancode);

// 0 for a key without a code and for scancodes outside SDL's range.
int MapScancodeToKeyCode(int scancode);
// The fixed table alone, the same for every layout.
int MapHIDScancodeToKeyCode(int scancode);

// Mouse button number for an SDL button: 0 left, 1 right, 2 middle, 3 and 4 the extra ones.
int MouseButtonFromSDLButton(int sdlButton);
// InputEvent modifier bits: shift 1, ctrl 2, alt 4, GUI 8, caps lock 32.
int ConvertSDLModifiers(unsigned mod);
