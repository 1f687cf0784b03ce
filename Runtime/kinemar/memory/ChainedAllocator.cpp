/*
 * Serves allocations by moving m_Free through a chain of heap blocks, where m_First heads the
 * chain and m_Current is the block being filled. Allocate opens a new block when the current one
 * lacks room, Reserve opens one in advance, and both go through TakeBlock, which appends at the
 * tail. Earlier blocks are not returned to, so their leftover room stays unused until Release
 * frees the whole chain.
 */
#include "Runtime/kinemar/memory/ChainedAllocator.h"

#include <cstdint>
#include "Runtime/kinemar/memory/KinemarHeap.h"
#include "Runtime/Utilities/LogAssert.h"

namespace kinemar
{
namespace memory
{
ChainedAllocator::ChainedAllocator(size_t defaultBlockSize)
    : m_Label(kMemAnimationId, get_current_allocation_root_header_internal()), m_DefaultBlockSize(defaultBlockSize)
{
}

ChainedAllocator::~ChainedAllocator()
{
    Release();
}

bool ChainedAllocator::TakeBlock(size_t capacity)
{
    // The header offset is added to the capacity below; a wrapped sum would give a tiny block with
    // a huge recorded capacity.
    if (capacity > size_t(-1) - kDataOffset)
    {
        ErrorString("A kinemar arena block of that size cannot be made");
        return false;
    }
    void* memory = KinemarHeapAllocate(kDataOffset + capacity, 16, m_Label, __FILE__, __LINE__);
    if (memory == nullptr)
        return false;
    Block* block = static_cast<Block*>(memory);
    block->next = nullptr;
    block->dataStart = static_cast<char*>(memory) + kDataOffset;
    block->capacity = capacity;
    block->used = 0;
    // m_Free is about to leave the old block, so its fill level is stored now for GetBlockUsed.
    if (m_Current != nullptr)
    {
        m_Current->used = size_t(m_Free - m_Current->dataStart);
        m_Current->next = block;
    }
    else
        m_First = block;
    m_Current = block;
    m_Free = block->dataStart;
    return true;
}

void ChainedAllocator::Reserve(size_t size)
{
    if (size == 0)
        return;
    TakeBlock(m_First == nullptr ? size : (size > m_DefaultBlockSize ? size : m_DefaultBlockSize));
}

void* ChainedAllocator::Allocate(size_t size, size_t align)
{
    if (align == 0 || (align & (align - 1)) != 0 || align > 16)
    {
        ErrorString("A kinemar arena hands out alignments of at most 16 bytes, powers of two");
        return nullptr;
    }
    if (m_First == nullptr && !TakeBlock(m_DefaultBlockSize))
        return nullptr;
    // The fit test counts the alignment slack even when no rounding is needed.
    const size_t left = size_t(m_Current->dataStart + m_Current->capacity - m_Free);
    // Testing size first keeps left - size from wrapping. With 100 bytes left, 90 at alignment 16
    // go to a new block, since 15 > 10.
    if (size > left || align - 1 > left - size)
    {
        if (!TakeBlock(size > m_DefaultBlockSize ? size : m_DefaultBlockSize))
            return nullptr;
    }
    const std::uintptr_t free = reinterpret_cast<std::uintptr_t>(m_Free);
    // Rounds the cursor up: at 0x1005 with align 8 the result is 0x1008, 3 bytes further on.
    char* result = m_Free + (((free + align - 1) & ~std::uintptr_t(align - 1)) - free);
    m_Free = result + size;
    return result;
}

void ChainedAllocator::Release()
{
    for (Block* block = m_First; block != nullptr;)
    {
        // The link lies inside the block being freed, so it is read first.
        Block* next = block->next;
        KinemarHeapDeallocate(block, m_Label);
        block = next;
    }
    m_First = m_Current = nullptr;
    m_Free = nullptr;
}

const ChainedAllocator::Block* ChainedAllocator::BlockAt(size_t index) const
{
    const Block* block = m_First;
    for (; block != nullptr && index > 0; --index)
        block = block->next;
    return block;
}

size_t ChainedAllocator::GetBlockCount() const
{
    size_t count = 0;
    for (const Block* block = m_First; block != nullptr; block = block->next)
        count++;
    return count;
}

size_t ChainedAllocator::GetBlockCapacity(size_t index) const
{
    const Block* block = BlockAt(index);
    return block != nullptr ? block->capacity : 0;
}

size_t ChainedAllocator::GetBlockUsed(size_t index) const
{
    const Block* block = BlockAt(index);
    if (block == nullptr)
        return 0;
    return block == m_Current ? size_t(m_Free - block->dataStart) : block->used;
}
} // namespace memory
} // namespace kinemar
