#pragma once
// The arena in which an asset keeps its relocatable kinemar data (a clip's
// muscle-clip payload, an avatar's constant). The owner reserves the stored
// size of the data before reading it; every record is then taken by pointer
// bumping, nothing is freed singly, and the owner releases all blocks at once.
//
// Blocks come from the kinemar heap under the label Animation, 16-aligned,
// charged to the allocation root that was current when the arena was made
// (normally the owning asset). A block is its header (the next block, the
// data start, the capacity, the bytes used: pointers and size_t here), then its data at the
// first 16-aligned address past the header.
//
// One thread at a time: the thread that reads, copies or rebuilds the asset.
#include <cstddef>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/kinemar/memory/Allocator.h"

namespace kinemar
{
namespace memory
{
class ChainedAllocator : public Allocator
{
public:
    enum { kDefaultBlockSize = 4096 };

    explicit ChainedAllocator(size_t defaultBlockSize = kDefaultBlockSize);
    ~ChainedAllocator() override;
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;

    // Room for `size` bytes in one block ahead of a run of allocations: the
    // first block gets exactly that capacity, a later one max(size, default)
    // (the rest of the current block stays unused). 0 does nothing.
    void Reserve(size_t size);
    // `size` bytes at a multiple of `align` (a power of two, at most 16; a
    // larger one is refused with an error). Null only when the heap fails.
    void* Allocate(size_t size, size_t align) override;
    void Deallocate(void*) override {}
    // Frees every block; the arena is empty again.
    void Release();

    // Inspection (tests, statistics).
    size_t GetBlockCount() const;
    size_t GetBlockCapacity(size_t index) const;
    size_t GetBlockUsed(size_t index) const;
    size_t GetDefaultBlockSize() const { return m_DefaultBlockSize; }

private:
    struct Block
    {
        Block* next;
        char* dataStart;
        size_t capacity;
        size_t used; // set when the next block is chained
    };
    // The header rounded up to the data alignment.
    static constexpr size_t kDataOffset = (sizeof(Block) + 15) / 16 * 16;

    // Appends a block of the capacity and makes it current; false when the heap fails.
    bool TakeBlock(size_t capacity);
    const Block* BlockAt(size_t index) const;

    MemLabelId m_Label;
    Block* m_First = nullptr;
    Block* m_Current = nullptr;
    char* m_Free = nullptr;
    size_t m_DefaultBlockSize;
};
} // namespace memory
} // namespace kinemar
