#pragma once
// A linear allocator over a list of blocks: allocations are bumped from the
// last block and never freed one by one; releasing frees every block at once
// (or keeps the first for reuse). Not thread safe.

#include "Runtime/Allocator/MemoryMacros.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class LinearAllocatorBase
{
public:
    LinearAllocatorBase(size_t blockSize, MemLabelId label) : m_BlockSize(blockSize), m_Label(label) {}
    ~LinearAllocatorBase() { purge(); }
    LinearAllocatorBase(const LinearAllocatorBase&) = delete;
    LinearAllocatorBase& operator=(const LinearAllocatorBase&) = delete;

    // Appends a block of at least the block size (the request when larger), 16-byte aligned.
    void add_block(size_t size)
    {
        const size_t bytes = size > m_BlockSize ? size : m_BlockSize;
        Block block;
        block.memory = static_cast<uint8_t*>(TOVIX_MALLOC_ALIGNED(m_Label, bytes, 16));
        block.size = bytes;
        block.used = 0;
        m_Blocks.push_back(block);
    }
    // Frees every block, or all but the first, which is emptied for reuse.
    void purge(bool keepFirst = false)
    {
        const size_t keep = keepFirst && !m_Blocks.empty() ? 1 : 0;
        for (size_t i = keep; i < m_Blocks.size(); ++i)
            TOVIX_FREE(m_Label, m_Blocks[i].memory);
        m_Blocks.resize(keep);
        if (keep != 0)
            m_Blocks[0].used = 0;
    }
    size_t GetBlockCount() const { return m_Blocks.size(); }
    // The filled part of every block.
    size_t GetUsedSize() const
    {
        size_t used = 0;
        for (const Block& block : m_Blocks)
            used += block.used;
        return used;
    }

protected:
    struct Block
    {
        uint8_t* memory;
        size_t size;
        size_t used;
    };
    size_t m_BlockSize;
    MemLabelId m_Label;
    std::vector<Block> m_Blocks;
};

class ForwardLinearAllocator : public LinearAllocatorBase
{
public:
    ForwardLinearAllocator(size_t blockSize, MemLabelId label) : LinearAllocatorBase(blockSize, label) {}

    // Null only when the block cannot be had; align is a power of two up to 16.
    void* allocate(size_t size, size_t align = 16)
    {
        if (m_Blocks.empty() || Aligned(m_Blocks.back().used, align) + size > m_Blocks.back().size)
            add_block(size + align);
        Block& block = m_Blocks.back();
        if (block.memory == nullptr)
            return nullptr;
        block.used = Aligned(block.used, align);
        void* result = block.memory + block.used;
        block.used += size;
        return result;
    }
    void deallocate(void*) {} // freed with the blocks

private:
    static size_t Aligned(size_t offset, size_t align) { return (offset + align - 1) & ~(align - 1); }
};
