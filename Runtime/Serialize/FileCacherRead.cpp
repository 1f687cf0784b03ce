#include "Runtime/Serialize/FileCacherRead.h"

#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The file layer (File, PathToAbsolutePath) belongs to the core runtime; until
// it is in the tree this class talks to POSIX directly through the same steps:
// absolute path, length, open without the layer's own message, shared
// non-blocking advisory lock.

namespace
{
constexpr size_t kBlockAlignment = 16;

std::string MakeAbsolute(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof(buffer)) == nullptr)
        return path;
    return std::string(buffer) + "/" + path;
}
} // namespace

FileCacherRead::FileCacherRead(const std::string& path, int cacheSize, int cacheBlocks)
    : m_MaxCacheBlocks(static_cast<size_t>(std::max(cacheBlocks, 1))), m_CacheSize(cacheSize), m_Path(MakeAbsolute(path))
{
    m_FileDescriptor = open(m_Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_FileDescriptor < 0)
    {
        std::string message = "Could not open file " + m_Path + " for read";
        ErrorString(message.c_str());
        return;
    }
    struct stat info;
    if (fstat(m_FileDescriptor, &info) == 0 && info.st_size > 0)
        m_FileSize = static_cast<size_t>(info.st_size);
    flock(m_FileDescriptor, LOCK_SH | LOCK_NB); // advisory; the result does not matter
}

FileCacherRead::~FileCacherRead()
{
    for (auto& entry : m_CacheBlocks)
        ::operator delete(entry.second.data, std::align_val_t(kBlockAlignment));
    m_CacheBlocks.clear();
    if (m_FileDescriptor >= 0)
    {
        flock(m_FileDescriptor, LOCK_UN);
        close(m_FileDescriptor);
    }
}

void FileCacherRead::ReadAt(void* data, size_t position, size_t size)
{
    std::uint8_t* out = static_cast<std::uint8_t*>(data);
    size_t done = 0;
    while (done < size && m_FileDescriptor >= 0)
    {
        const ssize_t got = pread(m_FileDescriptor, out + done, size - done, static_cast<off_t>(position + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    // A file that shrank under us yields zeros, never stale memory.
    if (done < size)
        std::memset(out + done, 0, size - done);
}

void FileCacherRead::DirectRead(void* data, size_t position, size_t size)
{
    if (position > m_FileSize || m_FileSize - position < size)
        DebugStringToFile("m_FileSize - position < size", 0, __FILE__, __LINE__, 0x8011);
    ReadAt(data, position, size);
}

void FileCacherRead::FreeLeastRecentlyUsed()
{
    auto victim = m_CacheBlocks.end();
    for (auto it = m_CacheBlocks.begin(); it != m_CacheBlocks.end(); ++it)
    {
        if (it->second.lockCount == 0 && (victim == m_CacheBlocks.end() || it->second.lastUsed < victim->second.lastUsed))
            victim = it;
    }
    if (victim == m_CacheBlocks.end())
        return;
    ::operator delete(victim->second.data, std::align_val_t(kBlockAlignment));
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
        cacheBlock.data = static_cast<std::uint8_t*>(::operator new(m_CacheSize, std::align_val_t(kBlockAlignment)));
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
    if (--found->second.lockCount == 0 && m_CacheBlocks.size() > m_MaxCacheBlocks)
        FreeLeastRecentlyUsed();
}
