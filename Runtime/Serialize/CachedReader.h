#pragma once
// Reads object data through the blocks of a CacheReaderBase. A read that lies
// inside the locked block is a comparison and a copy; anything else takes the
// slow path, which checks the object's byte range and the source's length.
// The first failed check logs the corrupted-file message once; from then on
// every slow-path read delivers zeros, so a corrupt object loads with zeros.
//
// Every locked block's end is clipped to the end of the range, so no read of
// this reader ever returns bytes past the object it was bound to.
//
// One reader belongs to one thread and one object at a time.

#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/ResourceImage.h"

#include <cstring>

class CachedReader
{
public:
    CachedReader() = default;
    ~CachedReader();
    CachedReader(const CachedReader&) = delete;
    CachedReader& operator=(const CachedReader&) = delete;

    // Binds the source and the range [start, start + size) and places the
    // cursor at start.
    void InitRead(CacheReaderBase& source, size_t start, size_t size);
    void InitResourceImages(const ResourceImageGroup& group) { m_ResourceImageGroup = group; }

    template<class T> void Read(T& data) { Read(&data, sizeof(T)); }
    void Read(void* data, size_t size)
    {
        // An empty array may hand a null pointer with no bytes.
        if (size == 0)
            return;
        if (m_BlockEnd - m_Cursor >= static_cast<std::ptrdiff_t>(size))
        {
            std::memcpy(data, m_Cursor, size);
            m_Cursor += size;
        }
        else
            ReadSlow(data, size);
    }
    // Reads `size` bytes at an absolute position (the tolerant reader jumps).
    void Read(void* data, size_t position, size_t size)
    {
        SetPosition(position);
        Read(data, size);
    }

    // Reads at most one block's worth that does not lie in the locked block.
    void UpdateReadCache(void* data, size_t size);
    void Skip(size_t size);
    void Align4Read();
    // Checks and returns the end position and releases the block.
    size_t End();

    size_t GetPosition() const { return static_cast<size_t>(m_Cursor - m_BlockStart) + static_cast<size_t>(m_Block) * m_CacheSize; }
    void SetPosition(size_t position);
    // Bytes between the cursor and the end of the range (0 when past it).
    size_t GetBytesLeft() const;
    size_t GetMinimumPosition() const { return m_MinimumPosition; }
    size_t GetMaximumPosition() const { return m_MaximumPosition; }

    // The bounds check of the slow path: logs the corrupted-file message and
    // sets the out-of-bounds flag on failure; always false once set.
    bool CheckReadRange(size_t position, size_t size);
    bool IsOutOfBounds() const { return m_OutOfBounds; }

    CacheReaderBase* GetCacheReader() const { return m_Source; }

    // Resource images (the streamed reader's array redirection).
    void SetActiveResourceImage(int index);
    ResourceImage* GetActiveResourceImage() const { return m_ActiveResourceImage; }
    void ClearActiveResourceImage() { m_ActiveResourceImage = nullptr; }
    // The active image's bytes [offset, offset + size), or null (logged) when
    // there is no image or the range lies outside it.
    const std::uint8_t* FetchResourceImageData(size_t offset, size_t size);
    void GetStreamingInfo(std::uint32_t offset, std::uint32_t size, StreamingInfo& info) const;

private:
    void ReadSlow(void* data, size_t size);
    void LockBlock(int block);
    void UnlockBlock();
    void CopyFromLockedBlock(std::uint8_t*& out, size_t position, size_t size);

    std::uint8_t* m_Cursor = nullptr;
    std::uint8_t* m_BlockStart = nullptr;
    std::uint8_t* m_BlockEnd = nullptr;
    CacheReaderBase* m_Source = nullptr;
    int m_Block = -1;
    size_t m_CacheSize = 0;
    size_t m_MinimumPosition = 0;
    size_t m_MaximumPosition = 0;
    bool m_OutOfBounds = false;
    ResourceImage* m_ActiveResourceImage = nullptr;
    ResourceImageGroup m_ResourceImageGroup;
};
