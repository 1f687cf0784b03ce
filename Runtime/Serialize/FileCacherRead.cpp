/*
 * Serves a file as fixed-size blocks from a small cache with lock counts. Locking a block finds or
 * loads it and renews its use stamp, and eviction picks the unlocked block with the oldest stamp.
 * The file length is taken once at construction and decides how many bytes of a block are valid.
 * DirectRead bypasses the cache, but both paths end in ReadAt, which writes zeros for whatever the
 * file does not deliver.
 */
#include "Runtime/Serialize/FileCacherRead.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{
constexpr int kBlockAlignment = 16;
} // namespace

FileCacherRead::FileCacherRead(const std::string& path, int cacheSize, int cacheBlocks)
    : m_MaxCacheBlocks(static_cast<size_t>(std::max(cacheBlocks, 1))), m_CacheSize(cacheSize), m_Path(PathToAbsolutePath(path))
{
    const int length = ::GetFileLength(m_Path);
    m_FileSize = length > 0 ? static_cast<size_t>(length) : 0;
    if (!m_File.Open(m_Path, File::kReadPermission, File::kSilentReturnOnOpenFail))
    {
        std::string message = "Could not open file " + m_Path + " for read";
        ErrorString(message.c_str());
        return;
    }
    m_File.Lock(File::kSharedLock, false); // advisory; the result does not matter
}

FileCacherRead::~FileCacherRead()
{
    // Buffers are freed whatever their lock count, so readers have to release their blocks before
    // this runs.
    for (auto& entry : m_CacheBlocks)
        TOVIX_FREE(kMemFile, entry.second.data);
    m_CacheBlocks.clear();
    if (m_File.IsOpen())
    {
        m_File.Lock(File::kUnlock, false);
        m_File.Close();
    }
}

void FileCacherRead::ReadAt(void* data, size_t position, size_t size)
{
    // Stays 0 when the file is not open or the request is too large, and a negative read result is
    // clamped to 0, so the fill below covers everything that was not read.
    int got = 0;
    // The file layer counts in int: files beyond 2 GB are not served.
    if (m_File.IsOpen() && position <= INT_MAX && size <= static_cast<size_t>(INT_MAX))
        got = std::max(m_File.Read(static_cast<int>(position), data, static_cast<int>(size)), 0);
    // A file that shrank under us yields zeros, never stale memory.
    if (static_cast<size_t>(got) < size)
        std::memset(static_cast<std::uint8_t*>(data) + got, 0, size - static_cast<size_t>(got));
}

void FileCacherRead::DirectRead(void* data, size_t position, size_t size)
{
    // Testing position first keeps the unsigned subtraction from wrapping. The read still goes on
    // after the message.
    if (position > m_FileSize || m_FileSize - position < size)
        DebugStringToFile("m_FileSize - position < size", 0, __FILE__, __LINE__, 0x8011);
    ReadAt(data, position, size);
}

void FileCacherRead::FreeLeastRecentlyUsed()
{
    auto victim = m_CacheBlocks.end();
    for (auto it = m_CacheBlocks.begin(); it != m_CacheBlocks.end(); ++it)
    {
        // A locked block is passed over, since its holder still has pointers into the buffer. With
        // all blocks locked nothing is freed and the cache grows past its limit.
        if (it->second.lockCount == 0 && (victim == m_CacheBlocks.end() || it->second.lastUsed < victim->second.lastUsed))
            victim = it;
    }
    if (victim == m_CacheBlocks.end())
        return;
    TOVIX_FREE(kMemFile, victim->second.data);
    m_CacheBlocks.erase(victim);
}

void FileCacherRead::LockCacheBlock(int block, std::uint8_t** start, std::uint8_t** end)
{
    const size_t begin = static_cast<size_t>(block) * m_CacheSize;
    const size_t valid = begin < m_FileSize ? std::min(m_FileSize - begin, static_cast<size_t>(m_CacheSize)) : 0;
    auto found = m_CacheBlocks.find(block);
    if (found == m_CacheBlocks.end())
    {
        if (m_CacheBlocks.size() >= m_MaxCacheBlocks)
            FreeLeastRecentlyUsed();
        CacheBlock cacheBlock;
        cacheBlock.data = static_cast<std::uint8_t*>(TOVIX_MALLOC_ALIGNED(kMemFile, m_CacheSize, kBlockAlignment));
        cacheBlock.block = block;
        if (valid > 0)
            ReadAt(cacheBlock.data, begin, valid);
        found = m_CacheBlocks.emplace(block, cacheBlock).first;
    }
    found->second.lastUsed = ++m_UseCounter;
    ++found->second.lockCount;
    *start = found->second.data;
    *end = found->second.data + valid;
}

void FileCacherRead::UnlockCacheBlock(int block)
{
    auto found = m_CacheBlocks.find(block);
    if (found == m_CacheBlocks.end())
        return;
    // Shrinks a cache that outgrew its limit: with a limit of 2 and blocks 0, 1 and 2 locked,
    // unlocking 0 frees it, as it is the only unlocked block.
    if (--found->second.lockCount == 0 && m_CacheBlocks.size() > m_MaxCacheBlocks)
        FreeLeastRecentlyUsed();
}
