/*
 * Translates SDL key symbols and mouse buttons into the engine's numbers without keeping any
 * state. Runs of consecutive symbols are handled by arithmetic, the rest by a switch, and a key
 * that matches nothing gives 0.
 */
#include "PlatformDependent/LinuxPlayer/Window/SDLKeyCodes.h"

#include <SDL2/SDL_mouse.h>

int KeyCodeFromSDLKey(SDL_Keycode key)
{
    // SDL gives the ASCII keys their character; upper case never arrives as a key.
    if (key >= 0 && key < 128)
        return (key >= 'A' && key <= 'Z') ? key - 'A' + 'a' : key;
    // Keypad 5 gives 257 + 4 = 261. Keypad 0 follows 9 in SDL's order but has code 256, so it
    // needs its own case.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return 257 + (key - SDLK_KP_1);
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return 282 + (key - SDLK_F1);
    // A range of its own because F13 does not follow F12 in SDL's numbering; the codes do run on,
    // F12 being 293 and F13 294.
    if (key >= SDLK_F13 && key <= SDLK_F15)
        return 294 + (key - SDLK_F13);
    switch (key)
    {
        case SDLK_KP_0: return 256;
        case SDLK_KP_PERIOD: return 266;
        case SDLK_KP_DIVIDE: return 267;
        case SDLK_KP_MULTIPLY: return 268;
        case SDLK_KP_MINUS: return 269;
        case SDLK_KP_PLUS: return 270;
        case SDLK_KP_ENTER: return 271;
        case SDLK_KP_EQUALS: return 272;
        case SDLK_UP: return 273;
        case SDLK_DOWN: return 274;
        case SDLK_RIGHT: return 275;
        case SDLK_LEFT: return 276;
        case SDLK_INSERT: return 277;
        case SDLK_HOME: return 278;
        case SDLK_END: return 279;
        case SDLK_PAGEUP: return 280;
        case SDLK_PAGEDOWN: return 281;
        case SDLK_NUMLOCKCLEAR: return 300;
        case SDLK_CAPSLOCK: return 301;
        case SDLK_SCROLLLOCK: return 302;
        case SDLK_RSHIFT: return 303;
        case SDLK_LSHIFT: return 304;
        case SDLK_RCTRL: return 305;
        case SDLK_LCTRL: return 306;
        case SDLK_RALT: return 307;
        case SDLK_LALT: return 308;
        case SDLK_RGUI: return 309;
        case SDLK_LGUI: return 310;
        case SDLK_MODE: return 313;
        case SDLK_HELP: return 315;
        case SDLK_PRINTSCREEN: return 316;
        case SDLK_SYSREQ: return 317;
        case SDLK_PAUSE: return 19;
        case SDLK_MENU: return 319;
        default: return 0;
    }
}

int MouseButtonFromSDLButton(int sdlButton)
{
    switch (sdlButton)
    {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        // SDL counts left, middle, right, so the middle and right buttons cannot simply be shifted
        // by one.
        default: return sdlButton - 1; // X1 3, X2 4
    }
}
