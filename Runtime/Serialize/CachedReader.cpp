/*
 * Walks a byte range of a block source with a cursor, keeping at most one block locked. InitRead
 * binds source and range, reads and skips move the cursor, and End reports where it stopped and
 * gives the block back. Reads that leave the locked block are range-checked, then split into a
 * head, whole blocks and a tail. The position is derived from cursor, block start and block
 * number, so these three have to change together.
 */
#include "Runtime/Serialize/CachedReader.h"

#include "Runtime/File/ApplicationFolders.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PlayerSettingsQueries.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Blocks that hold no data still get a real address so that cursor
// arithmetic never starts from null.
std::uint8_t gEmptyBlock[8];

// The character after the folder has to be a slash, so '/game/Data2/a' does not count as inside
// '/game/Data'. The folder is expected without a trailing slash.
bool IsInsideFolder(const std::string& path, const std::string& folder)
{
    return !folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

// A file the game shipped with comes back only with the game; removing it
// would leave the game unstartable. The player's own files (its download
// cache) it can fetch again.
bool IsGameDataFile(const std::string& path)
{
    return IsInsideFolder(path, PlayerDataFolder()) || IsInsideFolder(path, GetApplicationPath());
}

void LogPositionOutOfBounds(const std::string& path, size_t a, const char* relation, size_t b)
{
    char buffer[1024];
    if (IsGameDataFile(path))
        std::snprintf(buffer, sizeof(buffer),
                      "The game's data file '%s' is damaged ([Position out of bounds! %zu %s %zu]): reinstall the game",
                      path.c_str(), a, relation, b);
    else
        std::snprintf(buffer, sizeof(buffer),
                      "The file '%s' is corrupted! Remove it and launch tovix again!\n[Position out of bounds! %zu %s %zu]",
                      path.c_str(), a, relation, b);
    DebugStringToFile(buffer, 0, __FILE__, __LINE__, kLogModeError | kLogModeFatal);
}
} // namespace

CachedReader::~CachedReader()
{
    UnlockBlock();
}

void CachedReader::InitRead(CacheReaderBase& source, size_t start, size_t size)
{
    // The old block goes back before m_Source changes, or it would be unlocked on the wrong
    // source. This also resets m_Block, so LockBlock below cannot return early with a block
    // clipped to the previous range.
    UnlockBlock();
    m_Source = &source;
    m_CacheSize = static_cast<size_t>(source.GetCacheSize());
    m_MinimumPosition = start;
    m_MaximumPosition = start + size;
    m_OutOfBounds = false;
    m_ActiveResourceImage = nullptr;
    LockBlock(static_cast<int>(start / m_CacheSize));
    m_Cursor = m_BlockStart + start % m_CacheSize;
    CheckReadRange(start, 0);
}

void CachedReader::LockBlock(int block)
{
    if (block == m_Block)
        return;
    UnlockBlock();
    std::uint8_t* start = nullptr;
    std::uint8_t* end = nullptr;
    m_Source->LockCacheBlock(block, &start, &end);
    if (start == nullptr || end < start)
        start = end = gEmptyBlock;
    m_Block = block;
    m_BlockStart = start;
    // Clip to the range so that reads past the object always take the
    // checked slow path.
    const size_t base = static_cast<size_t>(block) * m_CacheSize;
    // With a cache size of 256 and a range ending at 600, block 2 starts at 512 and keeps at most
    // 88 bytes. A block wholly past the range keeps none.
    const size_t validEnd = m_MaximumPosition > base ? m_MaximumPosition - base : 0;
    m_BlockEnd = start + std::min(static_cast<size_t>(end - start), validEnd);
}

void CachedReader::UnlockBlock()
{
    if (m_Block != -1 && m_Source != nullptr)
        m_Source->UnlockCacheBlock(m_Block);
    m_Block = -1;
}

bool CachedReader::CheckReadRange(size_t position, size_t size)
{
    if (m_OutOfBounds)
        return false;
    // A sum that wraps around is caught by end < position. A zero-size check exactly at the end of
    // the range passes.
    const size_t end = position + size;
    // The path is copied only for the message: this runs for every object.
    // One message for the reader, the first bound passed.
    if (end > m_Source->GetFileLength() || end < position)
        LogPositionOutOfBounds(m_Source->GetPathName(), end, ">", m_Source->GetFileLength());
    else if (end > m_MaximumPosition)
        LogPositionOutOfBounds(m_Source->GetPathName(), end, ">", m_MaximumPosition);
    else if (position < m_MinimumPosition)
        LogPositionOutOfBounds(m_Source->GetPathName(), end, "<", m_MinimumPosition);
    else
        return true;
    m_OutOfBounds = true;
    return false;
}

size_t CachedReader::GetBytesLeft() const
{
    if (m_Source == nullptr)
        return 0;
    // A range may claim more than the file holds: with a range end of 500, a file length of 400
    // and the cursor at 350, 50 bytes are left.
    const size_t limit = std::min(m_MaximumPosition, m_Source->GetFileLength());
    const size_t position = GetPosition();
    return position < limit ? limit - position : 0;
}

void CachedReader::SetPosition(size_t position)
{
    const size_t base = static_cast<size_t>(m_Block) * m_CacheSize;
    // The position just past the block is accepted without switching, so the next block is not
    // locked until a read needs it. The range is not checked here; a cursor at or beyond
    // m_BlockEnd sends the next non-empty read to the slow path.
    if (m_Block != -1 && position >= base && position <= base + m_CacheSize)
    {
        m_Cursor = m_BlockStart + (position - base);
        return;
    }
    LockBlock(static_cast<int>(position / m_CacheSize));
    m_Cursor = m_BlockStart + position % m_CacheSize;
}

// Copies what the locked block holds of [position, position + size) and
// zero-fills the part it does not hold.
void CachedReader::CopyFromLockedBlock(std::uint8_t*& out, size_t position, size_t size)
{
    const size_t offset = position - static_cast<size_t>(m_Block) * m_CacheSize;
    const size_t valid = static_cast<size_t>(m_BlockEnd - m_BlockStart);
    const size_t available = valid > offset ? std::min(valid - offset, size) : 0;
    if (available > 0)
        std::memcpy(out, m_BlockStart + offset, available);
    if (available < size)
        std::memset(out + available, 0, size - available);
    out += size;
}

// The size must not exceed the cache size, since at most two blocks are visited: with 256-byte
// blocks, 100 bytes at 200 take 56 from block 0 and 44 from block 1.
void CachedReader::UpdateReadCache(void* data, size_t size)
{
    const size_t position = GetPosition();
    if (!CheckReadRange(position, size))
    {
        std::memset(data, 0, size);
        return;
    }
    std::uint8_t* out = static_cast<std::uint8_t*>(data);
    LockBlock(static_cast<int>(position / m_CacheSize));
    const size_t inBlock = std::min(size, m_CacheSize - position % m_CacheSize);
    CopyFromLockedBlock(out, position, inBlock);
    if (inBlock < size)
    {
        CheckReadRange(position + size, 0);
        LockBlock(static_cast<int>((position + inBlock) / m_CacheSize));
        CopyFromLockedBlock(out, position + inBlock, size - inBlock);
    }
    // LockBlock does not move the cursor, which may still point into the released block, so it is
    // set again from the saved position.
    SetPosition(position + size);
}

// The whole read is checked before any byte is copied, so one that crosses the bound gives only
// zeros and leaves the cursor in place. For 700 bytes at 200 with 256-byte blocks, the head is 56
// bytes, two whole blocks (512 bytes) go direct, and the tail is 132.
void CachedReader::ReadSlow(void* data, size_t size)
{
    size_t position = GetPosition();
    if (!CheckReadRange(position, size))
    {
        std::memset(data, 0, size);
        return;
    }
    std::uint8_t* out = static_cast<std::uint8_t*>(data);
    size_t remaining = size;
    if (position % m_CacheSize != 0)
    {
        const size_t head = std::min(remaining, m_CacheSize - position % m_CacheSize);
        UpdateReadCache(out, head);
        out += head;
        position += head;
        remaining -= head;
    }
    // Whole blocks go straight from the source, past the cache.
    const size_t directEnd = std::min(m_Source->GetFileLength(), position + remaining);
    const size_t wholeBlocks = directEnd > position ? (directEnd - position) / m_CacheSize : 0;
    if (wholeBlocks > 0)
    {
        const size_t bytes = wholeBlocks * m_CacheSize;
        m_Source->DirectRead(out, position, bytes);
        out += bytes;
        position += bytes;
        remaining -= bytes;
        SetPosition(position);
    }
    while (remaining > 0)
    {
        const size_t chunk = std::min(remaining, m_CacheSize);
        UpdateReadCache(out, chunk);
        out += chunk;
        remaining -= chunk;
    }
}

void CachedReader::Skip(size_t size)
{
    const size_t position = GetPosition() + size;
    if (m_BlockEnd - m_Cursor >= static_cast<std::ptrdiff_t>(size))
    {
        m_Cursor += size;
        return;
    }
    // The cursor moves even when this check fails; the flag it sets turns later slow reads into
    // zeros.
    CheckReadRange(position, 0);
    SetPosition(position);
}

void CachedReader::Align4Read()
{
    // Rounds the offset up within the block, 5 to 8 for example, and leaves 8 alone. This equals
    // alignment in the file only if the cache size is a multiple of 4.
    const size_t offset = static_cast<size_t>(m_Cursor - m_BlockStart);
    m_Cursor = m_BlockStart + ((offset + 3) & ~size_t(3));
}

size_t CachedReader::End()
{
    // Taken before the unlock, because GetPosition depends on m_Block and the block start.
    const size_t position = GetPosition();
    CheckReadRange(position, 0);
    UnlockBlock();
    m_Cursor = m_BlockStart = m_BlockEnd = gEmptyBlock;
    m_Block = -1;
    return position;
}

void CachedReader::SetActiveResourceImage(int index)
{
    // An index outside the group, such as -1, leaves no image active.
    m_ActiveResourceImage = index >= 0 && index < kResourceImageCount ? m_ResourceImageGroup.resourceImages[index] : nullptr;
}

const std::uint8_t* CachedReader::FetchResourceImageData(size_t offset, size_t size)
{
    if (m_ActiveResourceImage == nullptr)
    {
        std::string message = "Resource image for '" + m_Source->GetPathName() + "' couldn't be loaded!";
        ErrorString(message.c_str());
        return nullptr;
    }
    return m_ActiveResourceImage->Fetch(offset, size);
}

void CachedReader::GetStreamingInfo(std::uint32_t offset, std::uint32_t size, StreamingInfo& info) const
{
    info.offset = offset;
    info.size = size;
    // Offset and size are passed on unchecked; without an active image the path is empty.
    info.path = m_ActiveResourceImage != nullptr ? m_ActiveResourceImage->GetPath() : std::string();
}
