#pragma once
// The platform's device half of input: its start-up, shut-down and the steps
// it adds to ResetInput (committing text composition, dropping movement and
// device values still queued). The windowed player installs its back end
// before the engine starts; batch mode has none, and then these calls only
// reach the input manager. Main thread only.

struct InputBackend
{
    void (*init)() = nullptr;
    void (*shutdown)() = nullptr;
    void (*reset)() = nullptr;
};

// Null uninstalls; the installer keeps ownership.
void SetInputBackend(const InputBackend* backend);
const InputBackend* GetInputBackend();

// Start-up, once, while the engine initialises without graphics; and its
// counterpart during the orderly shut-down.
void InputInit();
void InputShutdown();
