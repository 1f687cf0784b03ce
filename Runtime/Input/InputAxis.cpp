/*
 * Turns key, mouse or joystick state into an axis value, one step per Update. The Make functions
 * preset the fields for one kind of axis, and Update picks its branch by type. Key axes build on
 * the value of the previous frame, while mouse and joystick axes compute theirs afresh from the
 * current input. Inversion is undone before the branch and applied again after it, so the steps
 * between work with the uninverted value.
 */
#include "Runtime/Input/InputAxis.h"

#include "Runtime/Input/InputManager.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Utilities/LogAssert.h"
#include <algorithm>
#include <cmath>

void InputAxis::MakeAnalogKey(int positive, int negative, int altPositive, int altNegative)
{
    positiveButton = positive;
    negativeButton = negative;
    altPositiveButton = altPositive;
    altNegativeButton = altNegative;
    type = kKeyOrButton;
    // At 3 per second a held key takes the value from 0 to 1 in a third of a second.
    sensitivity = 3.0f;
    gravity = 3.0f;
    snap = true;
}

void InputAxis::MakeButton(int positive, int altPositive)
{
    positiveButton = positive;
    altPositiveButton = altPositive;
    negativeButton = 0;
    altNegativeButton = 0;
    type = kKeyOrButton;
    // So high a rate makes a button act at once: a frame of 0.01 s steps by 10, which the clamp
    // cuts to 1.
    sensitivity = 1000.0f;
    gravity = 1000.0f;
    snap = false;
}

void InputAxis::MakeMouse(int mouseAxis)
{
    type = kMouseMovement;
    axis = mouseAxis;
    dead = 0.0f;
    sensitivity = 0.1f;
}

void InputAxis::MakeJoystick(int joystickAxis)
{
    type = kJoystickAxis;
    axis = joystickAxis;
    sensitivity = 1.0f;
    dead = 0.19f;
    gravity = 0.0f;
    snap = false;
    invert = false;
}

void InputAxis::DoGravity(float deltaTime)
{
    // Without gravity a released key axis holds its last value.
    if (gravity == 0.0f)
        return;
    const float step = gravity * deltaTime;
    // The limits stop the step at 0: a value of 0.05 with a step of 0.06 ends at 0, not -0.01.
    if (value > 0.0f)
        value = std::max(value - step, 0.0f);
    else if (value < 0.0f)
        value = std::min(value + step, 0.0f);
}

void InputAxis::UpdateJoystickAxis(const InputManager& input)
{
    rawValue = input.GetJoystickPosition(joyNum, axis);
    const float v = rawValue * sensitivity;
    // Outside the dead zone the rest of the range is stretched, so the value starts from 0 at the
    // zone's edge instead of jumping. With dead 0.19, an input of 0.595 gives 0.405 / 0.81 = 0.5.
    if (v > 1.0f)
        value = 1.0f;
    else if (v < -1.0f)
        value = -1.0f;
    else if (v > -dead && v < dead)
        value = 0.0f;
    else if (v > 0.0f)
        value = (v - dead) / (1.0f - dead);
    else
        value = -((-v - dead) / (1.0f - dead));
}

void InputAxis::UpdateKeyAxis(const InputManager& input, float deltaTime)
{
    const bool positive = input.IsKeyPressed(positiveButton) || input.IsKeyPressed(altPositiveButton);
    const bool negative = input.IsKeyPressed(negativeButton) || input.IsKeyPressed(altNegativeButton);
    rawValue = 0.0f;
    // With both sides held the value stays where it is, without gravity, while the raw value reads
    // 0.
    if (positive && negative)
        return;
    if (positive)
    {
        // Snapping uses up this frame: the value becomes 0 now and starts to rise in the next one.
        if (snap && value < 0.0f)
            value = 0.0f;
        else
        {
            value += sensitivity * deltaTime;
            // While the value is still on the other side, gravity helps it back. With both rates
            // 3, a frame of 0.1 s and a value of -0.5, the first step gives -0.2 and this one 0.1.
            if (value < 0.0f)
                value += gravity * deltaTime;
        }
        value = ClampOrLow(value, -1.0f, 1.0f);
        rawValue = 1.0f;
    }
    else if (negative)
    {
        if (snap && value > 0.0f)
            value = 0.0f;
        else
        {
            value -= sensitivity * deltaTime;
            if (value > 0.0f)
                value -= gravity * deltaTime;
        }
        value = ClampOrLow(value, -1.0f, 1.0f);
        rawValue = -1.0f;
    }
    else
        DoGravity(deltaTime);
}

void InputAxis::Update(const InputManager& input, float deltaTime)
{
    // The stored value of an inverted axis is negated: undo that first.
    if (invert)
        value = -value;
    switch (type)
    {
        case kJoystickAxis:
            UpdateJoystickAxis(input);
            break;
        case kMouseMovement:
        {
            float delta;
            if (axis == kMouseX)
                delta = input.GetMouseDelta()[0];
            else if (axis == kMouseY)
                delta = input.GetMouseDelta()[1];
            else if (axis == kScrollX)
                delta = input.GetScrollDelta()[0];
            else
                delta = input.GetScrollDelta()[1];
            rawValue = delta;
            // Movement is already an amount per frame, so the frame time plays no part, and
            // nothing clamps the result: a delta of 30 at sensitivity 0.1 gives 3.
            value = delta * sensitivity;
            break;
        }
        case kKeyOrButton:
            UpdateKeyAxis(input, deltaTime);
            break;
        default:
            break;
    }
    if (invert)
    {
        value = -value;
        rawValue = -rawValue;
    }
    // The value integrates from frame to frame: a NaN would stay for good.
    if (!std::isfinite(value))
    {
        // The flag is shared by all axes, so one warning is logged per process, but every bad
        // value is reset.
        static bool warned = false;
        if (!warned)
            WarningString(("Input axis '" + m_Name + "' became NaN or infinite; it starts again at 0").c_str());
        warned = true;
        value = 0.0f;
    }
}

std::string InputAxis::GetDescriptiveName(bool negative) const
{
    if (negative)
    {
        if (!descriptiveNegativeName.empty())
            return descriptiveNegativeName;
        return (descriptiveName.empty() ? m_Name : descriptiveName) + " (-)";
    }
    if (!descriptiveName.empty())
    {
        // The "(+)" is added only when there is a negative button and no negative name to tell the
        // two sides apart.
        if (negativeButton == 0 || !descriptiveNegativeName.empty())
            return descriptiveName;
        return descriptiveName + " (+)";
    }
    return negativeButton == 0 ? m_Name : m_Name + " (+)";
}
