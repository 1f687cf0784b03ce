#pragma once
// Snapshots of an Animator's evaluation memory: the AvatarMemory with its
// controller memory (state machines, interrupted-transition blends, layer
// weights, parameters) laid out by the blob writer as one position-independent
// block for this program. Every inner link is a self-relative offset, so a
// flat block is copied, moved and restored with one memcpy and evaluated in
// place; nothing is fixed up.
//
// A live memory has two shapes, told apart by its size: 0 = a graph of
// separate allocations (as created), otherwise one flat block of that many
// bytes. Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kinemar
{
namespace memory
{
class Allocator;
}
namespace animation
{
struct AvatarMemory;
}
} // namespace kinemar

// The blob bytes of `source` and everything it points to, into `blob`
// (replaced; its storage is kept, so a reused buffer stops allocating).
void WriteAvatarMemoryBlob(const kinemar::animation::AvatarMemory& source, std::vector<std::uint8_t>& blob);

// A flat copy in one 16-aligned block of `alloc`; `size` receives the block's
// size also when the allocator gives nothing (null result).
kinemar::animation::AvatarMemory* CopyBlob(const kinemar::animation::AvatarMemory& source,
                                           kinemar::memory::Allocator& alloc, size_t& size);

// Turns a live graph into a flat block of `alloc` and frees the graph (the
// controller memory with its parts, then the record). Nothing when `memory` is
// null or already flat. When no block can be had the graph stays as it was
// (size 0) and the result is false.
bool FlattenAvatarMemory(kinemar::animation::AvatarMemory*& memory, size_t& size,
                         kinemar::memory::Allocator& alloc);

// Copies the flat `snapshot` of `snapshotSize` bytes over the live memory:
// in place when it fits the live block, otherwise into a new block of `alloc`
// (the live one freed first). `liveSize` becomes the snapshot's size. When no
// block can be had the live memory is null, its size 0, and the result false.
bool RestoreAvatarMemorySnapshot(const kinemar::animation::AvatarMemory& snapshot, size_t snapshotSize,
                                 kinemar::animation::AvatarMemory*& live, size_t& liveSize,
                                 kinemar::memory::Allocator& alloc);
