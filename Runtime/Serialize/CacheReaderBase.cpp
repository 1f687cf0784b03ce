/*
 * Supplies the defaults for optional source and sink operations, and a block-by-block copy for
 * sources whose blocks already hold the data. The copy keeps one block locked at a time and
 * unlocks it before taking the next or returning. Asking for a memory address by default logs an
 * error and returns null.
 */
#include "Runtime/Serialize/CacheReaderBase.h"

#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

CacheReaderBase::~CacheReaderBase() = default;

void* CacheReaderBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

CacheWriterBase::~CacheWriterBase() = default;

bool CacheWriterBase::WriteHeaderAndCloseFile(void*, size_t, size_t)
{
    return false;
}

void* CacheWriterBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}

void ReadFileCache(CacheReaderBase& source, void* data, size_t position, size_t size)
{
    std::uint8_t* out = static_cast<std::uint8_t*>(data);
    const size_t cacheSize = source.GetCacheSize();
    // With a cache size of 256, 10 bytes at position 250 take 6 from block 0 and 4 from block 1. A
    // pass that copies nothing ends the loop, so a short block cannot stall it.
    while (size > 0)
    {
        const int block = static_cast<int>(position / cacheSize);
        const size_t offset = position % cacheSize;
        std::uint8_t* start = nullptr;
        std::uint8_t* end = nullptr;
        source.LockCacheBlock(block, &start, &end);
        const size_t valid = end > start ? static_cast<size_t>(end - start) : 0;
        const size_t available = valid > offset ? valid - offset : 0;
        const size_t count = std::min(size, std::min(available, cacheSize - offset));
        if (count > 0)
            std::memcpy(out, start + offset, count);
        source.UnlockCacheBlock(block);
        if (count == 0)
        {
            std::memset(out, 0, size);
            return;
        }
        out += count;
        position += count;
        size -= count;
    }
}
