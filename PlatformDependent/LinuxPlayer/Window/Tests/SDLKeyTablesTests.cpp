// The scancode key table with layouts made up for the test, never the machine's.
#include "PlatformDependent/LinuxPlayer/Window/SDLKeyTables.h"

#include "PlatformDependent/LinuxPlayer/Window/Tests/GermanLayoutKeyCodes.h"

#include "Runtime/Input/InputEvent.h"

#include <SDL2/SDL_mouse.h>
#include <gtest/gtest.h>

namespace
{
// Types nothing on any key, so a table built with it shows the fixed entries alone. The two layout
// tests build with it again at their end, so their characters do not stay in the table for
// whatever runs next.
SDL_Keycode NoLayout(SDL_Scancode)
{
    return SDLK_UNKNOWN;
}

// A German-like layout: z and y swapped, umlauts and sharp s on the punctuation
// keys, the keypad typing digits, function keys typing nothing.
SDL_Keycode GermanLikeLayout(SDL_Scancode s)
{
    switch (s)
    {
        case SDL_SCANCODE_Y: return 'z';
        case SDL_SCANCODE_Z: return 'y';
        case SDL_SCANCODE_MINUS: return 0xDF;
        case SDL_SCANCODE_LEFTBRACKET: return 0xFC;
        case SDL_SCANCODE_SEMICOLON: return 0xF6;
        case SDL_SCANCODE_APOSTROPHE: return 0xE4;
        case SDL_SCANCODE_NONUSBACKSLASH: return '<';
        case SDL_SCANCODE_KP_1: return '1';
        case SDL_SCANCODE_RETURN: return SDLK_RETURN;
        case SDL_SCANCODE_F1: return SDLK_F1;
        default: return SDLK_UNKNOWN;
    }
}

// Every key types a character outside ASCII.
SDL_Keycode AllWorldLayout(SDL_Scancode s)
{
    // Scancode 4 gives 0x404, for example. The characters all differ, so each key asks for a world
    // code of its own.
    return 0x400 + SDL_Keycode(s);
}
} // namespace

TEST(SDLKeyTables, TheFixedTableNamesKeysByPosition)
{
    BuildScancodeKeyTable(NoLayout);
    // A code of 0 means the key has no name. The last three scancodes, -1, SDL_NUM_SCANCODES and 1
    // << 20, lie outside the table and must answer 0 too, not read past its ends.
    struct Case
    {
        int scancode;
        int code;
    } cases[] = {{SDL_SCANCODE_A, 97},          {SDL_SCANCODE_Z, 122},         {SDL_SCANCODE_1, 49},
                 {SDL_SCANCODE_0, 48},          {SDL_SCANCODE_RETURN, 13},     {SDL_SCANCODE_ESCAPE, 27},
                 {SDL_SCANCODE_GRAVE, 96},      {SDL_SCANCODE_DELETE, 127},    {SDL_SCANCODE_F12, 293},
                 {SDL_SCANCODE_F13, 294},       {SDL_SCANCODE_F15, 296},       {SDL_SCANCODE_KP_ENTER, 271},
                 {SDL_SCANCODE_KP_1, 257},      {SDL_SCANCODE_KP_0, 256},      {SDL_SCANCODE_KP_PERIOD, 266},
                 {SDL_SCANCODE_KP_EQUALS, 272}, {SDL_SCANCODE_PAUSE, 19},      {SDL_SCANCODE_POWER, 320},
                 {SDL_SCANCODE_LCTRL, 306},     {SDL_SCANCODE_RGUI, 309},      {SDL_SCANCODE_NONUSHASH, 0},
                 {SDL_SCANCODE_NONUSBACKSLASH, 0}, {SDL_SCANCODE_AUDIOPLAY, 0}, {-1, 0},
                 {SDL_NUM_SCANCODES, 0},        {1 << 20, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.code, MapScancodeToKeyCode(c.scancode)) << c.scancode;
    // The count catches an entry lost or added among the keys that the cases above do not list.
    int named = 0;
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s)
        named += MapHIDScancodeToKeyCode(s) != 0;
    EXPECT_EQ(108, named) << "the 107 keys of the HID keyboard page, and forward delete";
}

TEST(SDLKeyTables, TheLayoutGivesTypedCharactersAndWorldCodesInScancodeOrder)
{
    BuildScancodeKeyTable(GermanLikeLayout);
    for (const GermanLayoutKeyCode& c : kGermanLayoutKeyCodes)
        EXPECT_EQ(c.code, MapScancodeToKeyCode(c.scancode)) << SDL_GetScancodeName(c.scancode);
    // The fixed entry of this key is 0, so the code can come only from the layout.
    EXPECT_EQ('<', MapScancodeToKeyCode(SDL_SCANCODE_NONUSBACKSLASH));
    // SDLK_F1 carries SDL's scancode bit and is no character, so F1 keeps its fixed code.
    EXPECT_EQ(282, MapScancodeToKeyCode(SDL_SCANCODE_F1));
    EXPECT_EQ('-', MapHIDScancodeToKeyCode(SDL_SCANCODE_MINUS)) << "the fixed table stays";
    BuildScancodeKeyTable(NoLayout);
}

TEST(SDLKeyTables, WorldCodesStopAt255AndNeverReplaceTheKeypad)
{
    BuildScancodeKeyTable(AllWorldLayout);
    // World codes run from 160 to 255, 96 of them, handed out in scancode order. Scancode 0 gets
    // 160, Num Lock (scancode 83) gets 160 + 83 = 243, and scancode 95 takes the last one.
    EXPECT_EQ(160, MapScancodeToKeyCode(0));
    EXPECT_EQ(243, MapScancodeToKeyCode(SDL_SCANCODE_NUMLOCKCLEAR));
    // The keypad keys (84 to 99) took world codes too before they got theirs back.
    EXPECT_EQ(269, MapScancodeToKeyCode(SDL_SCANCODE_KP_MINUS));
    // Scancode 100 comes after the codes have run out, so it falls back to the fixed table's 0.
    EXPECT_EQ(0, MapScancodeToKeyCode(SDL_SCANCODE_NONUSBACKSLASH)) << "the 97th keeps its fixed entry";
    EXPECT_EQ(272, MapScancodeToKeyCode(SDL_SCANCODE_KP_EQUALS));
    EXPECT_EQ(306, MapScancodeToKeyCode(SDL_SCANCODE_LCTRL)) << "past the last world code";
    // A character of this layout that reached the table unconverted would be 0x400 or more and
    // break this bound.
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s)
        EXPECT_LE(MapScancodeToKeyCode(s), 329) << s;
    BuildScancodeKeyTable(NoLayout);
}

TEST(SDLKeyTables, ModifiersAndMouseButtons)
{
    // Either side of a modifier pair is enough to set its flag. Num Lock is on as well and must
    // add nothing.
    EXPECT_EQ(InputEvent::kShift | InputEvent::kControl | InputEvent::kAlt | InputEvent::kCommand | InputEvent::kCapsLock,
              ConvertSDLModifiers(KMOD_LSHIFT | KMOD_RCTRL | KMOD_LALT | KMOD_RGUI | KMOD_CAPS | KMOD_NUM));
    EXPECT_EQ(0, ConvertSDLModifiers(KMOD_NUM | KMOD_MODE));
    // SDL counts the middle button as 2 and X2 as 5. One keeps its number and the other drops by
    // one, so the conversion is no plain subtraction.
    EXPECT_EQ(2, MouseButtonFromSDLButton(SDL_BUTTON_MIDDLE));
    EXPECT_EQ(4, MouseButtonFromSDLButton(SDL_BUTTON_X2));
}
