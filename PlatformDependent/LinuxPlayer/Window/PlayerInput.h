#pragma once
// What the window layer needs of the input manager and of the GUI event queue.
// The windowed player installs the implementation over both
// (InputManagerPlayerInput.h); tests install their own. A null target is
// skipped, and without one the configuration dialog offers no input rows.
// Main thread only.

#include "Runtime/Input/KeyNames.h"
#include <string>
#include <vector>

struct InputEvent;

// Mouse buttons are kKeyCodeMouse0 + button number (0 left, 1 right, 2 middle).
enum { kKeyCodeEscape = 27 };

// One input axis as the configuration dialog shows and edits it.
struct InputAxisBinding
{
    enum Type { kKeyOrMouseButton = 0, kMouseMovement = 1, kJoystickAxis = 2 };
    std::string name;
    // What the dialog shows for each side: never empty for an axis with a
    // name (the axis's own name stands in for a missing descriptive one).
    std::string descriptiveName, descriptiveNegativeName;
    int positiveButton = 0, negativeButton = 0;
    int altPositiveButton = 0, altNegativeButton = 0;
    int joystickNumber = 0;
    int type = kKeyOrMouseButton;
    int axis = 0;
};

class IPlayerInput
{
public:
    virtual ~IPlayerInput() {}

    // Marks a key held or released, with this frame's down or up edge.
    virtual void SetKeyState(int key, bool down) {}
    // Motion in pixels, y down; the back end scales and inverts it.
    virtual void ProcessMouseMove(float deltaX, float deltaY) {}
    // Added to the scroll half (third and fourth components) of the mouse delta.
    virtual void AddScrollDelta(float x, float y) {}
    // UTF-8, appended to this frame's typed text.
    virtual void AppendTypedText(const std::string& text) {}
    virtual bool GetTextFieldInput() const { return false; }
    virtual bool GetEatKeyPressOnTextFieldFocus() const { return false; }
    // Commits the input method's composition.
    virtual void ResetUnicodeInput() {}
    virtual void ResetInputAxes() {}

    // Device polling, once per frame.
    virtual void ReadMouseState() {}
    virtual void ReadMousePosition() {}
    virtual void ReadKeyboardState() {}
    virtual void ReadJoysticks() {}
    virtual void ReadKeyboardIMEMode() {}
    virtual void InputEndFrame() {}
    // Whether the key or button is held.
    virtual bool GetKey(int key) const { return false; }
    // The first key or button that went down this frame; false when none.
    virtual bool ConfigureButton(int* key) { return false; }
    // Axis values of every joystick, joystick 0 first.
    virtual std::vector<std::vector<float>> GetJoystickAxisValues() const { return {}; }

    // The axes, in order.
    virtual int GetAxisCount() const { return 0; }
    virtual InputAxisBinding GetAxis(int index) const { return {}; }
    virtual void SetAxis(int index, const InputAxisBinding& axis) {}

    virtual std::string KeyToString(int key) const { return std::string(); }
    // 0 for an unknown name.
    virtual int StringToKey(const std::string& name) const { return 0; }
    virtual std::string GetNiceKeyname(int key) const { return KeyToString(key); }
    virtual std::string GetJoystickAxisName(int joystick, int axis) const { return std::string(); }
};

class IGUIEventQueue
{
public:
    virtual ~IGUIEventQueue() {}
    // Copies the event for the GUI's next frame; kIgnore events are dropped.
    virtual void QueueEvent(const InputEvent& event) = 0;
};

// Null until installed; the installer keeps ownership.
IPlayerInput* GetPlayerInput();
void SetPlayerInput(IPlayerInput* input);
IGUIEventQueue* GetGUIEventQueue();
void SetGUIEventQueue(IGUIEventQueue* queue);
