#pragma once
// Key codes of the input manager and their lower-case names. Keyboard keys
// take codes 1 to 322 (printable keys their ASCII character), mouse buttons
// 323 to 329, joystick buttons 330 to 569 (330 to 349 for any joystick,
// then twenty per joystick 1 to 11); 0 means no key. Names are what stored
// axes, scripts and the configuration dialog use. The two maps are filled
// once at class initialisation and only read afterwards (main thread).

#include <string>

enum
{
    kKeyCodeCount = 570,
    kKeyCodeMouse0 = 323,
    kKeyCodeAnyJoystickButton0 = 330,
    kKeyCodeJoystick1Button0 = 350,
    kJoystickButtonCount = 20,
    kKeyCodeF5 = 286,
    kKeyCodeF6 = 287
};

// Fills both maps; a second call does nothing.
void SetupKeyNameMapping();
void CleanupKeyNameMapping();

// The empty string for 0, unnamed codes and codes outside 0 to 569.
std::string KeyToString(int code);
// 0 for an unknown name; the whole name is compared, case-sensitively.
int StringToKey(const std::string& name);
