/*
 * Translates between key codes and names through two maps, one for each direction.
 * SetupKeyNameMapping fills the code map from a table and several numbered ranges, then inverts it
 * into the name map. Lookups work only between setup and cleanup; outside that span they answer
 * with the empty string or 0.
 */
#include "Runtime/Input/KeyNames.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/STLAllocator.h"
#include <cstdio>
#include <functional>
#include <map>

namespace
{
typedef std::map<int, std::string, std::less<int>, stl_allocator<std::pair<const int, std::string>, kMemResourceId>>
    CodeToName;
typedef std::map<std::string, int, std::less<std::string>, stl_allocator<std::pair<const std::string, int>, kMemResourceId>>
    NameToCode;

CodeToName* gCodeToName = nullptr;
NameToCode* gNameToCode = nullptr;

struct NamedRange
{
    int firstCode;
    // The list starting at 38 fills all 24 slots and has no null, so loops must also stop at 24.
    const char* names[24]; // consecutive codes from firstCode; the list ends at the first null
};

const NamedRange kKeyboardNames[] = {
    {8, {"backspace", "tab"}},
    {12, {"clear", "return"}},
    {19, {"pause"}},
    {27, {"escape"}},
    {32, {"space", "!", "\"", "#", "$"}},
    {38, {"&", "'", "(", ")", "*", "+", ",", "-", ".", "/", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":",
          ";", "<", "="}},
    {62, {">", "?", "@"}},
    {91, {"[", "\\", "]", "^", "_", "`"}},
    {127, {"delete"}},
    {256, {"[0]", "[1]", "[2]", "[3]", "[4]", "[5]", "[6]", "[7]", "[8]", "[9]", "[.]", "[/]", "[*]", "[-]", "[+]",
           "enter", "equals"}},
    {273, {"up", "down", "right", "left", "insert", "home", "end", "page up", "page down"}},
    {300, {"numlock", "caps lock", "scroll lock", "right shift", "left shift", "right ctrl", "left ctrl", "right alt",
           "left alt", "right cmd", "left cmd", "left super", "right super", "alt gr", "compose", "help",
           "print screen", "sys req", "break", "menu", "power", "euro", "undo"}},
};

void AddName(int code, const std::string& name)
{
    (*gCodeToName)[code] = name;
}

// The longest name, "joystick 11 button 19", takes 21 characters, well within the buffer. Formats
// with one number ignore b.
std::string Format(const char* format, int a, int b = 0)
{
    char buffer[48];
    std::snprintf(buffer, sizeof(buffer), format, a, b);
    return buffer;
}
} // namespace

void SetupKeyNameMapping()
{
    // A second setup would otherwise leak the existing maps.
    if (gCodeToName != nullptr)
        return;
    gCodeToName = TOVIX_NEW(CodeToName, kMemResource)();
    gNameToCode = TOVIX_NEW(NameToCode, kMemResource)();

    for (const NamedRange& range : kKeyboardNames)
        for (int i = 0; i < 24 && range.names[i] != nullptr; ++i)
            AddName(range.firstCode + i, range.names[i]);
    for (int c = 'a'; c <= 'z'; ++c)
        AddName(c, std::string(1, char(c)));
    for (int n = 0; n < 96; ++n)
        AddName(160 + n, Format("world %d", n));
    // f1 is 282, which puts f5 at 286 and f6 at 287, matching the constants in the header.
    for (int n = 1; n <= 15; ++n)
        AddName(281 + n, Format("f%d", n));
    for (int b = 0; b <= 6; ++b)
        AddName(kKeyCodeMouse0 + b, Format("mouse %d", b));

    for (int b = 0; b < kJoystickButtonCount; ++b)
        AddName(kKeyCodeAnyJoystickButton0 + b, Format("joystick button %d", b));
    // Joystick 2 button 3 becomes 350 + 20 + 3 = 373; joystick 11 button 19 gives 569, the last
    // valid code.
    for (int joystick = 1; joystick <= 11; ++joystick)
        for (int b = 0; b < kJoystickButtonCount; ++b)
            AddName(kKeyCodeJoystick1Button0 + (joystick - 1) * kJoystickButtonCount + b,
                    Format("joystick %d button %d", joystick, b));

    // Runs once the code map is complete. Codes come in ascending order, so a name given to two
    // codes would resolve to the higher one.
    for (const auto& entry : *gCodeToName)
        (*gNameToCode)[entry.second] = entry.first;
}

void CleanupKeyNameMapping()
{
    TOVIX_DELETE(gCodeToName, kMemResource);
    TOVIX_DELETE(gNameToCode, kMemResource);
    // Null pointers make later lookups answer "unknown" rather than read freed maps, and let setup
    // run again.
    gCodeToName = nullptr;
    gNameToCode = nullptr;
}

std::string KeyToString(int code)
{
    if (gCodeToName == nullptr)
        return std::string();
    CodeToName::const_iterator it = gCodeToName->find(code);
    return it != gCodeToName->end() ? it->second : std::string();
}

int StringToKey(const std::string& name)
{
    if (gNameToCode == nullptr)
        return 0;
    NameToCode::const_iterator it = gNameToCode->find(name);
    return it != gNameToCode->end() ? it->second : 0;
}
