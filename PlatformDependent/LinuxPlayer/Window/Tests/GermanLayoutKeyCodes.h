#pragma once
// Key codes of the German layout: z and y swapped, the keys that type ß, ü, ö
// and ä take the world codes in scancode order, the keypad and Return keep theirs.
#include <SDL2/SDL_scancode.h>

struct GermanLayoutKeyCode
{
    SDL_Scancode scancode;
    int code;
};

inline constexpr GermanLayoutKeyCode kGermanLayoutKeyCodes[] = {
    {SDL_SCANCODE_Y, 'z'},         {SDL_SCANCODE_Z, 'y'},         {SDL_SCANCODE_MINUS, 160},
    {SDL_SCANCODE_LEFTBRACKET, 161}, {SDL_SCANCODE_SEMICOLON, 162}, {SDL_SCANCODE_APOSTROPHE, 163},
    {SDL_SCANCODE_KP_1, 257},      {SDL_SCANCODE_RETURN, 13}};
