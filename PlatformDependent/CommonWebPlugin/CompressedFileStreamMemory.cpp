/*
 * Keeps decoded data in memory blocks and lists the files that are already complete there.
 * LoadFiles parses the directory anew each time, so the list grows with the processed count;
 * Finish does this one last time, strictly, and then checks the CRC before the decoder is freed.
 */
#include "PlatformDependent/CommonWebPlugin/CompressedFileStreamMemory.h"

#include <algorithm>

bool LoadMemorySinkFiles(FileStream& sink, const FileStreamBlocks& data, bool tolerateErrors)
{
    // The count first: the blocks it counts are in place before it grows.
    const std::uint32_t processed = sink.GetProcessedBytes();
    std::uint8_t** blocks = processed != 0 ? data.GetTable() : nullptr;
    // Nothing decoded yet counts as success and leaves the list as it is.
    if (blocks == nullptr || blocks[0] == nullptr)
        return true;
    const std::uint32_t available = std::min<std::uint32_t>(processed, FileStream::kMaxDirectorySize);
    // ParseDirectory reports failure by its result alone, while ParseDirectoryHeaders also sets
    // the sink's error text.
    if (tolerateErrors && !sink.HasError())
        return sink.ParseDirectory(blocks[0], available);
    return sink.ParseDirectoryHeaders(blocks[0], available);
}

void CompressedFileStreamMemory::AddFile(const std::string& name, std::uint32_t offset, std::uint32_t end)
{
    AddCompleteMemoryFile(m_Files, name, offset, end, GetProcessedBytes(), m_Blocks.GetTable());
}

bool CompressedFileStreamMemory::LoadFiles(bool tolerateErrors)
{
    return LoadMemorySinkFiles(*this, m_Blocks, tolerateErrors);
}

void CompressedFileStreamMemory::ProcessDecompressedData(size_t count)
{
    std::string error;
    if (!m_Blocks.Write(GetTotalSize(), GetProcessedBytes(), GetOutput(), count, error))
        SetError(error);
}

void CompressedFileStreamMemory::Finish()
{
    if (!HasError() && m_Blocks.GetTable() != nullptr)
    {
        LoadFiles(false);
        if (!HasError())
            CheckCRCIfNeeded();
    }
    CompressedFileStream::Finish();
}
