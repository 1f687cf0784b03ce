/*
 * Passes each decoded chunk to a cache writer, which splits it into files on disk. Finish and
 * Abort settle the cache entry first, then free the decoder.
 */
#include "PlatformDependent/CommonWebPlugin/CompressedFileStreamDiskCache.h"

void AddDiskFile(std::vector<FileStream::Data>& files, const std::string& name, std::uint32_t offset, std::uint32_t end)
{
    FileStream::Data data;
    data.name = name;
    data.start = offset;
    data.end = end;
    files.push_back(data);
}

CompressedFileStreamDiskCache::CompressedFileStreamDiskCache(const std::string& cacheURL, int cacheVersion)
    : m_Writer(cacheURL, cacheVersion)
{
}

void CompressedFileStreamDiskCache::AddFile(const std::string& name, std::uint32_t offset, std::uint32_t end)
{
    // No check against the processed count: files are written as their bytes arrive, so incomplete
    // ones are listed too.
    AddDiskFile(m_Files, name, offset, end);
}

void CompressedFileStreamDiskCache::ProcessDecompressedData(size_t count)
{
    m_Writer.Process(*this, GetProcessedBytes(), GetOutput(), count);
}

void CompressedFileStreamDiskCache::Finish()
{
    m_Writer.Finish(*this);
    CompressedFileStream::Finish();
}

void CompressedFileStreamDiskCache::Abort()
{
    m_Writer.Abort(*this);
    CompressedFileStream::Abort();
}
