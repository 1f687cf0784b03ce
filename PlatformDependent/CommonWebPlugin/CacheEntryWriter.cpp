/*
 * Writes the files of an unpacked container into a locked temporary folder and turns that folder
 * into a cache entry once the data is complete. Process first collects bytes until the directory
 * parses and room has been made in the cache, then WritePiece cuts each run of data along the file
 * boundaries. Finish must follow the last Process call: it adds the info file, replaces the old
 * entry and registers the new one. Errors go to the sink, and once it holds one, Process and
 * Finish do nothing more; the destructor removes a temporary folder that was never moved.
 */
#include "PlatformDependent/CommonWebPlugin/CacheEntryWriter.h"

#include "PlatformDependent/CommonWebPlugin/WebStreamCache.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <algorithm>

const char kCacheWriteErrorText[] = "Couldn't write to cache file!";

namespace
{
const char kNoSpaceText[] = "Not enough space in cache to write file.";
const char kRemoveEntryText[] = "Couldn't remove existing cached file.";
}

// Failure is not reported here: an empty m_TempFolder marks it, and the first Process call that
// brings data turns it into the write error.
CacheEntryWriter::CacheEntryWriter(const std::string& url, int version)
    : m_URL(url), m_Version(version), m_BytesWritten(0), m_DirectoryParsed(false)
{
    IWebStreamCache* cache = GetWebStreamCache();
    if (cache == nullptr)
        return;
    m_TempFolder = cache->GetTempFolder();
    if (m_TempFolder.empty())
        return;
    const std::string lockPath = AppendPathName(m_TempFolder, kCacheLockFileName);
    if (!m_LockFile.Open(lockPath, File::kWritePermission, File::kSilentReturnOnOpenFail) ||
        !m_LockFile.Lock(File::kExclusiveLock, false))
    {
        m_LockFile.Close();
        DeleteFileOrDirectory(m_TempFolder);
        m_TempFolder.clear();
    }
}

CacheEntryWriter::~CacheEntryWriter()
{
    CloseOpenFile();
    m_LockFile.Close();
    // Still there: the download failed or was aborted.
    if (!m_TempFolder.empty() && IsDirectoryCreated(m_TempFolder))
        DeleteFileOrDirectory(m_TempFolder);
}

void CacheEntryWriter::CloseOpenFile()
{
    if (m_OpenFileName.empty())
        return;
    m_DataFile.Close();
    m_OpenFileName.clear();
}

void CacheEntryWriter::Process(FileStream& sink, std::uint32_t offset, const std::uint8_t* bytes, size_t count)
{
    if (sink.HasError() || count == 0)
        return;
    if (m_TempFolder.empty())
    {
        sink.SetError(kCacheWriteErrorText);
        return;
    }
    if (m_DirectoryParsed)
    {
        WritePiece(sink, offset, bytes, count);
        return;
    }

    m_Collected.insert(m_Collected.end(), bytes, bytes + count);
    const size_t available = std::min<size_t>(m_Collected.size(), FileStream::kMaxDirectorySize);
    // Parsed again from the start with each new piece until enough has arrived; a failed attempt
    // leaves the sink's file list empty.
    if (!sink.ParseDirectory(m_Collected.data(), available))
    {
        // The directory lies in the first block of the data, or in all of it.
        if (m_Collected.size() >= size_t(FileStream::kMaxDirectorySize) ||
            std::uint64_t(offset) + count >= sink.GetTotalSize())
            sink.SetError(kDirectoryErrorText);
        return;
    }
    m_DirectoryParsed = true;
    IWebStreamCache* cache = GetWebStreamCache();
    if (cache == nullptr || !cache->MakeRoom(sink.GetTotalSize()))
    {
        sink.SetError(kNoSpaceText);
        return;
    }
    // Swapping releases the collected bytes when this method ends. They begin at the start of the
    // data, hence position 0 below rather than offset.
    std::vector<std::uint8_t> collected;
    collected.swap(m_Collected);
    WritePiece(sink, 0, collected.data(), collected.size());
}

bool CacheEntryWriter::WritePiece(FileStream& sink, std::uint32_t position, const std::uint8_t* piece, size_t size)
{
    const std::vector<FileStream::Data> files = sink.GetFiles();
    const std::uint64_t pieceEnd = std::uint64_t(position) + size;
    // Entries are ascending and apart, so the open file is always the first
    // one the piece reaches: one pass writes it all. A second pass that still
    // has to skip would never end.
    for (int pass = 0; pass < 2; ++pass)
    {
        bool skipped = false;
        for (const FileStream::Data& file : files)
        {
            if (file.start >= pieceEnd || file.end <= position)
                continue;
            if (file.name != m_OpenFileName)
            {
                if (!m_OpenFileName.empty())
                {
                    skipped = true;
                    continue;
                }
                if (!m_DataFile.Open(AppendPathName(m_TempFolder, file.name), File::kWritePermission,
                                     File::kSilentReturnOnOpenFail))
                {
                    sink.SetError(kCacheWriteErrorText);
                    return false;
                }
                m_OpenFileName = file.name;
            }
            // Where the piece and the file overlap. A piece at 100 of 50 bytes and a file from 120
            // to 200 give file offset 0, piece position 20 and length 30; the next piece, at 150
            // with 100 bytes, gives 30, 0 and 50, which completes the file's 80 bytes and closes
            // it.
            const std::uint32_t fileOffset = position > file.start ? position - file.start : 0;
            const size_t piecePosition = file.start > position ? file.start - position : 0;
            const size_t length = std::min<size_t>(size - piecePosition, file.GetSize() - fileOffset);
            if (!m_DataFile.Write(int(fileOffset), piece + piecePosition, int(length)))
            {
                sink.SetError(kCacheWriteErrorText);
                return false;
            }
            m_BytesWritten += length;
            if (fileOffset + length == file.GetSize())
                CloseOpenFile();
        }
        if (!skipped)
            return true;
    }
    sink.SetError(kCacheWriteErrorText);
    return false;
}

void CacheEntryWriter::Finish(FileStream& sink)
{
    if (sink.HasError())
        return;
    IWebStreamCache* cache = GetWebStreamCache();
    if (!m_DirectoryParsed || cache == nullptr || m_TempFolder.empty())
    {
        // Without a parsed directory no file was written, as with a payload that brought no bytes,
        // so that is the error reported first.
        sink.SetError(m_DirectoryParsed ? kCacheWriteErrorText : kDirectoryErrorText);
        return;
    }
    CloseOpenFile();
    cache->GetCacheFolder();
    const size_t infoSize = cache->WriteInfoFile(m_TempFolder, sink.GetFileNames());
    if (infoSize == 0)
    {
        sink.SetError("Couldn't write cache header file.");
        return;
    }
    // The info file counts towards the entry's size, so its bytes are added before AddToCache gets
    // the sum.
    m_BytesWritten += infoSize;
    const std::string entry = cache->GetEntryFolder(m_URL, m_Version);
    if (entry.empty() || (IsDirectoryCreated(entry) && !DeleteFileOrDirectory(entry)))
    {
        sink.SetError(kRemoveEntryText);
        return;
    }
    // The lock file has to be closed and removed before the move, or it would become part of the
    // cache entry.
    m_LockFile.Close();
    DeleteFileOrDirectory(AppendPathName(m_TempFolder, kCacheLockFileName));
    if (!cache->MoveTempFolder(m_TempFolder, entry))
    {
        sink.SetError("Couldn't move cache data into place.");
        return;
    }
    printf_console("%s cached to %s\n", m_URL.c_str(), entry.c_str());
    cache->AddToCache(entry, m_BytesWritten);
}

void CacheEntryWriter::Abort(FileStream& sink)
{
    IWebStreamCache* cache = GetWebStreamCache();
    if (cache == nullptr)
        return;
    // Deletes an entry already in the cache for this URL and version; the temporary folder is left
    // to the destructor.
    const std::string entry = cache->GetEntryFolder(m_URL, m_Version);
    if (!entry.empty() && IsDirectoryCreated(entry) && !DeleteFileOrDirectory(entry))
        sink.SetError(kRemoveEntryText);
}
