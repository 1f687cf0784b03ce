#pragma once
// The shared half of the two disk-cache sinks: the files of the container are
// written into a new temporary folder (kept locked while in use), which
// becomes the cache entry of (URL, version) when the data is complete. A
// failed or aborted download never leaves a partial entry behind.
//
// The directory is collected from the first bytes of the data until it
// parses; those bytes are written once it has.

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "Runtime/File/File.h"

#include <cstdint>
#include <string>
#include <vector>

class CacheEntryWriter
{
public:
    CacheEntryWriter(const std::string& url, int version);
    ~CacheEntryWriter();
    CacheEntryWriter(const CacheEntryWriter&) = delete;
    CacheEntryWriter& operator=(const CacheEntryWriter&) = delete;

    // The data bytes at offset, in order. Sets the sink's error text on failure.
    void Process(FileStream& sink, std::uint32_t offset, const std::uint8_t* bytes, size_t count);
    // Moves the entry into place (sink's error text on failure).
    void Finish(FileStream& sink);
    // Removes the entry of (URL, version).
    void Abort(FileStream& sink);

    bool IsDirectoryParsed() const { return m_DirectoryParsed; }
    const std::string& GetTempFolder() const { return m_TempFolder; }

private:
    bool WritePiece(FileStream& sink, std::uint32_t position, const std::uint8_t* piece, size_t size);
    void CloseOpenFile();

    File m_DataFile;
    File m_LockFile;
    std::string m_OpenFileName; // empty: none open
    std::string m_TempFolder;
    std::string m_URL;
    int m_Version;
    std::uint64_t m_BytesWritten;
    bool m_DirectoryParsed;
    std::vector<std::uint8_t> m_Collected; // the data's first bytes until the directory parses
};

extern const char kCacheWriteErrorText[];
