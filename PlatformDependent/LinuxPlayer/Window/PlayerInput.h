#pragma once
// What the window layer needs of the input manager and of the GUI event queue.
// The windowed player installs the implementation over both
// (InputManagerPlayerInput.h); tests install their own. A null target is
// skipped, and without one the configuration dialog offers no input rows.
// Main thread only.

#include "Runtime/Input/KeyNames.h"
#include <string>
#include <vector>

// Mouse buttons are kKeyCodeMouse0 + button number (0 left, 1 right, 2 middle).
enum { kKeyCodeEscape = 27 };

// One platform event as the GUI queue copies it; the GUI builds its own
// event from it.
struct PlatformInputEvent
{
    enum Type { kMouseDown, kMouseUp, kMouseMove, kMouseDrag, kKeyDown, kKeyUp, kScrollWheel };
    Type type = kMouseMove;
    float mouseX = 0, mouseY = 0; // window pixels, origin at the top left
    float deltaX = 0, deltaY = 0; // motion in pixels, or scroll steps
    int button = 0;               // mouse button number
    int keyCode = 0;              // input manager key code
    bool command = false;         // the platform's shortcut modifier (Control or Super)
    bool shift = false, alt = false;
};

// One input axis as the configuration dialog shows and edits it.
struct InputAxisBinding
{
    enum Type { kKeyOrMouseButton = 0, kMouseMovement = 1, kJoystickAxis = 2 };
    std::string name;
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
    // Motion in pixels, y down; the input manager scales and inverts it.
    virtual void ProcessMouseMove(float deltaX, float deltaY) {}
    // Added to the scroll half (third and fourth components) of the mouse delta.
    virtual void AddScrollDelta(float x, float y) {}
    // UTF-8, appended to this frame's typed text.
    virtual void AppendTypedText(const std::string& text) {}
    virtual bool GetTextFieldInput() const { return false; }
    virtual bool GetEatKeyPressOnTextFieldFocus() const { return false; }
    // Ends text composition of the input method.
    virtual void ResetUnicodeInput() {}
    // Every key event goes to the keyboard's text input as well.
    virtual void ForwardKeyToTextInput(const PlatformInputEvent& event) {}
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
    // Copies the event for the GUI's next frame.
    virtual void QueueEvent(const PlatformInputEvent& event) = 0;
};

// Null until installed; the installer keeps ownership.
IPlayerInput* GetPlayerInput();
void SetPlayerInput(IPlayerInput* input);
IGUIEventQueue* GetGUIEventQueue();
void SetGUIEventQueue(IGUIEventQueue* queue);
