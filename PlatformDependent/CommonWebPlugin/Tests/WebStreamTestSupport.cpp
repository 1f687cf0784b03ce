/*
 * Makes repeatable inputs for the web-stream tests and drives streams with them. Generated file
 * bytes are packed into containers, and FeedAll sends a container through a stream and returns
 * only when the stream's thread has ended, so results can then be read and compared. HeaderSizeOf
 * tells the header from the payload.
 */
#include "PlatformDependent/CommonWebPlugin/Tests/WebStreamTestSupport.h"

#include "PlatformDependent/CommonWebPlugin/TovixWebStreamHeader.h"
#include "Runtime/Allocator/MemoryMacros.h"

#include <algorithm>

Bytes MakeFileBytes(size_t size, std::uint32_t seed)
{
    Bytes bytes(size);
    std::uint32_t state = seed * 2654435761u + 1;
    // With seed 1, bytes 0 to 6 are 1 and bytes 64 to 70 are 2, while bytes 7 and 71 are noise.
    for (size_t i = 0; i < size; ++i)
    {
        state = state * 1664525u + 1013904223u;
        // Mostly a slow ramp (compressible), every eighth byte noise.
        bytes[i] = (i % 8 == 7) ? std::uint8_t(state >> 24) : std::uint8_t((i / 64) + seed);
    }
    return bytes;
}

std::vector<WebStreamFile> MakeFiles(size_t firstSize, size_t secondSize)
{
    return {{"CAB-first", MakeFileBytes(firstSize, 1)}, {"CAB-second.resS", MakeFileBytes(secondSize, 2)}};
}

TovixWebStream* NewStream(const char* cacheURL, int version, std::uint32_t crc)
{
    TovixWebStream* stream = TOVIX_NEW_AS_ROOT(TovixWebStream(cacheURL, version, crc), kMemFile, "WebStream", "");
    stream->Retain();
    return stream;
}

void FeedAll(TovixWebStream& stream, const Bytes& container, size_t chunk)
{
    // Ten bytes in chunks of 4 go as 4, 4 and 2, the last marked finished. The chunk must not be
    // 0, or the loop never advances.
    for (size_t at = 0; at < container.size(); at += chunk)
    {
        const size_t piece = std::min(chunk, container.size() - at);
        stream.FeedDownloadData(container.data() + at, piece, at + piece == container.size());
    }
    if (container.empty())
        stream.FeedDownloadData(nullptr, 0, true);
    stream.WaitForThreadDecompression();
}

Bytes MemoryFileBytes(const FileStream::Data& file)
{
    Bytes bytes;
    bytes.reserve(file.GetSize());
    for (std::uint32_t at = file.start; at < file.end; ++at)
        bytes.push_back(file.blocks[at / FileStream::kMemoryBlockSize][at % FileStream::kMemoryBlockSize]);
    return bytes;
}

size_t HeaderSizeOf(const Bytes& container)
{
    TovixWebStreamHeader header;
    // A header that doesn't parse counts as 0 bytes, so PayloadOf then returns the whole
    // container.
    if (ParseStreamHeader(header, container.data(), container.data() + container.size()) != kParseHeaderComplete)
        return 0;
    return header.headerSize;
}

Bytes PayloadOf(const Bytes& container)
{
    return Bytes(container.begin() + std::ptrdiff_t(HeaderSizeOf(container)), container.end());
}

void PatchBigEndian32(Bytes& bytes, size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + size_t(i)] = std::uint8_t(value >> (24 - 8 * i));
}
