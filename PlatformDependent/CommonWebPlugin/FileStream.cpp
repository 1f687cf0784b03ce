/*
 * Reads a container's directory, keeps the list of its files and stores decoded data in fixed-size
 * memory blocks. ParseDirectory checks each entry and passes it to the subclass's AddFile, which
 * decides whether to record it; memory sinks do so through AddCompleteMemoryFile.
 * FileStreamBlocks::Write fills a table that is allocated once and never moved, so recorded files
 * can point into it while more data comes in. The mutex guards the file list, not the blocks;
 * readers of the blocks depend on the processed count instead.
 */
#include "PlatformDependent/CommonWebPlugin/FileStream.h"

#include "PlatformDependent/CommonWebPlugin/TovixWebStreamHeader.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Verification.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstring>

const char kDirectoryErrorText[] = "Invalid Tovix Web File (Can't read Directory).";
const char kDecompressionFailureText[] = "Invalid Tovix Web File (Decompression Failure).";

// Returns an empty string for a name to be refused: one that is absolute, climbs out or ends in a
// slash. The strict form serves the test only; an accepted name is flattened again with the
// relative rule.
std::string ContainerFileNameOrEmpty(const std::string& name)
{
    if (name.empty() || name.front() == '/')
        return std::string();
    // Flattened without the relative rule, a name that climbs keeps its "..".
    const std::string strict = FlattenRelativePathAndRemoveMountpoint(name, false);
    if (strict.empty() || strict.front() == '/' || strict.back() == '/' || strict == ".." ||
        BeginsWith(strict.c_str(), "../"))
        return std::string();
    return FlattenRelativePathAndRemoveMountpoint(name, true);
}

FileStream::FileStream() : m_HasError(false), m_ExpectedCRC(0)
{
}

FileStream::~FileStream()
{
}

bool FileStream::ParseDirectoryHeaders(const std::uint8_t* bytes, size_t count)
{
    if (ParseDirectory(bytes, count))
        return true;
    SetError(kDirectoryErrorText);
    return false;
}

// Rebuilds the list from scratch, so it can be called again as more bytes arrive. False means a
// malformed or still incomplete directory, and the list is then empty. AddFile runs with the mutex
// held.
bool FileStream::ParseDirectory(const std::uint8_t* bytes, size_t count)
{
    Mutex::AutoLock lock(m_Mutex);
    m_Files.clear();
    if (bytes == nullptr || count < 4)
        return false;
    const std::uint8_t* cursor = bytes;
    const std::uint8_t* const end = bytes + count;
    const std::uint32_t fileCount = ReadBigEndian32(cursor);
    cursor += 4;
    const std::uint64_t total = GetTotalSize();
    std::uint64_t previousEnd = 0;
    // A count beyond what the bytes hold fails at the first missing entry; a count of 0 gives an
    // empty list and success.
    for (std::uint32_t i = 0; i < fileCount; ++i)
    {
        const void* terminator = std::memchr(cursor, 0, size_t(end - cursor));
        const std::uint8_t* nameEnd = static_cast<const std::uint8_t*>(terminator);
        // An entry is the name, its zero byte and 8 bytes of offset and size. For the name ab that
        // is 11 bytes, which is why cursor moves on to nameEnd + 9.
        if (nameEnd == nullptr || size_t(end - nameEnd - 1) < 8)
        {
            m_Files.clear();
            return false;
        }
        const std::string raw(reinterpret_cast<const char*>(cursor), size_t(nameEnd - cursor));
        const std::uint32_t offset = ReadBigEndian32(nameEnd + 1);
        const std::uint32_t size = ReadBigEndian32(nameEnd + 5);
        cursor = nameEnd + 9;
        // 64-bit sums: an entry may not wrap, pass the data or overlap the
        // one before it; its name may not leave the folder it is written to.
        const std::uint64_t fileEnd = std::uint64_t(offset) + size;
        const std::string name = ContainerFileNameOrEmpty(raw);
        if (fileEnd > total || offset < previousEnd || name.empty())
        {
            m_Files.clear();
            return false;
        }
        previousEnd = fileEnd;
        AddFile(name, offset, std::uint32_t(fileEnd));
    }
    return true;
}

// An expected CRC of 0 turns the check off. Otherwise the sum runs over file contents in directory
// order; the directory itself, gaps between files and files without blocks add nothing.
void FileStream::CheckCRCIfNeeded()
{
    if (m_ExpectedCRC == 0)
        return;
    std::uint32_t crc = CRCBegin();
    {
        Mutex::AutoLock lock(m_Mutex);
        for (const Data& file : m_Files)
            if (file.blocks != nullptr && file.end > file.start)
                crc = FileStreamBlocks::FeedCRC(crc, file.blocks, file.start, file.end);
    }
    crc = CRCDone(crc);
    if (crc != m_ExpectedCRC)
        SetError(Format("CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle",
                         m_ExpectedCRC, crc));
}

std::vector<FileStream::Data> FileStream::GetFiles()
{
    // Returns a copy, so callers can walk it without the lock; the block pointers in it still
    // point into the sink's own table.
    Mutex::AutoLock lock(m_Mutex);
    return m_Files;
}

std::vector<std::string> FileStream::GetFileNames()
{
    Mutex::AutoLock lock(m_Mutex);
    std::vector<std::string> names;
    names.reserve(m_Files.size());
    for (const Data& file : m_Files)
        names.push_back(file.name);
    return names;
}

size_t FileStream::GetFileCount()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Files.size();
}

void AddCompleteMemoryFile(std::vector<FileStream::Data>& files, const std::string& name, std::uint32_t offset,
                           std::uint32_t end, std::uint32_t processed, std::uint8_t** table)
{
    // A file is listed only when its last byte is in: with 1,000 bytes processed, one ending at
    // 1,001 is left out until a later parse.
    if (processed < end || table == nullptr)
        return;
    FileStream::Data data;
    data.name = name;
    data.start = offset;
    data.end = end;
    data.blocks = table;
    files.push_back(data);
}

FileStreamBlocks::~FileStreamBlocks()
{
    std::uint8_t** table = m_Table.load();
    if (table == nullptr)
        return;
    for (std::uint32_t i = 0; i < m_Count; ++i)
        TOVIX_FREE(kMemFile, table[i]);
    TOVIX_FREE(kMemFile, table);
}

bool FileStreamBlocks::Write(std::uint32_t totalSize, std::uint32_t offset, const std::uint8_t* bytes, size_t count,
                             std::string& error)
{
    std::uint8_t** table = m_Table.load(std::memory_order_relaxed);
    if (table == nullptr)
    {
        // One entry more than there are whole blocks, for the partial one: 2.5 blocks of data need
        // 3 entries. In the zeroed table a null entry marks a block not yet allocated.
        const std::uint32_t blockCount = totalSize / FileStream::kMemoryBlockSize + 1;
        table = static_cast<std::uint8_t**>(calloc_internal(blockCount, sizeof(std::uint8_t*), 16, kMemFile, 1, __FILE__, __LINE__));
        if (table == nullptr)
        {
            error = Format("Could not allocate decompress buffer blocks array (size %d)", int(totalSize));
            printf_console("%s\n", error.c_str());
            return false;
        }
        m_Count = blockCount;
        m_Table.store(table, std::memory_order_release);
    }
    while (count > 0)
    {
        const std::uint32_t index = offset / FileStream::kMemoryBlockSize;
        const std::uint32_t within = offset % FileStream::kMemoryBlockSize;
        if (index >= m_Count)
        {
            error = kDecompressionFailureText;
            return false;
        }
        if (table[index] == nullptr)
        {
            table[index] = static_cast<std::uint8_t*>(TOVIX_MALLOC_NULL(kMemFile, FileStream::kMemoryBlockSize));
            if (table[index] == nullptr)
            {
                error = Format("Could not allocate small decompress buffer block (size %d)", int(FileStream::kMemoryBlockSize));
                printf_console("%s\n", error.c_str());
                return false;
            }
        }
        // Cuts the copy at block edges. With blocks of B bytes, writing B + 10 bytes at offset B -
        // 4 copies 4, B and 6.
        const size_t piece = std::min<size_t>(count, FileStream::kMemoryBlockSize - within);
        std::memcpy(table[index] + within, bytes, piece);
        bytes += piece;
        offset += std::uint32_t(piece);
        count -= piece;
    }
    return true;
}

std::uint32_t FileStreamBlocks::FeedCRC(std::uint32_t crc, std::uint8_t* const* table, std::uint32_t start,
                                        std::uint32_t end)
{
    // Cuts at block edges as Write does. The blocks in the range must be allocated, which holds
    // for files listed by AddCompleteMemoryFile. An empty range returns crc unchanged.
    while (start < end)
    {
        const std::uint32_t within = start % FileStream::kMemoryBlockSize;
        const std::uint32_t piece = std::min<std::uint32_t>(end - start, FileStream::kMemoryBlockSize - within);
        crc = CRCFeed(crc, table[start / FileStream::kMemoryBlockSize] + within, piece);
        start += piece;
    }
    return crc;
}
