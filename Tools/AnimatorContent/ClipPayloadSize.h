#pragma once
// The clip makers' shared step: a built payload's size as the clip stores it.
#include <cstdint>
#include "Runtime/kinemar/memory/ChainedAllocator.h"

namespace kinemar::animation
{
struct ClipMuscleConstant;
}

namespace AnimatorContent
{
// The bytes the payload's stream takes; 0 when it cannot be written.
std::uint32_t StoredBytes(kinemar::memory::ChainedAllocator& arena, kinemar::animation::ClipMuscleConstant* constant);
} // namespace AnimatorContent
