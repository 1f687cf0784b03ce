/*
 * Forwards input calls through one installed table of functions, skipping a call when the table or
 * its entry is null. Only the pointer is stored, so the table must stay alive while installed.
 */
#include "Runtime/Input/InputBackend.h"

namespace
{
const InputBackend* s_Backend = nullptr;
} // namespace

void SetInputBackend(const InputBackend* backend)
{
    s_Backend = backend;
}

const InputBackend* GetInputBackend()
{
    return s_Backend;
}

// A quit requested before start-up (a signal) is kept.
void InputInit()
{
    if (s_Backend != nullptr && s_Backend->init != nullptr)
        s_Backend->init();
}

void InputShutdown()
{
    if (s_Backend != nullptr && s_Backend->shutdown != nullptr)
        s_Backend->shutdown();
}

void GetJoystickNames(std::vector<std::string>& names)
{
    // Clearing first keeps the caller's old names from surviving when there is no back end.
    names.clear();
    if (s_Backend != nullptr && s_Backend->getJoystickNames != nullptr)
        s_Backend->getJoystickNames(names);
}
