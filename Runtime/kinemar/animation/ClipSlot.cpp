/*
 * Keeps one process-wide function pointer and forwards clip length queries to it, answering 0
 * while none is set.
 */
#include "Runtime/kinemar/animation/ClipSlot.h"

#include <atomic>

namespace kinemar
{
namespace animation
{
namespace
{
std::atomic<ClipSlotLengthFunction> s_ClipSlotLength{nullptr};
}

void SetClipSlotLengthFunction(ClipSlotLengthFunction function)
{
    s_ClipSlotLength.store(function, std::memory_order_release);
}

float GetClipSlotLength(const AnimationSet* set, std::uint32_t slot)
{
    // Loaded once into a local, so the null test and the call see the same pointer even if it is
    // replaced in between.
    const ClipSlotLengthFunction function = s_ClipSlotLength.load(std::memory_order_acquire);
    return function != nullptr ? function(set, slot) : 0.0f;
}
} // namespace animation
} // namespace kinemar
