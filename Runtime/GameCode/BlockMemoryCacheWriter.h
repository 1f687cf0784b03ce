#pragma once
// A cache writer that keeps the written bytes in 256-byte blocks of memory,
// reused from one write to the next: cloning streams one object after another
// through the same writer. Blocks are 16-byte aligned and charged to the
// writer's label.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/CacheReaderBase.h"

#include <algorithm>
#include <vector>

class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr int kBlockSize = 256;

    explicit BlockMemoryCacheWriter(MemLabelId label);
    ~BlockMemoryCacheWriter() override;

    // Keeps the blocks the length needs (length / 256 + 1) and frees the rest.
    bool CompleteWriting(size_t size) override;
    // Grows the block array as needed. When memory runs out the range comes
    // back empty, which the cached writer reports as a failed write.
    void LockCacheBlock(int block, std::uint8_t** start, std::uint8_t** end) override;
    void UnlockCacheBlock(int block) override;
    int GetCacheSize() const override { return kBlockSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return m_FileLength; }

    // The blocks holding the last completed write, for a block reader.
    std::uint8_t** GetBlocks() { return m_Blocks.data(); }
    int GetLockedBlockCount() const { return m_LockCount; }

private:
    void FreeBlocksFrom(size_t first);

    MemLabelId m_Label;
    std::vector<std::uint8_t*> m_Blocks;
    size_t m_FileLength = 0;
    int m_LockCount = 0;
};
