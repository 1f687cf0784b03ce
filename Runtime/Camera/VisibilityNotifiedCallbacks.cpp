/*
 * Keeps callbacks in a fixed array of slots, where null marks a free one, and calls the filled
 * slots in array order.
 */
#include "Runtime/Camera/VisibilityNotifiedCallbacks.h"

#include "Runtime/Utilities/LogAssert.h"

namespace
{
const int kMaxCallbacks = 8;
VisibilityNotifiedCallback* gCallbacks[kMaxCallbacks] = {};
} // namespace

void RegisterVisibilityNotifiedCallback(VisibilityNotifiedCallback* callback)
{
    for (VisibilityNotifiedCallback*& slot : gCallbacks)
        if (slot == nullptr || slot == callback)
        {
            slot = callback;
            return;
        }
    ErrorString("Too many visibility callbacks registered.");
}

void UnregisterVisibilityNotifiedCallback(VisibilityNotifiedCallback* callback)
{
    // Slots are cleared, not shifted, so a callback that unregisters itself during the invoke loop
    // does not make the loop skip its neighbour.
    for (VisibilityNotifiedCallback*& slot : gCallbacks)
        if (slot == callback)
            slot = nullptr;
}

void InvokeVisibilityNotifiedCallbacks()
{
    for (VisibilityNotifiedCallback* callback : gCallbacks)
        if (callback != nullptr)
            callback();
}
