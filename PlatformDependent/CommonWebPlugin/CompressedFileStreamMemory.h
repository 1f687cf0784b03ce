#pragma once
// An LZMA payload decoded into memory blocks; its files are registered in
// place from the blocks.

#include "PlatformDependent/CommonWebPlugin/CompressedFileStream.h"

class CompressedFileStreamMemory : public CompressedFileStream
{
public:
    void AddFile(const std::string& name, std::uint32_t offset, std::uint32_t end) override;
    void Finish() override;
    int GetType() const override { return kCompressedMemory; }

    // Rebuilds the file list from the data so far (main thread, while the
    // download runs). With tolerateErrors a directory that is not complete
    // yet leaves no error text.
    bool LoadFiles(bool tolerateErrors);
    std::uint8_t** GetBlocks() const { return m_Blocks.GetTable(); }

protected:
    void ProcessDecompressedData(size_t count) override;

private:
    FileStreamBlocks m_Blocks;
};

// Shared by both memory sinks: the directory from the first block.
bool LoadMemorySinkFiles(FileStream& sink, const FileStreamBlocks& blocks, bool tolerateErrors);
