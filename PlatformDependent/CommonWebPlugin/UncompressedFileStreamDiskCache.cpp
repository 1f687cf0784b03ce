#include "PlatformDependent/CommonWebPlugin/UncompressedFileStreamDiskCache.h"

#include "PlatformDependent/CommonWebPlugin/CompressedFileStream.h"
#include "PlatformDependent/CommonWebPlugin/CompressedFileStreamDiskCache.h"

#include <algorithm>

UncompressedFileStreamDiskCache::UncompressedFileStreamDiskCache(const std::string& cacheURL, int cacheVersion)
    : m_Writer(cacheURL, cacheVersion)
{
}

void UncompressedFileStreamDiskCache::AddFile(const std::string& name, std::uint32_t offset, std::uint32_t end)
{
    AddDiskFile(m_Files, name, offset, end);
}

void UncompressedFileStreamDiskCache::Feed(const std::uint8_t* bytes, size_t count)
{
    // Written in pieces of at most the decoder's output size, as the
    // compressed sink writes its output.
    while (count > 0 && !HasError())
    {
        const size_t piece = std::min<size_t>(count, CompressedFileStream::kOutputBufferSize);
        std::uint32_t offset = 0;
        if (!CountIn(piece, offset))
            return;
        m_Writer.Process(*this, offset, bytes, piece);
        if (HasError())
            return;
        m_Processed.store(offset + std::uint32_t(piece), std::memory_order_release);
        bytes += piece;
        count -= piece;
    }
}

void UncompressedFileStreamDiskCache::Finish()
{
    m_Writer.Finish(*this);
}

void UncompressedFileStreamDiskCache::Abort()
{
    m_Writer.Abort(*this);
}
