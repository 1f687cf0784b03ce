/*
 * Keeps one device and its stamp function as a pair; a request for another device returns 0 and
 * writes nothing.
 */
#include "Runtime/GfxDevice/PassStateStamp.h"

namespace
{
// One real device at a time.
const GfxThreadableDevice* gStampDevice = nullptr;
PassStateStampFunction gStampFunction = nullptr;
} // namespace

void SetPassStateStampFunction(const GfxThreadableDevice* device, PassStateStampFunction function)
{
    // A device that is not the registered one cannot withdraw the registration of the one that is.
    if (function == nullptr && device != gStampDevice)
        return;
    gStampDevice = function != nullptr ? device : nullptr;
    gStampFunction = function;
}

size_t GetPassStateStamp(const GfxThreadableDevice& device, void* out, size_t capacity, bool withColour)
{
    if (gStampFunction == nullptr || &device != gStampDevice)
        return 0;
    return gStampFunction(device, out, capacity, withColour);
}
