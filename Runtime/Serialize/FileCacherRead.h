#pragma once
// The block cache of one serialized file: blocks are read from disk on first
// lock and evicted least-recently-used among the unlocked ones once the table
// holds its maximum. Used under the persistent manager's lock; no lock of its
// own.

#include "Runtime/File/File.h"
#include "Runtime/Serialize/CacheReaderBase.h"

#include <map>

// Block size the object-file reader uses.
constexpr int kFileCacheBlockSize = 7 * 1024;

class FileCacherRead : public CacheReaderBase
{
public:
    FileCacherRead(const std::string& path, int cacheSize, int cacheBlocks);
    ~FileCacherRead() override;
    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    void DirectRead(void* data, size_t position, size_t size) override;
    void LockCacheBlock(int block, std::uint8_t** start, std::uint8_t** end) override;
    void UnlockCacheBlock(int block) override;
    int GetCacheSize() const override { return m_CacheSize; }
    std::string GetPathName() const override { return m_Path; }
    size_t GetFileLength() const override { return m_FileSize; }

    bool IsOpen() const { return m_File.IsOpen(); }
    size_t GetCachedBlockCount() const { return m_CacheBlocks.size(); }

private:
    struct CacheBlock
    {
        std::uint8_t* data = nullptr;
        int block = 0;
        int lockCount = 0;
        unsigned long long lastUsed = 0;
    };
    // Frees the least recently used unlocked block; none when all are locked.
    void FreeLeastRecentlyUsed();
    void ReadAt(void* data, size_t position, size_t size);

    std::map<int, CacheBlock> m_CacheBlocks;
    size_t m_MaxCacheBlocks;
    size_t m_FileSize = 0;
    int m_CacheSize;
    unsigned long long m_UseCounter = 0;
    std::string m_Path;
    File m_File;
};
