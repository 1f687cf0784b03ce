#pragma once
// Block sources and sinks under the cached reader and writer. A source hands
// out fixed-size blocks of a file or buffer; the cached reader copies from the
// block it holds locked and switches blocks only at block boundaries.

#include <cstddef>
#include <cstdint>
#include <string>

class CacheReaderBase
{
public:
    virtual ~CacheReaderBase();
    // Copies bytes past the cache; the caller has checked the range.
    virtual void DirectRead(void* data, size_t position, size_t size) = 0;
    // The block's valid bytes are [*start, *end); a block past the end of the
    // data is empty. Every lock is paired with one unlock of the same block.
    virtual void LockCacheBlock(int block, std::uint8_t** start, std::uint8_t** end) = 0;
    virtual void UnlockCacheBlock(int block) = 0;
    virtual int GetCacheSize() const = 0;
    virtual std::string GetPathName() const = 0;
    virtual size_t GetFileLength() const = 0;
    virtual void* GetAddressOfMemory();
};

class CacheWriterBase
{
public:
    virtual ~CacheWriterBase();
    virtual bool CompleteWriting(size_t size) = 0;
    virtual bool WriteHeaderAndCloseFile(void* header, size_t headerSize, size_t dataSize);
    // Blocks are always a whole cache size long.
    virtual void LockCacheBlock(int block, std::uint8_t** start, std::uint8_t** end) = 0;
    virtual void UnlockCacheBlock(int block) = 0;
    virtual int GetCacheSize() const = 0;
    virtual std::string GetPathName() const = 0;
    virtual size_t GetFileLength() const = 0;
    virtual void* GetAddressOfMemory();
};

// DirectRead over LockCacheBlock/UnlockCacheBlock, for sources whose blocks
// already hold the data. Bytes the source cannot provide are zero-filled.
void ReadFileCache(CacheReaderBase& source, void* data, size_t position, size_t size);
