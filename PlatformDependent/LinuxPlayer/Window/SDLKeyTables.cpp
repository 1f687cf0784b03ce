/*
 * Builds two tables indexed by scancode and answers key code lookups from them. The fixed table
 * depends on key positions alone; the second starts as its copy and is overwritten where the
 * keyboard layout gives a character. The first lookup builds both tables if nothing has done so
 * yet, but without a layout, and sets gBuilt. InitScancodeKeyTable does nothing after that, so it
 * has to run before any lookup for the layout to count.
 */
#include "PlatformDependent/LinuxPlayer/Window/SDLKeyTables.h"

#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/KeyNames.h"

#include <SDL2/SDL_mouse.h>

namespace
{
const int kFirstWorldKeyCode = 160;
const int kLastWorldKeyCode = 255;

int gFixedTable[SDL_NUM_SCANCODES];
int gTable[SDL_NUM_SCANCODES];
bool gBuilt = false;

// Both ends are included, and SDL's scancodes must be consecutive between them.
void SetRange(int firstScancode, int lastScancode, int firstCode)
{
    for (int s = firstScancode; s <= lastScancode; ++s)
        gFixedTable[s] = firstCode + (s - firstScancode);
}

void BuildFixedTable()
{
    for (int& code : gFixedTable)
        code = 0;
    SetRange(SDL_SCANCODE_A, SDL_SCANCODE_Z, 'a');
    // SDL puts 0 after 9, so 0 cannot be part of this range and has an entry below.
    SetRange(SDL_SCANCODE_1, SDL_SCANCODE_9, '1');
    struct Entry
    {
        SDL_Scancode scancode;
        int code;
    };
    static const Entry kEntries[] = {
        {SDL_SCANCODE_0, '0'},           {SDL_SCANCODE_RETURN, 13},       {SDL_SCANCODE_ESCAPE, 27},
        {SDL_SCANCODE_BACKSPACE, 8},     {SDL_SCANCODE_TAB, 9},           {SDL_SCANCODE_SPACE, 32},
        {SDL_SCANCODE_MINUS, '-'},       {SDL_SCANCODE_EQUALS, '='},      {SDL_SCANCODE_LEFTBRACKET, '['},
        {SDL_SCANCODE_RIGHTBRACKET, ']'}, {SDL_SCANCODE_BACKSLASH, '\\'}, {SDL_SCANCODE_SEMICOLON, ';'},
        {SDL_SCANCODE_APOSTROPHE, '\''}, {SDL_SCANCODE_GRAVE, '`'},       {SDL_SCANCODE_COMMA, ','},
        {SDL_SCANCODE_PERIOD, '.'},      {SDL_SCANCODE_SLASH, '/'},       {SDL_SCANCODE_CAPSLOCK, 301},
        {SDL_SCANCODE_PRINTSCREEN, 316}, {SDL_SCANCODE_SCROLLLOCK, 302},  {SDL_SCANCODE_PAUSE, 19},
        {SDL_SCANCODE_INSERT, 277},      {SDL_SCANCODE_HOME, 278},        {SDL_SCANCODE_PAGEUP, 280},
        // Forward delete, which the Mac's HID table left out.
        {SDL_SCANCODE_DELETE, 127},      {SDL_SCANCODE_END, 279},         {SDL_SCANCODE_PAGEDOWN, 281},
        {SDL_SCANCODE_RIGHT, 275},       {SDL_SCANCODE_LEFT, 276},        {SDL_SCANCODE_DOWN, 274},
        {SDL_SCANCODE_UP, 273},          {SDL_SCANCODE_NUMLOCKCLEAR, 300}, {SDL_SCANCODE_KP_DIVIDE, 267},
        {SDL_SCANCODE_KP_MULTIPLY, 268}, {SDL_SCANCODE_KP_MINUS, 269},    {SDL_SCANCODE_KP_PLUS, 270},
        {SDL_SCANCODE_KP_ENTER, 271},    {SDL_SCANCODE_KP_0, 256},        {SDL_SCANCODE_KP_PERIOD, 266},
        {SDL_SCANCODE_POWER, 320},       {SDL_SCANCODE_KP_EQUALS, 272},   {SDL_SCANCODE_LCTRL, 306},
        {SDL_SCANCODE_LSHIFT, 304},      {SDL_SCANCODE_LALT, 308},        {SDL_SCANCODE_LGUI, 310},
        {SDL_SCANCODE_RCTRL, 305},       {SDL_SCANCODE_RSHIFT, 303},      {SDL_SCANCODE_RALT, 307},
        {SDL_SCANCODE_RGUI, 309}};
    for (const Entry& e : kEntries)
        gFixedTable[e.scancode] = e.code;
    SetRange(SDL_SCANCODE_F1, SDL_SCANCODE_F12, 282);
    SetRange(SDL_SCANCODE_F13, SDL_SCANCODE_F15, 294);
    SetRange(SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_9, 257);
}

// Divide to period is one unbroken run of scancodes that includes enter and the digits; equals
// lies outside it.
bool IsKeypadScancode(int scancode)
{
    return (scancode >= SDL_SCANCODE_KP_DIVIDE && scancode <= SDL_SCANCODE_KP_PERIOD) ||
           scancode == SDL_SCANCODE_KP_EQUALS;
}
} // namespace

void BuildScancodeKeyTable(KeyFromScancodeFunction keyFromScancode)
{
    BuildFixedTable();
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s)
        gTable[s] = gFixedTable[s];
    // World codes are handed out by order of appearance, not by character: if scancodes 47 and 51
    // are the first two with non-ASCII characters, they get 160 and 161, whatever those characters
    // are.
    int nextWorld = kFirstWorldKeyCode;
    for (int s = 0; s < SDL_NUM_SCANCODES && keyFromScancode != nullptr; ++s)
    {
        const SDL_Keycode key = keyFromScancode(SDL_Scancode(s));
        // Keys without a character (SDLK_SCANCODE_MASK set) keep their fixed entry.
        if (key < 0x20 || key >= SDLK_SCANCODE_MASK)
            continue;
        if (key < 0x80)
            gTable[s] = key;
        // The world codes end where the keypad codes begin.
        else if (nextWorld <= kLastWorldKeyCode)
            gTable[s] = nextWorld++;
    }
    // Undoes whatever the layout pass gave the keypad, so that a keypad digit stays distinct from
    // the same digit in the top row. It has to come after that pass.
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s)
        if (IsKeypadScancode(s))
            gTable[s] = gFixedTable[s];
    gBuilt = true;
}

void InitScancodeKeyTable()
{
    // Keeps the codes stable during a run, since world codes could be numbered differently under
    // another layout.
    if (!gBuilt)
        BuildScancodeKeyTable(SDL_GetKeyFromScancode);
}

int MapScancodeToKeyCode(int scancode)
{
    if (!gBuilt)
        BuildScancodeKeyTable(nullptr);
    return scancode >= 0 && scancode < SDL_NUM_SCANCODES ? gTable[scancode] : 0;
}

// Reads the fixed table, yet still checks gBuilt because that table is all zeros until the first
// build.
int MapHIDScancodeToKeyCode(int scancode)
{
    if (!gBuilt)
        BuildScancodeKeyTable(nullptr);
    return scancode >= 0 && scancode < SDL_NUM_SCANCODES ? gFixedTable[scancode] : 0;
}

int MouseButtonFromSDLButton(int sdlButton)
{
    switch (sdlButton)
    {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return sdlButton - 1; // X1 3, X2 4
    }
}

// SDL's masks cover the left and right key of each pair, so either side sets the bit. Num lock and
// other bits of mod are left out.
int ConvertSDLModifiers(unsigned mod)
{
    int modifiers = 0;
    if (mod & KMOD_SHIFT)
        modifiers |= InputEvent::kShift;
    if (mod & KMOD_CTRL)
        modifiers |= InputEvent::kControl;
    if (mod & KMOD_ALT)
        modifiers |= InputEvent::kAlt;
    if (mod & KMOD_GUI)
        modifiers |= InputEvent::kCommand;
    if (mod & KMOD_CAPS)
        modifiers |= InputEvent::kCapsLock;
    return modifiers;
}
