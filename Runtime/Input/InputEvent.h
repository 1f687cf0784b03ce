#pragma once
// One user action as the immediate-mode GUI sees it: a mouse press, release,
// move or drag, a key press or release with the character it typed, a scroll
// step, or a repaint, layout, used or command event of the GUI itself.
// Positions have their origin at the top left of the player's view (y down).
// A key press that types a character arrives as two events: the key
// (character 0), then the character (key code 0).

#include "Runtime/Math/Vector2.h"
#include <string>

struct InputEvent
{
    enum Type
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2,
        kMouseDrag = 3,
        kKeyDown = 4,
        kKeyUp = 5,
        kScrollWheel = 6,
        kRepaint = 7,
        kLayout = 8,
        kDragUpdated = 9,
        kDragPerform = 10,
        kIgnore = 11, // no event; never queued
        kUsed = 12,   // consumed by a control or script
        kValidateCommand = 13,
        kExecuteCommand = 14
    };

    enum Modifiers
    {
        kShift = 1,
        kControl = 2,
        kAlt = 4,
        kCommand = 8,
        kNumeric = 16,
        kCapsLock = 32,
        kFunctionKey = 64
    };

    int type;
    Vector2f mousePosition;
    Vector2f delta;
    int button;
    int modifiers;
    float pressure;
    int clickCount;
    unsigned short character;
    unsigned short keyCode;
    char* commandName; // owned; null except for command events

    InputEvent() : commandName(nullptr) { Init(); }
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    // Type kIgnore, every other field zero, no command name.
    void Init();
    // A command event: type 13, or 14 when `execute` is set.
    static InputEvent CommandStringEvent(const std::string& name, bool execute);
    // The record's description, printed to the console in one line group.
    std::string GetDebugText() const;
    void Debug() const;

private:
    void CopyCommandName(const char* name);
};

// Drag-and-drop handling; nothing in the player implements it.
class InputInterface
{
public:
    virtual ~InputInterface() {}
    virtual bool GetDragAccepted() = 0;
    virtual int PerformDrag(InputEvent&) { return 0; }
    virtual int UpdateDrag(InputEvent&) { return 0; }
};
