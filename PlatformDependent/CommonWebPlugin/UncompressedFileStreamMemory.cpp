#include "PlatformDependent/CommonWebPlugin/UncompressedFileStreamMemory.h"

#include "PlatformDependent/CommonWebPlugin/CompressedFileStreamMemory.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

UncompressedFileStream::UncompressedFileStream() : m_Processed(0), m_TotalSize(0)
{
}

void UncompressedFileStream::AddFile(const std::string& name, std::uint32_t offset, std::uint32_t end)
{
    AddCompleteMemoryFile(m_Files, name, offset, end, GetProcessedBytes(), m_Blocks.GetTable());
}

bool UncompressedFileStream::LoadFiles(bool tolerateErrors)
{
    return LoadMemorySinkFiles(*this, m_Blocks, tolerateErrors);
}

bool UncompressedFileStream::CountIn(size_t count, std::uint32_t& offset)
{
    offset = m_Processed.load(std::memory_order_relaxed);
    const std::uint64_t after = std::uint64_t(offset) + count;
    if (after > m_TotalSize)
    {
        // The count still goes in, so the stream sees the length is wrong.
        m_Processed.store(std::uint32_t(std::min<std::uint64_t>(after, 0xFFFFFFFFu)), std::memory_order_release);
        ErrorString(Format("Processing more than expected, %d < %d", int(std::min<std::uint64_t>(after, 0x7FFFFFFF)),
                           int(m_TotalSize))
                        .c_str());
        return false;
    }
    return true;
}

void UncompressedFileStream::Feed(const std::uint8_t* bytes, size_t count)
{
    if (HasError() || count == 0)
        return;
    std::uint32_t offset = 0;
    if (!CountIn(count, offset))
        return;
    std::string error;
    if (!m_Blocks.Write(m_TotalSize, offset, bytes, count, error))
    {
        SetError(error);
        return;
    }
    m_Processed.store(offset + std::uint32_t(count), std::memory_order_release);
}

void UncompressedFileStream::Finish()
{
    if (HasError() || m_Blocks.GetTable() == nullptr)
        return;
    LoadFiles(false);
    if (!HasError())
        CheckCRCIfNeeded();
}
