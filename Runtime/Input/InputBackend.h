#pragma once
// The platform's device half of input: its start-up, shut-down, the steps
// it adds to ResetInput (committing text composition, dropping movement and
// device values still queued) and the names of its joysticks. The windowed
// player installs its back end before the engine starts; batch mode has
// none, and then these calls only reach the input manager. Main thread only.

#include <string>
#include <vector>

struct InputBackend
{
    void (*init)() = nullptr;
    void (*shutdown)() = nullptr;
    void (*reset)() = nullptr;
    void (*getJoystickNames)(std::vector<std::string>& names) = nullptr;
};

// Null uninstalls; the installer keeps ownership.
void SetInputBackend(const InputBackend* backend);
const InputBackend* GetInputBackend();

// Start-up, once, while the engine initialises without graphics; and its
// counterpart during the orderly shut-down.
void InputInit();
void InputShutdown();

// One name per connected joystick, in joystick-number order; none without a back end.
void GetJoystickNames(std::vector<std::string>& names);
