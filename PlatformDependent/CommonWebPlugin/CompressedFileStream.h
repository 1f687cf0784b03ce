#pragma once
// The sinks of an LZMA-compressed payload: the LZMA-alone layout (5 property
// bytes, the uncompressed size as 8 bytes little-endian, the compressed data),
// decoded as it arrives into a 262,144-byte output buffer whose contents the
// concrete sink keeps.

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/LZMADecoder.h"

class CompressedFileStream : public FileStream
{
public:
    enum { kOutputBufferSize = 0x40000 };

    CompressedFileStream();
    ~CompressedFileStream() override;

    void Feed(const std::uint8_t* bytes, size_t count) override;
    void Finish() override;
    void Abort() override;
    std::uint32_t GetTotalSize() const override { return m_TotalSize; }
    std::uint32_t GetProcessedBytes() const override { return m_Processed.load(std::memory_order_acquire); }

protected:
    // The count bytes just decoded into the output buffer; they belong at the
    // processed offset. Sets the error text on failure.
    virtual void ProcessDecompressedData(size_t count) = 0;
    const std::uint8_t* GetOutput() const { return m_Output; }
    void FreeDecoder();

private:
    bool InitializeDecoder(const std::uint8_t* header, size_t count);

    LZMADecoder m_Decoder;
    bool m_DecoderInitialized;
    std::atomic<std::uint32_t> m_Processed;
    std::uint32_t m_TotalSize;
    std::uint8_t* m_Output;
};
