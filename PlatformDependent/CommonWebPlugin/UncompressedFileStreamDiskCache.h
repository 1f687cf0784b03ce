#pragma once
// A stored payload written straight into a new download-cache entry.

#include "PlatformDependent/CommonWebPlugin/CacheEntryWriter.h"
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStreamMemory.h"

class UncompressedFileStreamDiskCache : public UncompressedFileStream
{
public:
    UncompressedFileStreamDiskCache(const std::string& cacheURL, int cacheVersion);

    void AddFile(const std::string& name, std::uint32_t offset, std::uint32_t end) override;
    void Feed(const std::uint8_t* bytes, size_t count) override;
    void Finish() override;
    void Abort() override;
    int GetType() const override { return kUncompressedDiskCache; }

    const std::string& GetTempFolder() const { return m_Writer.GetTempFolder(); }

private:
    CacheEntryWriter m_Writer;
};
