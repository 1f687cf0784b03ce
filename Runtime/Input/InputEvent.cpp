/*
 * Copies, resets and describes GUI event records. Each record owns its command name as a separate
 * allocation, and CopyCommandName is where that string is freed and replaced; assignment, Init and
 * the destructor go through it. The pointer must therefore be null or an owned block before any of
 * them runs.
 */
#include "Runtime/Input/InputEvent.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
// Indexed by event type, so the order must match the enum values 0 to 12.
const char* const kTypeNames[] = {"kMouseDown", "kMouseUp", "kMouseMove", "kMouseDrag", "kKeyDown",
                                  "kKeyUp", "kScrollWheel", "kRepaint", "kLayout", "kDragUpdated",
                                  "kDragPerform", "kIgnore", "kUsed"};
const int kNamedTypeCount = int(sizeof(kTypeNames) / sizeof(kTypeNames[0]));

// Word i belongs to modifier bit i, so modifiers 5 (shift 1 and alt 4) print as "shift alt ".
const char* const kModifierWords[] = {"shift ", "ctrl ", "alt ", "cmd ", "num ", "capslock ", "fkey "};

// Both command types share one name; anything else unknown is named by number.
std::string TypeName(int type)
{
    if (type >= 0 && type < kNamedTypeCount)
        return kTypeNames[type];
    if (type == InputEvent::kValidateCommand || type == InputEvent::kExecuteCommand)
        return "kCommand";
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "type %d", type);
    return buffer;
}

// The attribute lets the compiler check the arguments against the format string, which is the
// second parameter.
void AppendFormat(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendFormat(std::string& text, const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    // One call appends at most 255 characters; longer output is cut.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    text += buffer;
}
} // namespace

// The name must be null before the assignment, which frees whatever the pointer holds.
InputEvent::InputEvent(const InputEvent& other) : commandName(nullptr)
{
    *this = other;
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    // Without this test, self-assignment would free the name and then read it as the source.
    if (this == &other)
        return *this;
    type = other.type;
    mousePosition = other.mousePosition;
    delta = other.delta;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    CopyCommandName(other.commandName);
    return *this;
}

InputEvent::~InputEvent()
{
    CopyCommandName(nullptr);
}

void InputEvent::CopyCommandName(const char* name)
{
    if (commandName != nullptr)
        TOVIX_FREE(kMemInput, commandName);
    commandName = nullptr;
    if (name == nullptr)
        return;
    // The copy ends at the first zero character; the extra byte holds the terminator.
    const size_t length = std::strlen(name);
    commandName = static_cast<char*>(TOVIX_MALLOC(kMemInput, length + 1));
    std::memcpy(commandName, name, length + 1);
}

void InputEvent::Init()
{
    type = kIgnore;
    mousePosition = Vector2f(0.0f, 0.0f);
    delta = Vector2f(0.0f, 0.0f);
    button = 0;
    modifiers = 0;
    pressure = 0.0f;
    clickCount = 0;
    character = 0;
    keyCode = 0;
    CopyCommandName(nullptr);
}

InputEvent InputEvent::CommandStringEvent(const std::string& name, bool execute)
{
    InputEvent event;
    event.type = execute ? kExecuteCommand : kValidateCommand;
    event.CopyCommandName(name.c_str());
    return event;
}

std::string InputEvent::GetDebugText() const
{
    std::string text;
    AppendFormat(text, "Event: %s\n", TypeName(type).c_str());
    // The range test relies on the four mouse types having the neighbouring values 0 to 3.
    if (type >= kMouseDown && type <= kMouseDrag)
    {
        AppendFormat(text, "  Pos (%f, %f) \t   Delta: (%f, %f)\n", mousePosition.x, mousePosition.y, delta.x, delta.y);
        AppendFormat(text, "  Button: %d", button);
        AppendFormat(text, "  Click count: %d", clickCount);
    }
    if (type == kKeyDown || type == kKeyUp || type == kScrollWheel)
    {
        // Characters outside 32 to 127 are printed as numbers, so a line feed shows as "code 10"
        // and does not break the line.
        if (character >= 32 && character <= 127)
            AppendFormat(text, "  character: '%c'\n", char(character));
        else
            AppendFormat(text, "  character: code %d\n", int(character));
        AppendFormat(text, "  keycode: '%d'\n", int(keyCode));
    }
    text += "  Mod: ";
    for (int bit = 0; bit < 7; ++bit)
        if (modifiers & (1 << bit))
            text += kModifierWords[bit];
    // Only a value of exactly 0 prints "none"; bits above the seven named ones print nothing.
    if (modifiers == 0)
        text += "none ";
    text += "\n";
    return text;
}

void InputEvent::Debug() const
{
    // The text goes in as an argument, not as the format, because a typed '%' may appear in it.
    printf_console("%s", GetDebugText().c_str());
}
