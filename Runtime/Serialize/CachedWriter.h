#pragma once
// Writes object data into the blocks of a CacheWriterBase. A write that ends
// strictly before the end of the current block is a copy; anything else
// (also a write ending exactly at the block end) moves on through the slow
// path. One writer belongs to one thread.

#include "Runtime/Serialize/CacheReaderBase.h"

#include <cstring>

class CachedWriter
{
public:
    CachedWriter() = default;
    // Copyable so that a writer can continue another's stream; only one of
    // the copies may go on writing.

    void InitWrite(CacheWriterBase& sink);

    template<class T> void Write(const T& data) { Write(&data, sizeof(T)); }
    void Write(const void* data, size_t size)
    {
        // An empty array may hand a null pointer with no bytes.
        if (size == 0)
            return;
        if (m_BlockEnd - m_Cursor > static_cast<std::ptrdiff_t>(size))
        {
            std::memcpy(m_Cursor, data, size);
            m_Cursor += size;
        }
        else
            UpdateWriteCache(data, size);
    }
    void UpdateWriteCache(const void* data, size_t size);
    void Align4Write();
    size_t GetPosition() const { return static_cast<size_t>(m_Cursor - m_BlockStart) + static_cast<size_t>(m_Block) * m_CacheSize; }
    // Releases the block and hands the final length to the sink.
    bool CompleteWriting();
    CacheWriterBase* GetCacheWriter() const { return m_Sink; }

private:
    void LockBlock(int block);

    std::uint8_t* m_Cursor = nullptr;
    std::uint8_t* m_BlockStart = nullptr;
    std::uint8_t* m_BlockEnd = nullptr;
    int m_Block = 0;
    CacheWriterBase* m_Sink = nullptr;
    size_t m_CacheSize = 0;
    bool m_Failed = false;
};
