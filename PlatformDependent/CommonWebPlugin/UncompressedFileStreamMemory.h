#pragma once
// A stored payload kept in memory blocks as it arrives; its files are
// registered in place from the blocks. Its total size comes from the
// container header.

#include "PlatformDependent/CommonWebPlugin/FileStream.h"

class UncompressedFileStream : public FileStream
{
public:
    UncompressedFileStream();

    void AddFile(const std::string& name, std::uint32_t offset, std::uint32_t end) override;
    void Finish() override;
    void Feed(const std::uint8_t* bytes, size_t count) override;
    int GetType() const override { return kUncompressedMemory; }
    std::uint32_t GetTotalSize() const override { return m_TotalSize; }
    std::uint32_t GetProcessedBytes() const override { return m_Processed.load(std::memory_order_acquire); }

    void SetTotalSize(std::uint32_t size) { m_TotalSize = size; }
    bool LoadFiles(bool tolerateErrors);
    std::uint8_t** GetBlocks() const { return m_Blocks.GetTable(); }

protected:
    // Counts the bytes in; false when they pass the total (logged).
    bool CountIn(size_t count, std::uint32_t& offset);
    std::atomic<std::uint32_t> m_Processed;
    std::uint32_t m_TotalSize;

private:
    FileStreamBlocks m_Blocks;
};
