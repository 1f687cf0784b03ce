#pragma once
// Joysticks and gamepads over SDL's joystick API. Every device SDL lists is
// numbered 1, 2, 3 ... in SDL's order; its axes take the axis numbers first,
// then each hat takes two (while both stay below 20), and buttons 0 to 19
// become the key codes "joystick n button b" and "joystick button b". SDL's
// value events are buffered per device as they arrive and drained once per
// frame by InputReadJoysticks. A plug or unplug rebuilds the list, so the
// numbers are handed out afresh, and the next read resets all input.
//
// Device events arrive on the main thread's event pump; the list still has
// its lock, held by every traversal.

#include <string>
#include <vector>

union SDL_Event;

// Opens SDL's joystick subsystem and builds the list; the shut-down closes both.
void InputInitJoysticks();
void InputShutdownJoysticks();
// Builds the list afresh from SDL's devices and asks the next read for a reset.
void RebuildJoystickList();

// Buffers a joystick value or rebuilds on a device change; false for other events.
bool HandleJoystickEvent(const SDL_Event& event);
// Once per frame: the reset a rebuild asked for, the releases held back since
// the last read, then every buffered value. A button change is reported at
// most once a frame, so a press and release between two frames is down in one
// frame and up in the next.
void InputReadJoysticks();
// Drops every buffered value (part of ResetInput).
void ClearJoystickEvents();

// One name per listed device, in list order.
void GetSDLJoystickNames(std::vector<std::string>& names);
// The configuration dialog's names: mouse buttons by their place, everything else by its key name.
std::string GetNiceKeyname(int code);
// "joystick %d axis %d", or "joystick axis %d" for joystick 0 (all joysticks).
std::string GetJoystickAxisName(int joystick, int axis);

// The joystick number of the device of that SDL instance, and the axis
// numbers its SDL axis or hat feeds; -1 when unknown. For tests.
int GetJoystickNumber(int instanceID);
int GetJoystickAxisNumber(int instanceID, int sdlAxis);
int GetJoystickHatAxisNumber(int instanceID, int sdlHat);
