/*
 * Fills sink blocks one after another, starting at block 0, and passes the total length on at the
 * end. InitWrite must come first and CompleteWriting last, as they lock the first block and
 * release the last. If the sink gives an empty next block, the rest of the data is dropped and
 * CompleteWriting returns false.
 */
#include "Runtime/Serialize/CachedWriter.h"

#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

void CachedWriter::InitWrite(CacheWriterBase& sink)
{
    m_Sink = &sink;
    m_CacheSize = static_cast<size_t>(sink.GetCacheSize());
    m_Failed = false;
    m_Block = 0;
    m_Sink->LockCacheBlock(0, &m_BlockStart, &m_BlockEnd);
    m_Cursor = m_BlockStart;
}

void CachedWriter::LockBlock(int block)
{
    m_Sink->UnlockCacheBlock(m_Block);
    m_Block = block;
    m_Sink->LockCacheBlock(block, &m_BlockStart, &m_BlockEnd);
    m_Cursor = m_BlockStart;
}

void CachedWriter::UpdateWriteCache(const void* data, size_t size)
{
    const std::uint8_t* in = static_cast<const std::uint8_t*>(data);
    while (size > 0 && !m_Failed)
    {
        const size_t space = static_cast<size_t>(m_BlockEnd - m_Cursor);
        const size_t chunk = std::min(space, size);
        std::memcpy(m_Cursor, in, chunk);
        m_Cursor += chunk;
        in += chunk;
        size -= chunk;
        // Switching as soon as a block is full keeps the cursor before m_BlockEnd, even when
        // nothing is left to write.
        if (m_Cursor == m_BlockEnd)
        {
            LockBlock(m_Block + 1);
            if (m_BlockEnd <= m_BlockStart)
            {
                // A sink that cannot grow: drop the rest rather than spin.
                ErrorString("Error while writing serialized data.");
                m_Failed = true;
            }
        }
    }
}

void CachedWriter::Align4Write()
{
    const std::uint8_t zero = 0;
    // At offset 5 this writes three zero bytes; at a multiple of 4 it writes none.
    while ((m_Cursor - m_BlockStart) % 4 != 0)
        Write(zero);
}

bool CachedWriter::CompleteWriting()
{
    const size_t size = GetPosition();
    m_Sink->UnlockCacheBlock(m_Block);
    // The sink's CompleteWriting stands first so that it runs even after a failed write.
    return m_Sink->CompleteWriting(size) && !m_Failed;
}
