#pragma once
// What the render state that a recorded pass sets holds now, as bytes: two
// equal stamps with nothing drawn or set in between that they do not cover
// mean that replaying the pass again would change nothing. A device that can
// tell registers how while it is the real device; for any other device the
// stamp is empty and every replay runs.
#include <cstddef>

class GfxThreadableDevice;

// withColour: the current colour counts too (the pass sets it). Writes at
// most capacity bytes; returns how many (0: the device cannot tell).
typedef size_t (*PassStateStampFunction)(const GfxThreadableDevice& device, void* out, size_t capacity, bool withColour);

// A null function withdraws the device's registration.
void SetPassStateStampFunction(const GfxThreadableDevice* device, PassStateStampFunction function);
size_t GetPassStateStamp(const GfxThreadableDevice& device, void* out, size_t capacity, bool withColour);
