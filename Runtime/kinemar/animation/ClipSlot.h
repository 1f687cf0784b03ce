#pragma once
// What a blend tree asks of the controller's clip table (the animation set):
// the length of the clip in a slot. The table's records are built over the
// avatar and controller runtime, which installs the query at start-up; until
// then (and in tests that install their own) every slot reads as empty.
#include <cstdint>

namespace kinemar
{
namespace animation
{
struct AnimationSet;

// Stop time minus start time of the clip in the slot; 0 when it holds none.
typedef float (*ClipSlotLengthFunction)(const AnimationSet* set, std::uint32_t slot);

// Null restores the empty default. Called before any evaluation job runs.
void SetClipSlotLengthFunction(ClipSlotLengthFunction function);
float GetClipSlotLength(const AnimationSet* set, std::uint32_t slot);
} // namespace animation
} // namespace kinemar
