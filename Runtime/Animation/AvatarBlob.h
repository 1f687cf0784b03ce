#pragma once
// An avatar constant laid out as one relocatable blob (records in memory
// layout, depth first, pointers self-relative) and copied into one
// allocation: how an avatar takes a built constant into its own arena.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/kinemar/animation/AvatarConstant.h"

// The blob bytes of `source` in the layout of this program.
void WriteAvatarBlob(const kinemar::animation::AvatarConstant& source, std::vector<std::uint8_t>& blob);

// The copy in one 16-aligned allocation of `alloc`; `size` receives the
// blob's size also when the allocator gives nothing (null result).
kinemar::animation::AvatarConstant* CopyBlob(const kinemar::animation::AvatarConstant& source,
                                             kinemar::memory::Allocator& alloc, size_t& size);
