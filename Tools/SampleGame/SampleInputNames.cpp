/*
 * Fills in the descriptive names of an input manager's axes from one fixed table; an axis without
 * a row keeps the names it has.
 */
#include "Tools/SampleGame/SampleInputNames.h"

#include "Runtime/Input/InputAxis.h"
#include "Runtime/Input/InputManager.h"

#include <cstring>

void NameSampleInputAxes(InputManager& input)
{
    struct Row
    {
        const char* axis;
        int type;
        const char* positive;
        const char* negative;
    };
    // The type is part of the key because "Horizontal" and "Vertical" each occur twice, once for
    // keys and once for the joystick, with different words.
    static const Row rows[] = {
        {"Horizontal", InputAxis::kKeyOrButton, "Move right", "Move left"},
        {"Vertical", InputAxis::kKeyOrButton, "Move forward", "Move back"},
        {"Horizontal", InputAxis::kJoystickAxis, "Move sideways", ""},
        {"Vertical", InputAxis::kJoystickAxis, "Move forward and back", ""},
        {"Fire1", InputAxis::kKeyOrButton, "Fire", ""},
        {"Fire2", InputAxis::kKeyOrButton, "Second fire", ""},
        {"Fire3", InputAxis::kKeyOrButton, "Third fire", ""},
        {"Jump", InputAxis::kKeyOrButton, "Jump", ""},
        {"Mouse X", InputAxis::kMouseMovement, "Turn", ""},
        {"Mouse Y", InputAxis::kMouseMovement, "Look up and down", ""},
        {"Mouse ScrollWheel", InputAxis::kMouseMovement, "Scroll", ""},
        {"Submit", InputAxis::kKeyOrButton, "Press a button", ""},
        {"Cancel", InputAxis::kKeyOrButton, "Go back", ""},
    };
    // The search goes on after a match, so several axes of the same name and type all get the
    // words.
    for (InputAxis& axis : input.GetAxes())
        for (const Row& row : rows)
            if (axis.m_Name == row.axis && axis.type == row.type)
            {
                axis.descriptiveName = row.positive;
                // The axis decides, not the row: a "Horizontal" key axis without a negative button
                // gets an empty name instead of "Move left".
                axis.descriptiveNegativeName = axis.negativeButton != 0 ? row.negative : "";
            }
}
