#pragma once
// Block sources and sinks over memory: one byte vector (in-memory copies of
// objects) or a list of equal-sized blocks (files already in memory).

#include "Runtime/Serialize/CacheReaderBase.h"

#include <vector>

// Reads a byte vector in 256-byte blocks; the vector must outlive the reader.
class MemoryCacheReader : public CacheReaderBase
{
public:
    static constexpr int kCacheSize = 256;
    explicit MemoryCacheReader(const std::vector<std::uint8_t>& data) : m_Data(data) {}
    ~MemoryCacheReader() override;

    void DirectRead(void* data, size_t position, size_t size) override;
    void LockCacheBlock(int block, std::uint8_t** start, std::uint8_t** end) override;
    void UnlockCacheBlock(int block) override;
    int GetCacheSize() const override { return kCacheSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return m_Data.size(); }
    void* GetAddressOfMemory() override { return const_cast<std::uint8_t*>(m_Data.data()); }
    int GetLockCount() const { return m_LockCount; }

private:
    const std::vector<std::uint8_t>& m_Data;
    int m_LockCount = 0;
};

// Appends to a byte vector; CompleteWriting trims it to the written length.
class MemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr int kCacheSize = 4096;
    explicit MemoryCacheWriter(std::vector<std::uint8_t>& data) : m_Data(data) {}
    ~MemoryCacheWriter() override;

    bool CompleteWriting(size_t size) override;
    void LockCacheBlock(int block, std::uint8_t** start, std::uint8_t** end) override;
    void UnlockCacheBlock(int block) override {}
    int GetCacheSize() const override { return kCacheSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return m_Data.size(); }
    void* GetAddressOfMemory() override { return m_Data.data(); }

private:
    std::vector<std::uint8_t>& m_Data;
};

// Serves data held as equal-sized blocks; the blocks must outlive the reader.
class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    MemoryCacherReadBlocks(std::uint8_t** blocks, size_t length, int blockSize);
    ~MemoryCacherReadBlocks() override;

    void DirectRead(void* data, size_t position, size_t size) override { ReadFileCache(*this, data, position, size); }
    void LockCacheBlock(int block, std::uint8_t** start, std::uint8_t** end) override;
    void UnlockCacheBlock(int block) override {}
    int GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return "none"; }
    size_t GetFileLength() const override { return m_Length; }
    void* GetAddressOfMemory() override { return m_Blocks != nullptr ? m_Blocks[0] : nullptr; }

private:
    std::uint8_t** m_Blocks;
    size_t m_Length;
    int m_BlockSize;
};
