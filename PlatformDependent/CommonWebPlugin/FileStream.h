#pragma once
// The file sink a web stream hands its payload to: the directory of files at
// the start of the (decompressed) data, and the data itself, kept in memory
// blocks or written into a download-cache entry by the concrete sinks.
//
// Thread warnings: fed, finished and aborted on the stream's decompression
// thread. The file list is rebuilt and read under the sink mutex; the
// processed count is published after the bytes it counts, so a file recorded
// as complete is already in place.

#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class FileStream
{
public:
    enum Type
    {
        kCompressedMemory = 0,
        kCompressedDiskCache = 1,
        kUncompressedMemory = 2,
        kUncompressedDiskCache = 3
    };
    enum
    {
        kMemoryBlockSize = 102400,
        // The directory lies within the first block of the data.
        kMaxDirectorySize = kMemoryBlockSize,
        // Sizes past this are refused: offsets and counts stay signed 32-bit.
        kMaxTotalSize = 0x80000000u
    };

    struct Data
    {
        std::string name;
        std::uint32_t end = 0;
        std::uint8_t** blocks = nullptr; // null for disk sinks
        std::uint32_t start = 0;
        std::uint32_t GetSize() const { return end - start; }
    };

    FileStream();
    virtual ~FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    virtual void AddFile(const std::string& name, std::uint32_t offset, std::uint32_t end) = 0;
    virtual void Finish() {}
    virtual void Abort() {}
    virtual void Feed(const std::uint8_t* bytes, size_t count) = 0;
    virtual int GetType() const = 0;
    virtual std::uint32_t GetTotalSize() const = 0;
    virtual std::uint32_t GetProcessedBytes() const = 0;

    bool IsMemoryStream() const { return GetType() == kCompressedMemory || GetType() == kUncompressedMemory; }

    // Rebuilds the file list from a directory. Names that are absolute or
    // climb out of their folder, entries past the data or overlapping the one
    // before, and a directory cut short are errors.
    bool ParseDirectoryHeaders(const std::uint8_t* bytes, size_t count);
    // The same without touching the error text.
    bool ParseDirectory(const std::uint8_t* bytes, size_t count);
    // With an expected CRC, compares it with the CRC-32 of every recorded
    // file's bytes in list order (memory sinks; disk sinks check at load).
    void CheckCRCIfNeeded();

    void SetExpectedCRC(std::uint32_t crc) { m_ExpectedCRC = crc; }
    std::uint32_t GetExpectedCRC() const { return m_ExpectedCRC; }

    // A copy: the decompression thread may rebuild the list meanwhile.
    std::vector<Data> GetFiles();
    std::vector<std::string> GetFileNames();
    size_t GetFileCount();

    // The text is written on the decompression thread before the flag, and
    // read only once the flag is seen.
    bool HasError() const { return m_HasError.load(std::memory_order_acquire); }
    const std::string& GetError() const { return m_Error; }
    void SetError(const std::string& error)
    {
        m_Error = error;
        m_HasError.store(true, std::memory_order_release);
    }

protected:
    std::vector<Data> m_Files;
    Mutex m_Mutex;
    std::string m_Error;
    std::atomic<bool> m_HasError;
    std::uint32_t m_ExpectedCRC;
};

extern const char kDirectoryErrorText[];
extern const char kDecompressionFailureText[];

// The name a file of a container is stored and loaded under, or an empty
// text when it would leave its folder (absolute, "..", or no name at all).
std::string ContainerFileNameOrEmpty(const std::string& name);

// The data of a memory sink: a table of 102,400-byte blocks sized for the
// total at the first data, each block allocated when data first reaches it.
// Blocks never move, so files are registered in place.
class FileStreamBlocks
{
public:
    FileStreamBlocks() = default;
    ~FileStreamBlocks();
    FileStreamBlocks(const FileStreamBlocks&) = delete;
    FileStreamBlocks& operator=(const FileStreamBlocks&) = delete;

    // Copies bytes to offset; false (with the console message in error) when
    // memory runs out. offset + count must not pass the total.
    bool Write(std::uint32_t totalSize, std::uint32_t offset, const std::uint8_t* bytes, size_t count,
               std::string& error);
    std::uint8_t** GetTable() const { return m_Table.load(std::memory_order_acquire); }
    // The CRC of bytes [start, end), fed onto crc.
    static std::uint32_t FeedCRC(std::uint32_t crc, std::uint8_t* const* table, std::uint32_t start, std::uint32_t end);

private:
    std::atomic<std::uint8_t**> m_Table{nullptr};
    std::uint32_t m_Count = 0;
};

// Memory sinks keep a file only once its last byte is in.
void AddCompleteMemoryFile(std::vector<FileStream::Data>& files, const std::string& name, std::uint32_t offset,
                           std::uint32_t end, std::uint32_t processed, std::uint8_t** table);
