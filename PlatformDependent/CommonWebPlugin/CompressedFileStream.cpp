/*
 * Decodes an LZMA payload as it arrives and hands the output to a subclass one buffer at a time.
 * The first Feed reads the header and sets up the decoder; later calls continue where the input
 * ran out. The processed count moves only after the subclass has kept a chunk, so it is that
 * chunk's offset during ProcessDecompressedData and, for other threads, a promise that the data
 * below it is in place. Finish and Abort free the decoder and its output buffer.
 */
#include "PlatformDependent/CommonWebPlugin/CompressedFileStream.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

namespace
{
const std::uint64_t kUnknownSize = ~std::uint64_t(0);

std::uint64_t ReadLittleEndian64(const std::uint8_t* bytes)
{
    std::uint64_t value = 0;
    // From the top byte down: 00 00 00 04 followed by four zeros gives 0x04000000, or 67,108,864.
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}
} // namespace

CompressedFileStream::CompressedFileStream()
    : m_DecoderInitialized(false), m_Processed(0), m_TotalSize(0), m_Output(nullptr)
{
}

CompressedFileStream::~CompressedFileStream()
{
    FreeDecoder();
}

void CompressedFileStream::FreeDecoder()
{
    m_Decoder.Free();
    TOVIX_FREE(kMemFile, m_Output);
    m_Output = nullptr;
}

bool CompressedFileStream::InitializeDecoder(const std::uint8_t* header, size_t count)
{
    // The first Feed has to bring the whole header; it is not gathered over several calls.
    if (count < size_t(LZMADecoder::kHeaderSize))
    {
        SetError(Format("Invalid Tovix Web File (LZMA header to short, got %d, needed %d).", int(count),
                        int(LZMADecoder::kHeaderSize)));
        return false;
    }
    // The size sizes the data kept: an unknown size (all bits set) or one past
    // what offsets can address is refused before anything is allocated.
    const std::uint64_t size = ReadLittleEndian64(header + LZMADecoder::kPropertiesSize);
    if (size == kUnknownSize || size > kMaxTotalSize)
    {
        SetError(kDecompressionFailureText);
        return false;
    }
    const int result = m_Decoder.Allocate(header, size);
    if (result != LZMADecoder::kOK)
    {
        SetError(Format("Invalid Tovix Web File (Couldn't Decode LZMA Header, Error %d, props: %02x%02x%02x%02x%02x)",
                        result, header[0], header[1], header[2], header[3], header[4]));
        return false;
    }
    m_Decoder.Init();
    m_TotalSize = std::uint32_t(size);
    m_Output = static_cast<std::uint8_t*>(TOVIX_MALLOC_NULL(kMemFile, kOutputBufferSize));
    if (m_Output == nullptr)
    {
        m_Decoder.Free();
        SetError(kDecompressionFailureText);
        return false;
    }
    m_DecoderInitialized = true;
    return true;
}

void CompressedFileStream::Feed(const std::uint8_t* bytes, size_t count)
{
    if (HasError())
        return;
    if (!m_DecoderInitialized)
    {
        if (!InitializeDecoder(bytes, count))
            return;
        bytes += LZMADecoder::kHeaderSize;
        count -= LZMADecoder::kHeaderSize;
    }
    // Null once Finish or Abort has freed a decoder that was set up: later bytes are ignored.
    if (m_Output == nullptr)
        return;
    for (;;)
    {
        const std::uint32_t processed = m_Processed.load(std::memory_order_relaxed);
        const std::uint32_t remaining = m_TotalSize - processed;
        // Of 600,000 bytes the first two rounds ask for 262,144 each and the third for the last
        // 75,712, given enough input.
        const bool last = remaining <= std::uint32_t(kOutputBufferSize);
        size_t produced = last ? remaining : size_t(kOutputBufferSize);
        size_t consumed = count;
        if (m_Decoder.Decode(m_Output, produced, bytes, consumed, last) != LZMADecoder::kOK)
        {
            SetError(kDecompressionFailureText);
            return;
        }
        bytes += consumed;
        count -= consumed;
        // Nothing produced: the decoder needs more input, or all the data is out. Without this
        // return the loop would not end.
        if (produced == 0)
            return;
        ProcessDecompressedData(produced);
        if (HasError())
            return;
        m_Processed.store(processed + std::uint32_t(produced), std::memory_order_release);
    }
}

void CompressedFileStream::Finish()
{
    FreeDecoder();
}

void CompressedFileStream::Abort()
{
    FreeDecoder();
}
