#pragma once
// An LZMA payload decoded straight into a new download-cache entry.

#include "PlatformDependent/CommonWebPlugin/CacheEntryWriter.h"
#include "PlatformDependent/CommonWebPlugin/CompressedFileStream.h"

class CompressedFileStreamDiskCache : public CompressedFileStream
{
public:
    CompressedFileStreamDiskCache(const std::string& cacheURL, int cacheVersion);

    // Disk sinks record every file of the directory.
    void AddFile(const std::string& name, std::uint32_t offset, std::uint32_t end) override;
    void Finish() override;
    void Abort() override;
    int GetType() const override { return kCompressedDiskCache; }

    const std::string& GetTempFolder() const { return m_Writer.GetTempFolder(); }

protected:
    void ProcessDecompressedData(size_t count) override;

private:
    CacheEntryWriter m_Writer;
};

// Records a directory entry without a block table.
void AddDiskFile(std::vector<FileStream::Data>& files, const std::string& name, std::uint32_t offset, std::uint32_t end);
