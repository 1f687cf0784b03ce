/*
 * Maps block numbers to address ranges in memory without copying the bytes, so the pointers a lock
 * hands out last only as long as the storage behind them.
 */
#include "Runtime/Serialize/MemoryCacheReader.h"

#include <algorithm>
#include <cstring>

MemoryCacheReader::~MemoryCacheReader() = default;

void MemoryCacheReader::DirectRead(void* data, size_t position, size_t size)
{
    // Testing the position first keeps the subtraction from wrapping; with 300 bytes stored, a
    // read of 20 at 290 copies 10 and zeroes the other 10.
    const size_t available = position < m_Data.size() ? std::min(size, m_Data.size() - position) : 0;
    if (available > 0)
        std::memcpy(data, m_Data.data() + position, available);
    if (available < size)
        std::memset(static_cast<std::uint8_t*>(data) + available, 0, size - available);
}

void MemoryCacheReader::LockCacheBlock(int block, std::uint8_t** start, std::uint8_t** end)
{
    ++m_LockCount;
    std::uint8_t* base = const_cast<std::uint8_t*>(m_Data.data());
    // Both ends are clamped: for 300 bytes, block 1 spans 256 to 300 and block 2 is empty, with
    // start equal to end.
    const size_t begin = std::min(static_cast<size_t>(block) * kCacheSize, m_Data.size());
    const size_t finish = std::min(begin + kCacheSize, m_Data.size());
    *start = base + begin;
    *end = base + finish;
}

void MemoryCacheReader::UnlockCacheBlock(int)
{
    --m_LockCount;
}

MemoryCacheWriter::~MemoryCacheWriter() = default;

void MemoryCacheWriter::LockCacheBlock(int block, std::uint8_t** start, std::uint8_t** end)
{
    // Growing can move the vector's storage, so pointers from an earlier lock may not survive the
    // lock of a block past the current size.
    const size_t needed = (static_cast<size_t>(block) + 1) * kCacheSize;
    if (m_Data.size() < needed)
        m_Data.resize(needed);
    *start = m_Data.data() + static_cast<size_t>(block) * kCacheSize;
    *end = *start + kCacheSize;
}

bool MemoryCacheWriter::CompleteWriting(size_t size)
{
    m_Data.resize(size);
    return true;
}

MemoryCacherReadBlocks::MemoryCacherReadBlocks(std::uint8_t** blocks, size_t length, int blockSize)
    : m_Blocks(blocks), m_Length(length), m_BlockSize(blockSize)
{
}

MemoryCacherReadBlocks::~MemoryCacherReadBlocks() = default;

void MemoryCacherReadBlocks::LockCacheBlock(int block, std::uint8_t** start, std::uint8_t** end)
{
    const size_t begin = static_cast<size_t>(block) * m_BlockSize;
    // Tested before the block list is indexed, so a block past the end never reads an entry.
    if (begin >= m_Length)
    {
        *start = *end = nullptr;
        return;
    }
    *start = m_Blocks[block];
    *end = *start + std::min(m_Length - begin, static_cast<size_t>(m_BlockSize));
}
