/*
 * Holds a written byte stream in a growable array of fixed-size blocks that are allocated when
 * first locked. Locking hands out a block's range, completing a write records the length and trims
 * surplus blocks, and the remaining blocks serve the next write.
 */
#include "Runtime/GameCode/BlockMemoryCacheWriter.h"

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemLabelId label) : m_Label(label)
{
    m_Blocks.reserve(256);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    FreeBlocksFrom(0);
}

void BlockMemoryCacheWriter::FreeBlocksFrom(size_t first)
{
    for (size_t i = first; i < m_Blocks.size(); ++i)
        TOVIX_FREE(m_Label, m_Blocks[i]);
    m_Blocks.resize(first < m_Blocks.size() ? first : m_Blocks.size());
}

bool BlockMemoryCacheWriter::CompleteWriting(size_t size)
{
    m_FileLength = size;
    // Size 600 frees from index 3 and size 256 from index 2; size 0 still spares block 0.
    FreeBlocksFrom(size / kBlockSize + 1);
    return true;
}

void BlockMemoryCacheWriter::LockCacheBlock(int block, std::uint8_t** start, std::uint8_t** end)
{
    *start = *end = nullptr;
    if (block < 0)
        return;
    const size_t index = static_cast<size_t>(block);
    if (index >= m_Blocks.size())
    {
        // Capacity at least doubles, so a long write seldom moves the pointer array.
        if (index >= m_Blocks.capacity())
            m_Blocks.reserve(std::max(m_Blocks.capacity() * 2, index + 1));
        // Blocks skipped over stay null until they are locked themselves.
        m_Blocks.resize(index + 1, nullptr);
    }
    if (m_Blocks[index] == nullptr)
        m_Blocks[index] = static_cast<std::uint8_t*>(TOVIX_MALLOC_ALIGNED_NULL(m_Label, kBlockSize, 16));
    if (m_Blocks[index] == nullptr)
        return;
    *start = m_Blocks[index];
    *end = m_Blocks[index] + kBlockSize;
    ++m_LockCount;
}

void BlockMemoryCacheWriter::UnlockCacheBlock(int block)
{
    if (block >= 0 && static_cast<size_t>(block) < m_Blocks.size() && m_Blocks[static_cast<size_t>(block)] != nullptr && m_LockCount > 0)
        --m_LockCount;
}
