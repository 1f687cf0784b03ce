#pragma once
// One configured input axis: a named mapping from keys or mouse buttons,
// mouse movement or a joystick axis to a smoothed value in -1 ... 1 that
// scripts read by name. Key axes move towards their pressed side with the
// sensitivity and fall back to 0 with the gravity, per second.

#include <string>

class InputManager;

// The largest sensitivity or gravity an axis holds (stored data is brought
// within -kMaxInputAxisRate..kMaxInputAxisRate; buttons use 1000): a rate
// per second or a factor, never infinite, since an infinite one times a frame
// of no time (a time scale of 0) is NaN.
constexpr float kMaxInputAxisRate = 1e6f;

class InputAxis
{
public:
    enum Type { kKeyOrButton = 0, kMouseMovement = 1, kJoystickAxis = 2 };
    enum MouseAxis { kMouseX = 0, kMouseY = 1, kScrollY = 2, kScrollX = 3 };

    InputAxis() {}
    explicit InputAxis(const std::string& name) : m_Name(name) {}
    virtual ~InputAxis() {}

    // The frame's update from the manager's key, mouse and joystick state,
    // with `deltaTime` the scaled frame time in seconds.
    virtual void Update(const InputManager& input, float deltaTime);

    void MakeAnalogKey(int positive, int negative, int altPositive, int altNegative);
    void MakeButton(int positive, int altPositive);
    void MakeMouse(int mouseAxis);
    void MakeJoystick(int joystickAxis);
    // Moves the value towards 0 by gravity x deltaTime, never across it.
    void DoGravity(float deltaTime);

    float GetValue() const { return value; }
    // The unsmoothed value of a key axis; the value itself for other types.
    float GetValueRaw() const { return type == kKeyOrButton ? rawValue : value; }
    std::string GetDescriptiveName(bool negative) const;

    // The stored form holds the buttons by key name; unknown names read as 0.
    static const char* GetTypeString() { return "InputAxis"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    std::string m_Name;
    std::string descriptiveName;
    std::string descriptiveNegativeName;
    int positiveButton = 0;
    int negativeButton = 0;
    int altPositiveButton = 0;
    int altNegativeButton = 0;
    int joyNum = 0; // 0 all joysticks, 1 to 11 that joystick
    int type = kKeyOrButton;
    float value = 0.0f;
    float rawValue = 0.0f;
    int axis = 0;
    float gravity = 0.0f;
    float dead = 0.001f;
    float sensitivity = 0.1f;
    bool snap = false;
    bool invert = false;

private:
    void UpdateKeyAxis(const InputManager& input, float deltaTime);
    void UpdateJoystickAxis(const InputManager& input);
};
